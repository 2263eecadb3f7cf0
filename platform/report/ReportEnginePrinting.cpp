/*
 * Records each view of a band as it is taken for printing, with its designed bounds, and moves or
 * narrows it to fit the paper's width; the destructor calls AfterPrint on each and puts back what
 * was changed: bounds, visibility and word wrap. Take works out the view's box across the page
 * with Across, then FitToPaper hides a view that lies wholly off the paper or cuts it at the edge,
 * and gives notice. KeepLines, SetHeight and Hide act only on views already taken. Beside and
 * RoomBeside give the views right of a table and the width left to it before them.
 */
#include "platform/report/ReportEnginePrinting.h"

#include "platform/report/Band.h"
#include "platform/report/MemoView.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPage.h"

#include <algorithm>

namespace {

// Report units a box may reach past an edge and still count as within it.
constexpr double kEdge = 0.5;

QString number(double AValue)
{
    return TrpxPropFiler::FloatText(AValue);
}

QString widthOnThisPaper(double APageWidth)
{
    return QStringLiteral("en este papel se imprimen %1 unidades de ancho").arg(std::floor(APageWidth));
}

} // namespace

// FDelta is how much wider the page is than the band was designed, or zero for a band without a
// width of its own.
TrpxEngine::TPrintingViews::TPrintingViews(TrpxEngine &AEngine, const TrpxBand &ABand)
    : FEngine(AEngine), FBand(ABand), FDelta(AEngine.WidthChange(ABand))
{
}

// Only what was recorded as changed is undone: a view hidden before it was taken stays hidden.
TrpxEngine::TPrintingViews::~TPrintingViews()
{
    for (const TDesigned &d : FViews) {
        d.View->AfterPrint();
        if (d.Fitted)
            d.View->SetBounds(d.Bounds.left(), d.Bounds.top(), d.Bounds.width(), d.Bounds.height());
        if (d.Hidden)
            d.View->SetVisible(true);
        if (d.Unwrapped)
            static_cast<TrpxMemoView *>(d.View)->SetWordWrap(true);
    }
}

// Linear search returning the first record of the view, so a view taken twice keeps the bounds
// from its first take.
TrpxEngine::TPrintingViews::TDesigned *TrpxEngine::TPrintingViews::Find(const TrpxView &AView)
{
    for (TDesigned &d : FViews)
        if (d.View == &AView)
            return &d;
    return nullptr;
}

const TrpxEngine::TPrintingViews::TDesigned *TrpxEngine::TPrintingViews::Find(const TrpxView &AView) const
{
    return const_cast<TPrintingViews *>(this)->Find(AView);
}

QRectF TrpxEngine::TPrintingViews::Across(const TrpxView &AView) const
{
    QRectF box = AView.BoundsRect();
    // A view already taken has been moved, so it is not moved again. Example: delta 20, Left 100,
    // Width 50: anchored both sides gives Width 70, anchored right only gives Left 120.
    if (Find(AView) || !(AView.Anchors() & akRight) || FDelta == 0)
        return box;
    if (AView.Anchors() & akLeft)
        box.setWidth(std::max(0.0, box.width() + FDelta));
    else
        box.moveLeft(box.left() + FDelta);
    return box;
}

void TrpxEngine::TPrintingViews::Take(TrpxView *AView)
{
    // Worked out before the record is added, since Across leaves a view it finds unchanged.
    const QRectF across = Across(*AView);
    FViews.push_back({AView, AView->BoundsRect(), false, false});
    FitToPaper(FViews.back(), across);
}

QString TrpxEngine::TPrintingViews::DesignedPlace(const TrpxView &AView) const
{
    const TDesigned *d = Find(AView);
    const QRectF design = d ? d->Bounds : AView.BoundsRect();
    QString place = QStringLiteral("Left %1, Width %2").arg(number(design.left()), number(design.width()));
    if (FBand.Left() != 0)
        place += QStringLiteral(", en la banda de Left %1").arg(number(FBand.Left()));
    if ((AView.Anchors() & akRight) && FDelta != 0)
        place += QStringLiteral(", anclado al borde derecho (Anchors %1) de la banda de Width %2")
                     .arg(AView.Anchors())
                     .arg(number(FBand.Width()));
    return place;
}

// From and to are in page units, the band's Left added. Example: page 200, band Left 10, view Left
// 185, Width 30: from 195, to 225, so it is cut to Width 5 at Left 185, CutRight is set and Across
// keeps 30.
void TrpxEngine::TPrintingViews::FitToPaper(TDesigned &ADesigned, QRectF AAcross)
{
    TrpxView &view = *ADesigned.View;
    const double page = FEngine.PageWidth(), bandLeft = FBand.Left();
    const double from = bandLeft + AAcross.left(), to = from + AAcross.width();
    const bool endless = FEngine.Page() && FEngine.Page()->EndlessWidth();
    // A table cuts itself into pages; what does not print needs no place.
    const bool fits = !view.Visible() || view.PrintsThroughEngine();
    const QString where = QStringLiteral("de la banda %1").arg(FBand.Name());
    // Off the paper when it starts within kEdge of the right edge (unless the page has endless
    // width) or ends within kEdge of the left edge.
    if (!fits && ((from >= page - kEdge && !endless) || (AAcross.width() > 0 && to <= kEdge))) {
        FEngine.FReport.AddNotice(
            QStringLiteral("El objeto %1 %2 no se imprime: queda fuera del ancho que se imprime (%3), con %4. Muévalo "
                           "o achíquelo dentro de ese ancho, o elija un papel más ancho.")
                .arg(view.Name(), where, widthOnThisPaper(page), DesignedPlace(view)));
        Hide(view);
        return;
    }
    const double cutFrom = fits ? from : std::max(from, 0.0);
    const double cutTo = fits || endless ? to : std::min(to, page);
    const bool cut = cutFrom > from + kEdge || cutTo < to - kEdge;
    if (cut) {
        AAcross = QRectF(cutFrom - bandLeft, AAcross.top(), std::max(0.0, cutTo - cutFrom), AAcross.height());
        if (dynamic_cast<const TrpxMemoView *>(&view)) {
            // Said once the page numbers are in, where the copies do not show all the text.
            FEngine.FCutTexts.insert(
                view.Name(),
                QStringLiteral(
                    "El texto de %1 %2 no se imprime entero: su caja pasa del ancho que se imprime (%3), con "
                    "%4, y se corta en el borde. Muévala o achíquela dentro de ese ancho, o elija un papel "
                    "más ancho.")
                    .arg(view.Name(), where, widthOnThisPaper(page), DesignedPlace(view)));
        } else {
            FEngine.FReport.AddNotice(
                QStringLiteral("El objeto %1 %2 se imprime más angosto, cortado al ancho que se imprime (%3): pasa de "
                               "él con %4. Muévalo o achíquelo dentro de ese ancho, o elija un papel más ancho.")
                    .arg(view.Name(), where, widthOnThisPaper(page), DesignedPlace(view)));
        }
    }
    // Beyond the values a view takes it lies beyond the paper too: it is not moved there.
    if (AAcross == view.BoundsRect() || !rpxPositions.Holds(AAcross.left()) || !rpxPositions.Holds(AAcross.width()))
        return;
    ADesigned.Fitted = true;
    ADesigned.CutRight = cutTo < to - kEdge && cutFrom <= from + kEdge;
    ADesigned.Across = to - from;
    view.SetLeft(AAcross.left());
    view.SetWidth(AAcross.width());
}

// A memo cut on the right keeps the lines it has at its designed width and stops wrapping, so the
// narrower box shows those lines cut at the edge rather than wrapped again.
void TrpxEngine::TPrintingViews::KeepLines(TrpxMemoView &AMemo)
{
    TDesigned *d = Find(AMemo);
    if (!d || !d->CutRight || !AMemo.WordWrap())
        return;
    AMemo.SetText(AMemo.LinesAt(d->Across));
    AMemo.SetWordWrap(false);
    d->Unwrapped = true;
}

// Marking it Fitted makes the destructor put the designed height back.
void TrpxEngine::TPrintingViews::SetHeight(TrpxView &AView, double AHeight)
{
    if (TDesigned *d = Find(AView)) {
        d->Fitted = true;
        AView.SetHeight(AHeight);
    }
}

void TrpxEngine::TPrintingViews::Hide(TrpxView &AView)
{
    // Only a visible view is marked, so the destructor shows again only what this hid.
    if (TDesigned *d = Find(AView); d && AView.Visible()) {
        d->Hidden = true;
        AView.SetVisible(false);
    }
}

std::vector<std::pair<const TrpxView *, QRectF>> TrpxEngine::TPrintingViews::Beside(const TrpxView &ATable) const
{
    std::vector<std::pair<const TrpxView *, QRectF>> beside;
    const TDesigned *table = Find(ATable);
    // Designed boxes are compared, not the moved ones, for the table and for each view.
    const QRectF box = table ? table->Bounds : ATable.BoundsRect();
    for (const TrpxView *v : FBand.Views()) {
        if (v == &ATable || v->PrintsThroughEngine() || !v->Visible())
            continue;
        const TDesigned *d = Find(*v);
        const QRectF design = d ? d->Bounds : v->BoundsRect();
        // Right of the table's left edge: its box's width is the designer's miniature of the
        // table, not what the table prints.
        if (design.left() > box.left() + kEdge && design.top() < box.bottom() - 0.01 &&
            design.bottom() > box.top() + 0.01)
            beside.emplace_back(v, design);
    }
    return beside;
}

double TrpxEngine::TPrintingViews::RoomBeside(const TrpxView &ATable) const
{
    double room = FEngine.PageWidth();
    for (const auto &[view, design] : Beside(ATable))
        room = std::min(room, std::max(0.0, FBand.Left() + Across(*view).left()));
    return room;
}
