// The grid's context menus open the analysis dialogs and apply what they answer.
#include "DialogTestSupport.h"
#include "SliceGridFixture.h"

#include "views/tvxDimensionEditor.h"
#include "views/tvxFilterPopups.h"
#include "views/tvxMeasureEditor.h"
#include "views/tvxTopNDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// Regions and products on rows, years on columns, the sum of amounts.
struct MenuDialogsScene : SliceGridScene {
    // Opens the grid's analysis dialogs through its context menus on a shown grid with regions and
    // products on rows, years on columns and the sum of amounts. Each dialog is answered by a
    // ScopedModalHook; AnswerAs casts the modal dialog to the expected form before the lambda
    // fills it and returns the result. clickRowButtonEntry and rowEntryVisible prepare a row
    // button's menu before reaching an entry by the fixed indexes in the constants below. Each
    // test then checks the slice: its TopN rules, captions or measures.
    MenuDialogsScene()
    {
        layout({"Region", "Product"}, {"Year"}, {"Amount"});
        show();
    }
    // Prepares the menu of a row button and clicks one of its entries.
    void clickRowButtonEntry(int AButton, int AEntry)
    {
        TtvxSliceItemsZone *rows = grid.YDimsZone();
        // Which entries are visible depends on the button, so the menu is prepared anew before
        // each read.
        rows->PreparePopupMenu(AButton);
        TMenuItem *entry = rows->GetPopupMenu()->Items().Items(AEntry);
        // A hidden entry is never clicked: the test fails here instead.
        ASSERT_TRUE(entry->Visible);
        entry->Click();
    }
    bool rowEntryVisible(int AButton, int AEntry)
    {
        grid.YDimsZone()->PreparePopupMenu(AButton);
        return grid.YDimsZone()->GetPopupMenu()->Items().Items(AEntry)->Visible;
    }
};

// Indexes of entries in a row button's menu; they hold only while the menu keeps this order.
constexpr int kShowTopN = 16, kClearTopN = 17, kFieldProperties = 18, kAddNewMeasure = 15;

} // namespace

TEST(GridMenuDialogs, ShowTopNSetsTheDialogsRuleAndClearTopNSwitchesItOff)
{
    MenuDialogsScene s;
    TtvxAxisField *product = s.slice.YAxisContainer()->Fields()->GetItem(1);
    // Product has no rule yet, so its Clear TopN entry is hidden.
    EXPECT_FALSE(s.rowEntryVisible(1, kClearTopN));
    {
        ScopedModalHook hook(AnswerAs<TtvxTopNDialogForm>([](TtvxTopNDialogForm *f) {
            EXPECT_EQ(f->cbDimension->currentText(), QStringLiteral("Product"));
            f->SpinEdit1->setValue(2);
            // Top type index 1 is the minimum, as the ttMin check below confirms.
            f->cbTopType->setCurrentIndex(1);
            f->cbCreateOthers->setChecked(true);
            f->OkBtn->click();
            return f->result();
        }));
        s.clickRowButtonEntry(1, kShowTopN);
    }
    TtvxTopNProcessor *rule = product->TopNProcessor();
    EXPECT_TRUE(rule->Active());
    // With one measure in the slice, the rule takes that one.
    EXPECT_EQ(rule->Measure(), s.slice.MeasuresContainer()->GetMeasure(0));
    EXPECT_EQ(rule->TopCount(), 2);
    EXPECT_EQ(rule->TopType(), ttMin);
    EXPECT_TRUE(rule->CreateOthers());
    EXPECT_FALSE(s.rowEntryVisible(0, kClearTopN)) << "the region has no rule of its own";
    s.clickRowButtonEntry(1, kClearTopN);
    EXPECT_FALSE(rule->Active());
    EXPECT_EQ(s.slice.TopNs()->ActiveCount(), 0);
    EXPECT_FALSE(s.rowEntryVisible(1, kClearTopN));
}

TEST(GridMenuDialogs, CancelInTheTopNDialogSetsNoRule)
{
    MenuDialogsScene s;
    // Cancels whatever dialog the entry opens.
    ScopedModalHook hook([](QDialog *) { return int(mrCancel); });
    s.clickRowButtonEntry(1, kShowTopN);
    EXPECT_EQ(s.slice.TopNs()->ActiveCount(), 0);
}

TEST(GridMenuDialogs, AFilteringRuleIsClearedFromAnyField)
{
    MenuDialogsScene s;
    TtvxAxisField *product = s.slice.YAxisContainer()->Fields()->GetItem(1);
    s.slice.TopNs()->SetTopN(product, s.slice.MeasuresContainer()->GetMeasure(0), false, 2, ttMax);
    ASSERT_TRUE(s.slice.TopNs()->AsFilter());
    // The rule belongs to Product, yet Clear TopN on the Region button clears it.
    s.clickRowButtonEntry(0, kClearTopN);
    EXPECT_EQ(s.slice.TopNs()->ActiveCount(), 0);
}

TEST(GridMenuDialogs, FieldPropertiesOpenTheDimensionEditor)
{
    MenuDialogsScene s;
    ScopedModalHook hook(AnswerAs<TtvxDimensionEditorForm>([](TtvxDimensionEditorForm *f) {
        EXPECT_EQ(f->edCaption->text(), QStringLiteral("Region"));
        f->edCaption->setText(QStringLiteral("Región"));
        return int(mrOk);
    }));
    s.clickRowButtonEntry(0, kFieldProperties);
    EXPECT_EQ(s.slice.YAxisContainer()->Fields()->GetItem(0)->Caption(), QStringLiteral("Región"));
}

TEST(GridMenuDialogs, CellPropertiesOpenTheMeasureEditor)
{
    MenuDialogsScene s;
    ScopedModalHook hook(AnswerAs<TtvxMeasureEditorForm>([](TtvxMeasureEditorForm *f) {
        f->edCaption->setText(QStringLiteral("Importe"));
        return int(mrOk);
    }));
    TtvxSliceDataZone *data = s.grid.DataZone();
    data->PreparePopupMenu(0, 0);
    // Entry 10 of the data cells' menu opens the measure editor for the cell's measure.
    data->GetPopupMenu()->Items().Items(10)->Click();
    EXPECT_EQ(s.slice.MeasuresContainer()->GetMeasure(0)->Caption(), QStringLiteral("Importe"));
}

// The new measure is the editor's until OK adds it; Cancel frees it.
TEST(GridMenuDialogs, AddNewMeasureAddsTheEditedMeasureOnOkOnly)
{
    MenuDialogsScene s;
    // Puts the measures container as row button 2, whose menu offers a new measure.
    s.slice.YAxisContainer()->InsertMeasuresFieldAtPos(2);
    const int measuresButton = 2;
    ASSERT_NE(dynamic_cast<TtvxMeasuresContainer *>(s.grid.YDimsZone()->GetItem(measuresButton)), nullptr);
    // Cancel first, then OK: only the second pass adds a measure, so two remain, the second the
    // edited one.
    for (int reply : {int(mrCancel), int(mrOk)}) {
        ScopedModalHook hook(AnswerAs<TtvxMeasureEditorForm>([reply](TtvxMeasureEditorForm *f) {
            // Aggregate indexes run one below the af_ values, so af_Max - 1 selects the maximum.
            f->cbAggregate->setCurrentIndex(af_Max - 1);
            f->cbBaseField->setCurrentIndex(f->cbBaseField->findText(QStringLiteral("Amount")));
            f->edCaption->setText(QStringLiteral("Mayor"));
            return reply;
        }));
        s.clickRowButtonEntry(measuresButton, kAddNewMeasure);
    }
    TtvxMeasuresContainer *measures = s.slice.MeasuresContainer();
    ASSERT_EQ(measures->Count(), 2);
    EXPECT_EQ(measures->GetMeasure(1)->Caption(), QStringLiteral("Mayor"));
    EXPECT_EQ(measures->GetMeasure(1)->AgrFunc(), af_Max);
}

// The measures popup opens the editor on its first page; the editor frees itself.
TEST(GridMenuDialogs, TheMeasuresPopupOpensTheMeasureEditor)
{
    MenuDialogsScene s;
    QPointer<QDialog> opened;
    {
        ScopedModalHook hook(AnswerAs<TtvxMeasureEditorForm>([&opened](TtvxMeasureEditorForm *f) {
            opened = f;
            EXPECT_EQ(f->Pages->currentIndex(), 0);
            f->edCaption->setText(QStringLiteral("Importe"));
            return int(mrOk);
        }));
        auto popup = std::make_unique<TtvxMeasurePopup>();
        popup->SetContainer(s.slice.MeasuresContainer());
        // The default action on node 0, the first measure, opens the editor.
        popup->DataProvider()->PerformDefaultNodeAction(TtvxSliceMeasureDataProvider::NodeOf(0));
    }
    // Null once the hook has answered: the editor is gone.
    EXPECT_TRUE(opened.isNull());
    EXPECT_EQ(s.slice.MeasuresContainer()->GetMeasure(0)->Caption(), QStringLiteral("Importe"));
}
