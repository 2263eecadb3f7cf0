/*
 * Builds the grid that shows a cube's records in three stacked zones and keeps it in step with the
 * cube. The constructor adds the caption, data and status zones with FInUpdate set, then lays them
 * out once with ArrangeZones, which later also runs on every zone change. SetCube and the free
 * notification both route cube changes through RefreshData. RefreshData rebuilds the data zone's
 * columns and rows, resets its scroll bars, repaints and sends an at_Cube alert. Selection changes
 * repaint the data zone's headers and the status line's row section.
 */
#include "views/tvxCubeGrid.h"

#include "export/tvxExportFilter.h"

#include "engine/tvxCube.h"

#include <QApplication>
#include <QStyle>

namespace {
constexpr int kCaptionHeight = 20;
constexpr int kStatusHeight = 21;
constexpr int kRowSectionWidth = 100;

int scrollBarExtent()
{
    // Without an application style, a scroll bar is taken as 16 pixels.
    return QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
}
} // namespace

// --- caption zone ---

TtvxCubeCaptionZone::TtvxCubeCaptionZone(TZoneContainer *AOwner) : TtvxGridZone(AOwner) {}

TtvxCubeGrid *TtvxCubeCaptionZone::Grid() const
{
    return static_cast<TtvxCubeGrid *>(FOwner);
}

QString TtvxCubeCaptionZone::CaptionText() const
{
    const TtvxCube *cube = Grid()->Cube();
    return cube ? cube->Caption() : QStringLiteral("<cube is not assigned>");
}

void TtvxCubeCaptionZone::ClientPaint()
{
    TtvxCustomGridPainter *p = Grid()->Painter();
    const TtvxCustomThemeStyle *style = Grid()->Styles()->CaptionArea();
    p->DrawBody(Canvas(), ClientRect(), style);
    // The caption-area style's font and text color are applied after its body is drawn, so the
    // text matches the style.
    Canvas().Font().Assign(*style->Font());
    Canvas().Font().SetColor(style->TextColor());
    TRect r = ClientRect();
    p->DrawText(Canvas(), r, CaptionText(), DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// --- status zone ---

TtvxCubeStatusZone::TtvxCubeStatusZone(TZoneContainer *AOwner) : TtvxGridZone(AOwner)
{
    FHasFrame = false;
}

TtvxCubeGrid *TtvxCubeStatusZone::Grid() const
{
    return static_cast<TtvxCubeGrid *>(FOwner);
}

std::vector<TRect> TtvxCubeStatusZone::SectionRects() const
{
    const int h = ClientHeight();
    // The right section is kRowSectionWidth wide, with a one-pixel gap before it. On a 300-pixel
    // zone the left section spans 0 to 199 and the right 200 to 300; below 101 pixels, rest is
    // clamped to 0.
    const int rest = std::max(0, ClientWidth() - kRowSectionWidth - 1);
    return {TRect(0, 0, rest, h), TRect(rest + 1, 0, rest + 1 + kRowSectionWidth, h)};
}

QString TtvxCubeStatusZone::RowText() const
{
    const TtvxCubeDataZone *data = Grid()->DataZone();
    // Start.y is zero-based, so focusing the first of 50 rows reads "1 : 50".
    return QStringLiteral("%1 : %2").arg(data->SelectedArea().Start.y + 1).arg(data->GetRowCount());
}

void TtvxCubeStatusZone::InvalidateSection(int ASection)
{
    const std::vector<TRect> rects = SectionRects();
    // Indexes outside the two sections, including -1 for none, are ignored.
    if (ASection >= 0 && ASection < int(rects.size()))
        Invalidate(false, &rects[size_t(ASection)], true);
}

void TtvxCubeStatusZone::ClientPaint()
{
    TtvxCubeGrid *g = Grid();
    TCanvas &c = Canvas();
    const TtvxCustomThemeStyle *style = g->Styles()->StatusArea();
    TRect client = ClientRect();
    g->Painter()->DrawStatus(c, client, style);
    c.Font().Assign(*style->Font());
    c.Font().SetColor(style->TextColor());
    // The rects are recomputed on each paint. Section 0 gets only a pane, and section 1 gets the
    // row text.
    FSectionRects = SectionRects();
    g->Painter()->DrawStatusPane(c, FSectionRects[0]);
    TRect r = FSectionRects[1];
    g->Painter()->DrawText(c, r, RowText(), DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// The sections do nothing on a click; the one under the mouse is only repainted.
void TtvxCubeStatusZone::MouseMove(TShiftState Shift, int X, int Y)
{
    TtvxGridZone::MouseMove(Shift, X, Y);
    const TPoint p = ZoneToClient(TPoint(X, Y));
    int section = -1;
    const std::vector<TRect> rects = SectionRects();
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].Contains(p))
            section = int(i);
    // When the section under the mouse changes, both the section left and the one entered are
    // repainted.
    if (section == FCurrentSection)
        return;
    InvalidateSection(FCurrentSection);
    FCurrentSection = section;
    InvalidateSection(FCurrentSection);
}

void TtvxCubeStatusZone::MouseLeave()
{
    TtvxGridZone::MouseLeave();
    InvalidateSection(FCurrentSection);
    FCurrentSection = -1;
}

// --- grid ---

TtvxCubeGrid::TtvxCubeGrid(QWidget *AParent, TComponent *AOwner, TZoneClass ADataZoneClass)
    : TtvxCustomGrid(AParent, AOwner)
{
    // FInUpdate set makes any ArrangeZones call from zone changes during construction do nothing;
    // the null FStatusZone check does the same until the last zone exists.
    FInUpdate = true;
    FCaptionZone = static_cast<TtvxCubeCaptionZone *>(Zones().AddZone(&MakeZone<TtvxCubeCaptionZone>));
    FCaptionZone->SetCaption(QStringLiteral("The cube caption!"));
    // The zone built by ADataZoneClass is cast unchecked, so that class must produce a
    // TtvxCubeDataZone.
    FDataZone = static_cast<TtvxCubeDataZone *>(Zones().AddZone(ADataZoneClass));
    FDataZone->SetOptions(zoShowHeader);
    FDataZone->SetCaption(QStringLiteral("Data"));
    FStatusZone = static_cast<TtvxCubeStatusZone *>(Zones().AddZone(&MakeZone<TtvxCubeStatusZone>));
    FStatusZone->SetCaption(QStringLiteral("The cube caption!"));
    SetKeyBoardZone(FDataZone);
    FInUpdate = false;
    ArrangeZones();
}

TtvxCubeGrid::~TtvxCubeGrid()
{
    // Unhooks the grid from the cube's listener list and free notification before the grid goes.
    SetCube(nullptr);
}

void TtvxCubeGrid::SetCube(TtvxCube *Value)
{
    // Setting the same cube again does nothing. The old cube is unhooked before the pointer
    // changes, and the new one is hooked only after RefreshData has rebuilt against it.
    if (Value == FCube)
        return;
    if (FCube) {
        FCube->ListnersManager()->RemoveListner(this);
        FCube->RemoveFreeNotification(this);
    }
    FCube = Value;
    RefreshData();
    if (FCube) {
        FCube->FreeNotification(this);
        FCube->ListnersManager()->AddListner(this);
    }
}

void TtvxCubeGrid::Notification(TComponent *AComponent, TOperation Operation)
{
    // The cube is not unhooked here, only forgotten.
    if (Operation == opRemove && AComponent && AComponent == FCube) {
        // The cube is going: its lists are no longer ours to change.
        FCube = nullptr;
        RefreshData();
    }
    TtvxCustomGrid::Notification(AComponent, Operation);
}

void TtvxCubeGrid::RefreshData()
{
    FDataZone->RebuildColumns();
    FDataZone->UpdateScrollBars(true, true);
    update();
    SendChange(std::make_unique<TtvxChangeAlert>(at_Cube));
}

bool TtvxCubeGrid::ExecuteAction(TtvxAction *Action)
{
    // Any action owned by a cube refreshes the grid, and every action, handled or not, returns
    // true.
    if (Action && dynamic_cast<TtvxCube *>(Action->Owner()))
        RefreshData();
    return true;
}

// --- export and clipboard ---

bool TtvxCubeGrid::Export(TtvxCustomExportFilter *AFilter)
{
    if (!AFilter)
        return false;
    // The filter gets no slice, the grid's cube and styles, and hooks that read the row count,
    // record indexes and visible columns from the data zone.
    AFilter->SetSlice(nullptr);
    AFilter->SetCube(FCube);
    AFilter->SetStyles(FStyles.get());
    AFilter->OnGetCubeRowCount = [this](TObject *, int &AValue) { AValue = FDataZone->GetRowCount(); };
    AFilter->OnGetCubeRowIndex = [this](TObject *, int ARow, int &AValue) {
        AValue = FDataZone->GetRecordIndex(ARow);
    };
    AFilter->OnGetCubeColumns = [this](TObject *, TtvxCubeDataColumns *AValue) {
        AValue->Assign(FDataZone->Columns());
    };
    // The hooks read this grid: a filter kept for later must not call into it once it is gone.
    struct ForgetHooks {
        TtvxCustomExportFilter *Filter;
        ~ForgetHooks()
        {
            Filter->OnGetCubeRowCount = nullptr;
            Filter->OnGetCubeRowIndex = nullptr;
            Filter->OnGetCubeColumns = nullptr;
        }
    } forget{AFilter};
    return AFilter->PerformExport();
}

QString TtvxCubeGrid::GetClipboardText()
{
    return FDataZone->GetSelectionText();
}

// --- selection and layout ---

void TtvxCubeGrid::NotifySelectionChanged(TZone *, const TtvxGridSelection &)
{
    FDataZone->InvalidateHeaders();
    // Section 1 holds the focused row text.
    FStatusZone->InvalidateSection(1);
}

void TtvxCubeGrid::ZoneChanged(TZone *)
{
    ArrangeZones();
}

int TtvxCubeGrid::HeightForRows(int ARows) const
{
    const TRect frame = FDataZone->GetFrameRect();
    // The frame's top and bottom, the header row and one scroll-bar extent are added first, then
    // the heights of the first min(ARows, row count) rows. For example, with no frame, 20-pixel
    // rows, a 16-pixel bar, both lines visible and 3 rows: 20+16+20+21+60 = 137.
    int h = frame.Top + frame.Bottom + FDataZone->GetDataOffset().Y + scrollBarExtent();
    if (FCaptionZone->Visible())
        h += kCaptionHeight;
    if (FStatusZone->Visible())
        h += kStatusHeight;
    const int rows = std::min(ARows, FDataZone->GetRowCount());
    for (int i = 0; i < rows; ++i)
        h += FDataZone->GetRowHeight(i);
    return h;
}

// Caption on top, status line at the bottom, the records between them less the room of
// the data zone's scroll bars.
void TtvxCubeGrid::ArrangeZones()
{
    // Re-entry, or a call before the status zone exists, does nothing.
    if (FInUpdate || !FStatusZone)
        return;
    FInUpdate = true;
    const int w = width(), h = height();
    // The caption and status zones are placed even when hidden; only the data zone's bounds depend
    // on visibility.
    FCaptionZone->SetBoundingRect(TRect(0, 0, w, kCaptionHeight));
    FStatusZone->SetBoundingRect(TRect(0, h - kStatusHeight, w, h));
    const int top = FCaptionZone->Visible() ? kCaptionHeight : 0;
    const int bottom = FStatusZone->Visible() ? h - kStatusHeight : h;
    const int bar = scrollBarExtent();
    // One scroll-bar extent is left at the right and bottom of the data zone; std::max keeps a
    // small widget from giving negative sizes.
    FDataZone->SetBoundingRect(TRect(0, top, std::max(0, w - bar), std::max(top, bottom - bar)));
    FInUpdate = false;
    update();
}
