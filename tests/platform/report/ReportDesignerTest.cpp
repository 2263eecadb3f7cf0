// The report designer: a new template's defaults, inserting from the palette,
// moving and resizing with the mouse, the object inspector, the script page and
// saving the template.
#include "platform/report/Band.h"
#include "platform/report/DesignerPage.h"
#include "platform/report/MemoView.h"
#include "platform/report/ObjectInspector.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPage.h"

#include "platform/widgets/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Records the messages shown and answers input boxes with a fixed text.
struct RecordingDialogs : TDialogService {
    QStringList Messages;
    QString Answer;
    std::vector<int> Replies; // the buttons the next message boxes are answered with; then OK
    std::function<void()> WhileShowing; // runs as a modal box's event loop would
    RecordingDialogs() { SetDialogService(this); }
    ~RecordingDialogs() override { SetDialogService(nullptr); }
    int MessageDlg(const QString &text, TMsgDlgType, TMsgDlgButtons) override
    {
        Messages << text;
        if (WhileShowing)
            WhileShowing();
        if (Replies.empty())
            return mrOk;
        const int reply = Replies.front();
        Replies.erase(Replies.begin());
        return reply;
    }
    bool InputQuery(const QString &, const QString &, QString &value) override
    {
        value = Answer;
        return true;
    }
    bool OpenDialog(TFileDialogRequest &request) override
    {
        request.FileName = Answer;
        return true;
    }
};

// A new template in the designer's defaults, open in the designer window.
struct DesignedReport {
    TrpxReport Report;
    TrpxDesigner Settings;
    std::unique_ptr<TrpxDesignerForm> Form;

    DesignedReport()
    {
        Settings.PrepareReport(Report);
        Form = std::make_unique<TrpxDesignerForm>(Report, Settings);
    }
    TrpxDesignerPage &Page() const { return *Form->DesignPage(0); }
    TrpxBand *Band() const { return Report.Pages().front()->Bands().front(); }
    // A point of the band, in the page widget's pixels (the designer shows scale 1).
    QPoint At(double AX, double AY) const
    {
        return (Page().BandArea(Band()).topLeft() + QPointF(AX, AY)).toPoint();
    }
    TrpxMemoView *AddMemo(double AX, double AY)
    {
        Form->InsertClick(QStringLiteral("TrpxMemoView"));
        QTest::mouseClick(&Page(), Qt::LeftButton, {}, At(AX, AY));
        return dynamic_cast<TrpxMemoView *>(Page().Selected());
    }
    void Drag(QPoint AFrom, QPoint ATo) const
    {
        QTest::mousePress(&Page(), Qt::LeftButton, {}, AFrom);
        QMouseEvent move(QEvent::MouseMove, ATo, Page().mapToGlobal(ATo), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&Page(), &move);
        QTest::mouseRelease(&Page(), Qt::LeftButton, {}, ATo);
    }
};

} // namespace

TEST(ReportDesigner, ANewTemplateHasAnA4PageAndPascalScript)
{
    DesignedReport d;
    ASSERT_EQ(d.Report.Pages().size(), 1u);
    const TrpxReportPage *page = d.Report.Pages().front();
    EXPECT_EQ(page->PaperWidth(), 210);
    EXPECT_EQ(page->PaperHeight(), 297);
    EXPECT_EQ(page->LeftMargin(), 10);
    EXPECT_EQ(page->BottomMargin(), 10);
    EXPECT_EQ(d.Report.ScriptLanguage(), QStringLiteral("PascalScript"));
    EXPECT_EQ(d.Settings.TemplateExt, QStringLiteral("rp3"));
    ASSERT_EQ(d.Form->Tabs()->count(), 2);
    EXPECT_EQ(d.Form->Tabs()->tabText(0), QStringLiteral("Page1"));
    EXPECT_EQ(d.Form->Tabs()->tabText(1), QStringLiteral("Código"));
    EXPECT_EQ(d.Form->ScriptLanguage()->currentText(), QStringLiteral("PascalScript"));
    // The page is shown to scale: its band as wide as the printable width.
    EXPECT_NEAR(d.Page().BandArea(d.Band()).width(), page->PrintableWidth(), 0.5);
}

TEST(ReportDesigner, ThePaletteInsertsAMemoWhereTheClickFalls)
{
    DesignedReport d;
    TrpxMemoView *memo = d.AddMemo(30, 12);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Parent(), d.Band());
    EXPECT_EQ(memo->Name(), QStringLiteral("Memo1"));
    EXPECT_EQ(memo->Left(), 30);
    EXPECT_EQ(memo->Top(), 12);
    EXPECT_EQ(d.Form->Inspector()->Object(), memo);
    EXPECT_TRUE(d.Form->Modified());
    // The next one gets the next free name; a plain click afterwards inserts nothing.
    EXPECT_EQ(d.AddMemo(30, 50)->Name(), QStringLiteral("Memo2"));
    QTest::mouseClick(&d.Page(), Qt::LeftButton, {}, d.At(300, 70));
    EXPECT_EQ(d.Band()->Views().size(), 2u);
}

TEST(ReportDesigner, TheMouseMovesAndResizesTheSelectedObject)
{
    DesignedReport d;
    TrpxMemoView *memo = d.AddMemo(10, 10);
    memo->SetBounds(10, 10, 100, 20);
    d.Drag(d.At(60, 20), d.At(80, 25));
    EXPECT_EQ(memo->BoundsRect(), QRectF(30, 15, 100, 20));
    // The bottom-right handle.
    d.Drag(d.At(130, 35), d.At(140, 45));
    EXPECT_EQ(memo->BoundsRect(), QRectF(30, 15, 110, 30));
    // An object that may not move stays.
    memo->SetRestrictions(rfDontMove | rfDontSize);
    d.Drag(d.At(60, 25), d.At(90, 40));
    EXPECT_EQ(memo->BoundsRect(), QRectF(30, 15, 110, 30));
}

TEST(ReportDesigner, TheInspectorSetsValuesAndRefusesBadOnes)
{
    RecordingDialogs dialogs;
    DesignedReport d;
    TrpxMemoView *memo = d.AddMemo(10, 10);
    d.AddMemo(10, 50);
    TrpxObjectInspector &inspector = *d.Form->Inspector();
    inspector.SetObject(memo);
    ASSERT_GE(inspector.RowOf(QStringLiteral("Text")), 0);
    EXPECT_TRUE(inspector.SetPropertyValue(QStringLiteral("Text"), QStringLiteral("Hola [CUBO]")));
    EXPECT_EQ(memo->Text(), QStringLiteral("Hola [CUBO]"));
    EXPECT_TRUE(inspector.SetPropertyValue(QStringLiteral("Width"), QStringLiteral("150")));
    EXPECT_EQ(memo->Width(), 150);
    EXPECT_FALSE(inspector.SetPropertyValue(QStringLiteral("Width"), QStringLiteral("ancho")));
    EXPECT_EQ(memo->Width(), 150);
    EXPECT_FALSE(inspector.SetPropertyValue(QStringLiteral("Name"), QStringLiteral("Memo2")));
    EXPECT_EQ(memo->Name(), QStringLiteral("Memo1"));
    ASSERT_EQ(dialogs.Messages.size(), 2);
    EXPECT_EQ(dialogs.Messages[1], QStringLiteral("La propiedad Name no acepta 'Memo2': otro objeto del reporte ya "
                                                  "se llama así (sin distinguir mayúsculas de minúsculas)."));
    // The table shows the value the object holds.
    const int row = inspector.RowOf(QStringLiteral("Width"));
    EXPECT_EQ(inspector.Table()->item(row, 1)->text(), QStringLiteral("150"));
}

TEST(ReportDesigner, AnEditCommittedBySelectingAnotherObjectGoesToTheEditedOne)
{
    RecordingDialogs dialogs;
    DesignedReport d;
    TrpxMemoView *first = d.AddMemo(10, 10);
    TrpxMemoView *second = d.AddMemo(10, 50);
    second->SetText(QStringLiteral("Segundo"));
    TrpxObjectInspector &inspector = *d.Form->Inspector();
    inspector.SetObject(first);
    const int row = inspector.RowOf(QStringLiteral("Text"));
    ASSERT_GE(row, 0);
    // The cell's edit is committed, then the click selects the other memo.
    inspector.Table()->item(row, 1)->setText(QStringLiteral("Primero"));
    inspector.SetObject(second);
    QCoreApplication::processEvents();
    EXPECT_EQ(first->Text(), QStringLiteral("Primero"));
    EXPECT_EQ(second->Text(), QStringLiteral("Segundo"));
    EXPECT_EQ(inspector.Object(), second);
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST(ReportDesigner, ADoubleClickEditsAMemosText)
{
    RecordingDialogs dialogs;
    dialogs.Answer = QStringLiteral("Total de ventas");
    DesignedReport d;
    TrpxMemoView *memo = d.AddMemo(10, 10);
    QTest::mouseDClick(&d.Page(), Qt::LeftButton, {}, d.At(20, 15));
    EXPECT_EQ(memo->Text(), QStringLiteral("Total de ventas"));
    // A text the file would lose a character of (a pasted line break) is refused, naming it.
    dialogs.Answer = QStringLiteral("Total\vde ventas");
    QTest::mouseDClick(&d.Page(), Qt::LeftButton, {}, d.At(20, 15));
    EXPECT_EQ(memo->Text(), QStringLiteral("Total de ventas"));
    EXPECT_EQ(dialogs.Messages, QStringList{QStringLiteral("La propiedad Text no acepta 'Total<U+000B>de ventas': "
                                                           "lleva el carácter de control U+000B, y el archivo del "
                                                           "reporte no puede guardarlo.")});
}

TEST(ReportDesigner, TheSavedTemplateReadsBackWithItsScript)
{
    QTemporaryDir dir;
    DesignedReport d;
    TrpxMemoView *memo = d.AddMemo(10, 10);
    memo->SetOnBeforePrint(QStringLiteral("Memo1OnBeforePrint"));
    const QString script = QStringLiteral("procedure Memo1OnBeforePrint(Sender: Variant);\n"
                                          "begin\n  Memo1.Text := 'Hecho en el diseñador';\nend;\n");
    d.Form->ScriptEdit()->setPlainText(script);
    EXPECT_EQ(d.Report.ScriptText(), script);
    const QString file = dir.filePath(QStringLiteral("hecho.rp3"));
    ASSERT_TRUE(d.Form->SaveTo(file));
    EXPECT_TRUE(d.Form->windowTitle().contains(file));
    TrpxReport again;
    again.LoadFromFile(file);
    EXPECT_EQ(again.SaveToBytes(), d.Report.SaveToBytes());
    EXPECT_EQ(again.ScriptText(), script);
    // It prints what the script writes.
    ASSERT_TRUE(again.Prepare());
    bool found = false;
    for (const auto &o : again.PreparedPages().GetPage(0).Objects)
        if (auto *m = dynamic_cast<TrpxMemoView *>(o.get()))
            found |= m->Text() == QStringLiteral("Hecho en el diseñador");
    EXPECT_TRUE(found);
    // A folder that does not exist, or a file where the folder should be: a message in
    // Spanish, and the old name stays.
    const QString lost = dir.filePath(QStringLiteral("no/such/folder/x.rp3"));
    const QString inFile = file + QStringLiteral("/x.rp3");
    const struct {
        QString Name, Message;
    } failures[] = {
        {lost, QStringLiteral("No se puede guardar el reporte \"%1\": la carpeta \"%2\" no existe.")
                   .arg(lost, dir.filePath(QStringLiteral("no/such/folder")))},
        {inFile, QStringLiteral("No se puede guardar el reporte \"%1\": \"%2\" no es una carpeta.").arg(inFile, file)},
    };
    for (const auto &f : failures) {
        RecordingDialogs dialogs;
        EXPECT_FALSE(d.Form->SaveTo(f.Name));
        EXPECT_EQ(dialogs.Messages, QStringList{f.Message});
        EXPECT_TRUE(d.Form->windowTitle().contains(file));
    }
}

TEST(ReportDesigner, TheTitleMarksChangesUntilTheyAreSaved)
{
    QTemporaryDir dir;
    DesignedReport d;
    EXPECT_FALSE(d.Form->windowTitle().endsWith(QLatin1Char('*')));
    d.AddMemo(10, 10);
    EXPECT_TRUE(d.Form->windowTitle().endsWith(QLatin1Char('*')));
    const QString file = dir.filePath(QStringLiteral("guardado.rp3"));
    ASSERT_TRUE(d.Form->SaveTo(file));
    EXPECT_EQ(d.Form->windowTitle(), QStringLiteral("Diseñador de reportes - ") + file);
    EXPECT_FALSE(d.Form->Unsaved());
    // The preview behind it still learns that the report changed.
    EXPECT_TRUE(d.Form->Modified());
    ASSERT_TRUE(d.Form->Inspector()->SetPropertyValue(QStringLiteral("Left"), QStringLiteral("20")));
    EXPECT_TRUE(d.Form->windowTitle().endsWith(QLatin1Char('*')));
    // A template just opened has nothing unsaved.
    RecordingDialogs dialogs;
    dialogs.Answer = file;
    d.Form->OpenClick();
    EXPECT_EQ(d.Form->windowTitle(), QStringLiteral("Diseñador de reportes - ") + file);
}

TEST(ReportDesigner, TheWindowFitsTheScreen)
{
    DesignedReport d;
    const QRect free = d.Form->screen()->availableGeometry();
    // The frame and title bar the window manager adds need room too.
    EXPECT_LE(d.Form->width() + 16, free.width());
    EXPECT_LE(d.Form->height() + 40, free.height());
    EXPECT_GE(d.Form->x(), free.x());
    EXPECT_GE(d.Form->y(), free.y());
}

TEST(ReportDesigner, OpeningAFileThatCannotBeReadKeepsTheTemplate)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("dos.rp3"));
    {
        TrpxReport two;
        for (const char *name : {"Uno", "Dos"}) {
            auto *page = new TrpxReportPage(&two);
            page->SetName(QLatin1String(name));
            new TrpxBand(page, bkReportTitle);
        }
        two.SaveToFile(good);
    }
    const QString bad = dir.filePath(QStringLiteral("roto.rp3"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<report version=\"1\"><object class=\"TrpxNada\"/></report>");
    f.close();

    const QString missing = dir.filePath(QStringLiteral("no_existe.rp3"));
    // Each failure says in Spanish which file and why (a damaged one, what breaks it), and
    // keeps the template.
    const struct {
        QString Name, Message;
    } failures[] = {
        {bad, QStringLiteral("No se puede abrir el reporte \"%1\": el archivo no es un reporte válido (línea 1): ")
                  .arg(bad)},
        {missing, QStringLiteral("No se puede abrir el reporte \"%1\": el archivo no existe.").arg(missing)},
        {dir.path(), QStringLiteral("No se puede abrir el reporte \"%1\": es una carpeta.").arg(dir.path())},
    };
    RecordingDialogs dialogs;
    DesignedReport d;
    d.AddMemo(10, 10);
    for (const auto &f : failures) {
        dialogs.Messages.clear();
        dialogs.Answer = f.Name;
        // The message box may repaint the pages: they must be the report's live ones.
        dialogs.WhileShowing = [&d] {
            ASSERT_EQ(d.Form->PageCount(), 1);
            EXPECT_EQ(&d.Form->DesignPage(0)->Page(), d.Report.Pages().front());
            d.Form->DesignPage(0)->grab();
        };
        d.Form->OpenClick();
        dialogs.WhileShowing = nullptr;
        ASSERT_EQ(dialogs.Messages.size(), 1);
        EXPECT_TRUE(dialogs.Messages[0].startsWith(f.Message)) << dialogs.Messages[0].toStdString();
        EXPECT_EQ(dialogs.Messages[0].endsWith(QStringLiteral("la clase de objeto 'TrpxNada' no existe.")),
                  f.Name == bad);
        EXPECT_NE(d.Report.FindObject(QStringLiteral("Memo1")), nullptr);
        EXPECT_EQ(d.Form->PageCount(), 1);
    }
    dialogs.Messages.clear();
    dialogs.Answer = good;
    d.Form->OpenClick();
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    ASSERT_EQ(d.Form->PageCount(), 2);
    EXPECT_EQ(d.Form->Tabs()->tabText(1), QStringLiteral("Dos"));
    EXPECT_TRUE(d.Form->windowTitle().contains(good));
}

TEST(ReportDesigner, ClosingWithUnsavedChangesAsksToSaveThem)
{
    // A template on file, opened in the designer as the preview opens it; the user retitles
    // a memo in the inspector and presses "Cerrar".
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plantilla.rp3"));
    QByteArray original;
    {
        DesignedReport d;
        d.AddMemo(10, 10)->SetText(QStringLiteral("Antes"));
        ASSERT_TRUE(d.Form->SaveTo(file));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        original = f.readAll();
    }
    const QString question = QStringLiteral("¿Guardar los cambios en ") + file + QLatin1Char('?');
    const struct {
        const char *Name;
        std::vector<int> Replies; // stay first, then the answer that closes
        QString Printed;          // what the report prints after the designer
        bool Written;             // the file holds the edit
    } cases[] = {{"save", {mrCancel, mrYes}, QStringLiteral("Después"), true},
                 {"discard", {mrCancel, mrNo}, QStringLiteral("Antes"), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(original);
        }
        TrpxReport report;
        report.LoadFromFile(file);
        TrpxDesigner settings;
        RecordingDialogs dialogs;
        dialogs.Replies = c.Replies;
        int shown = 0;
        SetModalHook([&](QDialog *ADialog) -> int {
            auto *form = dynamic_cast<TrpxDesignerForm *>(ADialog);
            if (!form)
                return QDialog::Rejected;
            ++shown;
            TrpxObjectInspector &inspector = *form->Inspector();
            inspector.SetObject(report.FindObject(QStringLiteral("Memo1")));
            EXPECT_TRUE(inspector.SetPropertyValue(QStringLiteral("Text"), QStringLiteral("Después")));
            EXPECT_TRUE(form->windowTitle().endsWith(QLatin1Char('*')));
            QPushButton *close = nullptr;
            for (QPushButton *b : form->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("Cerrar"))
                    close = b;
            EXPECT_NE(close, nullptr);
            if (!close)
                return QDialog::Rejected;
            // "Cancelar": the designer stays open with the edit.
            QTest::mouseClick(close, Qt::LeftButton);
            EXPECT_EQ(dialogs.Messages, QStringList{question});
            EXPECT_TRUE(form->Unsaved());
            EXPECT_EQ(form->result(), 0);
            // The answer that closes it.
            QTest::mouseClick(close, Qt::LeftButton);
            EXPECT_EQ(dialogs.Messages, (QStringList{question, question}));
            EXPECT_FALSE(form->Unsaved());
            EXPECT_FALSE(form->windowTitle().endsWith(QLatin1Char('*')));
            return form->result();
        });
        EXPECT_TRUE(settings.ShowModal(report));
        SetModalHook(nullptr);
        EXPECT_EQ(shown, 1);
        // The report behind the preview is the template as the designer left it.
        ASSERT_TRUE(report.Prepare());
        QStringList printed;
        for (const auto &o : report.PreparedPages().GetPage(0).Objects)
            if (auto *m = dynamic_cast<TrpxMemoView *>(o.get()))
                printed << m->Text();
        EXPECT_EQ(printed, QStringList{c.Printed});
        TrpxReport onFile;
        onFile.LoadFromFile(file);
        auto *memo = dynamic_cast<TrpxMemoView *>(onFile.FindObject(QStringLiteral("Memo1")));
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->Text(), c.Written ? QStringLiteral("Después") : QStringLiteral("Antes"));
        // Opened again, the designer has nothing unsaved, and closes without a word.
        dialogs.Messages.clear();
        SetModalHook([&](QDialog *ADialog) -> int {
            auto *form = dynamic_cast<TrpxDesignerForm *>(ADialog);
            EXPECT_FALSE(form && form->windowTitle().endsWith(QLatin1Char('*')));
            if (form)
                form->done(QDialog::Accepted);
            return ADialog->result();
        });
        settings.ShowModal(report);
        SetModalHook(nullptr);
        EXPECT_TRUE(dialogs.Messages.isEmpty());
    }
}

TEST(ReportDesigner, APageTakesOnlyAFormatTheReaderAccepts)
{
    // A value typed in the inspector for a page of A4 with 10 mm margins, and whether the
    // page holds it: the reader asks the same of a template. A refusal says, as the
    // inspector's others do, which property, the value and why.
    const auto room = [](const char *AFirst, const char *AFirstMm, const char *ASecond, const char *ASecondMm,
                         const char *ALeftMm, const char *APaperMm, const char *AWay) {
        return QStringLiteral("entre los márgenes %1 (%2 mm) y %3 (%4 mm) quedan %5 mm de un papel de %6 mm de %7, y "
                              "deben quedar más de 10 mm.")
            .arg(QLatin1String(AFirst), QLatin1String(AFirstMm), QLatin1String(ASecond), QLatin1String(ASecondMm),
                 QLatin1String(ALeftMm), QLatin1String(APaperMm), QLatin1String(AWay));
    };
    const QString paper = QStringLiteral("el papel debe medir de 20 a 2000 mm de ancho y de alto.");
    const QString negative = QStringLiteral("un margen no puede ser negativo.");
    const struct {
        const char *Property, *Value;
        bool Held;
        QString Said = {};
    } cases[] = {
        {"PaperWidth", "5", false, paper},
        {"PaperWidth", "30", false, room("izquierdo", "10", "derecho", "10", "10", "30", "ancho")},
        {"PaperWidth", "30.5", true},
        {"PaperWidth", "2000", true},
        {"PaperWidth", "2000.1", false, paper},
        {"PaperHeight", "3000", false, paper},
        {"PaperHeight", "29", false, room("superior", "10", "inferior", "10", "9", "29", "alto")},
        {"PaperHeight", "30.1", true},
        {"TopMargin", "-5", false, negative},
        {"TopMargin", "0", true},
        {"LeftMargin", "190", false, room("izquierdo", "190", "derecho", "10", "10", "210", "ancho")},
        {"LeftMargin", "189.9", true},
        {"BottomMargin", "277", false, room("superior", "10", "inferior", "277", "10", "297", "alto")},
        {"RightMargin", "-0.1", false, negative},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Property) + " " + c.Value);
        RecordingDialogs dialogs;
        DesignedReport d;
        TrpxReportPage *page = d.Report.Pages().front();
        const TrpxPageFormat before = page->Format();
        TrpxObjectInspector &inspector = *d.Form->Inspector();
        inspector.SetObject(page);
        EXPECT_EQ(inspector.SetPropertyValue(QLatin1String(c.Property), QLatin1String(c.Value)), c.Held);
        if (c.Held) {
            EXPECT_NE(page->Format(), before);
            EXPECT_TRUE(page->Format().Fault().isEmpty());
        } else {
            // Refused everywhere with the page's own reason, and not kept.
            EXPECT_EQ(page->Format(), before);
            ASSERT_EQ(dialogs.Messages.size(), 1);
            EXPECT_EQ(dialogs.Messages[0], QStringLiteral("La propiedad %1 no acepta %2: %3")
                                               .arg(QLatin1String(c.Property), QLatin1String(c.Value), c.Said));
        }
        // Whatever the inspector left, the saved template reads back with that page.
        TrpxReport again;
        ASSERT_NO_THROW(again.LoadFromBytes(d.Report.SaveToBytes()));
        EXPECT_EQ(again.Pages().front()->Format(), page->Format());
        // The same value written into the template is read as the inspector took it.
        QByteArray typed = d.Report.SaveToBytes();
        const QByteArray attribute = QByteArray(c.Property) + "=\"";
        const int at = typed.indexOf(attribute) + attribute.size();
        typed.replace(at, typed.indexOf('"', at) - at, c.Value);
        TrpxReport read;
        if (c.Held) {
            ASSERT_NO_THROW(read.LoadFromBytes(typed));
            EXPECT_EQ(read.Pages().front()->Format(), page->Format());
        } else {
            try {
                read.LoadFromBytes(typed);
                ADD_FAILURE() << "read";
            } catch (const ERpxError &e) {
                EXPECT_TRUE(e.Message.endsWith(QStringLiteral("): ") + dialogs.Messages.value(0)))
                    << e.Message.toStdString();
            }
        }
        // And so is the format set by code, which a refusal leaves as it was.
        TrpxPageFormat format = before;
        const std::map<QString, double *> fields{
            {"PaperWidth", &format.PaperWidth},   {"PaperHeight", &format.PaperHeight},
            {"LeftMargin", &format.LeftMargin},   {"TopMargin", &format.TopMargin},
            {"RightMargin", &format.RightMargin}, {"BottomMargin", &format.BottomMargin}};
        *fields.at(QLatin1String(c.Property)) = QString::fromLatin1(c.Value).toDouble();
        EXPECT_EQ(format.Fault().isEmpty(), c.Held);
        TrpxReportPage byCode;
        if (c.Held) {
            byCode.SetFormat(format);
            EXPECT_EQ(byCode.Format(), format);
        } else {
            try {
                byCode.SetFormat(format);
                ADD_FAILURE() << "set by code";
            } catch (const ERpxError &e) {
                EXPECT_EQ(e.Message, dialogs.Messages.value(0));
            }
            EXPECT_EQ(byCode.Format(), TrpxPageFormat());
        }
    }
}
