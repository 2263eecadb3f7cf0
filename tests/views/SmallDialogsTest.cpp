// The dimension editor and the scale dialog through the modal hook, and the status
// zone's scale button opening the scale dialog.

#include "DialogTestSupport.h"
#include "SliceGridFixture.h"

#include "views/tvxDialogControls.h"
#include "views/tvxDimensionEditor.h"
#include "views/tvxScaleDialog.h"
#include "views/tvxSliceStatusZone.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// The fixture lays out a slice with Region and Amount. region is the first field of the Y axis
// container, and every test here edits it.
struct DimensionEditorTest : ::testing::Test {
    SliceGridScene scene;
    TtvxAxisField *region = nullptr;

    void SetUp() override
    {
        scene.layout({QStringLiteral("Region")}, {}, {QStringLiteral("Amount")});
        region = static_cast<TtvxAxisField *>(scene.slice.YAxisContainer()->Fields()->GetItem(0));
    }
    // Installs a modal hook so that Execute runs AAct in place of a modal loop, and AAct's int
    // becomes the dialog result. The form is built on the heap with the grid as parent and watched
    // through a QPointer. run returns what Execute returns and also checks that the form is gone
    // afterwards.
    bool run(const std::function<int(TtvxDimensionEditorForm *)> &AAct)
    {
        ScopedModalHook hook([&](QDialog *ADialog) { return AAct(static_cast<TtvxDimensionEditorForm *>(ADialog)); });
        QPointer<TtvxDimensionEditorForm> form = new TtvxDimensionEditorForm(&scene.grid);
        const bool ok = form->Execute(&scene.slice, region, 0);
        // Delivers pending deferred deletions. If the form schedules its own deletion, the
        // QPointer is cleared before it is checked; without this step it would still point at the
        // form.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(form) << "the form frees itself";
        return ok;
    }
    // Returns the texts of the checked rows in list order, for example {"Suma", "Máximo"} when
    // only those two are ticked.
    static QStringList checked(const QListWidget *AList)
    {
        QStringList list;
        for (int i = 0; i < AList->count(); ++i)
            if (AList->item(i)->checkState() == Qt::Checked)
                list << AList->item(i)->text();
        return list;
    }
};

// Sum and Max are included, so exactly those two of the 16 entries start checked. Unchecking all
// of them and pressing Apply writes an empty set at once. The mrCancel that follows does not undo
// what Apply wrote.
TEST_F(DimensionEditorTest, ExactlyTheAdditionalTotalsOfTheFieldAreChecked)
{
    TtvxSetAgrFunc totals;
    totals.Include(af_Sum);
    totals.Include(af_Max);
    region->SetAdditionalTotalFunctions(totals);
    run([](TtvxDimensionEditorForm *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Dimension Editor [Region]")) << "the name without a caption";
        EXPECT_EQ(checked(f->clbAdditionalTotals), (QStringList{QStringLiteral("Suma"), QStringLiteral("Máximo")}));
        EXPECT_EQ(f->clbAdditionalTotals->count(), 16);
        for (int i = 0; i < f->clbAdditionalTotals->count(); ++i)
            f->clbAdditionalTotals->item(i)->setCheckState(Qt::Unchecked);
        f->ApplyBtn->click();
        return mrCancel;
    });
    EXPECT_TRUE(region->AdditionalTotalFunctions().IsEmpty()) << "Apply before Cancel stays";
}

// The combo indices are set straight from tvtp_Hide and tvsd_Desc. This relies on each combo's
// item order matching its enum's values.
TEST_F(DimensionEditorTest, OkWritesCaptionPositionAndSorting)
{
    EXPECT_TRUE(run([](TtvxDimensionEditorForm *f) {
        f->edCaption->setText(QStringLiteral("Región"));
        f->cbTotalPosition->setCurrentIndex(tvtp_Hide);
        f->cbSortDirection->setCurrentIndex(tvsd_Desc);
        f->cbUseTotalPositionFromMeasure->setChecked(true);
        return mrOk;
    }));
    EXPECT_EQ(region->StoredCaption(), QStringLiteral("Región"));
    EXPECT_EQ(region->TotalPosition(), tvtp_Hide);
    EXPECT_EQ(region->SortDirection(), tvsd_Desc);
    EXPECT_TRUE(region->UseTotalPositionFromMeasure());
}

// --- scale ---

TEST(ScaleDialogTest, PresetsCustomValuesAndTheSpinEdit)
{
    // Each case pairs a scale with the radio item expected for it. 75 selects preset item 3 and
    // 300 selects item 0. 120 matches no preset, so it lands on item 6, the custom entry. In every
    // case the spin edit shows the scale itself.
    struct Case {
        int Scale;
        int Item;
    };
    for (const Case c : {Case{75, 3}, Case{120, 6}, Case{300, 0}}) {
        TtvxScaleDialogForm dialog;
        dialog.SetScale(c.Scale);
        EXPECT_EQ(dialog.rgScale->ItemIndex(), c.Item) << c.Scale;
        EXPECT_EQ(dialog.spCustomScale->value(), c.Scale);
        EXPECT_EQ(dialog.Scale(), c.Scale);
    }
    // The second half drives the controls: a preset click copies its percentage into the spin
    // edit, and typing into the spin edit moves the selection to the custom item. Setting 5 reads
    // back as 10 because the spin edit clamps to its minimum.
    TtvxScaleDialogForm dialog;
    EXPECT_EQ(dialog.rgScale->Item(6)->text(), QStringLiteral("Custom:"));
    dialog.SetScale(100);
    dialog.rgScale->Item(1)->click();
    EXPECT_EQ(dialog.spCustomScale->value(), 200) << "choosing 200% fills the spin edit";
    dialog.spCustomScale->setValue(150);
    EXPECT_EQ(dialog.rgScale->ItemIndex(), 6) << "typing selects the custom item";
    EXPECT_EQ(dialog.Scale(), 150);
    dialog.spCustomScale->setValue(5);
    EXPECT_EQ(dialog.Scale(), 10) << "the spin edit keeps its limits";
}

// The status zone's third section (index 2) is the scale button. A press and release 10 pixels
// into it opens the dialog. The hook records the starting scale of 100, picks item 3 (75%) and
// returns mrOk, which leaves the grid at 75.
TEST(ScaleDialogTest, TheStatusZonesScaleButtonSetsTheGridsScale)
{
    SliceGridScene s;
    s.layout({QStringLiteral("Region")}, {}, {QStringLiteral("Amount")});
    s.show();
    int seen = 0;
    {
        // The hook sits in its own block, so it is removed before the assertions run.
        ScopedModalHook hook([&](QDialog *ADialog) {
            auto *dialog = static_cast<TtvxScaleDialogForm *>(ADialog);
            seen = dialog->Scale();
            dialog->rgScale->Item(3)->click();
            return int(mrOk);
        });
        const TRect zoom = s.grid.StatusZone()->SectionRects()[2];
        // The point is given in status-zone coordinates and mapped by SliceGridScene::at, because
        // the mouse events go to the grid widget itself.
        const QPoint at = SliceGridScene::at(s.grid.StatusZone(), TPoint(zoom.Left + 10, 10));
        QTest::mousePress(&s.grid, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&s.grid, Qt::LeftButton, {}, at);
    }
    EXPECT_EQ(seen, 100);
    EXPECT_EQ(s.grid.Scale(), 75);
}

} // namespace
