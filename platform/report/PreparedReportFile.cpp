/*
 * Writes a report's prepared pages to a file as XML and reads them back. Saving builds the whole
 * document in memory and then writes it through SaveFileThroughRename; each page is a page element
 * with its measures as attributes and its objects written by rpxWriteObject. Loading checks the
 * size, the root and the version, and reads every page into a local list bounded by kMaxPages.
 * That list replaces the report's pages only after the whole document has been read.
 */
#include "platform/report/PreparedReportFile.h"

#include "platform/report/Report.h"
#include "platform/report/ReportPage.h"
#include "platform/report/ReportXml.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Upper bound on the pages a loaded file may hold; one more page element fails the load.
constexpr int kMaxPages = 10000;

// A page's measure read from its attribute: a number within the bounds.
double measure(const QXmlStreamReader &AReader, const char *AName, double AMin, double AMax)
{
    bool ok = false;
    const double v = AReader.attributes().value(QLatin1String(AName)).toDouble(&ok);
    // Written negated so that NaN, which fails every comparison, is refused as well;
    // PaperWidth="abc" already fails on ok.
    if (!ok || !(v >= AMin && v <= AMax))
        rpxFail(AReader,
                QStringLiteral("la medida %1 de una página debe ser un número de %2 a %3.")
                    .arg(QLatin1String(AName), TrpxPropFiler::FloatText(AMin), TrpxPropFiler::FloatText(AMax)));
    return v;
}

void writePage(QXmlStreamWriter &AWriter, const TrpxPreparedPages::Page &APage)
{
    AWriter.writeStartElement(QStringLiteral("page"));
    AWriter.writeAttribute(QStringLiteral("PaperWidth"), QString::number(APage.PaperWidth));
    AWriter.writeAttribute(QStringLiteral("PaperHeight"), QString::number(APage.PaperHeight));
    AWriter.writeAttribute(QStringLiteral("LeftMargin"), QString::number(APage.LeftMargin));
    AWriter.writeAttribute(QStringLiteral("TopMargin"), QString::number(APage.TopMargin));
    AWriter.writeAttribute(QStringLiteral("ContentWidth"), QString::number(APage.ContentWidth));
    for (const auto &o : APage.Objects)
        rpxWriteObject(AWriter, *o);
    AWriter.writeEndElement();
}

void readPage(QXmlStreamReader &AReader, TrpxXmlObjectReader &AObjects, TrpxPreparedPages::Page &APage)
{
    // The paper of a report's page: the sizes a template's page accepts.
    APage.PaperWidth = measure(AReader, "PaperWidth", rpxMinPaperMm, rpxMaxPaperMm);
    APage.PaperHeight = measure(AReader, "PaperHeight", rpxMinPaperMm, rpxMaxPaperMm);
    APage.LeftMargin = measure(AReader, "LeftMargin", 0, 1000);
    APage.TopMargin = measure(AReader, "TopMargin", 0, 1000);
    APage.ContentWidth = measure(AReader, "ContentWidth", 0, 1e6);
    // Every child element must be an object, read without an owner.
    while (rpxNextElement(AReader)) {
        if (AReader.name() != QLatin1String("object"))
            AObjects.Fail(QStringLiteral("una página contiene objetos y nada más."));
        // The unique_ptr holds the object until it is known to be a view; release then hands it to
        // the page's own unique_ptr.
        std::unique_ptr<TrpxComponent> object(AObjects.ReadNew(nullptr));
        auto *view = dynamic_cast<TrpxView *>(object.get());
        if (!view)
            AObjects.Fail(QStringLiteral("un objeto de clase %1 no se imprime.").arg(object->ClassName()));
        object.release();
        APage.Objects.emplace_back(view);
    }
}

} // namespace

void rpxSavePreparedReport(const TrpxReport &AReport, const QString &AFileName)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    // Indents the XML so the file can be read by eye.
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("preparedreport"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("Title"), AReport.Title());
    const TrpxPreparedPages &pages = AReport.PreparedPages();
    for (int i = 0; i < pages.Count(); ++i)
        writePage(w, pages.GetPage(i));
    w.writeEndElement();
    w.writeEndDocument();
    // The document is complete in memory before the file is written.
    SaveFileThroughRename(AFileName, [&](TStream &s) { s.WriteBuffer(bytes.constData(), bytes.size()); });
}

void rpxLoadPreparedReport(TrpxReport &AReport, const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ERpxError(QStringLiteral("No se puede abrir el reporte preparado %1").arg(AFileName));
    // Checked before readAll, so an oversized file is never read into memory.
    if (f.size() > rpxMaxReportFileSize)
        throw ERpxError(QStringLiteral("El reporte preparado %1 es demasiado grande").arg(AFileName));
    QXmlStreamReader reader(f.readAll());
    rpxExpectRoot(reader, QStringLiteral("preparedreport"));
    // Only version 1 is known; a missing attribute fails as well.
    if (reader.attributes().value(QLatin1String("version")) != QLatin1String("1"))
        rpxFail(reader, QStringLiteral("la versión de reporte preparado no es conocida."));
    // Read now, while the reader still stands on the root element; it is applied only after the
    // pages.
    const QString title = reader.attributes().value(QLatin1String("Title")).toString();
    TrpxXmlObjectReader objects(reader);
    std::vector<std::unique_ptr<TrpxPreparedPages::Page>> pages;
    while (rpxNextElement(reader)) {
        // One test covers both a foreign element and a page past kMaxPages, so both fail with the
        // same message.
        if (reader.name() != QLatin1String("page") || pages.size() >= size_t(kMaxPages))
            objects.Fail(
                QStringLiteral("un reporte preparado contiene a lo sumo %1 páginas y nada más.").arg(kMaxPages));
        pages.push_back(std::make_unique<TrpxPreparedPages::Page>());
        readPage(reader, objects, *pages.back());
    }
    objects.FinishDocument();
    // The report changes only here, after the whole file was read.
    AReport.PreparedPages().Assign(std::move(pages));
    AReport.SetTitle(title);
}
