// The range rules of the older layouts: each becomes a range highlight of its measure, the
// bound sentinels giving open bounds, with its fill and text colours.
#include "slice/tvxSliceLayout.h"

#include "slice/tvxHighlights.h"
#include "slice/tvxMeasureField.h"

#include "engine/tvxRange.h"
#include "engine/tvxXml.h"

namespace tvx_layout {

namespace {

constexpr double OpenBound = 1.7e308;

// Between both bounds, or up to or down to the one that is not open; with both open every
// value matches, as the open range always did.
void SetBounds(TtvxRange &ARange, double ALow, double AHigh)
{
    const bool lowOpen = ALow <= -OpenBound, highOpen = AHigh >= OpenBound;
    if (lowOpen && !highOpen) {
        ARange.SetValueCondition(rvcLessOrEqual);
        ARange.SetLowRange(AHigh);
    } else if (highOpen && !lowOpen) {
        ARange.SetValueCondition(rvcGreaterOrEqual);
        ARange.SetLowRange(ALow);
    } else {
        ARange.SetValueCondition(rvcBetween);
        ARange.SetLowRange(ALow);
        ARange.SetHighRange(AHigh);
    }
}

// An absent colour is no colour rather than black.
qint32 ColorProp(const TtvxXMLItem *AItem, const QString &AName)
{
    return AItem->PropExists(AName) ? AItem->GetIntProp(AName) : TtvxLegacyRange::NoColor;
}

} // namespace

void ApplyLegacyRanges(TtvxMeasureField &AMeasure, const std::vector<TtvxLegacyRange> &ARanges)
{
    if (ARanges.empty())
        return;
    TtvxCustomHighlights rules;
    for (const TtvxLegacyRange &r : ARanges) {
        auto *rule = rules.Add<TtvxRangeHighlight>();
        rule->Range()->SetCompareObject(rcoValue);
        SetBounds(*rule->Range(), r.Low, r.High);
        rule->Style()->SetFillColor(TColor(r.FillColor));
        rule->Style()->SetTextColor(TColor(r.TextColor));
    }
    AMeasure.SetHighlights(&rules);
}

void ReadVersion1Ranges(TtvxMeasureField &AMeasure, TtvxXMLItem *ARanges)
{
    if (!ARanges)
        return;
    std::vector<TtvxLegacyRange> ranges;
    for (int i = 0; i < ARanges->Count(); ++i) {
        const TtvxXMLItem *item = ARanges->Items(i);
        TtvxLegacyRange r;
        r.Low = item->GetFloatProp(QStringLiteral("low"));
        r.High = item->GetFloatProp(QStringLiteral("high"));
        r.FillColor = ColorProp(item, QStringLiteral("fill_color"));
        r.TextColor = ColorProp(item, QStringLiteral("text_color"));
        ranges.push_back(r);
    }
    ApplyLegacyRanges(AMeasure, ranges);
}

} // namespace tvx_layout
