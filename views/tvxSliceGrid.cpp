/*
 * Builds and lays out the nine zones of the slice grid, and binds the grid to a slice and to that
 * slice's cube. For both it registers as a listener and takes free notifications. Changes to
 * default sizes, paint style, scale, scrolling and selection are forwarded to the zones and the
 * slice. ArrangeZones sets every zone rectangle in one top-down pass from the zones' required
 * sizes. FInUpdate keeps it idle while the zones are being created and during its own pass. When
 * the slice, cube or an image list is removed, Notification clears the grid's pointers to it
 * before the base class sees the removal.
 */
#include "views/tvxSliceGrid.h"

#include "views/tvxFieldEditor.h"
#include "views/tvxSliceGridDrag.h"

#include "engine/tvxCube.h"
#include "export/tvxExportFilter.h"

#include <QApplication>
#include <QStyle>

namespace {
// Fixed pixel heights for the caption and status bars; they are not scaled.
constexpr int kCaptionHeight = 20;
constexpr int kStatusHeight = 21;
} // namespace

// --- zones of the grid ---

TtvxSliceGrid *TtvxSliceGridZone::Grid() const
{
    return static_cast<TtvxSliceGrid *>(FOwner);
}

QString TtvxSliceCaptionZone::CaptionText() const
{
    const TtvxSlice *slice = Grid()->Slice();
    if (slice && slice->Cube())
        return slice->Cube()->Caption();
    // Shown when there is no slice or the slice has no cube.
    return QStringLiteral("<cube is not assigned>");
}

void TtvxSliceCaptionZone::ClientPaint()
{
    TtvxCustomGridPainter *p = Grid()->Painter();
    const TtvxCustomThemeStyle *style = Grid()->Styles()->CaptionArea();
    // The body is drawn first, then the caption centred on a single line.
    p->DrawBody(Canvas(), ClientRect(), style);
    Canvas().Font().Assign(*style->Font());
    Canvas().Font().SetColor(style->TextColor());
    TRect r = ClientRect();
    p->DrawText(Canvas(), r, CaptionText(), DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// --- construction ---

TtvxSliceGrid::TtvxSliceGrid(QWidget *AParent, TComponent *AOwner) : TtvxCustomGrid(AParent, AOwner)
{
    RecreateStyles();
    // This keeps ArrangeZones idle while zones are added. ArrangeZones also returns until
    // FFieldsZone exists, so the single pass at the end sees all nine zones.
    FInUpdate = true;
    auto add = [this](TZoneClass AClass, TZoneOptions AOptions, const char *ACaption) {
        TZone *z = Zones().AddZone(AClass);
        z->SetOptions(AOptions);
        z->SetCaption(QString::fromLatin1(ACaption));
        return z;
    };
    FCaptionZone = static_cast<TtvxSliceCaptionZone *>(add(&MakeZone<TtvxSliceCaptionZone>, 0, "The cube caption!"));
    FXAxisZone = static_cast<TtvxSliceXAxisZone *>(add(&MakeZone<TtvxSliceXAxisZone>, zoCollapsable, "X Axis"));
    FYAxisZone = static_cast<TtvxSliceYAxisZone *>(add(&MakeZone<TtvxSliceYAxisZone>, zoCollapsable, "Y Axis"));
    FDataZone = static_cast<TtvxSliceDataZone *>(add(&MakeZone<TtvxSliceDataZone>, 0, "Data"));
    const TZoneOptions strip = zoCollapsable | zoScrollable;
    FXDimsZone = static_cast<TtvxSliceItemsZone *>(add(&MakeZone<TtvxSliceItemsZone>, strip, "X Dims"));
    // Each strip is given the region of slice fields it shows.
    FXDimsZone->SetRegion(rf_CapXAx);
    FYDimsZone = static_cast<TtvxSliceItemsZone *>(add(&MakeZone<TtvxSliceItemsZone>, strip, "Y Dims"));
    FYDimsZone->SetRegion(rf_CapYAx);
    FPageDimsZone = static_cast<TtvxSliceItemsZone *>(add(&MakeZone<TtvxSliceItemsZone>, strip, "Page Dims"));
    FPageDimsZone->SetRegion(rf_Page);
    FStatusZone = static_cast<TtvxSliceStatusZone *>(add(&MakeZone<TtvxSliceStatusZone>, 0, "The cube caption!"));
    FFieldsZone = static_cast<TtvxSliceFieldsZone *>(add(&MakeZone<TtvxSliceFieldsZone>, 0, "Fields"));
    // Keyboard input goes to the data cells.
    SetKeyBoardZone(FDataZone);
    FInUpdate = false;
    ArrangeZones();
}

TtvxSliceGrid::~TtvxSliceGrid()
{
    // Unbinding removes the grid from the listeners and free notifications of both the slice and
    // its cube.
    SetSlice(nullptr);
}

std::unique_ptr<TtvxCustomGridStyles> TtvxSliceGrid::StylesClass()
{
    return TtvxCustomThemeStyles::Create<TtvxSliceGridStyles>(this);
}

// --- the slice ---

void TtvxSliceGrid::SetSlice(TtvxSlice *Value)
{
    // Setting the same slice again does not register the grid twice.
    if (Value == FSlice)
        return;
    if (FSlice) {
        FSlice->ListnersManager()->RemoveListner(this);
        FSlice->RemoveFreeNotification(this);
    }
    // The old cube is left before the slice changes, and the new slice's cube is joined once the
    // grid listens to the new slice.
    JoinCube(nullptr);
    FSlice = Value;
    // The zones are refreshed for the new slice, or for no slice, before the grid listens to it.
    ApplySliceChange(scht_All, {}, {});
    if (!FSlice)
        return;
    FSlice->FreeNotification(this);
    FSlice->ListnersManager()->AddListner(this);
    JoinCube(FSlice->Cube());
    // The grid's default sizes are pushed to the new slice, so the grid's values replace the
    // slice's.
    FSlice->SetDefaultColWidth(DefaultColWidth());
    FSlice->SetDefaultRowHeight(DefaultRowHeight());
}

// Leaves the cube joined before and joins ACube, so that a grid is listed in one cube at most.
void TtvxSliceGrid::JoinCube(TtvxCube *ACube)
{
    if (ACube == FJoinedCube)
        return;
    if (FJoinedCube) {
        FJoinedCube->ListnersManager()->RemoveListner(this);
        RemoveFreeNotification(FJoinedCube);
    }
    FJoinedCube = ACube;
    if (FJoinedCube) {
        FJoinedCube->ListnersManager()->AddListner(this);
        FreeNotification(FJoinedCube);
    }
}

void TtvxSliceGrid::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == opRemove) {
        if (AComponent == FJoinedCube)
            FJoinedCube = nullptr;
        // The null test keeps a null AComponent from matching an unset FSlice.
        if (AComponent && AComponent == FSlice) {
            // The slice is going: its lists are no longer ours to change.
            FSlice = nullptr;
            JoinCube(nullptr);
            ApplySliceChange(scht_All, {}, {});
        }
        // Any removed component may be an image list, so every zone's list is compared against it.
        DropImages(AComponent);
    }
    TtvxCustomGrid::Notification(AComponent, Operation);
}

// An image list that goes is taken from every zone that shows it.
void TtvxSliceGrid::DropImages(const TComponent *AImages)
{
    if (FDataZone && FDataZone->Images() == AImages)
        FDataZone->SetImages(nullptr);
    for (TtvxSliceCustomAxisZone *zone : {AxisZoneOf(true), AxisZoneOf(false)})
        if (zone && zone->Images() == AImages)
            zone->SetImages(nullptr);
    for (TtvxSliceCustomItemsZone *zone :
         std::initializer_list<TtvxSliceCustomItemsZone *>{FXDimsZone, FYDimsZone, FPageDimsZone, FFieldsZone})
        if (zone && zone->Images() == AImages)
            zone->SetImages(nullptr);
}

void TtvxSliceGrid::SetDefaultColWidth(int Value)
{
    TtvxCustomGrid::SetDefaultColWidth(Value);
    // The slice is set only when its value differs, which avoids redundant updates.
    if (FSlice && FSlice->DefaultColWidth() != Value)
        FSlice->SetDefaultColWidth(Value);
}

void TtvxSliceGrid::SetDefaultRowHeight(int Value)
{
    TtvxCustomGrid::SetDefaultRowHeight(Value);
    if (FSlice && FSlice->DefaultRowHeight() != Value)
        FSlice->SetDefaultRowHeight(Value);
}

void TtvxSliceGrid::SetPaintStyle(TtvxPaintStyle Value)
{
    TtvxCustomGrid::SetPaintStyle(Value);
    for (TZone *z : std::initializer_list<TZone *>{FXDimsZone, FYDimsZone, FPageDimsZone, FFieldsZone})
        z->Update();
}

void TtvxSliceGrid::SetScale(int Value)
{
    // Zero or negative scales are rejected; a zero scale would make Unscale divide by zero.
    if (Value == FScale || Value <= 0)
        return;
    FScale = Value;
    // Only these three zones' sizes depend on the scale.
    FXAxisZone->Update();
    FYAxisZone->Update();
    FDataZone->Update();
    update();
}

// --- export and clipboard ---

// The filter gets the slice and a copy of the grid's styles, and runs.
bool TtvxSliceGrid::DoExport(TtvxCustomExportFilter *AFilter)
{
    // A null filter exports nothing and reports false; otherwise PerformExport's result is
    // returned.
    if (!AFilter)
        return false;
    AFilter->SetSlice(FSlice);
    AFilter->SetStyles(FStyles.get());
    return AFilter->PerformExport();
}

QString TtvxSliceGrid::GetClipboardText()
{
    const TtvxGridSelection s = GetSelection();
    // With no slice or an empty selection, the clipboard text is empty.
    if (!FSlice || s.IsEmpty())
        return QString();
    // The slice takes the row range first, then the column range.
    return FSlice->GetAsPlainText(s.Rect.Top, s.Rect.Bottom, s.Rect.Left, s.Rect.Right, false);
}

// --- scrolling and selection ---

void TtvxSliceGrid::UpdateScrollBars(bool AHorizontal, bool AVertical)
{
    if (FDataZone)
        FDataZone->UpdateScrollBars(AHorizontal, AVertical);
}

TScrollBar *TtvxSliceGrid::GetAxisScrollBar(const TtvxSliceCustomAxisZone *AZone) const
{
    // The data zone owns both scroll bars; the axis zones scroll through them.
    if (AZone == FXAxisZone)
        return FDataZone->HorzScroll();
    if (AZone == FYAxisZone)
        return FDataZone->VertScroll();
    return nullptr;
}

int TtvxSliceGrid::GetLastFirstVisibleCol() const
{
    // The qualified call skips the data zone's override, which itself calls this method.
    return FXAxisZone->GetLastScrollItem(FDataZone->TtvxCustomDataZone::GetColScrollLimit());
}

int TtvxSliceGrid::GetLastFirstVisibleRow() const
{
    return FYAxisZone->GetLastScrollItem(FDataZone->TtvxCustomDataZone::GetRowScrollLimit());
}

void TtvxSliceGrid::Scrolled(TZone *AZone, bool AVertical, int APosition, TScrollCode AScrollCode)
{
    TtvxCustomGrid::Scrolled(AZone, AVertical, APosition, AScrollCode);
    // Only the data zone's scrolling moves the headers. The new position becomes their first
    // visible item, so headers and cells scroll together.
    if (AZone != FDataZone)
        return;
    if (AVertical)
        FYAxisZone->SetFirstVisibleItem(APosition);
    else
        FXAxisZone->SetFirstVisibleItem(APosition);
}

void TtvxSliceGrid::NotifySelectionChanged(TZone *Sender, const TtvxGridSelection &OldSelection)
{
    TtvxCustomGrid::NotifySelectionChanged(Sender, OldSelection);
    // The slice is updated first, then the header highlights, then the status aggregates for the
    // new selection.
    FDataZone->PassSelectionToSlice();
    FXAxisZone->UpdateSelectionLook();
    FYAxisZone->UpdateSelectionLook();
    FStatusZone->RepaintAggregates();
}

// --- layout ---

void TtvxSliceGrid::ZoneChanged(TZone *)
{
    ArrangeZones();
}

// Every zone's rectangle in one pass, from the top down: the caption; the page strip; the
// field list button and the column strip; the column headers with the row strip in the
// corner beside them; the row headers and the data cells; the status bar.
void TtvxSliceGrid::ArrangeZones()
{
    if (FInUpdate || !FFieldsZone)
        return;
    FInUpdate = true;
    const int w = width(), h = height();
    // The caption and status bounds are set even when those zones are hidden; only the space the
    // other zones keep depends on visibility.
    const int captionBottom = FCaptionZone->Visible() ? kCaptionHeight : 0;
    FCaptionZone->SetBoundingRect(TRect(0, 0, w, kCaptionHeight));
    const int statusTop = FStatusZone->Visible() ? h - kStatusHeight : h;
    FStatusZone->SetBoundingRect(TRect(0, h - kStatusHeight, w, h));

    const TRect page(0, captionBottom, w, captionBottom + FPageDimsZone->RequiredSize());
    FPageDimsZone->SetBoundingRect(page);

    const int rowHeaders = FYAxisZone->RequiredSize();
    // The scroll bar extent comes from the style, with 16 as the fallback. It is reserved at the
    // right and bottom edges for the data zone's bars.
    const int bar = QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    const int dataRight = w - bar;
    // The field list button shows its whole caption; the column strip starts after it.
    const int fieldsButton = FFieldsZone->ItemCount() > 0 ? FFieldsZone->ShownItemWidth(0) + FFieldsZone->Spacing() : 0;
    // The field button area is the smaller of the default column width and the row header width,
    // but never narrower than the button. With 64, 120 and 90 it is 90, and the column strip then
    // starts at max(120, 90) = 120.
    const int fieldsRight = std::max(std::min(DefaultColWidth(), rowHeaders), fieldsButton);
    const TRect xStrip(std::max(rowHeaders, fieldsRight), page.Bottom, dataRight,
                       page.Bottom + FXDimsZone->RequiredSize());
    FXDimsZone->SetBoundingRect(xStrip);
    FFieldsZone->SetBoundingRect(TRect(0, page.Bottom, fieldsRight, page.Bottom + FFieldsZone->RequiredSize()));

    const int yStripHeight = FYDimsZone->RequiredSize();
    // The header band is as tall as the taller of the column headers and the row strip. With 40
    // and 24 the band is 40, and the row strip sits in its bottom 24 pixels.
    const int headersBottom = xStrip.Bottom + std::max(FXAxisZone->RequiredSize(), yStripHeight);
    FXAxisZone->SetBoundingRect(TRect(rowHeaders, xStrip.Bottom, dataRight, headersBottom));
    FYDimsZone->SetBoundingRect(TRect(0, headersBottom - yStripHeight, rowHeaders, headersBottom));

    // The data bottom leaves room for the horizontal scroll bar above the status bar.
    const int dataBottom = statusTop - bar;
    FYAxisZone->SetBoundingRect(TRect(0, headersBottom, rowHeaders, dataBottom));
    FDataZone->SetBoundingRect(TRect(rowHeaders, headersBottom, dataRight, dataBottom));
    FInUpdate = false;
    update();
}
