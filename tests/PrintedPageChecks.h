#pragma once
// The invariants of every prepared page of a report: no two printed objects intersect
// where the design does not overlap them, nothing lies outside the printable area or over
// the page header and footer, every figure of each table prints once, whole, against the
// table's own cells, every memo that grows prints all its lines, and no page holds only the
// page header and footer. CheckTemplate prints a generated template on its papers, twice,
// and again after the designer opened and saved it, and finds the same pages each time.

#include "TemplateGenerator.h"

#include <QStringList>

#include <functional>
#include <memory>

class TrpxReport;

// While it lives, the cells a report's tables print carry the number of their table (its
// place among the report's tables, from 1) in their Tag, so that the checks tell whose
// figures they are.
class TPrintWatch {
public:
    explicit TPrintWatch(TrpxReport &report);
    ~TPrintWatch();
    TPrintWatch(const TPrintWatch &) = delete;
    TPrintWatch &operator=(const TPrintWatch &) = delete;

private:
    TrpxReport &report_;
    std::function<void(class TrpxView *)> before_;
};

// What is wrong with the prepared pages of a report printed under a TPrintWatch; empty
// when nothing is.
QStringList PageFaults(const TrpxReport &report);

// The prepared pages as text, object by object (class, place, size and text), to compare two prints.
QStringList DescribePages(const TrpxReport &report);

// Reads the template into the report, sets its paper (index into TemplatePapers(), or the
// description's own paper when -1) and prepares it under a TPrintWatch. The error the
// preparing raised, empty when it prepared.
QString PrepareTemplate(TrpxReport &report, const QByteArray &bytes, const TTemplateLayout &layout, int paper);
// The same on the given paper.
QString PrepareTemplate(TrpxReport &report, const QByteArray &bytes, const TPaperSize &paper);

struct TTemplateCheck {
    QStringList Faults; // each with the paper and the print it was found in
    int Pages = 0;      // prepared pages checked
    bool Passed() const { return Faults.isEmpty(); }
};

// What CheckTemplate does besides checking the pages of each paper's print.
struct TCheckOptions {
    bool PrintTwice = true;      // a second print gives the same pages
    bool ThroughDesigner = true; // so does a print after the designer opened and saved the template
    int Papers = 0;              // the first papers of the description only (0: all)
    bool Narrower = true;        // and on a paper narrower than its design (NarrowerPaper)
};

// Prints the template of the description on its papers (and on one narrower than its
// design) and checks every prepared page, and, as the options ask, that it prints the same
// pages again and after the designer opened and saved it.
TTemplateCheck CheckTemplate(const TTemplateLayout &layout, const TCheckOptions &options = {});
