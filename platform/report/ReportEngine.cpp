#include "platform/report/ReportEngine.h"

#include "platform/report/DataSource.h"
#include "platform/report/MemoView.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPage.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <unordered_map>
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

// Whether AView lies below the box of a view of ABand that prints through the engine (a
// table): it prints below what that one printed, wherever that ends, not at its place.
bool liesBelowTable(const TrpxBand &ABand, const TrpxView &AView)
{
    for (const TrpxView *v : ABand.Views())
        if (v->PrintsThroughEngine() && v->Top() + v->Height() <= AView.Top() + 0.01)
            return true;
    return false;
}

// The height a band takes on the page before its memos stretch: AHeight (its own, or as
// much as a page holds), or more where the line of a memo with text reaches lower. A memo
// below a table does not count: it prints below what the table printed, wherever that
// ends, and the table's box (which the designer sizes to the table's miniature) tells
// nothing of that.
double printedBandHeight(const TrpxBand &ABand, double AHeight)
{
    double height = AHeight;
    for (const TrpxView *v : ABand.Views())
        if (const auto *memo = dynamic_cast<const TrpxMemoView *>(v);
            memo && memo->Visible() && !memo->Text().isEmpty() && !liesBelowTable(ABand, *memo))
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
    CheckPageRoom();
}

void TrpxEngine::CheckPageRoom() const
{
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
    if (pages.AddPage(*FPage)) {
        if (TrpxBand *header = FPage->FindBand(bkPageHeader))
            ShowFixedBand(header, 0);
        if (TrpxBand *footer = FPage->FindBand(bkPageFooter))
            ShowFixedBand(footer, FPageHeight - FFooterHeight);
    }
    FCurY = FHeaderHeight;
}

// The views that calculated their values for one print of a band. They get their
// template values back when the print ends, also when a script, a calculation or
// the prepared pages stop it with an exception: the designer must not keep (and
// save) what was printed in place of what was designed. For the print, a view
// anchored to its band's right edge follows the page's width, and a chart taller
// than a page prints as tall as the page holds, so that it calculates (a chart draws
// its picture) at the size it prints.
class TrpxEngine::TPrintingViews {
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
    // Takes AView into the print; anchored to the right edge it follows the page, ADelta
    // wider than its band was designed.
    void Take(TrpxView *AView, double ADelta)
    {
        const bool anchored = (AView->Anchors() & akRight) && ADelta != 0;
        FViews.push_back({AView, anchored, AView->BoundsRect()});
        if (!anchored)
            return;
        if (AView->Anchors() & akLeft)
            AView->SetWidth(std::max(0.0, AView->Width() + ADelta));
        else
            AView->SetLeft(AView->Left() + ADelta);
    }
    // The view taken last prints AHeight high.
    void Shorten(double AHeight)
    {
        FViews.back().Fitted = true;
        FViews.back().View->SetHeight(AHeight);
    }

private:
    struct TDesigned {
        TrpxView *View;
        bool Fitted; // moved, stretched or shortened for the print
        QRectF Bounds;
    };
    std::vector<TDesigned> FViews;
};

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
        printing.Take(v, delta);
        v->GetData();
        // A table prints its cells, never its own box.
        if (!v->Visible() || v->PrintsThroughEngine())
            continue;
        CheckOnThePaper(*v);
        TrpxView *copy = FReport.PreparedPages().AddObject(v, ABand->Left() + v->Left(), ATop + v->Top());
        if (auto *memo = dynamic_cast<TrpxMemoView *>(copy))
            memo->SetHeight(printedMemoHeight(*memo));
    }
}

// --- a band's views down the pages ---

double TrpxEngine::PageRoom() const
{
    return std::max(0.0, FPageHeight - FHeaderHeight - FFooterHeight);
}

void TrpxEngine::GoToPage(int APage)
{
    TrpxPreparedPages &pages = FReport.PreparedPages();
    while (pages.Count() <= APage) {
        pages.SetCurPage(pages.Count() - 1);
        pages.SetAddPageAction(apAdd);
        NewPage();
    }
    pages.SetCurPage(APage);
}

int TrpxEngine::NextPage(int APage, const TBandPrint &ABand) const
{
    int last = APage;
    for (const TLaid &l : ABand.Laid)
        if (l.Own && l.At.Page <= APage && APage <= l.LastPage)
            last = std::max(last, l.LastPage);
    return last + 1;
}

TrpxPlace TrpxEngine::PageTopAfter(TrpxPlace APlace, const TBandPrint &ABand) const
{
    if (APlace.Page > ReachedPage(ABand))
        return {APlace.Page, FHeaderHeight};
    return {NextPage(APlace.Page, ABand), FHeaderHeight};
}

TrpxPlace TrpxEngine::Advance(TrpxPlace APlace, double ADistance, const TBandPrint &ABand) const
{
    APlace.Y += ADistance;
    if (PageRoom() < 1)
        return APlace;
    while (APlace.Y > PageBottom() + 0.01)
        APlace = {NextPage(APlace.Page, ABand), FHeaderHeight + APlace.Y - PageBottom()};
    return APlace;
}

double TrpxEngine::Printed(double AY, const TBandPrint &ABand)
{
    for (const TLaid &l : ABand.Laid)
        if (l.DesignBottom <= AY + 0.01)
            AY -= l.Shortened;
    return AY;
}

TrpxPlace TrpxEngine::PlaceOf(const TrpxView &AView, const TBandPrint &ABand) const
{
    // Distances down the band count without what the objects above printed shorter than designed.
    const double top = Printed(AView.Top(), ABand);
    // The objects above it that printed through the engine (tables) print as big as they
    // are, whatever their boxes: it prints below the lowest of them, as far as it lies below
    // the lowest of their boxes.
    bool below = false;
    TrpxPlace at = ABand.Start, ownEnd;
    double ownBottom = 0;
    for (const TLaid &l : ABand.Laid)
        if (l.DesignBottom <= AView.Top() + 0.01 && l.Own) {
            ownEnd = below ? std::max(ownEnd, l.End) : l.End;
            ownBottom = below ? std::max(ownBottom, l.DesignBottom) : l.DesignBottom;
            below = true;
        } else if (l.Own && AView.PrintsThroughEngine() && l.DesignBottom > AView.Top() + 0.01) {
            // Objects that print through the engine side by side in the design (tables not
            // chained by NextCross) print one below the other.
            at = std::max(at, l.End);
        }
    if (below)
        at = std::max(at, Advance(ownEnd, top - Printed(ownBottom, ABand), ABand));
    // It keeps its distance from the other objects above it; from those that lie no lower
    // than the lowest of those tables' boxes it keeps only clear.
    for (const TLaid &l : ABand.Laid)
        if (!l.Own && l.DesignBottom <= AView.Top() + 0.01)
            at = std::max(at, below && l.DesignBottom <= ownBottom + 0.01
                                  ? l.End
                                  : Advance(l.End, top - Printed(l.DesignBottom, ABand), ABand));
    if (below)
        return at;
    // Else no higher than its place in the band; counted without what printed shorter above
    // it where that place would leave a page blank.
    const TrpxPlace place = Advance(ABand.Start, AView.Top(), ABand);
    return std::max(at, place.Page > ReachedPage(ABand) + 1 ? Advance(ABand.Start, top, ABand) : place);
}

int TrpxEngine::ReachedPage(const TBandPrint &ABand)
{
    int reached = ABand.Start.Page;
    for (const TLaid &l : ABand.Laid)
        reached = std::max({reached, l.End.Page, l.LastPage});
    return reached;
}

void TrpxEngine::CheckNoBlankPage(const TrpxView &AView, TrpxPlace AAt, const TBandPrint &ABand) const
{
    const int reached = ReachedPage(ABand);
    if (AAt.Page <= reached + 1)
        return;
    const TrpxComponent *band = AView.Parent();
    throw ERpxError(QStringLiteral("El objeto %1 de la banda %2 está tan abajo en su banda (Top %3) que dejaría %4 "
                                   "páginas en blanco antes de él. Súbalo en la banda.")
                        .arg(AView.Name(), band ? band->Name() : QString())
                        .arg(AView.Top())
                        .arg(AAt.Page - reached - 1));
}

void TrpxEngine::LayMemo(const TrpxMemoView &AMemo, double AHeight, TLaid &ALaid, const TBandPrint &ABand) const
{
    TrpxPlace at = ALaid.At;
    if (at.Y + AHeight > PageBottom() + 0.01 && PageRoom() >= 1 &&
        (AHeight <= PageRoom() || PageBottom() - at.Y < PageRoom() / 2))
        at = PageTopAfter(at, ABand);
    ALaid.At = at;
    ALaid.LastPage = at.Page;
    ALaid.Height = AHeight;
    ALaid.End = {at.Page, at.Y + AHeight};
    if (at.Y + AHeight <= PageBottom() + 0.01 || PageRoom() < 1)
        return;
    // Taller than the room left: as tall as the page holds, its lines that do not fit on the
    // next pages, each part as tall as the lines it shows need, or as the page holds.
    QString rest = AMemo.Text();
    double used = 0;
    for (double room = PageBottom() - at.Y;; room = PageRoom()) {
        QString after;
        const QString shown = AMemo.SplitText(rest, room, after);
        if (after.isEmpty()) {
            const double height = std::min(room, std::max(AHeight - used, AMemo.TextHeight(rest)));
            ALaid.Parts.push_back({at, height, rest});
            break;
        }
        if (shown.isEmpty() && room >= PageRoom() - 0.01)
            throw ERpxError(QStringLiteral("El texto de %1 no cabe en la página: una línea necesita %2 unidades de alto "
                                           "y entre el encabezado y el pie de página quedan %3.")
                                .arg(AMemo.Name())
                                .arg(std::ceil(AMemo.TextHeight(QStringLiteral("0"))))
                                .arg(std::floor(PageRoom())));
        if (!shown.isEmpty()) {
            ALaid.Parts.push_back({at, room, shown});
            used += room;
            rest = after;
        }
        at = {NextPage(at.Page, ABand), FHeaderHeight};
    }
    ALaid.At = ALaid.Parts.front().At;
    ALaid.Height = ALaid.Parts.front().Height;
    ALaid.End = {ALaid.Parts.back().At.Page, ALaid.Parts.back().At.Y + ALaid.Parts.back().Height};
    ALaid.LastPage = ALaid.End.Page;
    double printed = 0;
    for (const TMemoPart &part : ALaid.Parts)
        printed += part.Height;
    ALaid.Shortened = std::max(0.0, AMemo.Height() - printed);
}

void TrpxEngine::CheckOnThePaper(const TrpxView &AView) const
{
    const auto *band = dynamic_cast<const TrpxBand *>(AView.Parent());
    const double left = (band ? band->Left() : 0) + AView.Left();
    // Wholly beyond the printed width, where nothing of it would print; a box only partly
    // beyond it prints what falls within (a table goes on across the pages).
    const bool pastRight = left >= FPageWidth - 0.5;
    const bool pastLeft = AView.Width() > 0 && left + AView.Width() <= 0.5;
    if (!pastRight && !pastLeft)
        return;
    throw ERpxError(QStringLiteral("El objeto %1 de la banda %2 no cabe en la hoja (Left %3, Width %4): lo que se "
                                   "imprime mide %5 unidades de ancho. Muévalo o achíquelo dentro de ese ancho.")
                        .arg(AView.Name(), band ? band->Name() : QString())
                        .arg(AView.Left())
                        .arg(AView.Width())
                        .arg(std::floor(FPageWidth)));
}

void TrpxEngine::ShowView(TrpxView *AView, TBandPrint &ABand, TPrintingViews &APrinting)
{
    // A table keeps its own box hidden and prints through the engine.
    if (AView->Visible() || AView->PrintsThroughEngine())
        CheckOnThePaper(*AView);
    const double designBottom = AView->Top() + AView->Height();
    TrpxPlace at = PlaceOf(*AView, ABand);
    CheckNoBlankPage(*AView, at, ABand);
    TLaid laid{AView, at, {at.Page, at.Y + AView->Height()}, designBottom, at.Page, false, AView->Height(), {}};
    if (AView->PrintsThroughEngine()) {
        GoToPage(at.Page);
        FCurY = at.Y;
        FPrintedPage = -1;
        AView->GetData();
        if (FPrintedPage >= 0) {
            laid.End = {FPrintedPage, FPrintedEnd};
            laid.LastPage = std::max(FPrintedPage, FReport.PreparedPages().Count() - 1);
            laid.Own = true;
        }
    } else if (auto *memo = dynamic_cast<TrpxMemoView *>(AView)) {
        // Its text is calculated first: its lines tell how tall it prints.
        memo->GetData();
        double height = AView->Height();
        if (memo->Visible() && (memo->StretchMode() != smDontStretch || !memo->Text().isEmpty())) {
            const double lines = printedMemoHeight(*memo);
            height = memo->StretchMode() != smDontStretch ? std::max(lines, memo->CalcHeight()) : lines;
        }
        LayMemo(*memo, height, laid, ABand);
        CheckNoBlankPage(*AView, laid.At, ABand);
        GoToPage(laid.End.Page);
    } else {
        if (at.Y + AView->Height() > PageBottom() + 0.01 && PageRoom() >= 1) {
            // What does not fit goes on to the next page. What no page holds stays, unless that
            // leaves it less than half a page.
            if (AView->Height() <= PageRoom() || PageBottom() - at.Y < PageRoom() / 2)
                at = PageTopAfter(at, ABand);
            // A chart or a picture taller than the page prints as tall as the page holds.
            if (at.Y + AView->Height() > PageBottom()) {
                laid.Shortened = AView->Height() - std::max(0.0, PageBottom() - at.Y);
                APrinting.Shorten(AView->Height() - laid.Shortened);
            }
            CheckNoBlankPage(*AView, at, ABand);
        }
        laid.At = at;
        laid.LastPage = at.Page;
        laid.Height = AView->Height();
        laid.End = {at.Page, at.Y + AView->Height()};
        GoToPage(at.Page);
        FCurY = at.Y;
        AView->GetData();
    }
    ABand.Laid.push_back(std::move(laid));
}

void TrpxEngine::AddMemoParts(const TrpxView &AMemo, double ALeft, const std::vector<TMemoPart> &AParts)
{
    TrpxPreparedPages &pages = FReport.PreparedPages();
    for (size_t i = 0; i < AParts.size(); ++i) {
        pages.SetCurPage(AParts[i].At.Page);
        auto *copy = static_cast<TrpxMemoView *>(pages.AddObject(&AMemo, ALeft, AParts[i].At.Y));
        copy->SetHeight(AParts[i].Height);
        copy->SetText(AParts[i].Text);
        // Open where it goes on, as a cell cut by a page is.
        if (i > 0)
            copy->Frame().Typ &= ~ftTop;
        if (i + 1 < AParts.size())
            copy->Frame().Typ &= ~ftBottom;
    }
}

void TrpxEngine::AddCopies(const TrpxBand &ABand, const TBandPrint &APrint)
{
    TrpxPreparedPages &pages = FReport.PreparedPages();
    std::unordered_map<const TrpxView *, const TLaid *> laidOut;
    for (const TLaid &l : APrint.Laid)
        laidOut[l.View] = &l;
    for (const TrpxView *v : ABand.Views()) {
        const TLaid *laid = laidOut[v];
        if (!laid || laid->Own || !v->Visible() || v->PrintsThroughEngine())
            continue;
        if (!laid->Parts.empty()) {
            AddMemoParts(*v, ABand.Left() + v->Left(), laid->Parts);
            continue;
        }
        pages.SetCurPage(laid->At.Page);
        TrpxView *copy = pages.AddObject(v, ABand.Left() + v->Left(), laid->At.Y);
        if (dynamic_cast<TrpxMemoView *>(copy))
            copy->SetHeight(laid->Height);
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
    // A band taller than a page starts as one as tall as a page would, and goes on over the next.
    const double bandHeight = std::min(ABand->Height(), PageRoom());
    // A band that does not fit goes to the next page, unless it stands at the top already.
    if (printedBandHeight(*ABand, bandHeight) > FreeSpace() && FCurY > FHeaderHeight)
        NewPage();
    TBandPrint print{{pages.CurPage(), FCurY}, {}};
    std::vector<TrpxView *> views = ABand->Views();
    std::stable_sort(views.begin(), views.end(),
                     [](const TrpxView *a, const TrpxView *b) { return a->Top() < b->Top(); });
    TPrintingViews printing;
    const double delta = WidthChange(*ABand);
    for (TrpxView *v : views) {
        FReport.DoBeforePrint(v);
        printing.Take(v, delta);
        ShowView(v, print, printing);
    }
    AddCopies(*ABand, print);
    // The band ends below the lowest of its views, and no higher than its own height.
    TrpxPlace end{print.Start.Page, print.Start.Y + bandHeight};
    // A table's box is no part of what it printed.
    for (const TLaid &l : print.Laid)
        end = std::max({end, l.End, l.Own ? l.End : TrpxPlace{l.At.Page, l.At.Y + l.Height}});
    GoToPage(end.Page);
    FCurY = end.Y;
}

void TrpxEngine::KeepBelow(int APage, double AY)
{
    if (APage > FPrintedPage || (APage == FPrintedPage && AY > FPrintedEnd)) {
        FPrintedPage = APage;
        FPrintedEnd = AY;
    }
}

bool TrpxEngine::ShowDataBand(TrpxBand *ABand)
{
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
                if (kind == bkMasterData && !band->DataSet().isEmpty() && ShowDataBand(band))
                    continue;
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
