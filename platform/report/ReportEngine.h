#pragma once
// The engine that prepares a report: it walks the bands of each page, shows them
// one below the other, starts new pages and keeps the page header and footer. Report
// objects that lay out their own output (the cross-tab) use the same services.
// Positions are report units from the top-left corner of the printable area.

#include "platform/report/PreparedPages.h"

class TrpxBand;
class TrpxReport;
class TrpxReportPage;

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
    // Shows a band at CurY (a null band at its own Top), after its objects have had their
    // GetData, and moves CurY below it.
    void ShowBand(TrpxBand *ABand);
    // An object that printed through the engine (a cross-tab) ends on page APage at AY: the
    // band being shown ends no higher, so that what follows prints below all of it.
    void KeepBelow(int APage, double AY);

    // Prepares the whole report into its prepared pages.
    void Run();

private:
    void StartDesignPage(TrpxReportPage *APage);
    // How much wider the page prints than the band was designed (its views anchored to
    // the right edge follow).
    double WidthChange(const TrpxBand &ABand) const;
    void ShowFixedBand(TrpxBand *ABand, double ATop);
    // A master-data band once for each row of the data source it names.
    void ShowDataBand(TrpxBand *ABand);
    void ResolvePageNumbers();
    // Moves below the lowest end told by KeepBelow since the band started showing.
    void GoBelowPrinted();

    TrpxReport &FReport;
    TrpxReportPage *FPage = nullptr;
    double FCurY = 0, FPageWidth = 0, FPageHeight = 0, FHeaderHeight = 0, FFooterHeight = 0;
    int FPrintedPage = -1;  // the page of the lowest end told while a band shows; -1 none
    double FPrintedEnd = 0; // and where on it
};
