/*
 * Reads and writes the engine's XML between a stream and a TtvxXMLItem tree. The reader pulls
 * bytes through a 4096-byte buffer, ReadTag cuts one tag into name and attribute text, and
 * ReadItem builds the tree recursively, checking each end tag against its element. ReadHeader has
 * to run first, since the format it detects decides how tag bytes are decoded. The writer emits
 * the header and then each item, buffering output until WriteRootItem flushes it; the document
 * drives both and keeps the root.
 */
#include "engine/tvxXml.h"

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Stream.h"

#include <QFile>

namespace {

const char *const HeaderLine = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n";
constexpr int BufferSize = 4096;

} // namespace

// --- reader ---

TtvxXMLReader::TtvxXMLReader(TStream &AStream) : FBuffer(BufferSize, '\0'), FStream(AStream)
{
    FSize = AStream.Size();
    // Reading starts at the stream's current position, not at 0; FPosition then counts only bytes
    // handed out, which can lag the stream's own position by what is buffered.
    FPosition = AStream.Position();
}

TtvxXMLReader::~TtvxXMLReader()
{
    try {
        // Rewinds the stream over bytes buffered but not consumed; errors are swallowed because a
        // destructor must not throw.
        FStream.SetPosition(FPosition);
    } catch (...) {
    }
}

void TtvxXMLReader::SetPosition(qint64 AValue)
{
    FPosition = AValue;
    FStream.SetPosition(AValue);
    // Emptying the buffer makes the next ReadByte fetch from the new position.
    FBufPos = FBufEnd = 0;
}

void TtvxXMLReader::RaiseException()
{
    throw TtvxInvalidXMLException();
}

bool TtvxXMLReader::ReadByte(char &AByte)
{
    if (FBufPos >= FBufEnd) {
        const qint64 left = FSize - FPosition;
        if (left <= 0)
            return false;
        // FSize is taken once in the constructor, so bytes added to the stream later are never
        // read.
        const qint64 want = std::min<qint64>(left, BufferSize);
        const qint64 got = FStream.Read(FBuffer.data(), want);
        if (got <= 0)
            return false;
        FBufPos = 0;
        FBufEnd = qint32(got);
    }
    AByte = FBuffer[FBufPos++];
    ++FPosition;
    return true;
}

TtvxXMLReader::Tag TtvxXMLReader::ReadTag()
{
    char b;
    QByteArray tag;
    bool comment = true;
    while (comment) { // comments are skipped, however many follow each other
        comment = false;
        // Outside a tag: text before the tag is not kept by the engine.
        for (;;) {
            if (!ReadByte(b))
                return {};
            if (b == '<')
                break;
        }
        tag.clear();
        for (;;) {
            if (!ReadByte(b))
                RaiseException();
            if (b == '>')
                break;
            // A '<' inside a tag means the tag was never closed.
            if (b == '<')
                RaiseException();
            tag += b;
            // Example: "<!-- a -->" is skipped whole, while "-- >" does not end a comment because
            // the blank resets the dash count.
            if (tag.size() == 3 && tag == "!--") {
                // Skip up to "--" directly followed by ">".
                int dashes = 0;
                for (;;) {
                    if (!ReadByte(b))
                        RaiseException();
                    if (b == '>' && dashes >= 2)
                        break;
                    dashes = b == '-' ? dashes + 1 : 0;
                }
                comment = true;
                break;
            }
        }
    }
    // Blanks that end a tag or begin its attribute text carry nothing; dropping
    // them all (not just one) is what lets the writer's tags read back the same.
    while (tag.endsWith(' '))
        tag.chop(1);
    Tag result;
    const int blank = int(tag.indexOf(' '));
    QByteArray name = blank < 0 ? tag : tag.left(blank);
    QByteArray attrs = blank < 0 ? QByteArray() : tag.mid(blank + 1);
    // Example: a x="1"/ gives name a and attributes x="1"; a/ alone gives name a. End tags are
    // never taken as empty elements.
    if (!name.isEmpty() && !name.startsWith('/') && tag.endsWith('/')) {
        result.Empty = true;
        (attrs.isEmpty() ? name : attrs).chop(1);
    }
    while (attrs.startsWith(' '))
        attrs.remove(0, 1);
    // Names are decoded as the attribute text is, as the writer encodes both.
    result.Name = FOldFormat ? Cp1252ToUnicode(name) : QString::fromUtf8(name);
    result.Attrs = FOldFormat ? Cp1252ToUnicode(attrs) : QString::fromUtf8(attrs);
    return result;
}

void TtvxXMLReader::ReadHeader()
{
    const Tag tag = ReadTag();
    if (!tag.Name.startsWith(u"?xml"))
        RaiseException();
    const int v = int(tag.Attrs.indexOf(u"version="));
    // Nine characters skip version=" and the next three are taken: version="1.0" gives 1.0.
    const QString version = v >= 0 ? tag.Attrs.mid(v + 9, 3) : QString();
    // Only a 1.0 header without standalone= selects CP1252; the writer always writes standalone,
    // so its own output is read as UTF-8.
    FOldFormat = version == u"1.0" && !tag.Attrs.contains(u"standalone=");
}

void TtvxXMLReader::ReadRootItem(TtvxXMLItem *AItem, bool AReadChildren)
{
    QString endName;
    ReadItem(AItem, AReadChildren, 0, endName);
}

bool TtvxXMLReader::ReadItem(TtvxXMLItem *AItem, bool AReadChildren, int ADepth, QString &AEndName)
{
    if (ADepth > MaxDepth)
        RaiseException();
    // The position before the tag is what an unloadable item records as its offset.
    const qint64 start = FPosition;
    const Tag tag = ReadTag();
    // An empty name means the stream ended; either case ends the parent's child loop.
    if (tag.Name.isEmpty() || tag.Name.startsWith(u'/')) {
        AEndName = tag.Name;
        return true;
    }
    AItem->FName = tag.Name;
    AItem->FText = tag.Attrs;
    if (tag.Empty)
        return false;
    for (;;) {
        auto child = std::make_unique<TtvxXMLItem>();
        QString endName;
        // A child that met an end tag is freed with child at the break; only real elements are
        // added.
        if (ReadItem(child.get(), AReadChildren, ADepth + 1, endName)) {
            // The end tag must name this element, in any case; the end of the stream is accepted
            // in its place.
            if (!endName.isEmpty() && QStringView(endName).mid(1).compare(AItem->FName, Qt::CaseInsensitive) != 0)
                RaiseException();
            break;
        }
        AItem->AddItem(child.release());
    }
    // The marker is stripped whenever the item has children, but the children are dropped and the
    // offset kept only when AReadChildren is false.
    if (AItem->Count() > 0 && RemoveUnloadMarker(AItem->FText) && !AReadChildren) {
        AItem->Clear();
        AItem->SetOffset(start);
        AItem->FUnloadable = true;
        AItem->FLoaded = false;
    }
    return false;
}

bool TtvxXMLReader::RemoveUnloadMarker(QString &AText)
{
    // Every marker goes (one removal can join the text into another), and the
    // blanks it leaves at the end, so that the text is written back as read.
    static const QString marker = QStringLiteral(" ld=\"0\"");
    bool found = false;
    for (int m; (m = int(AText.indexOf(marker, 0, Qt::CaseInsensitive))) >= 0;) {
        AText.remove(m, int(marker.size()));
        found = true;
    }
    while (found && AText.endsWith(u' '))
        AText.chop(1);
    return found;
}

// --- writer ---

TtvxXMLWriter::TtvxXMLWriter(TStream &AStream) : FStream(AStream) {}

void TtvxXMLWriter::Put(const QByteArray &ABytes)
{
    FBuffer += ABytes;
    // Output is flushed only once it is above BufferSize, so WriteRootItem's final Flush is what
    // writes the tail.
    if (FBuffer.size() > BufferSize)
        Flush();
}

void TtvxXMLWriter::Flush()
{
    if (!FBuffer.isEmpty())
        FStream.WriteBuffer(FBuffer.constData(), FBuffer.size());
    FBuffer.clear();
}

void TtvxXMLWriter::WriteHeader()
{
    Put(QByteArray(HeaderLine));
}

void TtvxXMLWriter::WriteRootItem(const TtvxXMLItem *ARootItem)
{
    WriteItem(ARootItem, 0);
    Flush();
}

void TtvxXMLWriter::WriteItem(const TtvxXMLItem *AItem, int ADepth)
{
    const QByteArray indent = FAutoIndent ? QByteArray(2 * ADepth, ' ') : QByteArray();
    const QByteArray name = AItem->Name().toUtf8();
    QByteArray line = indent + '<' + name;
    if (!AItem->Text().isEmpty()) {
        // The text is already escaped, so it goes out as UTF-8 unchanged, after one separating
        // blank.
        if (!AItem->Text().startsWith(u' '))
            line += ' ';
        line += AItem->Text().toUtf8();
    }
    if (AItem->Unloadable())
        line += " ld=\"0\"";
    const bool hasChildren = AItem->Count() > 0;
    // Example: an item a with text x="1", no children and value v becomes <a x="1">v</a>; without
    // a value it becomes <a x="1"/>.
    if (hasChildren)
        line += '>';
    else if (AItem->Value().isEmpty())
        line += "/>";
    else
        line += '>' + StrToXML(AItem->Value()).toUtf8() + "</" + name + '>';
    if (FAutoIndent)
        line += "\r\n";
    Put(line);
    if (!hasChildren)
        return;
    for (int i = 0; i < AItem->Count(); ++i)
        WriteItem(AItem->GetItems(i), ADepth + 1);
    QByteArray end = indent + "</" + name + '>';
    if (FAutoIndent)
        end += "\r\n";
    Put(end);
}

// --- document ---

TtvxXMLDocument::TtvxXMLDocument() : FRoot(std::make_unique<TtvxXMLItem>()) {}

TtvxXMLDocument::~TtvxXMLDocument() = default;

void TtvxXMLDocument::Clear()
{
    FRoot->Clear();
}

void TtvxXMLDocument::LoadFromStream(TStream &AStream, bool AAllowPartialLoading)
{
    // Items are never left on disk, so the whole tree is read even when a partial
    // load is allowed.
    (void)AAllowPartialLoading;
    FRoot->Clear();
    FRoot->SetName(QString());
    FRoot->SetText(QString());
    FRoot->SetValue(QString());
    FRoot->SetOffset(0);
    TtvxXMLReader reader(AStream);
    reader.ReadHeader();
    // True when the file was decoded as CP1252.
    FOldVersion = reader.OldFormat();
    reader.ReadRootItem(FRoot.get(), true);
}

void TtvxXMLDocument::LoadFromFile(const QString &AFileName)
{
    TFileStream stream(AFileName, fmOpenRead);
    LoadFromStream(stream, true);
}

void TtvxXMLDocument::SaveToStream(TStream &AStream) const
{
    TtvxXMLWriter writer(AStream);
    writer.SetAutoIndent(FAutoIndent);
    writer.WriteHeader();
    writer.WriteRootItem(FRoot.get());
}

void TtvxXMLDocument::SaveToFile(const QString &AFileName)
{
    const QString temp = AFileName + QStringLiteral(".tmp");
    {
        TFileStream stream(temp, fmCreate);
        SaveToStream(stream);
    }
    QFile::remove(AFileName);
    if (!QFile::rename(temp, AFileName))
        throw EFileError(QStringLiteral("Cannot rename file %1 to %2").arg(temp, AFileName));
    // Reloading makes the tree exactly what was written, and a file written here always reads back
    // as the current format.
    LoadFromFile(AFileName);
}
