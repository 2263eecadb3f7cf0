/*
 * Maps Qt's widget events onto the platform's control virtuals. Key codes, modifiers and buttons
 * become the platform's virtual keys and shift flags. Cursor numbers become QCursors, with
 * program-registered cursors taking precedence. Each Qt event handler calls the matching virtual
 * with client coordinates. Each control registers with the drag manager when created and leaves it
 * when destroyed. It also records the last pressed or moved mouse position, where a drag started
 * by BeginDrag begins.
 */
#include "platform/widgets/Controls.h"

#include "platform/widgets/DragManager.h"

#include "platform/rtl/ProcessObjects.h"

#include <QContextMenuEvent>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

// --- keys and shift state ---

quint16 QtKeyToVirtualKey(int k)
{
    // Letters and digits keep their ASCII codes: Key_C gives 0x43 and Key_7 gives 0x37.
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return quint16('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return quint16('0' + (k - Qt::Key_0));
    // Function keys count from F1: Key_F3 gives 0x70 + 2 = 0x72.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return quint16(VK::F1 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace: return VK::BACK;
    case Qt::Key_Tab: return VK::TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK::RETURN;
    case Qt::Key_Shift: return VK::SHIFT;
    case Qt::Key_Control: return VK::CONTROL;
    case Qt::Key_Alt: return VK::MENU;
    case Qt::Key_Escape: return VK::ESCAPE;
    case Qt::Key_Space: return VK::SPACE;
    case Qt::Key_PageUp: return VK::PRIOR;
    case Qt::Key_PageDown: return VK::NEXT;
    case Qt::Key_End: return VK::END;
    case Qt::Key_Home: return VK::HOME;
    case Qt::Key_Left: return VK::LEFT;
    case Qt::Key_Up: return VK::UP;
    case Qt::Key_Right: return VK::RIGHT;
    case Qt::Key_Down: return VK::DOWN;
    case Qt::Key_Insert: return VK::INSERT;
    case Qt::Key_Delete: return VK::DELETE_;
    case Qt::Key_Menu: return VK::APPS;
    // 0 marks a key without a platform code; the key handlers pass such keys on to QWidget.
    default: return 0;
    }
}

TShiftState ShiftStateFrom(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    // For example, Ctrl with the left button held gives ssCtrl | ssLeft = 0x4 | 0x8 = 0xC.
    TShiftState s = 0;
    if (mods & Qt::ShiftModifier)
        s |= ssShift;
    if (mods & Qt::ControlModifier)
        s |= ssCtrl;
    if (mods & Qt::AltModifier)
        s |= ssAlt;
    if (buttons & Qt::LeftButton)
        s |= ssLeft;
    if (buttons & Qt::RightButton)
        s |= ssRight;
    if (buttons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

TMouseButton MouseButtonFrom(Qt::MouseButton b)
{
    if (b == Qt::RightButton)
        return mbRight;
    if (b == Qt::MiddleButton)
        return mbMiddle;
    // Any other button, including extra ones, counts as the left.
    return mbLeft;
}

// --- cursors ---

namespace {
// The cursors the program registered, by number.
struct TProgramCursors {
    QHash<int, QCursor> FCursors;
};

QHash<int, QCursor> &programCursors()
{
    // The table is fetched from TProcessObjects by its type on each call.
    return TProcessObjects::Get<TProgramCursors>().FCursors;
}
} // namespace

void RegisterCursor(TCursor id, const QCursor &cursor)
{
    programCursors().insert(id, cursor);
}

QCursor CursorFor(TCursor c)
{
    // A registered number is looked up first, so registering a built-in number replaces its
    // standard cursor.
    const auto it = programCursors().constFind(c);
    if (it != programCursors().constEnd())
        return *it;
    switch (c) {
    case crNone: return QCursor(Qt::BlankCursor);
    case crCross: return QCursor(Qt::CrossCursor);
    case crIBeam: return QCursor(Qt::IBeamCursor);
    case crSizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS: return QCursor(Qt::SizeVerCursor);
    case crSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case crSizeWE: return QCursor(Qt::SizeHorCursor);
    case crUpArrow: return QCursor(Qt::UpArrowCursor);
    case crHourGlass: return QCursor(Qt::WaitCursor);
    case crDrag:
    case crMultiDrag: return QCursor(Qt::DragMoveCursor);
    case crNoDrop:
    case crNo: return QCursor(Qt::ForbiddenCursor);
    case crHSplit: return QCursor(Qt::SplitHCursor);
    case crVSplit: return QCursor(Qt::SplitVCursor);
    case crHandPoint: return QCursor(Qt::PointingHandCursor);
    case crSizeAll: return QCursor(Qt::SizeAllCursor);
    // crDefault, crArrow and any unregistered number fall back to the arrow.
    default: return QCursor(Qt::ArrowCursor);
    }
}

// --- control ---

TCustomControl::TCustomControl(QWidget *parent, TComponent *owner)
    : QWidget(parent), TComponent(owner), FCanvas(std::make_unique<TCanvas>())
{
    // Moves are reported to MouseMove even with no button held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the background before painting, so Paint must cover the whole area it is
    // asked to draw.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Each font change is copied into the canvas before FontChanged runs, so the handler measures
    // with the new font.
    FFont.OnChange = [this](TFont *) {
        FCanvas->Font().Assign(FFont);
        FontChanged();
    };
    // The canvas needs the starting font too, since OnChange fires only on later changes.
    FCanvas->Font().Assign(FFont);
    // Registration lets the drag manager hit-test this control.
    DragManager().ControlCreated(this);
}

TCustomControl::~TCustomControl()
{
    // Watchers of this control must hear of its end while it is still whole.
    BeforeDestruction();
    // A control freed after the process objects has no drag manager to leave.
    if (TDragManager *manager = TProcessObjects::Find<TDragManager>())
        manager->ControlDestroyed(this);
}

void TCustomControl::SetCursor(TCursor c)
{
    // Setting the same number does nothing and does not rebuild the QCursor.
    if (c == FCursor)
        return;
    FCursor = c;
    setCursor(CursorFor(c));
}

void TCustomControl::SetMouseCapture(bool v)
{
    if (v == FCapture)
        return;
    FCapture = v;
    // Qt already sends moves to the pressed widget; the flag is what the views read.
}

void TCustomControl::InvalidateRect(const TRect &r, bool)
{
    // An empty rectangle requests no repaint, and the erase flag has no effect.
    if (!r.IsEmpty())
        update(r.ToQRect());
}

TPoint TCustomControl::ScreenToClient(TPoint p) const
{
    return TPoint::FromQPoint(mapFromGlobal(p.ToQPoint()));
}

TPoint TCustomControl::ClientToScreen(TPoint p) const
{
    return TPoint::FromQPoint(mapToGlobal(p.ToQPoint()));
}

void TCustomControl::BeginDrag(bool immediate, TDragObject *dragObject)
{
    DragManager().BeginDrag(this, dragObject, immediate, FMouseGlobal);
}

void TCustomControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The painter exists only during this event, so the canvas is given it just for Paint and
    // detached afterwards.
    FCanvas->SetPainter(&painter);
    Paint();
    FCanvas->SetPainter(nullptr);
}

void TCustomControl::mousePressEvent(QMouseEvent *e)
{
    // Kept for BeginDrag, which starts the drag at this screen point.
    FMouseGlobal = e->globalPosition().toPoint();
    const QPoint p = e->position().toPoint();
    MouseDown(MouseButtonFrom(e->button()), ShiftStateFrom(e->modifiers(), e->buttons()), p.x(), p.y());
}

void TCustomControl::mouseMoveEvent(QMouseEvent *e)
{
    FMouseGlobal = e->globalPosition().toPoint();
    const QPoint p = e->position().toPoint();
    MouseMove(ShiftStateFrom(e->modifiers(), e->buttons()), p.x(), p.y());
}

void TCustomControl::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    // A release does not update the stored position; only a press or a move does.
    MouseUp(MouseButtonFrom(e->button()), ShiftStateFrom(e->modifiers(), e->buttons()), p.x(), p.y());
}

void TCustomControl::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The platform's order: the double click first, then a mouse down marked double.
    const QPoint p = e->position().toPoint();
    // Only the left button raises DblClick, but every button gets the mouse down marked double.
    if (e->button() == Qt::LeftButton)
        DblClick();
    MouseDown(MouseButtonFrom(e->button()), ShiftStateFrom(e->modifiers(), e->buttons()) | ssDouble, p.x(), p.y());
}

void TCustomControl::wheelEvent(QWheelEvent *e)
{
    const QPoint global = e->globalPosition().toPoint();
    // angleDelta is in eighths of a degree, usually 120 per notch. An unhandled wheel is ignored,
    // so Qt passes it to the parent.
    if (DoMouseWheel(ShiftStateFrom(e->modifiers(), e->buttons()), e->angleDelta().y(), TPoint::FromQPoint(global)))
        e->accept();
    else
        e->ignore();
}

void TCustomControl::keyPressEvent(QKeyEvent *e)
{
    quint16 key = QtKeyToVirtualKey(e->key());
    if (key == 0) {
        // Keys without a platform code get Qt's default handling.
        QWidget::keyPressEvent(e);
        return;
    }
    KeyDown(key, ShiftStateFrom(e->modifiers()));
    // An Escape the control left alone (KeyDown did not clear it) goes on to
    // its window, so that a dialog closes on it as with any other control.
    if (key == VK::ESCAPE)
        e->ignore();
}

void TCustomControl::keyReleaseEvent(QKeyEvent *e)
{
    quint16 key = QtKeyToVirtualKey(e->key());
    if (key == 0) {
        QWidget::keyReleaseEvent(e);
        return;
    }
    KeyUp(key, ShiftStateFrom(e->modifiers()));
}

void TCustomControl::contextMenuEvent(QContextMenuEvent *e)
{
    bool handled = false;
    // A keyboard request gives (-1, -1) in place of a position.
    const TPoint p = e->reason() == QContextMenuEvent::Keyboard ? TPoint(-1, -1) : TPoint::FromQPoint(e->pos());
    DoContextPopup(p, handled);
    // An unhandled request stays unaccepted, so Qt offers it to the parent.
    e->setAccepted(handled);
}

void TCustomControl::leaveEvent(QEvent *)
{
    MouseLeave();
}

void TCustomControl::resizeEvent(QResizeEvent *)
{
    Resized();
}

bool TCustomControl::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        QString text;
        TRect cursorRect;
        int maxWidth = 0;
        // A hint with empty text counts as none. The tooltip stays only while the cursor is inside
        // cursorRect.
        if (GetHint(TPoint::FromQPoint(he->pos()), text, cursorRect, maxWidth) && !text.isEmpty())
            QToolTip::showText(he->globalPos(), text, this, cursorRect.ToQRect());
        else
            QToolTip::hideText();
        // Tooltip events are always consumed here, whether a tip is shown or not.
        return true;
    }
    if (e->type() == QEvent::FontChange) {
        // Qt's own font change is also reported through FontChanged, besides changes to FFont, and
        // the event still goes on to QWidget.
        FontChanged();
    }
    return QWidget::event(e);
}
