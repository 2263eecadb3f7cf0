#pragma once
// A seeded random walk through the real slice grid: at each step one user action from the
// whole surface (a right-click and one menu entry, the keyboard's menu, a toolbar button of
// the grid or of the chart, an export, a drag between strips, a key, a resize, a click, a
// popup opened and closed, the chart's mouse and legend menu, the field list window, the
// detail window of a cell), with every modal dialog, message and file dialog answered at
// random and the controls of a dialog (nested ones too) used before it is answered. After
// each step no exception may escape, no error box may tell of a fault and the grid and the
// chart paint; the grid must agree with itself and with the cube's records
// (tests/GridWalkLiveChecks.h), paint in each visible cell the text the slice gives it
// (tests/GridWalkPainted.h) and equal a fresh slice loaded from the saved layout
// (tests/GridWalkCompare.h); the window of a cell's records, when a step opens it, lists that
// cell's records (tests/GridWalkDetail.h). Besides the random walks, fixed sequences of steps
// lead to the places where a fault was once found (tests/GridWalkSequences.h). Needs a
// QApplication.

#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>

// The choices of a walk: the bytes given first (a fuzzer's input), then a generator seeded
// with the seed.
class TWalkChoices {
public:
    explicit TWalkChoices(std::uint64_t seed, const std::uint8_t *bytes = nullptr, std::size_t size = 0)
        : generator_(seed), bytes_(bytes), size_(size)
    {
    }
    // A number in [0, count); 0 when count is not positive.
    int Below(int count);
    bool Chance(int percent) { return Below(100) < percent; }

private:
    std::mt19937_64 generator_;
    const std::uint8_t *bytes_;
    std::size_t size_;
    std::size_t used_ = 0;
};

// The starting layouts of a walk.
int GridWalkStartCount();
QString GridWalkStartName(int index);

// What a layout leaves out and so lets the grid and a fresh slice differ in shape or order: a
// node's own fold or hide mark, or the key of an axis sorted by values (the saved selection
// gives the fresh slice its key, not the cell the live one recorded).
enum TShapeCause { scFold, scHide, scSort, scCount };

struct TGridWalkResult {
    bool Passed = true;
    QString Fault;   // what went wrong, empty when it passed
    QStringList Log; // every action and answer, in order
    int Steps = 0;   // steps taken
    int Comparisons = 0;
    int CellsCompared = 0;
    // Comparisons whose shapes differed where only a cause above explains it: the cells the
    // two share were still compared.
    int ComparisonsSkipped = 0;
    std::array<int, scCount> SkippedBy{}; // the same per cause (one comparison may count for several)
    int FoldsThroughFilters = 0;          // layouts whose folded levels were opened through their filters
    int Dialogs = 0;                      // modal dialogs answered
    int CellsFromRecords = 0;             // cells found equal to the value of their records
    int FormulaCells = 0;                 // of them, cells of a start's calculated measure
    int TextsFromRecords = 0;             // percentages and ranks found as their records give them
    int ValueTexts = 0;                   // other cells' texts found as their format writes that value
    int CaptionsRead = 0;                 // header captions found as their member, total or measure gives them
    int NodesShown = 0;                   // nodes found shown as their marks and records say
    int TotalsPlaced = 0;                 // totals found where their settings put them, or nowhere
    // Per aggregate (by its ordinal), cells found equal to their records that were made of three
    // values or more, and of values one of which was missing.
    QMap<int, int> CellsOfSeveralValues, CellsWithMissingValue;
    int OrdersChecked = 0;                // axes whose order was checked against their sort
    int PaintedCells = 0;                 // cells found painted with the slice's text
    int PaintedCaptions = 0;              // header cells found painted with their caption
    int DetailWindows = 0;                // windows of a cell's records found listing its records
    // Cells (and sorts) that could not be computed apart from the slice, per reason.
    QMap<QString, int> NotFromRecords;
    // What was counted there without a reason (a fault of the walk's own), empty when nothing.
    QString UnnamedSkip;
    // Counts one thing not computed apart from the slice: WHAT (a cell when empty) for the reason WHY.
    void NotComputed(const QString &what, const QString &why);
    // The counts above in one line.
    QString Figures() const;
    // The fault, the seed, the figures and the whole log, for a failure message.
    QString Report(int start, std::uint64_t seed) const;
};

// Walks STEPS steps from START with CHOICES, checking the grid first and after every step.
TGridWalkResult RunGridWalk(int start, TWalkChoices &choices, int steps);

// The fixed sequences (tests/GridWalkSequences.h): their number, the name of one, and its run,
// checked as a walk's steps are.
int GridWalkSequenceCount();
QString GridWalkSequenceName(int index);
TGridWalkResult RunGridWalkSequence(int index);
