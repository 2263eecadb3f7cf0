#pragma once
// The engine that prepares a report: it walks the bands of each page, shows them
// one below the other, starts new pages and keeps the page header and footer. Report
// objects that lay out their own output (the cross-tab) use the same services.
// Positions are report units from the top-left corner of the printable area.
//
// What the paper cannot hold does not stop the print: an object beyond the printed width
// is left out, one that reaches past it is cut to it, an object the pages cannot hold (a
// table whose rows are taller than a page) is left out, and each is said once in the
// report's notices. Only a page header and footer that leave no room stop it.

#include "platform/report/PreparedPages.h"

#include <QHash>
#include <QString>

#include <vector>

class TrpxBand;
class TrpxMemoView;
class TrpxReport;
class TrpxReportPage;

// An object that no page of the paper can hold (a table whose rows are taller than the
// page, a line of text taller than the room between the page header and footer): the
// engine leaves it out of the print and adds the message, which names the object and
// what to do, to the report's notices.
QUELVA_DECLARE_EXCEPTION(ERpxNoRoom, ERpxError)

// A place on the prepared pages: a page and a height on it, ordered down the pages.
struct TrpxPlace {
    int Page = 0;
    double Y = 0;
    bool operator<(const TrpxPlace &AOther) const
    {
        return Page < AOther.Page || (Page == AOther.Page && Y < AOther.Y);
    }
};

class TrpxEngine {
public:
    explicit TrpxEngine(TrpxReport &AReport) : FReport(AReport) {}

    double CurY() const { return FCurY; }
    void SetCurY(double Value) { FCurY = Value; }
    // The printable width; an endless-width page lets objects widen it.
    double PageWidth() const { return FPageWidth; }
    void SetPageWidth(double Value);
    double PageHeight() const { return FPageHeight; }
    double HeaderHeight() const { return FHeaderHeight; }
    double FooterHeight() const { return FFooterHeight; }
    // Room left on the current page above the footer.
    double FreeSpace() const { return FPageHeight - FFooterHeight - FCurY; }
    // The design page being prepared.
    TrpxReportPage *Page() const { return FPage; }

    void NewPage();
    void EndPage() {}
    // Shows a band at CurY (a null band at its own Top) and moves CurY below it. Its views
    // are laid out down the band: each below what prints above it by the room the design
    // leaves between them (below tables: between it and the lowest of their boxes), and,
    // with no table above it, no higher than its place in the band; so what lies below an
    // object that grew (a cross-tab, a memo) moves down as much. Views side by side (the
    // same Top) start on the same page at the same height. A view that does not fit on its
    // page goes on to the next, as a band does; a memo taller than a page goes on over the
    // next pages, a chart or picture prints as tall as the page holds. A view placed so low
    // that a page would hold nothing before it prints at the top of the page after what
    // printed, and a notice says so.
    void ShowBand(TrpxBand *ABand);
    // An object that printed through the engine (a cross-tab) ends on page APage at AY: the
    // band being shown ends no higher, and what lies below the object in its band prints
    // below that.
    void KeepBelow(int APage, double AY);
    // An object printing through the engine at its place in the band starts on page APage at
    // AY (its first row had no room where the band put it): the views beside it start there too.
    void TellStart(int APage, double AY);
    // The right edge that an object printing through the engine at its place keeps its first
    // page clear of: where the nearest view beside it in its band (right of its left edge,
    // sharing some of its box's height) prints; the page's width when none.
    double RoomRight() const { return FRoomRight; }
    // For an object printing through the engine that does not fit beside the views beside it:
    // the current page and CurY go below those views, as they print, and it has the page's
    // width (RoomRight). False, changing nothing, when no view lies beside it.
    bool StartBelowBeside();
    // For an object printing through the engine: whether APage is the page it was to start on
    // and nothing has printed there yet. One whose first row has no room there starts at that
    // page's top rather than leave it blank.
    bool StartsOnEmptyPage(int APage) const { return APage == FEmptyStartPage; }
    // For an object printing through the engine: whether nothing on page APage but its header
    // and footer reaches below AY, counting what the views of its band, laid out but not yet
    // on the pages, print there (a page not made yet holds only that).
    bool HoldsNothingBelow(int APage, double AY) const;
    // For an object printing through the engine: makes current a new page after every page
    // made so far and every page the views of its band print on.
    void NewPageAfterAll();

    // Prepares the whole report into its prepared pages.
    void Run();

private:
    // A part of a memo that goes on over pages: where it prints, its height and the lines it shows.
    struct TMemoPart {
        TrpxPlace At;
        double Height;
        QString Text;
    };
    // A view of the band being shown, as it was laid out.
    struct TLaid {
        TrpxView *View;
        TrpxPlace At, End;            // where it starts and where it ends (a shortened chart, a grown memo: as printed)
        double DesignBottom;          // its bottom in the band
        int LastPage;                 // the last page it may have printed on
        bool Own;                     // printed through the engine
        double Height;                // the height its copy prints at (a memo's lines may need more)
        std::vector<TMemoPart> Parts; // a memo taller than the room left: its part on each page
        double Shortened = 0;         // how much lower it printed than designed (taller than a page)
        double Needed = 0;            // the height it asks for: a memo's lines, a box's own
        bool Shown = false;           // it prints: its pages hold something
    };
    class TPrintingViews;
    struct TBandPrint {
        TrpxPlace Start;
        std::vector<TLaid> Laid; // down the band
    };

    void StartDesignPage(TrpxReportPage *APage);
    // How much wider the page prints than the band was designed (its views anchored to
    // the right edge follow).
    double WidthChange(const TrpxBand &ABand) const;
    void ShowFixedBand(TrpxBand *ABand, double ATop);
    // A master-data band once for each row of the data source it names; false, after a
    // notice, when the report has no data source of that name.
    bool ShowDataBand(TrpxBand *ABand);
    void ResolvePageNumbers();
    // A notice for each memo cut at the paper's edge whose printed copies do not show all its text.
    void SayCutTexts();
    // The height between the page header and the footer.
    double PageRoom() const;
    double PageBottom() const { return FPageHeight - FFooterHeight; }
    // Makes page APage current, appending pages (with their header and footer) until it exists.
    void GoToPage(int APage);
    // The page the band goes on to after APage: past every page an object of the band that
    // printed through the engine may have taken (a cross-tab's later columns).
    int NextPage(int APage, const TBandPrint &ABand) const;
    // Whether prepared page APage holds anything besides its page header and footer.
    bool HoldsBody(int APage) const;
    // The last page that holds something besides the page header and footer, counting the
    // views of the band laid so far; -1 when none does.
    int LastFilledPage(const TBandPrint &ABand) const;
    // Where a view that does not fit below APlace goes: below the header of the next page, or
    // of APlace's own page when nothing printed on it yet (the next would leave it blank).
    TrpxPlace PageTopAfter(TrpxPlace APlace, const TBandPrint &ABand) const;
    // AAt, or, when AView there would leave a page holding nothing before it, the top of the
    // page after what printed; a notice says so for a view that prints.
    TrpxPlace NoBlankPageBefore(const TrpxView &AView, TrpxPlace AAt, const TBandPrint &ABand);
    // ADistance below APlace, going on below the header of the next page past the footer.
    TrpxPlace Advance(TrpxPlace APlace, double ADistance, const TBandPrint &ABand) const;
    // The last page the band's views laid so far printed on, or the page it starts on.
    static int ReachedPage(const TBandPrint &ABand);
    // A height in the band less what the objects above it printed shorter than designed.
    static double Printed(double AY, const TBandPrint &ABand);
    // Where a view starts: no higher than its place in the band, and below what lies above it
    // (an object that prints through the engine: below every such object before it).
    TrpxPlace PlaceOf(const TrpxView &AView, const TBandPrint &ABand) const;
    // The views of a band that share one Top: laid out so that they start on the same page at
    // the same height; those that print through the engine (tables) print last, where the
    // others start.
    void ShowSideBySide(const std::vector<TrpxView *> &AViews, TBandPrint &ABand, TPrintingViews &APrinting);
    // Lays out a view that does not print through the engine at AAt, or below it where it does
    // not fit; a memo's text is calculated first. Its copy is added later by AddCopies.
    void LayView(TrpxView &AView, TrpxPlace AAt, TBandPrint &ABand, TPrintingViews &APrinting);
    // Lays out again, at AAt, a view laid before: side by side with one that went lower.
    void LayAgain(TLaid &ALaid, TrpxPlace AAt, const TBandPrint &ABand, TPrintingViews &APrinting);
    // The views laid from AFirst on (one row, side by side) start where the lowest of them starts.
    void AlignSideBySide(TBandPrint &ABand, size_t AFirst, TPrintingViews &APrinting);
    // Prints a view that prints through the engine at AAt; where it started (its own place, or
    // lower where it said so).
    TrpxPlace PrintThroughEngine(TrpxView &AView, TrpxPlace AAt, TBandPrint &ABand, TPrintingViews &APrinting);
    // A chart or picture ANeeded high at AAt: on the next page when it does not fit and a page
    // holds it, else as tall as the page holds.
    void LayBox(TrpxView &AView, TrpxPlace AAt, TLaid &ALaid, const TBandPrint &ABand, TPrintingViews &APrinting);
    // A memo ALaid.Needed high (its lines as printed) at AAt that does not fit there: on the next
    // page (PageTopAfter) when a page holds it, else as tall as the page holds, its lines that do
    // not fit going on over the next pages.
    void LayMemo(const TrpxMemoView &AMemo, TrpxPlace AAt, TLaid &ALaid, const TBandPrint &ABand);
    // Raises ERpxError when the page header and footer leave the page no room.
    void CheckPageRoom() const;
    // The copies of a memo's parts, each on its page.
    void AddMemoParts(const TrpxView &AMemo, double ALeft, const std::vector<TMemoPart> &AParts);
    // The copies of the band's views on their pages, in the band's order.
    void AddCopies(const TrpxBand &ABand, const TBandPrint &APrint);

    TrpxReport &FReport;
    TrpxReportPage *FPage = nullptr;
    double FCurY = 0, FPageWidth = 0, FPageHeight = 0, FHeaderHeight = 0, FFooterHeight = 0;
    int FPrintedPage = -1;  // the page of the lowest end told while a view prints; -1 none
    double FPrintedEnd = 0; // and where on it
    int FStartPage = -1;    // the start told while a view prints; -1 none
    double FStartY = 0;
    double FRoomRight = 0;             // the room right of the view printing through the engine
    TrpxPlace FBelowBeside{-1, 0};     // below the views beside it; page -1 when none
    int FEmptyStartPage = -1;          // the page it starts on when that holds nothing yet; -1 none
    const TBandPrint *FShowing = nullptr; // the band of the view printing through the engine
    QHash<QString, QString> FCutTexts; // memos cut at the paper's edge: what to say when text is lost, by name
};
