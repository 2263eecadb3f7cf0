// Groups opened and folded in any order, beside the measures and top-N Other nodes: the slice
// always shows what a slice laid out directly in the end state shows.
#include "SixSalesSlice.h"

#include "slice/tvxTopNs.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// The twelve sales records with Region's North in group "A" and South in "B" (the null region in
// none) beside Product's "Soft" (Kiwi and Plum), and their amounts.
class TTwelveGroupedSource : public TArraySource {
public:
    TTwelveGroupedSource() : TArraySource(Records(), 12) {}
    static std::vector<TArrayFieldData> Records()
    {
        std::vector<TArrayFieldData> records = twelveSalesRecords();
        records[0].GroupOf = {-1, 0, 1};
        records[0].GroupCaptions = {"A", "B"};
        return records;
    }
    void AddSliceFields(TtvxSlice *ASlice, TtvxSliceFields *AFields) override
    {
        TArraySource::AddSliceFields(ASlice, AFields);
        AFields->AddField(std::make_unique<TNumberField>(
            ASlice, "Amount", std::vector<Variant>{10.5, 3, 7, 2.25, 8, 1, 4, 6, 9, 5, 12, 11}));
    }
};

// A slice over the grouped twelve records, rows Region, Product and Year, Amount's sum and count
// on the columns (AMeasuresAt -1) or on the rows at AMeasuresAt.
struct TTwelveGrouped : TFieldByName<TTwelveGrouped> {
    explicit TTwelveGrouped(int AMeasuresAt)
    {
        Slice.SetSource(&Source);
        Slice.SetHideTotalForSingleValue(false);
        LayOut(Slice, {.Rows = {"Region", "Product", "Year"},
                       .Measures = {{"Amount", "Sum", af_Sum, "Sum"}, {"Amount", "Count", af_Count, "Count"}},
                       .MeasuresOnRowsAt = AMeasuresAt,
                       .MeasuresOnCols = AMeasuresAt < 0});
    }
    TtvxAxisContainer *Y() const { return Slice.YAxisContainer(); }
    void Pass(const std::vector<bool> &APass)
    {
        Source.SetPassing(APass);
        Slice.SourceChanged(true);
    }
    // Soft under A: under A's empty member while A is folded, under North once A is open.
    bool OpenSoftUnderA()
    {
        return SetGroup(Y(), {"A", "North", "Soft"}, true) || SetGroup(Y(), {"A", "Soft"}, true);
    }

    TTwelveGroupedSource Source;
    TtvxSlice Slice;
};

// Where Amount's sum and count stand: on the columns, before Region, between Region and Product.
class GroupOpenings : public ::testing::TestWithParam<int> {};

// The six records on the rows Region then Product, the measures Amount and Qty (sums) on the
// columns (AMeasuresAt -1) or on the rows at AMeasuresAt; a top-1 rule on Region by Amount with
// Others when asked.
struct TSix : TFieldByName<TSix> {
    TSix(bool ARegionGroup, bool AFruit, int AMeasuresAt, bool ATopOne = false) : Source(ARegionGroup, AFruit)
    {
        Slice.SetSource(&Source);
        Slice.SetHideTotalForSingleValue(false);
        LayOut(Slice, {.Rows = {"Region", "Product"},
                       .Measures = {{"Amount", "Amount", af_Sum, "Amount"}, {"Qty", "Qty", af_Sum, "Qty"}},
                       .MeasuresOnRowsAt = AMeasuresAt,
                       .MeasuresOnCols = AMeasuresAt < 0});
        if (ATopOne)
            Slice.TopNs()->SetTopN(Y()->Fields()->GetItem(0), Slice.MeasuresContainer()->GetMeasure(0), true, 1, ttMax);
    }
    TtvxAxisContainer *Y() const { return Slice.YAxisContainer(); }
    // The real level of tree level ALevel.
    qint16 Real(int ALevel) const
    {
        const int m = Y()->MeasuresLevel();
        return qint16(m >= 0 && ALevel >= m ? ALevel + 1 : ALevel);
    }
    // The first node captioned ACaption on tree level ALevel, under a parent captioned AParent when given.
    qint32 Node(int ALevel, const char *ACaption, const char *AParent = nullptr) const
    {
        const TtvxAxisTreeLevel &level = Y()->AxisTreeLevel(ALevel);
        for (qint32 i = 0; i < level.Count(); ++i)
            if (AxisNodeCaption(Y(), ALevel, i) == QLatin1String(ACaption) &&
                (!AParent || AxisNodeCaption(Y(), ALevel - 1, level.Nodes[size_t(i)].IndParent) == QLatin1String(AParent)))
                return i;
        return -1;
    }
    QStringList Rows() const
    {
        QStringList out;
        for (int r = 0; r < Y()->VisibleNodeCount(); ++r)
            out << AxisCellPath(Y(), r);
        return out;
    }
    // What every header captioned AText says of its group, in drawing order.
    QStringList GroupStates(const char *AText) const
    {
        QStringList out;
        TraverseAxis(Y(), 0, qint16(Y()->VisibleLevelCount() - 1), 0,
                     [&](const TtvxAxisContainer *, const TtvxSliceDrawHeader &h) {
                         if (h.Text == QLatin1String(AText))
                             out << (h.CellProperties.Contains(pca_GExpanded)    ? "expanded group"
                                     : h.CellProperties.Contains(pca_GCollapsed) ? "collapsed group"
                                                                                 : "no group");
                         return false;
                     });
        return out;
    }
    void PassEvery()
    {
        Source.SetPassing(std::vector<bool>(6, true));
        Slice.SourceChanged(true);
    }

    TSixSource Source;
    TtvxSlice Slice;
};

} // namespace

// The three openings of B, of Soft under A and of A in every order. Soft opened under A while A is
// folded loses its mark when A opens (its node under A's empty member goes); the slice then shows
// A and B open, and Soft under North open only when it was opened after A.
TEST_P(GroupOpenings, EveryOrderShowsAsTheEndStateLaidOutDirectly)
{
    enum { OpenB, OpenSoftUnderA, OpenA };
    std::vector<int> order{OpenB, OpenSoftUnderA, OpenA};
    do {
        TTwelveGrouped driven(GetParam()), fresh(GetParam());
        for (const int step : order) {
            if (step == OpenB)
                ASSERT_TRUE(SetGroup(driven.Y(), {"B"}, true));
            else if (step == OpenA)
                ASSERT_TRUE(SetGroup(driven.Y(), {"A"}, true));
            else
                ASSERT_TRUE(driven.OpenSoftUnderA());
        }
        ASSERT_TRUE(SetGroup(fresh.Y(), {"B"}, true));
        ASSERT_TRUE(SetGroup(fresh.Y(), {"A"}, true));
        const auto at = [&](int AStep) { return std::find(order.begin(), order.end(), AStep) - order.begin(); };
        if (at(OpenA) < at(OpenSoftUnderA)) {
            ASSERT_TRUE(fresh.OpenSoftUnderA());
        }
        const QString name = QStringLiteral("order %1 %2 %3").arg(order[0]).arg(order[1]).arg(order[2]);
        const QStringList expected = SlicePicture(fresh.Slice);
        EXPECT_EQ(SlicePicture(driven.Slice), expected) << name.toStdString();
        // Later changes take effect: a filter, then a level fold.
        const std::vector<bool> noNorthApple{false, true, true, true, true, true, true, true, false, true, true, true};
        for (TTwelveGrouped *s : {&driven, &fresh}) {
            s->Pass(noNorthApple);
            s->Y()->SetExpandedLevel(qint16(s->Y()->GetLevelOfRegionField(1)), false);
        }
        const QStringList later = SlicePicture(fresh.Slice);
        EXPECT_NE(later, expected);
        EXPECT_EQ(SlicePicture(driven.Slice), later) << name.toStdString();
    } while (std::next_permutation(order.begin(), order.end()));
}

// The sequence: B, Soft under the folded A, then A. Every row shows once, A with its own
// total, and each with the figures of its records.
TEST_P(GroupOpenings, OpeningTheOuterGroupLastShowsEveryRowOnce)
{
    TTwelveGrouped s(GetParam());
    ASSERT_TRUE(SetGroup(s.Y(), {"B"}, true));
    ASSERT_TRUE(s.OpenSoftUnderA());
    ASSERT_TRUE(SetGroup(s.Y(), {"A"}, true));
    QStringList rows;
    for (int r = 0; r < s.Y()->VisibleNodeCount(); ++r)
        rows << AxisCellPath(s.Y(), r);
    QStringList once = rows;
    once.removeDuplicates();
    EXPECT_EQ(rows, once);
    // A's total: on its own row, or one per measure where the measures lie on the rows.
    const QStringList aTotal = rows.filter(QRegularExpression("^A \\| Total( \\| Sum)?$"));
    ASSERT_EQ(aTotal.size(), 1) << rows.join(QLatin1Char('\n')).toStdString();
    TtvxMeasureCell cell;
    s.Slice.GetMeasureCell(0, int(rows.indexOf(aTotal[0])), cell);
    EXPECT_EQ(VarToStr(cell.Value), QStringLiteral("34.75"));
    EXPECT_EQ(rows.filter(QRegularExpression("^A \\| North \\| Soft \\| ")).size(), GetParam() < 0 ? 3 : 6)
        << rows.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Measures, GroupOpenings, ::testing::Values(-1, 0, 1),
                         [](const ::testing::TestParamInfo<int> &AInfo) {
                             return AInfo.param < 0    ? std::string("OnTheColumns")
                                    : AInfo.param == 0 ? std::string("BeforeRegion")
                                                       : std::string("AfterRegion");
                         });

// With the measures before Region, "Grp" shows once per measure: opened through either copy, it
// opens under both and both headers say so; folded through the other copy, it folds under both.
TEST(GroupBelowTheMeasures, EitherCopyOpensAndFoldsTheGroupUnderEveryMeasure)
{
    for (const int opened : {0, 1}) {
        TSix s(true, false, 0);
        const QStringList folded = s.Rows();
        ASSERT_EQ(s.GroupStates("Grp"), (QStringList{"collapsed group", "collapsed group"}));
        s.Y()->SetExpandedGroup(1, s.Node(0, "Grp"), qint16(opened), true);
        EXPECT_EQ(s.GroupStates("Grp"), (QStringList{"expanded group", "expanded group"}));
        for (const char *measure : {"Amount", "Qty"})
            for (const char *member : {"North", "South"})
                EXPECT_TRUE(s.Rows().contains(QStringLiteral("Grp | %2 | Total | %1").arg(measure, member)))
                    << s.Rows().join('\n').toStdString();
        s.Y()->SetExpandedGroup(1, s.Node(0, "Grp"), qint16(1 - opened), false);
        EXPECT_EQ(s.GroupStates("Grp"), (QStringList{"collapsed group", "collapsed group"}));
        EXPECT_EQ(s.Rows(), folded);
    }
}

// Product's "Fruit" opens under the top-N Other node as under a kept region.
TEST(GroupBelowOther, AGroupOpensUnderOtherAsUnderAKeptValue)
{
    TSix s(false, true, -1, true);
    ASSERT_TRUE(s.Rows().contains("Other | Fruit")) << s.Rows().join('\n').toStdString();
    s.Y()->SetExpandedGroup(1, s.Node(1, "Fruit", "South"), -1, true);
    EXPECT_TRUE(s.Rows().contains("South | Fruit | Apple")) << s.Rows().join('\n').toStdString();
    s.Y()->SetExpandedGroup(1, s.Node(1, "Fruit", "Other"), -1, true);
    EXPECT_TRUE(s.Rows().contains("Other | Fruit | Apple")) << s.Rows().join('\n').toStdString();
    EXPECT_EQ(s.GroupStates("Fruit"), (QStringList{"expanded group", "expanded group"}));
    s.Y()->SetExpandedGroup(1, s.Node(1, "Fruit", "Other"), -1, false);
    EXPECT_FALSE(s.Rows().contains("Other | Fruit | Apple"));
    EXPECT_TRUE(s.Rows().contains("South | Fruit | Apple"));
}

// Under a top-1 rule with Others on Region, Other folded, Other's Plum hidden (or Other itself
// hidden) stay so while "Grp" opens and folds, and after a filter that changes nothing: the slice
// shows what one laid out with those marks directly shows.
TEST_P(GroupOpenings, TheOtherNodeKeepsItsMarks)
{
    if (GetParam() == 1)
        GTEST_SKIP() << "Region is the only level above the measures there";
    for (const bool hideOther : {false, true}) {
        const auto marks = [&](TSix &s) {
            const int l = s.Y()->AxisTreeLevel(1).LevelType == tvATLT_SubGroup ? 2 : 1;
            if (hideOther) {
                s.Y()->SetHidden(0, s.Node(0, "Other"), -1, false, -1);
            } else {
                s.Y()->SetHidden(qint16(l), s.Node(l, "Plum"), -1, false, -1);
                s.Y()->SetExpanded(s.Real(0), s.Node(0, "Other"), -1, false);
            }
        };
        TSix driven(true, false, GetParam(), true);
        ASSERT_TRUE(driven.Rows().join('\n').contains("Other")) << driven.Rows().join('\n').toStdString();
        marks(driven);
        const QStringList folded = SlicePicture(driven.Slice);
        SetGrpExpanded(driven.Y(), true);
        TSix open(true, false, GetParam(), true);
        SetGrpExpanded(open.Y(), true);
        marks(open);
        EXPECT_EQ(SlicePicture(driven.Slice), SlicePicture(open.Slice)) << "hide Other " << hideOther;
        SetGrpExpanded(driven.Y(), false);
        EXPECT_EQ(SlicePicture(driven.Slice), folded) << "hide Other " << hideOther;
        driven.PassEvery();
        EXPECT_EQ(SlicePicture(driven.Slice), folded) << "hide Other " << hideOther;
    }
}

// East's total hidden through the slice with "Grp" open hides East's total row, and it stays
// hidden when the group folds; hidden first, it stays hidden when the group opens.
TEST_P(GroupOpenings, AValuesTotalBesideAnOpenGroupHidesAndStaysHidden)
{
    if (GetParam() == 1)
        GTEST_SKIP() << "Region's totals are the measures' there";
    const auto hideEastTotal = [](TSix &s) { s.Y()->SetHidden(0, s.Node(0, "East"), -1, true, -1); };
    const auto hasEastTotal = [](const TSix &s) {
        return s.Rows().filter(QRegularExpression("^East \\|[ |]*Total")).size();
    };
    TSix first(true, false, GetParam()), last(true, false, GetParam()), fresh(true, false, GetParam());
    ASSERT_GT(hasEastTotal(fresh), 0);
    hideEastTotal(first);
    SetGrpExpanded(first.Y(), true);
    SetGrpExpanded(last.Y(), true);
    ASSERT_GT(hasEastTotal(last), 0);
    hideEastTotal(last);
    EXPECT_EQ(hasEastTotal(last), 0) << last.Rows().join('\n').toStdString();
    EXPECT_EQ(SlicePicture(first.Slice), SlicePicture(last.Slice));
    SetGrpExpanded(first.Y(), false);
    SetGrpExpanded(last.Y(), false);
    hideEastTotal(fresh);
    EXPECT_EQ(hasEastTotal(fresh), 0);
    EXPECT_EQ(SlicePicture(last.Slice), SlicePicture(fresh.Slice));
    EXPECT_EQ(SlicePicture(first.Slice), SlicePicture(fresh.Slice));
}

// Random sequences of group openings and foldings through either copy, East folded and unfolded,
// East's total hidden, and a filter put on and off: at every step the slice shows what one laid
// out directly in that state shows (the group open or not, East folded or not, its total hidden or
// not, the filter).
TEST_P(GroupOpenings, RandomSequencesShowAsTheStateLaidOutDirectly)
{
    struct TState {
        bool Open = false, EastFolded = false, EastTotalHidden = false, Filtered = false;
    };
    const std::vector<bool> noSouthApple{true, true, false, true, true, true};
    const auto apply = [&](TSix &s, const TState &AState) {
        if (AState.Filtered) {
            s.Source.SetPassing(noSouthApple);
            s.Slice.SourceChanged(true);
        }
        if (AState.Open)
            SetGrpExpanded(s.Y(), true);
        if (AState.EastFolded)
            s.Y()->SetExpanded(s.Real(0), s.Node(0, "East"), -1, false);
        if (AState.EastTotalHidden)
            s.Y()->SetHidden(0, s.Node(0, "East"), -1, true, -1);
    };
    std::mt19937 rng(71);
    for (int sequence = 0; sequence < 40; ++sequence) {
        TSix driven(true, false, GetParam());
        TState state;
        QStringList steps;
        for (int step = 0; step < 6; ++step) {
            switch (rng() % 4) {
            case 0: {
                state.Open = !state.Open;
                const int copy = GetParam() == 0 ? int(rng() % 2) : -1;
                SetGrpExpanded(driven.Y(), state.Open, copy);
                steps << QStringLiteral("%1 Grp via %2").arg(state.Open ? "open" : "fold").arg(copy);
                break;
            }
            case 1:
                state.EastFolded = !state.EastFolded;
                driven.Y()->SetExpanded(driven.Real(0), driven.Node(0, "East"), -1, !state.EastFolded);
                steps << (state.EastFolded ? "fold East" : "unfold East");
                break;
            case 2:
                if (state.EastTotalHidden)
                    continue;
                state.EastTotalHidden = true;
                driven.Y()->SetHidden(0, driven.Node(0, "East"), -1, true, -1);
                steps << "hide East's total";
                break;
            default:
                state.Filtered = !state.Filtered;
                driven.Source.SetPassing(state.Filtered ? noSouthApple : std::vector<bool>(6, true));
                driven.Slice.SourceChanged(true);
                steps << (state.Filtered ? "filter" : "no filter");
                break;
            }
            TSix fresh(true, false, GetParam());
            apply(fresh, state);
            ASSERT_EQ(SlicePicture(driven.Slice), SlicePicture(fresh.Slice)) << steps.join(", ").toStdString();
        }
    }
}
