/*
 * Exercises highlight rules on measure cells: the class registry, the rule list's change signals,
 * ordering, lookup by live number and style merging. It then covers continuous rules as colour
 * scales, data bars and icon sets, with their drawing and their round trip through layout XML
 * elements. Most rule tests use TFixedRules, whose bounds are fixed numbers, so the expected
 * colours and lengths can be worked out by hand. The MeasureHighlightsOnStores fixture instead
 * builds a two-store, three-month slice, whose bounds and percentiles come from real cells.
 */
#include "ReadsTestSupport.h"

#include "slice/tvxAggregates.h"
#include "slice/tvxCellStatistics.h"
#include "slice/tvxContinuousHighlight.h"
#include "slice/tvxHighlights.h"
#include "slice/tvxMeasureField.h"

#include "engine/tvxRange.h"
#include "engine/tvxXml.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Exception.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Rules whose cells have their own value and a row and column range of lo .. hi.
struct TFixedRules : TtvxCustomHighlights {
    // Every cell gets these bounds, whatever the cell or the third flag is; tests pick them so
    // fractions are easy to work out, e.g. Lo 10 and Hi 20 put the value 15 half way.
    double Lo = 0, Hi = 100;
    // Reads the cell's own value, so the number handed to CellOf is exactly what the rule scales.
    double GetFloatValue(const TtvxMeasureCell *ACell) const override { return CellValueToFloat(ACell->Value); }
    double GetBound(const TtvxMeasureCell *, bool AMax, bool) const override { return AMax ? Hi : Lo; }
};

// Only Value is set, so IsTotal and IsGrandTotal keep their defaults and a new rule's default
// ApplyTo accepts the cell.
TtvxMeasureCell CellOf(double AValue)
{
    TtvxMeasureCell c;
    c.Value = Variant(AValue);
    return c;
}

// Draws a cell holding AValue through ARule on a white image as wide as ARect.
QImage DrawnCell(const TtvxContinuousHighlight *ARule, double AValue, TRect &ARect, bool &ADrawImage,
                 bool &ADrawText)
{
    // The image is ARect.Right by ARect.Bottom, so a rect starting at 0,0 covers it exactly, and
    // any pixel still white was not painted.
    QImage image(ARect.Right, ARect.Bottom, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    TCanvas canvas(&p);
    const TtvxMeasureCell cell = CellOf(AValue);
    // ARect and both flags go in by reference; tests read back how DrawValue moved the rect's Left
    // and which flags it cleared.
    ARule->DrawValue(canvas, 100, ARect, &cell, ADrawImage, ADrawText);
    // Painting must end before the image is returned, so every stroke is in the copy.
    p.end();
    return image;
}

} // namespace

TEST(HighlightRegistry, FindsClassesByTheirExactName)
{
    // The registry lists the continuous class before the range class, and names match only with
    // the exact case: all capitals and a lower-case first letter both miss.
    ASSERT_GE(HighlightClasses().size(), 2u);
    EXPECT_EQ(HighlightClasses()[0].ClassName, "TtvxContinuousHighlight");
    EXPECT_EQ(HighlightClasses()[1].ClassName, "TtvxRangeHighlight");
    EXPECT_NE(FindHighlightClass("TtvxRangeHighlight"), nullptr);
    EXPECT_EQ(FindHighlightClass("TTVXRANGEHIGHLIGHT"), nullptr);
    EXPECT_EQ(FindHighlightClass("ttvxContinuousHighlight"), nullptr);
}

TEST(HighlightRules, ANewRuleAppliesToOrdinaryCellsOnly)
{
    TtvxCustomHighlights rules;
    TtvxRangeHighlight *rule = rules.Add<TtvxRangeHighlight>();
    TtvxMeasureCell cell = CellOf(1), total = CellOf(1), grand = CellOf(1);
    total.IsTotal = true;
    grand.IsTotal = grand.IsGrandTotal = true;
    EXPECT_TRUE(rule->AppliesTo(cell));
    EXPECT_FALSE(rule->AppliesTo(total));
    EXPECT_FALSE(rule->AppliesTo(grand));
    // An empty ApplyTo set excludes every cell, ordinary ones too.
    rule->SetApplyTo({});
    EXPECT_FALSE(rule->AppliesTo(cell));
    // With only hatGrandTotal, a grand total matches but a plain total does not, even though a
    // grand total also has IsTotal set.
    rule->SetApplyTo({hatGrandTotal});
    EXPECT_TRUE(rule->AppliesTo(grand));
    EXPECT_FALSE(rule->AppliesTo(total));
}

TEST(HighlightRules, ChangesInsideAnUpdateSignalOnce)
{
    TtvxCustomHighlights rules;
    auto *rule = rules.Add<TtvxContinuousHighlight>();
    int ruleSignals = 0, listSignals = 0;
    rule->OnChange = [&](TObject *) { ++ruleSignals; };
    rules.OnChange = [&](TObject *) { ++listSignals; };
    // Three changes between BeginUpdate and EndUpdate reach the rule's and the list's OnChange
    // handlers once each.
    rule->BeginUpdate();
    rule->SetKind(chkBarChart);
    rule->SetMinValue(3);
    rule->SetFrameColor(clNone);
    rule->EndUpdate();
    EXPECT_EQ(ruleSignals, 1);
    EXPECT_EQ(listSignals, 1);
    rule->SetMinValue(3); // the same value: nothing
    EXPECT_EQ(ruleSignals, 1);
}

TEST(HighlightRules, ARuleMovesToAnotherPlaceInTheList)
{
    const struct {
        int From, To;
        const char *Order;
    } cases[] = {{0, 2, "BCA"}, {2, 0, "CAB"}, {1, 0, "BAC"}, {1, 2, "ACB"}, {1, 1, "ABC"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Order);
        TtvxCustomHighlights rules;
        // Each rule's MinValue holds a letter's character code as a label, read back as a QChar
        // below to spell the order.
        for (double v : {'A', 'B', 'C'})
            rules.Add<TtvxContinuousHighlight>()->SetMinValue(v);
        int changes = 0;
        rules.OnChange = [&](TObject *) { ++changes; };
        // Move takes the rule out of From and puts it at To: from ABC, 0 to 2 gives BCA and 1 to 0
        // gives BAC; From equal to To changes nothing and signals nothing.
        rules.Move(c.From, c.To);
        QString order;
        for (int i = 0; i < rules.Count(); ++i)
            order += QChar(int(static_cast<TtvxContinuousHighlight *>(rules.Items(i))->MinValue()));
        EXPECT_EQ(order, QLatin1String(c.Order));
        EXPECT_EQ(changes, c.From == c.To ? 0 : 1);
        // Both indexes must lie in 0 .. Count-1; with three rules, 3 and -1 raise EListError.
        EXPECT_THROW(rules.Move(0, 3), EListError);
        EXPECT_THROW(rules.Move(-1, 0), EListError);
    }
}

TEST(HighlightRules, ARuleIsFoundByItsNumberOnlyWhileItLives)
{
    TtvxCustomHighlights rules;
    TtvxCustomHighlight *range = rules.Add<TtvxRangeHighlight>();
    TtvxCustomHighlight *bars = rules.Add<TtvxContinuousHighlight>();
    // Each rule has its own live number, which maps back to it through FindLiveHighlight only
    // while the rule exists.
    const quint64 rangeId = range->LiveId(), barsId = bars->LiveId();
    EXPECT_NE(rangeId, barsId);
    EXPECT_EQ(FindLiveHighlight(rangeId), range);
    EXPECT_EQ(FindLiveHighlight(barsId), bars);
    // A copy of the list makes new rules under new numbers; the old ones go with their list.
    {
        TtvxCustomHighlights copy;
        // Assign gives the copy new rule objects with fresh numbers, so deleting the original at 0
        // removes its number while the copy's stays findable.
        copy.Assign(&rules);
        rules.Delete(0);
        EXPECT_EQ(FindLiveHighlight(rangeId), nullptr);
        EXPECT_NE(copy.Items(0)->LiveId(), rangeId);
        EXPECT_EQ(FindLiveHighlight(copy.Items(0)->LiveId()), copy.Items(0));
        EXPECT_EQ(FindLiveHighlight(barsId), bars);
    }
    // Clearing the list frees the remaining rule, so its number no longer resolves either.
    rules.Clear();
    EXPECT_EQ(FindLiveHighlight(barsId), nullptr);
    // A new rule never takes a number that named another.
    EXPECT_GT(rules.Add<TtvxRangeHighlight>()->LiveId(), barsId);
}

TEST(HighlightRules, LaterStylesWinAndUnsetValuesLeaveEarlierOnes)
{
    TtvxCustomHighlights rules;
    auto *first = rules.Add<TtvxRangeHighlight>();
    auto *second = rules.Add<TtvxRangeHighlight>();
    auto *bar = rules.Add<TtvxContinuousHighlight>();
    bar->SetKind(chkBarChart);
    // Both range rules match any value above 0, so the cell of 5 gets both styles in list order.
    for (TtvxRangeHighlight *r : {first, second}) {
        r->Range()->SetValueCondition(rvcGreater);
        r->Range()->SetLowRange(0);
    }
    first->Style()->SetFillColor(clRed);
    first->Style()->SetTextColor(clBlue);
    second->Style()->SetFillColor(clYellow);
    TtvxCustomThemeStyle style;
    std::vector<TtvxCustomHighlight *> drawn;
    // The second rule's yellow fill overrides the first's red, while the first's blue text stays
    // because the second sets no text colour; the bar rule is not merged into the style but
    // returned in drawn.
    ApplyHighlightRules(&rules, CellOf(5), &style, drawn);
    EXPECT_EQ(style.FillColor(), clYellow);
    EXPECT_EQ(style.TextColor(), clBlue);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], bar);
    // A value the ranges do not match, and a null value, change nothing.
    TtvxCustomThemeStyle untouched;
    drawn.clear();
    // -1 is not above 0, so neither range applies and the fill stays clNone.
    ApplyHighlightRules(&rules, CellOf(-1), &untouched, drawn);
    EXPECT_EQ(untouched.FillColor(), clNone);
    TtvxMeasureCell null;
    null.Value = Variant::Null();
    drawn.clear();
    // A null value leaves even the bar rule out of drawn.
    ApplyHighlightRules(&rules, null, &untouched, drawn);
    EXPECT_TRUE(drawn.empty());
}

TEST(ContinuousHighlight, ColourScalesBlendPerChannelWithHalvesToEven)
{
    TFixedRules rules;
    rules.Lo = 10;
    rules.Hi = 20;
    // A new rule is a colour scale by default, and its bounds come from the list: here 10 .. 20.
    auto *rule = rules.Add<TtvxContinuousHighlight>();
    const TtvxMeasureCell mid = CellOf(15), lo = CellOf(10), hi = CellOf(20), above = CellOf(25);
    // Red 255 -> 0 gives 127 (127.5 to even), green 0 -> 128 gives 64.
    EXPECT_EQ(rule->GetStyleFor(&mid)->FillColor(), TColor(0x407F));
    // The low bound gives the min colour exactly, the high bound gives the max colour, and 25,
    // above the bound, is clamped to the max colour.
    EXPECT_EQ(rule->GetStyleFor(&lo)->FillColor(), TColor(0x0000FF));
    EXPECT_EQ(rule->GetStyleFor(&hi)->FillColor(), TColor(0x008000));
    EXPECT_EQ(rule->GetStyleFor(&above)->FillColor(), TColor(0x008000));
    EXPECT_EQ(rule->Style()->FillColor(), clNone); // the rule's own style stays as it was
    // A min bound given as a number holds whatever the max bound's type is.
    rule->SetMinValueType(chvNumber);
    // With a number min bound of 15 and the list's max of 20, the cell of 15 sits at the low end
    // and takes the min colour.
    rule->SetMinValue(15);
    EXPECT_EQ(rule->GetStyleFor(&mid)->FillColor(), TColor(0x0000FF));
}

TEST(ContinuousHighlight, DataBarsAreAtLeastATenthOfTheCell)
{
    TFixedRules rules;
    rules.Lo = 0;
    rules.Hi = 10;
    auto *rule = rules.Add<TtvxContinuousHighlight>();
    rule->SetKind(chkBarChart);
    const struct {
        double Value;
        int Length;
    } cases[] = {{-3, 10}, {0, 10}, {5, 55}, {10, 100}, {12, 100}};
    for (const auto &c : cases) {
        const TtvxMeasureCell cell = CellOf(c.Value);
        EXPECT_EQ(rule->BarLength(&cell, 100), c.Length) << c.Value;
    }
}

TEST(ContinuousHighlight, IconsFollowTheirThresholds)
{
    TFixedRules rules;
    auto *rule = rules.Add<TtvxContinuousHighlight>();
    rule->SetKind(chkIconSet);
    // The default icon set has three icons split at 33 and 66; with bounds 0 .. 100, a cell's
    // value is its own percent.
    ASSERT_EQ(rule->ImageCount(), 3);
    EXPECT_EQ(rule->ImageValue(1), 33);
    EXPECT_EQ(rule->ImageValue(2), 66);
    const struct {
        double Percent;
        int Icon;
    } cases[] = {{10, 0}, {40, 1}, {70, 2}, {33, 1}, {32.9, 0}};
    for (const auto &c : cases) {
        const TtvxMeasureCell cell = CellOf(c.Percent);
        EXPECT_EQ(rule->IconOf(&cell), c.Icon) << c.Percent;
    }
    rule->SetImageValueGE(1, false); // 33 must now be passed
    const TtvxMeasureCell at33 = CellOf(33);
    EXPECT_EQ(rule->IconOf(&at33), 0);
}

TEST(ContinuousHighlight, TheSameIconSetKeepsCustomThresholds)
{
    TtvxContinuousHighlight rule;
    // Choosing again the set the rule already has keeps the custom threshold of 50; choosing set
    // 15 loads its five icons and its own defaults, 20 at icon 1 and 80 at icon 4.
    rule.SetImageValue(1, 50);
    rule.SetIconSet(0);
    EXPECT_EQ(rule.ImageValue(1), 50);
    rule.SetIconSet(15);
    ASSERT_EQ(rule.ImageCount(), 5);
    EXPECT_EQ(rule.ImageValue(1), 20);
    EXPECT_EQ(rule.ImageValue(4), 80);
    EXPECT_EQ(rule.ImageIndex(4), 0);
}

TEST(ContinuousHighlight, IconSetsAndIconNumbersOutsideTheirRangeRaise)
{
    TtvxContinuousHighlight rule;
    EXPECT_THROW(rule.SetIconSet(20), EListError);
    EXPECT_THROW(rule.SetIconSet(-1), EListError);
    // The failing SetIconSet calls leave the rule on set 0 with its three icons.
    EXPECT_EQ(rule.IconSet(), 0);
    EXPECT_EQ(rule.ImageCount(), 3);
    // Icon positions are checked against ImageCount, 0 .. 2 here, both when reading and when
    // setting.
    EXPECT_THROW(rule.ImageIndex(3), EListError);
    EXPECT_THROW(rule.ImageIndex(-1), EListError);
    EXPECT_THROW(rule.SetImageValue(3, 1), EListError);
    EXPECT_THROW(rule.SetImageIndex(0, 52), EListError); // the list has 52 pictures
    EXPECT_NO_THROW(rule.SetImageIndex(0, 51));
}

TEST(ContinuousHighlight, AnIconWithoutImageDrawsNothingAndSurvivesTheLayout)
{
    TFixedRules rules;
    auto *rule = rules.Add<TtvxContinuousHighlight>();
    rule->SetKind(chkIconSet);
    // -1 is accepted as an icon without an image, but -2 is refused and leaves the -1 in place.
    rule->SetImageIndex(2, -1);
    EXPECT_EQ(rule->ImageIndex(2), -1);
    EXPECT_THROW(rule->SetImageIndex(2, -2), EListError);
    EXPECT_EQ(rule->ImageIndex(2), -1);

    TRect r(0, 0, 60, 20);
    bool drawImage = true, drawText = true;
    // 90 of 0 .. 100 passes the 66 threshold, so the image-less icon is chosen and the white image
    // must come back unchanged.
    const QImage image = DrawnCell(rule, 90, r, drawImage, drawText); // icon 2
    EXPECT_EQ(image, [] {
        QImage blank(60, 20, QImage::Format_RGB32);
        blank.fill(Qt::white);
        return blank;
    }());
    // The value still starts after the icon's place, in line with the other cells.
    EXPECT_EQ(r.Left, rule->ImageList()->Width());
    EXPECT_TRUE(drawText);

    TtvxXMLItem root;
    // SaveToXML writes the list as a child of root, which is why the load reads root.Items(0).
    rules.SaveToXML(&root);
    TtvxCustomHighlights loaded;
    loaded.LoadFromXML(root.Items(0));
    auto *back = dynamic_cast<TtvxContinuousHighlight *>(loaded.Items(0));
    ASSERT_NE(back, nullptr);
    // The -1 index survives the round trip, and the other indexes come back unchanged.
    EXPECT_EQ(back->ImageIndex(2), -1);
    EXPECT_EQ(back->ImageIndex(1), rule->ImageIndex(1));
}

namespace {

// An icon-set element of a layout: set ASet with AIcons "ICON" children of image index AImage.
std::unique_ptr<TtvxXMLItem> IconSetElement(int ASet, int AIcons, int AImage)
{
    // The element carries the class name and kind, plus an ICONSET child whose Value is the set
    // number and whose ICON children each give an ImageIndex.
    auto item = std::make_unique<TtvxXMLItem>();
    item->SetName(QStringLiteral("TtvxContinuousHighlight"));
    item->SetProp(QStringLiteral("Kind"), QStringLiteral("chkIconSet"));
    TtvxXMLItem *set = item->Add(QStringLiteral("ICONSET"));
    set->SetIntProp(QStringLiteral("Value"), ASet);
    for (int i = 0; i < AIcons; ++i)
        set->Add(QStringLiteral("ICON"))->SetIntProp(QStringLiteral("ImageIndex"), AImage);
    return item;
}

} // namespace

TEST(ContinuousHighlight, ALayoutWithABadIconSetIsRefused)
{
    const struct {
        int Set, Icons, Image;
        const char *Error;
    } cases[] = {
        {25, 3, 0, "no icon set 25"},
        {-1, 3, 0, "no icon set -1"},
        {2, 1, 0, "lists 1 of its 3 icons"},
        {2, 3, 4000, "no icon image 4000"},
        {2, 3, -2, "no icon image -2"},
    };
    // Each bad element must make LoadFromXML raise EListError with a message naming the problem;
    // reaching ADD_FAILURE means it loaded.
    for (const auto &c : cases) {
        const auto item = IconSetElement(c.Set, c.Icons, c.Image);
        TtvxContinuousHighlight rule;
        try {
            rule.LoadFromXML(item.get());
            ADD_FAILURE() << c.Error;
        } catch (const EListError &e) {
            EXPECT_TRUE(e.Message.contains(QLatin1String(c.Error))) << qPrintable(e.Message);
        }
    }
    // Five icons of set 19, read whole.
    const auto good = IconSetElement(19, 5, 7);
    TtvxContinuousHighlight rule;
    // Set 19 has five icons, so all five ICON children load, each with image 7.
    rule.LoadFromXML(good.get());
    EXPECT_EQ(rule.ImageCount(), 5);
    EXPECT_EQ(rule.ImageIndex(4), 7);
}

TEST(ContinuousHighlight, ImageInfoNamesTheNextThreshold)
{
    TtvxContinuousHighlight rule;
    // Once icon 2's threshold is no longer inclusive, icon 1's text reads "<= 66"; each icon's
    // text names the threshold of the icon after it, and the last icon has none.
    rule.SetImageValueGE(2, false);
    EXPECT_EQ(rule.GetImageInfo(0), "if < 33");
    EXPECT_EQ(rule.GetImageInfo(1), "if <= 66 and");
    EXPECT_EQ(rule.GetImageInfo(2), "if value and");
    // A rule of the default kind describes itself as a two colour scale.
    EXPECT_EQ(rule.AsString(), "Two color scale");
}

TEST(ContinuousHighlight, WithoutTheCellValueNothingOfTheCellIsDrawn)
{
    TFixedRules rules;
    auto *rule = rules.Add<TtvxContinuousHighlight>();
    rule->SetKind(chkBarChart);
    // Hiding the cell value makes DrawValue clear both flags, reporting that neither the image nor
    // the text is to be drawn.
    rule->SetShowCellValue(false);
    EXPECT_TRUE(rule->HideValue());
    TRect r(0, 0, 100, 20);
    bool image_ = true, text = true;
    const QImage image = DrawnCell(rule, 50, r, image_, text);
    EXPECT_FALSE(image_);
    EXPECT_FALSE(text);
    // The bar reaches 55 pixels: a frame at its end, white beyond.
    EXPECT_EQ(image.pixelColor(54, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(70, 10), QColor(Qt::white));
}

TEST(ContinuousHighlight, RulesSurviveTheLayoutElement)
{
    TtvxCustomHighlights rules;
    auto *c = rules.Add<TtvxContinuousHighlight>();
    c->SetKind(chkIconSet);
    c->SetIconSet(12);
    c->SetImageValue(2, 61.5);
    c->SetImageValueType(3, chvPercentileByCol);
    c->SetFrameColor(clNone);
    c->SetApplyTo({hatCells, hatTotals});
    auto *r = rules.Add<TtvxRangeHighlight>();
    r->Style()->SetFillColor(clLime);
    TtvxXMLItem root;
    rules.SaveToXML(&root);
    TtvxCustomHighlights loaded;
    loaded.LoadFromXML(root.Items(0));
    ASSERT_EQ(loaded.Count(), 2);
    auto *lc = dynamic_cast<TtvxContinuousHighlight *>(loaded.Items(0));
    ASSERT_NE(lc, nullptr);
    EXPECT_EQ(lc->Kind(), chkIconSet);
    EXPECT_EQ(lc->IconSet(), 12);
    // Kind, icon set, a fractional threshold, a per-icon value type, frame colour and ApplyTo all
    // come back, and the range rule keeps its fill.
    EXPECT_EQ(lc->ImageValue(2), 61.5);
    EXPECT_EQ(lc->ImageValueType(3), chvPercentileByCol);
    EXPECT_EQ(lc->FrameColor(), clNone);
    EXPECT_EQ(lc->ApplyTo(), (TtvxHighlightApplyTo{hatCells, hatTotals}));
    EXPECT_EQ(loaded.Items(1)->Style()->FillColor(), clLime);
    // A copy of the collection is a copy of every rule.
    TtvxCustomHighlights copy;
    copy.Assign(&loaded);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(dynamic_cast<TtvxContinuousHighlight *>(copy.Items(0))->ImageValue(2), 61.5);
}

// --- the statistics of a measure's cells ---

namespace {

// Stores (rows) by month (columns), one record per cell:
//        M1  M2  M3
//   S1    7   9   4
//   S2    5   5   3
std::vector<TArrayFieldData> storeMonths()
{
    // Each field lists its member names, then one member index per record, so record 3 pairs S2
    // with M1.
    return {
        {"Store", {"S1", "S2"}, {0, 0, 0, 1, 1, 1}, {}, {}},
        {"Month", {"M1", "M2", "M3"}, {0, 1, 2, 0, 1, 2}, {}, {}},
    };
}

struct MeasureHighlightsOnStores : ::testing::Test {
    // The amounts match the table above record by record.
    TAmountSource Source{storeMonths(), {7, 9, 4, 5, 5, 3}};
    TtvxSlice Slice;
    TtvxMeasureField *Measure = nullptr;
    void SetUp() override
    {
        // Store goes on rows, Month on columns and Amount is summed per cell, with the changes
        // grouped between BeginUpdate and EndUpdate.
        Slice.SetSource(&Source);
        Slice.BeginUpdate();
        Slice.YAxisContainer()->InsertFieldAtPos(Slice.GetSliceFieldByName("Store"), 0);
        Slice.XAxisContainer()->InsertFieldAtPos(Slice.GetSliceFieldByName("Month"), 0);
        Slice.MeasuresContainer()->AddMeasure(Slice.GetSliceFieldByName("Amount"), "Amount", af_Sum);
        Measure = Slice.MeasuresContainer()->GetMeasure(0);
        Slice.XAxisContainer()->AddMeasuresField();
        Slice.EndUpdate();
    }
    TtvxMeasureCell Cell(const QString &ACol, const QString &ARow)
    {
        TtvxMeasureCell c;
        // Cells are found by the captions of their column and row paths, e.g. "M2" and "S1".
        Slice.GetMeasureCell(ColumnOfPath(Slice, ACol), RowOfPath(Slice, ARow), c);
        return c;
    }
};

} // namespace

TEST_F(MeasureHighlightsOnStores, PercentValuesSpanTheRowGroup)
{
    const TtvxMeasureHighlights *rules = Measure->Highlights();
    const TtvxMeasureCell s1m2 = Cell("M2", "S1");
    // Percent values span the row S1 (4, 7, 9): 0 % is 4 and 100 % is 9.
    EXPECT_EQ(rules->GetFloatValue(&s1m2), 9);
    EXPECT_EQ(rules->GetPercentValue(&s1m2, false, 0), 4);
    EXPECT_EQ(rules->GetPercentValue(&s1m2, false, 100), 9);
    EXPECT_EQ(rules->GetBound(&s1m2, false, true), 5); // the column M2: 9 and 5
    // The row's grand total has no sibling columns: its own value stands in.
    const TtvxMeasureCell s1total = Cell("Grand total", "S1");
    // The max bound of S1's grand total is its own 7 + 9 + 4 = 20.
    EXPECT_EQ(rules->GetBound(&s1total, true, false), 20);
}

TEST_F(MeasureHighlightsOnStores, TheDefaultMidColourSitsOnTheMedian)
{
    auto *rule = Measure->Highlights()->Add<TtvxContinuousHighlight>();
    rule->SetKind(chkThreeColorScale);
    // S1: 7, 9, 4; the median is 7.
    const TtvxMeasureCell s1m1 = Cell("M1", "S1");
    // M1 holds the row's median and takes the mid colour, while M3's 4 is the row's least and
    // takes the min colour.
    EXPECT_EQ(rule->GetStyleFor(&s1m1)->FillColor(), rule->MidValueColor());
    const TtvxMeasureCell s1m3 = Cell("M3", "S1");
    EXPECT_EQ(rule->GetStyleFor(&s1m3)->FillColor(), rule->MinValueColor());
}

TEST_F(MeasureHighlightsOnStores, ARuleChangeRepaintsTheCells)
{
    TAlertLog log;
    log.Attach(Slice);
    auto *rule = Measure->Highlights()->Add<TtvxContinuousHighlight>();
    // Entries made while adding the rule are dropped, so only the kind change counts: one alert,
    // marked as a fact change.
    log.Entries.clear();
    rule->SetKind(chkBarChart);
    ASSERT_EQ(log.Entries.size(), 1u);
    EXPECT_TRUE(log.Entries[0].Changes.Contains(chs_Fact));
}

// Bounds or values that are no finite numbers, however they reach a rule, paint as the
// least: the min colour and the shortest bar, never a NaN made into a colour or a length.
TEST(ContinuousHighlight, BoundsAndValuesThatAreNoNumbersPaintAsTheLeast)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    const struct {
        double Lo, Hi, Value;
    } cases[] = {{-inf, inf, 5}, {-inf, inf, 0}, {0, inf, 5}, {-inf, 0, -5}, {0, 10, nan}, {nan, nan, 5}};
    for (const auto &c : cases) {
        TFixedRules rules;
        rules.Lo = c.Lo;
        rules.Hi = c.Hi;
        auto *rule = rules.Add<TtvxContinuousHighlight>();
        const TtvxMeasureCell cell = CellOf(c.Value);
        const auto what = testing::Message() << c.Lo << ' ' << c.Hi << ' ' << c.Value;
        EXPECT_EQ(rule->GetStyleFor(&cell)->FillColor(), rule->MinValueColor()) << what;
        rule->SetKind(chkThreeColorScale);
        rule->SetMidValueType(chvNumber);
        // A three colour scale with a NaN number as its mid point must still fall back to the min
        // colour.
        rule->SetMidValue(nan);
        EXPECT_EQ(rule->GetStyleFor(&cell)->FillColor(), rule->MinValueColor()) << what;
        rule->SetKind(chkBarChart);
        // 10 is the shortest bar, a tenth of 100.
        EXPECT_EQ(rule->BarLength(&cell, 100), 10) << what;
    }
}

TEST(ContinuousHighlight, NumbersThatAreNoFiniteNumbersReadFromALayoutAsZero)
{
    TtvxXMLItem item;
    // The bounds are given as -INF, INF and NaN text, and the icon thresholds as 1e400 (beyond a
    // double's range), -INF and NAN.
    item.SetText(
        QStringLiteral("Kind=\"chkBarChart\" MinValue=\"-INF\" MaxValue=\"INF\" MidValue=\"NaN\" "
                       "MinValueType=\"chvNumber\" MaxValueType=\"chvNumber\" MidValueType=\"chvPercentileByRow\""));
    TtvxXMLItem *set = item.Add(QStringLiteral("ICONSET"));
    for (const char *v : {"1e400", "-INF", "NAN"}) {
        TtvxXMLItem *icon = set->Add(QStringLiteral("ICON"));
        icon->SetText(QStringLiteral("ImageIndex=\"0\" ImageValue=\"%1\"").arg(QLatin1String(v)));
    }
    TtvxCustomHighlights rules;
    auto *rule = rules.Add<TtvxContinuousHighlight>();
    // MinValue starts at 3, so reading 0 afterwards shows that the loaded value replaced it rather
    // than being skipped.
    rule->SetMinValue(3);
    rule->LoadFromXML(&item);
    EXPECT_EQ(rule->MinValue(), 0.0);
    EXPECT_EQ(rule->MaxValue(), 0.0);
    EXPECT_EQ(rule->MidValue(), 0.0);
    for (int i = 0; i < rule->ImageCount(); ++i)
        EXPECT_EQ(rule->ImageValue(i), 0.0) << i;
}

TEST_F(MeasureHighlightsOnStores, ANaNPercentileIsComputedOnce)
{
    const TtvxMeasureHighlights *rules = Measure->Highlights();
    const TtvxMeasureCell s1m1 = Cell("M1", "S1");
    for (int pass = 0; pass < 3; ++pass) {
        // Three passes over NaN and 50 must leave only two cached percentiles; NaN compares
        // unequal to itself, so each later NaN must still find the first entry.
        rules->GetPercentile(&s1m1, false, std::nan(""));
        rules->GetPercentile(&s1m1, false, 50);
    }
    const TtvxCellStatistics *stats = Measure->CellStatistics();
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->PercentilesCount(), 2);
    EXPECT_EQ(rules->GetPercentile(&s1m1, false, 50), 7); // S1: 4, 7, 9
}
