// Report files: a round trip keeps every object and value, and malformed files are
// refused with a clear error instead of a crash.
#include "platform/report/Band.h"
#include "platform/report/MemoView.h"
#include "platform/report/PictureView.h"
#include "platform/report/PreparedReportFile.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A page with a title band holding a styled memo and a picture, and a variable.
void buildSmallReport(TrpxReport &AReport)
{
    // The title and variable use accented letters to check the text encoding both ways; the
    // variable holds a quoted expression, and preparing [CUBO] yields the text without quotes, as
    // the later FindText shows.
    AReport.SetTitle(QStringLiteral("Análisis"));
    AReport.SetVariable(QStringLiteral("CUBO"), QStringLiteral("'Módulo de Ventas'"));
    auto *page = new TrpxReportPage(&AReport);
    page->SetName(QStringLiteral("Page1"));
    // The first value is read back as the prepared page's LeftMargin, 12, in the prepared-file
    // test.
    page->SetMargins(12, 10, 8, 10);
    auto *title = new TrpxBand(page, bkReportTitle);
    title->SetName(QStringLiteral("Title1"));
    title->SetBounds(0, 0, 700, 40);
    auto *memo = new TrpxMemoView(title);
    memo->SetName(QStringLiteral("Memo1"));
    // A width of 300.5 checks that fractional numbers are saved and loaded without rounding.
    memo->SetBounds(10, 5, 300.5, 20);
    // The text holds '<', '&', '>' and double quotes, which must all be escaped in the file and
    // restored on load.
    memo->SetText(QStringLiteral("Cubo: [CUBO] <&> \"x\""));
    memo->Font().SetStyle(fsBold);
    memo->SetHAlign(haCenter);
    // Two frame flags combined with OR, so the round trip must keep the whole bit set and not only
    // one flag.
    memo->Frame().Typ = ftLeft | ftBottom;
    memo->SetColor(0x00C0FF);
    auto *picture = new TrpxPictureView(title);
    picture->SetName(QStringLiteral("Picture1"));
    // A 4 by 3 red image; after loading, the pixel at (1, 1) must still be red.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    picture->SetPicture(image);
}

} // namespace

TEST(ReportXml, RoundTripKeepsObjectsAndValues)
{
    TrpxReport report;
    buildSmallReport(report);
    const QByteArray first = report.SaveToBytes();

    TrpxReport again;
    again.LoadFromBytes(first);
    // Saving the loaded copy must give byte-identical output, so nothing is lost, added or
    // reordered on a round trip.
    EXPECT_EQ(again.SaveToBytes(), first);
    // Looking up 'memo1' in lower case finds Memo1, so FindObject ignores case, as Variable does
    // for 'cubo' below.
    auto *memo = dynamic_cast<TrpxMemoView *>(again.FindObject(QStringLiteral("memo1")));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Text(), QStringLiteral("Cubo: [CUBO] <&> \"x\""));
    EXPECT_DOUBLE_EQ(memo->Width(), 300.5);
    EXPECT_EQ(memo->Font().Style(), fsBold);
    EXPECT_EQ(memo->HAlign(), haCenter);
    EXPECT_EQ(memo->Frame().Typ, ftLeft | ftBottom);
    auto *picture = dynamic_cast<TrpxPictureView *>(again.FindObject(QStringLiteral("Picture1")));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Picture().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(again.Variable(QStringLiteral("cubo")), QStringLiteral("'Módulo de Ventas'"));
    EXPECT_EQ(again.Title(), QStringLiteral("Análisis"));
}

// The same round trip through a real file in a temporary folder, plus loading a missing file,
// which must throw ERpxError.
TEST(ReportXml, FileRoundTripThroughDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.rp3"));
    TrpxReport report;
    buildSmallReport(report);
    report.SaveToFile(path);
    TrpxReport again;
    again.LoadFromFile(path);
    EXPECT_EQ(again.SaveToBytes(), report.SaveToBytes());
    EXPECT_THROW(again.LoadFromFile(dir.filePath(QStringLiteral("missing.rp3"))), ERpxError);
}

TEST(ReportXml, MalformedFilesAreRefused)
{
    // A page template whose %1 takes the objects under test, wrapped by report() into a full
    // document with a version.
    const QString page = QStringLiteral("<object class=\"TrpxReportPage\" name=\"P\">%1</object>");
    auto report = [&](const QString &AInner) {
        return QStringLiteral("<?xml version=\"1.0\"?><report version=\"1\">%1</report>").arg(AInner);
    };
    // Builds 41 nested memo elements, none of them closed; inside the report and the page this
    // passes 32 levels, so the depth error must come before the unclosed-file error.
    QString deep = QStringLiteral("<object class=\"TrpxMemoView\">");
    for (int i = 0; i < 40; ++i)
        deep += QStringLiteral("<object class=\"TrpxMemoView\">");
    // Each case pairs a malformed text with the reason that must follow the line number in the
    // message.
    const struct {
        const char *Why;
        QString Text;
        const char *Message;
    } cases[] = {
        {"empty", QString(), "el archivo termina antes de cerrar sus elementos (está cortado)."},
        {"other root", QStringLiteral("<stylesheet/>"), "el elemento raíz no es report."},
        {"no version", QStringLiteral("<report/>"), "la versión de reporte '' no es conocida."},
        {"unknown class", report(page.arg(QStringLiteral("<object class=\"TNoSuch\"/>"))),
         "la clase de objeto 'TNoSuch' no existe."},
        {"bad number", report(page.arg(QStringLiteral("<object class=\"TrpxMemoView\" Left=\"1e400\"/>"))),
         "La propiedad Left no acepta '1e400': debe ser un número"},
        {"bad enum", report(page.arg(QStringLiteral("<object class=\"TrpxMemoView\" HAlign=\"9\"/>"))),
         "La propiedad HAlign no acepta 9: "},
        {"bad paper", report(QStringLiteral("<object class=\"TrpxReportPage\" PaperWidth=\"0\"/>")),
         "La propiedad PaperWidth no acepta 0: el papel debe medir"},
        {"not a page", report(QStringLiteral("<object class=\"TrpxMemoView\"/>")),
         "un reporte contiene páginas y no TrpxMemoView."},
        {"dtd", QStringLiteral("<!DOCTYPE r [<!ENTITY a \"x\">]><report version=\"1\"/>"),
         "no se admiten declaraciones de tipo de documento."},
        {"unclosed", QStringLiteral("<report version=\"1\"><object class=\"TrpxReportPage\">"),
         "el archivo termina antes de cerrar sus elementos"},
        {"bad base64",
         report(
             page.arg(QStringLiteral("<object class=\"TrpxPictureView\"><value name=\"Picture\">@@</value></object>"))),
         "el valor Picture no está escrito en base64."},
        {"bad picture",
         report(page.arg(
             QStringLiteral("<object class=\"TrpxPictureView\"><value name=\"Picture\">AAAA</value></object>"))),
         "el valor Picture no es válido: no es una imagen PNG."},
        {"too deep", report(page.arg(deep)), "tiene objetos anidados en más de 32 niveles."},
        {"duplicate names",
         report(page.arg(
             QStringLiteral("<object class=\"TrpxMemoView\" name=\"A\"/><object class=\"TrpxMemoView\" name=\"a\"/>"))),
         "La propiedad Name no acepta 'a': otro objeto del reporte ya se llama así"},
        {"duplicate names apart",
         report(page.arg(QStringLiteral("<object class=\"TrpxBand\" name=\"B\"><object class=\"TrpxMemoView\" "
                                        "name=\"M\"/></object><object class=\"TrpxMemoView\" name=\"m\"/>"))),
         "La propiedad Name no acepta 'm': otro objeto del reporte ya se llama así"},
        {"blank name", report(page.arg(QStringLiteral("<object class=\"TrpxMemoView\" name=\" \"/>"))),
         "La propiedad Name no acepta ' '"},
        {"text inside", report(QStringLiteral("junk")), "hay texto fuera de todo elemento."},
        {"stray element", report(QStringLiteral("<foo/>")), "el elemento foo no corresponde aquí."},
    };
    // Each case loads into a fresh report; the message must start with the Spanish prefix naming
    // the line and then contain '): ' followed by the case's reason.
    for (const auto &c : cases) {
        TrpxReport r;
        try {
            r.LoadFromBytes(c.Text.toUtf8());
            ADD_FAILURE() << c.Why << ": accepted";
        } catch (const ERpxError &e) {
            // In Spanish: that the file is no report, on which line, and why.
            EXPECT_TRUE(e.Message.startsWith(QStringLiteral("El archivo no es un reporte válido (línea ")))
                << c.Why << ": " << e.Message.toStdString();
            EXPECT_TRUE(e.Message.contains(QStringLiteral("): ") + QString::fromUtf8(c.Message)))
                << c.Why << ": " << e.Message.toStdString();
        }
        // Even cases refused after some objects were read, such as duplicate names, must leave the
        // report with no objects.
        EXPECT_EQ(r.ObjectCount(), 0) << c.Why;
    }
}

TEST(ReportXml, APreparedReportComesBackFromItsFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("listo.qrp"));
    TrpxReport report;
    buildSmallReport(report);
    ASSERT_TRUE(report.Prepare());
    // Saves the prepared pages, with their calculated texts, to the file loaded into another
    // report below.
    rpxSavePreparedReport(report, file);
    // The expressions were calculated into the pages and stay in the design: a second
    // preparing calculates them again.
    ASSERT_TRUE(report.Prepare());
    // The report that loads the prepared file was never designed, so the title, margin, text and
    // rendering it shows all come from the file.
    TrpxReport shown;
    rpxLoadPreparedReport(shown, file);
    ASSERT_EQ(shown.PreparedPages().Count(), 1);
    EXPECT_EQ(shown.Title(), QStringLiteral("Análisis"));
    EXPECT_DOUBLE_EQ(shown.PreparedPages().GetPage(0).LeftMargin, 12);
    // The lower-case search finds page 0, so FindText ignores case and [CUBO] was replaced by its
    // value in the saved page.
    EXPECT_EQ(shown.PreparedPages().FindText(QStringLiteral("cubo: módulo de ventas <&>"), 0), 0);
    // Rendering page 0 with 48 as the third argument must give the same result from the loaded
    // file as from the live report.
    EXPECT_EQ(rpxRenderPage(shown, 0, 48), rpxRenderPage(report, 0, 48));

    const struct {
        const char *Why;
        const char *Text;
    } broken[] = {
        {"another root", "<report version=\"1\"/>"},
        {"a page measure out of range", "<preparedreport version=\"1\"><page PaperWidth=\"-1\" PaperHeight=\"297\" "
                                        "LeftMargin=\"10\" TopMargin=\"10\" ContentWidth=\"700\"/></preparedreport>"},
        {"an object that is not printed",
         "<preparedreport version=\"1\"><page PaperWidth=\"210\" PaperHeight=\"297\" LeftMargin=\"10\" "
         "TopMargin=\"10\" ContentWidth=\"700\"><object class=\"TrpxReportPage\"/></page></preparedreport>"},
        {"an unknown class", "<preparedreport version=\"1\"><page PaperWidth=\"210\" PaperHeight=\"297\" "
                             "LeftMargin=\"10\" TopMargin=\"10\" ContentWidth=\"700\"><object class=\"Nada\"/></page>"
                             "</preparedreport>"},
        {"content after the root", "<preparedreport version=\"1\"><page PaperWidth=\"210\" PaperHeight=\"297\" "
                                   "LeftMargin=\"10\" TopMargin=\"10\" ContentWidth=\"700\"/></preparedreport>"
                                   "<preparedreport version=\"1\"/>"},
        {"a cut file", "<preparedreport version=\"1\"><page PaperWidth=\"210\" PaperHeight=\"297\" "
                       "LeftMargin=\"10\" TopMargin=\"10\" ContentWidth=\"700\"/>"},
        {"a paper smaller than a page takes", "<preparedreport version=\"1\"><page PaperWidth=\"10\" "
                                              "PaperHeight=\"297\" LeftMargin=\"0\" TopMargin=\"0\" "
                                              "ContentWidth=\"30\"/></preparedreport>"},
        {"a paper larger than a page takes", "<preparedreport version=\"1\"><page PaperWidth=\"210\" "
                                             "PaperHeight=\"5000\" LeftMargin=\"10\" TopMargin=\"10\" "
                                             "ContentWidth=\"700\"/></preparedreport>"},
    };
    // Each broken text overwrites the file; loading must throw and leave the single page loaded
    // earlier in place, so a failed load changes nothing.
    for (const auto &b : broken) {
        SCOPED_TRACE(b.Why);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b.Text);
        f.close();
        EXPECT_THROW(rpxLoadPreparedReport(shown, file), ERpxError);
        EXPECT_EQ(shown.PreparedPages().Count(), 1);
    }
    // An unencrypted PDF cannot forbid a use: asking for it is an error, not a promise.
    TrpxPdfOptions restricted;
    // Asks for a print restriction on a PDF, which the export must refuse with ERpxError.
    restricted.ProtectionFlags = ppPrint;
    EXPECT_THROW(rpxExportToPdf(report, dir.filePath(QStringLiteral("no.pdf")), restricted), ERpxError);
}
