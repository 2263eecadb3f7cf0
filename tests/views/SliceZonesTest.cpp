// The header, data and status zones of the slice grid on a real slice.
#include "SliceGridFixture.h"

#include "views/tvxDetailGrid.h"

#include "slice/tvxAxisPaths.h"

#include "engine/tvxGroups.h"
#include "engine/tvxRes.h"
#include "platform/widgets/Dialogs.h"

#include <QDialog>
#include <QDir>
#include <QPaintEvent>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Scans only the cells currently laid out in the zone and returns the first whose text equals
// AText, or null when there is none.
const TtvxCellInfo *cellNamed(const TtvxSliceCustomAxisZone *AZone, const QString &AText)
{
    for (int i = 0; i < AZone->Cells().Count(); ++i)
        if (AZone->Cells()[i]->Data().Text == AText)
            return AZone->Cells()[i];
    return nullptr;
}

// Ten distinct years and two regions.
QByteArray tenYearsCsv()
{
    // Odd years go to North and even ones to South, each with amount 1; for example y = 3 gives
    // "North,2013,1", so the ten years 2010 to 2019 each appear once.
    QByteArray csv = "Region:string,Year:integer,Amount:float\n";
    for (int y = 0; y < 10; ++y)
        csv += QByteArray(y % 2 ? "North," : "South,") + QByteArray::number(2010 + y) + ",1\n";
    return csv;
}

} // namespace

// --- header geometry ---

TEST(TtvxSliceAxisZone, ParentsSpanTheirChildrenInTheStandardLayout)
{
    SliceGridScene s;
    s.layout({"Region", "Product"}, {"Year"}, {"Amount"});
    // Without auto size each level keeps its stored width of 100 instead of fitting its texts.
    s.grid.YAxisZone()->SetAutoSize(false);
    s.show();
    const TtvxSliceYAxisZone *y = s.grid.YAxisZone();
    // Two levels of 100 each, plus 2 for the frame.
    EXPECT_EQ(y->RequiredSize(), 2 * 100 + 2);
    const TtvxCellInfo *north = cellNamed(y, QStringLiteral("North"));
    ASSERT_NE(north, nullptr);
    EXPECT_EQ(north->BoundingRect().Left, 0);
    EXPECT_EQ(north->BoundingRect().Right, 100);
    // North spans its total and its four products, 18 pixels each, at level 1.
    EXPECT_EQ(north->Data().TreeRect.SizeCell, 5);
    EXPECT_EQ(north->BoundingRect().Height(), 5 * 18);
    // TreeRect.Cell is the index of North's first leaf row; the cell there is North's first child,
    // sharing North's top edge and sitting in the next level, from 100 to 200.
    const TtvxCellInfo *first = y->Cells().GetItemByLastIndex(north->Data().TreeRect.Cell);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->BoundingRect().Top, north->BoundingRect().Top);
    EXPECT_EQ(first->BoundingRect().Left, 100);
    EXPECT_EQ(first->BoundingRect().Right, 200);
}

TEST(TtvxSliceAxisZone, TreeLikeRowsTakeTheTreeSizes)
{
    SliceGridScene s;
    s.layout({"Region", "Product"}, {"Year"}, {"Amount"});
    s.slice.YAxisContainer()->SetAxisType(at_Tree);
    s.grid.YAxisZone()->SetAutoSize(false);
    s.show();
    const TtvxSliceYAxisZone *y = s.grid.YAxisZone();
    // One level of 100 plus one spacing of 20, and the frame.
    EXPECT_EQ(y->RequiredSize(), 100 + 20 + 2);
    ASSERT_GT(y->Cells().Count(), 0);
    // A tree-like cell covers the level width plus the spacing, 100 + 20, at the height of one
    // row.
    EXPECT_EQ(y->Cells()[0]->BoundingRect().Width(), 120);
    EXPECT_EQ(y->Cells()[0]->BoundingRect().Height(), 18);
}

TEST(TtvxSliceAxisZone, AWideParentWidensItsChildrenAndTheDataColumnsFollow)
{
    // The region name is far wider than the 100-pixel default, so its header drives its children's
    // widths.
    const QByteArray csv = "Region:string,Year:integer,Amount:float\n"
                           "Región del norte del país con un nombre muy largo para una columna,2020,1\n"
                           "Región del norte del país con un nombre muy largo para una columna,2021,2\n";
    SliceGridScene s(csv.constData(), 900, 300);
    // No row fields: Region and then Year go on the columns.
    s.layout({}, {"Region", "Year"}, {"Amount"});
    s.show();
    const TtvxSliceXAxisZone *x = s.grid.XAxisZone();
    const TtvxCellInfo *parent = nullptr;
    for (int i = 0; i < x->Cells().Count(); ++i)
        if (x->Cells()[i]->Data().Text.startsWith(QStringLiteral("Región")))
            parent = x->Cells()[i];
    ASSERT_NE(parent, nullptr);
    const TtvxCellRect &tr = parent->Data().TreeRect;
    int sum = 0;
    // The parent's children are the leaf columns from TreeRect.Cell over SizeCell columns; each is
    // wider than 100, each data column takes its header's width, and together they fill the
    // parent.
    for (int k = tr.Cell; k < tr.Cell + tr.SizeCell; ++k) {
        const TtvxCellInfo *child = x->Cells().GetItemByLastIndex(k);
        ASSERT_NE(child, nullptr);
        sum += child->BoundingRect().Width();
        EXPECT_GT(child->BoundingRect().Width(), 100);
        EXPECT_EQ(s.grid.DataZone()->GetColWidth(k), child->BoundingRect().Width());
    }
    EXPECT_EQ(sum, parent->BoundingRect().Width());
    EXPECT_GT(parent->BoundingRect().Width(), tr.SizeCell * 100);
}

TEST(TtvxSliceAxisZone, LastScrollPositionOfTenColumnsInTwoHundredFifty)
{
    const QByteArray csv = tenYearsCsv();
    SliceGridScene s(csv.constData());
    s.layout({"Region"}, {"Year"}, {"Amount"});
    // The grand total is hidden, so there are exactly ten columns, one per year.
    s.slice.XAxisContainer()->SetGrandTotalPosition(tvtp_Hide);
    s.show();
    // Make the column headers' client area 250 pixels wide.
    const int extra = s.grid.XAxisZone()->ClientWidth() - 250;
    // The grid is shrunk by the excess, so the column header area ends up 250 pixels wide.
    s.grid.resize(s.grid.width() - extra, s.grid.height());
    ASSERT_EQ(s.grid.XAxisZone()->ClientWidth(), 250);
    ASSERT_EQ(s.slice.ColCount(), 10);
    EXPECT_EQ(s.grid.GetLastFirstVisibleCol(), 7);
    EXPECT_EQ(s.grid.DataZone()->HorzScroll()->Max(), 8);
}

TEST(TtvxSliceAxisZone, ScrollingMovesTheHeadersByOneNode)
{
    const QByteArray csv = tenYearsCsv();
    SliceGridScene s(csv.constData(), 500, 300);
    s.layout({"Region"}, {"Year"}, {"Amount"});
    s.show();
    // With the grand total shown, column 0 is the total, so scrolling to column 3 puts 2012 first:
    // total, 2010, 2011, then 2012.
    s.grid.DataZone()->SetFirstVisibleColValue(3);
    s.paint();
    EXPECT_EQ(s.grid.XAxisZone()->FirstVisibleItem(), 3);
    // The year over the first shown column.
    const TtvxSliceXAxisZone *x = s.grid.XAxisZone();
    QString first;
    for (int i = 0; i < x->Cells().Count(); ++i)
        if (x->Cells()[i]->Data().TreeRect.Level == 0 && x->Cells()[i]->Data().TreeRect.Cell == 0)
            first = x->Cells()[i]->Data().Text;
    EXPECT_EQ(first, QStringLiteral("2012"));
}

TEST(TtvxSliceAxisZone, AnImageListFreedFirstLeavesEveryZoneThatShowedIt)
{
    SliceGridScene s;
    s.layout({"Region"}, {"Year"}, {"Amount"});
    s.show();
    // Owned through a unique_ptr so it can be destroyed partway through the test while the zones
    // still point at it.
    auto images = std::make_unique<TImageList>(16, 16);
    TImageList kept(16, 16);
    s.grid.XAxisZone()->SetImages(images.get());
    s.grid.YAxisZone()->SetImages(images.get());
    s.grid.DataZone()->SetImages(images.get());
    s.grid.XDimsZone()->SetImages(images.get());
    s.grid.FieldsZone()->SetImages(images.get());
    // A second list shown only by the page zone, to check that freeing one list leaves zones
    // showing another alone.
    s.grid.PageDimsZone()->SetImages(&kept);
    // The buttons make room for their images: the layout reads the list's size.
    s.grid.OnGetItemImageIndex = [](TtvxSliceCustomItemsZone *, int, int &AIndex) { AIndex = 0; };
    s.paint();
    images.reset();
    // Freeing the list clears it from every zone that showed it; the page zone keeps its own list.
    EXPECT_EQ(s.grid.XAxisZone()->Images(), nullptr);
    EXPECT_EQ(s.grid.YAxisZone()->Images(), nullptr);
    EXPECT_EQ(s.grid.DataZone()->Images(), nullptr);
    EXPECT_EQ(s.grid.XDimsZone()->Images(), nullptr);
    EXPECT_EQ(s.grid.FieldsZone()->Images(), nullptr);
    EXPECT_EQ(s.grid.PageDimsZone()->Images(), &kept);
    s.paint(); // lays out and draws without the list
    // kept is declared after the scene and so is destroyed before it; it is detached here first.
    s.grid.PageDimsZone()->SetImages(nullptr);
}

TEST(TtvxSliceAxisZone, ScaleTwoHundredDoublesHeadersAndCells)
{
    const QByteArray csv = tenYearsCsv();
    SliceGridScene s(csv.constData());
    s.layout({"Region"}, {"Year"}, {"Amount"});
    // Auto size is off so column 0 is exactly 100 wide before scaling.
    s.grid.XAxisZone()->SetAutoSize(false);
    s.show();
    // Row header size at scale 100, taken before scaling.
    const int rowHeaders = s.grid.YAxisZone()->RequiredSize();
    s.grid.SetScale(200);
    s.paint();
    const TtvxCellInfo *first = s.grid.XAxisZone()->Cells().GetItemByLastIndex(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->BoundingRect().Width(), 200);
    EXPECT_EQ(s.grid.DataZone()->GetColWidth(0), 200);
    // Column 9 has no laid-out header, yet it is scaled all the same.
    EXPECT_EQ(s.grid.DataZone()->GetColWidth(9), 200);  // beyond the laid-out headers
    // A row height of 18 becomes 36 at scale 200.
    EXPECT_EQ(s.grid.DataZone()->GetRowHeight(1), 36);
    // The frame, 2 pixels, is not scaled; everything inside it doubles.
    EXPECT_EQ(s.grid.YAxisZone()->RequiredSize() - 2, 2 * (rowHeaders - 2));
    // The stored sizes stay as they were.
    EXPECT_EQ(s.grid.XAxisZone()->StoredItemSize(0), 100);
}

namespace {
// The region of the grid repainted since it was last cleared.
class RepaintProbe : public QObject {
public:
    QRegion painted;
    // Adds up every region the grid is asked to paint, and returns false so painting goes ahead.
    bool eventFilter(QObject *, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(AEvent)->region();
        return false;
    }
};
} // namespace

// A change to an image list reaches each zone that shows it: the zone is repainted, the headers
// are laid out anew and the buttons make room for wider images.
TEST(TtvxSliceAxisZone, EveryZoneThatShowsAnImageListHearsOfItsChange)
{
    SliceGridScene s;
    s.layout({"Region"}, {"Year"}, {"Amount"});
    s.grid.OnGetItemImageIndex = [](TtvxSliceCustomItemsZone *, int, int &AIndex) { AIndex = 0; };
    s.show();
    // A zone paired with the call that sets its list, so one loop can go over all seven zones.
    struct Shows {
        TZone *Zone;
        std::function<void(TImageList *)> Set;
    };
    TtvxSliceGrid &g = s.grid;
    const Shows shows[] = {
        {g.XAxisZone(), [&g](TImageList *l) { g.XAxisZone()->SetImages(l); }},
        {g.YAxisZone(), [&g](TImageList *l) { g.YAxisZone()->SetImages(l); }},
        {g.DataZone(), [&g](TImageList *l) { g.DataZone()->SetImages(l); }},
        {g.XDimsZone(), [&g](TImageList *l) { g.XDimsZone()->SetImages(l); }},
        {g.YDimsZone(), [&g](TImageList *l) { g.YDimsZone()->SetImages(l); }},
        {g.PageDimsZone(), [&g](TImageList *l) { g.PageDimsZone()->SetImages(l); }},
        {g.FieldsZone(), [&g](TImageList *l) { g.FieldsZone()->SetImages(l); }},
    };
    for (const Shows &z : shows) {
        SCOPED_TRACE(z.Zone->Caption().toStdString());
        // Each zone gets its own 16 by 16 list, painted once and with pending events flushed
        // before the probe starts.
        TImageList images(16, 16);
        z.Set(&images);
        s.paint();
        QCoreApplication::processEvents();
        // The fields zone's width before the change, to compare with its width after the images
        // widen.
        const int fieldsWidth = g.FieldsZone()->BoundingRect().Width();
        RepaintProbe probe;
        g.installEventFilter(&probe);
        // Widening the images to 160 is the change that every zone showing the list must hear
        // about.
        images.SetSize(160, 16);
        if (auto *axis = dynamic_cast<TtvxSliceCustomAxisZone *>(z.Zone)) {
            // Axis zones drop their cell layout at once, so the headers are laid out anew on the
            // next paint.
            EXPECT_FALSE(axis->Cells().Valid());
        } else if (z.Zone == g.FieldsZone()) {
            EXPECT_GT(g.FieldsZone()->BoundingRect().Width(), fieldsWidth);
        }
        QCoreApplication::processEvents();
        g.removeEventFilter(&probe);
        const TRect r = z.Zone->BoundingRect();
        // After pending events run, the middle of the zone must lie in the repainted region.
        EXPECT_TRUE(probe.painted.contains(QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
        // Detached before the list is destroyed at the end of the pass.
        z.Set(nullptr);
    }
}

// --- the mouse on the headers ---

TEST(TtvxSliceAxisZone, TreeButtonCollapsesANodeAndCtrlTheWholeLevel)
{
    SliceGridScene s;
    s.layout({"Region", "Product"}, {"Year"}, {"Amount"});
    s.show();
    const int rows = s.slice.RowCount();
    const TtvxCellInfo *north = cellNamed(s.grid.YAxisZone(), QStringLiteral("North"));
    ASSERT_NE(north, nullptr);
    ASSERT_GE(north->TreeButtonPos().X, 0);
    const TPoint button = north->TreeButtonPos();
    // The click lands 4 pixels inside North's tree button.
    QTest::mouseClick(&s.grid, Qt::LeftButton, {}, SliceGridScene::at(s.grid.YAxisZone(), TPoint(button.X + 4, button.Y + 4)));
    // North folds its four products, so four rows disappear from the row count.
    EXPECT_EQ(s.slice.RowCount(), rows - 4);
    s.paint();
    const TtvxCellInfo *south = cellNamed(s.grid.YAxisZone(), QStringLiteral("South"));
    ASSERT_NE(south, nullptr);
    const TPoint b2 = south->TreeButtonPos();
    // With Ctrl held, the click folds every node at South's level, leaving the grand total and the
    // three regions.
    QTest::mouseClick(&s.grid, Qt::LeftButton, Qt::ControlModifier,
                      SliceGridScene::at(s.grid.YAxisZone(), TPoint(b2.X + 4, b2.Y + 4)));
    EXPECT_EQ(s.slice.RowCount(), 1 + 3);  // the grand total and three regions
}

namespace {
// Where the grouped scene's fields and measures go.
enum class TGroupLayout {
    AmountOnColumns,   // rows Region, then Product; the amounts on the columns
    MeasuresBeforeRows, // rows: Amount's sum and count, then Region, then Product
    MeasuresBeforeCols, // the same on the columns
};

// Six sales over three regions, North and South grouped as "Grp", East in no group; rows Region,
// then Product, the amounts on the columns (or the layout given).
struct GroupedRegionsScene : SliceGridScene {
    // The window size depends on the layout: 2600 wide when the measures are on the columns, 1000
    // tall when they are on the rows, and 420 by 420 otherwise.
    explicit GroupedRegionsScene(TGroupLayout ALayout = TGroupLayout::AmountOnColumns)
        : SliceGridScene("Region:string,Product:string,Amount:float\n"
                         "North,Apple,10\nNorth,Pear,20\nSouth,Apple,30\nEast,Apple,5\nEast,Plum,0\nSouth,Pear,15\n",
                         ALayout == TGroupLayout::MeasuresBeforeCols ? 2600 : 420,
                         ALayout == TGroupLayout::MeasuresBeforeRows ? 1000 : 420)
    {
        TtvxSliceField *region = field("Region");
        region->SetCanGroup(true);
        TtvxCommonGroupManager *groups = region->GroupManager();
        // Every unique Region value except East is put in the new group, so North and South fold
        // together as Grp.
        const int grp = groups->CreateGroup(QStringLiteral("Grp"))->Index;
        for (int v = 0; v < region->UVCount(); ++v)
            if (region->GetUVCaption(v) != QLatin1String("East"))
                groups->AddUVInGroup(v, grp);
        if (ALayout == TGroupLayout::AmountOnColumns) {
            layout({"Region", "Product"}, {}, {"Amount"});
        } else {
            TtvxAxisContainer *axis =
                ALayout == TGroupLayout::MeasuresBeforeRows ? slice.YAxisContainer() : slice.XAxisContainer();
            slice.BeginUpdate();
            // Totals stay shown even for a single value, so East's lone products still get a total
            // line.
            slice.SetHideTotalForSingleValue(false);
            axis->InsertFieldAtPos(field("Region"), 0);
            axis->InsertFieldAtPos(field("Product"), 1);
            slice.MeasuresContainer()->AddMeasure(field("Amount"), QStringLiteral("Amount"), af_Sum);
            slice.MeasuresContainer()->AddMeasure(field("Amount"), QStringLiteral("Count"), af_Count);
            // Position 0 puts the measures ahead of Region and Product on that axis.
            axis->InsertMeasuresField(0);
            slice.EndUpdate();
        }
        // Zone and axis are those that hold the grouped field: the columns for MeasuresBeforeCols
        // and the rows for the other two layouts.
        zone = ALayout == TGroupLayout::MeasuresBeforeCols ? static_cast<TtvxSliceCustomAxisZone *>(grid.XAxisZone())
                                                           : grid.YAxisZone();
        axis = ALayout == TGroupLayout::MeasuresBeforeCols ? slice.XAxisContainer() : slice.YAxisContainer();
        // Auto size off keeps the header sizes fixed, so button positions stay predictable.
        zone->SetAutoSize(false);
        show();
    }
    // Each visible line reads as its level, a tab and its caption path, for example "1\tGrp |
    // Apple".
    QStringList rows() const { return AxisVisibleLines(axis); }
    // The caption path of every visible row (or column).
    QStringList paths() const
    {
        QStringList out;
        for (int i = 0; i < axis->VisibleNodeCount(); ++i)
            out << AxisCellPath(axis, i);
        return out;
    }
    // QList::value gives null when no header has this text.
    const TtvxCellInfo *header(const char *AText) { return headers(AText).value(0); }
    // Every header captioned AText, in the zone's order.
    QList<const TtvxCellInfo *> headers(const char *AText)
    {
        // Lays out first so the cells scanned are current and not left over from an earlier state.
        zone->EnsureLayout();
        QList<const TtvxCellInfo *> found;
        for (int i = 0; i < zone->Cells().Count(); ++i)
            if (zone->Cells()[i]->Data().Text == QLatin1String(AText))
                found << zone->Cells()[i];
        return found;
    }
    // Presses the group button of copy ACopy of the header AText.
    void clickGroupButton(const char *AText, int ACopy = 0)
    {
        // Null when fewer than ACopy + 1 copies are shown, which the assertion below reports.
        const TtvxCellInfo *cell = headers(AText).value(ACopy);
        ASSERT_NE(cell, nullptr);
        const TPoint b = cell->HierButtonPos();
        ASSERT_GE(b.X, 0);
        // The click lands 4 pixels inside the group button; the repaint that follows makes the
        // next header lookup see the new layout.
        QTest::mouseClick(&grid, Qt::LeftButton, {}, at(zone, TPoint(b.X + 4, b.Y + 4)));
        paint();
    }
    void snapshot(const char *AName)
    {
        // Writes a PNG into the build directory for a person to look at; nothing is checked
        // against it.
        QDir().mkpath(QStringLiteral(QUELVA_BINARY_DIR "/test-artifacts"));
        paint().save(QStringLiteral(QUELVA_BINARY_DIR "/test-artifacts/%1.png").arg(QLatin1String(AName)));
    }
    TtvxSliceCustomAxisZone *zone = nullptr;
    // Const here, so a test that changes the axis has to cast it back.
    const TtvxAxisContainer *axis = nullptr;
};
} // namespace

// The group button of a folded group shows its members; pressed again, it folds them.
TEST(TtvxSliceAxisZone, TheGroupButtonUnfoldsAFoldedGroupAndFoldsItAgain)
{
    GroupedRegionsScene s;
    const QStringList folded = s.rows();
    // Folded, the group shows one level-1 line per product, with no regions under it.
    ASSERT_TRUE(folded.contains("1\tGrp | Apple")) << folded.join('\n').toStdString();
    s.snapshot("slice-grid-group-folded");
    EXPECT_TRUE(s.header("Grp")->Data().CellProperties.Contains(pca_GCollapsed));
    s.clickGroupButton("Grp");
    const QStringList open = s.rows();
    EXPECT_TRUE(open.contains("2\tGrp | North | Apple")) << open.join('\n').toStdString();
    EXPECT_TRUE(s.header("Grp")->Data().CellProperties.Contains(pca_GExpanded));
    s.snapshot("slice-grid-group-expanded");
    s.clickGroupButton("Grp");
    EXPECT_EQ(s.rows(), folded);
    // The header's menu names and does the same.
    TtvxSliceYAxisZone *zone = s.grid.YAxisZone();
    // The menu is prepared for Grp's header; its second entry expands the group.
    zone->PreparePopupMenu(const_cast<TtvxCellInfo *>(s.header("Grp")));
    TMenuItem *expand = zone->GetPopupMenu()->Items().Items(1);
    EXPECT_TRUE(expand->Visible);
    EXPECT_EQ(expand->Caption, GetResources()->Get(QStringLiteral("sExpandGroup")));
    expand->Click();
    EXPECT_EQ(s.rows(), open);
}

// With the measures before the grouped field, "Grp" shows once per measure. The button of any copy
// opens the group under every measure and every copy then says so; any copy's button folds it.
TEST(TtvxSliceAxisZone, AGroupBelowTheMeasuresOpensAndFoldsFromAnyCopy)
{
    // Each layout is run twice, once pressing each of the two copies of Grp first.
    for (const TGroupLayout layout : {TGroupLayout::MeasuresBeforeRows, TGroupLayout::MeasuresBeforeCols})
        for (const int pressed : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "layout " << int(layout) << ", copy " << pressed);
            GroupedRegionsScene s(layout);
            // One state per copy of Grp, in the zone's order.
            const auto states = [&] {
                QStringList out;
                for (const TtvxCellInfo *cell : s.headers("Grp"))
                    out << (cell->Data().CellProperties.Contains(pca_GExpanded)    ? "expanded group"
                            : cell->Data().CellProperties.Contains(pca_GCollapsed) ? "collapsed group"
                                                                                   : "neither");
                return out;
            };
            const QStringList folded = s.rows();
            // Both copies, one under each measure, start folded.
            ASSERT_EQ(states(), (QStringList{"collapsed group", "collapsed group"}));
            s.clickGroupButton("Grp", pressed);
            EXPECT_EQ(states(), (QStringList{"expanded group", "expanded group"}));
            const QStringList open = s.rows();
            // Both measures are captioned after their field: each member shows once under each.
            for (const char *member : {"North", "South"})
                EXPECT_EQ(s.paths().count(QStringLiteral("Grp | %1 | Total | Amount").arg(member)), 2)
                    << open.join('\n').toStdString();
            // North's own figures under its header, not the group's.
            if (layout == TGroupLayout::MeasuresBeforeRows) {
                const int north = int(s.paths().indexOf(QStringLiteral("Grp | North | Total | Amount")));
                ASSERT_GE(north, 0);
                TtvxMeasureCell cell;
                // Column 0 on North's line holds North's own sum, 10 + 20 = 30, rather than the
                // group's.
                s.slice.GetMeasureCell(0, north, cell);
                EXPECT_EQ(VarToStr(cell.Value), QStringLiteral("30"));
            }
            // Folding through the other copy folds both and brings back the folded lines.
            s.clickGroupButton("Grp", 1 - pressed);
            EXPECT_EQ(states(), (QStringList{"collapsed group", "collapsed group"}));
            EXPECT_EQ(s.rows(), folded);
            // A level-wide fold of the group level folds the group's copies alike.
            s.clickGroupButton("Grp", pressed);
            // Folding level 1 across the axis, after reopening the group, must leave both copies
            // in the same state.
            const_cast<TtvxAxisContainer *>(s.axis)->SetExpandedLevel(1, false);
            s.paint();
            const QStringList levelFolded = states();
            ASSERT_EQ(levelFolded.size(), 2);
            EXPECT_EQ(levelFolded[0], levelFolded[1]);
        }
}

// Beside an expanded group, an ungrouped value shows one total, and its header looks the same
// when the rows are scrolled into it.
TEST(TtvxSliceAxisZone, AValueBesideAnExpandedGroupLooksTheSameScrolled)
{
    GroupedRegionsScene s;
    s.clickGroupButton("Grp");
    // East is in no group, so its group column is empty; it shows one total line and then Apple
    // and Plum.
    EXPECT_EQ(s.rows().filter(QRegularExpression("^\\d\tEast")),
              (QStringList{"1\tEast |  | Total", "2\tEast |  | Apple", "2\tEast |  | Plum"}));
    const TtvxCellInfo *east = s.header("East");
    ASSERT_NE(east, nullptr);
    const TRect top = east->BoundingRect();
    const TtvxCellRect levels = east->Data().TreeRect;
    // East's header spans two levels: the empty group level and its own.
    EXPECT_EQ(levels.SizeLevel, 2);
    // Scrolled to East's last row.
    s.grid.YAxisZone()->SetFirstVisibleItem(s.slice.RowCount() - 1);
    s.paint();
    east = s.header("East");
    ASSERT_NE(east, nullptr);
    EXPECT_EQ(east->Data().TreeRect.Level, levels.Level);
    EXPECT_EQ(east->Data().TreeRect.SizeLevel, levels.SizeLevel);
    EXPECT_EQ(east->BoundingRect().Left, top.Left);
    EXPECT_EQ(east->BoundingRect().Right, top.Right);
}

TEST(TtvxSliceAxisZone, EdgeDragResizesOneColumnOrAllAndDoubleClickResets)
{
    SliceGridScene s;
    s.layout({"Region"}, {"Year"}, {"Amount"});
    s.grid.XAxisZone()->SetAutoSize(false);
    s.show();
    TtvxSliceXAxisZone *x = s.grid.XAxisZone();
    // A point 1 pixel inside column k's right edge and 5 above its bottom, where a drag resizes
    // that column.
    auto rightEdge = [&](int k) {
        const TRect r = x->Cells().GetItemByLastIndex(k)->BoundingRect();
        return SliceGridScene::at(x, TPoint(r.Right - 1, r.Bottom - 5));
    };
    QPoint p = rightEdge(1);
    QTest::mousePress(&s.grid, Qt::LeftButton, {}, p);
    QTest::mouseMove(&s.grid, p + QPoint(30, 0));
    QTest::mouseRelease(&s.grid, Qt::LeftButton, {}, p + QPoint(30, 0));
    // Dragging 30 pixels to the right stores 130 for column 1 alone; column 0 keeps 100.
    EXPECT_EQ(x->StoredItemSize(1), 130);
    EXPECT_EQ(x->StoredItemSize(0), 100);
    s.paint();
    p = rightEdge(0);
    QTest::mousePress(&s.grid, Qt::LeftButton, {}, p);
    QTest::mouseMove(&s.grid, p + QPoint(-20, 0));
    // Ctrl held at release applies the new size, 100 - 20 = 80, to every column.
    QTest::mouseRelease(&s.grid, Qt::LeftButton, Qt::ControlModifier, p + QPoint(-20, 0));
    for (int k = 0; k < s.slice.ColCount(); ++k)
        EXPECT_EQ(x->StoredItemSize(k), 80) << k;
    s.paint();
    // The pointer comes to the edge first, as a hand would bring it.
    QTest::mouseMove(&s.grid, rightEdge(1));
    QTest::mouseDClick(&s.grid, Qt::LeftButton, {}, rightEdge(1));
    // A double click on the edge resets the column to the slice's default width.
    EXPECT_EQ(x->StoredItemSize(1), s.slice.DefaultColWidth());
}

TEST(TtvxSliceAxisZone, ResizingAtScaleTwoHundredStoresUnscaledSizes)
{
    SliceGridScene s;
    s.layout({"Region"}, {"Year"}, {"Amount"});
    s.grid.XAxisZone()->SetAutoSize(false);
    s.grid.SetScale(200);
    s.show();
    TtvxSliceXAxisZone *x = s.grid.XAxisZone();
    const TRect r = x->Cells().GetItemByLastIndex(0)->BoundingRect();
    const QPoint p = SliceGridScene::at(x, TPoint(r.Right - 1, r.Bottom - 5));
    QTest::mousePress(&s.grid, Qt::LeftButton, {}, p);
    QTest::mouseMove(&s.grid, p + QPoint(40, 0));
    QTest::mouseRelease(&s.grid, Qt::LeftButton, {}, p + QPoint(40, 0));
    // At scale 200, a drag of 40 screen pixels stores 20, so the size becomes 100 + 20.
    EXPECT_EQ(x->StoredItemSize(0), 100 + 20);
}

TEST(TtvxSliceAxisZone, BottomFrameSetsTheDeepestLevelAndTheDataFrameTheRowHeaders)
{
    SliceGridScene s;
    s.layout({"Region"}, {"Year", "Product"}, {"Amount"});
    s.show();
    TtvxSliceXAxisZone *x = s.grid.XAxisZone();
    const TRect xb = x->BoundingRect();
    // The last pixel row of the column header zone, where a drag resizes a header level.
    const QPoint p(xb.Left + 50, xb.Bottom - 1);
    QTest::mousePress(&s.grid, Qt::LeftButton, {}, p);
    QTest::mouseMove(&s.grid, p + QPoint(0, 12));
    QTest::mouseRelease(&s.grid, Qt::LeftButton, {}, p + QPoint(0, 12));
    // Dragging 12 down makes the deepest visible level 18 + 12 tall, and the top level stays 18.
    EXPECT_EQ(x->StoredLevelSize(x->LastVisibleLevel()), 18 + 12);
    EXPECT_EQ(x->StoredLevelSize(0), 18);

    const int before = s.grid.YAxisZone()->StoredLevelSize(0);
    const TRect db = s.grid.DataZone()->BoundingRect();
    // A point on the data zone's left frame; dragging it 25 to the right widens the first row
    // header level by the same amount.
    const QPoint q(db.Left, db.Top + 40);
    QTest::mousePress(&s.grid, Qt::LeftButton, {}, q);
    QTest::mouseMove(&s.grid, q + QPoint(25, 0));
    QTest::mouseRelease(&s.grid, Qt::LeftButton, {}, q + QPoint(25, 0));
    EXPECT_EQ(s.grid.YAxisZone()->StoredLevelSize(0), before + 25);
}

TEST(TtvxSliceAxisZone, AnEmptyRowZoneShowsTheUprightTextAndAnEmptyColumnZoneNone)
{
    SliceGridScene s;
    s.layout({}, {}, {});
    s.show();
    const QImage img = s.paint();
    EXPECT_EQ(s.grid.YAxisZone()->Cells().Count(), 0);
    // The smallest rectangle holding every pixel in the zone's client area that differs from the
    // header fill, or an empty TRect when there is none.
    auto inkBox = [&](const TZone *z) {
        const TRect cb = z->ClientBounds();
        const QColor fill = ToQColor(s.grid.Styles()->HeaderCells()->FillColor());
        int l = INT_MAX, t = INT_MAX, r = -1, b = -1;
        for (int yy = cb.Top; yy < cb.Bottom; ++yy)
            for (int xx = cb.Left; xx < cb.Right; ++xx)
                if (QColor(img.pixel(xx, yy)) != fill) {
                    l = std::min(l, xx), t = std::min(t, yy), r = std::max(r, xx), b = std::max(b, yy);
                }
        return r < 0 ? TRect() : TRect(l, t, r + 1, b + 1);
    };
    const TRect ink = inkBox(s.grid.YAxisZone());
    // Ink more than three times taller than wide is what upright text looks like.
    EXPECT_GT(ink.Height(), 3 * ink.Width());
    EXPECT_TRUE(inkBox(s.grid.XAxisZone()).IsEmpty());
}

TEST(TtvxSliceAxisZone, SelectedColumnsShowSelectedHeaders)
{
    SliceGridScene s;
    s.layout({"Region"}, {"Year"}, {"Amount"});
    s.show();
    // Selects column 1 only.
    s.grid.DataZone()->SelectCols(1, 1);
    s.paint();
    // The drawn cell whose rectangle matches column k's header, or null when none was drawn there.
    auto drawn = [&](int k) -> const DrawnCell * {
        const TRect want = s.grid.XAxisZone()->Cells().GetItemByLastIndex(k)->BoundingRect();
        for (const DrawnCell &c : s.grid.painter->axis)
            if (c.Rect == want)
                return &c;
        return nullptr;
    };
    ASSERT_NE(drawn(1), nullptr);
    EXPECT_EQ(drawn(1)->Fill, s.grid.Styles()->HeaderCellsSelected()->FillColor());
    // The selected header is drawn in the hot state as well as in the selected fill.
    EXPECT_EQ(drawn(1)->State, tsHot);
    // Its year above it too; the other columns and their years look plain.
    const DrawnCell *year = s.grid.painter->axisText(QStringLiteral("2020"));
    ASSERT_NE(year, nullptr);
    EXPECT_EQ(year->Fill, s.grid.Styles()->HeaderCellsSelected()->FillColor());
    ASSERT_NE(drawn(2), nullptr);
    EXPECT_EQ(drawn(2)->Fill, s.grid.Styles()->HeaderCells()->FillColor());
    EXPECT_EQ(s.grid.painter->axisText(QStringLiteral("2021"))->Fill, s.grid.Styles()->HeaderCells()->FillColor());
    // A click on a row header selects its rows.
    const TtvxCellInfo *north = cellNamed(s.grid.YAxisZone(), QStringLiteral("North"));
    ASSERT_NE(north, nullptr);
    const TRect r = north->BoundingRect();
    // The click lands inside North's header, 50 in and 9 down in its 18-pixel row.
    QTest::mouseClick(&s.grid, Qt::LeftButton, {},
                      SliceGridScene::at(s.grid.YAxisZone(), TPoint(r.Left + 50, r.Top + 9)));
    const int row = north->Data().TreeRect.Cell;
    // A row-header click selects North's row across every column.
    EXPECT_EQ(s.grid.GetSelection().Rect, (TDataRect{0, row, s.slice.ColCount() - 1, row}));
}

// --- data cells ---

TEST(TtvxSliceDataZone, ShowsThePlaceholderUntilAMeasureShows)
{
    SliceGridScene s;
    // A layout with no measures, so the data zone has nothing to show.
    s.layout({"Region"}, {"Year"}, {});
    s.show();
    EXPECT_TRUE(s.grid.DataZone()->NeedsPlaceholder());
    s.slice.MeasuresContainer()->AddMeasure(s.field("Amount"), "Amount", af_Sum);
    // Position 1 places the measures after Year on the columns.
    s.slice.XAxisContainer()->InsertMeasuresFieldAtPos(1);
    EXPECT_FALSE(s.grid.DataZone()->NeedsPlaceholder());
    // With no measure visible, the placeholder comes back.
    s.slice.MeasuresContainer()->SetNoneVisible();
    EXPECT_TRUE(s.grid.DataZone()->NeedsPlaceholder());
}

TEST(TtvxSliceDataZone, StylesOfSelectedTotalsAndFocusedCells)
{
    SliceGridScene s;
    s.layout({"Region"}, {"Year"}, {"Amount"});
    s.show();
    TtvxSliceDataZone *d = s.grid.DataZone();
    // Column 0 is the grand total; select from column 1 back over it.
    d->SelectCell(1, 1, false);
    // Shift+Left extends the selection from column 1 to column 0, the grand total.
    QTest::keyClick(&s.grid, Qt::Key_Left, Qt::ShiftModifier);
    s.paint();
    const TtvxSliceGridStyles *st = s.grid.SliceStyles();
    auto drawn = [&](int c, int r) -> const DrawnCell * {
        const TRect want = d->DataPointToRect({c, r});
        for (const DrawnCell &k : s.grid.painter->data)
            if (k.Rect == want)
                return &k;
        return nullptr;
    };
    ASSERT_TRUE(d->GetMeasureCell(0, 1).IsTotal);
    ASSERT_NE(drawn(0, 1), nullptr);
    // A selected total takes the selected fill; the unselected total below it, in row 2, takes the
    // totals fill.
    EXPECT_EQ(drawn(0, 1)->Fill, st->DataCellsSelected()->FillColor());
    EXPECT_EQ(drawn(0, 2)->Fill, st->DataCellsTotals()->FillColor());
    EXPECT_EQ(drawn(1, 1)->Fill, st->DataCells()->FillColor());  // focused: the normal look
    EXPECT_TRUE(drawn(1, 1)->States & tcsFocused);
    // The focused cell shows the slice's caption for its value.
    EXPECT_EQ(drawn(1, 1)->Text, s.slice.GetMeasureValueCaption(1, 1));
}

TEST(TtvxSliceDataZone, DoubleClickGoesToTheHandlerWithColumnAndRow)
{
    SliceGridScene s;
    s.layout({"Region"}, {"Year"}, {"Amount"});
    s.show();
    int col = -1, row = -1;
    s.grid.OnDataDblClick = [&](TtvxSliceDataZone *, int c, int r) { col = c, row = r; };
    TtvxSliceDataZone *d = s.grid.DataZone();
    const TRect r = d->DataPointToRect({2, 1});
    const QPoint p = SliceGridScene::at(d, TPoint(r.Left + 10, r.Top + 5));
    // The pointer is moved to the cell first, so the double click lands where the grid expects it.
    QTest::mouseMove(&s.grid, p);
    QTest::mouseDClick(&s.grid, Qt::LeftButton, {}, p);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 1);
    // The double click also selects the column, recorded as that visible column's node index.
    EXPECT_EQ(s.slice.SelectedCol(), s.slice.XAxisContainer()->VisibleAxisNodes()->Index(2));
}

TEST(TtvxSliceDataZone, DoubleClickWithoutAHandlerListsTheCellsRecords)
{
    SliceGridScene s;
    s.layout({"Region"}, {"Year"}, {"Amount"});
    s.show();
    QString caption;
    SetModalHook([&](QDialog *AForm) {
        caption = AForm->windowTitle();
        // The form must hold a detail grid on the same slice; the hook returns Rejected so no
        // window stays open.
        auto *grid = AForm->findChild<TtvxDetailGrid *>();
        EXPECT_TRUE(grid && grid->Slice() == &s.slice);
        return int(QDialog::Rejected);
    });
    TtvxSliceDataZone *d = s.grid.DataZone();
    const TRect r = d->DataPointToRect({0, 0});
    const QPoint p = SliceGridScene::at(d, TPoint(r.Left + 10, r.Top + 5));
    QTest::mouseMove(&s.grid, p);
    QTest::mouseDClick(&s.grid, Qt::LeftButton, {}, p);
    SetModalHook(nullptr);
    EXPECT_EQ(caption, QStringLiteral("Detalle de celda"));
}

// --- the status bar ---

TEST(TtvxSliceStatusZone, SectionsAndTextsWithoutASlice)
{
    // A grid with no slice still has a status bar with default texts and its three sections.
    RecordingGrid g;
    g.resize(500, 200);
    TtvxSliceStatusZone *z = g.StatusZone();
    EXPECT_EQ(z->Height(), 21);
    EXPECT_EQ(z->TopNText(), QStringLiteral("Active Top N filters: 0"));
    EXPECT_EQ(z->AggregateTexts(), (QStringList{"Suma: ", "Cuenta: ", "Media: "}));
    std::vector<TRect> r = z->SectionRects();
    ASSERT_EQ(r.size(), 3u);
    // The first section is 150 wide and the scale section 50; the middle one starts at 151 and
    // ends right before the scale section.
    EXPECT_EQ(r[0].Width(), 150);
    EXPECT_EQ(r[2].Width(), 50);
    EXPECT_EQ(r[1].Left, 151);
    EXPECT_EQ(r[1].Right + 1, r[2].Left);
    // Without the scale section only two sections remain, and the last runs to the client edge.
    z->SetHasScale(false);
    r = z->SectionRects();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].Right, z->ClientWidth());
}

TEST(TtvxSliceStatusZone, AggregatesOfTheSelectionAndTheZoomButton)
{
    SliceGridScene s;
    s.layout({"Region"}, {"Year"}, {"Amount"});
    s.show();
    TtvxSliceDataZone *d = s.grid.DataZone();
    d->SelectCell(1, 1, false);
    // Shift+Right extends the selection to cells (1, 1) and (2, 1), so the count reads 2.
    QTest::keyClick(&s.grid, Qt::Key_Right, Qt::ShiftModifier);
    // The slice's own sum over the same selection is numeric, matching the non-empty sum text.
    const Variant sum = s.slice.CalcFuncForSelectedArea(af_Sum, s.grid.GetSelection());
    const QStringList texts = s.grid.StatusZone()->AggregateTexts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Suma: "))) << texts[0].toStdString();
    EXPECT_EQ(texts[1], QStringLiteral("Cuenta: 2"));
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("Media: ")));
    EXPECT_GT(texts[0].size(), 6);
    EXPECT_TRUE(sum.IsNumeric());

    int clicks = 0;
    s.grid.StatusZone()->OnScaleClick = [&](TtvxSliceStatusZone *) { ++clicks; };
    s.grid.SetScale(150);
    // The third section is the zoom button.
    const TRect zoom = s.grid.StatusZone()->SectionRects()[2];
    const QPoint p = SliceGridScene::at(s.grid.StatusZone(), TPoint(zoom.Left + 10, 10));
    QTest::mousePress(&s.grid, Qt::LeftButton, {}, p);
    // The handler runs on release, not on press.
    EXPECT_EQ(clicks, 0);
    QTest::mouseRelease(&s.grid, Qt::LeftButton, {}, p);
    EXPECT_EQ(clicks, 1);
}
