/*
 * Implements the grid container and its plain zone. The constructor gives the grid its default
 * cell sizes, a painter and a style set. The grid draws its background, and while a zone is being
 * sized it also draws the live split line; scroll-bar settings are passed straight to the bar it
 * is handed. The zone draws its frame, header, expand sign and scroll buttons through the grid's
 * painter and styles. Nested BeginUpdate and EndUpdate calls hold back ZoneChanged until the count
 * returns to zero.
 */
#include "views/tvxCustomGrid.h"

#include "views/tvxPainterLooks.h"
#include "engine/tvxDefaultSettings.h"
#include "platform/widgets/Clipboard.h"

#include <QGuiApplication>

// --- grid ---

TtvxCustomGrid::TtvxCustomGrid(QWidget *AParent, TComponent *AOwner) : TZoneContainer(AParent, AOwner)
{
    // Called explicitly because the base constructor cannot reach this override.
    SetDefaults();
    FPainter = std::make_unique<TtvxDefaultGridPainter>();
    RecreateStyles();
}

TtvxCustomGrid::~TtvxCustomGrid()
{
    // Zones hold scroll bars and read the painter while they go.
    FZones.reset();
    FPainter.reset();
    FStyles.reset();
}

void TtvxCustomGrid::SetDefaults()
{
    // A new grid takes its cell sizes from the default-settings store (100 and 18 pixels
    // unless the program's settings say otherwise).
    FDefaultColWidth = GetDefaultSettings()->ColWidth();
    FDefaultRowHeight = GetDefaultSettings()->RowHeight();
}

std::unique_ptr<TtvxCustomGridStyles> TtvxCustomGrid::StylesClass()
{
    return TtvxCustomThemeStyles::Create<TtvxCustomGridStyles>(this);
}

void TtvxCustomGrid::SetPaintStyle(TtvxPaintStyle Value)
{
    if (Value == PaintStyle())
        return;
    // The old painter is freed before the new one is made, so the two never exist together.
    FPainter.reset();
    FPainter = CreateGridPainter(Value);
    update();
}

void TtvxCustomGrid::SetStyles(const TtvxCustomGridStyles *Value)
{
    FStyles->Assign(Value);
    update();
}

void TtvxCustomGrid::PaintBackground()
{
    // Style 1 paints the grid's own background, while zones paint their client areas with style 0.
    FPainter->DrawBody(Canvas(), ClientRect(), FStyles->GetStyle(1));
}

void TtvxCustomGrid::AfterPaint()
{
    // No active zone means no sizing is under way, so there is no split line to draw.
    TZone *z = FSizing.ActiveZone;
    if (!z)
        return;
    const TRect cb = z->ClientBounds();
    // The sizing points are relative to the zone; adding its client origin turns them into grid
    // coordinates. For example, DrawStart (30,0) in a zone whose client area starts at (10,20)
    // draws from (40,20).
    FPainter->DrawSplitLine(Canvas(), TPoint(FSizing.DrawStart.X + cb.Left, FSizing.DrawStart.Y + cb.Top),
                            TPoint(FSizing.DrawStop.X + cb.Left, FSizing.DrawStop.Y + cb.Top));
}

void TtvxCustomGrid::FontChanged()
{
    // The styles' fonts follow the grid's font. The check covers the times when no set exists,
    // before RecreateStyles in the constructor or after the destructor's reset.
    if (FStyles)
        FStyles->UpdateFonts();
}

void TtvxCustomGrid::EndUpdate()
{
    // An unpaired EndUpdate cannot push the count below zero. ZoneChanged(nullptr) runs whenever
    // the count ends at zero, so a call made with the count already at zero still refreshes.
    if (FUpdateCount > 0)
        --FUpdateCount;
    if (FUpdateCount == 0)
        ZoneChanged(nullptr);
}

void TtvxCustomGrid::ScrollBarChange(TObject *Sender)
{
    // Only scroll bars that have an OnScroll handler are relayed; a plain position change reaches
    // that handler as an scPosition scroll.
    auto *bar = dynamic_cast<TScrollBar *>(Sender);
    if (!bar || !bar->OnScroll)
        return;
    int pos = bar->Position();
    bar->OnScroll(bar, scPosition, pos);
}

void TtvxCustomGrid::CopyToClipboard()
{
    QString text;
    // A handler replaces GetClipboardText entirely and starts from an empty text.
    if (OnGetClipboardText)
        OnGetClipboardText(this, text);
    else
        text = GetClipboardText();
    Clipboard::SetText(text);
}

void TtvxCustomGrid::SetScrollParams(TZone *, TScrollBar *AScrollBar, int APosition, int AMin, int AMax,
                                     int ASmallChange, int ALargeChange)
{
    AScrollBar->SetSmallChange(ASmallChange);
    AScrollBar->SetLargeChange(ALargeChange);
    AScrollBar->SetParams(APosition, AMin, AMax);
}

void TtvxCustomGrid::SetScrollPos(TZone *, TScrollBar *AScrollBar, int APosition)
{
    AScrollBar->SetPosition(APosition);
}

int TtvxCustomGrid::GetScrollParam(TZone *, TScrollBar *AScrollBar, TtvxScrollParam AParam)
{
    switch (AParam) {
    case spMin: return AScrollBar->Min();
    case spMax: return AScrollBar->Max();
    case spPosition: return AScrollBar->Position();
    case spSmallChange: return AScrollBar->SmallChange();
    case spLargeChange: return AScrollBar->LargeChange();
    }
    // Reached only for a value outside the enum.
    return 0;
}

// --- grid zone ---

TtvxGridZone::TtvxGridZone(TZoneContainer *AOwner) : TZone(AOwner) {}

TtvxCustomGrid *TtvxGridZone::Grid() const
{
    // Assumes every grid zone is owned by a TtvxCustomGrid.
    return static_cast<TtvxCustomGrid *>(FOwner);
}

void TtvxGridZone::SetHasFrame(bool Value)
{
    if (Value == FHasFrame)
        return;
    FHasFrame = Value;
    Invalidate(true, nullptr, false);
}

TPoint TtvxGridZone::GetHeaderSize() const
{
    // Header height follows the font: the text height of "Wj", at least 9 to fit the expand sign,
    // plus 4. A 13-pixel text gives a 17 by 17 header.
    const int h = std::max(9, FOwner->Canvas().TextHeight(QStringLiteral("Wj"))) + 4;
    return TPoint(h, h);
}

TRect TtvxGridZone::GetExpandSignRect(const TRect &AHeaderRect) const
{
    // Centres a 9-pixel sign vertically, 2 pixels in from the left. A header spanning 0 to 17
    // gives top 4 and the rectangle (2,4)-(11,13).
    const int top = (AHeaderRect.Top + AHeaderRect.Bottom - 9) / 2;
    return TRect(AHeaderRect.Left + 2, top, AHeaderRect.Left + 11, top + 9);
}

int TtvxGridZone::GetScrollerWidth(TZoneScroller) const
{
    return Grid()->Painter()->GetScrollButtonSize();
}

void TtvxGridZone::DrawFrame()
{
    if (FHasFrame)
        Grid()->Painter()->DrawBorder(Canvas(), TRect(0, 0, Width(), Height()), tsNormal);
}

void TtvxGridZone::DrawHeader(const TRect &ARect)
{
    TtvxCustomGridPainter *p = Grid()->Painter();
    p->DrawHeader(Canvas(), ARect, FCaption, tsNormal);
    if (FOptions & zoCollapsable) {
        const TRect s = GetExpandSignRect(ARect);
        p->DrawTreeButton(Canvas(), s.TopLeft(), FExpanded ? tbkMinusButton : tbkPlusButton,
                          Grid()->Styles()->GetStyle(1), false);
    }
}

void TtvxGridZone::DrawScroller(const TRect &ARect, TZoneScroller AScroller, bool AEnabled)
{
    Grid()->Painter()->DrawScrollButton(Canvas(), ARect, AScroller == zsLeft ? tdRight : tdLeft,
                                        GetScrollerState(AScroller, AEnabled));
}

void TtvxGridZone::ClientPaint()
{
    Grid()->Painter()->DrawBody(Canvas(), ClientRect(), Grid()->Styles()->GetStyle(0));
}

TtvxThemeState TtvxGridZone::GetScrollerState(TZoneScroller AScroller, bool AEnabled) const
{
    if (!AEnabled)
        return tsDisabled;
    const TZonePart part = AScroller == zsLeft ? zpLeftScroller : zpRightScroller;
    // The scroller under the mouse shows as pressed while the left button is held, and as hot
    // otherwise.
    if (FActivePart == part)
        return (QGuiApplication::mouseButtons() & Qt::LeftButton) ? tsPressed : tsHot;
    return tsNormal;
}
