// The report objects in the designer: the property editors of their data links,
// the add-ins' markers and palette, the cross-tab's templates and the objects in
// them chosen, styled and moved with the mouse and the inspector, and templates
// made in the designer (a cross-tab from the palette, a grid line dragged with the
// mouse, a script, a template memo's look and procedure) that print as designed.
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
#include <QImage>
#include <QLineEdit>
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

// The first page of a PDF as pdftoppm draws it, one pixel per report unit.
QImage pdfPage(const QString &AFile)
{
    const QString stem = AFile + QStringLiteral("-page");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-f"),
                                         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), AFile, stem});
    p.waitForFinished(60000);
    return QImage(stem + QStringLiteral(".png"));
}

// Answers the designer's "Abrir..." with a file.
struct OpenFileAnswer : TDialogService {
    QString File;
    explicit OpenFileAnswer(const QString &AFile) : File(AFile) { SetDialogService(this); }
    ~OpenFileAnswer() override { SetDialogService(nullptr); }
    bool OpenDialog(TFileDialogRequest &ARequest) override
    {
        ARequest.FileName = File;
        return true;
    }
};

// A new template in the designer, a cross-tab inserted from the palette at (AX, AY) of its
// band and drawn once (its templates are where the page shows them).
struct CrossDesigner {
    TrpxReport Report;
    TrpxDesigner Settings;
    TrpxDesignerForm Form;
    TrpxDesignerPage &Page;
    TrpxBand *Band;
    TtvxpCrossView *Cross = nullptr;

    CrossDesigner(double AX, double AY)
        : Form((tvxpRegisterReportObjects(), Settings.PrepareReport(Report), Report), Settings),
          Page(*Form.DesignPage(0)), Band(Report.Pages()[0]->Bands()[0])
    {
        Form.InsertClick(QStringLiteral("TtvxpCrossView"));
        QTest::mouseClick(&Page, Qt::LeftButton, {}, At(AX, AY));
        Cross = dynamic_cast<TtvxpCrossView *>(Page.Selected());
        Page.grab();
    }
    QPoint At(double AX, double AY) const { return (Page.BandArea(Band).topLeft() + QPointF(AX, AY)).toPoint(); }
    QPoint CentreOf(const TrpxComponent *AObject) const { return Page.ObjectRect(AObject).center().toPoint(); }
    void Drag(QPoint AFrom, QPoint ATo)
    {
        QTest::mousePress(&Page, Qt::LeftButton, {}, AFrom);
        QMouseEvent move(QEvent::MouseMove, ATo, Page.mapToGlobal(ATo), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&Page, &move);
        QTest::mouseRelease(&Page, Qt::LeftButton, {}, ATo);
    }
    QStringList Listed() const
    {
        auto *list = Form.Inspector()->findChild<QComboBox *>(QString(), Qt::FindDirectChildrenOnly);
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }
};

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
    EXPECT_EQ(errorOf([&] { editor->SetValue(QStringLiteral("Memo1")); }),
              QStringLiteral("La propiedad Cube no acepta 'Memo1': no es un cubo del reporte (puede tomar Cubo1)."));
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
    // The providers of the whole program are offered.
    EXPECT_TRUE(errorOf([&] { editor->SetValue(QStringLiteral("nadie")); })
                    .startsWith(QStringLiteral("La propiedad SliceGridProvider no acepta 'nadie': no es una rejilla "
                                               "de la aplicación (puede tomar ")));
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
    EXPECT_TRUE(errorOf([&] { chartEditor->SetValue(QStringLiteral("nadie")); })
                    .startsWith(QStringLiteral("La propiedad tvxpChartProvider no acepta 'nadie': no es una gráfica "
                                               "de la aplicación (puede tomar ")));
    chartEditor->SetValue(QStringLiteral("(No asignado)"));
    EXPECT_EQ(chart->tvxpChartProvider(), nullptr);
}

TEST(DesignerLinks, AReportCubeSetActiveInTheInspectorLoads)
{
    SalesSlice sales(2, 2);
    const QString cubeFile = sales.Dir.filePath(QStringLiteral("sales.mdc"));
    sales.Cube.SaveToFile(cubeFile);
    CrossReport r;
    auto *cube = new TtvxpCube(r.Page);
    cube->SetName(QStringLiteral("Cubo1"));
    TrpxObjectInspector inspector;
    inspector.SetReport(&r.Report);
    inspector.SetObject(cube);
    ASSERT_TRUE(inspector.SetPropertyValue(QStringLiteral("FileName"), cubeFile));
    ASSERT_TRUE(inspector.SetPropertyValue(QStringLiteral("Active"), QStringLiteral("True")));
    EXPECT_TRUE(cube->Cube()->Active());
    EXPECT_EQ(r.Report.SaveToBytes().count("Active=\"True\""), 1);
    ASSERT_TRUE(inspector.SetPropertyValue(QStringLiteral("Active"), QStringLiteral("False")));
    EXPECT_FALSE(cube->Cube()->Active());
}

TEST(DesignerLinks, NextCrossSetOrClearedInTheInspectorHolds)
{
    SharedCubeReport r;
    auto *second = new TtvxpCrossView(r.Data);
    second->SetName(QStringLiteral("Cross2"));
    second->SetBounds(0, 0, 200, 20);
    second->SetCube(r.Cube1);
    SalesSlice::LayOut(*second->OwnSlice(), {"Product"}, {}, {"Amount"}, QStringLiteral("cols"));
    RecordedMessages dialogs;
    TrpxObjectInspector inspector;
    inspector.SetReport(&r.Report);
    inspector.SetObject(r.Cross);
    const auto shown = [&] { return inspector.Table()->item(inspector.RowOf(QStringLiteral("NextCross")), 1)->text(); };
    ASSERT_TRUE(inspector.SetPropertyValue(QStringLiteral("NextCrossGap"), QStringLiteral("7")));

    // Set: shown, saved, and the second table prints beside the first, at its height.
    ASSERT_TRUE(inspector.SetPropertyValue(QStringLiteral("NextCross"), QStringLiteral("Cross2")));
    EXPECT_EQ(r.Cross->NextCross(), second);
    EXPECT_EQ(shown(), QStringLiteral("Cross2"));
    TrpxReport again;
    again.LoadFromBytes(r.Report.SaveToBytes());
    auto *first = dynamic_cast<TtvxpCrossView *>(again.FindObject(QStringLiteral("Cross1")));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->NextCross(), again.FindObject(QStringLiteral("Cross2")));
    ASSERT_TRUE(r.Report.Prepare());
    const TrpxMemoView *customer = r.Find(0, QStringLiteral("c00")), *product = r.Find(0, QStringLiteral("p00"));
    ASSERT_TRUE(customer && product);
    EXPECT_EQ(product->Top(), customer->Top());
    EXPECT_GT(product->Left(), customer->Left() + customer->Width() + 7);
    // Only for the print: the second table keeps the place it was given.
    EXPECT_EQ(second->Left(), 0);

    // A name that is no other cross-tab of the report is refused and changes nothing.
    for (const char *name : {"Cross1", "Cube1", "Nadie"}) {
        EXPECT_FALSE(inspector.SetPropertyValue(QStringLiteral("NextCross"), QLatin1String(name))) << name;
        EXPECT_EQ(r.Cross->NextCross(), second) << name;
    }
    EXPECT_EQ(dialogs.Messages, QStringList({QStringLiteral("La propiedad NextCross no acepta 'Cross1': no es otra "
                                                            "tabla del reporte (puede tomar Cross2)."),
                                             QStringLiteral("La propiedad NextCross no acepta 'Cube1': no es otra "
                                                            "tabla del reporte (puede tomar Cross2)."),
                                             QStringLiteral("La propiedad NextCross no acepta 'Nadie': no es otra "
                                                            "tabla del reporte (puede tomar Cross2).")}));

    // Cleared: shown, saved, and the second table prints below the first.
    ASSERT_TRUE(inspector.SetPropertyValue(QStringLiteral("NextCross"), QString()));
    EXPECT_EQ(r.Cross->NextCross(), nullptr);
    EXPECT_EQ(shown(), QString());
    EXPECT_TRUE(r.Report.SaveToBytes().contains("NextCross=\"\""));
    ASSERT_TRUE(r.Report.Prepare());
    customer = r.Find(0, QStringLiteral("c00"));
    product = r.Find(0, QStringLiteral("p00"));
    ASSERT_TRUE(customer && product);
    EXPECT_GT(product->Top(), customer->Top());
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

// What the list of a link takes typed (Enter in its box, which reports it twice): set once, or
// refused once in the inspector's words, with the names it may take.
TEST(DesignerLinks, ANameTypedIntoALinkListIsSetOrRefusedOnce)
{
    FixedClock clock;
    SharedCubeReport r;
    r.Cross->SetCube(nullptr);
    TrpxDesigner settings;
    TrpxDesignerForm form(r.Report, settings);
    form.show();
    RecordedMessages dialogs;
    TrpxObjectInspector &inspector = *form.Inspector();
    inspector.SetObject(r.Cross);
    const auto type = [&](const QString &AText) {
        auto *box =
            qobject_cast<QComboBox *>(inspector.Table()->cellWidget(inspector.RowOf(QStringLiteral("Cube")), 1));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isEditable());
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), AText);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    type(QStringLiteral("Nadie"));
    EXPECT_EQ(dialogs.Messages, QStringList{QStringLiteral("La propiedad Cube no acepta 'Nadie': no es un cubo del "
                                                           "reporte (puede tomar Cube1 o Cube2).")});
    EXPECT_EQ(r.Cross->Cube(), nullptr);
    dialogs.Messages.clear();
    type(QStringLiteral("cube2"));
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.Cross->Cube(), r.Cube2);
}

// Each object of the palette, put on a page of the real designer as a new user does: visible,
// named as an object of the report and offering the report's cubes; a chart dropped on a table
// stays an object of the report, and one that cannot be drawn says what to set, in the designer,
// in the print and through qvreport. A table new or saved hidden prints its cells, never its box.
TEST(DesignerLinks, ThePalettesObjectsArriveVisibleNamedAndWithTheirChoices)
{
    FixedClock clock;
    SharedCubeReport r;
    TtvxpCrossView *cross2 = r.FeedCube2().first;
    TrpxDesigner settings;
    TrpxDesignerForm form(r.Report, settings);
    TrpxDesignerPage &page = *form.DesignPage(0);
    page.grab();
    RecordedMessages dialogs;
    TrpxObjectInspector &inspector = *form.Inspector();
    const QStringList cubes = {QStringLiteral("Cube1"), QStringLiteral("Cube2"), QStringLiteral("Cube3")};
    const auto insert = [&](const char *AClass, QPoint APixel) {
        QAction *action = form.Palette()->findChild<QAction *>(QLatin1String(AClass));
        if (!action)
            action = form.Palette()
                         ->findChild<QToolButton *>(QStringLiteral("Tavren 2"))
                         ->menu()
                         ->findChild<QAction *>(QLatin1String(AClass));
        action->trigger();
        QTest::mouseClick(&page, Qt::LeftButton, {}, APixel);
        return page.Selected();
    };
    const auto shown = [&](const char *AProperty) {
        const int row = inspector.RowOf(QLatin1String(AProperty));
        return row < 0 ? QString() : inspector.Table()->item(row, 1)->text();
    };
    const auto offered = [&](TrpxComponent *AObject) {
        QStringList values;
        rpx::CreatePropertyEditor({AObject}, QStringLiteral("Cube"))->GetValues(values);
        return values;
    };
    const QPointF title = page.BandArea(r.Title).topLeft();
    const struct {
        const char *Class, *Name;
        double X;
    } palette[] = {{"TtvxpCube", "Cube3", 700},
                   {"TrpxMemoView", "Memo1", 10},
                   {"TtvxpCrossView", "Cross3", 150},
                   {"TtvxpChartView", "Chart3", 400}};
    for (const auto &p : palette) {
        SCOPED_TRACE(p.Class);
        TrpxComponent *made = insert(p.Class, (title + QPointF(p.X, 5)).toPoint());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->ClassName(), QLatin1String(p.Class));
        EXPECT_EQ(made->Name(), QLatin1String(p.Name));
        EXPECT_EQ(r.Report.FindObject(QLatin1String(p.Name)), made);
        EXPECT_EQ(inspector.Object(), made);
        if (auto *view = dynamic_cast<TrpxView *>(made)) {
            EXPECT_TRUE(view->Visible());
            EXPECT_EQ(shown("Visible"), QStringLiteral("True"));
        }
        if (dynamic_cast<TtvxpCrossView *>(made) || dynamic_cast<TtvxpChartView *>(made)) {
            EXPECT_EQ(offered(made), cubes);
        }
    }

    // A chart dropped on a table's cell stays on the band, an object of the report.
    const QPointF cell = page.ObjectRect(cross2->GetCellMemos(0)).topLeft() + QPointF(3, 3);
    auto *chart = dynamic_cast<TtvxpChartView *>(insert("TtvxpChartView", cell.toPoint()));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Name(), QStringLiteral("Chart4"));
    EXPECT_EQ(chart->Parent(), r.Data);
    EXPECT_EQ(offered(chart), cubes);
    EXPECT_EQ(cross2->GetCellMemos(0)->ObjectCount(), 0);

    // With only its cube it draws nothing: it says so, and what to set.
    ASSERT_TRUE(inspector.SetPropertyValue(QStringLiteral("Cube"), QStringLiteral("Cube1")));
    const QString missing = QStringLiteral("Chart4 no tiene campos en filas ni en columnas: elíjalos en el editor del "
                                           "gráfico (doble clic sobre él).");
    EXPECT_EQ(chart->MissingForChart(), missing);
    const QImage drawn = page.grab().toImage();
    const QRect box = page.ObjectRect(chart).toRect().intersected(drawn.rect());
    int said = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            said += QColor(drawn.pixel(x, y)).red() > 100 && QColor(drawn.pixel(x, y)).green() < 60;
    EXPECT_GT(said, 50);
    const QString notice = missing + QStringLiteral(" El gráfico se imprime vacío.");
    ASSERT_TRUE(r.Report.Prepare());
    EXPECT_TRUE(r.Report.Notices().contains(notice)) << r.Report.Notices().join(QLatin1Char('\n')).toStdString();
    // The new table, without data, prints no box; Cross1, hidden as earlier versions saved
    // every table, prints its cells.
    ASSERT_TRUE(inspector.SetPropertyValue(QStringLiteral("Visible"), QStringLiteral("True")));
    inspector.SetObject(r.Cross);
    ASSERT_TRUE(inspector.SetPropertyValue(QStringLiteral("Visible"), QStringLiteral("False")));
    ASSERT_TRUE(r.Report.Prepare());
    for (int p = 0; p < r.Report.PreparedPages().Count(); ++p)
        for (const auto &o : r.Report.PreparedPages().GetPage(p).Objects)
            EXPECT_EQ(dynamic_cast<TtvxpCrossView *>(o.get()), nullptr) << o->Name().toStdString();
    EXPECT_NE(r.Find(0, QStringLiteral("c00")), nullptr);
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join(QLatin1Char('\n')).toStdString();

    // Saved, and printed by qvreport: the same notice, and the cells.
    const QString file = r.Sales.Dir.filePath(QStringLiteral("paleta.rp3"));
    ASSERT_TRUE(form.SaveTo(file));
    const QString pdf = r.Sales.Dir.filePath(QStringLiteral("paleta.pdf"));
    QProcess qvreport;
    qvreport.start(QStringLiteral(QVREPORT_EXE),
                   {QStringLiteral("--csv"), r.Sales.Dir.filePath(QStringLiteral("sales.csv")),
                    QStringLiteral("--rows"), QStringLiteral("Customer"), QStringLiteral("--measures"),
                    QStringLiteral("Amount:sum"), QStringLiteral("--template"), file, QStringLiteral("--pdf"), pdf});
    ASSERT_TRUE(qvreport.waitForFinished(120000));
    const QString stderrText = QString::fromUtf8(qvreport.readAllStandardError());
    ASSERT_EQ(qvreport.exitCode(), 0) << stderrText.toStdString();
    EXPECT_TRUE(stderrText.contains(QStringLiteral("aviso: ") + notice)) << stderrText.toStdString();
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("c00")));
}

// A table and a chart that read a report cube which does not open, or opens without their
// fields: the chart's box in the designer and the print's notices, here and through qvreport,
// say what is really missing; doing what they say opens the cube.
TEST(DesignerLinks, WhatATableAndAChartLackIsSaidAsItIs)
{
    FixedClock clock;
    SalesSlice sales(2, 2);
    const QString cubeFile = sales.Dir.filePath(QStringLiteral("sales.mdc"));
    sales.Cube.SaveToFile(cubeFile);
    const QString moved = sales.Dir.filePath(QStringLiteral("movido/sales.mdc"));
    const QString closed =
        QStringLiteral("El cubo Cube1 de %1 no está abierto: ponga True en su propiedad Active (con el "
                       "archivo del cubo en FileName).");
    const QString noFile = QStringLiteral("El cubo Cube1 de %1 tiene True en Active pero ningún archivo: escriba el "
                                          "archivo del cubo en su propiedad FileName.");
    const QString noFields = QStringLiteral("%1 no tiene campos en filas ni en columnas: elíjalos en el editor ");
    const struct {
        const char *Name;
        QString FileName; // set in the inspector, then Active True when asked
        bool Active;
        QString Chart, Table;         // what each lacks (the start of it)
        const char *Mend, *MendValue; // the property the advice names, and the value that opens the cube
    } cases[] = {
        {"stored closed", cubeFile, false, closed.arg(QStringLiteral("Chart1")), closed.arg(QStringLiteral("Cross1")),
         "Active", "True"},
        {"open without a file", QString(), true, noFile.arg(QStringLiteral("Chart1")),
         noFile.arg(QStringLiteral("Cross1")), "FileName", ""},
        {"open with its file moved", moved, true, QStringLiteral("El cubo Cube1 del reporte no se abrió: "),
         QStringLiteral("El cubo Cube1 del reporte no se abrió: "), "FileName", ""},
        {"open without fields", cubeFile, true, noFields.arg(QStringLiteral("Chart1")) + QStringLiteral("del gráfico"),
         noFields.arg(QStringLiteral("Cross1")) + QStringLiteral("de la tabla"), nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        CrossReport r;
        auto *cube = new TtvxpCube(r.Page);
        cube->SetName(QStringLiteral("Cube1"));
        auto *chart = new TtvxpChartView(r.Title);
        chart->SetName(QStringLiteral("Chart1"));
        chart->SetBounds(0, 0, 300, 40);
        r.Cross->SetCube(cube);
        chart->SetCube(cube);
        TrpxDesigner settings;
        TrpxDesignerForm form(r.Report, settings);
        TrpxObjectInspector &inspector = *form.Inspector();
        inspector.SetObject(cube);
        if (!c.FileName.isEmpty()) {
            ASSERT_TRUE(inspector.SetPropertyValue(QStringLiteral("FileName"), c.FileName));
        }
        if (c.Active) {
            ASSERT_TRUE(inspector.SetPropertyValue(QStringLiteral("Active"), QStringLiteral("True")));
        }
        // The chart's box and the print say it; the table's and the chart's cube fault once.
        EXPECT_TRUE(chart->MissingForChart().startsWith(c.Chart)) << chart->MissingForChart().toStdString();
        EXPECT_TRUE(r.Cross->MissingForTable().startsWith(c.Table)) << r.Cross->MissingForTable().toStdString();
        ASSERT_TRUE(r.Report.Prepare());
        QStringList notices = r.Report.Notices();
        const bool fault = c.FileName == moved;
        EXPECT_EQ(notices.size(), fault ? 1 : 2) << notices.join(QLatin1Char('\n')).toStdString();
        if (fault) {
            EXPECT_TRUE(notices.value(0).contains(moved)) << notices.value(0).toStdString();
            EXPECT_EQ(notices.value(0), chart->MissingForChart());
        } else {
            EXPECT_TRUE(notices.contains(chart->MissingForChart() + QStringLiteral(" El gráfico se imprime vacío.")));
            EXPECT_TRUE(notices.contains(r.Cross->MissingForTable() + QStringLiteral(" La tabla no se imprime.")));
        }

        // qvreport says the same of the saved template.
        const QString file = sales.Dir.filePath(QStringLiteral("falta.rp3"));
        const QString pdf = sales.Dir.filePath(QStringLiteral("falta.pdf"));
        ASSERT_TRUE(form.SaveTo(file));
        QProcess qvreport;
        qvreport.start(QStringLiteral(QVREPORT_EXE),
                       {QStringLiteral("--csv"), sales.Dir.filePath(QStringLiteral("sales.csv")),
                        QStringLiteral("--rows"), QStringLiteral("Customer"), QStringLiteral("--template"), file,
                        QStringLiteral("--pdf"), pdf});
        ASSERT_TRUE(qvreport.waitForFinished(120000));
        const QString said = QString::fromUtf8(qvreport.readAllStandardError());
        ASSERT_EQ(qvreport.exitCode(), 0) << said.toStdString();
        QStringList warned;
        for (const QString &line : said.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (line.startsWith(QStringLiteral("aviso: ")))
                warned << line.mid(7);
        warned.sort();
        notices.sort();
        EXPECT_EQ(warned, notices) << said.toStdString();

        // Doing what the advice says opens the cube; the objects then ask for their fields.
        if (!c.Mend)
            continue;
        const QString value = *c.MendValue ? QLatin1String(c.MendValue) : cubeFile;
        ASSERT_TRUE(inspector.SetPropertyValue(QLatin1String(c.Mend), value));
        EXPECT_TRUE(cube->Active());
        EXPECT_TRUE(chart->MissingForChart().startsWith(noFields.arg(QStringLiteral("Chart1"))))
            << chart->MissingForChart().toStdString();
        EXPECT_TRUE(r.Cross->MissingForTable().startsWith(noFields.arg(QStringLiteral("Cross1"))));
    }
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

TEST(DesignerLinks, ATemplateIsChosenButStaysWhereTheTableHasIt)
{
    CrossDesigner d(10, 10);
    ASSERT_NE(d.Cross, nullptr);
    TtvxpMemoView *cell = d.Cross->GetCellMemos(0);
    QTest::mouseClick(&d.Page, Qt::LeftButton, {}, d.CentreOf(cell));
    ASSERT_EQ(d.Page.Selected(), cell);
    EXPECT_EQ(d.Form.Inspector()->Object(), cell);
    EXPECT_TRUE(d.Listed().contains(QStringLiteral("Cross1Cell0_0: TtvxpMemoView"))) << d.Listed().join('|').toStdString();
    // Dragged or deleted, it stays: the table lays it out.
    const QRectF before = d.Page.ObjectRect(cell);
    d.Drag(d.CentreOf(cell), d.CentreOf(cell) + QPoint(30, 40));
    d.Page.grab();
    EXPECT_EQ(d.Page.ObjectRect(cell), before);
    QTest::keyClick(&d.Page, Qt::Key_Delete);
    EXPECT_EQ(d.Cross->CellMemoCount(), 1);
    EXPECT_EQ(d.Page.Selected(), cell);
    // The table's margin still takes the cross-tab, which moves.
    QTest::mouseClick(&d.Page, Qt::LeftButton, {}, d.At(12, 12));
    EXPECT_EQ(d.Page.Selected(), d.Cross);
    d.Drag(d.At(12, 12), d.At(22, 32));
    EXPECT_EQ(d.Cross->Left(), 20);
    EXPECT_EQ(d.Cross->Top(), 30);
    // Chosen in the inspector's list, a template is selected on the page.
    d.Page.grab();
    auto *list = d.Form.Inspector()->findChild<QComboBox *>(QString(), Qt::FindDirectChildrenOnly);
    const int index = list->findText(QStringLiteral("Cross1Corner1: TtvxpMemoView"));
    ASSERT_GE(index, 0) << d.Listed().join('|').toStdString();
    emit list->activated(index);
    EXPECT_EQ(d.Page.Selected(), d.Cross->GetCornerMemos(1));
}

TEST(DesignerLinks, AMemoMovedOntoTheCrossTabJoinsTheTemplateUnderTheMouse)
{
    CrossDesigner d(10, 10);
    ASSERT_NE(d.Cross, nullptr);
    d.Form.InsertClick(QStringLiteral("TrpxMemoView"));
    QTest::mouseClick(&d.Page, Qt::LeftButton, {}, d.At(400, 40));
    auto *memo = dynamic_cast<TrpxMemoView *>(d.Page.Selected());
    ASSERT_NE(memo, nullptr);
    ASSERT_EQ(memo->Parent(), d.Band);
    // Taken by its middle to the middle of the data cell: its corner is then outside the
    // cell, but the cell under the mouse takes it.
    TtvxpMemoView *cell = d.Cross->GetCellMemos(0);
    d.Drag(d.CentreOf(memo), d.CentreOf(cell));
    ASSERT_EQ(memo->Parent(), cell);
    EXPECT_EQ(memo->Name(), QStringLiteral("Cross1Object1"));
    EXPECT_EQ(d.Page.Selected(), memo);
    d.Page.grab();
    EXPECT_TRUE(d.Page.ObjectRect(cell).contains(d.Page.ObjectRect(memo).topLeft()));
    EXPECT_TRUE(d.Listed().contains(QStringLiteral("Cross1Object1: TrpxMemoView"))) << d.Listed().join('|').toStdString();
    // Inside the template it is sized with its handles and stays within the template.
    memo->SetBounds(0, 0, 30, 10);
    d.Page.grab();
    const QPoint corner = d.Page.ObjectRect(memo).bottomRight().toPoint();
    d.Drag(corner, corner + QPoint(10, 4));
    EXPECT_EQ(memo->Width(), 40);
    EXPECT_EQ(memo->Height(), 14);
    d.Drag(d.CentreOf(memo), d.CentreOf(memo) + QPoint(200, 0));
    d.Page.grab();
    EXPECT_EQ(memo->Parent(), cell);
    EXPECT_EQ(memo->Left() + memo->Width(), cell->Width());
    // A double click edits its text, not the cross-tab.
    QStringList opened;
    SetModalHook([&opened](QDialog *ADialog) {
        opened << QLatin1String(ADialog->metaObject()->className());
        return int(QDialog::Rejected);
    });
    QTest::mouseDClick(&d.Page, Qt::LeftButton, {}, d.CentreOf(memo));
    SetModalHook(nullptr);
    EXPECT_EQ(opened, QStringList{QStringLiteral("QInputDialog")});
    EXPECT_EQ(d.Page.Selected(), memo);
    // Deleted, it leaves its template, the page and the inspector.
    QTest::keyClick(&d.Page, Qt::Key_Delete);
    EXPECT_EQ(cell->ObjectCount(), 0);
    EXPECT_EQ(d.Page.Selected(), nullptr);
    EXPECT_EQ(d.Form.Inspector()->Object(), nullptr);
    EXPECT_FALSE(d.Listed().contains(QStringLiteral("Cross1Object1: TrpxMemoView")));
    d.Page.grab();
}

// Template memos of a cross-tab on a report cube, chosen with the mouse, restyled and
// given before-print procedures in the inspector, saved, opened again and printed.
TEST(DesignerTemplate, TemplateMemosStyledAndScriptedInTheDesignerPrintSo)
{
    // The year is a text: the editor's first layout makes the amount the one measure.
    SalesSlice sales(QByteArray("Customer:string,Year:string,Amount:float\n"
                                "c00,2020,22\nc00,2021,42\nc01,2020,2022\nc01,2021,2042\nc02,2020,4022\nc02,2021,4042\n"));
    const QString cubeFile = sales.Dir.filePath(QStringLiteral("sales.mdc"));
    sales.Cube.SaveToFile(cubeFile);
    const QString file = sales.Dir.filePath(QStringLiteral("estilo.rp3"));
    {
        CrossDesigner d(0, 0);
        ASSERT_NE(d.Cross, nullptr);
        TrpxObjectInspector &inspector = *d.Form.Inspector();
        // A report cube from the palette's group, reading the cube file.
        auto *group = d.Form.Palette()->findChild<QToolButton *>(QStringLiteral("Tavren 2"));
        ASSERT_NE(group, nullptr);
        group->menu()->findChild<QAction *>(QStringLiteral("TtvxpCube"))->trigger();
        QTest::mouseClick(&d.Page, Qt::LeftButton, {}, d.At(500, 60));
        ASSERT_EQ(d.Page.Selected()->Name(), QStringLiteral("Cube1"));
        ASSERT_TRUE(inspector.SetPropertyValue(QStringLiteral("FileName"), cubeFile));
        ASSERT_TRUE(inspector.SetPropertyValue(QStringLiteral("Active"), QStringLiteral("True")));
        // The cross-tab on it, laid out in its editor.
        QTest::mouseClick(&d.Page, Qt::LeftButton, {}, d.At(5, 5));
        ASSERT_EQ(d.Page.Selected(), d.Cross);
        ASSERT_TRUE(inspector.SetPropertyValue(QStringLiteral("Cube"), QStringLiteral("Cube1")));
        TtvxpCrossView *cross = d.Cross;
        SetModalHook([cross](QDialog *ADialog) {
            if (!dynamic_cast<TtvxpCrossEditorForm *>(ADialog))
                return int(QDialog::Rejected);
            SalesSlice::LayOut(*cross->OwnSlice(), {"Customer"}, {"Year"}, {}, QStringLiteral("cols"));
            return int(QDialog::Accepted);
        });
        QTest::mouseDClick(&d.Page, Qt::LeftButton, {}, d.At(5, 5));
        SetModalHook(nullptr);
        ASSERT_EQ(cross->ColumnMemoCount(), 1);
        ASSERT_EQ(cross->OwnSlice()->MeasuresContainer()->Count(), 1);
        d.Page.grab();

        // The data cell's template and the column header's, each clicked on the page; their
        // colours as the inspector writes them (blue, green, red): yellow and light blue.
        const struct {
            TtvxpMemoView *Template;
            const char *Name, *Color, *Procedure;
        } styled[] = {{cross->GetCellMemos(0), "Cross1Cell0_0", "65535", "CeldaAntesDeImprimir"},
                      {cross->GetColumnMemos(0), "Cross1Column0", "16760960", "ColumnaAntesDeImprimir"}};
        for (const auto &t : styled) {
            QTest::mouseClick(&d.Page, Qt::LeftButton, {}, d.CentreOf(t.Template));
            ASSERT_EQ(inspector.Object(), t.Template) << t.Name;
            EXPECT_EQ(t.Template->Name(), QLatin1String(t.Name));
            ASSERT_TRUE(inspector.SetPropertyValue(QStringLiteral("Color"), QLatin1String(t.Color)));
            ASSERT_TRUE(inspector.SetPropertyValue(QStringLiteral("OnBeforePrint"), QLatin1String(t.Procedure)));
        }
        ASSERT_TRUE(inspector.SetPropertyValue(QStringLiteral("Font.Style"), QStringLiteral("1")));
        d.Form.ScriptEdit()->setPlainText(QStringLiteral(
            "procedure CeldaAntesDeImprimir(Sender: TrpxComponent);\n"
            "begin\n  TrpxMemoView(Sender).Text := '*' + TrpxMemoView(Sender).Text;\nend;\n"
            "procedure ColumnaAntesDeImprimir(Sender: TrpxComponent);\n"
            "begin\n  TrpxMemoView(Sender).Text := 'Año ' + TrpxMemoView(Sender).Text;\nend;\n"));
        EXPECT_TRUE(d.Form.windowTitle().endsWith(QLatin1Char('*')));
        ASSERT_TRUE(d.Form.SaveTo(file));
        EXPECT_FALSE(d.Form.windowTitle().endsWith(QLatin1Char('*')));
    }

    // Opened again in the designer: the templates show their looks and procedures.
    TrpxReport report;
    TrpxDesigner settings;
    TrpxDesignerForm form(report, settings);
    OpenFileAnswer dialogs(file);
    form.OpenClick();
    TrpxDesignerPage &page = *form.DesignPage(0);
    page.grab();
    auto *cross = dynamic_cast<TtvxpCrossView *>(report.FindObject(QStringLiteral("Cross1")));
    ASSERT_NE(cross, nullptr);
    TrpxObjectInspector &inspector = *form.Inspector();
    auto shown = [&inspector](const char *AName) {
        const int row = inspector.RowOf(QLatin1String(AName));
        return row < 0 ? QString() : inspector.Table()->item(row, 1)->text();
    };
    QTest::mouseClick(&page, Qt::LeftButton, {}, page.ObjectRect(cross->GetCellMemos(0)).center().toPoint());
    ASSERT_EQ(inspector.Object(), cross->GetCellMemos(0));
    EXPECT_EQ(shown("Color"), QStringLiteral("65535"));
    EXPECT_EQ(shown("OnBeforePrint"), QStringLiteral("CeldaAntesDeImprimir"));
    QTest::mouseClick(&page, Qt::LeftButton, {}, page.ObjectRect(cross->GetColumnMemos(0)).center().toPoint());
    ASSERT_EQ(inspector.Object(), cross->GetColumnMemos(0));
    EXPECT_EQ(shown("Color"), QStringLiteral("16760960"));
    EXPECT_EQ(shown("Font.Style"), QStringLiteral("1"));
    EXPECT_EQ(shown("OnBeforePrint"), QStringLiteral("ColumnaAntesDeImprimir"));

    // Printed: the data cells and the column headers ran their procedures and show their
    // templates' fill; the totals keep theirs.
    ASSERT_TRUE(report.Prepare());
    const QString pdf = sales.Dir.filePath(QStringLiteral("estilo.pdf"));
    rpxExportToPdf(report, pdf, {});
    const QString text = pdfText(pdf);
    const QImage printed = pdfPage(pdf);
    ASSERT_FALSE(printed.isNull());
    const double margin = 10 * rpxUnitsPerMm;
    // The fill where no text is: a little inside the memo's top-left corner.
    auto fillOf = [&](const TrpxMemoView *AMemo) {
        return printed.pixelColor(QPointF(margin + AMemo->Left() + 4, margin + AMemo->Top() + 3).toPoint());
    };
    TtvxSlice &slice = *cross->OwnSlice();
    int cells = 0, totals = 0;
    for (int r = 0; r < slice.RowCount(); ++r)
        for (int c = 0; c < slice.ColCount(); ++c) {
            TtvxMeasureCell value;
            slice.GetMeasureCell(c, r, value);
            const bool total = value.IsTotal || value.IsGrandTotal;
            const QString marked = QLatin1Char('*') + value.StrValue;
            const TrpxMemoView *memo = findPrinted(report, 0, total ? value.StrValue : marked);
            ASSERT_NE(memo, nullptr) << marked.toStdString() << "\n" << text.toStdString();
            EXPECT_EQ(text.contains(marked), !total) << marked.toStdString() << "\n" << text.toStdString();
            EXPECT_EQ(fillOf(memo), total ? QColor(Qt::white) : QColor(Qt::yellow)) << marked.toStdString();
            ++(total ? totals : cells);
        }
    EXPECT_EQ(cells, 6);
    EXPECT_GT(totals, 0);
    for (const char *year : {"2020", "2021"}) {
        const QString header = QStringLiteral("Año ") + QLatin1String(year);
        EXPECT_TRUE(text.contains(header)) << text.toStdString();
        const TrpxMemoView *memo = findPrinted(report, 0, header);
        ASSERT_NE(memo, nullptr) << year;
        EXPECT_TRUE(memo->Font().Style() & fsBold);
        EXPECT_EQ(fillOf(memo), QColor(0x80, 0xC0, 0xFF)) << year;
    }
}

// The designer opened from the preview, on a template printed just before from the grid:
// the print left the templates as designed, and a template with a gradient (a corner in
// the grid's look) is drawn in the cross-tab as the others are.
TEST(DesignerTemplate, AfterPrintingTheTemplatesAreDrawnInTheCrossTab)
{
    SalesSlice sales(3, 4);
    sales.Layout({"Customer"}, {"Year"}, {"Amount"}, QStringLiteral("cols"));
    TToolProviders providers(&sales.Slice);
    TrpxReport report;
    report.LoadFromFile(QStringLiteral(QUELVA_SOURCE_DIR "/resources/Reportes/RepGrid.rp3"));
    report.SetVariable(QStringLiteral("CUBO"), QStringLiteral("'sales'"));
    ASSERT_TRUE(report.Prepare());
    auto *cross = dynamic_cast<TtvxpCrossView *>(report.FindObject(QStringLiteral("Cross1")));
    ASSERT_NE(cross, nullptr);
    TtvxpMemoView *gradient = cross->GetCornerMemos(1);
    ASSERT_EQ(gradient->GradientDirection(), tgdNone);
    gradient->SetColor(0xE0B080);
    gradient->SetGradientDirection(tgdVertical);
    gradient->SetGradientColor(0x80C0FF);
    TrpxDesigner settings;
    TrpxDesignerForm form(report, settings);
    TrpxDesignerPage &page = *form.DesignPage(0);
    page.grab();
    const QImage shown = page.grab().toImage();
    const QRectF box = page.ObjectRect(cross);
    for (const TtvxpMemoView *memo : {cross->GetCornerMemos(1), cross->GetCellMemos(0)}) {
        const QRectF at = page.ObjectRect(memo);
        EXPECT_TRUE(box.contains(at)) << memo->Name().toStdString();
        // Its frame where the page shows it (a line within a pixel of its top edge).
        int dark = 0;
        for (int dy = -1; dy <= 1; ++dy)
            dark += shown.pixelColor(int(at.center().x()), int(at.top()) + dy).lightness() < 64;
        EXPECT_GT(dark, 0) << memo->Name().toStdString();
    }
    // The gradient's own fill, inside the corner.
    const QRectF corner = page.ObjectRect(cross->GetCornerMemos(1));
    EXPECT_NE(shown.pixelColor(QPointF(corner.right() - 4, corner.bottom() - 3).toPoint()), QColor(Qt::white));
}
