/*
 * Implements the shared popup. Footer buttons paint through the owner's painter, and the geometry
 * functions derive the body, footer, control and grip rectangles from the border width and footer
 * height. HitTest sorts a point into a part. UpdateActivePart tracks the hot part and control,
 * repaints what changed and sets the cursor. Mouse input is routed three ways: to a screen-based
 * resize while FInResize is set, to footer clicks fired on release over the pressed control, or to
 * body virtuals in body coordinates. Showing is queued, CloseUp hides and schedules the free, and
 * OnDestroy fires once.
 */
#include "views/tvxPopupWindow.h"

#include "views/tvxPainterLooks.h"

#include "engine/tvxRes.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>

// --- footer buttons ---

void TtvxPopupButton::SetDown(bool Value)
{
    // Unchanged values return early so the footer is not repainted for nothing.
    if (Value == FDown)
        return;
    FDown = Value;
    // The whole footer is repainted, not just this button's rectangle.
    FOwner->InvalidateFooter();
}

void TtvxPopupButton::Paint(TCanvas &ACanvas, const TRect &ARect, bool AHot)
{
    TtvxCustomGridPainter *p = FOwner->Painter();
    // Reads the global button state, not the owner's FFooterPressed, so a hot button looks pressed
    // while the left button is held anywhere.
    const bool held = AHot && (QGuiApplication::mouseButtons() & Qt::LeftButton);
    // Down or held gives pressed, otherwise hot gives hot. For example, with FDown false, AHot
    // true and no button held, the state is tsHot.
    const TtvxThemeState state = FDown || held ? tsPressed : AHot ? tsHot : tsNormal;
    p->DrawButton(ACanvas, ARect, state);
    TImageList *images = GetResources()->PopupUtilImages();
    // With no images, a negative index or an index past the count, only the frame is drawn.
    if (!images || FImageIndex < 0 || FImageIndex >= images->Count())
        return;
    const TRect c = p->GetButtonContent(ACanvas, ARect, state);
    // Centred with integer division: a content 19 wide and an image 16 wide put the image at
    // c.Left + 1.
    images->Draw(ACanvas, c.Left + (c.Width() - images->Width()) / 2, c.Top + (c.Height() - images->Height()) / 2,
                 FImageIndex);
}

// --- creation ---

TtvxPopupWindow::TtvxPopupWindow(QWidget *AParent)
    : TCustomControl(AParent), FPainter(std::make_unique<TtvxDefaultGridPainter>())
{
    // As a Qt popup it is a top-level window that takes the mouse and keyboard while shown.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // Closing must not free the popup at once; CloseUp frees it through deleteLater.
    setAttribute(Qt::WA_DeleteOnClose, false);
    FStyles = TtvxCustomThemeStyles::Create<TtvxPopupStyles>(this);
    // A starting size only; the owner or the size grip changes it.
    resize(180, 100);
}

TtvxPopupWindow::~TtvxPopupWindow()
{
    // Freed directly (its parent window went): the owner still hears of it.
    RaiseOnDestroy();
    // Cleared after RaiseOnDestroy so the handler still finds the footer controls.
    FFooterControls.clear();
}

void TtvxPopupWindow::RaiseOnDestroy()
{
    if (OnDestroy) {
        // The handler is moved out and cleared before the call. This makes it run at most once
        // across the deferred delete and the destructor, and it keeps any OnDestroy the handler
        // sets.
        auto handler = std::move(OnDestroy);
        OnDestroy = nullptr;
        handler(this);
    }
}

bool TtvxPopupWindow::event(QEvent *e)
{
    // The deferred free of a closed popup: the owner reads results while it is whole.
    if (e->type() == QEvent::DeferredDelete)
        RaiseOnDestroy();
    return TCustomControl::event(e);
}

void TtvxPopupWindow::SetOptions(TtvxPopupWindowOptions Value)
{
    if (Value == FOptions)
        return;
    FOptions = Value;
    // Turning the option on creates the bar only if none exists, and turning it off destroys an
    // existing one.
    if ((FOptions & pwoVertScroll) && !FScrollBar) {
        FScrollBar = std::make_unique<TScrollBar>(sbVertical, this);
        FScrollBar->setFocusPolicy(Qt::NoFocus);
        // A position change is forwarded as scPosition through ScrollBarChange.
        FScrollBar->OnChange = [this](TObject *) { ScrollBarChange(); };
        FScrollBar->OnScroll = [this](TObject *, TScrollCode code, int &pos) { ScrollBarScroll(code, pos); };
        FScrollBar->show();
    } else if (!(FOptions & pwoVertScroll) && FScrollBar) {
        FScrollBar.reset();
    }
    // Runs after the scroll bar is created or removed, so Resized places the new bar and
    // OptionsChanged sees the final state.
    Resized();
    OptionsChanged();
    update();
}

void TtvxPopupWindow::SetPaintStyle(TtvxPaintStyle Value)
{
    // Compares against the style the current painter reports, so default and XP count as different
    // styles.
    if (Value == PaintStyle())
        return;
    // The old painter is destroyed, so pointers got earlier from Painter() must not be kept.
    FPainter = CreateGridPainter(Value);
    update();
}

void TtvxPopupWindow::SetStyles(const TtvxPopupStyles *Value)
{
    FStyles->Assign(Value);
    update();
}

// --- geometry ---

TRect TtvxPopupWindow::BodyRect() const
{
    const int b = GetBorderWidth();
    // The std::max calls keep the body from inverting. Width 180, height 100, border 1 and footer
    // 21 give (1,1,179,78), while a height of 10 gives an empty body at 1.
    return TRect(b, b, std::max(b, width() - b), std::max(b, height() - b - FooterHeight()));
}

TRect TtvxPopupWindow::FooterRect() const
{
    const int b = GetBorderWidth();
    const int f = FooterHeight();
    // The footer sits right above the bottom border: height 100 gives top 78 and bottom 99.
    return TRect(b, height() - b - f, width() - b, height() - b);
}

TRect TtvxPopupWindow::SizeGripRect() const
{
    // Depends only on pwoAllowResize, not on pwoShowFooter.
    if (!(FOptions & pwoAllowResize))
        return TRect();
    return FPainter->GetSizeGripRect(FooterRect());
}

TRect TtvxPopupWindow::FooterControlRect(int AIndex) const
{
    // Moves the footer down a pixel, stops short of the grip and shrinks one pixel on each side.
    // Controls are squares whose side is the inner height: footer (1,78,179,99) gives 19.
    TRect inner = FooterRect().Offset(0, 1);
    if (FOptions & pwoAllowResize)
        inner.Right = SizeGripRect().Left;
    inner = inner.Inflated(-1, -1);
    const int s = inner.Height();
    const TtvxPopupControl *c = FooterControl(AIndex);
    int k = 0;
    if (c->AnchorToLeft()) {
        for (int i = 0; i < AIndex; ++i)
            k += FooterControl(i)->AnchorToLeft() ? 1 : 0;
        // Each earlier left-anchored control takes s + 1 pixels. With s = 19, the third one (k =
        // 2) starts at inner.Left + 40.
        const int left = inner.Left + k * (s + 1);
        return TRect(left, inner.Top, left + s, inner.Top + s);
    }
    // The first right-anchored control stands furthest left of its group.
    for (int i = AIndex + 1; i < FooterControlCount(); ++i)
        k += FooterControl(i)->AnchorToLeft() ? 0 : 1;
    // k counts later right-anchored controls, so with two of them the first one's right edge is
    // inner.Right - 20.
    const int right = inner.Right - k * (s + 1);
    return TRect(right - s, inner.Top, right, inner.Top + s);
}

int TtvxPopupWindow::FooterMinWidth() const
{
    // One FooterHeight + 1 slot per control plus 2, so three controls need 22 * 3 + 2 = 68 before
    // the grip.
    int w = (FooterHeight() + 1) * FooterControlCount() + 2;
    if (FOptions & pwoAllowResize)
        w += SizeGripRect().Width();
    return w;
}

TtvxPopupWindowPart TtvxPopupWindow::HitTest(int X, int Y, int &AFooterControl) const
{
    AFooterControl = -1;
    const int b = GetBorderWidth();
    // Coordinates equal to width() or height() still pass this test and then count as frame.
    if (X < 0 || Y < 0 || X > width() || Y > height())
        return pwpNone;
    // Anything within the border width of an edge is frame.
    if (X <= b - 1 || Y <= b - 1 || X >= width() - b || Y >= height() - b)
        return pwpFrame;
    // Without a footer, everything inside the frame is body.
    if (!(FOptions & pwoShowFooter) || Y < FooterRect().Top)
        return pwpBody;
    // Controls are tested before the grip, and whatever footer is left over is plain footer.
    for (int i = 0; i < FooterControlCount(); ++i)
        if (FooterControlRect(i).Contains(TPoint(X, Y))) {
            AFooterControl = i;
            return pwpFooterControl;
        }
    if ((FOptions & pwoAllowResize) && SizeGripRect().Contains(TPoint(X, Y)))
        return pwpResizeCorner;
    return pwpFooter;
}

// --- the footer ---

TtvxPopupButton *TtvxPopupWindow::AddFooterButton(int AImageIndex, const QString &AHint, bool AAnchorToLeft,
                                                  std::function<void(TtvxPopupButton *)> AOnClick)
{
    auto button = std::make_unique<TtvxPopupButton>(this);
    button->SetImageIndex(AImageIndex);
    button->SetHint(AHint);
    button->SetAnchorToLeft(AAnchorToLeft);
    button->OnClick = std::move(AOnClick);
    FFooterControls.push_back(std::move(button));
    InvalidateFooter();
    // The button stays owned by FFooterControls; ClearFooter or destruction frees it, and its
    // index is its position in creation order.
    return static_cast<TtvxPopupButton *>(FFooterControls.back().get());
}

void TtvxPopupWindow::ClearFooter()
{
    FFooterControls.clear();
    // Resets the active index, which would otherwise point past the emptied list.
    FActiveFooterControl = -1;
    InvalidateFooter();
}

void TtvxPopupWindow::InvalidateFooter()
{
    // A hidden footer has nothing to repaint.
    if (FOptions & pwoShowFooter)
        InvalidateRect(FooterRect(), false);
}

void TtvxPopupWindow::InvalidateBodyRect(const TRect &ARect, bool AErase)
{
    const int b = GetBorderWidth();
    // Body coordinates become window coordinates by adding the border.
    InvalidateRect(ARect.Offset(b, b), AErase);
}

// --- scroll bar ---

void TtvxPopupWindow::ScrollBarChange()
{
    // With no bar this reports position 0; the pos written back by ScrollBarScroll is dropped.
    int pos = FScrollBar ? FScrollBar->Position() : 0;
    ScrollBarScroll(scPosition, pos);
}

void TtvxPopupWindow::SetScrollParams(int APosition, int ALargeChange, int ASmallChange, int AMax, int AMin)
{
    if (!FScrollBar)
        return;
    FScrollBar->SetLargeChange(ALargeChange);
    FScrollBar->SetSmallChange(ASmallChange);
    // Keeps Max at least Min: AMax 0 with AMin 5 gives the range 5 to 5.
    FScrollBar->SetParams(APosition, AMin, std::max(AMax, AMin));
}

void TtvxPopupWindow::SetScrollPosition(int AValue)
{
    if (FScrollBar)
        FScrollBar->SetPosition(AValue);
}

int TtvxPopupWindow::GetScrollParam(int AKind) const
{
    if (!FScrollBar)
        return 0;
    // AKind 0 is min, 1 max, 2 position and 3 small change; any other value gives the large
    // change.
    switch (AKind) {
    case 0: return FScrollBar->Min();
    case 1: return FScrollBar->Max();
    case 2: return FScrollBar->Position();
    case 3: return FScrollBar->SmallChange();
    default: return FScrollBar->LargeChange();
    }
}

// --- painting ---

void TtvxPopupWindow::Paint()
{
    // Border and footer are painted in window coordinates before the origin is moved for the body.
    PaintBorder();
    if (FOptions & pwoShowFooter)
        PaintFooter();
    TCanvas &c = Canvas();
    const int b = GetBorderWidth();
    const TPoint saved = c.WindowOrg();
    // Moving the window origin by minus the border makes body point (0,0) land at window point
    // (b,b).
    c.SetWindowOrg(TPoint(saved.X - b, saved.Y - b));
    const TRect body = BodyRect();
    // The clip keeps body painting off the frame and the footer.
    c.IntersectClipRect(TRect(0, 0, body.Width(), body.Height()));
    // The background is filled first, so a body that paints nothing still shows the data-item
    // style.
    DrawStyledBackground(c, TRect(0, 0, body.Width(), body.Height()), *FStyles->DataItem());
    PaintBody();
    c.ResetClip();
    c.SetWindowOrg(saved);
}

void TtvxPopupWindow::PaintBorder()
{
    FPainter->DrawBorder(Canvas(), ClientRect(), tsNormal);
}

void TtvxPopupWindow::PaintBody() {}

void TtvxPopupWindow::PaintFooter()
{
    TCanvas &c = Canvas();
    TRect r = FooterRect();
    // Passes a local copy, since DrawStatus may write to its rectangle.
    FPainter->DrawStatus(c, r, FStyles->Footer());
    for (int i = 0; i < FooterControlCount(); ++i)
        FooterControl(i)->Paint(c, FooterControlRect(i), i == FActiveFooterControl);
    // Drawn last, over the footer's status background.
    if (FOptions & pwoAllowResize)
        FPainter->DrawSizeGrip(c, SizeGripRect());
}

// --- showing and closing ---

void TtvxPopupWindow::PopupAt(TPoint P)
{
    move(P.X, P.Y);
    // Queued with this as the context object: Qt drops the call if the popup is destroyed first,
    // and FClosedUp stops it if CloseUp ran in between.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!FClosedUp) {
                show();
                setFocus();
            }
        },
        Qt::QueuedConnection);
}

void TtvxPopupWindow::CloseUp(bool)
{
    if (FClosedUp)
        return;
    // Set before hide(), because hideEvent calls CloseUp again and must find it already closed.
    FClosedUp = true;
    hide();
    // Freed once the running handler has returned.
    deleteLater();
}

void TtvxPopupWindow::closeEvent(QCloseEvent *e)
{
    // Qt closes a popup on its own when it loses the input: that accepts it.
    e->accept();
    // A close that did not come through CloseUp still goes through it, as accepting.
    if (!FClosedUp)
        CloseUp(false);
}

void TtvxPopupWindow::hideEvent(QHideEvent *e)
{
    TCustomControl::hideEvent(e);
    // Hiding by any other route closes accepting.
    if (!FClosedUp)
        CloseUp(false);
}

// --- mouse and keys ---

void TtvxPopupWindow::UpdateActivePart(int X, int Y)
{
    // Kept for DblClick, which receives no position.
    FLastMouse = TPoint(X, Y);
    int control = -1;
    const TtvxPopupWindowPart part = HitTest(X, Y, control);
    if (part != FActivePart) {
        // Leaving a footer part repaints it to drop its hot look, and leaving the body tells the
        // subclass.
        if (FActivePart == pwpFooter || FActivePart == pwpFooterControl || FActivePart == pwpResizeCorner)
            InvalidateFooter();
        if (FActivePart == pwpBody)
            BodyMouseLeave();
        FActivePart = part;
    }
    // A new hot control repaints the old and new rectangles and drops any pending press. Sliding
    // off a control while held therefore cancels its click, even after coming back.
    if (control != FActiveFooterControl) {
        // Bounds check because the footer may have been cleared meanwhile.
        if (FActiveFooterControl >= 0 && FActiveFooterControl < FooterControlCount())
            InvalidateRect(FooterControlRect(FActiveFooterControl), false);
        FActiveFooterControl = control;
        FFooterPressed = false;
        if (control >= 0)
            InvalidateRect(FooterControlRect(control), false);
    }
    if (part == pwpResizeCorner)
        SetCursor(crSizeNWSE);
    else if (part == pwpFooterControl)
        SetCursor(FooterControl(control)->Cursor());
    else
        SetCursor(crDefault);
}

void TtvxPopupWindow::mousePressEvent(QMouseEvent *e)
{
    // A press outside the popup (the popup holds the mouse) accepts and closes it.
    if (!rect().contains(e->position().toPoint())) {
        CloseUp(false);
        return;
    }
    TCustomControl::mousePressEvent(e);
}

void TtvxPopupWindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // During a resize the active part stays frozen.
    if (!FInResize)
        UpdateActivePart(X, Y);
    if (FActivePart == pwpResizeCorner && Button == mbLeft) {
        FInResize = true;
        // Screen coordinates make the drag delta independent of the window's own geometry while it
        // resizes.
        FStartMousePos = ClientToScreen(TPoint(X, Y));
        FStartSize = TSize(width(), height());
        // Capture keeps moves and the release arriving when the mouse leaves the popup.
        SetMouseCapture(true);
        return;
    }
    if (FActivePart == pwpFooterControl) {
        // Only the left button arms a click.
        FFooterPressed = Button == mbLeft;
        InvalidateRect(FooterControlRect(FActiveFooterControl), false);
        return;
    }
    if (FActivePart == pwpBody) {
        const TPoint p = WindowToBody(X, Y);
        BodyMouseDown(Button, Shift, p.X, p.Y);
    }
}

void TtvxPopupWindow::MouseMove(TShiftState Shift, int X, int Y)
{
    if (FInResize) {
        const TPoint now = ClientToScreen(TPoint(X, Y));
        // Start size plus the screen delta, at least 1. A 180 by 100 start with the mouse moved
        // +20, -30 gives 200 by 70.
        resize(std::max(1, FStartSize.cx + now.X - FStartMousePos.X),
               std::max(1, FStartSize.cy + now.Y - FStartMousePos.Y));
        return;
    }
    UpdateActivePart(X, Y);
    if (FActivePart == pwpBody) {
        const TPoint p = WindowToBody(X, Y);
        BodyMouseMove(Shift, p.X, p.Y);
    }
}

void TtvxPopupWindow::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FInResize) {
        const TPoint now = ClientToScreen(TPoint(X, Y));
        // The release applies the final size before ending the resize.
        resize(std::max(1, FStartSize.cx + now.X - FStartMousePos.X),
               std::max(1, FStartSize.cy + now.Y - FStartMousePos.Y));
        FInResize = false;
        SetMouseCapture(false);
        update();
        return;
    }
    // Read before UpdateActivePart, which clears FFooterPressed when the control changes.
    const int pressed = FFooterPressed ? FActiveFooterControl : -1;
    UpdateActivePart(X, Y);
    if (FActivePart == pwpFooterControl) {
        InvalidateRect(FooterControlRect(FActiveFooterControl), false);
        // Clicks only if the left button is released over the same control it was pressed on, and
        // only buttons click.
        if (Button == mbLeft && pressed == FActiveFooterControl)
            if (auto *b = dynamic_cast<TtvxPopupButton *>(FooterControl(FActiveFooterControl)))
                b->Click();
        FFooterPressed = false;
        return;
    }
    if (FActivePart == pwpBody) {
        const TPoint p = WindowToBody(X, Y);
        BodyMouseUp(Button, Shift, p.X, p.Y);
    }
}

bool TtvxPopupWindow::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    // The wheel position arrives in screen coordinates; outside the body the wheel is left
    // unhandled.
    const TPoint p = ScreenToClient(MousePos);
    UpdateActivePart(p.X, p.Y);
    if (FActivePart != pwpBody)
        return false;
    const TPoint b = WindowToBody(p.X, p.Y);
    return BodyMouseWheel(Shift, WheelDelta, b.X, b.Y);
}

void TtvxPopupWindow::DblClick()
{
    if (FActivePart == pwpBody) {
        const TPoint p = WindowToBody(FLastMouse.X, FLastMouse.Y);
        BodyDblClick(p.X, p.Y);
    }
}

void TtvxPopupWindow::KeyDown(quint16 &Key, TShiftState)
{
    // Escape closes with Cancel set; other keys do nothing here.
    if (Key == VK::ESCAPE)
        CloseUp(true);
}

void TtvxPopupWindow::DoContextPopup(TPoint MousePos, bool &Handled)
{
    // The point (-1,-1) is passed on without hit-testing, so the body decides where the menu
    // appears.
    if (MousePos.X == -1 && MousePos.Y == -1) {
        BodyContextPopup(-1, -1, Handled);
        return;
    }
    int control = -1;
    // Outside the body, Handled is left as it came.
    if (HitTest(MousePos.X, MousePos.Y, control) != pwpBody)
        return;
    const TPoint p = WindowToBody(MousePos.X, MousePos.Y);
    BodyContextPopup(p.X, p.Y, Handled);
}

void TtvxPopupWindow::MouseLeave()
{
    if (FActivePart == pwpBody)
        BodyMouseLeave();
    if (FActivePart == pwpFooterControl || FActivePart == pwpFooter)
        InvalidateFooter();
    FActivePart = pwpNone;
    FActiveFooterControl = -1;
}

bool TtvxPopupWindow::GetHint(TPoint P, QString &Hint, TRect &CursorRect, int &MaxWidth)
{
    int control = -1;
    const TtvxPopupWindowPart part = HitTest(P.X, P.Y, control);
    // Hints may be as wide as the popup.
    MaxWidth = width();
    if (part == pwpFooterControl) {
        Hint = FooterControl(control)->Hint();
        CursorRect = FooterControlRect(control);
    } else if (part == pwpBody) {
        const TPoint b = WindowToBody(P.X, P.Y);
        BodyGetHint(b.X, b.Y, CursorRect, Hint);
        // The body gives its rectangle in body coordinates, which are shifted here to window
        // coordinates.
        CursorRect = CursorRect.Offset(GetBorderWidth(), GetBorderWidth());
    }
    // Only a non-empty hint counts, so the frame and the bare footer never show one.
    return !Hint.isEmpty();
}

void TtvxPopupWindow::Resized()
{
    if (FScrollBar) {
        const int b = GetBorderWidth();
        const TRect body = BodyRect();
        const int w = FScrollBar->sizeHint().width();
        // The bar hugs the right border at its hinted width and is as tall as the body, so it
        // stops above the footer. Width 180, border 1 and a hint of 16 put it at x = 163.
        FScrollBar->SetBounds(width() - b - w, b, w, body.Height());
    }
    update();
}
