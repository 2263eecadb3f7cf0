// What the designer takes as typed or pasted and what it says: a rename of an object the
// report's script names (said at the rename, and by the print in the designer and qvreport),
// and texts a report or style file cannot hold pasted into the script page or typed as a
// cross-tab style's name (refused naming the character, the file as it was).
#include "ReportTestSupport.h"

#include "report/tvxpCrossEditor.h"
#include "report/tvxpCrossStyles.h"

#include "platform/report/DesignerPage.h"
#include "platform/report/ObjectInspector.h"
#include "platform/report/ReportDesigner.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <ostream>

// A failed expectation prints a text as text.
inline void PrintTo(const QString &AText, std::ostream *AOut)
{
    *AOut << '"' << AText.toStdString() << '"';
}

namespace {

QByteArray fileBytes(const QString &AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Types a value into the inspector's cell of a property: its editor, the text, then Enter.
void typeInto(TrpxObjectInspector &AInspector, const QString &AProperty, const QString &AText)
{
    QTableWidget *table = AInspector.Table();
    const int row = AInspector.RowOf(AProperty);
    ASSERT_GE(row, 0) << AProperty.toStdString();
    table->setCurrentCell(row, 1);
    table->editItem(table->item(row, 1));
    auto *line = qobject_cast<QLineEdit *>(table->indexWidget(table->model()->index(row, 1)));
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClicks(line, AText);
    QTest::keyClick(line, Qt::Key_Return);
    // The table hands the text over, then the inspector sets it.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QAction *toolAction(const TrpxDesignerForm &AForm, const QString &AText)
{
    for (const QToolBar *bar : AForm.findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (a->text() == AText)
                return a;
    return nullptr;
}

// Prints the saved template through qvreport; its exit code and what it said.
std::pair<int, QString> printByQvreport(const SalesSlice &ASales, const QString &ATemplate)
{
    QProcess qvreport;
    qvreport.start(QStringLiteral(QVREPORT_EXE),
                   {QStringLiteral("--csv"), ASales.Dir.filePath(QStringLiteral("sales.csv")), QStringLiteral("--rows"),
                    QStringLiteral("Customer"), QStringLiteral("--measures"), QStringLiteral("Amount:sum"),
                    QStringLiteral("--template"), ATemplate, QStringLiteral("--pdf"),
                    ATemplate + QStringLiteral(".pdf")});
    qvreport.waitForFinished(120000);
    return {qvreport.exitCode(), QString::fromUtf8(qvreport.readAllStandardError())};
}

const char *const kUpdatesCross2 = "procedure Data1OnBeforePrint(Sender: TrpxComponent);\n"
                                   "begin\n"
                                   "  Cross2.Update;\n"
                                   "end;\n";

} // namespace

// The user renames Cross2 in the inspector: where the script names it, the rename is taken and
// the lines are said; the print then says, in Spanish, the line and the name it cannot find.
// A name in a comment or a text, or another object's rename, says nothing and prints.
TEST(DesignerTexts, ARenameTheScriptNamesIsSaidThenAndByThePrint)
{
    const struct {
        const char *Script, *Object, *NewName, *Notice, *PrintFault;
    } cases[] = {
        {kUpdatesCross2, "Cross2", "Ventas2",
         "El script del reporte nombra 'Cross2' en la línea 3: cámbielo allí por 'Ventas2', o el reporte no podrá "
         "imprimirse.",
         "El script del reporte tiene un error en la línea 3: 'Cross2' no es un objeto del reporte ni está declarado "
         "en el script."},
        {"procedure Data1OnBeforePrint(Sender: TrpxComponent);\nbegin\n  cross2.Update;\n  { Cross2 }\n"
         "  CROSS2.Update;\nend;\n",
         "Cross2", "Ventas2",
         "El script del reporte nombra 'Cross2' en las líneas 3 y 5: cámbielo allí por 'Ventas2', o el reporte no "
         "podrá imprimirse.",
         "El script del reporte tiene un error en la línea 3: 'cross2' no es un objeto del reporte ni está declarado "
         "en el script."},
        {"procedure Data1OnBeforePrint(Sender: TrpxComponent);\nbegin\n  // Cross2 se actualiza sola\n"
         "  TrpxMemoView(Sender).Text := 'Cross2';\nend;\n",
         "Cross2", "Ventas2", "", ""},
        {kUpdatesCross2, "Cross1", "Ventas1", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Script);
        SharedCubeReport r;
        r.FeedCube2();
        r.Report.SetScriptText(QString::fromUtf8(c.Script));
        TrpxDesigner settings;
        TrpxDesignerForm form(r.Report, settings);
        form.show();
        RecordedMessages dialogs;
        TrpxComponent *object = r.Report.FindObject(QLatin1String(c.Object));
        form.Inspector()->SetObject(object);
        typeInto(*form.Inspector(), QStringLiteral("Name"), QLatin1String(c.NewName));
        EXPECT_EQ(object->Name(), QLatin1String(c.NewName));
        EXPECT_EQ(dialogs.Messages.join(QLatin1Char('\n')), QString::fromUtf8(c.Notice));

        // The print in the designer's report and through qvreport, from the saved file.
        const QString file = r.Sales.Dir.filePath(QStringLiteral("renombrado.rp3"));
        ASSERT_TRUE(form.SaveTo(file));
        const QString fault = QString::fromUtf8(c.PrintFault);
        QString said;
        try {
            r.Report.Prepare();
        } catch (const ERpxError &e) {
            said = e.Message;
        }
        EXPECT_EQ(said, fault);
        const auto [exitCode, stderrText] = printByQvreport(r.Sales, file);
        EXPECT_EQ(exitCode, fault.isEmpty() ? 0 : 1) << stderrText.toStdString();
        EXPECT_EQ(stderrText.contains(fault), true) << stderrText.toStdString();
    }
}

// Text pasted into the script page that the report file cannot hold is refused, naming the
// line and the character; the page and the report keep the script, and "Guardar" writes the
// file as it was. Other text (a tab, letters beyond the basic plane) is saved and read back.
TEST(DesignerTexts, AScriptTheFileCannotHoldIsRefusedAndTheFileStays)
{
    const QString kept = QStringLiteral("procedure Nada;\nbegin\nend;\n");
    const QString fault = QStringLiteral("El script del reporte, en la línea 4, no acepta '%1': lleva %2, y el "
                                         "archivo del reporte no puede guardarlo.");
    const QString half = QStringLiteral("U+D800, la mitad de un carácter sin su otra mitad");
    const struct {
        QString Pasted, Refusal;
    } cases[] = {
        {QStringLiteral("// a") + QChar(0xD800) + QStringLiteral("b"),
         fault.arg(QStringLiteral("// a<U+D800>b"), half)},
        {QStringLiteral("// ") + QChar(0xDC00),
         fault.arg(QStringLiteral("// <U+DC00>"), QStringLiteral("U+DC00, la mitad de un carácter sin su otra mitad"))},
        {QStringLiteral("// a\vb"),
         fault.arg(QStringLiteral("// a<U+000B>b"), QStringLiteral("el carácter de control U+000B"))},
        {QStringLiteral("// a\fb"),
         fault.arg(QStringLiteral("// a<U+000C>b"), QStringLiteral("el carácter de control U+000C"))},
        {QStringLiteral("// a") + QChar(0) + QStringLiteral("b"),
         fault.arg(QStringLiteral("// a<U+0000>b"), QStringLiteral("el carácter de control U+0000"))},
        {QStringLiteral("// ñ\t\U0001F600 ok"), QString()},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("script.rp3"));
    TrpxReport report;
    TrpxDesigner settings;
    settings.PrepareReport(report);
    report.SetScriptText(kept);
    TrpxDesignerForm form(report, settings);
    form.show();
    ASSERT_TRUE(form.SaveTo(file));
    const QByteArray saved = fileBytes(file);
    RecordedMessages dialogs;
    QPlainTextEdit *edit = form.ScriptEdit();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Pasted.toStdString());
        dialogs.Messages.clear();
        form.Tabs()->setCurrentIndex(form.Tabs()->count() - 1);
        edit->moveCursor(QTextCursor::End);
        QApplication::clipboard()->setText(c.Pasted);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        toolAction(form, QStringLiteral("Guardar"))->trigger();
        if (!c.Refusal.isEmpty()) {
            EXPECT_EQ(dialogs.Messages, QStringList{c.Refusal});
            EXPECT_EQ(edit->toPlainText(), kept);
            EXPECT_EQ(report.ScriptText(), kept);
            EXPECT_EQ(fileBytes(file), saved);
            continue;
        }
        EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(report.ScriptText(), kept + c.Pasted);
        TrpxReport again;
        ASSERT_NO_THROW(again.LoadFromFile(file));
        EXPECT_EQ(again.ScriptText(), kept + c.Pasted);
    }
}

// A style name the style file cannot hold, typed in the cross-tab editor opened from the
// designer, is refused naming the character; the style file stays as it was and every editor
// opens on it. A name with letters beyond the basic plane is saved and offered again.
TEST(DesignerTexts, AStyleNameTheFileCannotHoldIsRefusedAndTheStylesStay)
{
    ProgramFolderScope home;
    const QString styles = QDir(home.Dir.path()).filePath(QStringLiteral("crossstyles.xml"));
    tvxpRegisterReportObjects();
    TrpxReport report;
    TrpxDesigner settings;
    settings.PrepareReport(report);
    TrpxDesignerForm form(report, settings);
    TrpxDesignerPage &page = *form.DesignPage(0);
    const QPointF at = page.BandArea(report.Pages()[0]->Bands()[0]).topLeft() + QPointF(5, 5);
    form.InsertClick(QStringLiteral("TtvxpCrossView"));
    QTest::mouseClick(&page, Qt::LeftButton, {}, at.toPoint());
    ASSERT_NE(dynamic_cast<TtvxpCrossView *>(page.Selected()), nullptr);
    RecordedMessages dialogs;
    const struct {
        QString Name, Refusal;
    } cases[] = {
        {QStringLiteral("Mío \U0001F600"), QString()},
        {QStringLiteral("Az") + QChar(0xD800),
         QStringLiteral("El nombre de estilo no acepta 'Az<U+D800>': lleva U+D800, la mitad de un carácter sin su "
                        "otra mitad, y un nombre no lleva caracteres de control ni no-caracteres.")},
        {QStringLiteral("Gris\v"), QStringLiteral("El nombre de estilo no acepta 'Gris<U+000B>': lleva el carácter de "
                                                  "control U+000B, y un nombre no lleva caracteres de control ni "
                                                  "no-caracteres.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        dialogs.Messages.clear();
        const QByteArray before = fileBytes(styles);
        QStringList offered;
        // The editor by a double click; its style button's last entry asks for the name.
        SetModalHook([&](QDialog *ADialog) {
            if (auto *input = qobject_cast<QInputDialog *>(ADialog)) {
                input->findChild<QLineEdit *>()->insert(c.Name); // pasted
                return int(QDialog::Accepted);
            }
            auto *editor = dynamic_cast<TtvxpCrossEditorForm *>(ADialog);
            if (!editor)
                return int(QDialog::Rejected);
            editor->StylePopup->actions().last()->trigger();
            for (const QAction *a : editor->StylePopup->actions())
                offered << a->text();
            return int(QDialog::Accepted);
        });
        QTest::mouseDClick(&page, Qt::LeftButton, {}, at.toPoint());
        SetModalHook(nullptr);
        if (c.Refusal.isEmpty()) {
            EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(offered.contains(c.Name));
        } else {
            EXPECT_EQ(dialogs.Messages, QStringList{c.Refusal});
            EXPECT_EQ(fileBytes(styles), before);
        }
        // Every editor opens on the style file and offers the saved name.
        TtvxpCrossEditorForm again;
        EXPECT_EQ(again.StyleSheet().Count(), 11);
        EXPECT_NE(TrpxStyles(again.StyleSheet()).Find(cases[0].Name), nullptr);
    }
}
