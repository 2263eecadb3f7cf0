#pragma once
// Report templates made from a plain description: page header and footer, master-data
// bands holding chains of cross-tabs on a report cube, memos that stretch or not,
// pictures and charts, one below the other. A description is written by hand (the cases
// a test keeps) or drawn at random from a seed and a fuzzer's bytes. Each template prints
// on the papers its description names; CheckTemplate (PrintedPageChecks.h) prints and checks it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>
#include <vector>

// The choices of a drawn description: the bytes given first (a fuzzer's input), then a
// generator seeded with the seed.
class TTemplateChoices {
public:
    explicit TTemplateChoices(std::uint64_t seed, const std::uint8_t *bytes = nullptr, std::size_t size = 0)
        : generator_(seed), bytes_(bytes), size_(size)
    {
    }
    // A number from low to high, both included.
    int Between(int low, int high);
    bool Chance(int percent) { return Between(0, 99) < percent; }

private:
    std::mt19937_64 generator_;
    const std::uint8_t *bytes_;
    std::size_t size_;
    std::size_t used_ = 0;
};

struct TPaperSize {
    QString Name;
    double Width, Height; // millimetres
};

// The papers the templates print on.
const std::vector<TPaperSize> &TemplatePapers();

// A cross-tab: its fields, how it goes over its pages and how it sizes itself.
struct TTableLayout {
    QStringList Rows, Cols;
    bool DownThenAcross = false;
    int SizeStyle = 0;         // TtvxpCrossAutoSizeStyle
    bool ChainedToNext = false; // its NextCross is the band's next table
    double Gap = 10;           // its NextCrossGap
    int DefaultRowHeight = 0;  // its PaintSizes.DefaultRowHeight; 0: as made
};

enum TViewKind { vkTable, vkMemo, vkPicture, vkChart };

struct TViewLayout {
    TViewKind Kind = vkMemo;
    double Left = 0, Top = 0, Width = 200, Height = 20;
    QString Text;         // a memo's
    bool Stretch = false; // a memo grows to its lines
    int HAlign = 0;       // a memo's TrpxHAlign
    int Anchors = 1;      // TrpxAnchor, or-ed
    QString Name;         // empty: named after its kind and place
    TTableLayout Table;
};

struct TBandLayout {
    double Height = 20;
    std::vector<TViewLayout> Views;
    int Kind = 2;               // TrpxBandKind: master data; or a report title or summary
    double Left = 0, Width = 0; // Width 0: laid out on the page's width
};

struct TTemplateLayout {
    double HeaderHeight = 0, FooterHeight = 0; // 0: no page header (footer)
    double HeaderMemoTop = 0, HeaderMemoHeight = 18; // where the header's memo stands, and its height
    std::vector<TViewLayout> HeaderViews, FooterViews; // memos beside the header's and the footer's own
    std::vector<TBandLayout> Bands;
    std::vector<int> Papers; // indexes into TemplatePapers()
    double PaperWidth = 0, PaperHeight = 0; // a paper of its own instead, in millimetres (0: none)
    double Margin = 10;                     // every margin, in millimetres
    QString CubeFile;                       // the FileName the report cube keeps (empty: the generated sales' file)

    // What the description holds, one line a band, for a failure's message.
    QString Describe() const;
    // How far across its views reach, in report units: the width it is designed on.
    double DesignWidth() const;
};

// A description drawn at random: one to three bands of chains of one to five tables, memos,
// pictures and charts, some taller than a page, some with a memo beside them; printed on two papers.
TTemplateLayout DrawTemplateLayout(TTemplateChoices &choices);

// A paper narrower than the description's design: a quarter of what its views reach across
// does not print on it, at least.
TPaperSize NarrowerPaper(const TTemplateLayout &layout);

// The report file of a description, on the report cube of the generated sales (in a folder
// that lives as long as the process).
QByteArray MakeTemplate(const TTemplateLayout &layout);
