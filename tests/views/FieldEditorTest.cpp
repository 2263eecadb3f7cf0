// The field list window: its tree, the add button, renaming, and dragging a field onto a grid.
#include "SliceGridFixture.h"

#include "views/tvxFieldEditor.h"
#include "views/tvxSliceGridToolbar.h"

#include "AnswerDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Searches every level of the tree for an item whose text matches exactly and returns the first
// hit in the tree's order, or nullptr when there is none, which the image test checks before using
// the result.
QTreeWidgetItem *itemNamed(QTreeWidget *ATree, const QString &AText)
{
    const auto found = ATree->findItems(AText, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// With no slice set, the editor still builds the one cube node, captioned "<sin título>" and with
// no children, and leaves the add button disabled.
TEST(TtvxFieldEditor, WithoutASliceOnlyTheCubeNodeAndNoAdd)
{
    TtvxFieldEditor editor;
    editor.Show();
    QTreeWidget *tree = editor.Form()->FieldTree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("<sin título>"));
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);
    EXPECT_FALSE(editor.Form()->AddBtn()->isEnabled());
    EXPECT_EQ(editor.Form()->AddBtn()->text(), QStringLiteral("Añadir a"));
    QStringList areas;
    for (int i = 0; i < editor.Form()->AreaList()->count(); ++i)
        areas << editor.Form()->AreaList()->itemText(i);
    // The area list's order fixes the indices the other tests pass to setCurrentIndex: 0 Filtros,
    // 1 Filas, 2 Columnas, 3 Resúmenes.
    EXPECT_EQ(areas, (QStringList{"Filtros", "Filas", "Columnas", "Resúmenes"}));
}

TEST(TtvxFieldEditor, TheAddButtonPutsTheFieldIntoTheChosenArea)
{
    SliceGridScene s;
    s.show();
    TtvxFieldEditor editor;
    editor.SetSlice(&s.slice);
    editor.Show();
    TtvxFieldForm *form = editor.Form();
    // Choosing a field in the tree is what enables the add button, so each add below first makes a
    // field current.
    form->FieldTree()->setCurrentItem(itemNamed(form->FieldTree(), QStringLiteral("Amount")));
    EXPECT_TRUE(form->AddBtn()->isEnabled());
    // Index 3 is "Resúmenes", so Amount becomes a measure, and the measure the add makes gets
    // af_Sum.
    form->AreaList()->setCurrentIndex(3);
    QTest::mouseClick(form->AddBtn(), Qt::LeftButton);
    ASSERT_EQ(s.slice.MeasuresContainer()->Count(), 1);
    EXPECT_EQ(s.slice.MeasuresContainer()->GetMeasure(0)->AgrFunc(), af_Sum);
    form->FieldTree()->setCurrentItem(itemNamed(form->FieldTree(), QStringLiteral("Region")));
    // Index 1 is "Filas", so Region lands on the row axis, which is the Y axis container.
    form->AreaList()->setCurrentIndex(1);
    QTest::mouseClick(form->AddBtn(), Qt::LeftButton);
    EXPECT_EQ(s.slice.YAxisContainer()->Fields()->Count(), 1);
}

// "Añadir a" for the area the field is in already leaves the layout as it was.
TEST(TtvxFieldEditor, AddingAFieldToItsOwnAreaKeepsIt)
{
    // Each area index is paired with the slice region it fills: 0 with rf_Page, 1 with rf_CapYAx
    // and 2 with rf_CapXAx. The measures area is not among them.
    const struct {
        int area;
        TtvxRegionOfField region;
    } cases[] = {{0, rf_Page}, {1, rf_CapYAx}, {2, rf_CapXAx}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.area);
        SliceGridScene s;
        s.show();
        TtvxFieldEditor editor;
        editor.SetSlice(&s.slice);
        editor.Show();
        TtvxFieldForm *form = editor.Form();
        form->FieldTree()->setCurrentItem(itemNamed(form->FieldTree(), QStringLiteral("Region")));
        form->AreaList()->setCurrentIndex(c.area);
        // The first click places Region. The second click targets the same area and must neither
        // throw nor add a second copy, so the region still counts one field.
        QTest::mouseClick(form->AddBtn(), Qt::LeftButton);
        EXPECT_NO_THROW(QTest::mouseClick(form->AddBtn(), Qt::LeftButton));
        const TtvxCommonFieldsOfRegion *fields = s.slice.GetFieldsOfRegion(c.region);
        ASSERT_EQ(fields->Count(), 1);
        // The cast takes the region's item to be an axis field, so the check compares slice fields
        // and not captions.
        EXPECT_EQ(static_cast<const TtvxAxisField *>(fields->GetItem(0))->SliceField(), s.field("Region"));
    }
}

TEST(TtvxFieldEditor, TheCubeAndItsFieldsShowTheirImages)
{
    SliceGridScene s;
    s.show();
    TtvxFieldEditor editor;
    editor.SetSlice(&s.slice);
    editor.Show();
    QTreeWidget *tree = editor.Form()->FieldTree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_FALSE(tree->topLevelItem(0)->icon(0).isNull());
    const QTreeWidgetItem *region = itemNamed(tree, QStringLiteral("Region"));
    ASSERT_NE(region, nullptr);
    EXPECT_FALSE(region->icon(0).isNull());
}

TEST(TtvxFieldEditor, ARenameReachesTheStrips)
{
    SliceGridScene s;
    // Region is put on the rows beforehand so the row strip has an item 0 whose caption can show
    // the new name.
    s.layout({"Region"}, {}, {});
    s.show();
    TtvxFieldEditor editor;
    editor.SetSlice(&s.slice);
    editor.Show();
    AnswerDialogs answers;
    answers.answer = QStringLiteral("Zona");
    // The dialog service is set only around RenameClick, so the rename's dialog goes to the
    // answering service with "Zona" and nothing after it does.
    SetDialogService(&answers);
    editor.Form()->FieldTree()->setCurrentItem(itemNamed(editor.Form()->FieldTree(), QStringLiteral("Region")));
    editor.Form()->RenameClick();
    SetDialogService(nullptr);
    // The strip reads the caption from the slice field, so the new name reaches the grid without
    // the grid being touched.
    EXPECT_EQ(s.grid.YDimsZone()->GetItemCaption(0), QStringLiteral("Zona"));
    // The window rebuilt on the slice's alert.
    EXPECT_NE(itemNamed(editor.Form()->FieldTree(), QStringLiteral("Zona")), nullptr);
}

// The grid's field list follows the grid's slice, also one set after the list was made.
TEST(TtvxFieldEditor, TheGridsFieldListRebindsOnEveryShow)
{
    // The second cube gets its own caption so that the tree's top node can show which slice the
    // editor was rebuilt from.
    SliceGridScene first, second;
    first.show();
    second.cube.SetCaption(QStringLiteral("Segundo"));
    first.grid.ShowFieldsEditor();
    TtvxFieldEditor *editor = first.grid.FieldsEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Slice(), &first.slice);
    // The editor is hidden first, so the next ShowFieldsEditor is a fresh show that binds the same
    // editor object to the grid's current slice.
    editor->Hide();
    first.grid.SetSlice(&second.slice);
    first.grid.ShowFieldsEditor();
    EXPECT_EQ(editor->Slice(), &second.slice);
    EXPECT_EQ(editor->Form()->FieldTree()->topLevelItem(0)->text(0), QStringLiteral("Segundo"));
    // Locals are destroyed in reverse order, so second goes before first. The grid is unbound here
    // so it does not hold the second slice while that slice is destroyed.
    first.grid.SetSlice(nullptr);
}

TEST(TtvxFieldEditor, DraggingAFieldOntoTheRowStripAddsItAndTheCubeNodeDoesNothing)
{
    // A grid of 600 by 320 leaves the row strip's client bounds large enough to hit.
    SliceGridScene s(twelveSalesCsv(), 600, 320);
    s.show();
    TtvxFieldEditor editor;
    editor.SetSlice(&s.slice);
    editor.Show();
    // The form is moved 20 pixels past the grid's right edge, so it does not cover the row strip
    // the drops aim at.
    editor.Form()->move(s.grid.mapToGlobal(QPoint(s.grid.width() + 20, 0)));
    QTreeWidget *tree = editor.Form()->FieldTree();
    QWidget *viewport = tree->viewport();
    const QPoint target = s.grid.YDimsZone()->ClientBounds().ToQRect().center();
    auto dragItem = [&](QTreeWidgetItem *AItem) {
        const QPoint from = tree->visualItemRect(AItem).center();
        // Moving startDragDistance plus 3 on both axes goes past Qt's threshold, so the press
        // becomes a drag and not a click.
        const int d = QApplication::startDragDistance() + 3;
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, from + QPoint(d, d));
        // The target is in grid coordinates. It goes through global coordinates into the
        // viewport's, because the mouse events are sent to the viewport.
        const QPoint to = viewport->mapFromGlobal(s.grid.mapToGlobal(target));
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    };
    // The top-level cube node is not a field, so dropping it on the row strip must leave the rows
    // empty.
    dragItem(tree->topLevelItem(0));
    EXPECT_EQ(s.slice.YAxisContainer()->Fields()->Count(), 0);
    dragItem(itemNamed(tree, QStringLiteral("Product")));
    ASSERT_EQ(s.slice.YAxisContainer()->Fields()->Count(), 1);
    EXPECT_EQ(s.slice.YAxisContainer()->Fields()->GetItem(0)->Caption(), QStringLiteral("Product"));
}
