/*
 * Exercises slice fields over a real cube loaded with the twelve sales records. The tests cover
 * value, range, inverse and single filters and the good-record count they leave, held filter
 * edits, product groups with their checked states, indexes out of range, the value tree, data
 * types and formats taken from cube fields, bulk double reads, the current record, captions,
 * deleting a field and a new measure's format. The fixture activates the cube and puts Product on
 * the row axis before attaching the alert log, so the log holds only alerts caused by the tests.
 */
#include "SliceFixture.h"
#include "SliceLayoutBuilder.h"
#include "CubeFixture.h"

#include "slice/tvxSliceCubeField.h"

#include "engine/tvxCubeField.h"
#include "engine/tvxFilters.h"
#include "engine/tvxFormats.h"
#include "engine/tvxGroups.h"
#include "engine/tvxRange.h"

#include <gtest/gtest.h>

namespace {
// The twelve sales records in a cube: Region (null, North, South), Product (Apple, Kiwi, Pear,
// Plum), Year, Amount.
struct FieldsOnCube : ::testing::Test, TTwelveSalesCube, TFieldByName<FieldsOnCube> {
    TtvxSlice Slice;
    TAlertLog Log;
    void SetUp() override
    {
        Slice.SetCube(&Cube);
        Cube.SetActive(true);
        ASSERT_TRUE(Cube.Active());
        Slice.YAxisContainer()->InsertFieldAtPos(F("Product"), 0);
        Log.Attach(Slice);
    }
    // The number of records that pass every active filter, taken from the slice's filter manager.
    int Good() { return Slice.FilterManager()->GoodRecCount(); }
    // One line per node, "tag:data", indented by depth.
    static QStringList TreeLines(const TtvxTree &ATree)
    {
        QStringList s;
        // Held in a std::function so the lambda can call itself for each node's children, depth
        // first.
        std::function<void(PtvxTreeNode, int)> walk = [&](PtvxTreeNode AFirst, int ADepth) {
            for (PtvxTreeNode n = AFirst; n; n = n->NextSibling) {
                // Prints the tag in decimal and the data pointer as an integer, which in a value
                // tree carries an index.
                s << QString(ADepth, QLatin1Char(' ')) + QStringLiteral("%1:%2").arg(n->Tag).arg(quintptr(n->Data));
                walk(n->FirstChild, ADepth + 1);
            }
        };
        walk(ATree.First(), 0);
        return s;
    }
    // Product groups: "Soft" holds Kiwi and Plum; "Empty" holds nothing.
    void GroupProducts()
    {
        F("Product")->SetCanGroup(true);
        TtvxCommonGroupManager *g = F("Product")->GroupManager();
        ASSERT_NE(g, nullptr);
        // Kiwi (1) and Plum (3) go into Soft; clearing the log afterwards leaves only each test's
        // own alerts to count.
        const int soft = g->CreateGroup(QStringLiteral("Soft"))->Index;
        g->AddUVInGroup(1, soft);
        g->AddUVInGroup(3, soft);
        g->CreateGroup(QStringLiteral("Empty"));
        Log.Entries.clear();
    }
};
} // namespace

TEST_F(FieldsOnCube, ValueFilterThroughTheSliceField)
{
    // Amounts from 5 to 10 pass: 7, 8, 5, 6, 9.
    TtvxRanges ranges;
    auto *r = new TtvxRange(&ranges);
    r->SetLowRange(5);
    r->SetHighRange(10);
    F("Amount")->SetRangeFilter(ranges);
    EXPECT_EQ(Good(), 5);
    // Clearing the range filter brings every record back before the region filter is tried.
    F("Amount")->SetAllFilter();
    TtvxSliceField *region = F("Region");
    EXPECT_TRUE(region->UVFilterActive());
    EXPECT_EQ(region->UVFilterType(), uvft_Set);
    region->SetUVFilterOfValue(Variant(QStringLiteral("North")), false);
    EXPECT_FALSE(region->GetUVFilterOfValue(Variant(QStringLiteral("North"))));
    EXPECT_FALSE(region->GetUVFilterOf(1));
    EXPECT_TRUE(region->GetUVFilterOf(2));
    EXPECT_EQ(region->UVFilteredValuesCount(), 1);
    // North holds records 0, 3, 5, 8 and 10, so dropping it leaves 12 - 5 = 7.
    EXPECT_EQ(Good(), 7);
    ASSERT_FALSE(Log.Entries.empty());
    // 15 sets the page, column, row and data bits: every region of the field.
    EXPECT_EQ(RegionBits(Log.Entries.back().Regions), 15u);

    // The inverse lets only North through: 5 records. SetNoneFilter then counts all three values
    // as filtered out and leaves no record.
    region->InverseFilter();
    EXPECT_EQ(Good(), 5);
    region->SetNoneFilter();
    EXPECT_EQ(region->UVFilteredValuesCount(), 3);
    EXPECT_EQ(Good(), 0);
    region->SetAllFilter();
    EXPECT_EQ(Good(), 12);

    region->SetUVFilterType(uvft_Single);
    // Value 2 is South, with records 1, 4, 7 and 9.
    region->SetUVSingleIndex(2);
    EXPECT_EQ(region->UVFilterType(), uvft_Single);
    EXPECT_EQ(region->UVSingleIndex(), 2);
    EXPECT_EQ(Good(), 4); // South
    // South sold no Plum: three products are left to choose from.
    EXPECT_EQ(F("Product")->UVAvailableCount(), 3);
    EXPECT_FALSE(F("Product")->GetUVAvailable(3));
    region->SetUVFilterType(uvft_Set);
    region->SetAllFilter();
    EXPECT_EQ(Good(), 12);
}

TEST_F(FieldsOnCube, AHeldFilterEditIsCommittedOrDropped)
{
    TtvxSliceField *region = F("Region");
    // Edits made between BeginUpdateFieldFilter and RollBackFieldFilter are undone together and
    // the good count stays at 12.
    region->BeginUpdateFieldFilter();
    region->SetUVFilterOf(0, false);
    region->SetUVFilterOf(1, false);
    region->RollBackFieldFilter();
    EXPECT_TRUE(region->GetUVFilterOf(0));
    EXPECT_TRUE(region->GetUVFilterOf(1));
    EXPECT_EQ(Good(), 12);

    region->BeginUpdateFieldFilter();
    region->SetUVFilterOf(0, false);
    EXPECT_TRUE(region->EndUpdateFieldFilter());
    EXPECT_FALSE(region->GetUVFilterOf(0));
    // Committing the exclusion of null removes records 2, 6 and 11: 12 - 3 = 9.
    EXPECT_EQ(Good(), 9);
}

TEST_F(FieldsOnCube, GroupFilterStatesChangeInOneFilterChange)
{
    GroupProducts();
    TtvxSliceField *product = F("Product");
    ASSERT_TRUE(product->HasGroups());
    // A group is checked when all its members pass; the Empty group, with no members, reads as
    // unchecked.
    EXPECT_EQ(product->GetUVFilterStateOfGroup(0), cbChecked);
    EXPECT_EQ(product->GetUVFilterStateOfGroup(1), cbUnchecked); // no members
    // Index 1 within Soft is its second member, Plum; index 0 among the values in no group is
    // Apple.
    EXPECT_EQ(product->GetUVCaptionInGroup(0, 1), "Plum");
    EXPECT_EQ(product->GetUVCaptionInNonGroups(0), "Apple");
    EXPECT_EQ(product->GetGroupIndexByOrder(1), 1);

    // Unchecking Soft drops Kiwi (7, 10) and Plum (3, 6) in a single alert, leaving 8 records.
    product->SetUVFilterStateOfGroup(0, cbUnchecked);
    EXPECT_EQ(Log.Entries.size(), 1u);
    EXPECT_EQ(product->GetUVFilterStateOfGroup(0), cbUnchecked);
    EXPECT_EQ(Good(), 8);
    // Letting Kiwi back in alone leaves the group half on, so it reads grayed.
    product->SetUVFilterOf(1, true);
    EXPECT_EQ(product->GetUVFilterStateOfGroup(0), cbGrayed);

    Log.Entries.clear();
    // Asking for the grayed state itself changes nothing and raises no alert.
    product->SetUVFilterStateOfGroup(0, cbGrayed);
    EXPECT_TRUE(Log.Entries.empty());

    // Only the group's members pass, again in one change.
    product->SetUVGroupSingleIndex(0);
    EXPECT_EQ(Log.Entries.size(), 1u);
    EXPECT_EQ(Good(), 4);
    EXPECT_EQ(product->GetUVFilterStateOfGroup(0), cbChecked);
    // Nothing in single mode.
    product->SetUVFilterType(uvft_Single);
    Log.Entries.clear();
    product->SetUVGroupSingleIndex(1);
    EXPECT_TRUE(Log.Entries.empty());

    product->SetGroupCaption(0, QStringLiteral("Blandas"));
    EXPECT_EQ(product->GetGroupCaption(0), "Blandas");
}

// A view may hand over an index that stands for nothing (a measure's header carries -2): every
// call that takes a value or group index ignores one out of range, in set and in single mode.
TEST_F(FieldsOnCube, IndexesOutOfRangeReadAndChangeNothing)
{
    GroupProducts();
    TtvxSliceField *product = F("Product");
    TtvxCommonGroupManager *g = product->GroupManager();
    // Captures each value's group and filter flag, every group's caption and size, the single
    // index and the good count; equal strings before and after show that a call changed nothing.
    auto state = [&] {
        QStringList s;
        for (int uv = 0; uv < product->UVCount(); ++uv)
            s << QString::number(g->GroupOfUV(uv)) << QString::number(product->GetUVFilterOf(uv));
        for (int i = 0; i < g->GroupCount(); ++i)
            s << g->GetCaption(i) << QString::number(g->GetCountInGroup(i));
        return s.join(' ') + QStringLiteral(" single %1 good %2").arg(product->UVSingleIndex()).arg(Good());
    };
    for (const TtvxUVFilterType type : {uvft_Set, uvft_Single}) {
        product->SetUVFilterType(type);
        const QString before = state();
        // -2 and -1 lie below every range; 4 equals the value count and 99 lies far above it, and
        // both exceed the two groups.
        for (const int bad : {-2, -1, 4, 99}) {
            SCOPED_TRACE(bad);
            g->RemoveUVFromGroup(bad);
            g->AddUVInGroup(bad, 0);
            g->AddUVInGroup(0, bad);
            g->DeleteGroup(bad);
            g->SetCaption(bad, QStringLiteral("X"));
            EXPECT_EQ(g->GetCaption(bad), QString());
            EXPECT_EQ(g->GetCountInGroup(bad), 0);
            EXPECT_EQ(g->GetUVIndexInGroup(bad, 0), -1);
            EXPECT_EQ(g->GetUVIndexInGroup(0, bad), -1);
            EXPECT_EQ(product->GetUVCaptionInGroup(bad, 0), QString());
            product->SetUVFilterOf(bad, true);
            product->SetUVFilterOf(bad, false);
            product->SetUVSingleIndex(bad);
            product->SetUVGroupSingleIndex(bad);
            product->SetUVFilterStateOfGroup(bad, cbUnchecked);
            EXPECT_EQ(state(), before);
        }
    }
}

TEST_F(FieldsOnCube, TheValueTreeListsGroupsMembersAndUngroupedValues)
{
    // Without groups, each of the four products is a top-level node with tag 256 and its value
    // index as data.
    std::unique_ptr<TtvxTree> plain(F("Product")->BuildUVTree(false));
    EXPECT_EQ(TreeLines(*plain), (QStringList{"256:0", "256:1", "256:2", "256:3"}));
    GroupProducts();
    // Availability is not asked with groups.
    std::unique_ptr<TtvxTree> grouped(F("Product")->BuildUVTree(true));
    // Grouped: tag 512 marks groups (Soft, then the childless Empty), 768 marks Soft's two members
    // and 1024 marks the two products in no group, Apple and Pear, with data counting from 0
    // within each kind.
    EXPECT_EQ(TreeLines(*grouped), (QStringList{"512:0", " 768:0", " 768:1", "512:1", "1024:0", "1024:1"}));
}

TEST_F(FieldsOnCube, KindDataTypeAndFormatComeFromTheCubeField)
{
    auto *amount = dynamic_cast<TtvxCommonSliceCubeField *>(F("Amount"));
    ASSERT_NE(amount, nullptr);
    // A cube-backed slice field reports the data type and display format of its cube field, and
    // shares the split manager of its unique values.
    EXPECT_EQ(amount->DataType(), amount->CommonCubeField()->DataType());
    EXPECT_NE(amount->DataType(), tvdt_NotImplemented);
    EXPECT_EQ(amount->DisplayFormat(), amount->CommonCubeField()->DisplayFormat());
    EXPECT_NE(amount->UniqueValues(), nullptr);
    EXPECT_EQ(amount->SplitManager(), amount->UniqueValues()->SplitManager());
    // A record's value index and value in one call.
    Variant v;
    // Record 1 is South, value index 2; the same call fills v with its value.
    EXPECT_EQ(F("Region")->GetUVIndexAndVariantFromRec(1, v), 2);
    EXPECT_EQ(v.AsString(), "South");
    EXPECT_EQ(F("Region")->GetUVCaptionFromRec(0), "North");
    // A field on an axis shows, and sets, the format of its cube field.
    TtvxAxisField *product = Slice.YAxisContainer()->Fields()->GetItem(0);
    // The axis field reads its format through the slice field, and setting it there changes the
    // cube field's format too.
    EXPECT_EQ(product->DisplayFormat(), F("Product")->DisplayFormat());
    TtvxFormat upper;
    upper.TypeFormat()->SetFormatStr(QStringLiteral(">"));
    product->SetDisplayFormat(&upper);
    EXPECT_TRUE(F("Product")->DisplayFormat()->Equal(&upper));
}

TEST_F(FieldsOnCube, AFieldOfPlainDoublesHandsItsValuesOverAtOnce)
{
    TtvxSliceField *amount = F("Amount");
    std::vector<double> doubles(size_t(amount->UVCount()), -1.0);
    int null = 0;
    // Amount holds only doubles and no null, so every entry is filled and the null index comes
    // back as -1.
    ASSERT_TRUE(amount->FillUVDoubles(amount->UVCount(), doubles.data(), null));
    EXPECT_EQ(null, -1);
    for (int uv = 0; uv < amount->UVCount(); ++uv) {
        const Variant v = amount->GetUVValue(uv);
        ASSERT_EQ(v.VarType(), varDouble) << uv;
        EXPECT_EQ(doubles[size_t(uv)], v.RawDouble()) << uv;
    }
    // Integers, texts with a null, or a count that is not the field's: the values one by one.
    std::vector<double> any(16);
    EXPECT_FALSE(F("Year")->FillUVDoubles(F("Year")->UVCount(), any.data(), null));
    EXPECT_FALSE(F("Region")->FillUVDoubles(F("Region")->UVCount(), any.data(), null));
    // A count one short of UVCount is refused just as the integer Year and the text Region with a
    // null are.
    EXPECT_FALSE(amount->FillUVDoubles(amount->UVCount() - 1, any.data(), null));
}

TEST_F(FieldsOnCube, TheCurrentRecordIsTheOneLeftByTheScripts)
{
    // Record 0 before any script ran.
    EXPECT_EQ(F("Region")->CurrentCaption(), "North");
    // Moving the shared row to record 1 makes every field read South; row -1 means no record, so
    // value and caption are empty.
    Slice.SliceFields()->SetRow(1);
    EXPECT_EQ(F("Region")->CurrentValue().AsString(), "South");
    Slice.SliceFields()->SetRow(-1);
    EXPECT_TRUE(F("Region")->CurrentValue().IsEmpty());
    EXPECT_TRUE(F("Region")->CurrentCaption().isEmpty());
}

TEST_F(FieldsOnCube, ADisplayLabelChangeReachesOnlyCaptionsNotChangedByTheUser)
{
    // static_cast is used because every field built from this cube is a TtvxCommonSliceCubeField,
    // as the dynamic_cast checks elsewhere in this file confirm.
    auto *region = static_cast<TtvxCommonSliceCubeField *>(F("Region"));
    auto *product = static_cast<TtvxCommonSliceCubeField *>(F("Product"));
    // A region caption never set by hand follows the new display label; Product's caption, set by
    // hand, keeps its own text.
    region->CommonCubeField()->SetCubeFieldDisplayLabel(QStringLiteral("Zona"));
    EXPECT_EQ(region->Caption(), "Zona");
    product->SetCaption(QStringLiteral("Mis productos"));
    product->CommonCubeField()->SetCubeFieldDisplayLabel(QStringLiteral("Artículo"));
    EXPECT_EQ(product->Caption(), "Mis productos");
}

TEST_F(FieldsOnCube, DeletingTheSliceFieldOfACubeField)
{
    TtvxSliceFields *fields = Slice.SliceFields();
    TObject *year = F("Year")->CubeField();
    // Deleting by cube field removes Year's slice field; a second delete of the same cube field
    // throws EListError.
    fields->DeleteCubeField(year);
    EXPECT_EQ(fields->Count(), 3);
    EXPECT_EQ(F("Year"), nullptr);
    EXPECT_THROW(fields->DeleteCubeField(year), EListError);
}

TEST_F(FieldsOnCube, TheFieldTreeHoldsEveryFieldInListOrder)
{
    // The field tree is flat: one childless node per slice field, in base list order.
    std::unique_ptr<TtvxTree> tree(Slice.SliceFields()->BuildTree());
    QStringList names;
    for (PtvxTreeNode n = tree->First(); n; n = n->NextSibling) {
        EXPECT_EQ(n->FirstChild, nullptr);
        names << static_cast<TtvxSliceField *>(n->Data)->FieldName();
    }
    EXPECT_EQ(names, (QStringList{"Region", "Product", "Year", "Amount"}));
}

// A new measure shows its values as its cube field does, except that a field of whole
// numbers in its default format gets the cube's float format for an aggregate with
// fractions (an average of years reads 2,020.67); a field's own format always goes over.
TEST_F(FieldsOnCube, AMeasureTakesItsFieldsFormatOrTheFloatOneForFractions)
{
    TtvxFormat own;
    own.TypeFormat()->SetKind(fkNumeric);
    own.TypeFormat()->SetFormatStr(QStringLiteral("%d"));
    // The cube's default double format, expected for aggregates whose results can have fractions.
    const TtvxFormat *floatFormat = Cube.Formats()->DefaultFormatByType(tvdt_Double);
    const TtvxFormat *yearFormat = F("Year")->DisplayFormat();
    const struct {
        const char *Field;
        TtvxAgrFunc AgrFunc;
        bool OwnFormat;
        const TtvxFormat *Expected;
    } cases[] = {{"Year", af_Sum, false, yearFormat},       {"Year", af_Max, false, yearFormat},
                 {"Year", af_Avg, false, floatFormat},      {"Year", af_StdDev, false, floatFormat},
                 {"Year", af_VarianceS, false, floatFormat}, {"Year", af_Avg, true, &own},
                 {"Amount", af_Avg, false, F("Amount")->DisplayFormat()}};
    for (const auto &c : cases) {
        auto *field = dynamic_cast<TtvxCommonSliceCubeField *>(F(c.Field));
        ASSERT_NE(field, nullptr);
        // Null puts the cube field back on its default format, so only the cases with OwnFormat
        // true carry a format of their own.
        field->CommonCubeField()->SetDisplayFormat(c.OwnFormat ? &own : nullptr);
        // Each case adds a fresh measure and deletes it at the end of the loop, so no case sees a
        // measure left by an earlier one.
        const int m = Slice.MeasuresContainer()->AddMeasure(field, QStringLiteral("M"), c.AgrFunc);
        EXPECT_TRUE(Slice.MeasuresContainer()->GetMeasure(m)->DisplayFormat()->Equal(c.Expected))
            << c.Field << " " << int(c.AgrFunc) << " "
            << Slice.MeasuresContainer()->GetMeasure(m)->DisplayFormat()->TypeFormat()->FormatStr().toStdString();
        Slice.MeasuresContainer()->DeleteMeasure(m);
    }
    // The last Year case set the field's own format and the Amount case leaves Year alone, so Year
    // still holds it after the loop.
    EXPECT_TRUE(F("Year")->DisplayFormat()->Equal(&own)); // the field keeps what it was given
}
