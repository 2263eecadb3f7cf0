#pragma once
// The drop-down panel shared by the value filters, the measures list, the field lists,
// the top-N list and the image picker: a borderless top-level popup with a one-pixel
// frame, an optional footer of small image buttons, an optional size grip and an
// optional vertical scroll bar. The body's mouse goes to virtuals of the concrete popups.
// Showing is deferred to the event loop; Escape closes with Cancel, a press outside or
// losing activation closes accepting; every close frees the popup later and tells its
// owner through OnDestroy.

#include "views/tvxGridPainter.h"
#include "views/tvxGridStyles.h"

#include "platform/widgets/Controls.h"
#include "platform/widgets/ScrollBar.h"

#include <functional>
#include <memory>
#include <vector>

enum TtvxPopupWindowOption : quint8 { pwoShowFooter = 1, pwoAllowResize = 2, pwoVertScroll = 4 };
using TtvxPopupWindowOptions = quint8;
enum TtvxPopupWindowPart { pwpNone, pwpFrame, pwpFooter, pwpResizeCorner, pwpFooterControl, pwpBody };

class TtvxPopupWindow;

// A control of the footer.
class TtvxPopupControl : public TObject {
public:
    explicit TtvxPopupControl(TtvxPopupWindow *AOwner) : FOwner(AOwner) {}
    TtvxPopupWindow *Owner() const { return FOwner; }
    TCursor Cursor() const { return FCursor; }
    QString Hint() const { return FHint; }
    void SetHint(const QString &Value) { FHint = Value; }
    bool AnchorToLeft() const { return FAnchorToLeft; }
    void SetAnchorToLeft(bool Value) { FAnchorToLeft = Value; }
    virtual void Paint(TCanvas &ACanvas, const TRect &ARect, bool AHot) = 0;

protected:
    TtvxPopupWindow *FOwner;  // not owned
    TCursor FCursor = crDefault;
    QString FHint;
    bool FAnchorToLeft = true;
};

// A footer button showing an image of the popup-utility images.
class TtvxPopupButton : public TtvxPopupControl {
public:
    explicit TtvxPopupButton(TtvxPopupWindow *AOwner) : TtvxPopupControl(AOwner) { FCursor = crHandPoint; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { FImageIndex = Value; }
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    void Click()
    {
        if (OnClick)
            OnClick(this);
    }
    void Paint(TCanvas &ACanvas, const TRect &ARect, bool AHot) override;

    std::function<void(TtvxPopupButton *Sender)> OnClick;

private:
    int FImageIndex = -1;
    bool FDown = false;
};

class TtvxPopupWindow : public TCustomControl, public ItvxThemeStylesOwner {
    Q_OBJECT
public:
    // AParent only ties the popup's lifetime to a window; it is shown as a top-level popup.
    explicit TtvxPopupWindow(QWidget *AParent = nullptr);
    ~TtvxPopupWindow() override;

    TtvxPopupWindowOptions Options() const { return FOptions; }
    void SetOptions(TtvxPopupWindowOptions Value);
    TtvxCustomGridPainter *Painter() const { return FPainter.get(); }
    TtvxPaintStyle PaintStyle() const { return FPainter->GetPaintStyle(); }
    void SetPaintStyle(TtvxPaintStyle Value);
    TtvxPopupStyles *Styles() const { return FStyles.get(); }
    void SetStyles(const TtvxPopupStyles *Value);
    TScrollBar *ScrollBar() const { return FScrollBar.get(); }
    TtvxPopupWindowPart ActivePart() const { return FActivePart; }
    bool ClosedUp() const { return FClosedUp; }

    // --- geometry (window coordinates) ---
    virtual int GetBorderWidth() const { return 1; }
    int FooterHeight() const { return (FOptions & pwoShowFooter) ? 21 : 0; }
    TRect BodyRect() const;
    TRect FooterRect() const;
    TRect SizeGripRect() const;
    int FooterControlCount() const { return int(FFooterControls.size()); }
    TtvxPopupControl *FooterControl(int AIndex) const { return FFooterControls[size_t(AIndex)].get(); }
    TRect FooterControlRect(int AIndex) const;
    int FooterMinWidth() const;

    // --- the footer ---
    TtvxPopupButton *AddFooterButton(int AImageIndex, const QString &AHint, bool AAnchorToLeft,
                                     std::function<void(TtvxPopupButton *)> AOnClick);
    void ClearFooter();
    void InvalidateFooter();

    // --- virtual operations ---
    virtual void OptionsChanged() {}
    virtual void InvalidateBodyRect(const TRect &ARect, bool AErase);
    virtual TtvxPopupWindowPart HitTest(int X, int Y, int &AFooterControl) const;
    virtual void BodyMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {}
    virtual void BodyMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {}
    virtual void BodyMouseMove(TShiftState Shift, int X, int Y) {}
    virtual bool BodyMouseWheel(TShiftState Shift, int WheelDelta, int X, int Y) { return false; }
    virtual void BodyMouseLeave() {}
    virtual void BodyDblClick(int X, int Y) {}
    virtual void BodyContextPopup(int X, int Y, bool &Handled) { Handled = false; }
    virtual void BodyGetHint(int X, int Y, TRect &ARect, QString &AText) {}
    virtual void ScrollBarChange();
    virtual void ScrollBarScroll(TScrollCode ACode, int &APos) {}
    virtual void SetScrollParams(int APosition, int ALargeChange, int ASmallChange, int AMax, int AMin);
    virtual void SetScrollPosition(int AValue);
    virtual int GetScrollParam(int AKind) const;
    virtual void PaintBorder();
    virtual void PaintBody();
    virtual void PaintFooter();
    // Shows the popup at a screen point once the event loop runs again.
    virtual void PopupAt(TPoint P);
    virtual void CloseUp(bool Cancel);

    // Raised while the popup is destroyed: owners read results and forget it.
    std::function<void(TtvxPopupWindow *Sender)> OnDestroy;

    // ItvxThemeStylesOwner
    const TFont &StylesOwnerFont() const override { return const_cast<TtvxPopupWindow *>(this)->Font(); }
    void StylesOwnerInvalidate() override { update(); }

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void DblClick() override;
    void KeyDown(quint16 &Key, TShiftState Shift) override;
    void DoContextPopup(TPoint MousePos, bool &Handled) override;
    void MouseLeave() override;
    bool GetHint(TPoint P, QString &Hint, TRect &CursorRect, int &MaxWidth) override;
    void Resized() override;
    void mousePressEvent(QMouseEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool event(QEvent *e) override;
    void RaiseOnDestroy();

    void UpdateActivePart(int X, int Y);
    TPoint WindowToBody(int X, int Y) const { return TPoint(X - GetBorderWidth(), Y - GetBorderWidth()); }

    std::unique_ptr<TtvxCustomGridPainter> FPainter;
    TtvxPopupWindowOptions FOptions = 0;
    TtvxPopupWindowPart FActivePart = pwpNone;
    bool FInResize = false;
    TPoint FStartMousePos;  // screen coordinates
    TSize FStartSize;
    std::unique_ptr<TScrollBar> FScrollBar; // shown on the popup (its Qt parent); exists with pwoVertScroll
    std::unique_ptr<TtvxPopupStyles> FStyles;
    std::vector<std::unique_ptr<TtvxPopupControl>> FFooterControls;  // in creation order
    int FActiveFooterControl = -1;
    bool FFooterPressed = false;  // the left button went down on the active footer control
    bool FClosedUp = false;       // CloseUp ran; the popup is on its way out
    TPoint FLastMouse;            // window coordinates of the last mouse event
};
