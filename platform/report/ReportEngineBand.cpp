// A band's views down the pages: where each starts, how a memo, a chart or a picture that
// does not fit goes on, views side by side, objects that print through the engine, and
// the copies on the prepared pages.
#include "platform/report/ReportEngine.h"

#include "platform/report/MemoView.h"
#include "platform/report/Report.h"
#include "platform/report/ReportEnginePrinting.h"
#include "platform/report/ReportPage.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// Whether AView lies below the box of a view of ABand that prints through the engine (a
// table): it prints below what that one printed, wherever that ends, not at its place.
bool liesBelowTable(const TrpxBand &ABand, const TrpxView &AView)
{
    for (const TrpxView *v : ABand.Views())
        if (v->PrintsThroughEngine() && v->Top() + v->Height() <= AView.Top() + 0.01)
            return true;
    return false;
}

QString pagesText(int ACount)
{
    return ACount == 1 ? QStringLiteral("una página") : QStringLiteral("%1 páginas").arg(ACount);
}

} // namespace

double rpxPrintedMemoHeight(const TrpxMemoView &AMemo)
{
    if (AMemo.Text().isEmpty() || AMemo.Height() <= 0)
        return AMemo.Height();
    return AMemo.HeightForOneLine();
}

double rpxPrintedBandHeight(const TrpxBand &ABand, double AHeight)
{
    double height = AHeight;
    for (const TrpxView *v : ABand.Views())
        if (const auto *memo = dynamic_cast<const TrpxMemoView *>(v);
            memo && memo->Visible() && !memo->Text().isEmpty() && !liesBelowTable(ABand, *memo))
            height = std::max(height, memo->Top() + rpxPrintedMemoHeight(*memo));
    return height;
}

// --- page header and footer ---

double TrpxEngine::WidthChange(const TrpxBand &ABand) const
{
    // A band without a width of its own was designed at the page's.
    return ABand.Width() > 0 ? FPageWidth - ABand.Width() : 0;
}

void TrpxEngine::ShowFixedBand(TrpxBand *ABand, double ATop)
{
    for (TrpxView *v : ABand->Views()) {
        TPrintingViews printing(*this, *ABand);
        FReport.DoBeforePrint(v);
        printing.Take(v);
        v->GetData();
        // A table prints its cells, never its own box.
        if (!v->Visible() || v->PrintsThroughEngine())
            continue;
        TrpxView *copy = FReport.PreparedPages().AddObject(v, ABand->Left() + v->Left(), ATop + v->Top());
        if (auto *memo = dynamic_cast<TrpxMemoView *>(copy))
            memo->SetHeight(rpxPrintedMemoHeight(*memo));
    }
}

// --- where a view goes ---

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
    if (APlace.Page > LastFilledPage(ABand))
        return {APlace.Page, FHeaderHeight};
    return {NextPage(APlace.Page, ABand), FHeaderHeight};
}

TrpxPlace TrpxEngine::NoBlankPageBefore(const TrpxView &AView, TrpxPlace AAt, const TBandPrint &ABand)
{
    const int last = LastFilledPage(ABand);
    if (AAt.Page <= last + 1)
        return AAt;
    // A table keeps its own box hidden and prints through the engine.
    const auto *memo = dynamic_cast<const TrpxMemoView *>(&AView);
    const TrpxComponent *band = AView.Parent();
    const QString bandName = band ? band->Name() : QString();
    if (!AView.Visible() && !AView.PrintsThroughEngine()) {
        // Left out: nothing to say.
    } else if (AView.Height() <= PageRoom()) {
        FReport.AddNotice(QStringLiteral("El objeto %1 de la banda %2 está tan abajo en su banda (Top %3) que dejaría "
                                         "%4 en blanco antes de él: se imprime arriba de la página que sigue a lo "
                                         "impreso. Súbalo en la banda.")
                              .arg(AView.Name(), bandName, TrpxPropFiler::FloatText(AView.Top()),
                                   pagesText(AAt.Page - last - 1)));
    } else if (!memo || memo->Text().isEmpty() || memo->TextHeight(QStringLiteral("0")) <= PageRoom()) {
        // Raising it would not help: the page header and footer leave less room than it takes.
        // (A memo none of whose lines fit is left out, and said so.)
        FReport.AddNotice(QStringLiteral("El objeto %1 de la banda %2 es más alto que el espacio que el encabezado y "
                                         "el pie de página dejan en la página: se imprime arriba de la página que "
                                         "sigue a lo impreso. Achique el encabezado o el pie de página, o elija un "
                                         "papel más alto.")
                              .arg(AView.Name(), bandName));
    }
    return std::max(TrpxPlace{last + 1, FHeaderHeight}, ABand.Start);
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

// --- laying out a view ---

void TrpxEngine::LayMemo(const TrpxMemoView &AMemo, TrpxPlace AAt, TLaid &ALaid, const TBandPrint &ABand)
{
    const double height = ALaid.Needed;
    TrpxPlace at = AAt;
    ALaid.Parts.clear();
    ALaid.Shortened = 0;
    if (at.Y + height > PageBottom() + 0.01 && PageRoom() >= 1 &&
        (height <= PageRoom() || PageBottom() - at.Y < PageRoom() / 2))
        at = NoBlankPageBefore(AMemo, PageTopAfter(at, ABand), ABand);
    ALaid.At = at;
    ALaid.LastPage = at.Page;
    ALaid.Height = height;
    ALaid.End = {at.Page, at.Y + height};
    if (at.Y + height <= PageBottom() + 0.01 || PageRoom() < 1)
        return;
    // Taller than the room left: as tall as the page holds, its lines that do not fit on the
    // next pages, each part as tall as the lines it shows need, or as the page holds.
    QString rest = AMemo.Text();
    double used = 0;
    for (double room = PageBottom() - at.Y;; room = PageRoom()) {
        QString after;
        const QString shown = AMemo.SplitText(rest, room, after);
        if (after.isEmpty()) {
            const double partHeight = std::min(room, std::max(height - used, AMemo.TextHeight(rest)));
            ALaid.Parts.push_back({at, partHeight, rest});
            break;
        }
        if (shown.isEmpty() && room >= PageRoom() - 0.01)
            throw ERpxNoRoom(
                QStringLiteral("El texto de %1 no cabe en la página: una línea necesita %2 unidades de alto "
                               "y entre el encabezado y el pie de página quedan %3. No se imprime: "
                               "achique su letra o los del encabezado y el pie, o elija un papel más "
                               "alto.")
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

void TrpxEngine::LayBox(TrpxView &AView, TrpxPlace AAt, TLaid &ALaid, const TBandPrint &ABand,
                        TPrintingViews &APrinting)
{
    TrpxPlace at = AAt;
    const double height = ALaid.Needed;
    ALaid.Shortened = 0;
    if (AView.Height() != height)
        APrinting.SetHeight(AView, height);
    if (at.Y + height > PageBottom() + 0.01 && PageRoom() >= 1) {
        // What does not fit goes on to the next page. What no page holds stays, unless that
        // leaves it less than half a page.
        if (height <= PageRoom() || PageBottom() - at.Y < PageRoom() / 2)
            at = NoBlankPageBefore(AView, PageTopAfter(at, ABand), ABand);
        // A chart or a picture taller than the page prints as tall as the page holds.
        if (at.Y + height > PageBottom()) {
            ALaid.Shortened = height - std::max(0.0, PageBottom() - at.Y);
            APrinting.SetHeight(AView, height - ALaid.Shortened);
        }
    }
    ALaid.At = at;
    ALaid.LastPage = at.Page;
    ALaid.Height = AView.Height();
    ALaid.End = {at.Page, at.Y + AView.Height()};
}

void TrpxEngine::LayView(TrpxView &AView, TrpxPlace AAt, TBandPrint &ABand, TPrintingViews &APrinting)
{
    const TrpxPlace at = NoBlankPageBefore(AView, AAt, ABand);
    TLaid laid{&AView,         at, {at.Page, at.Y + AView.Height()}, AView.Top() + AView.Height(), at.Page, false,
               AView.Height(), {}};
    laid.Needed = AView.Height();
    auto *memo = dynamic_cast<TrpxMemoView *>(&AView);
    if (memo) {
        // Its text is calculated first: its lines tell how tall it prints.
        memo->GetData();
        APrinting.KeepLines(*memo);
        if (memo->Visible() && (memo->StretchMode() != smDontStretch || !memo->Text().isEmpty())) {
            const double lines = rpxPrintedMemoHeight(*memo);
            laid.Needed = memo->StretchMode() != smDontStretch ? std::max(lines, memo->CalcHeight()) : lines;
        }
    }
    laid.Shown = AView.Visible();
    try {
        if (memo)
            LayMemo(*memo, at, laid, ABand);
        else
            LayBox(AView, at, laid, ABand, APrinting);
    } catch (const ERpxNoRoom &e) {
        // A line of text no page holds: the memo is left out, the rest prints.
        FReport.AddNotice(e.Message);
        APrinting.Hide(AView);
        laid = {&AView, at, {at.Page, at.Y + AView.Height()}, laid.DesignBottom, at.Page, false, AView.Height(), {}};
    }
    ABand.Laid.push_back(std::move(laid));
}

void TrpxEngine::LayAgain(TLaid &ALaid, TrpxPlace AAt, const TBandPrint &ABand, TPrintingViews &APrinting)
{
    if (const auto *memo = dynamic_cast<const TrpxMemoView *>(ALaid.View))
        LayMemo(*memo, AAt, ALaid, ABand);
    else
        LayBox(*ALaid.View, AAt, ALaid, ABand, APrinting);
}

void TrpxEngine::AlignSideBySide(TBandPrint &ABand, size_t AFirst, TPrintingViews &APrinting)
{
    // One that does not fit where the row starts goes on to the next page: the others go
    // with it. Laid again there each fits, or starts at a page's top as the others do.
    for (int round = 0; round < 3; ++round) {
        bool shown = false;
        TrpxPlace start;
        for (size_t i = AFirst; i < ABand.Laid.size(); ++i)
            if (ABand.Laid[i].Shown) {
                start = shown ? std::max(start, ABand.Laid[i].At) : ABand.Laid[i].At;
                shown = true;
            }
        bool moved = false;
        for (size_t i = AFirst; i < ABand.Laid.size(); ++i)
            if (ABand.Laid[i].Shown && ABand.Laid[i].At < start) {
                LayAgain(ABand.Laid[i], start, ABand, APrinting);
                moved = true;
            }
        if (!moved)
            return;
    }
}

TrpxPlace TrpxEngine::PrintThroughEngine(TrpxView &AView, TrpxPlace AAt, TBandPrint &ABand, TPrintingViews &APrinting)
{
    const TrpxPlace at = NoBlankPageBefore(AView, AAt, ABand);
    // Its box is no part of what it prints: one that prints nothing (left out, or without
    // data) takes no room, and what lies below it prints below where it starts.
    TLaid laid{&AView, at, at, AView.Top() + AView.Height(), at.Page, true, 0, {}};
    // An object no page holds is left out: what it printed so far goes, the rest prints.
    const TrpxPreparedPages::TMark mark = FReport.PreparedPages().Mark(ABand.Start.Page);
    GoToPage(at.Page);
    FCurY = at.Y;
    FPrintedPage = FStartPage = -1;
    FRoomRight = APrinting.RoomBeside(AView);
    // A page the band went on to that nothing printed on yet; not the band's first (the room
    // above it there is the design's).
    FEmptyStartPage = at.Page > std::max(LastFilledPage(ABand), ABand.Start.Page) ? at.Page : -1;
    // Below the views beside it: as they were laid, else as the design places them.
    FBelowBeside = {-1, 0};
    for (const auto &beside : APrinting.Beside(AView)) {
        const TrpxView *view = beside.first;
        const auto laidOut =
            std::find_if(ABand.Laid.begin(), ABand.Laid.end(), [view](const TLaid &l) { return l.View == view; });
        const TrpxPlace end = laidOut != ABand.Laid.end()
                                  ? laidOut->End
                                  : Advance(ABand.Start, Printed(beside.second.bottom(), ABand), ABand);
        FBelowBeside = FBelowBeside.Page < 0 ? end : std::max(FBelowBeside, end);
    }
    FShowing = &ABand;
    try {
        AView.GetData();
    } catch (const ERpxNoRoom &e) {
        FReport.PreparedPages().TakeBack(mark);
        FPrintedPage = FStartPage = -1;
        FReport.AddNotice(e.Message);
    }
    FShowing = nullptr;
    FRoomRight = FPageWidth;
    FBelowBeside = {-1, 0};
    FEmptyStartPage = -1;
    if (FPrintedPage >= 0) {
        laid.End = {FPrintedPage, FPrintedEnd};
        laid.LastPage = std::max(FPrintedPage, FReport.PreparedPages().Count() - 1);
    }
    ABand.Laid.push_back(std::move(laid));
    return FStartPage >= 0 ? TrpxPlace{FStartPage, FStartY} : at;
}

void TrpxEngine::ShowSideBySide(const std::vector<TrpxView *> &AViews, TBandPrint &ABand, TPrintingViews &APrinting)
{
    // Those that print through the engine (tables) print last, where the others start.
    std::vector<TrpxView *> views = AViews;
    std::stable_partition(views.begin(), views.end(), [](const TrpxView *v) { return !v->PrintsThroughEngine(); });
    // Each where the band puts the row: what one of them prints does not move the others.
    // A place that would leave a page blank before the row counts what printed before the
    // row, not a view of the row laid there.
    std::vector<TrpxPlace> places;
    for (TrpxView *v : views) {
        // A table's own events run just before it prints: its cells are told apart by them.
        if (!v->PrintsThroughEngine()) {
            FReport.DoBeforePrint(v);
            APrinting.Take(v);
        }
        places.push_back(NoBlankPageBefore(*v, PlaceOf(*v, ABand), ABand));
    }
    const size_t first = ABand.Laid.size();
    size_t i = 0;
    for (; i < views.size() && !views[i]->PrintsThroughEngine(); ++i)
        LayView(*views[i], places[i], ABand, APrinting);
    AlignSideBySide(ABand, first, APrinting);
    const size_t laidBoxes = ABand.Laid.size();
    // Where the row starts: where its views that print start.
    bool shown = false;
    TrpxPlace row;
    for (size_t l = first; l < laidBoxes; ++l)
        if (ABand.Laid[l].Shown) {
            row = shown ? std::max(row, ABand.Laid[l].At) : ABand.Laid[l].At;
            shown = true;
        }
    for (const size_t firstTable = i; i < views.size(); ++i) {
        TrpxPlace at = places[i];
        // The first table starts where the others of its row start, and they start where it
        // does; tables side by side (not chained) print one below the other.
        const bool rowStart = i == firstTable && shown;
        if (rowStart)
            at = std::max(at, row);
        for (size_t l = laidBoxes; l < ABand.Laid.size(); ++l)
            if (ABand.Laid[l].Own)
                at = std::max(at, ABand.Laid[l].End);
        FReport.DoBeforePrint(views[i]);
        APrinting.Take(views[i]);
        const TrpxPlace started = PrintThroughEngine(*views[i], at, ABand, APrinting);
        if (!rowStart)
            continue;
        bool moved = false;
        for (size_t l = first; l < laidBoxes; ++l)
            if (ABand.Laid[l].Shown && ABand.Laid[l].At < started) {
                LayAgain(ABand.Laid[l], started, ABand, APrinting);
                moved = true;
            }
        if (moved)
            AlignSideBySide(ABand, first, APrinting);
    }
    // A chart draws its picture at the size it prints.
    for (size_t l = first; l < laidBoxes; ++l)
        if (!dynamic_cast<TrpxMemoView *>(ABand.Laid[l].View))
            ABand.Laid[l].View->GetData();
}

// --- a band ---

void TrpxEngine::AddMemoParts(const TrpxView &AMemo, double ALeft, const std::vector<TMemoPart> &AParts)
{
    TrpxPreparedPages &pages = FReport.PreparedPages();
    for (size_t i = 0; i < AParts.size(); ++i) {
        GoToPage(AParts[i].At.Page);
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
        GoToPage(laid->At.Page);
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
    // A band that does not fit goes to the next page, unless it stands at the top already;
    // on a page that holds nothing yet it starts at the top instead, leaving none blank.
    if (rpxPrintedBandHeight(*ABand, bandHeight) > FreeSpace() && FCurY > FHeaderHeight) {
        if (HoldsBody(pages.CurPage()))
            NewPage();
        else
            FCurY = FHeaderHeight;
    }
    TBandPrint print{{pages.CurPage(), FCurY}, {}};
    std::vector<TrpxView *> views = ABand->Views();
    std::stable_sort(views.begin(), views.end(),
                     [](const TrpxView *a, const TrpxView *b) { return a->Top() < b->Top(); });
    TPrintingViews printing(*this, *ABand);
    for (size_t i = 0; i < views.size();) {
        // The views side by side: those of the same Top.
        size_t end = i + 1;
        while (end < views.size() && views[end]->Top() - views[i]->Top() < 0.01)
            ++end;
        ShowSideBySide({views.begin() + std::ptrdiff_t(i), views.begin() + std::ptrdiff_t(end)}, print, printing);
        i = end;
    }
    AddCopies(*ABand, print);
    // The band ends below the lowest of its views, and no higher than its own height.
    TrpxPlace end{print.Start.Page, print.Start.Y + bandHeight};
    // A table's box is no part of what it printed; a view left out takes no room.
    for (const TLaid &l : print.Laid)
        if (l.Own || l.Shown)
            end = std::max({end, l.End, l.Own ? l.End : TrpxPlace{l.At.Page, l.At.Y + l.Height}});
    GoToPage(end.Page);
    FCurY = end.Y;
}
