// The grid walk's comparison with a fresh slice (tests/GridWalkCompare.h): what a layout
// leaves out passes and is counted by its cause; any other difference in shape fails. And its
// checks of the live grid (tests/GridWalkLiveChecks.h): a grid true to its records, marks and
// sort passes; a cell, a mark, an order, a row left out or a total out of its place that is not
// fails.
#include "GridWalk.h"
#include "GridWalkCompare.h"
#include "GridWalkLiveChecks.h"
#include "GridWalkStarts.h"
#include "SalesRecordsCube.h"

#include "slice/tvxAxisContainer.h"
#include "slice/tvxSlice.h"

#include "engine/tvxCube.h"
#include "engine/tvxGroups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Regions and years on the rows, products and the measure Amount on the columns; the
// totals of single values shown.
struct TComparedSlice {
    CsvCube data;
    TtvxSlice slice;

    TComparedSlice()
    {
        slice.SetCube(&data.cube);
        data.open(WalkSalesCsv(24));
        slice.BeginUpdate();
        slice.SetHideTotalForSingleValue(false);
        slice.YAxisContainer()->InsertFieldAtPos(field("Region"), 0);
        slice.YAxisContainer()->InsertFieldAtPos(field("#Year_Fecha"), 1);
        slice.XAxisContainer()->InsertFieldAtPos(field("Product"), 0);
        slice.MeasuresContainer()->AddMeasure(field("Amount"), QStringLiteral("Amount"), af_Sum);
        slice.XAxisContainer()->InsertMeasuresFieldAtPos(1);
        slice.EndUpdate();
    }
    ~TComparedSlice() { slice.SetCube(nullptr); }

    TtvxSliceField *field(const char *AName) { return slice.GetSliceFieldByName(QString::fromLatin1(AName)); }
    // Ciruela in a group, the rest in Other, and the group opened.
    void openGroup()
    {
        TtvxSliceField *product = field("Product");
        product->SetCanGroup(true);
        TtvxCommonGroupManager *groups = product->GroupManager();
        groups->AddUVInGroup(0, groups->CreateGroup(QStringLiteral("Frutas de hueso"))->Index);
        groups->CreateOtherGroup();
        slice.XAxisContainer()->SetExpandedGroup(0, 0, -1, true);
    }
    // The visible row of a region.
    int row(const char *ARegion) const
    {
        const TtvxAxisContainer *y = slice.YAxisContainer();
        for (int v = 0; v < y->VisibleNodeCount(); ++v) {
            qint16 level = -1, measure = 0, additional = -1;
            qint32 index = 0;
            y->VisIndexToTreeCellPos(v, level, index, measure, additional);
            if (level == 0 && slice.GetYAxisDimCaptionLI(level, index, 0) == QLatin1String(ARegion))
                return v;
        }
        return -1;
    }
};

struct TCompareCase {
    const char *name;
    std::function<void(TComparedSlice &)> change;
    bool passes;
    std::optional<TShapeCause> cause; // the one cause counted, none when the shapes agree
};

void PrintTo(const TCompareCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.name;
}

const TCompareCase kCases[] = {
    {"nothing changed", [](TComparedSlice &) {}, true, std::nullopt},
    {"every total of a single product shown, which a fresh slice hides unless it takes the setting",
     [](TComparedSlice &s) {
         for (int uv = 1; uv < s.field("Product")->UVCount(); ++uv)
             s.field("Product")->SetUVFilterOf(uv, false);
     },
     true, std::nullopt},
    {"one region folded", [](TComparedSlice &s) { s.slice.YAxisContainer()->SetExpanded(0, 0, -1, false); }, true,
     scFold},
    {"every region folded, which the field keeps",
     [](TComparedSlice &s) { s.slice.YAxisContainer()->SetExpandedLevel(0, false); }, true, std::nullopt},
    {"a region hidden", [](TComparedSlice &s) { s.slice.YAxisContainer()->SetHidden(0, 1, -1, false, -1); }, true,
     scHide},
    {"a group opened", [](TComparedSlice &s) { s.openGroup(); }, true, scFold},
    {"the columns sorted by a row the focus has left since",
     [](TComparedSlice &s) {
         s.slice.InternalSetSelectedVis(0, 0, s.row("Norte"));
         s.slice.XAxisContainer()->SetDefaultTypeSort(md_tsa_BySelected);
         s.slice.InternalSetSelectedVis(0, 0, s.row("Sur"));
     },
     true, scSort},
    {"the columns sorted by totals by the same key in both",
     [](TComparedSlice &s) { s.slice.XAxisContainer()->SetDefaultTypeSort(md_tsa_ByTotalValue); }, true, std::nullopt},
    {"a field that says its regions are folded while none is",
     [](TComparedSlice &s) { s.field("Region")->StoreCollapsed(true); }, false, std::nullopt},
};

class GridWalkCompare : public ::testing::TestWithParam<TCompareCase> {};

} // namespace

TEST_P(GridWalkCompare, PassesWhatTheLayoutLeavesOutAndFailsAnyOtherShape)
{
    TComparedSlice s;
    GetParam().change(s);
    TGridWalkResult result;
    const QString fault = CompareWithFreshSlice(s.slice, s.data.cube, result);
    EXPECT_EQ(fault.isEmpty(), GetParam().passes) << fault.toStdString();
    EXPECT_EQ(result.Comparisons, 1);
    if (!GetParam().passes) {
        EXPECT_TRUE(fault.contains(QLatin1String("rows differ in shape"))) << fault.toStdString();
        return;
    }
    EXPECT_GT(result.CellsCompared, 0);
    EXPECT_EQ(result.ComparisonsSkipped, GetParam().cause ? 1 : 0);
    for (int c = 0; c < scCount; ++c)
        EXPECT_EQ(result.SkippedBy[size_t(c)], GetParam().cause == TShapeCause(c) ? 1 : 0) << "cause " << c;
}

INSTANTIATE_TEST_SUITE_P(Cases, GridWalkCompare, ::testing::ValuesIn(kCases));

namespace {

// The sum of the Amount column of CSV, read apart from any cube.
double AmountOfCsv(const QString &csv)
{
    double sum = 0;
    const QStringList lines = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i)
        sum += lines[i].split(QLatin1Char(','))[3].toDouble();
    return sum;
}

// Sets MARK on the row node of REGION behind the slice's back: the grid still shows it as before.
void MarkRegion(TComparedSlice &s, const char *region, quint8 mark)
{
    TtvxAxisContainer *y = s.slice.YAxisContainer();
    qint16 level = -1, measure = 0, additional = -1;
    qint32 index = 0;
    y->VisIndexToTreeCellPos(s.row(region), level, index, measure, additional);
    y->AxisSourceTree()->Level(0).FPropSelf[0][size_t(y->SourceNodeOf(0, index))] |= mark;
}

// The visible rows rewritten behind the slice's back: REWRITE gets the rows' entries (their node's
// level and caption with the entry) and gives back those the grid shows, in their new order.
struct TRowEntry {
    int Level;
    QString Caption;
    qint32 Cell;
    qint16 Measure, Additional;
};

void RewriteRows(TComparedSlice &s, const std::function<void(std::vector<TRowEntry> &)> &rewrite)
{
    TtvxAxisContainer *y = s.slice.YAxisContainer();
    TtvxVisibleAxisNodes *rows = y->VisibleAxisNodes();
    std::vector<TRowEntry> entries;
    for (int v = 0; v < rows->Count(); ++v) {
        qint16 level = -1, measure = 0, additional = -1;
        qint32 index = 0;
        y->VisIndexToTreeCellPos(v, level, index, measure, additional);
        entries.push_back({level, level < 0 ? QString() : s.slice.GetYAxisDimCaptionLI(level, index, level),
                           rows->Index(v), rows->MeasureIndex(v), rows->AdditionalTotalIndex(v)});
    }
    rewrite(entries);
    rows->Clear();
    for (const TRowEntry &e : entries)
        rows->Add(e.Cell, e.Measure, e.Additional);
    rows->BuildVisibleIndex();
}

struct TLiveCase {
    const char *name;
    std::function<void(TComparedSlice &)> change;
    const char *fault; // what the fault says, nullptr when the grid passes
};

void PrintTo(const TLiveCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.name;
}

const TLiveCase kLiveCases[] = {
    {"nothing changed", [](TComparedSlice &) {}, nullptr},
    {"the columns sorted by totals",
     [](TComparedSlice &s) { s.slice.XAxisContainer()->SetDefaultTypeSort(md_tsa_ByTotalValue); }, nullptr},
    {"a region filtered out", [](TComparedSlice &s) { s.field("Region")->SetUVFilterOf(1, false); }, nullptr},
    {"the amounts of a record of Norte and one of Sur swapped behind the slice's back",
     [](TComparedSlice &s) {
         TtvxSourceHolder *records = s.data.cube.SourceHolder();
         constexpr int kAmount = 3; // Region, Product, Fecha, Amount, Units
         std::swap(records->Slot(0, kAmount), records->Slot(1, kAmount));
     },
     "its records give"},
    {"a region hidden that still shows", [](TComparedSlice &s) { MarkRegion(s, "Norte", tvxprop::HiddenByUser); },
     "that the user hid shows in the rows"},
    {"a region folded that still shows its years",
     [](TComparedSlice &s) { MarkRegion(s, "Norte", tvxprop::Collapsed); }, "shows its child"},
    {"Norte marked as zero and left out, though its amounts are not",
     [](TComparedSlice &s) {
         MarkRegion(s, "Norte", tvxprop::HiddenAsEmpty);
         s.slice.YAxisContainer()->UpdateVisibleCells();
     },
     "the rows show no cell of \"Norte "},
    {"the grand total of the rows moved to the other end",
     [](TComparedSlice &s) {
         RewriteRows(s, [](std::vector<TRowEntry> &rows) {
             if (rows.front().Level == -1)
                 std::rotate(rows.begin(), rows.begin() + 1, rows.end());
             else
                 std::rotate(rows.begin(), rows.end() - 1, rows.end());
         });
     },
     "stands among or"},
    {"the total of Norte left out",
     [](TComparedSlice &s) {
         RewriteRows(s, [](std::vector<TRowEntry> &rows) {
             std::erase_if(rows,
                           [](const TRowEntry &e) { return e.Level == 0 && e.Caption == QLatin1String("Norte"); });
         });
     },
     "cells of the total of \"Norte\""},
    {"the columns said to sort by totals while in their own order",
     [](TComparedSlice &s) {
         s.slice.YAxisContainer()->RecordSortKey(0, -1, -1, -1);
         s.slice.XAxisContainer()->StoreDefaultTypeSort(md_tsa_ByTotalValue);
     },
     "an order their sort (type 1, ascending) does not give"},
};

class GridWalkLiveCheck : public ::testing::TestWithParam<TLiveCase> {};

} // namespace

TEST_P(GridWalkLiveCheck, PassesAGridTrueToItsRecordsMarksAndSortAndFailsAnyOther)
{
    TComparedSlice s;
    GetParam().change(s);
    TGridWalkResult result;
    const QString fault = CheckLiveGrid(s.slice, s.data.cube, result);
    if (GetParam().fault) {
        EXPECT_TRUE(fault.contains(QLatin1String(GetParam().fault))) << fault.toStdString();
        return;
    }
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
    EXPECT_EQ(result.CellsFromRecords, s.slice.ColCount() * s.slice.RowCount());
    EXPECT_EQ(result.OrdersChecked, 2);
    EXPECT_TRUE(result.NotFromRecords.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, GridWalkLiveCheck, ::testing::ValuesIn(kLiveCases));

// The grand total the walk expects is the sum of the records read from the text of the cube.
TEST(GridWalkLiveCheck, TheGrandTotalOfTheRecordsIsTheSumOfTheCubesText)
{
    TComparedSlice s;
    TGridWalkResult result;
    ASSERT_TRUE(CheckLiveGrid(s.slice, s.data.cube, result).isEmpty());
    const auto grandTotal = [](const TtvxAxisContainer *axis) {
        for (int v = 0; v < axis->VisibleNodeCount(); ++v) {
            qint16 level = 0, measure = 0, additional = -1;
            qint32 index = 0;
            if (axis->VisIndexToTreeCellPos(v, level, index, measure, additional) && level == -1)
                return v;
        }
        return -1;
    };
    TtvxMeasureCell total;
    s.slice.GetMeasureCell(grandTotal(s.slice.XAxisContainer()), grandTotal(s.slice.YAxisContainer()), total);
    EXPECT_DOUBLE_EQ(total.Value.AsDouble(), AmountOfCsv(WalkSalesCsv(24)));
    EXPECT_DOUBLE_EQ(AmountOfCsv(WalkSalesCsv(24)), 534.621);
}
