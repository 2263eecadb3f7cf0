// The per-measure states of an axis that carries the measures: folded and hidden measure cells,
// nodes and totals below the measures level per measure, and total positions per measure.
#include "SixSalesSlice.h"

#include "slice/tvxHeaders.h"
#include "slice/tvxMeasureField.h"

#include <gtest/gtest.h>

namespace {

// Rows Region, the measures Amount and Qty, then Product.
struct MeasureCellStates : TSixSalesSlice {
    void SetUp() override { LayOut(Slice, RegionMeasuresProduct()); }
    int Measures() const { return Y()->MeasuresLevel(); }
    // The header records of the rows, by caption and node.
    std::vector<TtvxSliceDrawHeader> Headers() const
    {
        std::vector<TtvxSliceDrawHeader> out;
        Y()->TraverseAxis(0, qint16(Y()->RealLevelCount() - 1),
                          [&](const TtvxAxisContainer *, const TtvxSliceDrawHeader &h) {
                              out.push_back(h);
                              return false;
                          });
        return out;
    }
    const TtvxSliceDrawHeader *MeasureHeader(const std::vector<TtvxSliceDrawHeader> &AHeaders, const char *ARegion,
                                             const char *AMeasure) const
    {
        for (const TtvxSliceDrawHeader &h : AHeaders)
            if (h.CellProperties.Contains(pca_MeasureCell) && h.Text == QLatin1String(AMeasure) && h.NodeLevel == 0 &&
                h.NodeIndex == Node(0, ARegion))
                return &h;
        return nullptr;
    }
};

const QStringList regionMeasuresProductRows{
    "Grand total | Amount",  "Grand total | Qty",     "North | Total | Amount", "North | Apple | Amount",
    "North | Pear | Amount", "North | Plum | Amount", "North | Total | Qty",    "North | Apple | Qty",
    "North | Pear | Qty",    "North | Plum | Qty",    "South | Total | Amount", "South | Apple | Amount",
    "South | Pear | Amount", "South | Plum | Amount", "South | Total | Qty",    "South | Apple | Qty",
    "South | Pear | Qty",    "South | Plum | Qty"};

} // namespace

TEST_F(MeasureCellStates, TheLayoutShowsEveryMeasureUnderEveryRegion)
{
    EXPECT_EQ(Rows(), regionMeasuresProductRows);
}

// Folding North's "Amount" cell folds North's products under Amount into that one cell; under Qty
// they stay. Its header is a folded measure cell, and unfolding brings the rows back.
TEST_F(MeasureCellStates, FoldingAMeasureCellFoldsThatMeasureOnly)
{
    Y()->SetExpanded(qint16(Measures()), Node(0, "North"), 0, false);
    EXPECT_EQ(Rows(), (QStringList{"Grand total | Amount", "Grand total | Qty", "North | Amount", "North | Total | Qty",
                                   "North | Apple | Qty", "North | Pear | Qty", "North | Plum | Qty"} +
                       regionMeasuresProductRows.mid(10)));
    const std::vector<TtvxSliceDrawHeader> headers = Headers();
    const TtvxSliceDrawHeader *amount = MeasureHeader(headers, "North", "Amount");
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(Bits(amount->CellProperties), "3,6,18");
    EXPECT_EQ(amount->MeasureIndex, 0);
    EXPECT_EQ(amount->TreeRect.SizeLevel, 2); // down over the products' level
    const TtvxSliceDrawHeader *qty = MeasureHeader(headers, "North", "Qty");
    ASSERT_NE(qty, nullptr);
    EXPECT_EQ(Bits(qty->CellProperties), "5,18");
    // North's Amount cell holds the sum of North's amounts.
    TtvxMeasureCell cell;
    Slice.GetMeasureCell(0, RowOfPath(Slice, "North | Amount"), cell);
    EXPECT_EQ(cell.Value, Variant(35));

    Y()->SetExpanded(qint16(Measures()), Node(0, "North"), 0, true);
    EXPECT_EQ(Rows(), regionMeasuresProductRows);
}

// Folding the measures level folds every node's measure cells; its flag follows.
TEST_F(MeasureCellStates, FoldingTheMeasuresLevelFoldsEveryMeasureCell)
{
    const qint16 visibleMeasures = Y()->MeasuresLevelVisibleIndex();
    Y()->SetExpandedLevel(qint16(Measures()), false);
    const QStringList folded{"Grand total | Amount", "Grand total | Qty", "North | Amount",
                             "North | Qty",          "South | Amount",    "South | Qty"};
    EXPECT_EQ(Rows(), folded);
    EXPECT_TRUE(Y()->GetVisibleLevelCollapsed(visibleMeasures));
    EXPECT_EQ(Y()->VisibleLevelCount(), 2); // the products' level shows nothing
    Y()->SetVisibleLevelCollapsed(visibleMeasures, false);
    EXPECT_EQ(Rows(), regionMeasuresProductRows);
    EXPECT_FALSE(Y()->GetVisibleLevelCollapsed(visibleMeasures));
    Y()->SetVisibleLevelCollapsed(visibleMeasures, true);
    EXPECT_EQ(Rows(), folded);
}

// Hiding North's "Amount" header hides North under Amount alone; hiding North itself hides it
// under every measure.
TEST_F(MeasureCellStates, HidingAMeasureHeaderHidesThatMeasureOnly)
{
    const std::vector<TtvxSliceDrawHeader> headers = Headers();
    const TtvxSliceDrawHeader *amount = MeasureHeader(headers, "North", "Amount");
    ASSERT_NE(amount, nullptr);
    Y()->SetHidden(amount->NodeLevel, amount->NodeIndex, amount->MeasureIndex, false, amount->TotalIndex);
    EXPECT_EQ(Rows(), (QStringList{"Grand total | Amount", "Grand total | Qty"} + regionMeasuresProductRows.mid(6)));
    EXPECT_EQ(Y()->HiddenCount(), 1);
    Y()->ShowAllHidden();
    EXPECT_EQ(Rows(), regionMeasuresProductRows);
    Y()->SetHidden(0, Node(0, "North"), -1, false, -1);
    EXPECT_EQ(Rows(), (QStringList{"Grand total | Amount", "Grand total | Qty"} + regionMeasuresProductRows.mid(10)));
}

// Below the measures level a node and its total exist once per measure: hiding or folding one
// copy leaves the others.
TEST_F(MeasureCellStates, NodesAndTotalsBelowTheMeasuresKeepAStatePerMeasure)
{
    Y()->SetHidden(0, Node(0, "South"), 1, true, -1); // South's total under Qty
    QStringList rows = regionMeasuresProductRows;
    rows.removeOne("South | Total | Qty");
    EXPECT_EQ(Rows(), rows);
    Y()->SetHidden(1, Node(1, "Pear", "North"), 0, false, -1); // North's Pear under Amount
    rows.removeOne("North | Pear | Amount");
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(Y()->HiddenCount(), 2);
    // The header of a node below the measures names the measure its copy belongs to, so the grid
    // hides and folds that copy.
    for (const TtvxSliceDrawHeader &h : Headers()) {
        if (h.NodeLevel == 1) {
            EXPECT_GE(h.MeasureIndex, 0) << h.Text.toStdString();
        }
    }
}

// The measures first: Region lies below them, once per measure; North folds under Qty only.
TEST_F(MeasureCellStates, ANodeBelowTheMeasuresFoldsForOneMeasure)
{
    MC->SetPosition(0);
    ASSERT_EQ(Measures(), 0);
    Y()->SetExpanded(1, Node(0, "North"), 1, false);
    const QStringList rows = Rows();
    EXPECT_GE(rows.indexOf("North | Apple | Amount"), 0) << rows.join('\n').toStdString();
    EXPECT_LT(rows.indexOf("North | Apple | Qty"), 0) << rows.join('\n').toStdString();
    EXPECT_GE(rows.indexOf("North | Qty"), 0) << rows.join('\n').toStdString();
    // Folding the grand total's measure cell leaves that measure its grand total alone.
    Y()->SetExpanded(0, 0, 0, false);
    EXPECT_EQ(Rows().filter("Amount"), QStringList{"Grand total | Amount"});
    for (const TtvxSliceDrawHeader &h : Headers()) {
        if (h.CellProperties.Contains(pca_MeasureCell) && h.MeasureIndex == 0) {
            EXPECT_EQ(Bits(h.CellProperties), "3,6,18");
        }
    }
}

// Each measure places the totals where its total position says, for a field that takes it from
// the measure and for the grand total.
TEST_F(MeasureCellStates, TotalsGoWhereEachMeasurePlacesThem)
{
    TtvxMeasureField *amount = MC->GetMeasure(0);
    TtvxMeasureField *qty = MC->GetMeasure(1);
    amount->SetDefaultTotalPosition(tvtp_Before);
    qty->SetDefaultTotalPosition(tvtp_After);
    EXPECT_EQ(Rows(), regionMeasuresProductRows); // nothing takes them yet
    Y()->Fields()->GetItem(0)->SetUseTotalPositionFromMeasure(true);
    EXPECT_EQ(Rows().mid(2, 8), (QStringList{"North | Total | Amount", "North | Apple | Amount",
                                             "North | Pear | Amount", "North | Plum | Amount", "North | Apple | Qty",
                                             "North | Pear | Qty", "North | Plum | Qty", "North | Total | Qty"}));
    qty->SetDefaultTotalPosition(tvtp_Hide);
    EXPECT_LT(Rows().indexOf("North | Total | Qty"), 0);
    EXPECT_GE(Rows().indexOf("North | Total | Amount"), 0);
    Y()->SetUseGrandTotalPositionFromMeasure(true);
    EXPECT_EQ(Rows().first(), "Grand total | Amount");
    EXPECT_LT(Rows().indexOf("Grand total | Qty"), 0);
    qty->SetDefaultTotalPosition(tvtp_After);
    EXPECT_EQ(Rows().last(), "Grand total | Qty");
    Y()->SetUseGrandTotalPositionFromMeasure(false);
    EXPECT_EQ(Rows().mid(0, 2), (QStringList{"Grand total | Amount", "Grand total | Qty"}));
}

// Folding the grand total leaves one row per measure, whether the measures lie below it or the
// grand total carries them (the measures first); its header shows it folded and unfolds it.
TEST_F(MeasureCellStates, FoldingTheGrandTotalLeavesOneRowPerMeasure)
{
    const QStringList grandTotals{"Grand total | Amount", "Grand total | Qty"};
    Y()->SetExpandedLevel(-1, false);
    EXPECT_EQ(Rows(), grandTotals);
    Y()->SetExpandedLevel(-1, true);
    EXPECT_EQ(Rows(), regionMeasuresProductRows);

    MC->SetPosition(0);
    const QStringList all = Rows();
    Y()->SetExpanded(-1, 0, -1, false);
    EXPECT_EQ(Rows(), grandTotals);
    int folded = 0;
    for (const TtvxSliceDrawHeader &h : Headers())
        folded += h.CellProperties.Contains(pca_GrandTotal) && h.CellProperties.Contains(pca_Collapsed) ? 1 : 0;
    EXPECT_EQ(folded, 2); // under each measure
    Y()->SetExpanded(-1, 0, -1, true);
    EXPECT_EQ(Rows(), all);
}

// Folding the grand total from the grid (no measure named, the measures below it) folds it under
// every measure, and its header shows it folded; the grand total is no node its level counts.
TEST_F(MeasureCellStates, FoldingTheGrandTotalFromTheGridFoldsEveryMeasure)
{
    const QStringList grandTotals{"Grand total | Amount", "Grand total | Qty"};
    Y()->SetExpanded(-1, 0, -1, false);
    EXPECT_EQ(Rows(), grandTotals);
    int grandTotalHeaders = 0;
    for (const TtvxSliceDrawHeader &h : Headers()) {
        if (h.CellProperties.Contains(pca_GrandTotal) && !h.CellProperties.Contains(pca_MeasureCell)) {
            EXPECT_TRUE(h.CellProperties.Contains(pca_Collapsed)) << Bits(h.CellProperties).toStdString();
            ++grandTotalHeaders;
        }
    }
    EXPECT_GT(grandTotalHeaders, 0);
    Y()->SetExpanded(-1, 0, -1, true);
    EXPECT_EQ(Rows(), regionMeasuresProductRows);

    MC->SetPosition(0); // the grand total carries the measures
    Y()->SetExpanded(-1, 0, -1, false);
    EXPECT_EQ(Rows(), grandTotals);
    EXPECT_EQ(Y()->AxisSourceTree()->Level(-1).FCollapsedNodeCount, 0);
    Y()->SetExpanded(-1, 0, -1, true);
    EXPECT_EQ(Y()->AxisSourceTree()->Level(-1).FCollapsedNodeCount, 0);
}

// Hiding a total given no measure hides it under every measure, one hidden mark per measure:
// the grand total and a region's total, with the measures below the regions or below the products.
TEST_F(MeasureCellStates, HidingATotalGivenNoMeasureHidesItUnderEveryMeasure)
{
    struct Case {
        int MeasuresAt;
        int Level;
        const char *Node; // nullptr: the grand total
        QStringList Gone;
    };
    const Case cases[] = {
        {1, -1, nullptr, {"Grand total | Amount", "Grand total | Qty"}},
        {1, 0, "North", {"North | Total | Amount", "North | Total | Qty"}},
        {2, -1, nullptr, {"Grand total | Amount", "Grand total | Qty"}},
        {2, 0, "North", {"North | Total | Amount", "North | Total | Qty"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.MeasuresAt << " " << c.Level);
        MC->SetPosition(c.MeasuresAt);
        Y()->ShowAllHidden();
        const QStringList all = Rows();
        for (const QString &row : c.Gone)
            ASSERT_GE(all.indexOf(row), 0) << all.join('\n').toStdString();
        Y()->SetHidden(qint16(c.Level), c.Node ? Node(c.Level, c.Node) : 0, -1, true, -1);
        QStringList rows = all;
        for (const QString &row : c.Gone)
            rows.removeOne(row);
        EXPECT_EQ(Rows(), rows);
        EXPECT_EQ(Y()->HiddenCount(), 2);
    }
}
