// The top-N dialog: what it lists and preselects, and OK only with a field and a measure.

#include "DialogTestSupport.h"
#include "SliceGridFixture.h"

#include "views/tvxTopNDialog.h"

#include "slice/tvxMeasureField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// The fixture puts Region and Product on the Y axis and Year on the X axis. It also adds a hidden
// "Conteo" count measure next to Amount, so the measure list can be checked for hidden entries.
struct TopNDialogTest : ::testing::Test {
    SliceGridScene scene;
    TtvxAxisContainer *rows = nullptr;

    void SetUp() override
    {
        scene.layout({QStringLiteral("Region"), QStringLiteral("Product")}, {QStringLiteral("Year")},
                     {QStringLiteral("Amount")});
        TtvxMeasuresContainer *measures = scene.slice.MeasuresContainer();
        // AddMeasure returns an index, and GetMeasure uses it to reach the new measure and hide
        // it.
        measures->GetMeasure(measures->AddMeasure(nullptr, QStringLiteral("Conteo"), af_Count))->SetVisible(false);
        rows = scene.slice.YAxisContainer();
    }
    static QStringList items(const QComboBox *ABox)
    {
        QStringList list;
        for (int i = 0; i < ABox->count(); ++i)
            list << ABox->itemText(i);
        return list;
    }
};

// Executing with product preselects it among the Y axis fields, lists both measures, and starts at
// "most" with 5. The hook changes these to 3, index 1 and create-others, then clicks OK. Index 1
// reads back as ttMin.
TEST_F(TopNDialogTest, ListsTheAxisFieldsAndEveryMeasureWithMostAndFive)
{
    TtvxAxisField *product = rows->Fields()->GetItem(1);
    TtvxTopNDialogForm form;
    ScopedModalHook hook([&](QDialog *) {
        EXPECT_EQ(items(form.cbDimension), (QStringList{QStringLiteral("Region"), QStringLiteral("Product")}));
        EXPECT_EQ(form.cbDimension->currentText(), QStringLiteral("Product"));
        EXPECT_EQ(form.cbMeasure->count(), 2) << "hidden measures too";
        EXPECT_EQ(form.cbMeasure->currentIndex(), 0);
        EXPECT_EQ(form.cbTopType->currentText(), QStringLiteral("most"));
        EXPECT_EQ(form.SpinEdit1->value(), 5);
        EXPECT_TRUE(form.OkBtn->isEnabled());
        form.SpinEdit1->setValue(3);
        form.cbTopType->setCurrentIndex(1);
        form.cbCreateOthers->setChecked(true);
        form.OkBtn->click();
        // The OK click has already set the form's result, and returning it ends Execute with that
        // result.
        return form.result();
    });
    ASSERT_TRUE(form.Execute(rows, product));
    EXPECT_EQ(form.Dimension(), product);
    EXPECT_EQ(form.Measure(), scene.slice.MeasuresContainer()->GetMeasure(0));
    EXPECT_EQ(form.TopCount(), 3);
    EXPECT_EQ(form.TopType(), ttMin);
    EXPECT_TRUE(form.CreateOthers());
}

// A field from the X axis is not among the listed fields, so nothing is selected and OK is
// disabled. Clicking the disabled OK leaves the result at 0. Picking a field enables OK, and
// clearing the measure disables it again.
TEST_F(TopNDialogTest, OkWaitsForAFieldAndAMeasure)
{
    TtvxTopNDialogForm form;
    ScopedModalHook hook([&](QDialog *) {
        EXPECT_EQ(form.cbDimension->currentIndex(), -1) << "a field of another axis is not listed";
        EXPECT_FALSE(form.OkBtn->isEnabled());
        form.OkBtn->click();
        EXPECT_EQ(form.result(), 0) << "a disabled OK does not close";
        form.cbDimension->setCurrentIndex(0);
        EXPECT_TRUE(form.OkBtn->isEnabled());
        form.cbMeasure->setCurrentIndex(-1);
        EXPECT_FALSE(form.OkBtn->isEnabled());
        return int(mrCancel);
    });
    EXPECT_FALSE(form.Execute(rows, scene.slice.XAxisContainer()->Fields()->GetItem(0)));
}

} // namespace
