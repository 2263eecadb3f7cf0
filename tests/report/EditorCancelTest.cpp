// The editors of a template's cross-tabs and charts, opened as the designer opens them:
// Cancel leaves the saved template as it was, whether the report cube the object reads
// is open or stored closed, whatever source was chosen meanwhile; OK saves the change
// made, also to an object whose cube is stored closed.
#include "ReportTestSupport.h"

#include "report/tvxpChartEditor.h"
#include "report/tvxpCrossEditor.h"
#include "report/tvxpCrossStyles.h"
#include "report/tvxpEditorSupport.h"

#include "tools/common/ToolProviders.h"

#include "views/tvxChart.h"

#include "platform/report/ReportRegistry.h"
#include "platform/report/StyleSheet.h"
#include "platform/widgets/Dialogs.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kGridProvider = QStringLiteral("tvxpSliceGridProvider1");
const QString kChartProvider = QStringLiteral("tvxpChartProvider1");

// A template of two report cubes over cube files of the sales. Cube1 feeds Cross1 (the
// amounts by customer) and Chart1 (by product); Cube2 feeds Cross2 (the products by year)
// and Chart2 (the customers, in lines). The tables wear styles of the built-in sheet and
// everything has been printed once. Saved with both cubes open; the application offers
// its grid and chart of other sales.
struct TwoCubeTemplate {
    FixedClock Clock;
    SharedCubeReport Source;
    SalesSlice Application{4, 2};
    std::unique_ptr<TToolProviders> Providers;
    QByteArray Bytes;

    TwoCubeTemplate()
    {
        Application.Layout({"Product"}, {"Year"}, {"Amount"}, QStringLiteral("cols"));
        Providers = std::make_unique<TToolProviders>(&Application.Slice);
        TrpxStyles sheet;
        sheet.LoadFromXml(tvxpBuiltInCrossStyles());
        Source.Cross->ApplyStyle(*sheet.Find(QStringLiteral("Gray")));
        const auto [cross2, chart2] = Source.FeedCube2();
        cross2->ApplyStyle(*sheet.Find(QStringLiteral("Orange")));
        chart2->Chart()->SettvSeriesType(stTLineSeries);
        EXPECT_TRUE(Source.Report.Prepare());
        Bytes = Source.Report.SaveToBytes();
    }
    // The template with the named cubes stored closed.
    QByteArray With(const QStringList &AClosed) const
    {
        QByteArray bytes = Bytes;
        for (const QString &cube : AClosed)
            bytes = withCubeClosed(bytes, cube);
        return bytes;
    }
};

// Two saved reports alike; else the first line where they part, within a stored value
// (decoded) where they part there.
testing::AssertionResult sameSaved(const QByteArray &AExpected, const QByteArray &AActual)
{
    if (AExpected == AActual)
        return testing::AssertionSuccess();
    auto lines = [](const QByteArray &AReport) {
        static const QRegularExpression value(QStringLiteral("<value name=\"([^\"]*)\">([^<]*)<"));
        QStringList out;
        for (const QByteArray &line : AReport.split('\n')) {
            const QRegularExpressionMatch m = value.match(QString::fromUtf8(line));
            if (!m.hasMatch()) {
                out << QString::fromUtf8(line);
                continue;
            }
            QByteArray bytes = QByteArray::fromBase64(m.captured(2).toLatin1());
            for (const QByteArray &part : bytes.replace("><", ">\n<").split('\n'))
                out << m.captured(1) + QStringLiteral(": ") + QString::fromUtf8(part);
        }
        return out;
    };
    const QStringList a = lines(AExpected), b = lines(AActual);
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return testing::AssertionFailure() << "was\n"
                                               << a.value(i).toStdString() << "\nis\n"
                                               << b.value(i).toStdString();
    return testing::AssertionFailure();
}

// Picks ASource in the editor's lists (a report cube, else an application provider by
// name; nothing for an empty name) as a click would.
void choose(QDialog *AEditor, const QString &ASource)
{
    if (ASource.isEmpty())
        return;
    auto pick = [&](QComboBox *ABox, const std::function<void()> &AClick) {
        const int i = ABox->findText(ASource);
        if (i < 0)
            return false;
        ABox->setCurrentIndex(i);
        AClick();
        return true;
    };
    if (auto *cross = dynamic_cast<TtvxpCrossEditorForm *>(AEditor)) {
        const bool picked =
            pick(cross->CubeCB, [&] { cross->CubeCBClick(); }) || pick(cross->GridCB, [&] { cross->GridCBClick(); });
        EXPECT_TRUE(picked) << ASource.toStdString();
    } else if (auto *chart = dynamic_cast<TtvxpChartEditorForm *>(AEditor)) {
        const bool picked =
            pick(chart->CubeCB, [&] { chart->CubeCBClick(); }) || pick(chart->ChartCB, [&] { chart->ChartCBClick(); });
        EXPECT_TRUE(picked) << ASource.toStdString();
    } else {
        FAIL() << "not an editor of a report object";
    }
}

// Opens the object's editor as the designer does, lets AUse work in the window and closes
// it with AResult, as its buttons do. True when the editor reports OK.
bool edit(TrpxComponent *AObject, const std::function<void(QDialog *)> &AUse, int AResult)
{
    SetModalHook([&](QDialog *ADialog) {
        AUse(ADialog);
        ADialog->done(AResult);
        return ADialog->result();
    });
    const bool accepted = rpx::EditObject(AObject, nullptr);
    SetModalHook(nullptr);
    return accepted;
}

} // namespace

TEST(EditorCancel, LeavesTheTemplateAsItWasWhateverTheCubesAndTheSourceChosen)
{
    TwoCubeTemplate tpl;
    const QByteArray appLayout = tvxpSliceLayout(&tpl.Application.Slice);
    const QStringList closedCases[] = {
        {}, {QStringLiteral("Cube2")}, {QStringLiteral("Cube1"), QStringLiteral("Cube2")}};
    for (const QStringList &closed : closedCases) {
        for (const char *object : {"Cross1", "Chart1", "Cross2", "Chart2"}) {
            const bool isCross = QLatin1String(object).startsWith(QLatin1String("Cross"));
            for (const QString &source : {QString(), QStringLiteral("Cube1"), QStringLiteral("Cube2"),
                                          isCross ? kGridProvider : kChartProvider}) {
                SCOPED_TRACE(QStringLiteral("%1 closed, %2 chooses \"%3\"")
                                 .arg(closed.join(QLatin1Char('+')), QLatin1String(object), source)
                                 .toStdString());
                const QByteArray file = tpl.With(closed);
                TrpxReport report;
                report.LoadFromBytes(file);
                ASSERT_TRUE(sameSaved(file, report.SaveToBytes()));
                EXPECT_FALSE(edit(
                    report.FindObject(QLatin1String(object)), [&](QDialog *AEditor) { choose(AEditor, source); },
                    QDialog::Rejected));
                EXPECT_TRUE(sameSaved(file, report.SaveToBytes()));
                EXPECT_EQ(tvxpSliceLayout(&tpl.Application.Slice), appLayout);
            }
        }
    }
    // Opened again, a cube gives each object its design: the tables print their own rows.
    TrpxReport report;
    report.LoadFromBytes(tpl.With({QStringLiteral("Cube1"), QStringLiteral("Cube2")}));
    EXPECT_FALSE(edit(
        report.FindObject(QStringLiteral("Cross2")), [](QDialog *AEditor) { choose(AEditor, QStringLiteral("Cube1")); },
        QDialog::Rejected));
    for (const char *cube : {"Cube1", "Cube2"})
        dynamic_cast<TtvxpCube *>(report.FindObject(QLatin1String(cube)))->SetActive(true);
    ASSERT_TRUE(report.Prepare());
    for (const char *text : {"c02", "p03"})
        EXPECT_NE(findPrinted(report, 0, QLatin1String(text)), nullptr) << text;
}

TEST(EditorCancel, OkSavesTheChangeToAnObjectWhoseCubeIsClosed)
{
    TwoCubeTemplate tpl;
    const QByteArray file = tpl.With({QStringLiteral("Cube1"), QStringLiteral("Cube2")});
    TrpxReport report;
    report.LoadFromBytes(file);
    // The "Blue" style for the products by year, and pies for the amounts by product.
    TColor blue = clNone;
    EXPECT_TRUE(edit(
        report.FindObject(QStringLiteral("Cross2")),
        [&](QDialog *AEditor) {
            auto *editor = dynamic_cast<TtvxpCrossEditorForm *>(AEditor);
            ASSERT_NE(editor, nullptr);
            editor->ApplyStyleNamed(QStringLiteral("Blue"));
            TrpxStyles sheet = editor->StyleSheet();
            blue = sheet.Find(QStringLiteral("Blue"))->Find(QStringLiteral("cell"))->Color;
        },
        QDialog::Accepted));
    EXPECT_TRUE(edit(
        report.FindObject(QStringLiteral("Chart1")),
        [](QDialog *AEditor) {
            dynamic_cast<TtvxpChartEditorForm *>(AEditor)->tvxChart1->SettvSeriesType(stTPieSeries);
        },
        QDialog::Accepted));
    ASSERT_NE(blue, clNone);
    const QByteArray saved = report.SaveToBytes();
    // The styled table's cube stays closed; its layout and sizes are as they were, its
    // templates are blue; the chart keeps its layout and takes pies; nothing else changed.
    EXPECT_TRUE(saved.contains(R"(name="Cube2" Tag="0" FileName=)"));
    EXPECT_EQ(saved.count("Active=\"False\""), file.count("Active=\"False\"") - 1); // the chart's editor opens Cube1
    auto before = storedValuesOf(file, QStringLiteral("Cross2")),
         after = storedValuesOf(saved, QStringLiteral("Cross2"));
    // (The grid of the window marks the cell it shows first in the layout.)
    auto layout = [](QByteArray ASchema) {
        return ASchema.replace(QByteArrayLiteral("<selection col=\"0\" row=\"0\""),
                               QByteArrayLiteral("<selection col=\"-1\" row=\"-1\""));
    };
    ASSERT_FALSE(before[QStringLiteral("Schema")].isEmpty());
    EXPECT_EQ(layout(after[QStringLiteral("Schema")]), before[QStringLiteral("Schema")]);
    EXPECT_EQ(after[QStringLiteral("MemoSizes")], before[QStringLiteral("MemoSizes")]);
    EXPECT_NE(after[QStringLiteral("Memos")], before[QStringLiteral("Memos")]);
    before = storedValuesOf(file, QStringLiteral("Chart1"));
    after = storedValuesOf(saved, QStringLiteral("Chart1"));
    EXPECT_EQ(layout(after[QStringLiteral("Schema")]), before[QStringLiteral("Schema")]);
    EXPECT_NE(after[QStringLiteral("ChartProp")], before[QStringLiteral("ChartProp")]);
    for (const char *object : {"Cross1", "Chart2"})
        EXPECT_EQ(storedValuesOf(saved, QLatin1String(object)), storedValuesOf(file, QLatin1String(object))) << object;

    TrpxReport again;
    again.LoadFromBytes(saved);
    auto *cube2 = dynamic_cast<TtvxpCube *>(again.FindObject(QStringLiteral("Cube2")));
    ASSERT_TRUE(cube2 && !cube2->Active());
    cube2->SetActive(true);
    auto *cross2 = dynamic_cast<TtvxpCrossView *>(again.FindObject(QStringLiteral("Cross2")));
    ASSERT_TRUE(cross2->OwnSlice()->HaveLayout());
    EXPECT_EQ(cross2->GetCellMemos(0)->Color(), blue);
    EXPECT_EQ(dynamic_cast<TtvxpChartView *>(again.FindObject(QStringLiteral("Chart1")))->Chart()->tvSeriesType(),
              stTPieSeries);
}
