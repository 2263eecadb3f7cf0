// The report objects in the designer: the property editors of their data links,
// the add-ins' markers and palette, and a template made in the designer (a
// cross-tab from the palette, a grid line dragged with the mouse, a script) that
// prints the same through qvreport as in the program.
#include "ReportTestSupport.h"

#include "tools/common/ToolProviders.h"

#include "report/tvxpChartView.h"
#include "report/tvxpComponents.h"
#include "report/tvxpCrossEditor.h"
#include "report/tvxpCube.h"
#include "report/tvxpPropertyEditors.h"
#include "report/tvxpProviders.h"

#include "platform/report/DesignerPage.h"
#include "platform/report/ObjectInspector.h"
#include "platform/report/PropertyEditor.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportRegistry.h"
#include "platform/widgets/Dialogs.h"

#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The message of the ERpxError that AAction raises, or an empty text.
template <class F>
QString errorOf(F AAction)
{
    try {
        AAction();
    } catch (const ERpxError &e) {
        return e.Message;
    }
    return QString();
}

QString pdfText(const QString &AFile)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), AFile, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(DesignerLinks, TheCubeEditorOffersTheReportsCubes)
{
    CrossReport r;
    auto editor = rpx::CreatePropertyEditor({r.Cross}, QStringLiteral("Cube"));
    ASSERT_NE(dynamic_cast<TtvxpCubeProperty *>(editor.get()), nullptr);
    EXPECT_EQ(editor->GetAttributes(), paValueList | paMultiSelect);
    EXPECT_EQ(editor->GetValue(), QStringLiteral("(No asignado)"));
    auto *cube = new TtvxpCube(r.Page);
    cube->SetName(QStringLiteral("Cubo1"));
    QStringList values;
    editor->GetValues(values);
    EXPECT_EQ(values, QStringList{QStringLiteral("Cubo1")});
    editor->SetValue(QStringLiteral("cubo1"));
    EXPECT_EQ(r.Cross->Cube(), cube);
    EXPECT_EQ(editor->GetValue(), QStringLiteral("Cubo1"));
    EXPECT_EQ(errorOf([&] { editor->SetValue(QStringLiteral("Memo1")); }), QStringLiteral("Valor no válido"));
    EXPECT_EQ(r.Cross->Cube(), cube);
    editor->SetValue(QString());
    EXPECT_EQ(r.Cross->Cube(), nullptr);
    // The text shown for no cube, sent back as the inspector's combo box does, clears it.
    editor->SetValue(QStringLiteral("Cubo1"));
    editor->SetValue(editor->GetValue());
    EXPECT_EQ(r.Cross->Cube(), cube);
    editor->SetValue(QStringLiteral("(No asignado)"));
    EXPECT_EQ(r.Cross->Cube(), nullptr);
    editor->SetValue(editor->GetValue());
    EXPECT_EQ(r.Cross->Cube(), nullptr);
}

TEST(DesignerLinks, TheProviderEditorsOfferEnabledNamedProviders)
{
    CrossReport r;
    TtvxpSliceGridProvider grid, off;
    grid.SetUserName(QStringLiteral("RejillaDiseño"));
    off.SetUserName(QStringLiteral("RejillaApagada"));
    off.SetEnabled(false);
    auto editor = rpx::CreatePropertyEditor({r.Cross}, QStringLiteral("SliceGridProvider"));
    ASSERT_NE(dynamic_cast<TtvxpSliceGridProviderProperty *>(editor.get()), nullptr);
    QStringList values;
    editor->GetValues(values);
    EXPECT_TRUE(values.contains(QStringLiteral("RejillaDiseño")));
    EXPECT_FALSE(values.contains(QStringLiteral("RejillaApagada")));
    editor->SetValue(QStringLiteral("rejilladiseño"));
    EXPECT_EQ(r.Cross->SliceGridProvider(), &grid);
    EXPECT_EQ(editor->GetValue(), QStringLiteral("RejillaDiseño"));
    EXPECT_EQ(errorOf([&] { editor->SetValue(QStringLiteral("nadie")); }), QStringLiteral("Valor no válido"));
    editor->SetValue(QString());
    EXPECT_EQ(r.Cross->SliceGridProvider(), nullptr);
    EXPECT_EQ(editor->GetValue(), QStringLiteral("(No asignado)"));
    // The inspector lists the link, not the stored name it hides.
    const QStringList shown = rpx::InspectedProperties(*r.Cross);
    EXPECT_TRUE(shown.contains(QStringLiteral("SliceGridProvider")));
    EXPECT_FALSE(shown.contains(QStringLiteral("SliceGridProviderName")));

    auto *chart = new TtvxpChartView(r.Data);
    TtvxpChartProvider charts;
    charts.SetUserName(QStringLiteral("GraficaDiseño"));
    auto chartEditor = rpx::CreatePropertyEditor({chart}, QStringLiteral("tvxpChartProvider"));
    ASSERT_NE(dynamic_cast<TtvxpChartProviderProperty *>(chartEditor.get()), nullptr);
    EXPECT_EQ(chartEditor->GetValue(), QStringLiteral("(No asignado)"));
    chartEditor->SetValue(QStringLiteral("GraficaDiseño"));
    EXPECT_EQ(chart->tvxpChartProvider(), &charts);
    EXPECT_EQ(errorOf([&] { chartEditor->SetValue(QStringLiteral("nadie")); }), QStringLiteral("Valor no válido"));
    chartEditor->SetValue(QStringLiteral("(No asignado)"));
    EXPECT_EQ(chart->tvxpChartProvider(), nullptr);
}

TEST(DesignerLinks, TheNewestMarkerIsCurrentUntilItGoes)
{
    tvxpRegisterReportObjects();
    TtvxpComponents *registered = TtvxpComponents::Current();
    ASSERT_NE(registered, nullptr);
    ASSERT_NE(TtvxpChartComponents::Current(), nullptr);
    EXPECT_EQ(registered->Version(), QStringLiteral("2.1.1"));
    EXPECT_EQ(registered->Description(), QStringLiteral("Tavren 2"));
    {
        TtvxpComponents newer;
        EXPECT_EQ(TtvxpComponents::Current(), &newer);
    }
    EXPECT_EQ(TtvxpComponents::Current(), registered);
}

TEST(DesignerLinks, ThePaletteOffersTheObjectsAndTheCategory)
{
    tvxpRegisterReportObjects();
    TrpxReport report;
    TrpxDesigner settings;
    settings.PrepareReport(report);
    TrpxDesignerForm form(report, settings);
    for (const char *cls : {"TrpxMemoView", "TtvxpCrossView", "TtvxpChartView"})
        EXPECT_NE(form.Palette()->findChild<QAction *>(QLatin1String(cls)), nullptr) << cls;
    auto *group = form.Palette()->findChild<QToolButton *>(QStringLiteral("Tavren 2"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->toolTip(), QStringLiteral("Tavren 2 Components"));
    ASSERT_NE(group->menu(), nullptr);
    EXPECT_NE(group->menu()->findChild<QAction *>(QStringLiteral("TtvxpCube")), nullptr);
    // A cube goes to the page, not to a band.
    group->menu()->findChild<QAction *>(QStringLiteral("TtvxpCube"))->trigger();
    TrpxDesignerPage &page = *form.DesignPage(0);
    QTest::mouseClick(&page, Qt::LeftButton, {}, page.BandArea(report.Pages()[0]->Bands()[0]).center().toPoint());
    auto *cube = dynamic_cast<TtvxpCube *>(page.Selected());
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->Parent(), report.Pages()[0]);
    EXPECT_EQ(ListReportCubes(&report).size(), 1u);
}

TEST(DesignerLinks, AMemoDroppedOnACellTemplateJoinsIt)
{
    tvxpRegisterReportObjects();
    TrpxReport report;
    TrpxDesigner settings;
    settings.PrepareReport(report);
    TrpxDesignerForm form(report, settings);
    TrpxDesignerPage &page = *form.DesignPage(0);
    TrpxBand *band = report.Pages()[0]->Bands()[0];
    const QPointF origin = page.BandArea(band).topLeft();
    form.InsertClick(QStringLiteral("TtvxpCrossView"));
    QTest::mouseClick(&page, Qt::LeftButton, {}, (origin + QPointF(10, 10)).toPoint());
    auto *cross = dynamic_cast<TtvxpCrossView *>(page.Selected());
    ASSERT_NE(cross, nullptr);
    page.grab();
    QCoreApplication::processEvents();
    // The table's size, fitted while drawn, shows in the inspector.
    const int widthRow = form.Inspector()->RowOf(QStringLiteral("Width"));
    ASSERT_GE(widthRow, 0);
    EXPECT_EQ(form.Inspector()->Table()->item(widthRow, 1)->text(), QString::number(cross->Width()));
    EXPECT_NE(cross->Width(), 100);
    TtvxpMemoView *cell = cross->GetCellMemos(0);
    form.InsertClick(QStringLiteral("TrpxMemoView"));
    QTest::mouseClick(&page, Qt::LeftButton, {}, (origin + QPointF(cell->Left() + 2, cell->Top() + 2)).toPoint());
    auto *memo = dynamic_cast<TrpxMemoView *>(page.Selected());
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Parent(), cell);
    EXPECT_EQ(memo->Name(), QStringLiteral("Cross1Object1"));
    // A second cross-tab dropped on the first stays on the band.
    form.InsertClick(QStringLiteral("TtvxpCrossView"));
    QTest::mouseClick(&page, Qt::LeftButton, {}, (origin + QPointF(cell->Left() + 4, cell->Top() + 4)).toPoint());
    EXPECT_EQ(page.Selected()->Parent(), band);
}

// The template of the issue: made in the designer, saved, and printed through qvreport.
TEST(DesignerTemplate, ADesignedTemplatePrintsTheSameThroughQvreport)
{
    SalesSlice sales(3, 4);
    sales.Layout({"Customer"}, {"Year"}, {"Amount"}, QStringLiteral("cols"));
    TToolProviders providers(&sales.Slice);

    TrpxReport report;
    TrpxDesigner settings;
    settings.PrepareReport(report);
    TrpxDesignerForm form(report, settings);
    form.resize(1200, 900);
    TrpxDesignerPage &page = *form.DesignPage(0);
    TrpxBand *band = report.Pages()[0]->Bands()[0];
    const QPointF origin = page.BandArea(band).topLeft();
    auto at = [&](double AX, double AY) { return (origin + QPointF(AX, AY)).toPoint(); };

    // A cross-tab from the palette, bound to the grid through the inspector.
    form.Palette()->findChild<QAction *>(QStringLiteral("TtvxpCrossView"))->trigger();
    QTest::mouseClick(&page, Qt::LeftButton, {}, at(0, 0));
    auto *cross = dynamic_cast<TtvxpCrossView *>(page.Selected());
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->Name(), QStringLiteral("Cross1"));
    ASSERT_TRUE(form.Inspector()->SetPropertyValue(QStringLiteral("SliceGridProvider"),
                                                   QStringLiteral("tvxpSliceGridProvider1")));
    EXPECT_EQ(cross->SliceGridProvider(), &providers.gridProvider);

    // Its editor, opened by a double click, takes the sizes from the templates.
    SetModalHook([](QDialog *ADialog) {
        auto *editor = dynamic_cast<TtvxpCrossEditorForm *>(ADialog);
        if (!editor)
            return int(QDialog::Rejected);
        editor->AutoSizeCB->setCurrentIndex(ssByMemoSize);
        return int(QDialog::Accepted);
    });
    QTest::mouseDClick(&page, Qt::LeftButton, {}, at(5, 5));
    SetModalHook(nullptr);
    ASSERT_EQ(cross->PaintSizes()->AutoSizeStyle(), ssByMemoSize);

    // The data cell's right grid line, dragged 40 units to the right.
    page.grab();
    const TrpxView *cell = cross->GetCellMemos(0);
    const QPoint line = at(cell->Left() + cell->Width() - band->Left(), cell->Top() + cell->Height() / 2 - band->Top());
    QTest::mouseMove(&page, line);
    EXPECT_EQ(page.cursor().shape(), Qt::SplitHCursor);
    const double before = cross->ColSize().back().Y;
    QTest::mousePress(&page, Qt::LeftButton, {}, line);
    for (int dx : {20, 40}) {
        QMouseEvent move(QEvent::MouseMove, line + QPoint(dx, 0), page.mapToGlobal(line + QPoint(dx, 0)),
                         Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&page, &move);
    }
    QTest::mouseRelease(&page, Qt::LeftButton, {}, line + QPoint(40, 0));
    const double dragged = before + 40;
    ASSERT_NEAR(cross->ColSize().back().Y, dragged, 0.01) << before;

    // A memo below the table whose before-print procedure writes its text.
    page.grab();
    form.Palette()->findChild<QAction *>(QStringLiteral("TrpxMemoView"))->trigger();
    QTest::mouseClick(&page, Qt::LeftButton, {}, at(400, 5));
    auto *memo = dynamic_cast<TrpxMemoView *>(page.Selected());
    ASSERT_NE(memo, nullptr);
    ASSERT_EQ(memo->Parent(), band);
    ASSERT_TRUE(form.Inspector()->SetPropertyValue(QStringLiteral("Width"), QStringLiteral("300")));
    ASSERT_TRUE(form.Inspector()->SetPropertyValue(QStringLiteral("OnBeforePrint"), QStringLiteral("Memo1OnBeforePrint")));
    form.ScriptEdit()->setPlainText(QStringLiteral("procedure Memo1OnBeforePrint(Sender: Variant);\nbegin\n"
                                                   "  Memo1.Text := 'Hecho en el diseñador';\nend;\n"));
    const QString file = sales.Dir.filePath(QStringLiteral("designed.rp3"));
    ASSERT_TRUE(form.SaveTo(file));

    // In the program, from a provider that leaves the report its own sizes: the table's
    // value columns are as wide as dragged.
    report.SetVariable(QStringLiteral("CUBO"), QStringLiteral("'sales'"));
    providers.gridProvider.SetUseReportPaintSizes(true);
    ASSERT_TRUE(report.Prepare());
    int dragWide = 0;
    for (const auto &o : report.PreparedPages().GetPage(0).Objects)
        dragWide += std::abs(o->Width() - dragged) < 0.01;
    EXPECT_GT(dragWide, 0);
    // The main window's provider gives its own sizes, as qvreport's does.
    providers.gridProvider.SetUseReportPaintSizes(false);
    ASSERT_TRUE(report.Prepare());
    ASSERT_NE(findPrinted(report, 0, QStringLiteral("Hecho en el diseñador")), nullptr);
    const QString mine = sales.Dir.filePath(QStringLiteral("program.pdf"));
    rpxExportToPdf(report, mine, {});

    // Through qvreport, from the saved file.
    const QString theirs = sales.Dir.filePath(QStringLiteral("qvreport.pdf"));
    QProcess qvreport;
    qvreport.start(QStringLiteral(QVREPORT_EXE),
                   {QStringLiteral("--csv"), sales.Dir.filePath(QStringLiteral("sales.csv")), QStringLiteral("--rows"),
                    QStringLiteral("Customer"), QStringLiteral("--cols"), QStringLiteral("Year"),
                    QStringLiteral("--measures"), QStringLiteral("Amount:sum"), QStringLiteral("--template"), file,
                    QStringLiteral("--pdf"), theirs});
    ASSERT_TRUE(qvreport.waitForFinished(120000));
    ASSERT_EQ(qvreport.exitCode(), 0) << qvreport.readAllStandardError().toStdString();
    const QString text = pdfText(theirs);
    EXPECT_TRUE(text.contains(QStringLiteral("Hecho en el diseñador"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("c02"))) << text.toStdString();
    EXPECT_EQ(text.toStdString(), pdfText(mine).toStdString());
}
