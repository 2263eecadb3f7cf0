/*
 * Implements a highlight rule that marks measure cells by where a cell's value lies between
 * bounds, in one of four forms: a two-colour scale, a three-colour scale, a data bar, or an icon
 * picked by thresholds. Each bound is either a fixed number or is asked of the owning highlight
 * collection as a row or column bound, percent value or percentile for the cell. Setters store
 * only changed values and then call DoChange. Loading wraps its setters between BeginUpdate and
 * EndUpdate. The icon rules start from a shared table of icon sets, with set 0 loaded on
 * construction.
 */
#include "slice/tvxContinuousHighlight.h"

#include "slice/tvxSliceLayout.h"

#include "engine/tvxRes.h"
#include "engine/tvxXml.h"
#include "platform/graphics/GraphUtil.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ProcessObjects.h"

#include <cmath>

using namespace tvx_layout;

namespace {

// Throws EListError naming the bad index; Icon uses it for out-of-range icons.
[[noreturn]] void ListIndexError(int AIndex)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
}

QString Res(const char *AKey)
{
    return GetResources()->Get(QString::fromLatin1(AKey));
}

// The light tint of a data bar's colour: its luminance raised to the top.
TColor BarTint(TColor AColor)
{
    // Converts the colour to hue, lightness and saturation, keeps hue and saturation, and sets
    // lightness to 255. It then rebuilds the colour with red in the low byte, green next and blue
    // above.
    int h, l, s;
    ColorRGBToHLS(ColorToRGB(AColor), h, l, s);
    const quint32 rgb = ColorHLSToRGB(h, 255, s);
    const int r = std::min<int>(rgb & 0xFF, 255), g = std::min<int>((rgb >> 8) & 0xFF, 255),
              b = std::min<int>((rgb >> 16) & 0xFF, 255);
    return TColor(r | (g << 8) | (b << 16));
}

} // namespace

// --- the icon sets ---

TtvxContinuousHighlightIconSets::TtvxContinuousHighlightIconSets()
{
    // Each inner list is one icon set: image indexes into the highlight image list, in icon order.
    // The set number is the list's position. Sets 0 to 9 have three icons, 10 to 14 have four, and
    // 15 to 19 have five.
    for (const std::vector<int> &set : std::vector<std::vector<int>>{
             {1, 2, 0}, {6, 7, 5}, {36, 35, 34}, {30, 29, 28}, {39, 38, 37}, {33, 32, 28}, {42, 41, 40},
             {45, 44, 43}, {48, 47, 46}, {51, 50, 49}, {1, 4, 3, 0}, {6, 9, 8, 5}, {13, 12, 11, 10},
             {21, 20, 19, 18}, {31, 30, 29, 28}, {1, 4, 2, 3, 0}, {6, 9, 7, 8, 5}, {22, 21, 20, 19, 18},
             {17, 16, 15, 14, 13}, {27, 26, 25, 24, 23}})
        AddIconSet(set);
}

const std::vector<int> &TtvxContinuousHighlightIconSets::IconSet(int ASet) const
{
    // An unknown set number throws EListError before FSets is indexed.
    if (ASet < 0 || ASet >= Count())
        throw EListError(QStringLiteral("There is no icon set %1").arg(ASet));
    return FSets[size_t(ASet)];
}

TtvxContinuousHighlightIconSets *ContinuousHighlightIconSets()
{
    // Returns the one instance kept by TProcessObjects, so every rule reads the same table.
    return &TProcessObjects::Get<TtvxContinuousHighlightIconSets>();
}

TtvxHighlightClass ContinuousHighlightClass()
{
    // The registration entry holds the class name, a factory that makes a rule inside a
    // collection, and the editor caption function.
    return {QStringLiteral("TtvxContinuousHighlight"),
            [](TtvxCustomHighlights *c) { return std::make_unique<TtvxContinuousHighlight>(c); },
            &TtvxContinuousHighlight::GetCaptionForEditor};
}

// --- the rule ---

TtvxContinuousHighlight::TtvxContinuousHighlight(TtvxCustomHighlights *ACollection)
    : TtvxCustomHighlight(ACollection), FCellStyle(std::make_unique<TtvxCustomThemeStyle>())
{
    // The DoChange raised by LoadIconSet(0) falls between BeginUpdate and EndUpdate.
    BeginUpdate();
    LoadIconSet(0);
    EndUpdate();
}

TtvxContinuousHighlight::~TtvxContinuousHighlight() = default;

QString TtvxContinuousHighlight::GetCaptionForEditor()
{
    return Res("sContinuousHighlightCaption");
}

void TtvxContinuousHighlight::AssignTo(TPersistent *Dest) const
{
    // Own fields are copied only when Dest is a continuous highlight, while the base part is
    // copied for any destination. FIcons is copied whole, so icon count, images and thresholds all
    // match.
    if (auto *d = dynamic_cast<TtvxContinuousHighlight *>(Dest)) {
        d->FKind = FKind;
        d->FMinValueType = FMinValueType;
        d->FMaxValueType = FMaxValueType;
        d->FMidValueType = FMidValueType;
        d->FMinValue = FMinValue;
        d->FMaxValue = FMaxValue;
        d->FMidValue = FMidValue;
        d->FMinValueColor = FMinValueColor;
        d->FMaxValueColor = FMaxValueColor;
        d->FMidValueColor = FMidValueColor;
        d->FShowCellValue = FShowCellValue;
        d->FGradientDraw = FGradientDraw;
        d->FFrameColor = FFrameColor;
        d->FIconSet = FIconSet;
        d->FIcons = FIcons;
    }
    TtvxCustomHighlight::AssignTo(Dest);
}

// --- properties: each stores a different value and signals a change ---

namespace {
template <class T>
bool Store(T &AField, T AValue)
{
    // Returning false for an equal value lets the setters skip DoChange. A NaN never equals
    // itself, so storing NaN always counts as a change.
    if (AField == AValue)
        return false;
    AField = AValue;
    return true;
}
} // namespace

void TtvxContinuousHighlight::SetKind(TtvxContinuousHighlightKind Value) { if (Store(FKind, Value)) DoChange(); }
void TtvxContinuousHighlight::SetMinValue(double Value) { if (Store(FMinValue, Value)) DoChange(); }
void TtvxContinuousHighlight::SetMaxValue(double Value) { if (Store(FMaxValue, Value)) DoChange(); }
void TtvxContinuousHighlight::SetMidValue(double Value) { if (Store(FMidValue, Value)) DoChange(); }
void TtvxContinuousHighlight::SetMinValueType(TtvxContinuousHighlightValue Value)
{
    if (Store(FMinValueType, Value))
        DoChange();
}
void TtvxContinuousHighlight::SetMaxValueType(TtvxContinuousHighlightValue Value)
{
    if (Store(FMaxValueType, Value))
        DoChange();
}
void TtvxContinuousHighlight::SetMidValueType(TtvxContinuousHighlightValue Value)
{
    if (Store(FMidValueType, Value))
        DoChange();
}
void TtvxContinuousHighlight::SetMinValueColor(TColor Value) { if (Store(FMinValueColor, Value)) DoChange(); }
void TtvxContinuousHighlight::SetMaxValueColor(TColor Value) { if (Store(FMaxValueColor, Value)) DoChange(); }
void TtvxContinuousHighlight::SetMidValueColor(TColor Value) { if (Store(FMidValueColor, Value)) DoChange(); }
void TtvxContinuousHighlight::SetGradientDraw(bool Value) { if (Store(FGradientDraw, Value)) DoChange(); }
void TtvxContinuousHighlight::SetFrameColor(TColor Value) { if (Store(FFrameColor, Value)) DoChange(); }
void TtvxContinuousHighlight::SetShowCellValue(bool Value) { if (Store(FShowCellValue, Value)) DoChange(); }

void TtvxContinuousHighlight::SetIconSet(int Value)
{
    // Choosing the same set again keeps edited thresholds. Any other number replaces every icon
    // rule with that set's defaults.
    if (Value == FIconSet)
        return; // custom thresholds stay
    LoadIconSet(Value);
}

// Icon i of n gets the threshold i x (100 div n) percent of the row range.
void TtvxContinuousHighlight::LoadIconSet(int ASet)
{
    // IconSet throws for an unknown set before any field changes.
    const std::vector<int> &images = ContinuousHighlightIconSets()->IconSet(ASet);
    FIconSet = ASet;
    FIcons.assign(images.size(), {});
    // Integer division gives the threshold steps. A 3-icon set gets 0, 33 and 66 percent, a 4-icon
    // set 0, 25, 50 and 75, and a 5-icon set 0, 20, 40, 60 and 80. Every rule uses ">=" and
    // percent by row.
    const int step = 100 / int(images.size());
    for (size_t i = 0; i < images.size(); ++i)
        FIcons[i] = {images[i], true, double(int(i) * step), chvPercentByRow};
    DoChange();
}

TImageList *TtvxContinuousHighlight::ImageList() const
{
    return GetResources()->ContinuousHighlightsImages();
}

const TtvxIconRule &TtvxContinuousHighlight::Icon(int AIcon) const
{
    // An index outside 0..ImageCount()-1 throws EListError instead of reading past FIcons.
    if (AIcon < 0 || AIcon >= ImageCount())
        ListIndexError(AIcon);
    return FIcons[size_t(AIcon)];
}

TtvxIconRule &TtvxContinuousHighlight::Icon(int AIcon)
{
    return const_cast<TtvxIconRule &>(std::as_const(*this).Icon(AIcon));
}

int TtvxContinuousHighlight::ImageIndex(int AIcon) const { return Icon(AIcon).ImageIndex; }
double TtvxContinuousHighlight::ImageValue(int AIcon) const { return Icon(AIcon).Value; }
bool TtvxContinuousHighlight::ImageValueGE(int AIcon) const { return Icon(AIcon).GreaterEqual; }
TtvxContinuousHighlightValue TtvxContinuousHighlight::ImageValueType(int AIcon) const
{
    return Icon(AIcon).ValueType;
}

// An image index must name a picture of the icon list, or be -1 for a threshold that shows no
// icon: a layout file may hold any number.
void TtvxContinuousHighlight::SetImageIndex(int AIcon, int Value)
{
    TtvxIconRule &icon = Icon(AIcon);
    const TImageList *images = ImageList();
    // Without an image list only the lower limit of -1 is checked.
    if (Value < -1 || (images && Value >= images->Count()))
        throw EListError(QStringLiteral("There is no icon image %1").arg(Value));
    if (Store(icon.ImageIndex, Value))
        DoChange();
}

void TtvxContinuousHighlight::SetImageValue(int AIcon, double Value)
{
    if (Store(Icon(AIcon).Value, Value))
        DoChange();
}

void TtvxContinuousHighlight::SetImageValueGE(int AIcon, bool Value)
{
    if (Store(Icon(AIcon).GreaterEqual, Value))
        DoChange();
}

void TtvxContinuousHighlight::SetImageValueType(int AIcon, TtvxContinuousHighlightValue Value)
{
    if (Store(Icon(AIcon).ValueType, Value))
        DoChange();
}

QString TtvxContinuousHighlight::GetImageInfo(int AIcon) const
{
    // Icon throws for a bad index before FIcons is read below.
    Icon(AIcon); // checks the number
    QString info;
    // The last icon takes the plain sIfValue text. Every other icon is bounded above by the next
    // icon's threshold, using "<" when that icon tests ">=" and "<=" when it tests ">", so
    // neighbouring ranges neither overlap nor leave a gap.
    if (AIcon == ImageCount() - 1) {
        info = Res("sIfValue");
    } else {
        const TtvxIconRule &next = FIcons[size_t(AIcon + 1)];
        info = Format(Res("sIfValue1"), {Variant(QString::fromLatin1(next.GreaterEqual ? "<" : "<=")),
                                         Variant(next.Value)});
    }
    // Every icon after the first gets sAnd appended.
    if (AIcon > 0)
        info += QLatin1Char(' ') + Res("sAnd");
    return info;
}

QString TtvxContinuousHighlight::AsString() const
{
    static const char *const keys[] = {"sTwoColorScale", "sThreeColorScale", "sBarChart", "sIconSet"};
    // FKind indexes the four keys in the order two-colour scale, three-colour scale, bar chart,
    // icon set.
    return Res(keys[FKind]);
}

bool TtvxContinuousHighlight::AcceptValue(const Variant &AValue) const
{
    // Empty and null values get no highlight.
    return !AValue.IsEmpty() && !AValue.IsNull();
}

// --- bounds ---

double TtvxContinuousHighlight::CellValue(const TtvxMeasureCell *ACell) const
{
    // Without a collection every cell counts as 0.
    return Collection() ? Collection()->GetFloatValue(ACell) : 0;
}

double TtvxContinuousHighlight::BoundOf(const TtvxMeasureCell *ACell, TtvxContinuousHighlightValue AType,
                                        double ANumber, bool AMax) const
{
    const TtvxCustomHighlights *c = Collection();
    // chvNumber returns the number itself. So does any type when there is no collection to ask.
    if (AType == chvNumber || !c)
        return ANumber;
    // The by-column types ask the collection per column and the rest per row. The bound types
    // ignore ANumber and take the minimum or maximum according to AMax. The remaining types pass
    // ANumber as the percentile.
    const bool byCol = AType == chvBoundByCol || AType == chvPercentByCol || AType == chvPercentileByCol;
    switch (AType) {
    case chvBoundByRow:
    case chvBoundByCol:
        return c->GetBound(ACell, AMax, byCol);
    case chvPercentByRow:
    case chvPercentByCol:
        return c->GetPercentValue(ACell, byCol, ANumber);
    default:
        return c->GetPercentile(ACell, byCol, ANumber);
    }
}

// --- colour scales ---

TColor TtvxContinuousHighlight::BlendColors(TColor A, TColor B, double t)
{
    int r0, g0, b0, r1, g1, b1;
    SplitRGB(TColor(ColorToRGB(A)), r0, g0, b0);
    SplitRGB(TColor(ColorToRGB(B)), r1, g1, b1);
    // Bounds that are no numbers (a NaN value, infinite bounds) give no fraction:
    // the first colour, never a NaN made into a colour channel.
    if (!(t > 0))
        t = 0;
    else if (t > 1)
        t = 1;
    // nearbyint rounds halves to even under the default rounding mode.
    auto mix = [t](int c0, int c1) { return c0 + int(std::nearbyint((c1 - c0) * t)); };
    // The channels are recombined as red + green*256 + blue*65536. For example, t = 0.5 from black
    // to pure red gives 0 + nearbyint(127.5) = 128 for red.
    return TColor(mix(r0, r1) + mix(g0, g1) * 256 + mix(b0, b1) * 65536);
}

TColor TtvxContinuousHighlight::ScaleColor(const TtvxMeasureCell *ACell) const
{
    if (FKind != chkTwoColorScale && FKind != chkThreeColorScale)
        return clNone;
    const double v = CellValue(ACell);
    const double lo = BoundOf(ACell, FMinValueType, FMinValue, false);
    const double hi = BoundOf(ACell, FMaxValueType, FMaxValue, true);
    // Values at or beyond the bounds take the end colours. Any value reaching the divisions below
    // therefore lies strictly between lo and hi, so each denominator is positive. With lo = 0, hi
    // = 100 and v = 25, a two-colour scale blends at t = 0.25.
    if (v <= lo)
        return FMinValueColor;
    if (v >= hi)
        return FMaxValueColor;
    if (FKind == chkTwoColorScale)
        return BlendColors(FMinValueColor, FMaxValueColor, (v - lo) / (hi - lo));
    // The mid bound has no min/max form: as a bound type it is the number itself.
    const bool midIsBound = FMidValueType == chvBoundByRow || FMidValueType == chvBoundByCol;
    // For the bound types the stored number itself serves as the mid value.
    const double mid = midIsBound ? FMidValue : BoundOf(ACell, FMidValueType, FMidValue, false);
    if (v == mid)
        return FMidValueColor;
    // Above the mid value, v < hi makes hi - mid positive. Below it, v > lo makes mid - lo
    // positive.
    if (v > mid)
        return BlendColors(FMidValueColor, FMaxValueColor, (v - mid) / (hi - mid));
    return BlendColors(FMinValueColor, FMidValueColor, (v - lo) / (mid - lo));
}

const TtvxCustomThemeStyle *TtvxContinuousHighlight::GetStyleFor(const TtvxMeasureCell *ACell) const
{
    const TColor fill = ScaleColor(ACell);
    // clNone means the kind is not a colour scale, so the rule's plain style is returned.
    if (fill == clNone)
        return Style();
    // Every call overwrites the one FCellStyle, so the returned pointer shows the fill of the
    // latest call only.
    FCellStyle->Assign(Style());
    FCellStyle->SetFillColor(fill);
    return FCellStyle.get();
}

// --- data bars and icons ---

int TtvxContinuousHighlight::BarLength(const TtvxMeasureCell *ACell, int AWidth) const
{
    const double lo = BoundOf(ACell, FMinValueType, FMinValue, false);
    const double hi = BoundOf(ACell, FMaxValueType, FMaxValue, true);
    const double v = CellValue(ACell);
    // For example, with AWidth = 100, m = 10, lo = 0, hi = 200 and v = 50, the length is
    // nearbyint(50*90/200) = nearbyint(22.5) = 22, so the bar is 32. A value at or below lo gives
    // 10, and one at or above hi gives 100.
    const int m = AWidth / 10; // every bar is at least a tenth of the cell
    int d;
    if (v <= lo)
        d = 0;
    else if (v >= hi)
        d = AWidth - m;
    else {
        // Only a length within the cell is made an integer: infinite bounds or a NaN
        // value give no number here, and then the bar keeps its least length.
        const double length = std::nearbyint((v - lo) * (AWidth - m) / (hi - lo));
        d = length > 0 ? int(std::min(length, double(AWidth - m))) : 0;
    }
    return m + d;
}

int TtvxContinuousHighlight::IconOf(const TtvxMeasureCell *ACell) const
{
    const double v = CellValue(ACell);
    // Scans from the highest icon down and returns the first whose test passes. Icon 0 has no test
    // and is the fallback. Bound-type thresholds take the maximum, since AMax is true. With the
    // default 3-icon thresholds, a value at 50 percent passes icon 1 but not icon 2.
    for (int i = ImageCount() - 1; i >= 1; --i) {
        const TtvxIconRule &icon = FIcons[size_t(i)];
        const double threshold = BoundOf(ACell, icon.ValueType, icon.Value, true);
        if (icon.GreaterEqual ? v >= threshold : v > threshold)
            return i;
    }
    return 0;
}

void TtvxContinuousHighlight::FillBar(TCanvas &ACanvas, const TRect &ARect) const
{
    if (FGradientDraw) {
        // The gradient runs from the colour to its light tint. Otherwise the bar gets a solid
        // fill, and the canvas brush colour is restored afterwards.
        FillGradientRect(ACanvas, ARect, TColor(ColorToRGB(FMinValueColor)), BarTint(FMinValueColor), 0);
    } else {
        const TColor brush = ACanvas.Brush().Color;
        ACanvas.Brush().Color = FMinValueColor;
        ACanvas.FillRect(ARect);
        ACanvas.Brush().Color = brush;
    }
}

void TtvxContinuousHighlight::DrawValue(TCanvas &ACanvas, int AScale, TRect &ARect, const TtvxMeasureCell *ACell,
                                        bool &CanDrawImage, bool &CanDrawText) const
{
    if (FKind == chkBarChart) {
        TRect bar = ARect;
        // The bar is sized from the cell's width.
        bar.Right = ARect.Left + BarLength(ACell, ARect.Right - ARect.Left);
        // The frame is drawn on the bar's own rectangle, and the fill then sits one pixel inside
        // it.
        if (FFrameColor != clNone) {
            const TColor brush = ACanvas.Brush().Color;
            ACanvas.Brush().Color = FFrameColor;
            ACanvas.FrameRect(bar);
            ACanvas.Brush().Color = brush;
            bar = TRect(bar.Left + 1, bar.Top + 1, bar.Right - 1, bar.Bottom - 1);
        }
        FillBar(ACanvas, bar);
    } else if (FKind == chkIconSet) {
        const TImageList *images = ImageList();
        if (!images || images->Count() == 0)
            return;
        const int index = FIcons[size_t(IconOf(ACell))].ImageIndex;
        // At 100 percent the image is drawn at its own size. Other scales stretch it with MulDiv,
        // so 16 pixels at 150 become 24. ARect.Left moves past the icon so that later drawing
        // starts after it.
        if (AScale == 100) {
            images->Draw(ACanvas, ARect.Left, (ARect.Top + ARect.Bottom - images->Height()) / 2, index);
            ARect.Left += images->Width();
        } else {
            const int w = MulDiv(images->Width(), AScale, 100), h = MulDiv(images->Height(), AScale, 100);
            const int top = (ARect.Top + ARect.Bottom - h) / 2;
            DrawImageListItem(ACanvas, images, index, TRect(ARect.Left, top, ARect.Left + w, top + h));
            ARect.Left += w;
        }
    }
    // FShowCellValue false turns off both flags. When it is true, the caller's flags stay as they
    // were.
    CanDrawImage = CanDrawImage && FShowCellValue;
    CanDrawText = CanDrawText && FShowCellValue;
}

void TtvxContinuousHighlight::DrawIconSet(TCanvas &ACanvas, const TRect &ARect, int AIconSet)
{
    const TImageList *images = GetResources()->ContinuousHighlightsImages();
    if (!images || images->Count() == 0)
        return;
    // The set's images are drawn left to right, starting 5 pixels in with 3-pixel gaps, and
    // vertically centred.
    int x = ARect.Left + 5;
    for (int index : ContinuousHighlightIconSets()->IconSet(AIconSet)) {
        images->Draw(ACanvas, x, (ARect.Top + ARect.Bottom - images->Height()) / 2, index);
        x += images->Width() + 3;
    }
}

void TtvxContinuousHighlight::DrawExample(TCanvas &ACanvas, const TRect &ARect) const
{
    switch (FKind) {
    case chkTwoColorScale:
        FillGradientRect(ACanvas, ARect, FMinValueColor, FMaxValueColor, 0);
        break;
    case chkThreeColorScale: {
        // The three-colour example splits the rectangle at its middle: minimum-to-mid on the left,
        // mid-to-maximum on the right.
        const int x = (ARect.Left + ARect.Right) / 2;
        FillGradientRect(ACanvas, TRect(ARect.Left, ARect.Top, x, ARect.Bottom), FMinValueColor, FMidValueColor, 0);
        FillGradientRect(ACanvas, TRect(x, ARect.Top, ARect.Right, ARect.Bottom), FMidValueColor, FMaxValueColor, 0);
        break;
    }
    case chkBarChart: {
        const TColor brush = ACanvas.Brush().Color;
        ACanvas.Brush().Color = clGray;
        ACanvas.FrameRect(ARect);
        // Inside a gray outline the example bar starts 2 pixels in. An optional frame takes one
        // more pixel before the fill.
        TRect r(ARect.Left + 2, ARect.Top + 2, ARect.Right - 2, ARect.Bottom - 2);
        if (FFrameColor != clNone) {
            ACanvas.Brush().Color = FFrameColor;
            ACanvas.FrameRect(r);
            r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
        }
        ACanvas.Brush().Color = brush;
        FillBar(ACanvas, r);
        break;
    }
    case chkIconSet: {
        const TImageList *images = ImageList();
        if (!images || images->Count() == 0)
            break;
        int x = ARect.Left;
        for (const TtvxIconRule &icon : FIcons) {
            images->Draw(ACanvas, x, (ARect.Top + ARect.Bottom - images->Height()) / 2, icon.ImageIndex);
            x += images->Width() + 3;
        }
        break;
    }
    }
}

// --- layout files ---

void TtvxContinuousHighlight::SaveToXML(TtvxXMLItem *AItem) const
{
    // The base writes come first. The rule's own properties follow as attributes, and then the
    // icon rules.
    TtvxCustomHighlight::SaveToXML(AItem); // "ApplyTo" and the "STYLE" child come first
    WriteEnum(AItem, QStringLiteral("Kind"), FKind, ContinuousHighlightKindNames);
    AItem->SetFloatProp(QStringLiteral("MinValue"), FMinValue);
    AItem->SetFloatProp(QStringLiteral("MaxValue"), FMaxValue);
    AItem->SetFloatProp(QStringLiteral("MidValue"), FMidValue);
    WriteEnum(AItem, QStringLiteral("MinValueType"), FMinValueType, ContinuousHighlightValueNames);
    WriteEnum(AItem, QStringLiteral("MaxValueType"), FMaxValueType, ContinuousHighlightValueNames);
    WriteEnum(AItem, QStringLiteral("MidValueType"), FMidValueType, ContinuousHighlightValueNames);
    AItem->SetIntProp(QStringLiteral("MinValueColor"), qint32(FMinValueColor));
    AItem->SetIntProp(QStringLiteral("MaxValueColor"), qint32(FMaxValueColor));
    AItem->SetIntProp(QStringLiteral("MidValueColor"), qint32(FMidValueColor));
    AItem->SetBoolProp(QStringLiteral("GradientDraw"), FGradientDraw);
    AItem->SetIntProp(QStringLiteral("FrameColor"), qint32(FFrameColor));
    AItem->SetBoolProp(QStringLiteral("ShowCellValue"), FShowCellValue);
    // The icon rules go into an ICONSET child after the set number, one ICON per rule in order,
    // because LoadIcons matches them by position.
    TtvxXMLItem *set = AItem->Add(QStringLiteral("ICONSET"));
    set->SetIntProp(QStringLiteral("Value"), FIconSet);
    for (const TtvxIconRule &icon : FIcons) {
        TtvxXMLItem *i = set->Add(QStringLiteral("ICON"));
        i->SetIntProp(QStringLiteral("ImageIndex"), icon.ImageIndex);
        i->SetFloatProp(QStringLiteral("ImageValue"), icon.Value);
        WriteEnum(i, QStringLiteral("ImageValueType"), icon.ValueType, ContinuousHighlightValueNames);
        i->SetBoolProp(QStringLiteral("ImageValueGE"), icon.GreaterEqual);
    }
}

// A bad icon-set number or image index in the file, or an icon list shorter than the set, raises
// EListError (a clear error) instead of leaving an icon rule that points at nothing.
void TtvxContinuousHighlight::LoadFromXML(TtvxXMLItem *AItem)
{
    // Each setter may call DoChange, and loading gathers those calls between BeginUpdate and
    // EndUpdate.
    BeginUpdate();
    TtvxCustomHighlight::LoadFromXML(AItem);
    auto value = [AItem](const char *AName, TtvxContinuousHighlightValue ACurrent) {
        return ReadEnum(AItem, QString::fromLatin1(AName), ACurrent, ContinuousHighlightValueNames);
    };
    // The kind and the value types are read by name through ReadEnum, which is also handed the
    // current value.
    SetKind(ReadEnum(AItem, QStringLiteral("Kind"), FKind, ContinuousHighlightKindNames));
    SetMinValue(AItem->GetFloatProp(QStringLiteral("MinValue")));
    SetMaxValue(AItem->GetFloatProp(QStringLiteral("MaxValue")));
    SetMidValue(AItem->GetFloatProp(QStringLiteral("MidValue")));
    SetMinValueType(value("MinValueType", FMinValueType));
    SetMaxValueType(value("MaxValueType", FMaxValueType));
    SetMidValueType(value("MidValueType", FMidValueType));
    SetMinValueColor(TColor(AItem->GetIntProp(QStringLiteral("MinValueColor"))));
    SetMaxValueColor(TColor(AItem->GetIntProp(QStringLiteral("MaxValueColor"))));
    SetMidValueColor(TColor(AItem->GetIntProp(QStringLiteral("MidValueColor"))));
    SetGradientDraw(AItem->GetBoolProp(QStringLiteral("GradientDraw")));
    SetFrameColor(TColor(AItem->GetIntProp(QStringLiteral("FrameColor"))));
    SetShowCellValue(AItem->GetBoolProp(QStringLiteral("ShowCellValue")));
    // The ICONSET child is found in any letter case. Without one, the icon rules stay as they
    // were.
    if (TtvxXMLItem *set = ChildAnyCase(AItem, QStringLiteral("ICONSET")))
        LoadIcons(set);
    EndUpdate();
}

// "Value" picks the set (its default thresholds first); each "ICON" then sets the icon at its
// position, another element leaves that icon at its defaults.
void TtvxContinuousHighlight::LoadIcons(TtvxXMLItem *ASet)
{
    const int set = ASet->GetIntProp(QStringLiteral("Value"));
    // LoadIconSet throws for an unknown set number, then resets every threshold to that set's
    // defaults before the file's values are applied.
    LoadIconSet(set);
    // The element needs at least as many children as the set has icons. Children beyond that count
    // are ignored.
    if (ASet->Count() < ImageCount())
        throw EListError(QStringLiteral("The icon set %1 lists %2 of its %3 icons").arg(set).arg(ASet->Count()).arg(ImageCount()));
    for (int i = 0; i < ImageCount(); ++i) {
        TtvxXMLItem *icon = ASet->Items(i);
        if (icon->Name().compare(QLatin1String("ICON"), Qt::CaseInsensitive) != 0)
            continue;
        // SetImageIndex throws for an image index outside the icon list. Each setter raises
        // DoChange only when the value differs.
        SetImageIndex(i, icon->GetIntProp(QStringLiteral("ImageIndex")));
        SetImageValue(i, icon->GetFloatProp(QStringLiteral("ImageValue")));
        SetImageValueType(i, ReadEnum(icon, QStringLiteral("ImageValueType"), FIcons[size_t(i)].ValueType,
                                      ContinuousHighlightValueNames));
        SetImageValueGE(i, icon->GetBoolProp(QStringLiteral("ImageValueGE")));
    }
}
