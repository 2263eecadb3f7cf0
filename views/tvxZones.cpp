/*
 * Zones are rectangles drawn inside one container control. Each zone may have a frame, a header
 * with a collapse sign, and two scrollers on its right edge; the client area lies within those.
 * Each zone works in three coordinate systems: container coordinates (its bounding rect), zone
 * coordinates from its top-left corner, and client coordinates from the client area's corner. The
 * zone list owns the zones and paints, finds and updates them in list order. The container turns
 * mouse positions into zone coordinates and sends each event to the captured zone, the zone under
 * the mouse or the keyboard zone. It also runs the drag that sizes a zone's frame.
 */
#include "views/tvxZones.h"

#include "platform/graphics/GraphUtil.h"

#include <QRegion>

// --- zone: geometry ---

TZone::TZone(TZoneContainer *AOwner) : FOwner(AOwner) {}

TZone::~TZone() = default;

// The result holds four margin widths, not a rectangle. Each margin starts at the frame width; the
// top adds the header height, and the right adds both scroller widths when scrolling is on and a
// scroller is enabled. Example: frame 2,2, header 16, scrollers 10 and 10 give left 2, top 18,
// right 22, bottom 2.
TRect TZone::GetFrameRect() const
{
    const TPoint fw = GetFrameWidth();
    TRect r(fw.X, fw.Y, fw.X, fw.Y);
    if (FOptions & zoShowHeader)
        r.Top += GetHeaderSize().Y;
    if ((FOptions & zoScrollable) && GetEnabledScrollers() != 0)
        r.Right += GetScrollerWidth(zsLeft) + GetScrollerWidth(zsRight);
    return r;
}

TRect TZone::ClientBounds() const
{
    const TRect m = GetFrameRect();
    TRect r = FBoundingRect;
    // Margins are applied only on an axis longer than one pixel, so an empty rect is not turned
    // inside out. Example: bounds 0,0,100,50 with the margins above give a client area of
    // 2,18,78,48.
    if (r.Width() > 1) {
        r.Left += m.Left;
        r.Right -= m.Right;
    }
    if (r.Height() > 1) {
        r.Top += m.Top;
        r.Bottom -= m.Bottom;
    }
    return r;
}

TRect TZone::ClientRect() const
{
    const TRect b = ClientBounds();
    return TRect(0, 0, b.Width(), b.Height());
}

TRect TZone::GetHeaderRect(bool AForHitTest) const
{
    const TRect m = GetFrameRect();
    // m.Bottom works as the top frame width here, because only the top and right margins ever
    // grow. With the margins above, the header is 2,2,W-22,18 (bottom 17 for hit tests).
    return TRect(m.Left, m.Bottom, Width() - m.Right, AForHitTest ? m.Top - 1 : m.Top);
}

TRect TZone::GetExpandSignRect(const TRect &AHeaderRect) const
{
    // The sign is a square inset 2 pixels into the header: a header 16 high gives a 12 by 12 sign.
    return TRect(AHeaderRect.Left + 2, AHeaderRect.Top + 2, AHeaderRect.Left + AHeaderRect.Height() - 2,
                 AHeaderRect.Bottom - 2);
}

TRect TZone::GetScrollerRect(TZoneScroller AScroller) const
{
    const TRect m = GetFrameRect();
    // The scrollers stand right of the client area, left one first, and span the client height
    // between the top and bottom margins.
    const int left = Width() - m.Right;
    const int lw = GetScrollerWidth(zsLeft);
    if (AScroller == zsLeft)
        return TRect(left, m.Top, left + lw, Height() - m.Bottom);
    return TRect(left + lw, m.Top, left + lw + GetScrollerWidth(zsRight), Height() - m.Bottom);
}

TPoint TZone::ZoneToClient(TPoint P) const
{
    const TRect m = GetFrameRect();
    // Zone to client subtracts the left and top margins; ClientToZone below adds them back.
    return TPoint(P.X - m.Left, P.Y - m.Top);
}

TPoint TZone::ClientToZone(TPoint P) const
{
    const TRect m = GetFrameRect();
    return TPoint(P.X + m.Left, P.Y + m.Top);
}

TPoint TZone::ZoneToScreen(TPoint P) const
{
    // Adds the zone's origin to reach container coordinates, then lets the container map them to
    // the screen.
    return FOwner->ClientToScreen(TPoint(P.X + Left(), P.Y + Top()));
}

TPoint TZone::ClientToScreen(TPoint P) const
{
    return ZoneToScreen(ClientToZone(P));
}

// --- zone: properties ---

void TZone::SetBoundingRect(const TRect &Value)
{
    // Setters compare first, so an unchanged value costs no Update or repaint. Update itself calls
    // back here when it collapses or restores a zone.
    if (Value == FBoundingRect)
        return;
    FBoundingRect = Value;
    Update();
}

void TZone::SetCaption(const QString &Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    Invalidate(true, nullptr, false);
}

void TZone::SetExpanded(bool Value)
{
    // Only a zone with zoCollapsable changes its expanded state; on other zones the call does
    // nothing.
    if (!(FOptions & zoCollapsable) || Value == FExpanded)
        return;
    FExpanded = Value;
    Update();
}

void TZone::SetOptions(TZoneOptions Value)
{
    if (Value == FOptions)
        return;
    FOptions = Value;
    Update();
}

void TZone::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    FVisible = Value;
    Update();
}

void TZone::SetLeft(int Value)
{
    // Each position and size setter builds new bounds and goes through SetBoundingRect, so it gets
    // the same compare and Update.
    SetBoundingRect(Bounds(Value, Top(), Width(), Height()));
}

void TZone::SetTop(int Value)
{
    SetBoundingRect(Bounds(Left(), Value, Width(), Height()));
}

void TZone::SetWidth(int Value)
{
    SetBoundingRect(Bounds(Left(), Top(), Value, Height()));
}

void TZone::SetHeight(int Value)
{
    SetBoundingRect(Bounds(Left(), Top(), Width(), Value));
}

// --- zone: hit test, cursor, state ---

TZonePart TZone::HitTest(TPoint P) const
{
    // P is in zone coordinates; anything outside the zone is zpNone.
    if (!TRect(0, 0, Width(), Height()).Contains(P))
        return zpNone;
    // The client area is tested first, so a point on the frame width boundary is in the body.
    const TRect client = ClientBounds().Offset(-Left(), -Top());
    // The client bounds are shifted from container to zone coordinates. A point inside them is
    // body, whatever the frame tests below would say.
    if (client.Contains(P))
        return zpBody;
    const TPoint fw = GetFrameWidth();
    // The frame bands include their edge pixel: with frame width 2, X from 0 to 2 is the left
    // frame.
    if (P.X <= fw.X)
        return zpLeftFrame;
    if (P.Y <= fw.Y)
        return zpTopFrame;
    if (P.X >= Width() - fw.X)
        return zpRightFrame;
    if (P.Y >= Height() - fw.Y)
        return zpBottomFrame;
    // Only points in the margin band reach the scroller and header tests.
    if (FOptions & zoScrollable) {
        if (GetScrollerRect(zsLeft).Contains(P))
            return zpLeftScroller;
        if (GetScrollerRect(zsRight).Contains(P))
            return zpRightScroller;
    }
    if (!(FOptions & zoShowHeader))
        return zpNone;
    if (!(FOptions & zoCollapsable))
        return zpHeader;
    // Uses the hit-test header rect, which is one pixel shorter, to place the sign.
    if (GetExpandSignRect(GetHeaderRect(true)).Contains(P))
        return zpExpandSign;
    return zpHeader;
}

void TZone::SetActivePart(TZonePart APart)
{
    if (APart == FActivePart)
        return;
    const TZonePart old = FActivePart;
    FActivePart = APart;
    UpdateCursor();
    // Only a change into or out of the expand sign or a scroller repaints the zone; other changes
    // only update the cursor.
    auto repaints = [](TZonePart p) { return p == zpExpandSign || p == zpLeftScroller || p == zpRightScroller; };
    if (repaints(old) || repaints(APart))
        Invalidate(false, nullptr, false);
}

void TZone::UpdateCursor()
{
    switch (FActivePart) {
    case zpLeftFrame:
    case zpRightFrame:
        // A frame part sets a sizing cursor only when CanSize allows it; otherwise the cursor is
        // left as it was.
        if (CanSize(FActivePart))
            FOwner->SetCursor(crHSplit);
        break;
    case zpTopFrame:
    case zpBottomFrame:
        if (CanSize(FActivePart))
            FOwner->SetCursor(crVSplit);
        break;
    case zpExpandSign:
        FOwner->SetCursor(crHandPoint);
        break;
    default:
        FOwner->SetCursor(crDefault);
        break;
    }
}

void TZone::GetHintInfo(TPoint, QString &HintStr, TRect &HintRect)
{
    // By default the zone has no hint: the text is empty and the rect is empty.
    HintStr.clear();
    HintRect = TRect();
}

void TZone::Scroll(TZoneScroller)
{
    // The base zone moves no content when scrolled; it only repaints.
    Invalidate(false, nullptr, false);
}

// --- zone: painting ---

TCanvas &TZone::Canvas() const
{
    return FOwner->Canvas();
}

void TZone::DrawFrame()
{
    TCanvas &c = Canvas();
    c.Brush().Color = clBlue;
    const TPoint fw = GetFrameWidth();
    // The frame is drawn as nested one-pixel rectangles, as many as the smaller frame width.
    // Coordinates are zone coordinates because Paint moved the window origin.
    for (int i = 0; i < std::min(fw.X, fw.Y); ++i)
        c.FrameRect(TRect(i, i, Width() - i, Height() - i));
}

void TZone::DrawHeader(const TRect &ARect)
{
    TCanvas &c = Canvas();
    c.Brush().Color = clGray;
    c.FillRect(ARect);
    c.Font().SetColor(clWhite);
    TRect r = ARect;
    c.SetBkMode(bkTransparent);
    c.DrawText(FCaption, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    c.SetBkMode(bkOpaque);
    if (FOptions & zoCollapsable) {
        const TRect s = GetExpandSignRect(ARect);
        c.Brush().Color = clWhite;
        c.FillRect(s);
        c.Brush().Color = clBlack;
        c.FrameRect(s);
        // The minus bar is always drawn; the upright bar is added only when the zone is collapsed,
        // which turns the sign into a plus.
        const int cy = (s.Top + s.Bottom) / 2, cx = (s.Left + s.Right) / 2;
        DrawLine(c, clBlack, s.Left + 2, cy, s.Right - 2, cy);
        if (!FExpanded)
            DrawLine(c, clBlack, cx, s.Top + 2, cx, s.Bottom - 2);
    }
}

void TZone::DrawScrollers()
{
    const TZoneScrollers enabled = GetEnabledScrollers();
    if (enabled == 0)
        return;
    // When either scroller is enabled, both are drawn, and the disabled one is grey.
    DrawScroller(GetScrollerRect(zsLeft), zsLeft, enabled & zsLeft);
    DrawScroller(GetScrollerRect(zsRight), zsRight, enabled & zsRight);
}

void TZone::DrawScroller(const TRect &ARect, TZoneScroller AScroller, bool AEnabled)
{
    TCanvas &c = Canvas();
    c.Brush().Color = clBtnFace;
    c.FillRect(ARect);
    TRect r = ARect;
    DrawFrame3D(c, r, clBtnHighlight, clBtnShadow, 1);
    const TColor color = AEnabled ? clBlack : clGray;
    const int cy = (ARect.Top + ARect.Bottom) / 2, cx = (ARect.Left + ARect.Right) / 2;
    for (int i = 0; i < 3; ++i) {
        // Draws three upright lines, 1, 3 and 5 pixels tall. The shortest is the tip: it is at
        // cx-1 for the left arrow and at cx+1 for the right arrow.
        const int x = AScroller == zsLeft ? cx - 1 + i : cx + 1 - i;
        DrawLine(c, color, x, cy - i, x, cy + i + 1);
    }
}

void TZone::NonClientPaint()
{
    DrawFrame();
    if (FOptions & zoShowHeader) {
        // The header reaches over the scrollers too: nothing else paints the corner above them.
        TRect header = GetHeaderRect();
        // GetHeaderRect stops at the right margin, which includes the scrollers; here the right
        // edge is only the frame width in from the zone's edge.
        header.Right = Width() - GetFrameWidth().X;
        DrawHeader(header);
    }
    if (FOptions & zoScrollable)
        DrawScrollers();
}

void TZone::ClientPaint()
{
    TCanvas &c = Canvas();
    c.Brush().Color = 0xC0FFC0;
    c.FillRect(ClientRect());
}

void TZone::Paint()
{
    TCanvas &c = Canvas();
    // Moves the window origin so that logical 0,0 is the zone's corner. Example: a zone at 100,50
    // gets an origin of saved minus 100,50.
    const TPoint savedOrg = c.WindowOrg();
    c.SetWindowOrg(TPoint(savedOrg.X - Left(), savedOrg.Y - Top()));
    NonClientPaint();
    // A collapsed zone paints only its frame, header and scrollers.
    if (FExpanded) {
        c.SetWindowOrg(savedOrg);
        const bool hadClip = c.HasClip();
        const QRegion savedClip = c.ClipRegion();
        // The clip is set while the origin is the container's, so it matches the client bounds.
        // RestoreClip puts the earlier clip back on leaving, even if ClientPaint throws.
        c.IntersectClipRect(ClientBounds());
        const TRect cb = ClientBounds();
        c.SetWindowOrg(TPoint(savedOrg.X - cb.Left, savedOrg.Y - cb.Top));
        struct RestoreClip {
            TCanvas &c;
            bool had;
            QRegion region;
            ~RestoreClip()
            {
                if (had)
                    c.SelectClipRegion(region);
                else
                    c.ResetClip();
            }
        } restore{c, hadClip, savedClip};
        ClientPaint();
    }
    c.SetWindowOrg(savedOrg);
}

void TZone::Invalidate(bool Erase, const TRect *ARect, bool Client)
{
    if (!FOwner)
        return;
    if (!ARect) {
        // With no rect, the whole bounding rect is invalidated.
        FOwner->InvalidateRect(FBoundingRect, Erase);
        return;
    }
    // ARect is in zone coordinates, or in client coordinates when Client is true. It is shifted to
    // container coordinates and clipped to the zone.
    TRect r = ARect->Offset(Left(), Top());
    if (Client) {
        const TRect m = GetFrameRect();
        r = r.Offset(m.Left, m.Top);
    }
    TRect clipped;
    if (IntersectRect(clipped, r, FBoundingRect))
        FOwner->InvalidateRect(clipped, Erase);
}

void TZone::Update()
{
    // FInUpdate stops the recursion that happens because SetBoundingRect calls Update again.
    if (FInUpdate)
        return;
    FInUpdate = true;
    // An empty FSavedBounds means nothing is saved. Collapsing saves the bounds and shrinks the
    // zone to its header plus frame; expanding restores the saved bounds. Example: bounds
    // 0,0,200,150 with header 16 and frame 2 collapse to 0,0,200,18.
    if (!FExpanded && FSavedBounds == TRect()) {
        FSavedBounds = FBoundingRect;
        TRect r = FBoundingRect;
        r.Bottom = r.Top + GetHeaderSize().Y + GetFrameWidth().Y;
        SetBoundingRect(r);
    } else if (FExpanded && FSavedBounds != TRect()) {
        const TRect r = FSavedBounds;
        FSavedBounds = TRect();
        SetBoundingRect(r);
    }
    FInUpdate = false;
    // The container is told only after the geometry has settled; then the whole zone repaints.
    FOwner->ZoneChanged(this);
    Invalidate(true, nullptr, false);
}

// --- zone: mouse ---

void TZone::CaptureMouse()
{
    // The capture is recorded on the container, so UpdateMouseZone sends all mouse input to this
    // zone until ReleaseMouse.
    FOwner->SetMouseCapture(true);
    FOwner->FCaptureZone = this;
}

void TZone::ReleaseMouse()
{
    FOwner->SetMouseCapture(false);
    FOwner->FCaptureZone = nullptr;
}

bool TZone::IsCaptured() const
{
    return FOwner->FCaptureZone == this;
}

void TZone::MouseLeave()
{
    SetActivePart(zpNone);
}

void TZone::MouseDown(TMouseButton, TShiftState, int X, int Y)
{
    SetActivePart(HitTest(TPoint(X, Y)));
    switch (FActivePart) {
    case zpLeftFrame:
    case zpRightFrame:
        // Sizing starts only on a frame part that CanSize allows; the point is in zone
        // coordinates.
        if (CanSize(FActivePart))
            FOwner->StartSizing(this, stHorzSizing, TPoint(X, Y));
        break;
    case zpTopFrame:
    case zpBottomFrame:
        if (CanSize(FActivePart))
            FOwner->StartSizing(this, stVertSizing, TPoint(X, Y));
        break;
    case zpLeftScroller:
    case zpRightScroller:
        // Pressing a scroller only repaints; the scroll happens on release.
        Invalidate(false, nullptr, false);
        break;
    default:
        break;
    }
}

void TZone::MouseMove(TShiftState, int X, int Y)
{
    SetActivePart(HitTest(TPoint(X, Y)));
}

void TZone::MouseUp(TMouseButton, TShiftState, int X, int Y)
{
    // The release is hit-tested again at its own position, so pressing a sign or scroller and
    // releasing elsewhere does nothing.
    SetActivePart(HitTest(TPoint(X, Y)));
    switch (FActivePart) {
    case zpExpandSign:
        SetExpanded(!FExpanded);
        break;
    case zpLeftScroller:
        // A disabled scroller ignores the click.
        if (GetEnabledScrollers() & zsLeft)
            Scroll(zsLeft);
        break;
    case zpRightScroller:
        if (GetEnabledScrollers() & zsRight)
            Scroll(zsRight);
        break;
    default:
        break;
    }
}

bool TZone::MouseWheel(TShiftState, int, int X, int Y)
{
    SetActivePart(HitTest(TPoint(X, Y)));
    // The base zone never consumes the wheel.
    return false;
}

void TZone::GetSizingLine(TSizingInfo &Info)
{
    const TRect m = GetFrameRect();
    if (Info.SizingType == stHorzSizing) {
        // The line is in client coordinates: CurPoint minus the margin, across the full client
        // height or width.
        Info.DrawStart = TPoint(Info.CurPoint.X - m.Left, 0);
        Info.DrawStop = TPoint(Info.CurPoint.X - m.Left, ClientHeight());
    } else {
        Info.DrawStart = TPoint(0, Info.CurPoint.Y - m.Top);
        Info.DrawStop = TPoint(ClientWidth(), Info.CurPoint.Y - m.Top);
    }
}

// --- zone: popup menu ---

std::unique_ptr<TPopupMenu> TZone::CreatePopupMenu()
{
    return std::make_unique<TPopupMenu>();
}

TPopupMenu *TZone::GetPopupMenu()
{
    // The menu is made once and kept. The container's handler sees it only at creation.
    if (!FPopupMenu) {
        FPopupMenu = CreatePopupMenu();
        FOwner->ZoneCreatePopupMenu(this, FPopupMenu.get());
    }
    return FPopupMenu.get();
}

int TZone::IndexOfOwnMenuItem(TObject *Item) const
{
    auto *mi = dynamic_cast<TMenuItem *>(Item);
    if (!mi)
        return -1;
    for (size_t i = 0; i < FOwnMenuItems.size(); ++i)
        if (FOwnMenuItems[i] == mi)
            return int(i);
    return -1;
}

// --- zone list ---

TZone *TZoneList::AddZone(TZoneClass AZoneClass)
{
    // A null class falls back to the container's default zone class.
    const TZoneClass cls = AZoneClass ? AZoneClass : FOwner->ZoneClass();
    FZones.emplace_back(cls(FOwner));
    return FZones.back().get();
}

void TZoneList::Delete(int Index)
{
    // The list owns its zones, so erasing one destroys the zone.
    FZones.erase(FZones.begin() + Index);
}

int TZoneList::IndexOf(const TZone *AZone) const
{
    for (size_t i = 0; i < FZones.size(); ++i)
        if (FZones[i].get() == AZone)
            return int(i);
    return -1;
}

TZone *TZoneList::GetZoneAt(int X, int Y) const
{
    // The first visible zone in list order that holds the point wins, where zones overlap.
    for (const auto &z : FZones)
        if (z->Visible() && z->BoundingRect().Contains(TPoint(X, Y)))
            return z.get();
    return nullptr;
}

QRegion TZoneList::GetBoundingRgn() const
{
    QRegion r;
    for (const auto &z : FZones)
        if (!z->BoundingRect().IsEmpty())
            r += z->BoundingRect().ToQRect();
    return r;
}

void TZoneList::Paint()
{
    TCanvas &c = FOwner->Canvas();
    for (const auto &z : FZones) {
        if (!z->Visible())
            continue;
        // The brush colour is saved and restored around each zone, because zone painting changes
        // it.
        const TColor brush = c.Brush().Color;
        z->Paint();
        c.Brush().Color = brush;
    }
}

void TZoneList::Update()
{
    // Only visible zones update, which reapplies their collapse state and repaints them.
    for (const auto &z : FZones)
        if (z->Visible())
            z->Update();
}

// --- container ---

TZoneContainer::TZoneContainer(QWidget *AParent, TComponent *AOwner)
    : TtvxCustomControl(AParent, AOwner), FZones(std::make_unique<TZoneList>(this))
{
    resize(700, 400);
}

TZoneContainer::~TZoneContainer()
{
    // The zone pointers are cleared before the list frees the zones, so none is left pointing at a
    // freed zone.
    FKeyBoardZone = FCaptureZone = FLastMouseZone = nullptr;
    FSizing.ActiveZone = nullptr;
    FZones.reset();
}

void TZoneContainer::PaintBackground()
{
    Canvas().FillRect(ClientRect());
}

void TZoneContainer::Paint()
{
    TCanvas &c = Canvas();
    // The background is the client area minus every zone rect and every visible child widget; it
    // is painted under that clip only when something is left.
    QRegion background(ClientRect().ToQRect());
    background -= FZones->GetBoundingRgn();
    for (QObject *child : children())
        if (auto *w = qobject_cast<QWidget *>(child); w && w->isVisible())
            background -= QRegion(w->geometry());
    if (!background.isEmpty()) {
        c.SelectClipRegion(background);
        PaintBackground();
        c.ResetClip();
    }
    FZones->Paint();
    AfterPaint();
}

void TZoneContainer::SetMouseZone(TZone *AZone)
{
    if (AZone == FLastMouseZone)
        return;
    TZone *old = FLastMouseZone;
    FLastMouseZone = AZone;
    // The old zone hears MouseLeave before the new zone hears MouseEnter.
    if (old)
        old->MouseLeave();
    if (AZone)
        AZone->MouseEnter();
}

void TZoneContainer::UpdateMouseZone(int X, int Y)
{
    // A captured zone gets all input wherever the mouse is.
    SetMouseZone(FCaptureZone ? FCaptureZone : FZones->GetZoneAt(X, Y));
}

void TZoneContainer::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FLastMousePos = TPoint(X, Y);
    // Taking focus on a press lets key events reach the container and its keyboard zone.
    setFocus(Qt::MouseFocusReason);
    UpdateMouseZone(X, Y);
    if (FLastMouseZone)
        FLastMouseZone->MouseDown(Button, Shift, X - FLastMouseZone->Left(), Y - FLastMouseZone->Top());
}

void TZoneContainer::MouseMove(TShiftState Shift, int X, int Y)
{
    FLastMousePos = TPoint(X, Y);
    // While sizing, moves go only to the sizing zone. The old line is invalidated, the zone
    // adjusts, and the new line is computed and invalidated.
    if (TZone *z = FSizing.ActiveZone) {
        InvalidateSizingLine();
        FSizing.CurPoint = TPoint(X - z->Left(), Y - z->Top());
        z->Sizing(FSizing);
        z->GetSizingLine(FSizing);
        InvalidateSizingLine();
        return;
    }
    UpdateMouseZone(X, Y);
    if (FLastMouseZone)
        FLastMouseZone->MouseMove(Shift, X - FLastMouseZone->Left(), Y - FLastMouseZone->Top());
}

void TZoneContainer::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FLastMousePos = TPoint(X, Y);
    if (TZone *z = FSizing.ActiveZone) {
        InvalidateSizingLine();
        FSizing.CurPoint = TPoint(X - z->Left(), Y - z->Top());
        z->Sizing(FSizing);
        // The Ctrl state at release is stored before StopSizing so the zone's EndSizing can read
        // it.
        FSizing.ResizeSibling = (Shift & ssCtrl) != 0;
        StopSizing();
        return;
    }
    UpdateMouseZone(X, Y);
    if (FLastMouseZone)
        FLastMouseZone->MouseUp(Button, Shift, X - FLastMouseZone->Left(), Y - FLastMouseZone->Top());
}

bool TZoneContainer::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    // The wheel position comes in screen coordinates.
    const TPoint p = ScreenToClient(MousePos);
    UpdateMouseZone(p.X, p.Y);
    if (FLastMouseZone)
        return FLastMouseZone->MouseWheel(Shift, WheelDelta, p.X - FLastMouseZone->Left(), p.Y - FLastMouseZone->Top());
    return false;
}

void TZoneContainer::DblClick()
{
    // A double click carries no position, so the position of the last press, move or release is
    // used.
    const TPoint p = FLastMousePos;
    UpdateMouseZone(p.X, p.Y);
    if (FLastMouseZone)
        FLastMouseZone->DblClick(p.X - FLastMouseZone->Left(), p.Y - FLastMouseZone->Top());
}

void TZoneContainer::KeyDown(quint16 &Key, TShiftState Shift)
{
    if (FKeyBoardZone)
        FKeyBoardZone->KeyDown(Key, Shift);
}

void TZoneContainer::KeyUp(quint16 &Key, TShiftState Shift)
{
    if (FKeyBoardZone)
        FKeyBoardZone->KeyUp(Key, Shift);
}

void TZoneContainer::DoContextPopup(TPoint MousePos, bool &Handled)
{
    // -1,-1 marks a popup opened from the keyboard.
    if (MousePos == TPoint(-1, -1) && FKeyBoardZone) {
        // From the keyboard the popup belongs to the keyboard's zone alone.
        ZoneContextPopup(FKeyBoardZone, -1, -1, Handled);
        return;
    }
    if (MousePos != TPoint(-1, -1))
        UpdateMouseZone(MousePos.X, MousePos.Y);
    if (FLastMouseZone)
        ZoneContextPopup(FLastMouseZone, MousePos.X - FLastMouseZone->Left(), MousePos.Y - FLastMouseZone->Top(),
                         Handled);
}

void TZoneContainer::ZoneContextPopup(TZone *AZone, int X, int Y, bool &Handled)
{
    // The container's handler gets the popup first; the zone's ContextPopup runs only if the
    // handler did not set Handled.
    Handled = false;
    if (OnZoneContextPopup)
        OnZoneContextPopup(this, AZone, X, Y, Handled);
    if (!Handled)
        AZone->ContextPopup(X, Y, Handled);
}

void TZoneContainer::ZoneCreatePopupMenu(TZone *AZone, TPopupMenu *PopupMenu)
{
    if (OnZoneCreatePopupMenu)
        OnZoneCreatePopupMenu(this, AZone, PopupMenu);
}

void TZoneContainer::MouseLeave()
{
    SetMouseZone(nullptr);
}

bool TZoneContainer::GetHint(TPoint P, QString &Hint, TRect &CursorRect, int &MaxWidth)
{
    // The hint comes from the zone under the point, even during capture. The hint rect comes back
    // in zone coordinates and is shifted to the container's; MaxWidth is the zone's client width.
    TZone *z = FZones->GetZoneAt(P.X, P.Y);
    if (!z)
        return false;
    TRect r;
    z->GetHintInfo(TPoint(P.X - z->Left(), P.Y - z->Top()), Hint, r);
    CursorRect = r.Offset(z->Left(), z->Top());
    MaxWidth = z->ClientWidth();
    return true;
}

void TZoneContainer::Resized()
{
    // A resize updates every visible zone.
    FZones->Update();
}

// --- resizing ---

void TZoneContainer::StartSizing(TZone *AZone, TSizingType ASizingType, TPoint APoint)
{
    // A sizing drag already running is ended before a new one starts.
    if (FSizing.ActiveZone)
        StopSizing();
    AZone->CaptureMouse();
    FSizing = TSizingInfo();
    FSizing.ActiveZone = AZone;
    FSizing.ActivePart = AZone->ActivePart();
    FSizing.SizingType = ASizingType;
    FSizing.StartPoint = FSizing.CurPoint = APoint;
    FSizing.ResizeSibling = false;
    AZone->BeginSizing(FSizing);
    AZone->GetSizingLine(FSizing);
    InvalidateSizingLine();
}

void TZoneContainer::StopSizing()
{
    TZone *z = FSizing.ActiveZone;
    if (!z)
        return;
    z->EndSizing(FSizing);
    z->ReleaseMouse();
    FSizing.ActiveZone = nullptr;
}

void TZoneContainer::InvalidateSizingLine()
{
    TZone *z = FSizing.ActiveZone;
    if (!z)
        return;
    TRect r(FSizing.DrawStart, FSizing.DrawStop);
    // A line of zero width or height is widened to 3 pixels so the invalidation covers it: an
    // upright line at x=50 covers 49 to 51.
    if (r.Width() == 0)
        r = TRect(r.Left - 1, r.Top, r.Right + 1, r.Bottom);
    if (r.Height() == 0)
        r = TRect(r.Left, r.Top - 1, r.Right, r.Bottom + 1);
    const TRect cb = z->ClientBounds();
    // The line's points are client coordinates; the client bounds origin shifts them into the
    // container's.
    InvalidateRect(r.Offset(cb.Left, cb.Top), false);
}

void TZoneContainer::BeginZoneDrag(TDragObject *ADragObject)
{
    TZone *saved = FCaptureZone;
    // The zone under the mouse is made the capture zone only while BeginDrag runs, and the earlier
    // capture is restored afterwards.
    FCaptureZone = FLastMouseZone;
    BeginDrag(true, ADragObject);
    FCaptureZone = saved;
}
