// Drag and drop on the slice grid with real mouse events past the drag distance: between
// the strips, onto the headers, the data cells and the field list button, and out of the
// slice-fields and measures popups; and what the focus means once a drag has moved the rows.
#include "SliceGridFixture.h"

#include "views/tvxFilterPopups.h"
#include "views/tvxSliceGridDrag.h"

#include "platform/widgets/Menus.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QPointer>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

// Drives drags on a shown slice grid with real mouse events and checks what each drop does to the
// slice's axes and measures. drag presses on a source widget and moves past the application's drag
// distance so a drag begins. It then moves onto the target point mapped into the source's
// coordinates and releases there. buttonPoint, zoneCentre and cellPoint turn zone geometry into
// grid points, and fieldsOf reads an axis back as captions. Popups and drag images are deleted
// later, so flushDeletes runs pending deferred deletes before a check or before the next case.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Presses at AFrom on ASource, moves past the drag distance, then over ATo (a point of
// ATarget) and, unless AHoverOnly, releases there.
void drag(QWidget *ASource, QPoint AFrom, QWidget *ATarget, QPoint ATo, const std::function<void()> &AWhileOver = {})
{
    // Three pixels beyond the start distance, on both axes, make sure the first move starts the
    // drag.
    const int d = QApplication::startDragDistance() + 3;
    QTest::mouseMove(ASource, AFrom);
    QTest::mousePress(ASource, Qt::LeftButton, {}, AFrom);
    QTest::mouseMove(ASource, AFrom + QPoint(d, d));
    // Every event goes to ASource, so the target point is mapped through global coordinates into
    // ASource's own; when source and target are both the grid it is unchanged.
    const QPoint to = ASource->mapFromGlobal(ATarget->mapToGlobal(ATo));
    // Two moves reach the target, the last exactly on it, so the drag sees motion arriving over
    // the target before the release.
    QTest::mouseMove(ASource, to - QPoint(1, 0));
    QTest::mouseMove(ASource, to);
    // Runs while the button is still down and the cursor is over the target, the moment to inspect
    // the drop pointer.
    if (AWhileOver)
        AWhileOver();
    QTest::mouseRelease(ASource, Qt::LeftButton, {}, to);
}

QStringList fieldsOf(const TtvxAxisContainer *AAxis)
{
    QStringList names;
    for (int i = 0; i < AAxis->Fields()->Count(); ++i)
        names << AAxis->Fields()->GetItem(i)->Caption();
    return names;
}

// The centre of a strip's button, or a point in its left or right quarter, in grid coordinates.
QPoint buttonPoint(const TtvxSliceCustomItemsZone *AZone, int AIndex, int AQuarter = 2)
{
    // ItemRects holds only the visible buttons, starting at FirstVisibleItem, so the index is
    // shifted and must be of a visible button.
    const TRect r = AZone->ItemRects()[size_t(AIndex - AZone->FirstVisibleItem())];
    // AQuarter counts quarters of the width from the left: a button 80 wide at Left 10 gives x 30,
    // 50 or 70 for quarters 1, 2 and 3.
    return SliceGridScene::at(AZone, TPoint(r.Left + r.Width() * AQuarter / 4, r.Top + r.Height() / 2));
}

QPoint zoneCentre(const TZone *AZone)
{
    return AZone->ClientBounds().ToQRect().center();
}

} // namespace

TEST(TtvxSliceGridDrag, AFieldDroppedOnTheEmptyColumnStripBecomesTheFirstColumn)
{
    SliceGridScene s;
    // Button 1 of the rows is Region.
    s.layout({"Product", "Region"}, {}, {});
    s.show();
    bool full = false;
    drag(&s.grid, buttonPoint(s.grid.YDimsZone(), 1), &s.grid, zoneCentre(s.grid.XDimsZone()), [&] {
        // FullRect means the pointer marks the whole empty strip rather than a gap between
        // buttons.
        full = s.grid.DropPointer()->Active() && s.grid.DropPointer()->FullRect();
    });
    EXPECT_TRUE(full);
    EXPECT_EQ(fieldsOf(s.slice.XAxisContainer()), QStringList({"Region"}));
    EXPECT_EQ(fieldsOf(s.slice.YAxisContainer()), QStringList({"Product"}));
    EXPECT_FALSE(s.grid.DropPointer()->Active());
}

TEST(TtvxSliceGridDrag, TheHalfOfTheButtonGivesThePosition)
{
    struct Case {
        int quarter;
        QStringList columns;
    } cases[] = {{1, {"Year", "Product", "Region"}}, {3, {"Year", "Region", "Product"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quarter);
        SliceGridScene s;
        s.layout({"Product"}, {"Year", "Region"}, {});
        s.show();
        bool thin = false;
        drag(&s.grid, buttonPoint(s.grid.YDimsZone(), 0), &s.grid, buttonPoint(s.grid.XDimsZone(), 1, c.quarter),
             [&] { thin = s.grid.DropPointer()->Active() && !s.grid.DropPointer()->FullRect(); });
        EXPECT_TRUE(thin);
        EXPECT_EQ(fieldsOf(s.slice.XAxisContainer()), c.columns);
        EXPECT_TRUE(fieldsOf(s.slice.YAxisContainer()).isEmpty());
    }
}

TEST(TtvxSliceGridDrag, AButtonMovesWithinItsStrip)
{
    SliceGridScene s;
    s.layout({}, {"Year", "Region", "Product"}, {});
    s.show();
    // Year dropped on the right half of Product, the last button, goes to the end.
    drag(&s.grid, buttonPoint(s.grid.XDimsZone(), 0), &s.grid, buttonPoint(s.grid.XDimsZone(), 2, 3));
    EXPECT_EQ(fieldsOf(s.slice.XAxisContainer()), QStringList({"Region", "Product", "Year"}));
}

TEST(TtvxSliceGridDrag, AFieldOnTheFieldListButtonLeavesTheLayoutButTheMeasuresDoNot)
{
    SliceGridScene s;
    s.layout({"Product"}, {"Year"}, {"Amount"});
    s.show();
    TtvxSliceItemsZone *cols = s.grid.XDimsZone();
    ASSERT_EQ(cols->ItemCount(), 2);  // Year and the measures
    // Button 1 is the measures button: dropped on the field list it stays, and the measure count
    // is unchanged.
    drag(&s.grid, buttonPoint(cols, 1), &s.grid, zoneCentre(s.grid.FieldsZone()));
    EXPECT_EQ(cols->ItemCount(), 2);
    EXPECT_EQ(s.slice.MeasuresContainer()->Count(), 1);
    // Year, a real field, leaves the columns; the rows keep Product.
    drag(&s.grid, buttonPoint(cols, 0), &s.grid, zoneCentre(s.grid.FieldsZone()));
    EXPECT_TRUE(fieldsOf(s.slice.XAxisContainer()).isEmpty());
    EXPECT_EQ(fieldsOf(s.slice.YAxisContainer()), QStringList({"Product"}));
}

TEST(TtvxSliceGridDrag, FieldsFromTheFieldsPopupBecomeSumsAndTheCounterACount)
{
    SliceGridScene s(twelveSalesCsv(), 700, 360);
    s.layout({"Product"}, {"Year"}, {});
    s.show();
    struct Case {
        int row;  // in the popup: 0 the counter, then the slice fields
        const char *caption;
        TtvxAgrFunc function;
    } cases[] = {{0, "Contador sistema", af_Count}, {4, "Amount", af_Sum}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        // DropDown(0) opens the field list's popup; processEvents lets it show before its rows are
        // measured.
        s.grid.FieldsZone()->DropDown(0);
        QCoreApplication::processEvents();
        auto *popup = dynamic_cast<TtvxSliceFieldsPopup *>(s.grid.FieldsZone()->PopupWindow());
        ASSERT_NE(popup, nullptr);
        const QPoint row = popup->RowRect(c.row).ToQRect().center() + QPoint(1, 1);
        // A point of the data cells outside the popup.
        const QPoint target(s.grid.width() - 40, s.grid.height() - 60);
        // The target must hit the data zone, not the popup or a header, or the drop would mean
        // something else.
        ASSERT_EQ(s.grid.Zones().GetZoneAt(target.x(), target.y()), s.grid.DataZone());
        drag(popup, row, &s.grid, target);
        const int n = s.slice.MeasuresContainer()->Count();
        ASSERT_GE(n, 1);
        const TtvxMeasureField *m = s.slice.MeasuresContainer()->GetMeasure(n - 1);
        EXPECT_EQ(m->Caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(m->AgrFunc(), c.function);
        // Closes and deletes this popup before the next case opens a new one.
        popup->CloseUp(false);
        flushDeletes();
    }
}

TEST(TtvxSliceGridDrag, AMeasureGoesToTheRowsOnlyWithAField)
{
    SliceGridScene s(twelveSalesCsv(), 700, 360);
    s.layout({"Product"}, {}, {"Amount"});
    // Measure 0 is Amount, which has a base field; measure 1 is a counter with none.
    s.slice.MeasuresContainer()->AddMeasure(nullptr, QString(), af_Count, QStringLiteral("Contador sistema"));
    s.show();
    TtvxSliceItemsZone *cols = s.grid.XDimsZone();
    struct Case {
        int measure;
        QStringList rows;
    } cases[] = {{1, {"Product"}}, {0, {"Product", "Amount"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.measure);
        cols->DropDown(0);
        QCoreApplication::processEvents();
        auto *popup = dynamic_cast<TtvxMeasurePopup *>(cols->PopupWindow());
        ASSERT_NE(popup, nullptr);
        const QPoint row = popup->RowRect(c.measure).ToQRect().center() + QPoint(40, 1);
        const QPoint target = zoneCentre(s.grid.YAxisZone()) + QPoint(0, 60);
        drag(popup, row, &s.grid, target);
        EXPECT_EQ(fieldsOf(s.slice.YAxisContainer()), c.rows);
        popup->CloseUp(false);
        flushDeletes();
    }
}

TEST(TtvxSliceGridDrag, TheButtonsImageFollowsTheCursorUntilTheDragEnds)
{
    // A drop and an Escape must each remove the drag image.
    enum End { Drop, Escape };
    for (End end : {Drop, Escape}) {
        SCOPED_TRACE(end == Drop ? "drop" : "escape");
        SliceGridScene s;
        s.layout({"Product", "Region"}, {}, {});
        s.show();
        TtvxSliceItemsZone *rows = s.grid.YDimsZone();
        const QPoint from = buttonPoint(rows, 1);
        QTest::mouseMove(&s.grid, from);
        QTest::mousePress(&s.grid, Qt::LeftButton, {}, from);
        EXPECT_FALSE(DragManager().DragImage());  // not before the drag distance
        const QPoint started = from + QPoint(QApplication::startDragDistance() + 3, 0);
        QTest::mouseMove(&s.grid, started);
        QPointer<QWidget> image = DragManager().DragImage();
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->isVisible());
        // As wide as the dragged button is shown, and as tall as the strip less its spacing above
        // and below.
        EXPECT_EQ(image->size(), QSize(rows->ShownItemWidth(1), rows->ClientHeight() - 2 * rows->Spacing()));
        // The image's top left corner follows the cursor.
        EXPECT_EQ(image->pos(), s.grid.mapToGlobal(started));
        const QImage drawn = image->grab().toImage();
        // An opaque centre pixel shows the button was drawn into the image.
        EXPECT_EQ(qAlpha(drawn.pixel(drawn.width() / 2, drawn.height() / 2)), 255);
        const QPoint over = zoneCentre(s.grid.XDimsZone());
        QTest::mouseMove(&s.grid, over);
        EXPECT_EQ(image->pos(), s.grid.mapToGlobal(over));
        if (end == Drop)
            QTest::mouseRelease(&s.grid, Qt::LeftButton, {}, over);
        else
            QTest::keyClick(&s.grid, Qt::Key_Escape);
        EXPECT_FALSE(DragManager().Dragging());
        EXPECT_FALSE(DragManager().DragImage());
        // The image is hidden at once but deleted only when deferred deletes run, so the QPointer
        // turns null only after flushDeletes.
        EXPECT_TRUE(!image || !image->isVisible());
        flushDeletes();
        EXPECT_FALSE(image);
        // Escape cancels the drop: the columns stay empty.
        EXPECT_EQ(fieldsOf(s.slice.XAxisContainer()), end == Drop ? QStringList({"Region"}) : QStringList());
        // Releases the button still held after Escape, so the press does not carry into the next
        // case.
        if (end == Escape)
            QTest::mouseRelease(&s.grid, Qt::LeftButton, {}, over);
    }
}

TEST(TtvxSliceGridDrag, ScrollersAppearAndStep)
{
    // 260 pixels are too narrow for three column buttons and the measures, so the strip has to
    // scroll.
    SliceGridScene s(twelveSalesCsv(), 260, 300);
    s.layout({}, {"Year", "Region", "Product"}, {"Amount"});
    s.show();
    TtvxSliceItemsZone *cols = s.grid.XDimsZone();
    // At the first button only the right scroller is enabled; one step shows from button 1 on and
    // enables both.
    EXPECT_EQ(cols->GetEnabledScrollers(), zsRight);
    cols->Scroll(zsRight);
    EXPECT_EQ(cols->FirstVisibleItem(), 1);
    EXPECT_EQ(cols->GetEnabledScrollers(), zsLeft | zsRight);
}

TEST(TtvxSliceItemsZone, ADoubleClickReversesTheSortButNotOnTheArrow)
{
    SliceGridScene s;
    s.layout({"Product"}, {}, {});
    s.show();
    TtvxSliceItemsZone *rows = s.grid.YDimsZone();
    auto *product = dynamic_cast<TtvxAxisField *>(rows->GetItem(0));
    ASSERT_NE(product, nullptr);
    const TtvxSortDirection before = product->SortDirection();
    // A point in the button's left quarter, outside its drop-down button.
    const QPoint p = buttonPoint(rows, 0, 1);
    QTest::mouseMove(&s.grid, p);
    QTest::mouseDClick(&s.grid, Qt::LeftButton, {}, p);
    EXPECT_NE(product->SortDirection(), before);
    const TRect r = rows->ItemRects()[0];
    const TRect drop = s.grid.Painter()->GetDropDownButtonRect(r, rows->GetItemOptions(0));
    // Two pixels inside the drop-down button's top left corner; a double click there leaves the
    // sort as it was.
    const QPoint arrow = SliceGridScene::at(rows, TPoint(drop.Left + 2, drop.Top + 2));
    const TtvxSortDirection after = product->SortDirection();
    QTest::mouseMove(&s.grid, arrow);
    QTest::mouseDClick(&s.grid, Qt::LeftButton, {}, arrow);
    EXPECT_EQ(product->SortDirection(), after);
    flushDeletes();
}

TEST(TtvxSliceItemsZone, ButtonsWidenToShowTheirWholeCaptions)
{
    SliceGridScene s;
    s.layout({}, {"Region"}, {"Amount"});
    s.show();
    TtvxSliceItemsZone *cols = s.grid.XDimsZone();
    auto *region = dynamic_cast<TtvxAxisField *>(cols->GetItem(0));
    ASSERT_NE(region, nullptr);
    // A caption longer than the button's set width.
    region->SetCaption(QStringLiteral("Región de ventas del cliente"));
    s.paint();
    TtvxSliceFieldsZone *list = s.grid.FieldsZone();
    struct {
        TtvxSliceCustomItemsZone *zone;
        int index;
    } buttons[] = {{cols, 0}, {cols, 1}, {list, 0}};
    for (const auto &b : buttons) {
        const QString caption = b.zone->GetItemCaption(b.index);
        SCOPED_TRACE(caption.toStdString());
        const int textWidth = s.grid.fontMetrics().horizontalAdvance(caption);
        // Strictly greater: the fit width adds room around the text.
        EXPECT_GT(b.zone->CaptionFitWidth(b.index), textWidth);
        EXPECT_GE(b.zone->ShownItemWidth(b.index), b.zone->CaptionFitWidth(b.index));
        EXPECT_GE(b.zone->ShownItemWidth(b.index), b.zone->GetItemWidth(b.index)) << "never narrower than set";
    }
    EXPECT_GT(cols->ShownItemWidth(0), 100);
    const std::vector<TRect> rects = cols->ItemRects();
    ASSERT_EQ(rects.size(), 2u);
    // A rect is its shown width less one spacing, and the next rect starts one spacing after it.
    EXPECT_EQ(rects[0].Width(), cols->ShownItemWidth(0) - cols->Spacing());
    EXPECT_EQ(rects[1].Left, rects[0].Right + cols->Spacing());
}

TEST(TtvxSliceItemsZone, RowButtonsStandOverTheirHeaderColumns)
{
    SliceGridScene s;
    s.layout({"Region", "Product"}, {}, {"Amount"});
    s.show();
    TtvxSliceItemsZone *rows = s.grid.YDimsZone();
    TtvxAxisContainer *axis = s.slice.YAxisContainer();
    // Row buttons take their widths from the row axis' visible level sizes.
    axis->SetVisibleLevelSize(0, 150);
    s.paint();
    EXPECT_EQ(rows->ShownItemWidth(0), 150);
    EXPECT_EQ(rows->ShownItemWidth(1), axis->GetVisibleLevelSize(1));
    // Button 1 starts after the 150-pixel first column and one spacing.
    EXPECT_EQ(rows->ItemRects()[1].Left, 150 + rows->Spacing());
    rows->SetItemWidth(1, 130);  // widening a button widens its column
    EXPECT_EQ(axis->GetVisibleLevelSize(1), 130);
    // Scale 200 doubles the columns: 150 becomes 300.
    s.grid.SetScale(200);
    s.paint();
    EXPECT_EQ(rows->ShownItemWidth(0), 300) << "the columns' zoom";
}

TEST(TtvxSliceItemsZone, TheSortArrowOfTheThemedLookIsNoPartOfTheDropDownButton)
{
    SliceGridScene s;
    s.layout({"Product"}, {}, {});
    s.grid.SetPaintStyle(psXP);  // the recording painter is gone: no s.paint()
    s.grid.SetSlice(&s.slice);
    s.grid.show();
    QCoreApplication::processEvents();
    auto *xp = dynamic_cast<TtvxXPGridPainter *>(s.grid.Painter());
    ASSERT_NE(xp, nullptr);
    if (!xp->ThemesEnabled())
        GTEST_SKIP() << "the themed look draws as the standard one here";
    TtvxSliceItemsZone *rows = s.grid.YDimsZone();
    const TtvxThemeButtonOptions options = rows->GetItemOptions(0);
    // Both parts present is the case in which the sort arrow lies inside the drop-down rect.
    ASSERT_TRUE(options & tboHasSortArrow);
    ASSERT_TRUE(options & tboHasDropDownButton);
    const TRect drop = xp->GetDropDownButtonRect(rows->ItemRects()[0], options);
    const TRect sortArrow = xp->GetSortArrowRect(drop, options);
    ASSERT_FALSE(sortArrow.IsEmpty());
    // The arrow starts at the drop-down rect's left and ends before its right, leaving the glyph
    // at its right to the drop-down.
    EXPECT_EQ(sortArrow.Left, drop.Left);
    EXPECT_LT(sortArrow.Right, drop.Right);
    // Without tboHasSortArrow there is no arrow rect.
    EXPECT_TRUE(xp->GetSortArrowRect(drop, tboHasDropDownButton).IsEmpty());

    auto *product = dynamic_cast<TtvxAxisField *>(rows->GetItem(0));
    const TtvxSortDirection before = product->SortDirection();
    const QPoint onSort = SliceGridScene::at(rows, TPoint(sortArrow.Left + 2, (sortArrow.Top + sortArrow.Bottom) / 2));
    const QPoint onGlyph = SliceGridScene::at(rows, TPoint(drop.Right - 4, (drop.Top + drop.Bottom) / 2));
    QTest::mouseMove(&s.grid, onGlyph);
    // Hovering the glyph activates the drop-down part; hovering the arrow activates no part.
    EXPECT_EQ(rows->ActiveClientPart(), scpiDropDownButton);
    QTest::mouseMove(&s.grid, onSort);
    EXPECT_EQ(rows->ActiveClientPart(), scpiNone);
    QTest::mouseDClick(&s.grid, Qt::LeftButton, {}, onSort);
    EXPECT_NE(product->SortDirection(), before) << "a double click on the sort arrow reverses the sort";
    EXPECT_EQ(rows->PopupWindow(), nullptr) << "and opens no filter";
    flushDeletes();
}

namespace {

// The entry AText of the menu that a right-click on the grid at AAt shows: the press, the
// context-menu event the window system sends with it, the release.
TMenuItem *menuEntryAt(SliceGridScene &AScene, QPoint AAt, const QString &AText)
{
    TPopupMenu *shown = nullptr;
    // The hook records the menu the grid shows; it captures the local by reference, so it is
    // cleared again before this function returns.
    SetPopupHook([&](TPopupMenu *AMenu, QPoint) { shown = AMenu; });
    QTest::mousePress(&AScene.grid, Qt::RightButton, {}, AAt);
    // A right press alone brings no context-menu event in this test, so one is sent by hand
    // between press and release.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, AAt, AScene.grid.mapToGlobal(AAt));
    QCoreApplication::sendEvent(&AScene.grid, &menu);
    QTest::mouseRelease(&AScene.grid, Qt::RightButton, {}, AAt);
    SetPopupHook(nullptr);
    if (!shown)
        return nullptr;
    // Only visible entries count; the first with the caption is returned, or null when none
    // matches.
    for (int i = 0; i < shown->Items().Count(); ++i)
        if (shown->Items().Items(i)->Visible && shown->Items().Items(i)->Caption == AText)
            return shown->Items().Items(i);
    return nullptr;
}

QPoint cellPoint(const TtvxSliceDataZone *AZone, int ACol, int ARow)
{
    const TRect r = AZone->DataPointToRect(TDataPoint{ACol, ARow});
    return SliceGridScene::at(AZone, TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
}

// The tree level (-1: a grand total) and index in level of an axis' visible cell.
std::pair<qint16, qint32> treePosition(const TtvxAxisContainer *AAxis, int AVisIndex)
{
    qint16 level = -1, measure = 0, additional = -1;
    qint32 index = 0;
    AAxis->VisIndexToTreeCellPos(AVisIndex, level, index, measure, additional);
    return {level, index};
}

} // namespace

// A drag that takes the focused additional total away leaves the focus on the row that now
// stands there; sorting the columns by the focused row sorts them by that row's values.
TEST(TtvxSliceGridDrag, SortingByTheFocusedRowAfterADragReadsTheRowShownFocused)
{
    SliceGridScene s(twelveSalesCsv(), 700, 420);
    s.layout({"Region", "Product"}, {"Year"}, {"Amount"});
    // An extra maximum total for each region, standing among the rows.
    TtvxSetAgrFunc maximum;
    maximum.Include(af_Max);
    static_cast<TtvxAxisField *>(s.slice.YAxisContainer()->Fields()->GetItem(0))->SetAdditionalTotalFunctions(maximum);
    s.show();
    TtvxSliceDataZone *data = s.grid.DataZone();
    const TtvxVisibleAxisNodes *rows = s.slice.YAxisContainer()->VisibleAxisNodes();
    int focused = 0;
    // Finds the first visible row that is an additional total, the first region's maximum.
    while (focused < rows->Count() && rows->AdditionalTotalIndex(focused) < 0)
        ++focused;
    ASSERT_LT(focused, rows->Count()) << "the first region's maximum";
    QTest::mouseClick(&s.grid, Qt::LeftButton, {}, cellPoint(data, 0, focused));
    ASSERT_EQ(s.grid.GetSelection().Start, (TDataPoint{0, focused}));

    // Region is dragged to the page strip, so the maximum rows disappear and only Product is left
    // on the rows.
    drag(&s.grid, buttonPoint(s.grid.YDimsZone(), 0), &s.grid, zoneCentre(s.grid.PageDimsZone()));
    ASSERT_EQ(fieldsOf(s.slice.YAxisContainer()), QStringList({"Product"}));
    s.paint();
    ASSERT_EQ(s.grid.GetSelection().Start, (TDataPoint{0, focused})) << "the focus stands where it stood";
    const auto [rowLevel, rowIndex] = treePosition(s.slice.YAxisContainer(), focused);
    ASSERT_EQ(s.slice.GetYAxisDimCaptionLI(rowLevel, rowIndex, rowLevel), QStringLiteral("Kiwi"))
        << "a product's row stands where the maximum stood";

    // This entry sorts the columns by the values of the focused row.
    TMenuItem *sort = menuEntryAt(s, cellPoint(data, 0, focused), QStringLiteral("Ordenar según fila enfocada"));
    ASSERT_NE(sort, nullptr);
    sort->Click();
    ASSERT_EQ(s.slice.XAxisContainer()->DefaultTypeSort(), md_tsa_BySelected);
    const TtvxVisibleAxisNodes *cols = s.slice.XAxisContainer()->VisibleAxisNodes();
    QStringList years;
    std::vector<double> values;
    for (int c = 0; c < cols->Count(); ++c) {
        const auto [level, index] = treePosition(s.slice.XAxisContainer(), c);
        if (level < 0)
            continue; // the grand total column
        const TtvxMeasureCell cell = data->GetMeasureCell(c, focused);
        years << s.slice.GetXAxisDimCaptionLI(level, index, level);
        // Empty or null cells count as 0.
        values.push_back(cell.Value.IsEmpty() || cell.Value.IsNull() ? 0 : cell.Value.AsDouble());
    }
    // Ascending, as the Year field sorts.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << years.join(QLatin1Char(' ')).toStdString();
    // 2021 comes first because Kiwi's amount in 2021 is not larger than in 2020.
    EXPECT_EQ(years, QStringList({"2021", "2020"}));
}
