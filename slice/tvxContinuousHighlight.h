#pragma once
// The highlight rule that formats every cell by where its value lies between bounds: a two- or
// three-colour scale, a data bar, or an icon of an icon set.

#include "slice/tvxHighlights.h"

#include <vector>

class TImageList;

enum TtvxContinuousHighlightKind : quint8 { chkTwoColorScale, chkThreeColorScale, chkBarChart, chkIconSet };
// How a bound or an icon threshold is found for a cell.
enum TtvxContinuousHighlightValue : quint8 {
    chvBoundByRow, chvBoundByCol, chvNumber, chvPercentByRow, chvPercentByCol, chvPercentileByRow,
    chvPercentileByCol
};

// One icon of the current set: its picture and the threshold the value must pass to show it.
struct TtvxIconRule {
    qint32 ImageIndex = 0;
    bool GreaterEqual = true; // >= rather than >
    double Value = 0;
    TtvxContinuousHighlightValue ValueType = chvPercentByRow;
};

// The built-in icon sets: set i lists the image indexes of its icons, lowest value first.
class TtvxContinuousHighlightIconSets {
public:
    TtvxContinuousHighlightIconSets();
    void AddIconSet(std::vector<int> AImageIndexes) { FSets.push_back(std::move(AImageIndexes)); }
    int Count() const { return int(FSets.size()); }
    // Raises EListError for a set number outside 0 .. Count-1.
    const std::vector<int> &IconSet(int ASet) const;

private:
    std::vector<std::vector<int>> FSets;
};
TtvxContinuousHighlightIconSets *ContinuousHighlightIconSets();

class TtvxContinuousHighlight : public TtvxCustomHighlight {
public:
    explicit TtvxContinuousHighlight(TtvxCustomHighlights *ACollection = nullptr);
    ~TtvxContinuousHighlight() override;

    QString ClassName() const override { return QStringLiteral("TtvxContinuousHighlight"); }
    static QString GetCaptionForEditor();

    TtvxContinuousHighlightKind Kind() const { return FKind; }
    void SetKind(TtvxContinuousHighlightKind Value);
    double MinValue() const { return FMinValue; }
    void SetMinValue(double Value);
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double Value);
    double MidValue() const { return FMidValue; }
    void SetMidValue(double Value);
    TtvxContinuousHighlightValue MinValueType() const { return FMinValueType; }
    void SetMinValueType(TtvxContinuousHighlightValue Value);
    TtvxContinuousHighlightValue MaxValueType() const { return FMaxValueType; }
    void SetMaxValueType(TtvxContinuousHighlightValue Value);
    TtvxContinuousHighlightValue MidValueType() const { return FMidValueType; }
    void SetMidValueType(TtvxContinuousHighlightValue Value);
    TColor MinValueColor() const { return FMinValueColor; }
    void SetMinValueColor(TColor Value);
    TColor MaxValueColor() const { return FMaxValueColor; }
    void SetMaxValueColor(TColor Value);
    TColor MidValueColor() const { return FMidValueColor; }
    void SetMidValueColor(TColor Value);
    bool GradientDraw() const { return FGradientDraw; }
    void SetGradientDraw(bool Value);
    // clNone: no frame around data bars.
    TColor FrameColor() const { return FFrameColor; }
    void SetFrameColor(TColor Value);
    bool ShowCellValue() const { return FShowCellValue; }
    void SetShowCellValue(bool Value);
    int IconSet() const { return FIconSet; }
    // Another set number loads that set's icons with their default thresholds; a number that
    // names no set raises EListError.
    void SetIconSet(int Value);
    TImageList *ImageList() const;
    int ImageCount() const { return int(FIcons.size()); }
    // The icon rules by icon number; every one raises EListError outside 0 .. ImageCount-1.
    int ImageIndex(int AIcon) const;
    // -1: the icon's threshold shows no picture; another number must name one of ImageList.
    void SetImageIndex(int AIcon, int Value);
    double ImageValue(int AIcon) const;
    void SetImageValue(int AIcon, double Value);
    bool ImageValueGE(int AIcon) const;
    void SetImageValueGE(int AIcon, bool Value);
    TtvxContinuousHighlightValue ImageValueType(int AIcon) const;
    void SetImageValueType(int AIcon, TtvxContinuousHighlightValue Value);
    // The editor's caption of an icon rule: "if < 33 and".
    QString GetImageInfo(int AIcon) const;
    // Every icon of a set in one row, for the set chooser.
    static void DrawIconSet(TCanvas &ACanvas, const TRect &ARect, int AIconSet);

    void StyleChanged() override {}
    bool CustomDrawn() const override { return FKind == chkBarChart || FKind == chkIconSet; }
    bool HideValue() const override { return !FShowCellValue; }
    QString AsString() const override;
    bool AcceptValue(const Variant &AValue) const override;
    void DrawExample(TCanvas &ACanvas, const TRect &ARect) const override;
    void DrawValue(TCanvas &ACanvas, int AScale, TRect &ARect, const TtvxMeasureCell *ACell, bool &CanDrawImage,
                   bool &CanDrawText) const override;
    const TtvxCustomThemeStyle *GetStyleFor(const TtvxMeasureCell *ACell) const override;
    void SaveToXML(TtvxXMLItem *AItem) const override;
    void LoadFromXML(TtvxXMLItem *AItem) override;

    // --- what the drawing computes, for the editors and tests ---
    // The colour a scale gives the cell; clNone for the other kinds.
    TColor ScaleColor(const TtvxMeasureCell *ACell) const;
    // The width of the data bar in a cell AWidth pixels wide.
    int BarLength(const TtvxMeasureCell *ACell, int AWidth) const;
    // The icon number the cell shows.
    int IconOf(const TtvxMeasureCell *ACell) const;
    // Per channel from A (t = 0) to B (t = 1), halves rounded to even.
    static TColor BlendColors(TColor A, TColor B, double t);

protected:
    void AssignTo(TPersistent *Dest) const override;

private:
    const TtvxIconRule &Icon(int AIcon) const;
    TtvxIconRule &Icon(int AIcon);
    void LoadIconSet(int ASet);
    void LoadIcons(TtvxXMLItem *ASet);
    // A bound by its type: AMax tells a max bound from a min bound for the two bound types.
    double BoundOf(const TtvxMeasureCell *ACell, TtvxContinuousHighlightValue AType, double ANumber, bool AMax) const;
    double CellValue(const TtvxMeasureCell *ACell) const;
    void FillBar(TCanvas &ACanvas, const TRect &ARect) const;

    TtvxContinuousHighlightKind FKind = chkTwoColorScale;
    double FMidValue = 50, FMaxValue = 0, FMinValue = 0;
    TtvxContinuousHighlightValue FMinValueType = chvBoundByRow, FMaxValueType = chvBoundByRow,
                                 FMidValueType = chvPercentileByRow;
    TColor FMidValueColor = 0x00FFFF, FMinValueColor = 0x0000FF, FMaxValueColor = 0x008000;
    bool FShowCellValue = true, FGradientDraw = true;
    TColor FFrameColor = 0x0000FF;
    int FIconSet = 0;
    std::vector<TtvxIconRule> FIcons;
    // The style handed out for one cell: the rule's style with the scale's fill colour.
    std::unique_ptr<TtvxCustomThemeStyle> FCellStyle;
};
