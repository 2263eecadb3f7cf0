/*
 * Prepares a report's pages. Run clears the prepared pages, then for each design page sets up its
 * measures, opens a first page and shows the report title, master-data and summary bands in that
 * order. NewPage and GoToPage append pages that carry the page header and footer. The helpers in
 * the middle section answer objects printing through the engine about the band being shown
 * (FShowing). Once every page is made, page-number placeholders are filled in and notices are
 * added for memos whose text was cut.
 */
#include "platform/report/ReportEngine.h"

#include "platform/report/DataSource.h"
#include "platform/report/MemoView.h"
#include "platform/report/Report.h"
#include "platform/report/ReportEnginePrinting.h"
#include "platform/report/ReportPage.h"

#include <algorithm>
#include <cmath>

// --- pages ---

void TrpxEngine::SetPageWidth(double Value)
{
    // Only the current prepared page takes the new width; pages made earlier keep theirs, and with
    // no current page (-1) only the engine's width changes.
    FPageWidth = Value;
    TrpxPreparedPages &pages = FReport.PreparedPages();
    if (pages.CurPage() >= 0)
        pages.GetPage(pages.CurPage()).ContentWidth = Value;
}

void TrpxEngine::StartDesignPage(TrpxReportPage *APage)
{
    FPage = APage;
    FPageWidth = APage->PrintableWidth();
    FRoomRight = FPageWidth;
    FPageHeight = APage->PrintableHeight();
    const TrpxBand *header = APage->FindBand(bkPageHeader);
    const TrpxBand *footer = APage->FindBand(bkPageFooter);
    // The header and footer heights are taken once per design page through rpxPrintedBandHeight,
    // and every later placement, room check and page top uses them.
    FHeaderHeight = header ? rpxPrintedBandHeight(*header, header->Height()) : 0;
    FFooterHeight = footer ? rpxPrintedBandHeight(*footer, footer->Height()) : 0;
    // Runs before any page is made, so a header and footer that leave the page no room stop the
    // print before anything is prepared.
    CheckPageRoom();
}

void TrpxEngine::CheckPageRoom() const
{
    // Example: a page 277 high with a header of 150 and a footer of 127.5 leaves -0.5, which
    // PageRoom clamps to 0, so this throws.
    if (PageRoom() >= 1)
        return;
    // The object that makes the taller of the two that high: its lowest, or the band itself.
    const TrpxBand *tall = FPage->FindBand(FHeaderHeight >= FFooterHeight ? bkPageHeader : bkPageFooter);
    QString name = tall->Name();
    double reach = tall->Height();
    for (const TrpxView *v : tall->Views())
        if (v->Visible() && v->Top() + v->Height() > reach) {
            reach = v->Top() + v->Height();
            name = v->Name();
        }
    throw ERpxError(QStringLiteral("El encabezado de página (%1 unidades de alto) y el pie de página (%2) no dejan "
                                   "espacio en una hoja de %3 unidades de alto: %4 no cabe en la página.")
                        .arg(std::ceil(FHeaderHeight))
                        .arg(std::ceil(FFooterHeight))
                        .arg(std::floor(FPageHeight))
                        .arg(name));
}

void TrpxEngine::NewPage()
{
    EndPage();
    TrpxPreparedPages &pages = FReport.PreparedPages();
    // The header and footer are placed only when AddPage returns true; the footer's top is the
    // page height less the footer height, e.g. 277 - 20 = 257.
    if (pages.AddPage(*FPage)) {
        if (TrpxBand *header = FPage->FindBand(bkPageHeader))
            ShowFixedBand(header, 0);
        if (TrpxBand *footer = FPage->FindBand(bkPageFooter))
            ShowFixedBand(footer, FPageHeight - FFooterHeight);
    }
    // CurY goes below the header in every case, including when AddPage returns false.
    FCurY = FHeaderHeight;
}

double TrpxEngine::PageRoom() const
{
    return std::max(0.0, FPageHeight - FHeaderHeight - FFooterHeight);
}

void TrpxEngine::GoToPage(int APage)
{
    TrpxPreparedPages &pages = FReport.PreparedPages();
    // Appends one page per pass after the last page. Example: with 3 pages and APage 4, the loop
    // runs twice.
    while (pages.Count() <= APage) {
        pages.SetCurPage(pages.Count() - 1);
        pages.SetAddPageAction(apAdd);
        NewPage();
    }
    pages.SetCurPage(APage);
}

bool TrpxEngine::HoldsBody(int APage) const
{
    for (const auto &o : FReport.PreparedPages().GetPage(APage).Objects)
        if (o->Visible() && o->Top() + o->Height() > FHeaderHeight + 0.01 && o->Top() < PageBottom() - 0.01)
            return true;
    return false;
}

int TrpxEngine::LastFilledPage(const TBandPrint &ABand) const
{
    int last = -1;
    for (const TLaid &l : ABand.Laid)
        if (l.Shown)
            last = std::max(last, l.End.Page);
    // Searches downward from the last page for one holding body from earlier output; when none is
    // found, the laid views' last page stands, or -1.
    for (int p = FReport.PreparedPages().Count() - 1; p > last; --p)
        if (HoldsBody(p))
            return p;
    return last;
}

// --- what objects that print through the engine tell ---

void TrpxEngine::KeepBelow(int APage, double AY)
{
    // Keeps only the lowest end told, ordering places by page and then by height, as TrpxPlace
    // orders them.
    if (APage > FPrintedPage || (APage == FPrintedPage && AY > FPrintedEnd)) {
        FPrintedPage = APage;
        FPrintedEnd = AY;
    }
}

void TrpxEngine::TellStart(int APage, double AY)
{
    FStartPage = APage;
    FStartY = AY;
}

bool TrpxEngine::StartBelowBeside()
{
    // Page -1 means there is no place to go to; the place is reset after use, so a second call
    // returns false.
    if (FBelowBeside.Page < 0)
        return false;
    GoToPage(FBelowBeside.Page);
    FCurY = FBelowBeside.Y;
    FRoomRight = FPageWidth;
    FBelowBeside = {-1, 0};
    return true;
}

bool TrpxEngine::HoldsNothingBelow(int APage, double AY) const
{
    const TrpxPreparedPages &pages = FReport.PreparedPages();
    if (APage < pages.Count())
        for (const auto &o : pages.GetPage(APage).Objects) {
            const double top = o->Top(), bottom = o->Top() + o->Height();
            // The page's header and footer are on every page.
            if (o->Visible() && bottom > FHeaderHeight + 0.01 && top < PageBottom() - 0.01 && bottom > AY + 0.01)
                return false;
        }
    // Without a band being shown, only the prepared pages count.
    if (!FShowing)
        return true;
    for (const TLaid &l : FShowing->Laid) {
        if (!l.Shown || l.Own)
            continue;
        // A view without parts counts at its start and height, while a memo going on over pages
        // counts each part on its own page.
        if (l.Parts.empty() && l.At.Page == APage && l.At.Y + l.Height > AY + 0.01)
            return false;
        for (const TMemoPart &part : l.Parts)
            if (part.At.Page == APage && part.At.Y + part.Height > AY + 0.01)
                return false;
    }
    return true;
}

void TrpxEngine::NewPageAfterAll()
{
    // Goes past the end page of every shown view not printed through the engine, which can lie
    // beyond the pages made so far.
    int last = FReport.PreparedPages().Count() - 1;
    if (FShowing)
        for (const TLaid &l : FShowing->Laid)
            if (l.Shown && !l.Own)
                last = std::max(last, l.End.Page);
    GoToPage(last + 1);
    FCurY = FHeaderHeight;
}

// --- the report ---

bool TrpxEngine::ShowDataBand(TrpxBand *ABand)
{
    // A found object that is not a data source is treated as missing.
    auto *source = dynamic_cast<TrpxDataSource *>(FReport.FindObject(ABand->DataSet()));
    if (!source) {
        FReport.AddNotice(QStringLiteral("%1 nombra en DataSet el conjunto de datos %2, que el reporte no tiene: la "
                                         "banda se imprime sin él.")
                              .arg(ABand->Name(), ABand->DataSet()));
        return false;
    }
    for (source->First(); !source->Eof() && !FReport.Terminated(); source->Next())
        ShowBand(ABand);
    return true;
}

void TrpxEngine::Run()
{
    TrpxPreparedPages &pages = FReport.PreparedPages();
    pages.Clear();
    FCutTexts.clear();
    // A print stopped by an exception leaves no band being shown.
    FShowing = nullptr;
    for (TrpxReportPage *page : FReport.Pages()) {
        if (FReport.Terminated())
            break;
        StartDesignPage(page);
        pages.SetAddPageAction(apAdd);
        NewPage();
        const std::vector<TrpxBand *> bands = page->Bands();
        for (TrpxBandKind kind : {bkReportTitle, bkMasterData, bkReportSummary})
            for (TrpxBand *band : bands) {
                if (band->Kind() != kind || FReport.Terminated())
                    continue;
                // When the named source is missing, ShowDataBand returns false and the band falls
                // through to printing RowCount times, as a band without a DataSet does.
                if (kind == bkMasterData && !band->DataSet().isEmpty() && ShowDataBand(band))
                    continue;
                const int times = kind == bkMasterData ? band->RowCount() : 1;
                for (int i = 0; i < times && !FReport.Terminated(); ++i)
                    ShowBand(band);
            }
        EndPage();
        pages.SetAddPageAction(apAdd);
        // The last page is made current so that the next design page's NewPage appends after it.
        pages.SetCurPage(pages.Count() - 1);
    }
    ResolvePageNumbers();
    SayCutTexts();
}

void TrpxEngine::ResolvePageNumbers()
{
    TrpxPreparedPages &pages = FReport.PreparedPages();
    // The total is counted after every page exists, so every page shows the final count.
    const QString total = QString::number(pages.Count());
    for (int i = 0; i < pages.Count(); ++i)
        for (auto &o : pages.GetPage(i).Objects)
            if (auto *memo = dynamic_cast<TrpxMemoView *>(o.get()); memo && memo->AllowExpressions()) {
                QString t = memo->Text();
                if (!t.contains(QLatin1Char('#')))
                    continue;
                // The match ignores case and page numbers start at 1.
                t.replace(QLatin1String("[Page#]"), QString::number(i + 1), Qt::CaseInsensitive);
                t.replace(QLatin1String("[TotalPages#]"), total, Qt::CaseInsensitive);
                memo->SetText(t);
            }
}

void TrpxEngine::SayCutTexts()
{
    if (FCutTexts.isEmpty())
        return;
    // With the page numbers in: a right-aligned "Página 3 de 12" may well fit the part of
    // its box that the paper holds.
    const TrpxPreparedPages &pages = FReport.PreparedPages();
    for (int i = 0; i < pages.Count(); ++i)
        for (const auto &o : pages.GetPage(i).Objects) {
            // Copies are matched by name, and each visible copy that does not show all its text
            // adds the stored notice.
            const auto said = FCutTexts.constFind(o->Name());
            const auto *memo = dynamic_cast<const TrpxMemoView *>(o.get());
            if (said != FCutTexts.constEnd() && memo && memo->Visible() && !memo->ShowsAllText())
                FReport.AddNotice(*said);
        }
}
