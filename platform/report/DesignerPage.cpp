/*
 * Lays out a report page for the designer and turns mouse and key input into edits. Relayout
 * rebuilds the band places and the tray boxes from the page, and every pixel rectangle and hit
 * test reads them. Relayout runs after each insert, delete or drag, and twice in each paint, so
 * TBandPlace pointers last only until the next Relayout. A press chooses the drag mode and stores
 * the press point and bounds, moves apply deltas from those, and the release emits Modified.
 * Containers get the mouse in page report units.
 */
#include "platform/report/DesignerPage.h"

#include "platform/report/Band.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPage.h"
#include "platform/report/ReportRegistry.h"

#include "platform/widgets/Dialogs.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double kGap = 20;         // grey space around the paper, in pixels
constexpr double kCaption = 16;     // a band's caption strip
constexpr double kBandSpace = 4;    // between one band and the next caption
constexpr double kHandle = 6;       // the selection's sizing handles
constexpr double kTrayItem = 24;    // a non-visual component's box in the tray
constexpr double kMinimumSize = 4;  // what resizing leaves of an object, in report units

// The order bands print in, for the order they are shown in.
int printOrder(TrpxBandKind AKind)
{
    // Gives the top-to-bottom position; free bands and any other value come last.
    switch (AKind) {
    case bkPageHeader: return 0;
    case bkReportTitle: return 1;
    case bkMasterData: return 2;
    case bkReportSummary: return 3;
    case bkPageFooter: return 4;
    case bkNull: break;
    }
    return 5;
}

QString kindText(TrpxBandKind AKind)
{
    switch (AKind) {
    case bkReportTitle: return QStringLiteral("Título del reporte");
    case bkPageHeader: return QStringLiteral("Encabezado de página");
    case bkMasterData: return QStringLiteral("Datos maestros");
    case bkReportSummary: return QStringLiteral("Resumen del reporte");
    case bkPageFooter: return QStringLiteral("Pie de página");
    case bkNull: break;
    }
    return QStringLiteral("Banda libre");
}

// The band an object lies on, or nullptr.
const TrpxBand *bandOf(const TrpxComponent *AObject)
{
    // The walk starts at the object itself, so a band returns itself.
    for (const TrpxComponent *c = AObject; c; c = c->Parent())
        if (auto *band = dynamic_cast<const TrpxBand *>(c))
            return band;
    return nullptr;
}

// The new size of a rectangle dragged by handle AHandle (0..7 clockwise from the top left).
QRectF resized(QRectF ARect, int AHandle, QPointF ADelta)
{
    // Handles 0,6,7 move the left edge, 2..4 the right, 0..2 the top and 4..6 the bottom. A moved
    // edge stops kMinimumSize short of the opposite one. Example: l=10, r=50, handle 7, delta x 45
    // gives l=min(55,46)=46, so the width is 4.
    double l = ARect.left(), t = ARect.top(), r = ARect.right(), b = ARect.bottom();
    if (AHandle == 0 || AHandle == 6 || AHandle == 7)
        l = std::min(l + ADelta.x(), r - kMinimumSize);
    if (AHandle >= 2 && AHandle <= 4)
        r = std::max(r + ADelta.x(), l + kMinimumSize);
    if (AHandle <= 2)
        t = std::min(t + ADelta.y(), b - kMinimumSize);
    if (AHandle >= 4 && AHandle <= 6)
        b = std::max(b + ADelta.y(), t + kMinimumSize);
    return QRectF(QPointF(l, t), QPointF(r, b));
}

} // namespace

TrpxDesignerPage::TrpxDesignerPage(TrpxReportPage &APage, QWidget *AParent) : QWidget(AParent), FPage(APage)
{
    // Mouse tracking lets HoverAt set cursors with no button held, and strong focus lets Delete
    // and Escape reach keyPressEvent.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    Relayout();
}

void TrpxDesignerPage::SetScale(double Value)
{
    // Every pixel rectangle depends on the scale, so the layout is rebuilt.
    FScale = std::clamp(Value, 0.25, 4.0);
    Relayout();
    update();
}

// --- layout ---

QRectF TrpxDesignerPage::PaperRect() const
{
    // Paper sizes are in millimetres, converted to report units and then to pixels.
    const double w = FPage.PaperWidth() * rpxUnitsPerMm * FScale;
    double h = FPage.PaperHeight() * rpxUnitsPerMm * FScale;
    double bottom = FPlaces.empty() ? 0 : FPlaces.back().Area.bottom();
    for (const auto &[item, box] : FTray)
        bottom = std::max(bottom, box.bottom());
    // The paper grows to hold the last band and the tray plus the bottom margin. kGap is
    // subtracted because the rectangle starts at kGap.
    h = std::max(h, bottom - kGap + FPage.BottomMargin() * rpxUnitsPerMm * FScale);
    return QRectF(kGap, kGap, w, h);
}

void TrpxDesignerPage::Relayout()
{
    // Both lists are rebuilt from scratch, which makes earlier TBandPlace pointers stale.
    FPlaces.clear();
    FTray.clear();
    std::vector<TrpxBand *> bands = FPage.Bands();
    // stable_sort keeps the page's own order among bands of the same kind.
    std::stable_sort(bands.begin(), bands.end(),
                     [](const TrpxBand *a, const TrpxBand *b) { return printOrder(a->Kind()) < printOrder(b->Kind()); });
    const double x = kGap + FPage.LeftMargin() * rpxUnitsPerMm * FScale;
    // PrintableWidth is scaled directly; the margins are converted from millimetres first.
    const double width = FPage.PrintableWidth() * FScale;
    double y = kGap + FPage.TopMargin() * rpxUnitsPerMm * FScale;
    for (TrpxBand *band : bands) {
        const QRectF caption(x, y, width, kCaption);
        // The area holds the band and what stands out of it (a cross-tab grows as it draws).
        double bottom = band->Height();
        for (const TrpxView *v : band->Views())
            bottom = std::max(bottom, v->Top() + v->Height());
        // At least one pixel high, so a band of zero height can still be hit.
        const QRectF area(x, caption.bottom(), width, std::max(1.0, bottom * FScale));
        FPlaces.push_back({band, caption, area});
        y = area.bottom() + kBandSpace;
    }
    // The tray starts one caption height below the last band.
    y += kCaption;
    double trayX = x;
    for (int i = 0; i < FPage.ObjectCount(); ++i) {
        TrpxComponent *o = FPage.Object(i);
        // Views are drawn on bands; only non-visual objects get a tray box.
        if (!o || dynamic_cast<TrpxView *>(o))
            continue;
        // The box fits the icon and the name, and is at least 80 pixels wide.
        const double w = std::max(80.0, fontMetrics().horizontalAdvance(o->Name()) + kTrayItem + 8.0);
        FTray.push_back({o, QRectF(trayX, y, w, kTrayItem)});
        trayX += w + kBandSpace;
    }
    const QRectF paper = PaperRect();
    // The minimum size covers the paper plus a gap, so a scroll area can reach all of it.
    setMinimumSize(int(std::ceil(paper.right() + kGap)), int(std::ceil(paper.bottom() + kGap)));
}

const TrpxDesignerPage::TBandPlace *TrpxDesignerPage::PlaceOf(const TrpxBand *ABand) const
{
    for (const TBandPlace &p : FPlaces)
        if (p.Band == ABand)
            return &p;
    return nullptr;
}

QRectF TrpxDesignerPage::BandArea(const TrpxBand *ABand) const
{
    const TBandPlace *p = PlaceOf(ABand);
    // A band that is not laid out gives an empty rectangle.
    return p ? p->Area : QRectF();
}

QPointF TrpxDesignerPage::ToBand(const TrpxBand *ABand, QPointF APixel) const
{
    const QRectF area = BandArea(ABand);
    // Example: area top-left (60,80), pixel (110,100) and scale 2 give (25,10).
    return (APixel - area.topLeft()) / FScale;
}

QPointF TrpxDesignerPage::ToContainer(const TrpxView *AView, QPointF APixel) const
{
    const TrpxBand *band = bandOf(AView);
    if (!band)
        return {};
    // Adding the band's Left and Top turns band units into page units.
    return ToBand(band, APixel) + QPointF(band->Left(), band->Top());
}

QRectF TrpxDesignerPage::ObjectRect(const TrpxComponent *AObject) const
{
    // Tray boxes are checked first, since non-visual objects have no band.
    for (const auto &[item, box] : FTray)
        if (item == AObject)
            return box;
    auto *view = dynamic_cast<const TrpxView *>(AObject);
    if (!view)
        return {};
    const TrpxBand *band = bandOf(AObject);
    // No band among the parents: the view can only be a container's part, placed through its
    // absolute position.
    if (!band) {
        // A container's part lies on the page where the container last drew it, in page
        // units; an object inside a part lies relative to that part.
        const TrpxView *container = ContainerOf(view);
        band = container ? bandOf(container) : nullptr;
        if (!band)
            return {};
        // The absolute position minus the band's gives a position relative to the band.
        const QPointF at(view->AbsLeft() - band->Left(), view->AbsTop() - band->Top());
        return QRectF(BandArea(band).topLeft() + at * FScale, QSizeF(view->Width(), view->Height()) * FScale);
    }
    if (view == band)
        return BandArea(band);
    // Views inside other views (a template's objects) lie relative to them.
    QPointF at(view->Left(), view->Top());
    // Adds each parent view's offset up to the band. Example: a view at (5,5) in a view at (20,10)
    // lies at (25,15) on the band.
    for (auto *p = dynamic_cast<const TrpxView *>(view->Parent()); p && p != band;
         p = dynamic_cast<const TrpxView *>(p->Parent()))
        at += QPointF(p->Left(), p->Top());
    return QRectF(BandArea(band).topLeft() + at * FScale, QSizeF(view->Width(), view->Height()) * FScale);
}

const TrpxDesignerPage::TBandPlace *TrpxDesignerPage::BandAt(QPointF APixel) const
{
    // The caption counts as part of its band, so clicking it selects the band.
    for (const TBandPlace &p : FPlaces)
        if (p.Area.contains(APixel) || p.Caption.contains(APixel))
            return &p;
    return nullptr;
}

TrpxView *TrpxDesignerPage::ViewAt(const TBandPlace &APlace, QPointF APixel) const
{
    const std::vector<TrpxView *> views = APlace.Band->Views();
    // Searched from the back, so the view drawn last, on top, wins.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if (ObjectRect(*it).contains(APixel))
            return *it;
    return nullptr;
}

TrpxView *TrpxDesignerPage::PartAt(const TrpxView *AContainer, QPointF APixel) const
{
    const std::vector<TrpxView *> parts = AContainer->GetContainerObjects();
    // Objects inside a part follow it: the last one under the point is the innermost.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        if (ObjectRect(*it).contains(APixel))
            return *it;
    return nullptr;
}

TrpxView *TrpxDesignerPage::ContainerOf(const TrpxComponent *AObject) const
{
    if (!AObject)
        return nullptr;
    // Addresses only: the object may be one the container has freed since.
    for (const TrpxBand *band : FPage.Bands())
        for (TrpxView *view : band->Views())
            if (view->IsContainer()) {
                const std::vector<TrpxView *> parts = view->GetContainerObjects();
                if (std::find(parts.begin(), parts.end(), AObject) != parts.end())
                    return view;
            }
    return nullptr;
}

bool TrpxDesignerPage::IsFixedPart(const TrpxComponent *AObject) const
{
    // A fixed part has no view as its parent yet is listed by a container; objects inside parts
    // have a view parent.
    return AObject && !dynamic_cast<const TrpxView *>(AObject->Parent()) && ContainerOf(AObject);
}

bool TrpxDesignerPage::Shows(const TrpxComponent *AObject) const
{
    if (!AObject)
        return false;
    std::vector<TrpxComponent *> objects;
    FPage.AllObjects(objects);
    // Objects on the page through ownership are checked first, then the containers' lists.
    return std::find(objects.begin(), objects.end(), AObject) != objects.end() || ContainerOf(AObject);
}

void TrpxDesignerPage::ForgetGone()
{
    if (FSelected && !Shows(FSelected))
        Select(nullptr);
}

TrpxComponent *TrpxDesignerPage::TrayItemAt(QPointF APixel) const
{
    for (const auto &[item, box] : FTray)
        if (box.contains(APixel))
            return item;
    return nullptr;
}

std::vector<QRectF> TrpxDesignerPage::Handles(const QRectF &ARect) const
{
    // The order matches resized's handle numbers and HoverAt's cursors.
    const QPointF points[] = {ARect.topLeft(),     {ARect.center().x(), ARect.top()},
                              ARect.topRight(),    {ARect.right(), ARect.center().y()},
                              ARect.bottomRight(), {ARect.center().x(), ARect.bottom()},
                              ARect.bottomLeft(),  {ARect.left(), ARect.center().y()}};
    std::vector<QRectF> out;
    for (const QPointF &p : points)
        out.emplace_back(p.x() - kHandle / 2, p.y() - kHandle / 2, kHandle, kHandle);
    return out;
}

int TrpxDesignerPage::HandleAt(QPointF APixel) const
{
    auto *view = dynamic_cast<TrpxView *>(FSelected);
    // Bands, views marked rfDontSize and container parts get no handles.
    if (!view || dynamic_cast<TrpxBand *>(view) || (view->Restrictions() & rfDontSize) || IsFixedPart(view))
        return -1;
    const std::vector<QRectF> handles = Handles(ObjectRect(view));
    for (size_t i = 0; i < handles.size(); ++i)
        if (handles[i].adjusted(-1, -1, 1, 1).contains(APixel))
            return int(i);
    return -1;
}

// --- selection and objects ---

void TrpxDesignerPage::Select(TrpxComponent *AObject)
{
    // Reselecting the same object neither repaints nor emits.
    if (FSelected == AObject)
        return;
    FSelected = AObject;
    update();
    emit SelectionChanged(AObject);
}

void TrpxDesignerPage::SetInsertClass(const QString &Value)
{
    FInsertClass = Value;
    setCursor(Value.isEmpty() ? Qt::ArrowCursor : Qt::CrossCursor);
}

QString TrpxDesignerPage::ShortClassName(const QString &AClassName)
{
    QString base = AClassName;
    // Only the first matching prefix is removed, and "T" is tried last so the longer prefixes win.
    // A name that would become empty is kept. Example: "TrpxChartView" becomes "ChartView", then
    // "Chart"; "TrpxView" stays "View".
    for (const char *prefix : {"Ttvxp", "Trpx", "T"})
        if (base.startsWith(QLatin1String(prefix)) && base.size() > int(qstrlen(prefix))) {
            base.remove(0, int(qstrlen(prefix)));
            break;
        }
    if (base.endsWith(QLatin1String("View")) && base.size() > 4)
        base.chop(4);
    return base;
}

QString TrpxDesignerPage::NewName(const QString &AClassName) const
{
    const QString base = ShortClassName(AClassName);
    const TrpxReport *report = FPage.Report();
    // Takes the lowest free number, checked across the whole report when the page has one.
    // Example: with Memo1 taken, the result is Memo2.
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (report ? !report->FindObject(name) : !FPage.FindComponent(name))
            return name;
    }
}

TrpxComponent *TrpxDesignerPage::InsertObject(const QString &AClassName, TrpxBand *ABand, QPointF APos)
{
    // The object is made without an owner; the unique_ptr frees it on a throw or on the early
    // return below.
    std::unique_ptr<TrpxComponent> made(rpx::CreateObject(AClassName, nullptr));
    made->SetName(NewName(AClassName));
    auto *view = dynamic_cast<TrpxView *>(made.get());
    if (!view) {
        made->SetParent(&FPage);
    } else {
        if (!ABand)
            return nullptr;
        // Class names containing "Chart" get a larger default size.
        const bool chart = AClassName.contains(QLatin1String("Chart"));
        view->SetBounds(std::round(APos.x()), std::round(APos.y()), chart ? 300 : 100, chart ? 200 : 20);
        view->SetParent(ABand);
        // Dropped on an object that holds others (a cross-tab): it may take it.
        DropOnContainer(view, BandArea(ABand).topLeft() + APos * FScale);
    }
    // Ownership passes to the parent set above.
    TrpxComponent *object = made.release();
    Relayout();
    Select(object);
    emit Modified();
    return object;
}

bool TrpxDesignerPage::DropOnContainer(TrpxView *AView, QPointF APixel)
{
    const TrpxBand *band = bandOf(AView);
    // Only views placed directly on a band are offered to containers.
    if (!band || AView->Parent() != band)
        return false;
    for (TrpxView *other : band->Views()) {
        if (other == AView || !other->IsContainer() || !ObjectRect(other).contains(APixel))
            continue;
        // The container gives the object to the part under its corner: the corner goes
        // inside the part under the mouse.
        if (const TrpxView *part = PartAt(other, APixel)) {
            // Climbs to the outermost view holding the part, which is the template; r is its
            // rectangle in page units.
            while (auto *holder = dynamic_cast<const TrpxView *>(part->Parent()))
                part = holder;
            const QRectF r(part->AbsLeft(), part->AbsTop(), part->Width(), part->Height());
            // The inset is one unit, or half the size for a part smaller than two units, so the
            // clamped corner lies inside the part.
            const double inX = std::min(1.0, r.width() / 2), inY = std::min(1.0, r.height() / 2);
            const QPointF corner(AView->AbsLeft(), AView->AbsTop());
            // Shifts the view by as much as its corner must move to fall inside the part.
            AView->SetLeft(AView->Left() + std::clamp(corner.x(), r.left() + inX, r.right() - inX) - corner.x());
            AView->SetTop(AView->Top() + std::clamp(corner.y(), r.top() + inY, r.bottom() - inY) - corner.y());
        }
        // The first container under the point decides; no other is tried, even when it refuses.
        return other->ContainerAdd(AView);
    }
    return false;
}

void TrpxDesignerPage::DeleteSelected()
{
    // Bands are never deleted here.
    if (!FSelected || dynamic_cast<TrpxBand *>(FSelected))
        return;
    if (auto *view = dynamic_cast<TrpxView *>(FSelected); view && (view->Restrictions() & rfDontDelete))
        return;
    TrpxComponent *gone = FSelected;
    // Deselecting first means SelectionChanged fires while the object still exists and FSelected
    // never points at freed memory.
    Select(nullptr);
    // Removed from the report's script objects before it is freed.
    if (TrpxReport *report = gone->Report())
        report->RemoveScriptObject(gone);
    delete gone;
    Relayout();
    update();
    emit Modified();
}

// --- painting ---

void TrpxDesignerPage::paintEvent(QPaintEvent *)
{
    // A container may have freed the selected part since the last paint.
    ForgetGone();
    auto *selected = dynamic_cast<TrpxView *>(FSelected);
    // Kept to detect a selected view that sized itself while drawing.
    const QRectF bounds = selected ? selected->BoundsRect() : QRectF();
    QPainter p(this);
    // Objects that size themselves while drawing (a cross-tab) move what follows them:
    // a second pass draws the page laid out for their new sizes.
    for (int pass = 0; pass < 2; ++pass) {
        Relayout();
        // The last band's bottom before drawing, to compare after.
        const double bottom = FPlaces.empty() ? 0 : FPlaces.back().Area.bottom();
        p.fillRect(rect(), QColor(128, 128, 128));
        const QRectF paper = PaperRect();
        p.fillRect(paper.translated(3, 3), QColor(64, 64, 64));
        p.fillRect(paper, Qt::white);
        for (const TBandPlace &place : FPlaces)
            DrawBand(p, place);
        DrawTray(p);
        DrawSelection(p);
        // Relayout after drawing picks up sizes changed by drawing; a second pass runs only when
        // the last band's bottom moved, and there are never more than two.
        Relayout();
        if (FPlaces.empty() || FPlaces.back().Area.bottom() == bottom)
            break;
    }
    if (selected && selected->BoundsRect() != bounds)
        emit SelectedResized();
}

void TrpxDesignerPage::DrawBand(QPainter &APainter, const TBandPlace &APlace) const
{
    APainter.fillRect(APlace.Caption, QColor(224, 224, 224));
    APainter.setPen(QColor(64, 64, 64));
    APainter.drawText(APlace.Caption.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      APlace.Band->Name() + QStringLiteral(": ") + kindText(APlace.Band->Kind()));
    APainter.setPen(QPen(QColor(192, 192, 192), 1, Qt::DotLine));
    // The dotted frame shows the band's own height; the area below it may be taller.
    APainter.drawRect(QRectF(APlace.Area.topLeft(), QSizeF(APlace.Area.width(), APlace.Band->Height() * FScale)));
    // Objects draw themselves at the band's own position, as the designer's containers expect.
    const TrpxBand *band = APlace.Band;
    // Views are given the band's scaled position as their offset, and this translation takes it
    // back off. Example: a band at Top 50 with scale 2 is offset by 100 and shifted up 100.
    const QPointF origin = APlace.Area.topLeft() - QPointF(band->Left(), band->Top()) * FScale;
    for (TrpxView *view : band->Views()) {
        APainter.save();
        APainter.translate(origin);
        try {
            view->Draw(APainter, FScale, FScale, band->Left() * FScale, band->Top() * FScale);
        } catch (const Exception &) {
            // An object that cannot draw now (its data is missing) shows as a crossed box.
            const QRectF r = ObjectRect(view).translated(-origin);
            APainter.setPen(Qt::red);
            APainter.drawRect(r);
            APainter.drawLine(r.topLeft(), r.bottomRight());
        }
        APainter.restore();
    }
}

void TrpxDesignerPage::DrawTray(QPainter &APainter) const
{
    for (const auto &[item, box] : FTray) {
        APainter.fillRect(box, QColor(240, 240, 240));
        APainter.setPen(QColor(96, 96, 96));
        APainter.drawRect(box);
        int image = -1;
        // Classes missing from the registry ask for image -1; a null image is not drawn.
        if (const TrpxObjectInfo *info = rpx::FindObjectClass(item->ClassName()))
            image = info->ButtonBitmap;
        const QImage icon = rpx::ButtonImage(image);
        if (!icon.isNull())
            APainter.drawImage(QRectF(box.left() + 4, box.top() + 4, 16, 16), icon);
        APainter.drawText(box.adjusted(kTrayItem, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, item->Name());
    }
}

void TrpxDesignerPage::DrawSelection(QPainter &APainter) const
{
    if (!FSelected)
        return;
    const QRectF r = ObjectRect(FSelected);
    // Nothing is drawn for an object not shown.
    if (r.isEmpty())
        return;
    if (dynamic_cast<TrpxBand *>(FSelected)) {
        APainter.setPen(QPen(Qt::blue, 1, Qt::DashLine));
        APainter.drawRect(r);
        return;
    }
    if (IsFixedPart(FSelected)) {
        // A container's part has no handles: the container sizes it.
        APainter.setPen(QPen(Qt::blue, 2));
        APainter.drawRect(r.adjusted(1, 1, -1, -1));
        return;
    }
    for (const QRectF &h : Handles(r))
        APainter.fillRect(h, Qt::black);
}

// --- mouse ---

void TrpxDesignerPage::mousePressEvent(QMouseEvent *AEvent)
{
    if (AEvent->button() != Qt::LeftButton)
        return;
    ForgetGone();
    const QPointF at = AEvent->position();
    FPressPoint = at;
    const TBandPlace *place = BandAt(at);
    if (!FInsertClass.isEmpty()) {
        // The insert mode is cleared before inserting, so a failed insert leaves the mode off; its
        // error goes to a dialog.
        const QString cls = FInsertClass;
        SetInsertClass(QString());
        try {
            // A click outside every band passes no band: non-visual classes still go to the page,
            // and views are not inserted.
            InsertObject(cls, place ? place->Band : nullptr, place ? ToBand(place->Band, at) : QPointF());
        } catch (const Exception &e) {
            MessageDlg(e.Message, mtError, mbOK);
        }
        return;
    }
    // Handles are tested before the tray and the views, so a handle over a neighbour wins.
    FHandle = HandleAt(at);
    if (FHandle >= 0) {
        FDrag = dgSize;
        // HandleAt returns a handle only when the selection is a view.
        FPressBounds = static_cast<TrpxView *>(FSelected)->BoundsRect();
        return;
    }
    if (TrpxComponent *item = TrayItemAt(at)) {
        Select(item);
        return;
    }
    TrpxView *view = place ? ViewAt(*place, at) : nullptr;
    if (!view) {
        // Empty band space selects the band; a click outside everything clears the selection.
        Select(place ? place->Band : nullptr);
        return;
    }
    if (view->IsContainer()) {
        const QPointF p = ToContainer(view, at);
        // A container that takes the press gets the whole drag through dgContainer.
        if (view->ContainerMouseDown(p.x(), p.y())) {
            Select(view);
            FDrag = dgContainer;
            return;
        }
        // A click on a part selects it; an object inside a part moves within it.
        if (TrpxView *part = PartAt(view, at))
            view = part;
    }
    Select(view);
    // Fixed parts and views marked rfDontMove are selected but not dragged.
    if (!IsFixedPart(view) && !(view->Restrictions() & rfDontMove)) {
        FDrag = dgMove;
        FPressBounds = view->BoundsRect();
    }
}

void TrpxDesignerPage::mouseMoveEvent(QMouseEvent *AEvent)
{
    if (FDrag == dgNone)
        HoverAt(AEvent->position());
    else
        DragTo(AEvent->position());
}

void TrpxDesignerPage::DragTo(QPointF APixel)
{
    auto *view = dynamic_cast<TrpxView *>(FSelected);
    if (!view)
        return;
    if (FDrag == dgContainer) {
        const QPointF p = ToContainer(view, APixel);
        view->ContainerMouseMove(p.x(), p.y());
        // Repaints at once, since the container may resize itself.
        repaint();
        return;
    }
    // The delta is counted from the press and applied to the press bounds, so it does not add up.
    // Example: 30 pixels at scale 2 moves the view 15 units.
    const QPointF delta = (APixel - FPressPoint) / FScale;
    QRectF r = FDrag == dgMove ? FPressBounds.translated(delta) : resized(FPressBounds, FHandle, delta);
    // Bounds are kept in whole report units.
    view->SetBounds(std::round(r.left()), std::round(r.top()), std::round(r.width()), std::round(r.height()));
    update();
}

void TrpxDesignerPage::HoverAt(QPointF APixel)
{
    if (!FInsertClass.isEmpty())
        return;
    // Indexed by the handle number from HandleAt.
    static const Qt::CursorShape sizeCursors[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                  Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                  Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    if (const int handle = HandleAt(APixel); handle >= 0) {
        setCursor(sizeCursors[handle]);
        return;
    }
    const TBandPlace *place = BandAt(APixel);
    TrpxView *view = place ? ViewAt(*place, APixel) : nullptr;
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (view && view->IsContainer()) {
        const QPointF p = ToContainer(view, APixel);
        // Hovering forwards the move so the container updates DesignCursor: 1 gives a horizontal
        // split cursor, 2 a vertical one.
        view->ContainerMouseMove(p.x(), p.y());
        if (view->DesignCursor() == 1)
            shape = Qt::SplitHCursor;
        else if (view->DesignCursor() == 2)
            shape = Qt::SplitVCursor;
    }
    setCursor(shape);
}

void TrpxDesignerPage::mouseReleaseEvent(QMouseEvent *AEvent)
{
    // The drag mode is cleared first, so each return leaves no drag behind.
    const TDrag drag = FDrag;
    FDrag = dgNone;
    auto *view = dynamic_cast<TrpxView *>(FSelected);
    if (!view || drag == dgNone)
        return;
    if (drag == dgContainer) {
        const QPointF p = ToContainer(view, AEvent->position());
        view->ContainerMouseUp(p.x(), p.y());
    }
    // Moved onto a container: into the part under the mouse, when the container takes it.
    if (drag == dgMove && view->BoundsRect() != FPressBounds && DropOnContainer(view, AEvent->position())) {
        Relayout();
        update();
        emit Modified();
        return;
    }
    // Container drags always count as a change; moves and sizes count only when the bounds
    // changed.
    if (drag == dgContainer || view->BoundsRect() != FPressBounds) {
        Relayout();
        update();
        emit Modified();
    }
}

void TrpxDesignerPage::mouseDoubleClickEvent(QMouseEvent *AEvent)
{
    // A double click ends any drag the first press began.
    FDrag = dgNone;
    const QPointF at = AEvent->position();
    TrpxComponent *object = TrayItemAt(at);
    if (!object)
        if (const TBandPlace *place = BandAt(at)) {
            TrpxView *view = ViewAt(*place, at);
            // An object inside a container's part is edited itself; the parts by the container's editor.
            if (view && view->IsContainer())
                if (TrpxView *part = PartAt(view, at); part && !IsFixedPart(part))
                    view = part;
            object = view;
        }
    if (object) {
        Select(object);
        emit EditRequested(object);
    }
}

void TrpxDesignerPage::keyPressEvent(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Delete)
        DeleteSelected();
    else if (AEvent->key() == Qt::Key_Escape)
        SetInsertClass(QString());
    else
        QWidget::keyPressEvent(AEvent);
}
