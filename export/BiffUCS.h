#pragma once

#include "export/BiffObject.h"

#include <QString>

#include <utility>
#include <vector>

// One BIFF8 Unicode string (without the extended part).
class TBiffUCS : public TBiffObject {
public:
    explicit TBiffUCS(QString data = QString(), bool len16 = true, bool compress = true);

    const QString &Data() const { return FData; }
    quint32 GetHashCode() const { return FHash; }
    bool Equals(const TBiffUCS &other) const;
    // Writes the string, continuing it in CONTINUE records with the character
    // width repeated at each split, as the shared-string table requires.
    void Flush(TBiffStream &stream) override;

    std::vector<std::pair<quint16, quint16>> FRuns; // rich-text runs: character position, font index
    bool Len16;        // 2-byte length field, else 1 byte
    int Tag = 0;       // format index when the string is a number format
    int SstIndex = -1; // position in the shared-string table
    qint64 NextSame = -1; // next string of the list with the same hash

private:
    QString FData;  // the text
    quint32 FHash;  // one-at-a-time hash of the UTF-16 bytes, 0 for an empty text
    bool FCompress; // may be written with one byte per character
};
