#include "platform/report/ReportEngine.h"

#include "platform/report/ChartView.h"
#include "platform/report/DataSource.h"
#include "platform/report/MemoView.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPage.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// The height a memo prints at: never below one line of its font, so that a text whose
// font has taller lines than the one the memo was sized for still shows whole.
double printedMemoHeight(const TrpxMemoView &AMemo)
{
    if (AMemo.Text().isEmpty() || AMemo.Height() <= 0)
        return AMemo.Height();
    return AMemo.HeightForOneLine();
}

// The height a band takes on the page before its memos stretch: AHeight (its own, or as
// much as a page holds), or more where the line of a memo with text reaches lower.
double printedBandHeight(const TrpxBand &ABand, double AHeight)
{
    double height = AHeight;
    for (const TrpxView *v : ABand.Views())
        if (const auto *memo = dynamic_cast<const TrpxMemoView *>(v);
            memo && memo->Visible() && !memo->Text().isEmpty())
            height = std::max(height, memo->Top() + printedMemoHeight(*memo));
    return height;
}

} // namespace

void TrpxEngine::SetPageWidth(double Value)
{
    FPageWidth = Value;
    TrpxPreparedPages &pages = FReport.PreparedPages();
    if (pages.CurPage() >= 0)
        pages.GetPage(pages.CurPage()).ContentWidth = Value;
}

void TrpxEngine::StartDesignPage(TrpxReportPage *APage)
{
    FPage = APage;
    FPageWidth = APage->PrintableWidth();
    FPageHeight = APage->PrintableHeight();
    const TrpxBand *header = APage->FindBand(bkPageHeader);
    const TrpxBand *footer = APage->FindBand(bkPageFooter);
    FHeaderHeight = header ? printedBandHeight(*header, header->Height()) : 0;
    FFooterHeight = footer ? printedBandHeight(*footer, footer->Height()) : 0;
}

void TrpxEngine::NewPage()
{
    EndPage();
    TrpxPreparedPages &pages = FReport.PreparedPages();
    if (pages.AddPage(*FPage)) {
        if (TrpxBand *header = FPage->FindBand(bkPageHeader))
            ShowFixedBand(header, 0);
        if (TrpxBand *footer = FPage->FindBand(bkPageFooter))
            ShowFixedBand(footer, FPageHeight - FFooterHeight);
    }
    FCurY = FHeaderHeight;
}

namespace {

// The views that calculated their values for one print of a band. They get their
// template values back when the print ends, also when a script, a calculation or
// the prepared pages stop it with an exception: the designer must not keep (and
// save) what was printed in place of what was designed. For the print, a view
// anchored to its band's right edge follows the page's width (ADelta: how much
// wider the page is than the band was designed), and a chart that reaches below
// ABottom (a band taller than a page prints as tall as a page) ends there, so that
// it calculates (a chart draws its picture) at the size it prints.
class TPrintingViews {
public:
    TPrintingViews() = default;
    TPrintingViews(const TPrintingViews &) = delete;
    TPrintingViews &operator=(const TPrintingViews &) = delete;
    ~TPrintingViews()
    {
        for (const TDesigned &d : FViews) {
            d.View->AfterPrint();
            if (d.Fitted)
                d.View->SetBounds(d.Bounds.left(), d.Bounds.top(), d.Bounds.width(), d.Bounds.height());
        }
    }
    void GetData(TrpxView *AView, double ADelta, double ABottom)
    {
        const bool anchored = (AView->Anchors() & akRight) && ADelta != 0;
        const bool shortened = dynamic_cast<TrpxChartView *>(AView) && AView->Top() + AView->Height() > ABottom;
        FViews.push_back({AView, anchored || shortened, AView->BoundsRect()});
        if (anchored) {
            if (AView->Anchors() & akLeft)
                AView->SetWidth(std::max(0.0, AView->Width() + ADelta));
            else
                AView->SetLeft(AView->Left() + ADelta);
        }
        if (shortened)
            AView->SetHeight(std::max(0.0, ABottom - AView->Top()));
        AView->GetData();
    }

private:
    struct TDesigned {
        TrpxView *View;
        bool Fitted; // moved, stretched or shortened for the print
        QRectF Bounds;
    };
    std::vector<TDesigned> FViews;
};

} // namespace

double TrpxEngine::WidthChange(const TrpxBand &ABand) const
{
    // A band without a width of its own was designed at the page's.
    return ABand.Width() > 0 ? FPageWidth - ABand.Width() : 0;
}

void TrpxEngine::ShowFixedBand(TrpxBand *ABand, double ATop)
{
    const double delta = WidthChange(*ABand);
    for (TrpxView *v : ABand->Views()) {
        TPrintingViews printing;
        FReport.DoBeforePrint(v);
        printing.GetData(v, delta, std::numeric_limits<double>::max());
        if (!v->Visible())
            continue;
        TrpxView *copy = FReport.PreparedPages().AddObject(v, ABand->Left() + v->Left(), ATop + v->Top());
        if (auto *memo = dynamic_cast<TrpxMemoView *>(copy))
            memo->SetHeight(printedMemoHeight(*memo));
    }
}

void TrpxEngine::ShowBand(TrpxBand *ABand)
{
    TrpxPreparedPages &pages = FReport.PreparedPages();
    if (ABand->Kind() == bkNull) {
        for (TrpxView *v : ABand->Views())
            if (v->Visible())
                pages.AddObject(v, ABand->Left() + v->Left(), ABand->Top() + v->Top());
        FCurY = ABand->Top() + ABand->Height();
        return;
    }
    // A band taller than a page prints as tall as a page holds: its charts give up the
    // height it lacks, as views anchored to both edges follow the page's width.
    const double bandHeight = std::min(ABand->Height(), std::max(0.0, FPageHeight - FHeaderHeight - FFooterHeight));
    // A band that does not fit goes to the next page, unless it stands at the top already.
    if (printedBandHeight(*ABand, bandHeight) > FreeSpace() && FCurY > FHeaderHeight)
        NewPage();
    FPrintedPage = -1;
    const std::vector<TrpxView *> views = ABand->Views();
    TPrintingViews printing;
    const double delta = WidthChange(*ABand);
    for (TrpxView *v : views) {
        FReport.DoBeforePrint(v);
        printing.GetData(v, delta, bandHeight);
    }
    // Objects that printed through the engine (a cross-tab) have moved CurY already.
    const double top = FCurY;
    double height = bandHeight;
    for (TrpxView *v : views) {
        if (!v->Visible())
            continue;
        TrpxView *copy = pages.AddObject(v, ABand->Left() + v->Left(), top + v->Top());
        auto *memo = dynamic_cast<TrpxMemoView *>(copy);
        if (!memo)
            continue;
        const bool stretches = memo->StretchMode() != smDontStretch;
        if (stretches || !memo->Text().isEmpty()) {
            const double lines = printedMemoHeight(*memo);
            memo->SetHeight(stretches ? std::max(lines, memo->CalcHeight()) : lines);
            height = std::max(height, v->Top() + memo->Height());
        }
    }
    FCurY = top + height;
    GoBelowPrinted();
}

void TrpxEngine::KeepBelow(int APage, double AY)
{
    if (APage > FPrintedPage || (APage == FPrintedPage && AY > FPrintedEnd)) {
        FPrintedPage = APage;
        FPrintedEnd = AY;
    }
}

void TrpxEngine::GoBelowPrinted()
{
    TrpxPreparedPages &pages = FReport.PreparedPages();
    if (FPrintedPage > pages.CurPage()) {
        pages.SetCurPage(FPrintedPage);
        FCurY = FPrintedEnd;
    } else if (FPrintedPage == pages.CurPage()) {
        FCurY = std::max(FCurY, FPrintedEnd);
    }
    FPrintedPage = -1;
}

void TrpxEngine::ShowDataBand(TrpxBand *ABand)
{
    auto *source = dynamic_cast<TrpxDataSource *>(FReport.FindObject(ABand->DataSet()));
    if (!source)
        throw ERpxError(QStringLiteral("La banda %1 nombra un conjunto de datos que el reporte no tiene: %2")
                            .arg(ABand->Name(), ABand->DataSet()));
    for (source->First(); !source->Eof() && !FReport.Terminated(); source->Next())
        ShowBand(ABand);
}

void TrpxEngine::Run()
{
    TrpxPreparedPages &pages = FReport.PreparedPages();
    pages.Clear();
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
                if (kind == bkMasterData && !band->DataSet().isEmpty()) {
                    ShowDataBand(band);
                    continue;
                }
                const int times = kind == bkMasterData ? band->RowCount() : 1;
                for (int i = 0; i < times && !FReport.Terminated(); ++i)
                    ShowBand(band);
            }
        EndPage();
        pages.SetAddPageAction(apAdd);
        pages.SetCurPage(pages.Count() - 1);
    }
    ResolvePageNumbers();
}

void TrpxEngine::ResolvePageNumbers()
{
    TrpxPreparedPages &pages = FReport.PreparedPages();
    const QString total = QString::number(pages.Count());
    for (int i = 0; i < pages.Count(); ++i)
        for (auto &o : pages.GetPage(i).Objects)
            if (auto *memo = dynamic_cast<TrpxMemoView *>(o.get()); memo && memo->AllowExpressions()) {
                QString t = memo->Text();
                if (!t.contains(QLatin1Char('#')))
                    continue;
                t.replace(QLatin1String("[Page#]"), QString::number(i + 1), Qt::CaseInsensitive);
                t.replace(QLatin1String("[TotalPages#]"), total, Qt::CaseInsensitive);
                memo->SetText(t);
            }
}
