#pragma once
// A windowed control with a classic desktop API over QWidget: Qt's paint, mouse,
// wheel, key, context-menu, hint, leave and font events arrive as the virtuals the
// views override (Paint, MouseDown, KeyDown...), with the platform's key codes and
// shift state, and a canvas that paints with the platform's conventions.

#include "platform/graphics/Canvas.h"
#include "platform/rtl/Component.h"

#include <QWidget>
#include <memory>

class TDragObject;

// Shift state as the platform's set of flags.
enum TShiftFlag : quint16 {
    ssShift = 0x1, ssAlt = 0x2, ssCtrl = 0x4, ssLeft = 0x8, ssRight = 0x10, ssMiddle = 0x20, ssDouble = 0x40
};
using TShiftState = quint16;
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Virtual key codes (the platform's numbering).
namespace VK {
constexpr quint16 BACK = 0x08, TAB = 0x09, RETURN = 0x0D, SHIFT = 0x10, CONTROL = 0x11, MENU = 0x12,
                  ESCAPE = 0x1B, SPACE = 0x20, PRIOR = 0x21, NEXT = 0x22, END = 0x23, HOME = 0x24,
                  LEFT = 0x25, UP = 0x26, RIGHT = 0x27, DOWN = 0x28, INSERT = 0x2D, DELETE_ = 0x2E,
                  APPS = 0x5D, F1 = 0x70;
}
quint16 QtKeyToVirtualKey(int qtKey);
TShiftState ShiftStateFrom(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton);

// Cursor numbers of the platform.
using TCursor = int;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6,
                  crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11,
                  crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15, crMultiDrag = -16,
                  crNo = -18, crHandPoint = -21, crSizeAll = -22;
QCursor CursorFor(TCursor cursor);
// Program cursors drawn in code, registered under positive numbers.
void RegisterCursor(TCursor id, const QCursor &cursor);

enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

class TCustomControl : public QWidget, public TComponent {
    Q_OBJECT
public:
    explicit TCustomControl(QWidget *parent = nullptr, TComponent *owner = nullptr);
    ~TCustomControl() override;

    // The canvas paints while Paint runs; outside it only measures with the control's font.
    TCanvas &Canvas() { return *FCanvas; }
    TFont &Font() { return FFont; }
    bool HandleAllocated() const { return true; }

    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor c);

    bool MouseCapture() const { return FCapture; }
    void SetMouseCapture(bool v);

    // The platform's Invalidate of a part (Erase is kept for the callers' sake).
    void InvalidateRect(const TRect &r, bool erase);
    void Invalidate() { update(); }

    TRect ClientRect() const { return TRect(0, 0, width(), height()); }
    TPoint ScreenToClient(TPoint p) const;
    TPoint ClientToScreen(TPoint p) const;

    // Drags of the in-process drag manager.
    void BeginDrag(bool immediate, TDragObject *dragObject);
    virtual void DragOver(TObject *source, int x, int y, TDragState state, bool &accept) { accept = false; }
    virtual void DragDrop(TObject *source, int x, int y) {}
    virtual void DoEndDrag(TObject *target, int x, int y) {}

    // Hint: text and the rectangle (client coordinates) in which it stays valid; False: no hint.
    virtual bool GetHint(TPoint p, QString &hint, TRect &cursorRect, int &maxWidth) { return false; }

protected:
    // --- the platform's virtuals ---
    virtual void Paint() {}
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y) {}
    virtual void MouseMove(TShiftState shift, int x, int y) {}
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y) {}
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) { return false; }
    virtual void DblClick() {}
    virtual void KeyDown(quint16 &key, TShiftState shift) {}
    virtual void KeyUp(quint16 &key, TShiftState shift) {}
    // MousePos (-1, -1) when the menu was asked for from the keyboard.
    virtual void DoContextPopup(TPoint mousePos, bool &handled) {}
    virtual void MouseLeave() {}
    virtual void FontChanged() {}
    virtual void Resized() {}

    // --- Qt events ---
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool event(QEvent *e) override;

private:
    std::unique_ptr<TCanvas> FCanvas;
    TFont FFont;
    TCursor FCursor = crDefault;
    bool FCapture = false;
    QPoint FMouseGlobal;  // screen position of the last mouse press or move: where a drag begins
};

TMouseButton MouseButtonFrom(Qt::MouseButton b);
