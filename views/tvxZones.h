#pragma once
// Zones: rectangular regions inside one control (caption strip, headers, data cells,
// status bar), each with a frame, an optional header with a collapse sign, optional
// scroller buttons and a client area. The container paints them in list order, finds
// the zone under the mouse, routes input to it in zone coordinates and runs the
// interactive resizing of a zone edge with a rubber line.

#include "views/tvxCustomControl.h"
#include "platform/widgets/Menus.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TZoneContainer;

enum TZoneOption : quint8 { zoShowHeader = 1, zoCollapsable = 2, zoScrollable = 4 };
using TZoneOptions = quint8;
enum TZonePart {
    zpNone, zpLeftFrame, zpTopFrame, zpRightFrame, zpBottomFrame, zpHeader, zpExpandSign, zpLeftScroller,
    zpRightScroller, zpBody
};
enum TZoneScroller : quint8 { zsLeft = 1, zsRight = 2 };
using TZoneScrollers = quint8;
enum TSizingType { stHorzSizing, stVertSizing };

class TZone;

// The state of one interactive resize.
struct TSizingInfo {
    TZone *ActiveZone = nullptr;  // nil when no resize runs
    TZonePart ActivePart = zpNone;
    TSizingType SizingType = stHorzSizing;
    TPoint StartPoint;  // zone coordinates
    TPoint CurPoint;
    TPoint DrawStart;   // ends of the rubber line, zone-client coordinates
    TPoint DrawStop;
    bool ResizeSibling = false;  // Ctrl held at release
    intptr_t Data = -1;          // for the zone's own use
};

using TZoneClass = TZone *(*)(TZoneContainer *AOwner);
template <class T>
TZone *MakeZone(TZoneContainer *AOwner) { return new T(AOwner); }

using TZoneContextPopupEvent = std::function<void(TZoneContainer *Sender, TZone *AZone, int X, int Y, bool &Handled)>;
using TZoneCreatePopupMenuEvent = std::function<void(TZoneContainer *Sender, TZone *AZone, TPopupMenu *PopupMenu)>;

class TZone : public TPersistent {
public:
    explicit TZone(TZoneContainer *AOwner);
    ~TZone() override;

    TZoneContainer *Owner() const { return FOwner; }
    TRect BoundingRect() const { return FBoundingRect; }
    void SetBoundingRectValue(const TRect &Value) { SetBoundingRect(Value); }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    TRect ClientBounds() const;
    TRect ClientRect() const;
    int ClientHeight() const { return ClientBounds().Height(); }
    int ClientWidth() const { return ClientBounds().Width(); }
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool Value);
    TRect FrameRect() const { return GetFrameRect(); }
    int Height() const { return FBoundingRect.Height(); }
    int Width() const { return FBoundingRect.Width(); }
    int Left() const { return FBoundingRect.Left; }
    int Top() const { return FBoundingRect.Top; }
    void SetLeft(int Value);
    void SetTop(int Value);
    void SetWidth(int Value);
    void SetHeight(int Value);
    TZoneOptions Options() const { return FOptions; }
    void SetOptions(TZoneOptions Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    TZonePart ActivePart() const { return FActivePart; }
    TRect SavedBounds() const { return FSavedBounds; }

    // --- virtual operations ---
    virtual void SetActivePart(TZonePart APart);
    virtual void SetBoundingRect(const TRect &Value);
    virtual TPoint GetFrameWidth() const { return TPoint(3, 3); }
    virtual TPoint GetHeaderSize() const { return TPoint(15, 15); }
    virtual TRect GetFrameRect() const;
    virtual TRect GetExpandSignRect(const TRect &AHeaderRect) const;
    virtual TZonePart HitTest(TPoint P) const;
    virtual void UpdateCursor();
    virtual bool CanSize(TZonePart APart) const { return false; }
    virtual void GetHintInfo(TPoint P, QString &HintStr, TRect &HintRect);
    virtual int GetScrollerWidth(TZoneScroller AScroller) const { return 10; }
    virtual TZoneScrollers GetEnabledScrollers() const { return 0; }
    virtual void Scroll(TZoneScroller AScroller);
    virtual void DrawFrame();
    virtual void DrawHeader(const TRect &ARect);
    virtual void DrawScrollers();
    virtual void DrawScroller(const TRect &ARect, TZoneScroller AScroller, bool AEnabled);
    virtual void NonClientPaint();
    virtual void ClientPaint();
    virtual void MouseEnter() {}
    virtual void MouseLeave();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual bool MouseWheel(TShiftState Shift, int WheelDelta, int X, int Y);
    virtual void DblClick(int X, int Y) {}
    virtual std::unique_ptr<TPopupMenu> CreatePopupMenu();
    virtual void ContextPopup(int X, int Y, bool &Handled) {}
    virtual void BeginSizing(TSizingInfo &Info) {}
    virtual void Sizing(TSizingInfo &Info) {}
    virtual void EndSizing(TSizingInfo &Info) {}
    virtual void GetSizingLine(TSizingInfo &Info);
    virtual void KeyDown(quint16 &Key, TShiftState Shift) {}
    virtual void KeyUp(quint16 &Key, TShiftState Shift) {}
    virtual void Invalidate(bool Erase, const TRect *ARect, bool Client);
    virtual void Paint();
    virtual void Update();

    // --- helpers ---
    TCanvas &Canvas() const;
    void CaptureMouse();
    void ReleaseMouse();
    bool IsCaptured() const;
    // The header in zone coordinates; its bottom is one less for the hit test.
    TRect GetHeaderRect(bool AForHitTest = false) const;
    TRect GetScrollerRect(TZoneScroller AScroller) const;
    TPoint ZoneToClient(TPoint P) const;
    TPoint ClientToZone(TPoint P) const;
    TPoint ZoneToScreen(TPoint P) const;
    TPoint ClientToScreen(TPoint P) const;
    TPopupMenu *GetPopupMenu();
    int IndexOfOwnMenuItem(TObject *Item) const;

protected:
    TZoneOptions FOptions = 0;
    TZoneContainer *FOwner;  // not owned
    TRect FBoundingRect;     // container coordinates
    TRect FSavedBounds;      // the expanded bounds while collapsed; empty otherwise
    bool FExpanded = true;
    QString FCaption;
    TZonePart FActivePart = zpNone;
    bool FVisible = true;
    std::unique_ptr<TPopupMenu> FPopupMenu;  // created on first use
    std::vector<TMenuItem *> FOwnMenuItems;  // entries the zone itself put into its menu

private:
    bool FInUpdate = false;
};

// The zones of a container, owned, in painting order.
class TZoneList {
public:
    explicit TZoneList(TZoneContainer *AOwner) : FOwner(AOwner) {}
    TZone *AddZone(TZoneClass AZoneClass = nullptr);
    int Count() const { return int(FZones.size()); }
    TZone *GetZone(int Index) const { return FZones[size_t(Index)].get(); }
    TZone *operator[](int Index) const { return GetZone(Index); }
    void Delete(int Index);
    int IndexOf(const TZone *AZone) const;
    TZone *GetZoneAt(int X, int Y) const;
    QRegion GetBoundingRgn() const;
    void Paint();
    void Update();

private:
    TZoneContainer *FOwner;
    std::vector<std::unique_ptr<TZone>> FZones;
};

class TZoneContainer : public TtvxCustomControl {
    Q_OBJECT
public:
    explicit TZoneContainer(QWidget *AParent = nullptr, TComponent *AOwner = nullptr);
    ~TZoneContainer() override;

    TZoneList &Zones() { return *FZones; }
    TZone *LastMouseZone() const { return FLastMouseZone; }
    TZone *KeyBoardZone() const { return FKeyBoardZone; }
    void SetKeyBoardZone(TZone *AZone) { FKeyBoardZone = AZone; }
    TZone *CaptureZone() const { return FCaptureZone; }
    const TSizingInfo &Sizing() const { return FSizing; }

    virtual TZoneClass ZoneClass() const { return &MakeZone<TZone>; }
    virtual void PaintBackground();
    virtual void AfterPaint() {}
    virtual void ZoneContextPopup(TZone *AZone, int X, int Y, bool &Handled);
    virtual void ZoneCreatePopupMenu(TZone *AZone, TPopupMenu *PopupMenu);
    virtual void ZoneChanged(TZone *AZone) {}

    void StartSizing(TZone *AZone, TSizingType ASizingType, TPoint APoint);
    void StopSizing();
    // Starts a drag of the zone under the mouse, which keeps the mouse meanwhile.
    void BeginZoneDrag(TDragObject *ADragObject);

    TZoneContextPopupEvent OnZoneContextPopup;
    TZoneCreatePopupMenuEvent OnZoneCreatePopupMenu;

protected:
    friend class TZone;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void DblClick() override;
    void KeyDown(quint16 &Key, TShiftState Shift) override;
    void KeyUp(quint16 &Key, TShiftState Shift) override;
    void DoContextPopup(TPoint MousePos, bool &Handled) override;
    void MouseLeave() override;
    bool GetHint(TPoint P, QString &Hint, TRect &CursorRect, int &MaxWidth) override;
    void Resized() override;
    bool focusNextPrevChild(bool) override { return false; }  // the arrow and tab keys stay here

    void UpdateMouseZone(int X, int Y);
    void SetMouseZone(TZone *AZone);
    void InvalidateSizingLine();

    std::unique_ptr<TZoneList> FZones;
    TZone *FKeyBoardZone = nullptr;
    TZone *FCaptureZone = nullptr;
    TZone *FLastMouseZone = nullptr;
    TSizingInfo FSizing;
    TPoint FLastMousePos;  // where the last mouse event happened, for the double click
};
