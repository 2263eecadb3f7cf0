#pragma once

// A cube file of the newer layout taken apart around its field schema and put
// together again, so that its schema can be changed while the file stays
// whole: the schema block gets its new length and a compressed body is
// compressed again, so every length and checksum agrees.

#include "engine/tvxXml.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/ZStream.h"

#include <QByteArray>
#include <QtEndian>

#include <memory>
#include <optional>

struct TCubeFileParts {
    bool Compressed = false;
    QByteArray Head;   // the body up to the schema: "MDCUB2 ", the version, caption and description
    QByteArray Schema; // the field schema document
    QByteArray Rest;   // the body after the schema: field blocks, records, groups, saved slices
};

// What a body may inflate to here: the files taken apart are small.
inline constexpr qint64 kMaxCubeBody = qint64(4) << 20;

// The body of a cube file, inflated when it is compressed; nothing when it is
// no cube file, its compressed data is damaged or inflates past kMaxCubeBody.
inline std::optional<QByteArray> CubeFileBody(const QByteArray &file, bool &compressed)
{
    if (file.size() < 11 || !file.startsWith("MDC2"))
        return std::nullopt;
    compressed = file.mid(4, 7) != "MDCUB2 ";
    if (!compressed)
        return file.mid(4);
    try {
        TBytesStream in(file.mid(4));
        TZDecompressionStream z(in);
        QByteArray body;
        char buffer[65536];
        for (qint64 got; (got = z.Read(buffer, sizeof buffer)) > 0;) {
            if (body.size() + got > kMaxCubeBody)
                return std::nullopt;
            body.append(buffer, qsizetype(got));
        }
        return body;
    } catch (const Exception &) {
        return std::nullopt;
    }
}

// The pieces of a cube file of the newer layout; nothing for any other bytes.
inline std::optional<TCubeFileParts> SplitCubeFile(const QByteArray &file)
{
    TCubeFileParts parts;
    const std::optional<QByteArray> body = CubeFileBody(file, parts.Compressed);
    if (!body || !body->startsWith("MDCUB2 "))
        return std::nullopt;
    qsizetype at = 12;                     // "MDCUB2 " and the version
    for (int text = 0; text < 2; ++text) { // caption and description
        if (at + 2 > body->size())
            return std::nullopt;
        at += 2 + qFromLittleEndian<quint16>(body->constData() + at);
    }
    if (at + 4 > body->size())
        return std::nullopt;
    const qint32 size = qFromLittleEndian<qint32>(body->constData() + at);
    if (size < 0 || at + 4 + size > body->size())
        return std::nullopt;
    parts.Head = body->left(at);
    parts.Schema = body->mid(at + 4, size);
    parts.Rest = body->mid(at + 4 + size);
    return parts;
}

// The file of the pieces, compressed as it was.
inline QByteArray JoinCubeFile(const TCubeFileParts &parts)
{
    QByteArray body = parts.Head;
    char size[4];
    qToLittleEndian<qint32>(qint32(parts.Schema.size()), size);
    body.append(size, 4).append(parts.Schema).append(parts.Rest);
    return QByteArray("MDC2") + (parts.Compressed ? ZCompress(body, zcMax) : body);
}

// The schema as a document (raising when it is no XML), and back to bytes
// as the writer writes them.
inline std::unique_ptr<TtvxXMLDocument> SchemaDocument(const QByteArray &schema)
{
    auto doc = std::make_unique<TtvxXMLDocument>();
    TBytesStream in(schema);
    doc->LoadFromStream(in);
    doc->SetAutoIndent(true);
    return doc;
}

inline QByteArray SchemaBytes(const TtvxXMLDocument &doc)
{
    TMemoryStream out;
    doc.SaveToStream(out);
    return out.Bytes();
}
