// The print commands over the report layer: the grid, the chart and both through
// the shipped templates, shown in the preview, exported to PDF and read back by
// poppler's tools.
#include "app/AppServices.h"
#include "app/Form1Reports.h"
#include "app/MainWindow.h"
#include "app/ReportPreviewView.h"

#include "report/tvxpChartEditor.h"
#include "report/tvxpCrossEditor.h"
#include "report/tvxpRegistration.h"

#include "slice/tvxSlice.h"

#include "platform/report/Band.h"
#include "platform/report/DesignerPage.h"
#include "platform/report/MemoView.h"
#include "platform/report/ObjectInspector.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPage.h"
#include "platform/widgets/Dialogs.h"

#include "AppTestSupport.h"
#include "ScriptedUi.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Waits up to 60 seconds for the program. It returns its standard output as UTF-8 only when the
// exit code is 0, otherwise an empty string, so a failed tool makes every contains check after it
// fail.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

// Each test prints from copies of the shipped templates placed in the home folder's Reportes.
// Changes made by one test never touch the source files.
class PrintCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(home.Path()).mkpath(QStringLiteral("Reportes")));
        // Copies RepGrid, RepGrafica and RepGridGrafica. The print commands and changeTemplate
        // read them from this folder.
        for (const char *name : {"RepGrid.rp3", "RepGrafica.rp3", "RepGridGrafica.rp3"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(QUELVA_SOURCE_DIR "/resources/Reportes/") + QLatin1String(name),
                                    home.Path() + QStringLiteral("/Reportes/") + QLatin1String(name)));
    }
    // A cube of three customers and their sales, laid out with the customers on the rows.
    void openCube(TAppServices &form)
    {
        // The query reads only RDB$DATABASE, so an ERP shell database is enough to run it.
        form.State().IBDatabase2.DatabaseName = CreateErpShell(dir.filePath(QStringLiteral("empresa.fdb")));
        form.State().IBDatabase2.SetLoginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        form.State().IBDatabase2.Open();
        // Three rows with IMPORTE 1250.5, 310 and 77.25, which sum to 1637.75. The tests look for
        // that total as "1,637.75". The last argument sets CUBO to "Módulo de Ventas", the title
        // the tests expect in every print.
        form.Cubes().LoadQueryCube(QStringLiteral("SELECT 'Cañón' AS CLIENTE, 1250.5 AS IMPORTE FROM RDB$DATABASE "
                                                  "UNION ALL SELECT 'Ñandú', 310 FROM RDB$DATABASE "
                                                  "UNION ALL SELECT 'Zorzal', 77.25 FROM RDB$DATABASE"),
                                   nullptr, [&] { form.State().CUBO = QStringLiteral("Módulo de Ventas"); });
        TtvxSlice &slice = form.State().tvSlice1;
        // The layout changes are made between BeginUpdate and EndUpdate. CLIENTE goes on the rows
        // at position 0, IMPORTE becomes a summed measure, and the measures field goes on the
        // columns.
        slice.BeginUpdate();
        slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("CLIENTE")), 0);
        slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("IMPORTE")),
                                              QStringLiteral("IMPORTE"), af_Sum);
        slice.XAxisContainer()->InsertMeasuresFieldAtPos(0);
        slice.EndUpdate();
    }
    // Reads the template of that name from the program's report folder, changes it and saves it there.
    void changeTemplate(const char *name, const std::function<void(TrpxReport &)> &change)
    {
        // The report objects are registered before LoadFromFile reads the template.
        tvxpRegisterReportObjects();
        // The change is written back over the home folder's copy, so the next print command uses
        // the changed template.
        const QString file = home.Path() + QStringLiteral("/Reportes/") + QLatin1String(name);
        TrpxReport report;
        report.LoadFromFile(file);
        change(report);
        report.SaveToFile(file);
    }
    // Prints through a tool button and exports the preview to a PDF; its text.
    QString printToPdf(TMainWindow &window, const QString &button, const QString &pdf, int *pages)
    {
        // The handler is registered before the trigger and runs once the preview named rpxPreview
        // is shown. It records the prepared page count, queues the PDF name for the export's file
        // prompt, exports, and then closes.
        ui.OnForm<TReportPreview>(QStringLiteral("rpxPreview"), [&](TReportPreview &preview) {
            *pages = preview.Report().PreparedPages().Count();
            ui.Files.push_back(pdf);
            ui.Press([&] { preview.ExportPdfClick(); });
            ui.Press([&] { preview.CloseClick(); });
        });
        // Triggering the action runs the print command. The handler above runs during this call,
        // so the PDF exists once it returns.
        window.Action(button)->trigger();
        // -layout keeps the columns of the cross-tab on one line, and "-" sends the text to
        // standard output.
        return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    }
    // The same from a main window that opened the cube, into the PDF named so in the test's folder.
    QString printFromMainWindow(const QString &button, const QString &pdfName, int *pages)
    {
        // The form and window are local, so each call prints from a newly opened cube.
        TAppServices form(ui);
        TMainWindow window(form);
        openCube(form);
        return printToPdf(window, button, dir.filePath(pdfName), pages);
    }

    QTemporaryDir dir;
    TEmptyHome home;
    TScriptedUi ui;
};

} // namespace

TEST_F(PrintCommands, EachButtonPrintsItsTemplateToPdf)
{
    TAppServices form(ui);
    TMainWindow window(form);
    openCube(form);
    // Each case pairs a toolbar button with texts its PDF must hold and its page count. The
    // chart's case expects IMPORTE but no customer names.
    const struct {
        const char *Button;
        QStringList Texts;
        int Pages;
    } cases[] = {
        {"ToolButton1", {"Cañón", "Ñandú", "Zorzal", "1,637.75", "Página 1 de 1"}, 1},
        {"ToolButton4", {"IMPORTE", "Página 1 de 1"}, 1},
        {"ToolButton6", {"Cañón", "1,637.75", "IMPORTE", "Página 1 de 1"}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Button);
        // Each button writes its own PDF in the test's folder, named after the button.
        const QString pdf = dir.filePath(QLatin1String(c.Button) + QStringLiteral(".pdf"));
        int pages = 0;
        const QString text = printToPdf(window, QString::fromLatin1(c.Button), pdf, &pages);
        EXPECT_EQ(pages, c.Pages);
        EXPECT_TRUE(text.contains(QStringLiteral("Módulo de Ventas"))) << text.toStdString();
        for (const QString &t : c.Texts)
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
        // The document's metadata names the subject.
        const QString meta = run(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), pdf});
        // pdfinfo -meta prints the document's metadata stream, which must hold the subject
        // "Análisis OLAP".
        EXPECT_TRUE(meta.contains(QStringLiteral("Análisis OLAP"))) << meta.toStdString();
    }
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(PrintCommands, ATemplateTheReportLayerCannotReadIsAnError)
{
    TAppServices form(ui);
    TMainWindow window(form);
    openCube(form);
    QFile broken(home.Path() + QStringLiteral("/Reportes/RepGrafica.rp3"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The template is replaced by a report whose only object has a class the report layer does not
    // know.
    broken.write("<report version=\"1\"><object class=\"Desconocida\"/></report>");
    broken.close();
    window.Action(QStringLiteral("ToolButton4"))->trigger();
    // Exactly one error message is shown, and FormsShown stays empty, so no preview was opened.
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Type, mtError);
    EXPECT_TRUE(ui.FormsShown.empty());
}

TEST_F(PrintCommands, ATemplatesScriptRunsWhenItPrints)
{
    // The grid template with a summary whose script counts the cells the cross-tab printed.
    changeTemplate("RepGrid.rp3", [](TrpxReport &report) {
        // Adds a summary band to Page1 with a memo named Celdas, whose OnBeforePrint runs the
        // script's Contar. Contar writes (RowIndex + 1) * (ColumnIndex + 1).
        auto *page = dynamic_cast<TrpxReportPage *>(report.FindObject(QStringLiteral("Page1")));
        ASSERT_NE(page, nullptr);
        auto *summary = new TrpxBand(page, bkReportSummary);
        summary->SetName(QStringLiteral("Resumen1"));
        summary->SetHeight(24);
        auto *memo = new TrpxMemoView(summary);
        memo->SetName(QStringLiteral("Celdas"));
        memo->SetBounds(0, 0, 300, 20);
        memo->SetOnBeforePrint(QStringLiteral("Contar"));
        report.SetScriptText(QStringLiteral("procedure Contar(Sender: Variant);\n"
                                            "begin\n"
                                            "  Celdas.Text := 'Celdas: ' + IntToStr((RowIndex + 1) * (ColumnIndex + 1));\n"
                                            "end;\n"));
    });
    TAppServices form(ui);
    TMainWindow window(form);
    openCube(form);
    int pages = 0;
    const QString text = printToPdf(window, QStringLiteral("ToolButton1"), dir.filePath(QStringLiteral("script.pdf")),
                                    &pages);
    // The last cell printed is the last of the slice: four rows (the grand total and three customers).
    const int cells = form.State().tvSlice1.RowCount() * form.State().tvSlice1.ColCount();
    // The summary prints after the whole cross-tab, when the indices are those of the last cell:
    // RowCount - 1 and ColCount - 1. Contar's product therefore equals RowCount * ColCount.
    EXPECT_EQ(form.State().tvSlice1.RowCount(), 4);
    EXPECT_TRUE(text.contains(QStringLiteral("Celdas: %1").arg(cells))) << text.toStdString();
    // A customer's name still prints, so the added band left the cross-tab in place.
    EXPECT_TRUE(text.contains(QStringLiteral("Ñandú"))) << text.toStdString();
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(PrintCommands, AReportChangedInItsEditorPrintsTheChange)
{
    TAppServices form(ui);
    TMainWindow window(form);
    openCube(form);
    const QString pdf = dir.filePath(QStringLiteral("editado.pdf"));
    QStringList editors;
    ui.OnForm<TReportPreview>(QStringLiteral("rpxPreview"), [&](TReportPreview &preview) {
        // The grid template offers a single editable object, the cross-tab.
        const std::vector<TrpxComponent *> objects = preview.EditableObjects();
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0]->ClassName(), QStringLiteral("TtvxpCrossView"));
        // The user leaves out the row headers in the cross-tab's editor and takes OK.
        SetModalHook([&](QDialog *d) -> int {
            // While the hook is set, it answers each modal dialog instead of a user. Any dialog
            // other than the cross-tab's editor is rejected and recorded as an empty string, which
            // the check on editors then catches.
            auto *editor = dynamic_cast<TtvxpCrossEditorForm *>(d);
            editors << (editor ? QStringLiteral("cross") : QString());
            if (!editor)
                return QDialog::Rejected;
            EXPECT_TRUE(editor->RowHeaderCB->isChecked());
            editor->RowHeaderCB->setChecked(false);
            return QDialog::Accepted;
        });
        // EditClick is expected to return true when the editor is accepted.
        // ThePreviewOpensTheEditorOfEitherObject expects false when it is rejected.
        ui.Press([&] { EXPECT_TRUE(preview.EditClick(objects[0])); });
        // The hook is removed before the export, so the export's own dialogs are not answered by
        // it.
        SetModalHook(nullptr);
        ui.Files.push_back(pdf);
        ui.Press([&] { preview.ExportPdfClick(); });
        ui.Press([&] { preview.CloseClick(); });
    });
    window.Action(QStringLiteral("ToolButton1"))->trigger();
    EXPECT_EQ(editors, QStringList{QStringLiteral("cross")});
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The customers were the row headers; the amounts and their total still print.
    EXPECT_FALSE(text.contains(QStringLiteral("Ñandú"))) << text.toStdString();
    // Once the row headers are left out, no customer name prints. The cell amount 1,250.50 and the
    // total 1,637.75 still appear.
    for (const QString &t : {QStringLiteral("1,250.50"), QStringLiteral("1,637.75")})
        EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(PrintCommands, TheEditButtonOpensTheDesignerOnTheTemplate)
{
    TAppServices form(ui);
    TMainWindow window(form);
    openCube(form);
    const QString pdf = dir.filePath(QStringLiteral("disenado.pdf"));
    QStringList pages;
    ui.OnForm<TReportPreview>(QStringLiteral("rpxPreview"), [&](TReportPreview &preview) {
        // The user retitles the header memo in the designer's inspector and closes it.
        SetModalHook([&](QDialog *d) -> int {
            // Records the designer's page tabs, then selects the memo named Cubo in the inspector
            // and gives it new text. The text keeps the [CUBO] variable.
            auto *designer = dynamic_cast<TrpxDesignerForm *>(d);
            if (!designer)
                return QDialog::Rejected;
            for (int i = 0; i < designer->PageCount(); ++i)
                pages << designer->Tabs()->tabText(i);
            TrpxObjectInspector &inspector = *designer->Inspector();
            inspector.SetObject(designer->Report().FindObject(QStringLiteral("Cubo")));
            EXPECT_TRUE(inspector.SetPropertyValue(QStringLiteral("Text"), QStringLiteral("Diseñado: [CUBO]")));
            return QDialog::Accepted;
        });
        // DesignClick is expected to return true after the designer is accepted.
        ui.Press([&] { EXPECT_TRUE(preview.DesignClick()); });
        SetModalHook(nullptr);
        ui.Files.push_back(pdf);
        ui.Press([&] { preview.ExportPdfClick(); });
        ui.Press([&] { preview.CloseClick(); });
    });
    window.Action(QStringLiteral("ToolButton1"))->trigger();
    EXPECT_EQ(pages, QStringList{QStringLiteral("Page1")});
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // [CUBO] is printed as the cube's name, so the PDF holds "Diseñado: " followed by "Módulo de
    // Ventas".
    EXPECT_TRUE(text.contains(QStringLiteral("Diseñado: ") + form.State().CUBO)) << text.toStdString();
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(PrintCommands, APreviewThenTheDesignerSavesTheTemplateAsDesigned)
{
    // The template whose script writes its Senders into two memos, in the chart button's place.
    // The chart's settings carry the time they were written.
    const TDemoClock clock;
    // The clock is created before anything is saved and lives to the end of the test. Both byte
    // images compared at the end are written while it is alive.
    TAppServices form(ui);
    TMainWindow window(form);
    openCube(form);
    const QString file = home.Path() + QStringLiteral("/Reportes/RepGrafica.rp3");
    QByteArray designed;
    {
        // The fixture report is written over the chart template, so ToolButton4 prints it.
        TrpxReport report;
        report.LoadFromFile(QStringLiteral(QUELVA_SOURCE_DIR "/tests/report/fixtures/script_sender.rp3"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(report.SaveToBytes());
        // As the preview holds it: the print command names the cube.
        report.SetVariable(QStringLiteral("CUBO"), QLatin1Char('\'') + form.State().CUBO + QLatin1Char('\''));
        // designed is the expected save: the same report with CUBO set to the cube's name in
        // single quotes, as the print command hands it to the preview.
        designed = report.SaveToBytes();
    }
    const QString saved = dir.filePath(QStringLiteral("guardado.rp3"));
    QStringList printed;
    ui.OnForm<TReportPreview>(QStringLiteral("rpxPreview"), [&](TReportPreview &preview) {
        // Collects the texts of the memos on the first prepared page, where the script wrote each
        // Sender.
        for (const auto &o : preview.Report().PreparedPages().GetPage(0).Objects)
            if (auto *memo = dynamic_cast<TrpxMemoView *>(o.get()))
                printed << memo->Text();
        // "Diseñar", then "Guardar" in the designer.
        SetModalHook([&](QDialog *d) -> int {
            auto *designer = dynamic_cast<TrpxDesignerForm *>(d);
            // The designer's save goes to a file in the test's folder. The home copy of the
            // template is left as written above.
            EXPECT_TRUE(designer && designer->SaveTo(saved));
            return QDialog::Accepted;
        });
        ui.Press([&] { preview.DesignClick(); });
        SetModalHook(nullptr);
        ui.Press([&] { preview.CloseClick(); });
    });
    window.Action(QStringLiteral("ToolButton4"))->trigger();
    EXPECT_TRUE(printed.contains(QStringLiteral("Nombre: MemoDelTitulo"))) << printed.join('|').toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Sender es el Chart del objeto"))) << printed.join('|').toStdString();
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The designer's save must match, byte for byte, the report the preview held.
    EXPECT_EQ(f.readAll(), designed);
    EXPECT_TRUE(ui.Messages.empty());
}

// A new user's copy of the grid's template: "Editar..." in the preview, a memo from the palette,
// "Guardar como..." Copia.rp3, "Cerrar"; "Editar..." again shows and saves the copy. The shipped
// template keeps its bytes, and the toolbar prints it as before.
TEST_F(PrintCommands, TheDesignerSavesTheCopyTheUserSavedAndTheShippedTemplateStays)
{
    TAppServices form(ui);
    TMainWindow window(form);
    openCube(form);
    TDialogsThroughPort dialogs(ui);
    const QString shipped = home.Path() + QStringLiteral("/Reportes/RepGrid.rp3");
    const QString copy = dir.filePath(QStringLiteral("Copia.rp3"));
    // Reads a whole file. It gives an empty array when the file cannot be opened.
    auto bytesOf = [](const QString &AFile) {
        QFile f(AFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray shippedBytes = bytesOf(shipped);
    QStringList titles, memos;
    // Each showing of the designer: a memo from the palette, the toolbar's command, "Cerrar".
    auto design = [&](const QString &ACommand) {
        // ACommand is captured by value because design returns before the hook runs, while the
        // parameter it was called with no longer exists.
        SetModalHook([&, ACommand](QDialog *d) -> int {
            auto *designer = dynamic_cast<TrpxDesignerForm *>(d);
            if (!designer)
                return QDialog::Rejected;
            titles << designer->windowTitle();
            TrpxDesignerPage *page = designer->DesignPage(0);
            // The memo is taken from the palette, then placed by a click 10 units right and 2 down
            // from the top-left of the page footer's band area. The footer is the last band of the
            // first page.
            designer->InsertClick(QStringLiteral("TrpxMemoView"));
            // Left of the page number, in the page footer, as high as the band leaves room for.
            const TrpxBand *footer = designer->Report().Pages()[0]->Bands().back();
            QTest::mouseClick(page, Qt::LeftButton, {}, (page->BandArea(footer).topLeft() + QPointF(10, 2)).toPoint());
            memos << page->Selected()->Name();
            EXPECT_TRUE(designer->Inspector()->SetPropertyValue(QStringLiteral("Height"), QStringLiteral("16")));
            // Triggers each action on any designer toolbar whose text is ACommand, "Guardar
            // como..." or "Guardar".
            for (const QToolBar *bar : designer->findChildren<QToolBar *>())
                for (QAction *a : bar->actions())
                    if (a->text() == ACommand)
                        a->trigger();
            // The title is recorded again after the command, so a save as shows its new file name.
            titles << designer->windowTitle();
            for (QPushButton *b : designer->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("Cerrar"))
                    b->click();
            // "Cerrar" ends the designer, and its result is the hook's answer.
            return designer->result();
        });
    };
    ui.OnForm<TReportPreview>(QStringLiteral("rpxPreview"), [&](TReportPreview &preview) {
        // Builds the preview's window, so its "Editar..." button can be clicked as a user would.
        // The view is destroyed when the handler returns.
        std::unique_ptr<TFormView> view = MakeReportPreviewView(preview, ui, nullptr);
        QPushButton *edit = nullptr;
        for (QPushButton *b : view->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("Editar..."))
                edit = b;
        ASSERT_NE(edit, nullptr);
        // Only "Guardar como..." asks for a file name, so one name is queued. The second showing
        // saves to the copy without asking.
        ui.Files.push_back(copy);
        design(QStringLiteral("Guardar como..."));
        edit->click();
        // The hook must be set again before each click, because each call to design replaces it
        // with a different command.
        design(QStringLiteral("Guardar"));
        edit->click();
        SetModalHook(nullptr);
        ui.Press([&] { preview.CloseClick(); });
    });
    window.Action(QStringLiteral("ToolButton1"))->trigger();
    const QString designer = QStringLiteral("Diseñador de reportes - ");
    // There are two titles per showing, before and after the command. Only the first showing
    // begins on the shipped file.
    EXPECT_EQ(titles, (QStringList{designer + shipped, designer + copy, designer + copy, designer + copy}));
    EXPECT_EQ(bytesOf(shipped), shippedBytes);
    TrpxReport saved;
    saved.LoadFromFile(copy);
    // Both memos, one from each showing, must be found in the saved copy.
    ASSERT_EQ(memos.size(), 2);
    for (const QString &memo : memos)
        EXPECT_NE(saved.FindObject(memo), nullptr) << memo.toStdString();
    // The toolbar prints the shipped template, without the copy's memos.
    ui.OnForm<TReportPreview>(QStringLiteral("rpxPreview"), [&](TReportPreview &preview) {
        // A second handler answers the second print. The preview loads the shipped file, which has
        // neither added memo.
        EXPECT_EQ(preview.Report().FileName(), shipped);
        EXPECT_EQ(preview.Report().FindObject(memos[0]), nullptr);
        ui.Press([&] { preview.CloseClick(); });
    });
    window.Action(QStringLiteral("ToolButton1"))->trigger();
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(PrintCommands, WhatThePrintLeftOutIsSaid)
{
    // The chart template's memo names a procedure its report has no script for.
    changeTemplate("RepGrafica.rp3", [](TrpxReport &report) {
        // The memo names a procedure Titulo that the report's script does not define. The print
        // goes ahead and shows a single warning.
        auto *memo = dynamic_cast<TrpxMemoView *>(report.FindObject(QStringLiteral("Cubo")));
        ASSERT_NE(memo, nullptr);
        memo->SetOnBeforePrint(QStringLiteral("Titulo"));
    });
    int pages = 0;
    const QString text = printFromMainWindow(QStringLiteral("ToolButton4"), QStringLiteral("aviso.pdf"), &pages);
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Módulo de Ventas"))) << text.toStdString();
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Type, mtWarning);
    EXPECT_EQ(ui.Messages[0].Text, QStringLiteral("Cubo nombra en OnBeforePrint el procedimiento Titulo, que el "
                                                  "script del reporte no tiene: se imprime sin él."));
}

TEST_F(PrintCommands, WhatThePaperCannotHoldIsSaidAndTheRestPrints)
{
    // The grid template designed on A4 with its date not following the paper's right edge,
    // printed on A5: the date lies past the paper.
    changeTemplate("RepGrid.rp3", [](TrpxReport &report) {
        // Fecha is anchored only on the left and the paper becomes 148 by 210. Left 560 plus Width
        // 158 ends at 718, past the 483 units that the message says this paper prints, so Fecha
        // alone is left out.
        auto *date = dynamic_cast<TrpxView *>(report.FindObject(QStringLiteral("Fecha")));
        ASSERT_NE(date, nullptr);
        date->SetAnchors(akLeft);
        report.Pages().front()->SetPaperSize(148, 210);
    });
    int pages = 0;
    const QString text = printFromMainWindow(QStringLiteral("ToolButton1"), QStringLiteral("a5.pdf"), &pages);
    EXPECT_EQ(pages, 1);
    // Everything except the date still prints on the single page.
    for (const char *word : {"Módulo de Ventas", "Cañón", "1,637.75", "Página 1 de 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << "\n" << text.toStdString();
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Type, mtWarning);
    EXPECT_EQ(ui.Messages[0].Text,
              QStringLiteral("El objeto Fecha de la banda PageHeader1 no se imprime: queda fuera del ancho que se "
                             "imprime (en este papel se imprimen 483 unidades de ancho), con Left 560, Width 158. "
                             "Muévalo o achíquelo dentro de ese ancho, o elija un papel más ancho."));
}

TEST_F(PrintCommands, ThePreviewOpensTheEditorOfEitherObject)
{
    TAppServices form(ui);
    TMainWindow window(form);
    openCube(form);
    QStringList editors;
    ui.OnForm<TReportPreview>(QStringLiteral("rpxPreview"), [&](TReportPreview &preview) {
        const std::vector<TrpxComponent *> objects = preview.EditableObjects();
        // The grid-and-chart template offers two editable objects. The editors come up in the same
        // order as the list, cross-tab first, then chart.
        ASSERT_EQ(objects.size(), 2u);
        SetModalHook([&](QDialog *d) -> int {
            editors << (dynamic_cast<TtvxpCrossEditorForm *>(d)   ? QStringLiteral("cross")
                        : dynamic_cast<TtvxpChartEditorForm *>(d) ? QStringLiteral("chart")
                                                                   : QStringLiteral("other"));
            // Every editor is rejected, so EditClick is expected to return false for each.
            return QDialog::Rejected;
        });
        for (TrpxComponent *o : objects)
            ui.Press([&] { EXPECT_FALSE(preview.EditClick(o)); });
        SetModalHook(nullptr);
        // The report is prepared anew after each editor: still its one page.
        EXPECT_EQ(preview.Report().PreparedPages().Count(), 1);
        // After both editors the report is still one prepared page.
        ui.Press([&] { preview.CloseClick(); });
    });
    window.Action(QStringLiteral("ToolButton6"))->trigger();
    EXPECT_EQ(editors, (QStringList{QStringLiteral("cross"), QStringLiteral("chart")}));
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(PrintCommands, ThePreviewKeepsFindsAndSetsUpItsPages)
{
    TAppServices form(ui);
    TMainWindow window(form);
    openCube(form);
    const QString kept = dir.filePath(QStringLiteral("ventas.qrp"));
    const QString pdf = dir.filePath(QStringLiteral("vuelta.pdf"));
    const QString quick = dir.filePath(QStringLiteral("rapida.pdf"));
    ui.OnForm<TReportPreview>(QStringLiteral("rpxPreview"), [&](TReportPreview &preview) {
        // pages refers to the preview's prepared pages. Later checks read it after setup changes
        // and after loading.
        TrpxPreparedPages &pages = preview.Report().PreparedPages();
        EXPECT_EQ(preview.Outline(), QStringList{QStringLiteral("Página 1")});
        ui.Files.push_back(kept);
        // Keeps the prepared pages on A4 in ventas.qrp before the page setup changes. LoadClick
        // below brings them back from this file.
        ui.Press([&] { preview.SaveClick(); });
        // The lowercase word is found on page 0, so the search ignores case. With 1 as the second
        // argument the same word gives -1 and exactly one message.
        EXPECT_EQ(preview.FindClick(QStringLiteral("ñandú"), 0), 0);
        EXPECT_EQ(preview.FindClick(QStringLiteral("Ñandú"), 1), -1);
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.Messages[0].Text, QStringLiteral("No se encontró el texto \"Ñandú\"."));
        // Landscape Letter: the report is prepared on it.
        preview.PageSetupClick({279.4, 215.9, 15, 15, 15, 15});
        // The first two values are the paper's width and height, followed by four margins. The
        // report is prepared again on 279.4 by 215.9.
        ASSERT_GT(pages.Count(), 0);
        EXPECT_DOUBLE_EQ(pages.GetPage(0).PaperWidth, 279.4);
        EXPECT_DOUBLE_EQ(pages.GetPage(0).LeftMargin, 15);
        // With width 100, margins of 60 and 60 leave 100 - 60 - 60 = -20.
        EXPECT_THROW(preview.PageSetupClick({100, 100, 60, 10, 60, 10}), ERpxError);
        // The pages refuse what their reader would: margins leaving 10 mm or less between
        // them, a paper under 20 mm, a margin below 0. Nothing changes, and the template
        // still reads back.
        const TReportPreview::TPageSetup letter{279.4, 215.9, 15, 15, 15, 15};
        // Width 100 less 45 and 45 leaves exactly 10, so the third and fifth values form one pair
        // and the fourth and sixth the other. 19 is under 20, and -5 is a negative margin.
        for (const TReportPreview::TPageSetup &refused : {TReportPreview::TPageSetup{100, 100, 45, 10, 45, 10},
                                                          {100, 100, 10, 45, 10, 45},
                                                          {19, 297, 0, 0, 0, 0},
                                                          {210, 297, 10, -5, 10, 10},
                                                          {210, 3000, 10, 10, 10, 10}}) {
            EXPECT_THROW(preview.PageSetupClick(refused), ERpxError);
            // Each refusal leaves the setup at landscape Letter.
            EXPECT_EQ(preview.PageSetup(), letter);
        }
        TrpxReport again;
        // The refused settings never reached the report, so it still saves and reads back.
        EXPECT_NO_THROW(again.LoadFromBytes(preview.Report().SaveToBytes()));
        // The kept pages come back as they were, A4 upright.
        ui.Files.push_back(kept);
        // The kept pages return one page at 210 wide, the A4 on which they were saved.
        ui.Press([&] { preview.LoadClick(); });
        ASSERT_EQ(pages.Count(), 1);
        EXPECT_DOUBLE_EQ(pages.GetPage(0).PaperWidth, 210);
        ui.Files.push_back(pdf);
        ui.Press([&] { preview.ExportPdfClick(); });
        ui.Files.push_back(quick);
        ui.Press([&] { preview.QuickExportClick(); });
        ui.Press([&] { preview.CloseClick(); });
    });
    window.Action(QStringLiteral("ToolButton6"))->trigger();
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const char *t : {"Módulo de Ventas", "Cañón", "Ñandú", "Zorzal", "1,637.75", "IMPORTE"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
    // Unencrypted, every use allowed, on A4; the quick export writes the same document.
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    // pdfinfo's summary must show the document unencrypted and on A4.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Encrypted: +no")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
    // The quick export is read back separately and must also hold a customer's name.
    EXPECT_TRUE(run(QStringLiteral("pdftotext"), {quick, QStringLiteral("-")}).contains(QStringLiteral("Zorzal")));
}

TEST_F(PrintCommands, ThePreviewWindowOffersEveryCommand)
{
    TAppServices form(ui);
    TMainWindow window(form);
    openCube(form);
    ui.OnForm<TReportPreview>(QStringLiteral("rpxPreview"), [&](TReportPreview &preview) {
        std::unique_ptr<TFormView> view = MakeReportPreviewView(preview, ui, nullptr);
        ASSERT_TRUE(view);
        QStringList texts;
        for (const QPushButton *b : view->findChildren<QPushButton *>())
            texts << b->text();
        // Every command of the preview window must appear as the text of some button, including
        // the navigation and zoom buttons.
        for (const char *t : {"Imprimir...", "Exportar a PDF...", "Exportar a JPEG...", "Editar...", "Abrir...",
                              "Guardar...", "Buscar...", "Esquema", "Configurar página...", "Herramientas",
                              "Exportación rápida...", "|<", ">|", "+", "-"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
        view->resize(1100, 700);
        QDir().mkpath(QStringLiteral(QUELVA_BINARY_DIR "/test-artifacts"));
        // Saves a picture of the window at 1100 by 700 under the build folder's test-artifacts,
        // made first if missing.
        view->grab().save(QStringLiteral(QUELVA_BINARY_DIR "/test-artifacts/report_preview.png"));
        ui.Press([&] { preview.CloseClick(); });
    });
    window.Action(QStringLiteral("ToolButton1"))->trigger();
}
