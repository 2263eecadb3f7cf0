#pragma once

#include "export/BlockStream.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <memory>
#include <vector>

// Property types written here.
enum : quint16 { VT_I2 = 2, VT_I4 = 3, VT_LPSTR = 30, VT_LPWSTR = 31, VT_FILETIME = 64 };

// One typed property: its id, type and value bytes.
class TOlepsProp {
public:
    TOlepsProp(quint32 propId, quint16 propType) : PropId(propId), PropType(propType) {}
    void WriteVal(quint64 value, int bytesCount);
    // Single-byte text in Windows-1252 with its length and terminator.
    void WriteAnsi(const QString &text);
    // UTF-16 text with its length and terminator.
    void WriteUCS(const QString &text);

    quint32 PropId;
    quint16 PropType;
    QByteArray Value; // the value bytes after the type word
};

// A property set. Its first property is the code page (PID 1 = 1252), which
// tells readers how the single-byte texts are encoded.
class TOlepsPropSet {
public:
    explicit TOlepsPropSet(const QUuid &fmtId);

    TOlepsProp *Add(quint32 propId, quint16 propType);
    // VT_LPSTR; an empty text adds nothing and returns nullptr.
    TOlepsProp *AddAnsi(quint32 propId, const QString &text);
    TOlepsProp *AddUnicode(quint32 propId, const QString &text);
    // VT_FILETIME: 100-ns intervals since 1601.
    TOlepsProp *AddTime(quint32 propId, quint64 fileTime);
    TOlepsProp *AddInt(quint32 propId, qint32 value);
    QByteArray Flush() const;

    QUuid FmtId;
    std::vector<std::unique_ptr<TOlepsProp>> Props;
};

// A property-set stream (SummaryInformation, DocumentSummaryInformation).
class TOlepsStream {
public:
    TOlepsPropSet *Add(const QUuid &fmtId);
    void Flush(TBlockStream &target) const;

    std::vector<std::unique_ptr<TOlepsPropSet>> PropSets;
};

// The format identifiers of the two summary streams.
inline const QUuid FMTID_SummaryInformation{QStringLiteral("{F29F85E0-4FF9-1068-AB91-08002B27B3D9}")};
inline const QUuid FMTID_DocSummaryInformation{QStringLiteral("{D5CDD502-2E9C-101B-9397-08002B2CF9AE}")};
