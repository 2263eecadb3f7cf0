// An axis rebuilt again and again (fields moved between the axes, deeper and shallower trees,
// filtered records) must read exactly like a slice built once in the same layout.
#include "SliceFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::vector<TArrayFieldData> RandomFields(int ARecords)
{
    // The fixed seed gives the same records on every run, so a failing step repeats exactly.
    std::mt19937 rng(11);
    const int counts[4] = {3, 5, 7, 4};
    std::vector<TArrayFieldData> fields;
    for (int f = 0; f < 4; ++f) {
        TArrayFieldData s = RandomFieldData(rng, f, counts[f], ARecords);
        if (f == 2) { // two groups over some values
            s.GroupCaptions = {"g0", "g1"};
            for (int v = 0; v < counts[f]; ++v)
                s.GroupOf.push_back(v % 3 == 0 ? 0 : v % 3 == 1 ? -1 : 1);
        }
        fields.push_back(s);
    }
    return fields;
}

struct TLayout {
    std::vector<const char *> Rows, Cols;
};

void Apply(TtvxSlice &ASlice, const TLayout &ALayout)
{
    auto f = [&](const char *n) { return ASlice.GetSliceFieldByName(QString::fromLatin1(n)); };
    ASlice.BeginUpdate();
    for (size_t i = 0; i < ALayout.Rows.size(); ++i)
        ASlice.YAxisContainer()->InsertFieldAtPos(f(ALayout.Rows[i]), qint16(i));
    for (size_t i = 0; i < ALayout.Cols.size(); ++i)
        ASlice.XAxisContainer()->InsertFieldAtPos(f(ALayout.Cols[i]), qint16(i));
    ASlice.EndUpdate();
}

// Both slices get the same measures in the same order, so their plain-text snapshots line up
// column by column.
void AddMeasures(TtvxSlice &ASlice)
{
    ASlice.BeginUpdate();
    ASlice.MeasuresContainer()->AddMeasure(ASlice.GetSliceFieldByName(QStringLiteral("F3")), QStringLiteral("N"),
                                           af_Count, QStringLiteral("N"));
    ASlice.MeasuresContainer()->AddMeasure(ASlice.GetSliceFieldByName(QStringLiteral("F0")), QStringLiteral("U"),
                                           af_CountOfUnique, QStringLiteral("U"));
    ASlice.EndUpdate();
}

// Everything a reader sees, plus the record order of both source trees.
QString Snapshot(const TtvxSlice &ASlice)
{
    QString s = ASlice.GetAsPlainText(0, ASlice.RowCount() - 1, 0, ASlice.ColCount() - 1, true);
    for (const TtvxAxisContainer *ax : {ASlice.XAxisContainer(), ASlice.YAxisContainer()}) {
        s += QStringLiteral("\n#");
        // The record order of each source tree is part of the snapshot, so a rebuild must
        // reproduce the tree order and not only the visible texts.
        for (qint32 r : ax->AxisSourceTree()->Records())
            s += QStringLiteral(" %1").arg(r);
        s += QStringLiteral("\nlevels %1 cells %2").arg(ax->LevelCount()).arg(ax->CellsCount());
    }
    return s;
}

// Every visible entry is found again at its own position by its cell, measure and additional total.
void ExpectVisibleIndexRoundTrips(const TtvxAxisContainer *AAxis)
{
    const TtvxVisibleAxisNodes *vis = AAxis->VisibleAxisNodes();
    for (int v = 0; v < vis->Count(); ++v)
        EXPECT_EQ(vis->GetVisibleIndex(vis->Index(v), vis->MeasureIndex(v), vis->AdditionalTotalIndex(v)), v)
            << "visible entry " << v;
    // CellsCount() lies one past the last cell, so that lookup must fail with -1.
    EXPECT_EQ(vis->GetVisibleIndex(AAxis->CellsCount(), 0, -1), -1);
}

} // namespace

TEST(AxisRebuild, MovesBackAndForthReadLikeAFreshSlice)
{
    const int n = 400;
    TArraySource source(RandomFields(n), n);
    std::vector<bool> pass(size_t(n), true);
    // Records 0, 7, ..., 399 fail the filter: 58 of the 400, which leaves 342 good.
    for (int r = 0; r < n; r += 7)
        pass[size_t(r)] = false;

    TtvxSlice slice;
    slice.SetSource(&source);
    AddMeasures(slice);
    // The starting layout is the one that steps 2 and 4 return to.
    Apply(slice, {{"F0", "F1", "F2"}, {"F3"}});
    auto f = [&](const char *nm) { return slice.GetSliceFieldByName(QString::fromLatin1(nm)); };
    // Each step moves one field; the layout after it is given for a fresh slice.
    struct TStep {
        const char *Field;
        bool ToColumns;
        qint16 Pos;
        TLayout After;
        bool Filter;
    };
    const TStep steps[] = {
        {"F0", true, 0, {{"F1", "F2"}, {"F0", "F3"}}, false},
        {"F0", false, 0, {{"F0", "F1", "F2"}, {"F3"}}, false},
        {"F2", true, 1, {{"F0", "F1"}, {"F3", "F2"}}, true},
        {"F2", false, 2, {{"F0", "F1", "F2"}, {"F3"}}, true},
        {"F1", true, 0, {{"F0", "F2"}, {"F1", "F3"}}, true},
        {"F3", false, 0, {{"F3", "F0", "F2"}, {"F1"}}, false},
    };
    for (const TStep &st : steps) {
        SCOPED_TRACE(st.Field);
        // GoodRecordCount() < n means the filter is on, so the passing set changes only when a
        // step's flag differs. Here that happens at step 3 (on) and step 6 (off).
        // SourceChanged(true) then makes the slice see the new set.
        if (st.Filter != (source.GoodRecordCount() < n)) {
            source.SetPassing(st.Filter ? pass : std::vector<bool>(size_t(n), true));
            slice.SourceChanged(true);
        }
        // Inserting a field onto the other axis takes it off its old one. After step 1, for
        // example, F0 has moved from the rows to columns position 0, which leaves rows F1, F2.
        if (st.ToColumns)
            slice.XAxisContainer()->InsertFieldAtPos(f(st.Field), st.Pos);
        else
            slice.YAxisContainer()->InsertFieldAtPos(f(st.Field), st.Pos);

        // A fresh slice on the same source, with the same filter, is the reference for the layout
        // that the moves produced.
        TtvxSlice fresh;
        fresh.SetSource(&source);
        AddMeasures(fresh);
        Apply(fresh, st.After);
        // The sizes are asserted first, so a mismatch stops the step before the whole texts are
        // compared.
        ASSERT_EQ(slice.RowCount(), fresh.RowCount());
        ASSERT_EQ(slice.ColCount(), fresh.ColCount());
        EXPECT_EQ(Snapshot(slice), Snapshot(fresh));
        ExpectVisibleIndexRoundTrips(slice.XAxisContainer());
        ExpectVisibleIndexRoundTrips(slice.YAxisContainer());
    }
}

TEST(AxisRebuild, TotalsOfSingleValuesDroppedAfterRebuilds)
{
    // Every F1 value lies under one F0 value, so each F0 total has a single child.
    std::vector<TArrayFieldData> fields = {
        {"F0", {"a", "b", "c"}, {0, 0, 1, 1, 2, 2, 0, 1}, {}, {}},
        {"F1", {"x", "y", "z"}, {0, 0, 1, 1, 2, 2, 0, 1}, {}, {}},
        {"F3", {"p", "q"}, {0, 1, 0, 1, 0, 1, 1, 0}, {}, {}},
    };
    TArraySource source(fields, 8);
    TtvxSlice slice;
    slice.SetSource(&source);
    slice.SetHideTotalForSingleValue(true);
    AddMeasures(slice);
    Apply(slice, {{"F0", "F1"}, {"F3"}});
    // The grand total plus three F1 rows; each F0 total covers a single F1 value and is hidden.
    EXPECT_EQ(slice.RowCount(), 1 + 3);
    // F1 goes to the columns and then back under F0, which forces two rebuilds before the count is
    // checked again.
    slice.XAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("F1")), 0);
    slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("F1")), 1);
    EXPECT_EQ(slice.RowCount(), 1 + 3);
    ExpectVisibleIndexRoundTrips(slice.YAxisContainer());
    ExpectVisibleIndexRoundTrips(slice.XAxisContainer());
}
