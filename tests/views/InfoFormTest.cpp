// The information window: the slice's counts and the load times in seconds.

#include "SalesRecordsCube.h"

#include "views/tvxInfoForm.h"

#include "slice/tvxSlice.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/widgets/Dialogs.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

struct InfoFormTest : ::testing::Test {
    CsvCube data;
    TtvxSlice slice;

    // The slice is attached to the cube before the seven-record CSV is opened, and vSourceRowCount
    // is then expected to read 7.
    void SetUp() override
    {
        slice.SetCube(&data.cube);
        data.open(salesRecordsCsv(7));
    }
    // Shows the window and returns the value texts it showed, by line name.
    std::map<QString, QString> shownValues()
    {
        std::map<QString, QString> values;
        QString caption;
        // The hook stands in for the modal run. It records the caption and the text of every
        // QLabel whose object name starts with 'v', then answers OK so that ShowInfo returns.
        SetModalHook([&](QDialog *ADialog) {
            caption = ADialog->windowTitle();
            for (QLabel *label : ADialog->findChildren<QLabel *>())
                if (label->objectName().startsWith(QLatin1Char('v')))
                    values[label->objectName()] = label->text();
            return mrOk;
        });
        QPointer<TtvxInfoForm> form = new TtvxInfoForm;
        form->ShowInfo(&slice);
        // The hook is cleared at once so that later dialogs in the run are not caught by it.
        SetModalHook(nullptr);
        // The form deletes itself deferred, so the posted DeferredDelete events must be sent
        // before the QPointer can be seen as null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(form) << "the window frees itself";
        EXPECT_EQ(caption, QStringLiteral("Cube information"));
        return values;
    }
};

TEST_F(InfoFormTest, CountsTheSlicesGeometry)
{
    // Inside one BeginUpdate/EndUpdate pair the slice gets two row fields, one column field and no
    // measures, and the expected counts below follow from that.
    slice.BeginUpdate();
    slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Region")), 0);
    slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Units")), 1);
    slice.XAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Amount")), 0);
    slice.EndUpdate();
    auto v = shownValues();
    EXPECT_EQ(v["vSourceRowCount"], QStringLiteral("7"));
    EXPECT_EQ(v["vRowDimCount"], QStringLiteral("2"));
    EXPECT_EQ(v["vColDimCount"], QStringLiteral("1"));
    EXPECT_EQ(v["vFactsCount"], QStringLiteral("0"));
    EXPECT_EQ(v["vFilterCount"], QStringLiteral("0"));
    EXPECT_EQ(v["vRowCount"], QString::number(slice.RowCount()));
    EXPECT_EQ(v["vColCount"], QString::number(slice.ColCount()));
    // The window holds sixteen value labels in all, no more and no fewer.
    EXPECT_EQ(v.size(), 16u);
}

TEST_F(InfoFormTest, TimesShowAsSecondsInTheProgramsNumberFormat)
{
    // Times are shown divided by 1000 with three decimals: 1234 becomes 1.234 and 5 becomes 0.005.
    data.cube.TimeStat()->FullTime = 1234;
    data.cube.TimeStat()->SortTime = 5;
    EXPECT_EQ(shownValues()["vFullTime"], QStringLiteral("1.234"));

    // The global format settings are saved and put back right after the window is read.
    // FormatSettingsChanged follows each change, so the comma separator does not carry into other
    // tests.
    TFormatSettings saved = FormatSettings();
    FormatSettings().DecimalSeparator = u',';
    FormatSettingsChanged();
    auto v = shownValues();
    FormatSettings() = saved;
    FormatSettingsChanged();
    EXPECT_EQ(v["vFullTime"], QStringLiteral("1,234"));
    EXPECT_EQ(v["vSortTime"], QStringLiteral("0,005"));
}

TEST_F(InfoFormTest, LabelsComeFromTheTextTable)
{
    TtvxInfoForm form;
    EXPECT_EQ(form.TavrenVer->text(), QStringLiteral("Tavren ver. 2.1.1"));
    EXPECT_EQ(form.GroupBox1->title(), QStringLiteral("Slice geometry"));
    EXPECT_EQ(form.GroupBox2->title(), QStringLiteral("Time characteristics (sec.)"));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("lColDimCount"))->text(),
              QStringLiteral("Count of column dimesions"));
    // Label positions and the form size are pinned to exact pixels, so moving any control breaks
    // this test.
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("vDataBuildTime"))->geometry().topLeft(), QPoint(229, 155));
    EXPECT_EQ(form.size(), QSize(298, 400));
}

} // namespace
