/*
 * Tests TtvxRange, one cell condition that compares a variant by value, date, text or nullness,
 * and TtvxRanges, a list of such conditions joined by and/or operators. A range is configured
 * through its setters and queried with Match, described by AsString, and written and read as
 * attributes of an XML item. The fixture sets Spanish (Mexico) format settings before each test,
 * and the expected texts are written for them. OnChange fires only when a setter actually changes
 * a value.
 */
#include "engine/tvxRange.h"

#include "engine/tvxXml.h"

#include "platform/rtl/FormatSettings.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class RangeTest : public ::testing::Test {
protected:
    // Runs before each test, so every expectation sees the same number and date formats whatever
    // the machine's locale.
    void SetUp() override { SetFormatSettingsFromLocale(QLocale(QLocale::Spanish, QLocale::Mexico)); }
};

// A date-kind variant; DatesMatchOnlyDateValues uses the same number as a plain double to show
// that the kind, not the number, decides.
const Variant Date1 = Variant::FromDateTime(44371.0); // 24.06.2021
const Variant Null = Variant::Null();

} // namespace

TEST_F(RangeTest, DefaultRangeMatchesNumbersAndNullButNoString)
{
    TtvxRange range;
    EXPECT_EQ(range.CompareObject(), rcoValue);
    EXPECT_EQ(range.ValueCondition(), rvcBetween);
    EXPECT_TRUE(std::isinf(range.LowRange()) && range.LowRange() < 0);
    // Between minus and plus infinity, every number, a date, a boolean, Null and the empty variant
    // match, while strings and byte arrays never do, even when they hold digits.
    const Variant matching[] = {Variant(5), Variant(-1e300), Variant(0.5), Null, Variant(), Date1, Variant(true)};
    for (const Variant &v : matching)
        EXPECT_TRUE(range.Match(v)) << VarToStr(v).toStdString();
    EXPECT_FALSE(range.Match(Variant(QStringLiteral("5"))));
    EXPECT_FALSE(range.Match(Variant(QByteArray("5"))));
}

TEST_F(RangeTest, ValueConditions)
{
    // All cases use the bounds 1 and 2. Between includes both ends and Beyond lies outside them.
    // Every other condition compares with the low bound only: rvcGreater fails at 1 and holds at
    // 1.5, rvcLessOrEqual fails at 1.01.
    struct {
        TtvxRangeValueCondition condition;
        double value;
        bool expected;
    } cases[] = {
        {rvcBetween, 1, true},       {rvcBetween, 2, true},         {rvcBetween, 2.5, false},
        {rvcBeyond, 0.5, true},      {rvcBeyond, 1.5, false},       {rvcEqual, 1, true},
        {rvcEqual, 2, false},        {rvcNotEqual, 2, true},        {rvcGreater, 1, false},
        {rvcGreater, 1.5, true},     {rvcLess, 0, true},            {rvcGreaterOrEqual, 1, true},
        {rvcLessOrEqual, 1, true},   {rvcLessOrEqual, 1.01, false},
    };
    TtvxRange range;
    range.SetLowRange(1);
    range.SetHighRange(2);
    for (const auto &c : cases) {
        range.SetValueCondition(c.condition);
        EXPECT_EQ(range.Match(Variant(c.value)), c.expected) << int(c.condition) << " " << c.value;
    }
    // Equality holds across numeric variant kinds: an integer 5, a double 5.0 and a currency
    // variant built from 50000 all match a low bound of 5.
    range.SetValueCondition(rvcEqual);
    range.SetLowRange(5);
    EXPECT_TRUE(range.Match(Variant(5)));
    EXPECT_TRUE(range.Match(Variant(5.0)));
    EXPECT_TRUE(range.Match(Variant::FromCurrency(50000)));
}

TEST_F(RangeTest, DatesMatchOnlyDateValues)
{
    TtvxRange range;
    // A date comparison accepts only date variants: the same serial number as a plain double is
    // refused, and so is null, unlike a value comparison.
    range.SetCompareObject(rcoDate);
    range.SetLowRange(44000);
    range.SetHighRange(45000);
    EXPECT_TRUE(range.Match(Date1));
    EXPECT_FALSE(range.Match(Variant(44371.0)));
    EXPECT_FALSE(range.Match(Null));
}

TEST_F(RangeTest, TextConditionsTestTheValueText)
{
    // The text is set as "tOtAl", so matching ignores case ("SUBTOTAL" ends with it). A prefix or
    // suffix test needs the value to start or end with the whole text, so the shorter values "to"
    // and "al" fail.
    struct {
        TtvxRangeTextCondition condition;
        const char *value;
        bool expected;
    } cases[] = {
        {rtcContains, "Gran Total", true},   {rtcContains, "xyz", false},
        {rtcNotContains, "Totales", false},   {rtcNotContains, "Suma", true},
        {rtcStartsWith, "totales", true},     {rtcStartsWith, "subtotal", false},
        {rtcStartsWith, "to", false},         {rtcEndsWith, "SUBTOTAL", true},
        {rtcEndsWith, "total general", false}, {rtcEndsWith, "al", false},
    };
    TtvxRange range;
    range.SetCompareObject(rcoText);
    range.SetText("tOtAl");
    for (const auto &c : cases) {
        range.SetTextCondition(c.condition);
        EXPECT_EQ(range.Match(Variant(c.value)), c.expected) << int(c.condition) << " " << c.value;
    }
    range.SetTextCondition(rtcContains);
    // A byte-array value is matched by its text, unlike a value comparison, which refused byte
    // arrays.
    EXPECT_TRUE(range.Match(Variant(QByteArray("TOTAL"))));
}

TEST_F(RangeTest, NullConditions)
{
    TtvxRange range;
    // Null matches both Null and the empty Variant(), but not zero; NotNull accepts an empty
    // string, so empty text is not null.
    range.SetCompareObject(rcoNull);
    EXPECT_TRUE(range.Match(Null));
    EXPECT_TRUE(range.Match(Variant()));
    EXPECT_FALSE(range.Match(Variant(0)));
    range.SetCompareObject(rcoNotNull);
    EXPECT_FALSE(range.Match(Null));
    EXPECT_TRUE(range.Match(Variant("")));
}

TEST_F(RangeTest, SetsCombineStrictlyLeftToRight)
{
    TtvxRanges ranges;
    // A set with no ranges matches anything, even a string.
    EXPECT_TRUE(ranges.Match(Variant("anything")));
    // A: = 1, B: = 2, C: > 1.5. A or B and C is (A or B) and C.
    TtvxRange *a = ranges.Add();
    a->SetValueCondition(rvcEqual);
    a->SetLowRange(1);
    TtvxRange *b = ranges.Add();
    b->SetValueCondition(rvcEqual);
    b->SetLowRange(2);
    TtvxRange *c = ranges.Add();
    c->SetValueCondition(rvcGreater);
    c->SetLowRange(1.5);
    // Operator i joins range i to range i+1, and the result folds from the left: 1 gives (true or
    // false) and false = false, 2 gives (false or true) and true = true, 3 gives (false or false)
    // and true = false.
    ranges.SetOperator(0, rboOr);
    ranges.SetOperator(1, rboAnd);
    EXPECT_FALSE(ranges.Match(Variant(1))); // would match as A or (B and C)
    EXPECT_TRUE(ranges.Match(Variant(2)));
    EXPECT_FALSE(ranges.Match(Variant(3)));

    TtvxRanges copy;
    // Assign copies the ranges together with their operators, so the copy answers exactly as the
    // original.
    copy.Assign(&ranges);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.GetOperator(0), rboOr);
    EXPECT_FALSE(copy.Match(Variant(1)));
    EXPECT_TRUE(copy.Match(Variant(2)));
}

TEST_F(RangeTest, ChangeEvents)
{
    TtvxRanges ranges;
    int collectionChanges = 0, rangeChanges = 0;
    ranges.OnChange = [&](TObject *) { ++collectionChanges; };
    TtvxRange *r = ranges.Add();
    EXPECT_EQ(collectionChanges, 1);
    r->OnChange = [&](TObject *sender) {
        EXPECT_EQ(sender, r);
        ++rangeChanges;
    };
    // Setting a bound to the value it already holds raises nothing; each real change raises the
    // range's own OnChange with the range as sender.
    r->SetLowRange(r->LowRange());
    EXPECT_EQ(rangeChanges, 0);
    r->SetLowRange(3);
    r->SetText("x");
    EXPECT_EQ(rangeChanges, 2);
    // Setting operator 0 to and raises nothing, so it already held and; the switch to or, the Add
    // and the Delete each raise one, giving 4.
    ranges.SetOperator(0, rboAnd);
    EXPECT_EQ(collectionChanges, 1);
    ranges.SetOperator(0, rboOr);
    ranges.Add();
    ranges.Delete(0);
    EXPECT_EQ(collectionChanges, 4);
    EXPECT_EQ(ranges.Count(), 1);
    // The default compare object applies to ranges added from then on.
    ranges.SetDefaultCompareObject(rcoText);
    EXPECT_EQ(ranges.Add()->CompareObject(), rcoText);
}

TEST_F(RangeTest, AsStringDescribesTheCurrentCondition)
{
    TtvxRange range;
    range.SetLowRange(1);
    range.SetHighRange(2);
    // Bounds print with two decimals under the fixture's format settings.
    EXPECT_EQ(range.AsString(), "Cell value between 1.00 and 2.00");
    range.SetValueCondition(rvcLessOrEqual);
    EXPECT_EQ(range.AsString(), "Cell value <= 1.00");
    range.SetCompareObject(rcoText);
    range.SetTextCondition(rtcStartsWith);
    range.SetText("Ab");
    EXPECT_EQ(range.AsString(), "Cell text starts with 'Ab'");
    range.SetCompareObject(rcoNull);
    EXPECT_EQ(range.AsString(), "Cell value is null");
    range.SetCompareObject(rcoDate);
    range.SetValueCondition(rvcBetween);
    range.SetLowRange(44371);
    range.SetHighRange(44372.5);
    // Date bounds print as dates, and the time is added only when it is not midnight: the half day
    // of the high bound prints as 12:00:00.
    EXPECT_EQ(range.AsString(), "Cell value between 24/06/2021 and 25/06/2021 12:00:00");
    range.SetValueCondition(rvcGreater);
    EXPECT_EQ(range.AsString(), "Cell value > 24/06/2021");

    TtvxRanges ranges;
    ranges.Add()->SetCompareObject(rcoNull);
    ranges.Add()->SetCompareObject(rcoNotNull);
    // The set's text joins each range's text with no separator.
    EXPECT_EQ(ranges.AsString(), "Cell value is nullCell value is not null");
}

TEST_F(RangeTest, XmlRoundTripKeepsInfiniteBounds)
{
    TtvxRange range;
    TtvxXMLItem item;
    range.SaveToXML(&item);
    // Infinite bounds are written as "-INF" and "INF", and every attribute is written even when it
    // holds its default.
    EXPECT_EQ(item.Text(), "CompareObject=\"rcoValue\" LowRange=\"-INF\" HighRange=\"INF\" "
                           "ValueCondition=\"rvcBetween\" TextCondition=\"rtcContains\" Text=\"\"");
    TtvxRange back;
    back.SetLowRange(7);
    // Loading replaces the earlier low bound of 7 with minus infinity, so 123456 matches again.
    back.LoadFromXML(&item);
    EXPECT_TRUE(back.Match(Variant(123456.0)));
    EXPECT_EQ(back.LowRange(), range.LowRange());

    range.SetCompareObject(rcoText);
    range.SetTextCondition(rtcEndsWith);
    range.SetText("a\"<b>");
    range.SetLowRange(0.1);
    range.SaveToXML(&item);
    int changes = 0;
    back.OnChange = [&](TObject *) { ++changes; };
    back.LoadFromXML(&item);
    EXPECT_EQ(changes, 4); // compare object, low range, text condition, text
    EXPECT_EQ(back.TextCondition(), rtcEndsWith);
    // A text holding a quote and angle brackets survives the save and load unchanged.
    EXPECT_EQ(back.Text(), "a\"<b>");
    EXPECT_EQ(back.LowRange(), 0.1);
}

TEST_F(RangeTest, UnknownNamesReadAsInvalidValues)
{
    TtvxXMLItem item;
    item.SetText("CompareObject=\"rcoBogus\" ValueCondition=\"\" TextCondition=\"rtcStartsWith\"");
    TtvxRange range;
    range.LoadFromXML(&item);
    // An unknown or empty enumeration name loads as the invalid member, and a missing LowRange
    // reads as 0. With an invalid value condition nothing matches and AsString is empty, even
    // after the compare object is made valid again.
    EXPECT_EQ(range.CompareObject(), rcoInvalid);
    EXPECT_EQ(range.ValueCondition(), rvcInvalid);
    EXPECT_EQ(range.LowRange(), 0.0); // missing floats read as 0
    EXPECT_FALSE(range.Match(Variant(0)));
    EXPECT_EQ(range.AsString(), QString());
    range.SetCompareObject(rcoValue);
    EXPECT_FALSE(range.Match(Variant(0)));
    EXPECT_EQ(range.AsString(), QString());
}

TEST_F(RangeTest, AsStringOfTheDefaultRange)
{
    TtvxRange range;
    // Infinite bounds print as -INF and INF, and for a date comparison too, rather than as dates.
    EXPECT_EQ(range.AsString(), "Cell value between -INF and INF");
    range.SetCompareObject(rcoDate);
    EXPECT_EQ(range.AsString(), "Cell value between -INF and INF");
}

TEST_F(RangeTest, ABoundThatIsNoNumberReadsAsZeroAndOpenBoundsStayOpen)
{
    TtvxXMLItem item;
    // "NAN" and the overflowing "1e999" both load as 0, while "-INF" and "INF" load as true
    // infinities.
    item.SetText("CompareObject=\"rcoValue\" LowRange=\"NAN\" HighRange=\"1e999\" ValueCondition=\"rvcBetween\"");
    TtvxRange range;
    range.LoadFromXML(&item);
    EXPECT_EQ(range.LowRange(), 0.0);
    EXPECT_EQ(range.HighRange(), 0.0);
    item.SetText("CompareObject=\"rcoValue\" LowRange=\"-INF\" HighRange=\"INF\" ValueCondition=\"rvcBetween\"");
    range.LoadFromXML(&item);
    EXPECT_EQ(range.LowRange(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(range.HighRange(), std::numeric_limits<double>::infinity());
}
