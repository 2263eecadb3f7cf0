// The measure headers of an axis that carries the measures between two fields: their tree
// button folds one node's measure cell, their menu hides it.
#include "SliceGridFixture.h"

#include "slice/tvxAxisPaths.h"

#include "engine/tvxRes.h"

#include <gtest/gtest.h>

namespace {

// Six sales records; rows Region, the measures Amount and Qty, then Product.
struct MeasureHeaderScene : SliceGridScene {
    MeasureHeaderScene()
        : SliceGridScene("Region:string,Product:string,Amount:float,Qty:integer\n"
                         "North,Apple,10,1\nNorth,Pear,20,2\nSouth,Apple,30,3\n"
                         "South,Plum,0,0\nNorth,Plum,5,1\nSouth,Pear,15,2\n",
                         600, 480)
    {
        TtvxAxisContainer *rows = slice.YAxisContainer();
        slice.BeginUpdate();
        // Totals are kept even for groups holding a single value, so the row list does not depend
        // on that rule.
        slice.SetHideTotalForSingleValue(false);
        rows->InsertFieldAtPos(field("Region"), 0);
        rows->InsertFieldAtPos(field("Product"), 1);
        slice.MeasuresContainer()->AddMeasure(field("Amount"), QStringLiteral("Amount"), af_Sum);
        slice.MeasuresContainer()->AddMeasure(field("Qty"), QStringLiteral("Qty"), af_Sum);
        // InsertMeasuresField(1) places the measures at position 1 of the row axis, after Region.
        rows->InsertMeasuresField(1);
        slice.EndUpdate();
        show();
    }
    QStringList rows() const
    {
        // Produces one path per slice row as AxisCellPath builds it, for example "North | Apple |
        // Amount".
        QStringList out;
        for (int i = 0; i < slice.RowCount(); ++i)
            out << AxisCellPath(slice.YAxisContainer(), i);
        return out;
    }
    // The header of a region's measure.
    TtvxCellInfo *measureHeader(const char *ARegion, const char *AMeasure)
    {
        TtvxSliceYAxisZone *zone = grid.YAxisZone();
        // The layout is made sure first, so that the header cells exist before they are scanned.
        zone->EnsureLayout();
        for (int i = 0; i < zone->Cells().Count(); ++i) {
            const TtvxSliceDrawHeader &d = zone->Cells()[i]->Data();
            // A header matches when it is a measure cell with that text at node level 0 and its
            // level-0 node caption is the region. The method returns nullptr when nothing matches.
            if (d.CellProperties.Contains(pca_MeasureCell) && d.Text == QLatin1String(AMeasure) && d.NodeLevel == 0 &&
                AxisNodeCaption(slice.YAxisContainer(), 0, d.NodeIndex) == QLatin1String(ARegion))
                return zone->Cells()[i];
        }
        return nullptr;
    }
    void clickTreeButton(const TtvxCellInfo *ACell)
    {
        const TPoint b = ACell->TreeButtonPos();
        // Clicks 4 pixels inside the button's top-left corner, in Y-axis zone coordinates, and
        // then paints the grid again before rows are read.
        QTest::mouseClick(&grid, Qt::LeftButton, {}, at(grid.YAxisZone(), TPoint(b.X + 4, b.Y + 4)));
        paint();
    }
};

} // namespace

TEST(MeasureHeaders, TheTreeButtonFoldsOneRegionsMeasureCell)
{
    MeasureHeaderScene s;
    const QStringList all = s.rows();
    ASSERT_TRUE(all.contains("North | Apple | Amount")) << all.join('\n').toStdString();
    const TtvxCellInfo *amount = s.measureHeader("North", "Amount");
    ASSERT_NE(amount, nullptr);
    // A negative X is taken as having no tree button.
    ASSERT_GE(amount->TreeButtonPos().X, 0);
    s.clickTreeButton(amount);
    const QStringList folded = s.rows();
    // Folding North's Amount merges its product rows into "North | Amount", while Qty and South's
    // rows are untouched.
    EXPECT_TRUE(folded.contains("North | Amount")) << folded.join('\n').toStdString();
    EXPECT_FALSE(folded.contains("North | Apple | Amount"));
    EXPECT_TRUE(folded.contains("North | Apple | Qty"));
    EXPECT_TRUE(folded.contains("South | Apple | Amount"));
    // The folded cell keeps a button that unfolds it.
    amount = s.measureHeader("North", "Amount");
    ASSERT_NE(amount, nullptr);
    EXPECT_TRUE(amount->Data().CellProperties.Contains(pca_Collapsed));
    ASSERT_GE(amount->TreeButtonPos().X, 0);
    s.clickTreeButton(amount);
    // Unfolding brings back exactly the original row list.
    EXPECT_EQ(s.rows(), all);
}

TEST(MeasureHeaders, HideNodeOnAMeasureHeaderHidesThatMeasureOnly)
{
    MeasureHeaderScene s;
    TtvxSliceYAxisZone *zone = s.grid.YAxisZone();
    zone->PreparePopupMenu(s.measureHeader("North", "Amount"));
    TMenuItem &root = zone->GetPopupMenu()->Items();
    // The entry is found by its resource caption rather than by position, and every item with that
    // caption is clicked.
    const QString hide = GetResources()->Get(QStringLiteral("sHideNode"));
    for (int i = 0; i < root.Count(); ++i)
        if (root.Items(i)->Caption == hide)
            root.Items(i)->Click();
    const QStringList rows = s.rows();
    // No North row ending in Amount remains, while North's Qty rows and South's Amount rows do.
    EXPECT_TRUE(rows.filter(QRegularExpression("^North .*Amount$")).isEmpty()) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.contains("North | Apple | Qty"));
    EXPECT_TRUE(rows.contains("South | Apple | Amount"));
}

// A measure's header stands for no value of a field, whether its node or the grand total is
// folded or not: it offers no group entries, and "Move from group" clicked on it all the same
// moves nothing.
TEST(MeasureHeaders, AMeasureHeaderOffersNoGroupEntries)
{
    enum Fold { kNone, kGrandTotal, kNorthAmount };
    // The check runs three times: with nothing folded, with the grand total collapsed through its
    // menu, and with North's Amount folded by its tree button.
    for (const Fold fold : {kNone, kGrandTotal, kNorthAmount}) {
        SCOPED_TRACE(int(fold));
        MeasureHeaderScene s;
        // Region is made groupable, so group entries have grounds to appear on the menu.
        s.field("Region")->SetCanGroup(true);
        TtvxSliceYAxisZone *zone = s.grid.YAxisZone();
        if (fold == kGrandTotal) {
            TtvxCellInfo *total = nullptr;
            // The loop keeps the last grand-total cell it finds.
            for (int i = 0; i < zone->Cells().Count(); ++i)
                if (zone->Cells()[i]->Data().CellProperties.Contains(pca_GrandTotal))
                    total = zone->Cells()[i];
            ASSERT_NE(total, nullptr);
            zone->PreparePopupMenu(total);
            // The first entry must be Collapse before it is clicked.
            ASSERT_EQ(zone->GetPopupMenu()->Items().Items(0)->Caption,
                      GetResources()->Get(QStringLiteral("sCollapse")));
            zone->GetPopupMenu()->Items().Items(0)->Click();
        } else if (fold == kNorthAmount) {
            s.clickTreeButton(s.measureHeader("North", "Amount"));
        }
        // The grid is painted and laid out again so the header cells reflect the fold.
        s.paint();
        zone->EnsureLayout();
        int measureHeaders = 0;
        for (int i = 0; i < zone->Cells().Count(); ++i) {
            TtvxCellInfo *cell = zone->Cells()[i];
            if (!cell->Data().CellProperties.Contains(pca_MeasureCell))
                continue;
            ++measureHeaders;
            zone->PreparePopupMenu(cell);
            const TMenuItem &items = zone->GetPopupMenu()->Items();
            // Items 6 and 7 are the menu's group entries, and both must be hidden on every measure
            // header.
            EXPECT_FALSE(items.Items(6)->Visible) << cell->Data().Text.toStdString();
            EXPECT_FALSE(items.Items(7)->Visible) << cell->Data().Text.toStdString();
            // The hidden item is clicked anyway, and its action must still create no group.
            items.Items(7)->Click();
            EXPECT_EQ(s.field("Region")->GroupCount(), 0);
        }
        // At least one measure header must have been checked, so the loop does not pass vacuously.
        EXPECT_GT(measureHeaders, 0);
    }
}
