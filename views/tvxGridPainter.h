/*
 * Declares the painter interface through which grids and popups draw their cells, headers,
 * buttons, scroll arrows, checks and status panes. TtvxCustomPainter is the polymorphic root that
 * reports a paint style. TtvxCustomGridPainter adds the drawing and measuring operations: eight
 * are pure virtual, so each concrete look must supply them, and the rest have overridable
 * defaults. Small enums and quint8 or quint32 bit sets describe the state, direction, options and
 * cell properties each call takes. A std::function hook type lets a caller of DrawDataCell reach
 * into the drawing of a data cell.
 */
#pragma once
// The grid painter: every drawing operation of the grids and popups goes through one,
// so that a grid can look standard, flat or themed. This base holds the operations all
// looks share; the looks (tvxPainterLooks.h) supply the rest.

#include "engine/tvxThemeStyle.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphUtil.h"
#include "platform/graphics/ImageList.h"

#include <QRegion>
#include <array>
#include <functional>
#include <memory>

// The look a painter reports through GetPaintStyle; the root painter reports psDefault.
enum TtvxPaintStyle { psDefault, psStandard, psFlat, psXP };
// The interaction state passed to most Draw methods, for example tsHot for the cell under the
// mouse in the images popup.
enum TtvxThemeState { tsNormal, tsHot, tsPressed, tsDisabled };
enum TtvxThemeDirection { tdLeft, tdRight, tdUp, tdDown };
// Single-bit flags that are OR-ed into a TtvxThemeCellStates byte; a focused, selected cell is
// tcsFocused | tcsSelected = 3.
enum TtvxThemeCellState : quint8 { tcsFocused = 1, tcsSelected = 2, tcsTotal = 4 };
using TtvxThemeCellStates = quint8;
// Single-bit flags OR-ed into a TtvxThemeButtonOptions byte for GetDropDownButtonRect,
// DrawDropDownButton and DrawItemButton; a sort arrow plus a drop-down button is 1 | 2 = 3.
enum TtvxThemeButtonOption : quint8 { tboHasSortArrow = 1, tboHasDropDownButton = 2, tboHasFilteredValues = 4 };
using TtvxThemeButtonOptions = quint8;
enum TtvxTreeButtonKind { tbkPlusButton, tbkMinusButton, tbkTreeButtonPlus, tbkTreeButtonMinus };
enum TtvxThemeSortType { tstUp, tstDown, tstUnknown };
// The platform's caption alignment; the slice declares the same one.
#ifndef QUELVA_TALIGNMENT
#define QUELVA_TALIGNMENT
// The macro guard lets this header and the slice's header both declare the enum, and only the
// first one included defines it.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
#endif
// The platform's three-state check; the slice declares the same one.
#ifndef QUELVA_TCHECKBOXSTATE
#define QUELVA_TCHECKBOXSTATE
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
#endif
using TtvxCheckState = TCheckBoxState;

// The properties of an axis header cell that the painter reads (bits by the engine's ordinals).
enum TtvxPaintCellAxisProperty : quint32 {
    // Each value is one bit, so several properties combine with | into a
    // TtvxPaintCellAxisProperties word and are tested with &.
    pcaExpanded = 1u << 5, pcaCollapsed = 1u << 6, pcaHExpanded = 1u << 7, pcaHCollapsed = 1u << 8,
    pcaGExpanded = 1u << 9, pcaGCollapsed = 1u << 10, pcaSort = 1u << 14
};
using TtvxPaintCellAxisProperties = quint32;

// Forward-declared so that the hook type below can name the painter before the class is defined.
class TtvxCustomPainter;
using TDrawDataCellHookProc = std::function<void(void *AHookData, TtvxCustomPainter *APainter, TCanvas &ACanvas,
                                                 TRect &ARect, bool &CanDrawImage, bool &CanDrawText)>;

// The virtual destructor lets a concrete look be deleted through a base pointer, as the images
// combo does through its unique_ptr.
class TtvxCustomPainter {
public:
    TtvxCustomPainter();
    virtual ~TtvxCustomPainter();
    virtual TtvxPaintStyle GetPaintStyle() const { return psDefault; }
};

// Abstract because DrawBorder, DrawHeader, DrawTreeButton, DrawAxisItem, MeasureAxisItem,
// DrawDropDownButton, DrawItemButton and DrawSortArrow have no body here.
class TtvxCustomGridPainter : public TtvxCustomPainter {
public:
    TtvxCustomGridPainter();
    ~TtvxCustomGridPainter() override;

    virtual QString GetResourcePrefix() const { return QString(); }
    virtual TRect GetDropDownButtonRect(const TRect &ARect, TtvxThemeButtonOptions Options);
    virtual TSize GetItemButtonThemeSpacing() { return TSize(0, 0); }
    // The default sizes are fixed pixel counts: 10 for scroll buttons and 20 for scale slider
    // buttons. Looks can override them.
    virtual int GetScrollButtonSize() { return 10; }
    virtual int GetScaleSliderButtonSize() { return 20; }
    virtual void DrawFocusRect(TCanvas &ACanvas, const TRect &ARect);
    virtual void DrawBorder(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState) = 0;
    virtual void DrawBody(TCanvas &ACanvas, const TRect &ARect, const TtvxCustomThemeStyle *AStyle);
    virtual void DrawHeader(TCanvas &ACanvas, const TRect &ARect, const QString &AText, TtvxThemeState AState) = 0;
    virtual void DrawTreeButton(TCanvas &ACanvas, TPoint APosition, TtvxTreeButtonKind AKind,
                                const TtvxCustomThemeStyle *AStyle, bool ASelected) = 0;
    virtual void DrawDottedHLine(TCanvas &ACanvas, int Y, int X1, int X2);
    virtual void DrawDottedVLine(TCanvas &ACanvas, int X, int Y1, int Y2);
    // Static, so it uses no painter state. ARect is passed by non-const reference, so the call may
    // write back into it; callers pass a copy when they need the original, as the image combo
    // does.
    static int DrawText(TCanvas &ACanvas, TRect &ARect, const QString &AText, quint32 AFormat,
                        TFontStyles StyleModifiers = 0);
    static void DrawStyledText(TCanvas &ACanvas, const TRect &ARect, const QString &AText, quint32 AFormat,
                               const TtvxCustomThemeStyle *AStyle, TFontStyles StyleModifiers, int ASpacing,
                               int ASelStart, int ASelLength);
    virtual void DrawAxisItem(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState,
                              const TtvxCustomThemeStyle *AStyle) = 0;
    virtual TSize MeasureAxisItem(TCanvas &ACanvas, TtvxThemeState AState, const TtvxCustomThemeStyle *AStyle) = 0;
    virtual void DrawDropDownButton(TCanvas &ACanvas, const TtvxCustomThemeStyle *AStyle, const TRect &ARect,
                                    TtvxThemeButtonOptions Options, TtvxThemeSortType ASortType,
                                    TtvxThemeState AState) = 0;
    virtual void DrawItemButton(TCanvas &ACanvas, const TRect &ARect, const QString &AText,
                                const TImageList *AImageList, int AImageIndex, TtvxThemeButtonOptions Options,
                                TtvxThemeSortType ASortType, TtvxThemeState AState, const TtvxCustomThemeStyle *AStyle,
                                QRegion *MergeWithRegion) = 0;
    virtual void DrawSortArrow(TCanvas &ACanvas, const TtvxCustomThemeStyle *AStyle, TPoint APosition,
                               TtvxThemeSortType AArrowType) = 0;
    virtual void DrawSplitLine(TCanvas &ACanvas, TPoint AStartPos, TPoint AEndPos);
    // HookProc and HookData travel together, so one hook can serve several grids through its data
    // pointer.
    virtual void DrawDataCell(TCanvas &ACanvas, const TRect &ARect, const QString &AText, TAlignment AAlignment,
                              TtvxThemeCellStates AStates, const TtvxCustomThemeStyle *AStyle, int AScale,
                              const TImageList *AImages, int AImageIndex, const TDrawDataCellHookProc &HookProc,
                              void *HookData);
    virtual void DrawDataCellFrame(TCanvas &ACanvas, const TRect &ARect);
    // TreeButtonPos and HierButtonPos are output parameters that the call fills in.
    virtual void DrawAxisCell(TCanvas &ACanvas, const TRect &ARect, const QString &AText,
                              TtvxPaintCellAxisProperties ACellProperties, TAlignment AAlignment,
                              TtvxThemeState AState, const TtvxCustomThemeStyle *AStyle, int AScale,
                              TPoint &TreeButtonPos, TPoint &HierButtonPos, const TImageList *AImages,
                              int AImageIndex, bool ShowEllipsis);
    virtual TSize MeasureAxisCell(TCanvas &ACanvas, TSize ASize, const QString &AText,
                                  TtvxPaintCellAxisProperties ACellProperties, TAlignment AAlignment,
                                  TtvxThemeState AState, const TtvxCustomThemeStyle *AStyle, int AScale,
                                  bool GrowInHeight, const TImageList *AImages, int AImageIndex);
    virtual void DrawScrollArrow(TCanvas &ACanvas, const TRect &ARect, TtvxThemeDirection ADirection,
                                 TtvxThemeState AState);
    virtual void DrawScrollButton(TCanvas &ACanvas, const TRect &ARect, TtvxThemeDirection ADirection,
                                  TtvxThemeState AState);
    virtual void DrawRowIndicator(TCanvas &ACanvas, const TRect &ARect, const TtvxCustomThemeStyle *AStyle);
    virtual void DrawStatus(TCanvas &ACanvas, TRect &ARect, const TtvxCustomThemeStyle *AStyle);
    virtual void DrawStatusPane(TCanvas &ACanvas, const TRect &ARect);
    virtual TRect GetSizeGripRect(const TRect &ARect);
    virtual void DrawSizeGrip(TCanvas &ACanvas, const TRect &ARect);
    virtual TRect GetCheckRect(const TRect &ARect);
    virtual void DrawCheck(TCanvas &ACanvas, const TRect &ARect, TtvxCheckState ACheckState, TtvxThemeState AState);
    virtual void DrawRadio(TCanvas &ACanvas, const TRect &ARect, bool AChecked, TtvxThemeState AState);
    virtual void DrawButton(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState);
    virtual void DrawToolButton(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState);
    virtual TRect GetButtonContent(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState);
    virtual void DrawImageCell(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState);
    virtual void DrawScaleSliderButton(TCanvas &ACanvas, const TRect &ARect, const TtvxCustomThemeStyle *AStyle,
                                       TtvxThemeState AState);

    // Static like DrawText, so it can be used without a painter instance.
    static void DrawStyledBackground(TCanvas &ACanvas, const TRect &ARect, const TtvxCustomThemeStyle *AStyle);
    // Not virtual, so it is built only from the operations that the looks do override.
    void DrawHeaderCell(TCanvas &ACanvas, const TRect &ARect, const QString &AText, TtvxThemeState AState,
                        const TtvxCustomThemeStyle *AStyle, const TImageList *AImages, int AImageIndex);
    // The painter's utility images (10 x 10), drawn on first use.
    TImageList *UtilImages();

protected:
    // Owned by the painter and released with it. It is protected so that derived looks can reach
    // it directly.
    std::unique_ptr<TImageList> FUtilImages;
};

// The platform's push-button frame and edges, drawn the classic way.
TRect DrawPushButtonFrame(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState);
// Single-bit flags OR-ed into ABorders for DrawEdge; a raised outer and raised inner edge is 1 | 4
// = 5.
enum TEdgeBorders : quint8 { bdrRaisedOuter = 1, bdrSunkenOuter = 2, bdrRaisedInner = 4, bdrSunkenInner = 8 };
void DrawEdge(TCanvas &ACanvas, const TRect &ARect, quint8 ABorders);
// Registers the program's painter pictures ("TVXUTILS_XP"); runs on first painter use.
void RegisterPainterBitmaps();
