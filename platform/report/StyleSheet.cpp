/*
 * Keeps named style sheets in memory and moves them to and from XML and files. A TrpxStyles holds
 * styles, and each style holds a list of items; both are looked up by name without regard to case.
 * ApplyTo copies an item's fill, font colour and style, and frame onto a memo, and TakeFrom fills
 * an item from a memo. LoadFromXml walks the sheet with the report reader's element functions and
 * builds the whole list before it replaces the current one, so a refused sheet leaves the loaded
 * styles as they were.
 */
#include "platform/report/StyleSheet.h"

#include "platform/report/MemoView.h"
#include "platform/report/PropFiler.h"
#include "platform/report/ReportXml.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// --- items ---

void TrpxStyleItem::ApplyTo(TrpxMemoView &AMemo) const
{
    AMemo.SetColor(Color);
    AMemo.Font().SetColor(FontColor);
    // Only the low four bits of FontStyle reach the font, just as FrameTyp is masked to ftAll, so
    // out-of-range bits from a file are dropped.
    AMemo.Font().SetStyle(TFontStyles(FontStyle & 15));
    // An item without a frame colour leaves the memo's own frame colour; TakeFrom always sets one.
    if (FrameColor)
        AMemo.Frame().Color = *FrameColor;
    AMemo.Frame().Typ = quint8(FrameTyp & ftAll);
}

void TrpxStyleItem::TakeFrom(const TrpxMemoView &AMemo)
{
    Color = AMemo.Color();
    FontColor = AMemo.Font().Color();
    FontStyle = AMemo.Font().Style();
    FrameColor = AMemo.Frame().Color;
    FrameTyp = AMemo.Frame().Typ;
}

const TrpxStyleItem *TrpxStyle::Find(const QString &AName) const
{
    for (const TrpxStyleItem &i : Items)
        if (i.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

TrpxStyleItem &TrpxStyle::FindOrAdd(const QString &AName)
{
    // Find returns a const pointer, but the item belongs to this non-const style.
    if (const TrpxStyleItem *i = Find(AName))
        return const_cast<TrpxStyleItem &>(*i);
    // A new item has the struct defaults, so FrameTyp is 15, a full frame. The returned reference
    // holds only until the next item is added, because push_back can move the elements.
    Items.push_back({AName});
    return Items.back();
}

// --- sheets ---

TrpxStyle *TrpxStyles::Find(const QString &AName)
{
    for (TrpxStyle &s : FStyles)
        if (s.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

TrpxStyle &TrpxStyles::FindOrAdd(const QString &AName)
{
    if (TrpxStyle *s = Find(AName))
        return *s;
    // As with items, the reference holds only until the next style is added.
    FStyles.push_back({AName, {}});
    return FStyles.back();
}

namespace {

TColor colorAttribute(const QXmlStreamAttributes &AAttributes, const QString &AName, TColor ADefault)
{
    // A missing attribute gives ADefault; a present one goes to ParseColor, which is given the
    // attribute name.
    if (!AAttributes.hasAttribute(AName))
        return ADefault;
    return TrpxPropFiler::ParseColor(AName, AAttributes.value(AName).toString());
}

QString invalidSheet(const QXmlStreamReader &AReader)
{
    // This opening matches the one rpxRefusalAs puts in LoadFromXml, so both kinds of refusal read
    // alike.
    return QStringLiteral("La hoja de estilos no es válida (línea %1)").arg(AReader.lineNumber());
}

// The styles of the sheet AXML, or ERpxError naming the line at fault.
std::vector<TrpxStyle> readStyles(const QByteArray &AXml)
{
    std::vector<TrpxStyle> styles;
    QXmlStreamReader r(AXml);
    rpxExpectRoot(r, QStringLiteral("stylesheet"));
    while (rpxNextElement(r)) {
        if (r.name() != QLatin1String("style") || styles.size() > 1000)
            throw ERpxError(invalidSheet(r));
        // Attribute names here are matched with case, unlike report properties.
        TrpxStyle style{r.attributes().value(QLatin1String("Name")).toString(), {}};
        while (rpxNextElement(r)) {
            if (r.name() != QLatin1String("item") || style.Items.size() > 1000)
                throw ERpxError(invalidSheet(r));
            const QXmlStreamAttributes a = r.attributes();
            TrpxStyleItem item;
            item.Name = a.value(QLatin1String("Name")).toString();
            // The defaults match those of TrpxStyleItem, so a missing attribute reads as a new
            // item would hold it.
            item.Color = colorAttribute(a, QStringLiteral("Color"), clNone);
            item.FontColor = colorAttribute(a, QStringLiteral("Font.Color"), clBlack);
            if (a.hasAttribute(QLatin1String("Font.Style")))
                item.FontStyle = TrpxPropFiler::ParseInt(QStringLiteral("Font.Style"), a.value(QLatin1String("Font.Style")).toString());
            // Without Frame.Color the optional stays empty, and ApplyTo then keeps the memo's
            // frame colour.
            if (a.hasAttribute(QLatin1String("Frame.Color")))
                item.FrameColor = colorAttribute(a, QStringLiteral("Frame.Color"), clBlack);
            if (a.hasAttribute(QLatin1String("Frame.Typ")))
                item.FrameTyp = TrpxPropFiler::ParseInt(QStringLiteral("Frame.Typ"), a.value(QLatin1String("Frame.Typ")).toString());
            style.Items.push_back(item);
            // An item must be empty; a false return consumes its end element.
            if (rpxNextElement(r))
                throw ERpxError(invalidSheet(r));
        }
        styles.push_back(std::move(style));
    }
    if (r.hasError())
        throw ERpxError(invalidSheet(r) + QStringLiteral(": ") + r.errorString());
    return styles;
}

} // namespace

void TrpxStyles::LoadFromXml(const QByteArray &AXml)
{
    try {
        // FStyles is assigned only once readStyles returns.
        FStyles = readStyles(AXml);
    } catch (const ERpxError &e) {
        // The XML reader shared with reports words its refusals for a report.
        throw ERpxError(rpxRefusalAs(e.Message, QStringLiteral("La hoja de estilos no es válida")));
    }
}

QByteArray TrpxStyles::SaveToXml() const
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("stylesheet"));
    for (const TrpxStyle &s : FStyles) {
        w.writeStartElement(QStringLiteral("style"));
        w.writeAttribute(QStringLiteral("Name"), s.Name);
        for (const TrpxStyleItem &i : s.Items) {
            w.writeStartElement(QStringLiteral("item"));
            w.writeAttribute(QStringLiteral("Name"), i.Name);
            w.writeAttribute(QStringLiteral("Color"), QString::number(qint64(i.Color)));
            w.writeAttribute(QStringLiteral("Font.Color"), QString::number(qint64(i.FontColor)));
            w.writeAttribute(QStringLiteral("Font.Style"), QString::number(i.FontStyle));
            if (i.FrameColor)
                w.writeAttribute(QStringLiteral("Frame.Color"), QString::number(qint64(*i.FrameColor)));
            // Frame.Typ is always written, but Frame.Color only when the item has one, so reading
            // the sheet back keeps an empty frame colour empty.
            w.writeAttribute(QStringLiteral("Frame.Typ"), QString::number(i.FrameTyp));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

void TrpxStyles::LoadFromFile(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ERpxError(QStringLiteral("No se puede abrir el archivo."));
    // The size is checked before readAll, using the same limit as report files.
    if (f.size() > rpxMaxReportFileSize)
        throw ERpxError(QStringLiteral("El archivo es demasiado grande."));
    LoadFromXml(f.readAll());
}

void TrpxStyles::SaveToFile(const QString &AFileName) const
{
    const QByteArray bytes = SaveToXml();
    // The bytes are built before the file is touched, so a failure in SaveToXml leaves the file
    // alone.
    SaveFileThroughRename(AFileName, [&](TStream &s) { s.WriteBuffer(bytes.constData(), bytes.size()); });
}
