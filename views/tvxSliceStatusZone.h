#pragma once
// The status bar of the slice grid: the active top-N rules, the aggregates of the selected
// cells (laid out right to left in slots that never shrink) and the zoom button.

#include "views/tvxSliceGridZone.h"

#include "engine/tvxFormats.h"
#include "slice/tvxSliceTypes.h"

#include <QPointer>

#include <array>
#include <memory>
#include <vector>

class TtvxPopupWindow;
class TtvxTopNPopup;

enum TtvxSliceStatusZoneClientPart { szpNone, szpTopN, szpScaleButton, szpLessScale, szpSlider, szpMoreScale };

class TtvxSliceStatusZone : public TtvxSliceGridZone {
public:
    explicit TtvxSliceStatusZone(TZoneContainer *AOwner);
    ~TtvxSliceStatusZone() override;

    TtvxSetAgrFunc ArgFuncs() const { return FAgrFuncs; }
    void SetArgFuncs(TtvxSetAgrFunc Value);
    bool HasScale() const { return FHasScale; }
    void SetHasScale(bool Value);
    bool HasScaleSlider() const { return FHasScaleSlider; }
    void SetHasScaleSlider(bool Value);
    void FullUpdate() { Update(); }
    int CurrentSection() const { return FCurrentSection; }
    TtvxSliceStatusZoneClientPart ActiveClientPart() const { return FActiveClientPart; }

    int SectionCount() const { return FHasScale || FHasScaleSlider ? 3 : 2; }
    // The section rectangles for the current client width (client coordinates).
    std::vector<TRect> SectionRects() const;
    // The texts of the aggregate section, first the rightmost.
    QStringList AggregateTexts() const;
    QString TopNText() const;
    void RepaintAggregates();

    void ClientPaint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;
    std::unique_ptr<TPopupMenu> CreatePopupMenu() override;
    void PreparePopupMenu();
    void ContextPopup(int X, int Y, bool &Handled) override;

    // The open top-N list, or nullptr.
    TtvxPopupWindow *PopupWindow() const { return FPopupWindow; }
    // Opens the list of top-N rules above the button (nothing while one is open).
    void ShowTopNPopup();
    // Replaces the scale dialog that a click on the scale button opens.
    std::function<void(TtvxSliceStatusZone *Sender)> OnScaleClick;

private:
    void HitTestAt(TPoint AClientPoint);
    void InvalidateSection(int ASection);
    void DrawTopN(const TRect &ARect);
    void DrawAggregates(const TRect &ARect);
    void DrawZoom(const TRect &ARect);
    TtvxThemeState ButtonState(TtvxSliceStatusZoneClientPart APart) const;
    // A rule whose row was checked or unchecked in the list switches on or off.
    void ApplyTopNChecks(TtvxTopNPopup *APopup);

    std::array<int, 6> FFuncWidth{};   // widest text so far per function af_None .. af_Avg
    std::vector<TRect> FSectionRects;  // of the last paint
    TtvxSetAgrFunc FAgrFuncs{af_Sum, af_Count, af_Avg};
    std::unique_ptr<TtvxFormat> FFormat;  // the aggregates' number format
    bool FHasScaleSlider = false;
    bool FHasScale = true;
    int FCurrentSection = -1;
    TtvxSliceStatusZoneClientPart FActiveClientPart = szpNone;
    bool FLeftButtonDown = false;
    QPointer<TtvxPopupWindow> FPopupWindow; // the open top-N list; it frees itself
};
