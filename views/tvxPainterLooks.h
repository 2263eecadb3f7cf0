/*
 * Declares the painters behind the grid looks and the function that makes one for a paint style.
 * The flat painter derives from the standard one, so it inherits the standard sort arrow and the
 * protected helpers. Those helpers take the frame kind, sort-arrow inset and pen colour as
 * arguments. The XP painter derives straight from the custom base and owns a standard painter,
 * along with a themes flag. The default painter adds nothing to it but the style it reports.
 */
#pragma once
// The four looks of the grids: standard (3D frame controls), flat (thin edges, grey and
// silver), themed (the Qt style's elements, the standard look when themes are off) and
// default (the themed look, reporting itself as default).

#include "views/tvxGridPainter.h"

class TtvxStandardGridPainter : public TtvxCustomGridPainter {
public:
    // Each look reports its own paint style, and that is what CreateGridPainter is keyed on.
    TtvxPaintStyle GetPaintStyle() const override { return psStandard; }
    // Fixed here, while the XP painter's prefix is computed out of line rather than returned as a
    // constant.
    QString GetResourcePrefix() const override { return QStringLiteral("STD"); }
    void DrawAxisItem(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState,
                      const TtvxCustomThemeStyle *AStyle) override;
    // A fixed 2 by 2 regardless of canvas, state or style; the XP painter measures instead.
    TSize MeasureAxisItem(TCanvas &, TtvxThemeState, const TtvxCustomThemeStyle *) override { return TSize(2, 2); }
    void DrawBorder(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState) override;
    void DrawHeader(TCanvas &ACanvas, const TRect &ARect, const QString &AText, TtvxThemeState AState) override;
    void DrawItemButton(TCanvas &ACanvas, const TRect &ARect, const QString &AText, const TImageList *AImageList,
                        int AImageIndex, TtvxThemeButtonOptions Options, TtvxThemeSortType ASortType,
                        TtvxThemeState AState, const TtvxCustomThemeStyle *AStyle, QRegion *MergeWithRegion) override;
    void DrawDropDownButton(TCanvas &ACanvas, const TtvxCustomThemeStyle *AStyle, const TRect &ARect,
                            TtvxThemeButtonOptions Options, TtvxThemeSortType ASortType, TtvxThemeState AState) override;
    void DrawSortArrow(TCanvas &ACanvas, const TtvxCustomThemeStyle *AStyle, TPoint APosition,
                       TtvxThemeSortType AArrowType) override;
    void DrawTreeButton(TCanvas &ACanvas, TPoint APosition, TtvxTreeButtonKind AKind, const TtvxCustomThemeStyle *AStyle,
                        bool ASelected) override;

protected:
    // The item button with a frame drawn by the look; sortArrowInset is where the sort arrow stands.
    void drawItemButton(TCanvas &ACanvas, const TRect &ARect, const QString &AText, const TImageList *AImageList,
                        int AImageIndex, TtvxThemeButtonOptions Options, TtvxThemeSortType ASortType,
                        TtvxThemeState AState, const TtvxCustomThemeStyle *AStyle, QRegion *MergeWithRegion,
                        bool flatFrame, int sortArrowInset);
    // The caller picks the pen colour, for example from whether the row is selected.
    void drawTreeButton(TCanvas &ACanvas, TPoint APosition, TtvxTreeButtonKind AKind, const TtvxCustomThemeStyle *AStyle,
                        TColor pen);
};

// Overrides DrawButton and DrawScrollButton, which the standard look leaves to the base, and keeps
// the standard DrawSortArrow.
class TtvxFlatGridPainter : public TtvxStandardGridPainter {
public:
    TtvxPaintStyle GetPaintStyle() const override { return psFlat; }
    QString GetResourcePrefix() const override { return QStringLiteral("FLAT"); }
    void DrawAxisItem(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState,
                      const TtvxCustomThemeStyle *AStyle) override;
    // One pixel each way, half the standard look's 2 by 2.
    TSize MeasureAxisItem(TCanvas &, TtvxThemeState, const TtvxCustomThemeStyle *) override { return TSize(1, 1); }
    void DrawBorder(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState) override;
    void DrawButton(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState) override;
    void DrawHeader(TCanvas &ACanvas, const TRect &ARect, const QString &AText, TtvxThemeState AState) override;
    void DrawItemButton(TCanvas &ACanvas, const TRect &ARect, const QString &AText, const TImageList *AImageList,
                        int AImageIndex, TtvxThemeButtonOptions Options, TtvxThemeSortType ASortType,
                        TtvxThemeState AState, const TtvxCustomThemeStyle *AStyle, QRegion *MergeWithRegion) override;
    void DrawDropDownButton(TCanvas &ACanvas, const TtvxCustomThemeStyle *AStyle, const TRect &ARect,
                            TtvxThemeButtonOptions Options, TtvxThemeSortType ASortType, TtvxThemeState AState) override;
    void DrawScrollButton(TCanvas &ACanvas, const TRect &ARect, TtvxThemeDirection ADirection,
                          TtvxThemeState AState) override;
    void DrawTreeButton(TCanvas &ACanvas, TPoint APosition, TtvxTreeButtonKind AKind, const TtvxCustomThemeStyle *AStyle,
                        bool ASelected) override;
};

// Not derived from the standard look, so the themes-off case has to go through FStdPainter rather
// than through inherited calls.
class TtvxXPGridPainter : public TtvxCustomGridPainter {
public:
    TtvxXPGridPainter();
    ~TtvxXPGridPainter() override;
    TtvxPaintStyle GetPaintStyle() const override { return psXP; }
    QString GetResourcePrefix() const override;
    // Returns the stored flag and does not query ThemeServicesEnabled on each call.
    bool ThemesEnabled() const { return FThemesEnabled; }

    TRect GetDropDownButtonRect(const TRect &ARect, TtvxThemeButtonOptions Options) override;
    // The part of a drop-down rectangle that shows the sort arrow (themed: left of the filter
    // glyph); empty where the sort arrow stands beside the drop-down button.
    TRect GetSortArrowRect(const TRect &ADropDownRect, TtvxThemeButtonOptions Options);
    // Fixed 2 by 2 spacing between a themed item button's parts.
    TSize GetItemButtonThemeSpacing() override { return TSize(2, 2); }
    // A fixed 10 pixels, whatever the theme.
    int GetScrollButtonSize() override { return 10; }
    void DrawAxisItem(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState,
                      const TtvxCustomThemeStyle *AStyle) override;
    TSize MeasureAxisItem(TCanvas &ACanvas, TtvxThemeState AState, const TtvxCustomThemeStyle *AStyle) override;
    void DrawBorder(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState) override;
    void DrawButton(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState) override;
    void DrawToolButton(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState) override;
    void DrawCheck(TCanvas &ACanvas, const TRect &ARect, TtvxCheckState ACheckState, TtvxThemeState AState) override;
    void DrawRadio(TCanvas &ACanvas, const TRect &ARect, bool AChecked, TtvxThemeState AState) override;
    void DrawHeader(TCanvas &ACanvas, const TRect &ARect, const QString &AText, TtvxThemeState AState) override;
    void DrawItemButton(TCanvas &ACanvas, const TRect &ARect, const QString &AText, const TImageList *AImageList,
                        int AImageIndex, TtvxThemeButtonOptions Options, TtvxThemeSortType ASortType,
                        TtvxThemeState AState, const TtvxCustomThemeStyle *AStyle, QRegion *MergeWithRegion) override;
    void DrawDropDownButton(TCanvas &ACanvas, const TtvxCustomThemeStyle *AStyle, const TRect &ARect,
                            TtvxThemeButtonOptions Options, TtvxThemeSortType ASortType, TtvxThemeState AState) override;
    void DrawSortArrow(TCanvas &ACanvas, const TtvxCustomThemeStyle *AStyle, TPoint APosition,
                       TtvxThemeSortType AArrowType) override;
    void DrawTreeButton(TCanvas &ACanvas, TPoint APosition, TtvxTreeButtonKind AKind, const TtvxCustomThemeStyle *AStyle,
                        bool ASelected) override;
    void DrawScrollButton(TCanvas &ACanvas, const TRect &ARect, TtvxThemeDirection ADirection,
                          TtvxThemeState AState) override;
    // Unlike the other draw calls, the rectangle is a non-const reference, so callers pass a
    // rectangle they own and can read back.
    void DrawStatus(TCanvas &ACanvas, TRect &ARect, const TtvxCustomThemeStyle *AStyle) override;
    void DrawStatusPane(TCanvas &ACanvas, const TRect &ARect) override;
    // The grip's rectangle is derived from the rectangle given, which callers pass as the footer
    // or status rectangle.
    TRect GetSizeGripRect(const TRect &ARect) override;
    void DrawSizeGrip(TCanvas &ACanvas, const TRect &ARect) override;
    void DrawDataCellFrame(TCanvas &ACanvas, const TRect &ARect) override;

private:
    std::unique_ptr<TtvxStandardGridPainter> FStdPainter;  // used whenever themes are off
    bool FThemesEnabled;  // whether the style services were on when the painter was made
};

// Every drawing call is inherited unchanged from the XP painter, so only GetPaintStyle tells the
// two apart.
class TtvxDefaultGridPainter : public TtvxXPGridPainter {
public:
    TtvxPaintStyle GetPaintStyle() const override { return psDefault; }
};

// The Qt style draws the themed elements unless themes are forced off (for tests and
// for output that must look the same everywhere).
void SetThemesEnabled(bool AEnabled);
// Reports the global switch that SetThemesEnabled sets.
bool ThemeServicesEnabled();

// The caller owns the returned painter; replacing a held painter destroys the previous one.
std::unique_ptr<TtvxCustomGridPainter> CreateGridPainter(TtvxPaintStyle AStyle);
