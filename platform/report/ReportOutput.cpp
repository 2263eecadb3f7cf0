/*
 * Turns the prepared pages of a report into output: a picture of one page, a PDF document,
 * numbered JPEG files or a printer's pages. Each page's paper size comes from its own prepared
 * page, so pages of one document can differ in size. The PDF and the printer share one painting
 * loop that sets each page's size before starting that page. The JPEG export and the preview
 * instead render one page at a time to an image on white.
 */
#include "platform/report/ReportOutput.h"

#include "platform/report/Report.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace {

// Width in millimetres is the paper's, or the printed width plus a margin equal to the left one on
// each side where that is wider. For example, 210 mm paper, a 10 mm left margin and 300 mm of
// content give 320 mm.
QSizeF paperSizeMm(const TrpxPreparedPages::Page &APage)
{
    // An endless-width page is as wide as what was printed on it.
    const double printableMm = APage.ContentWidth / rpxUnitsPerMm;
    const double rightMargin = APage.LeftMargin;
    return QSizeF(std::max(APage.PaperWidth, APage.LeftMargin + printableMm + rightMargin), APage.PaperHeight);
}

QString xmlEscaped(const QString &AText)
{
    return AText.toHtmlEscaped();
}

QByteArray xmpMetadata(const QString &ATitle, const QString &AAuthor, const QString &ASubject, const QString &ACreator)
{
    QString x = QStringLiteral(
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
        "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>\n"
        "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"
        "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
        "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>%3</rdf:li></rdf:Alt></dc:description>\n"
        "<xmp:CreatorTool>%4</xmp:CreatorTool>\n"
        "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>");
    return x.arg(xmlEscaped(ATitle), xmlEscaped(AAuthor), xmlEscaped(ASubject), xmlEscaped(ACreator)).toUtf8();
}

void paintPages(const TrpxReport &AReport, QPagedPaintDevice &ADevice, double ADpi, bool ASetPageSizes)
{
    const TrpxPreparedPages &pages = AReport.PreparedPages();
    QPainter painter;
    // The size is set before the painter begins (first page) or before newPage (later pages),
    // because the device gives it to the page it starts next.
    for (int i = 0; i < pages.Count(); ++i) {
        if (ASetPageSizes)
            ADevice.setPageSize(QPageSize(paperSizeMm(pages.GetPage(i)), QPageSize::Millimeter));
        if (i == 0) {
            if (!painter.begin(&ADevice))
                throw ERpxError(QStringLiteral("Cannot start the printed document"));
        } else if (!ADevice.newPage()) {
            throw ERpxError(QStringLiteral("Cannot start a new page"));
        }
        pages.PaintPage(i, painter, ADpi / rpxUnitsPerInch);
    }
    // The painter is active only when at least one page was begun.
    if (painter.isActive())
        painter.end();
}

} // namespace

QImage rpxRenderPage(const TrpxReport &AReport, int APage, double ADpi)
{
    const TrpxPreparedPages::Page &p = AReport.PreparedPages().GetPage(APage);
    const QSizeF mm = paperSizeMm(p);
    const double scale = ADpi / rpxUnitsPerInch;
    QImage image(qRound(mm.width() * rpxUnitsPerMm * scale), qRound(mm.height() * rpxUnitsPerMm * scale),
                 QImage::Format_RGB32);
    // Dots per metre come from dots per inch: 96 dpi over 0.0254 m gives 3780, so programs that
    // open the picture know its printed size.
    image.setDotsPerMeterX(qRound(ADpi / 0.0254));
    image.setDotsPerMeterY(qRound(ADpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    AReport.PreparedPages().PaintPage(APage, painter, scale);
    return image;
}

void rpxExportToPdf(const TrpxReport &AReport, const QString &AFileName, const TrpxPdfOptions &AOptions)
{
    // With no pages the painter would never begin and no document would be written.
    if (AReport.PreparedPages().Count() == 0)
        throw ERpxError(QStringLiteral("The report has no pages"));
    // An unencrypted document cannot forbid a use: refuse rather than promise it.
    if (AOptions.ProtectionFlags != rpxPdfAllowAll)
        throw ERpxError(QStringLiteral("El PDF no puede restringir su impresión, cambio, copia o anotación"));
    QPdfWriter writer(AFileName);
    const int dpi = 600;
    // At 600 dpi each report unit is painted as 600 / rpxUnitsPerInch device dots.
    writer.setResolution(dpi);
    // No margins at the writer: the prepared page is painted from the paper's corner, with its own
    // margins inside it.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    const QString title = AOptions.Title.isEmpty() ? AReport.Title() : AOptions.Title;
    writer.setTitle(title);
    writer.setCreator(AOptions.Creator);
    writer.setDocumentXmpMetadata(xmpMetadata(title, AOptions.Author, AOptions.Subject, AOptions.Creator));
    paintPages(AReport, writer, dpi, true);
    // The file's presence after painting is what tells that the document was written.
    if (!QFileInfo(AFileName).isFile())
        throw ERpxError(QStringLiteral("Cannot write %1").arg(AFileName));
}

void rpxExportToJpeg(const TrpxReport &AReport, const QString &AFileName, int AQuality, double ADpi)
{
    const QFileInfo info(AFileName);
    for (int i = 0; i < AReport.PreparedPages().Count(); ++i) {
        // Page 1 keeps the given name, and later pages add _n before the suffix in the same
        // folder. So report.jpg gives report.jpg, ./report_2.jpg and ./report_3.jpg, since path()
        // of a bare name is ".".
        const QString name = i == 0 ? AFileName
                                    : info.path() + QLatin1Char('/') + info.completeBaseName() +
                                          QStringLiteral("_%1.").arg(i + 1) + info.suffix();
        // Each page is rendered and saved before the next. The first file that cannot be saved
        // stops the export, and the files already written stay.
        if (!rpxRenderPage(AReport, i, ADpi).save(name, "JPG", AQuality))
            throw ERpxError(QStringLiteral("Cannot write %1").arg(name));
    }
}

void rpxPrint(const TrpxReport &AReport, QPrinter &APrinter)
{
    // Full-page mode puts the painter's origin at the paper's corner rather than at the printable
    // area, so the page's own margins stay as designed; the printer's resolution is the dpi.
    APrinter.setFullPage(true);
    paintPages(AReport, APrinter, APrinter.resolution(), true);
}
