/*
 * Builds OLE property-set streams in memory, little-endian throughout: TOlepsProp holds one
 * property's value bytes, TOlepsPropSet lays its properties out as a section, and TOlepsStream
 * writes the stream header, one format id and offset per set, then the sections. Every offset is
 * computed from counts known before the values are appended, so a header never has to be patched
 * afterwards.
 */
#include "export/OlepsStream.h"

#include "platform/rtl/Cp1252.h"

#include <QtEndian>

namespace {

void appendLE(QByteArray &b, quint64 v, int n)
{
    for (int i = 0; i < n; ++i)
        b.append(char(v >> (8 * i)));
}

void padTo4(QByteArray &b)
{
    while (b.size() % 4)
        b.append('\0');
}

// A GUID as stored on disk: the first three fields little-endian.
QByteArray guidBytes(const QUuid &u)
{
    QByteArray b;
    appendLE(b, u.data1, 4);
    appendLE(b, u.data2, 2);
    appendLE(b, u.data3, 2);
    b.append(reinterpret_cast<const char *>(u.data4), 8);
    return b;
}

} // namespace

// --- values ---

void TOlepsProp::WriteVal(quint64 value, int bytesCount)
{
    appendLE(Value, value, bytesCount);
}

void TOlepsProp::WriteAnsi(const QString &text)
{
    const QByteArray bytes = UnicodeToCp1252(text);
    // The stored length counts the terminating zero: "abcd" writes 5, then five bytes, then three
    // zero bytes so the value ends at 12.
    appendLE(Value, quint64(bytes.size() + 1), 4);
    Value += bytes;
    Value.append('\0');
    padTo4(Value);
}

void TOlepsProp::WriteUCS(const QString &text)
{
    // The count is in UTF-16 code units plus the terminator, not bytes: "ab" writes 3, then 6
    // bytes of text, padded from 10 to 12 bytes.
    appendLE(Value, quint64(text.size() + 1), 4);
    for (QChar c : text)
        appendLE(Value, c.unicode(), 2);
    appendLE(Value, 0, 2);
    padTo4(Value);
}

// --- sets ---

TOlepsPropSet::TOlepsPropSet(const QUuid &fmtId) : FmtId(fmtId)
{
    Add(1, VT_I2)->WriteVal(1252, 2);
}

TOlepsProp *TOlepsPropSet::Add(quint32 propId, quint16 propType)
{
    Props.push_back(std::make_unique<TOlepsProp>(propId, propType));
    return Props.back().get();
}

TOlepsProp *TOlepsPropSet::AddAnsi(quint32 propId, const QString &text)
{
    if (text.isEmpty())
        return nullptr;
    TOlepsProp *p = Add(propId, VT_LPSTR);
    p->WriteAnsi(text);
    return p;
}

TOlepsProp *TOlepsPropSet::AddUnicode(quint32 propId, const QString &text)
{
    TOlepsProp *p = Add(propId, VT_LPWSTR);
    p->WriteUCS(text);
    return p;
}

TOlepsProp *TOlepsPropSet::AddTime(quint32 propId, quint64 fileTime)
{
    TOlepsProp *p = Add(propId, VT_FILETIME);
    p->WriteVal(fileTime, 8);
    return p;
}

TOlepsProp *TOlepsPropSet::AddInt(quint32 propId, qint32 value)
{
    TOlepsProp *p = Add(propId, VT_I4);
    p->WriteVal(quint32(value), 4);
    return p;
}

QByteArray TOlepsPropSet::Flush() const
{
    const int n = int(Props.size());
    // The section header is its size and count (8 bytes) plus an id and offset pair (8 bytes) per
    // property; offsets count from the section start, so with 2 properties the first value sits at
    // 24.
    const int head = 8 + 8 * n;
    QByteArray values, pairs;
    for (const auto &p : Props) {
        // Each value starts on a 4-byte boundary, so the padding goes in before its offset is
        // taken.
        padTo4(values);
        appendLE(pairs, p->PropId, 4);
        appendLE(pairs, quint64(head + values.size()), 4);
        appendLE(values, p->PropType, 2);
        appendLE(values, 0, 2);
        values += p->Value;
    }
    padTo4(values);
    QByteArray out;
    // The section size includes its own header and pairs.
    appendLE(out, quint64(head + values.size()), 4);
    appendLE(out, quint64(n), 4);
    return out + pairs + values;
}

// --- stream ---

TOlepsPropSet *TOlepsStream::Add(const QUuid &fmtId)
{
    PropSets.push_back(std::make_unique<TOlepsPropSet>(fmtId));
    return PropSets.back().get();
}

void TOlepsStream::Flush(TBlockStream &target) const
{
    QByteArray out;
    appendLE(out, 0xFFFE, 2);
    appendLE(out, 0, 2);
    appendLE(out, 0x00020001, 4);
    out.append(16, '\0');
    appendLE(out, quint64(PropSets.size()), 4);
    QByteArray data;
    // The stream header is 28 bytes (two 2-byte fields, a 4-byte field, a zeroed 16-byte class id
    // and the set count) plus 20 per set (16-byte format id, 4-byte offset), so a single set's
    // section starts at 48.
    const int head = 28 + 20 * int(PropSets.size());
    for (const auto &s : PropSets) {
        out += guidBytes(s->FmtId);
        appendLE(out, quint64(head + data.size()), 4);
        data += s->Flush();
    }
    target.Write(out + data);
}
