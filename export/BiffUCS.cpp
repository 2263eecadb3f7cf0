/*
 * Writes one BIFF8 Unicode string into a record stream: a 1- or 2-byte length, an option byte, an
 * optional run count, the characters, then the rich-text runs. The characters go out one byte each
 * when compression is allowed and every character is at most 0xFF, else as UTF-16 units. The two
 * helpers keep a record split from falling inside a surrogate pair. When the characters pass the
 * record limit, each new CONTINUE record starts with the width byte again.
 */
#include "export/BiffUCS.h"

#include "export/BiffStream.h"
#include "export/Crypto.h"

#include <QtEndian>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "UTF-16 text is copied as little-endian bytes");

namespace {

// Whole characters: one outside the Basic Multilingual Plane takes two UTF-16 units,
// which stay in one record, since a reader decodes each record's part on its own.

// The bytes of the character that starts at AAt.
qsizetype characterBytes(const QByteArray &AChars, qsizetype AAt, int ACharSize)
{
    // A high surrogate at AAt with four bytes left counts as a pair; one-byte text and a lone
    // surrogate count one unit.
    const bool pair = ACharSize == 2 && AAt + 4 <= AChars.size() &&
                      QChar::isHighSurrogate(qFromLittleEndian<char16_t>(AChars.constData() + AAt));
    return pair ? 4 : ACharSize;
}

// The most bytes from AAt on, at most AMost, that end between two characters.
qsizetype wholeCharacters(const QByteArray &AChars, qsizetype AAt, int ACharSize, qsizetype AMost)
{
    // If the unit just before the cut is a high surrogate and more text follows, the cut would
    // split a pair: e.g. 6 bytes allowed with a high surrogate at bytes 4-5 gives 4.
    const qsizetype end = AAt + AMost;
    if (ACharSize == 2 && AMost >= 2 && end < AChars.size() &&
        QChar::isHighSurrogate(qFromLittleEndian<char16_t>(AChars.constData() + end - 2)))
        return AMost - 2;
    return AMost;
}

} // namespace

TBiffUCS::TBiffUCS(QString data, bool len16, bool compress)
    : Len16(len16), FData(std::move(data)), FCompress(compress)
{
    // The hash covers the UTF-16 bytes, two per character, and only picks candidates; Equals
    // decides.
    FHash = FData.isEmpty() ? 0 : TCryptoJenkins::Of(FData.utf16(), FData.size() * 2);
}

bool TBiffUCS::Equals(const TBiffUCS &other) const
{
    // Runs, compression and length width count too, so the same text written differently stays a
    // separate entry.
    return FData == other.FData && FRuns == other.FRuns && FCompress == other.FCompress && Len16 == other.Len16;
}

void TBiffUCS::Flush(TBiffStream &stream)
{
    // One character above 0xFF makes the whole string two bytes per character.
    bool wide = !FCompress;
    for (QChar c : FData)
        if (c.unicode() > 0xFF) {
            wide = true;
            break;
        }
    const int charSize = wide ? 2 : 1;
    QByteArray chars;
    if (wide)
        chars = QByteArray(reinterpret_cast<const char *>(FData.utf16()), FData.size() * 2);
    else
        chars = FData.toLatin1();

    QByteArray header;
    const int count = int(FData.size());
    // The count is in UTF-16 units, written low byte first.
    if (Len16) {
        header.append(char(count & 0xFF)).append(char((count >> 8) & 0xFF));
    } else {
        BIFF_ASSERT(count < 256, "String too long for a 1-byte length");
        header.append(char(count));
    }
    // Option bits: 1 for two-byte characters, 8 when a run count follows.
    header.append(char((wide ? 1 : 0) | (FRuns.empty() ? 0 : 8)));
    if (!FRuns.empty())
        header.append(char(FRuns.size() & 0xFF)).append(char((FRuns.size() >> 8) & 0xFF));

    // The header and the first character stay together.
    const qsizetype first = count > 0 ? characterBytes(chars, 0, charSize) : 0;
    // No width byte is written into this CONTINUE, because the header that follows carries it.
    if (stream.LastSize() + header.size() + first > biff::MaxRecordData)
        stream.Add(biff::CONTINUE);
    TBiffRecord last = stream.LastRec();
    last.Write(header);
    last.Write(chars.constData(), first);

    qsizetype done = first;
    while (done < chars.size()) {
        // Room is rounded down to whole units, so a wide string never splits a code unit between
        // records.
        const qsizetype room = (biff::MaxRecordData - stream.LastSize()) / charSize * charSize;
        const qsizetype n = wholeCharacters(chars, done, charSize, std::min(room, chars.size() - done));
        // n is 0 when the record is full or only half a pair would fit; the new CONTINUE opens
        // with the width byte, which uses one byte of its room.
        if (n == 0) {
            stream.Add(biff::CONTINUE);
            stream.LastRec().WriteConst(wide ? 1 : 0, 1);
            continue;
        }
        stream.LastRec().Write(chars.constData() + done, n);
        done += n;
    }

    // Runs follow the characters as 4-byte pairs through Write, so they can spill into a CONTINUE
    // without a width byte.
    for (const auto &[pos, font] : FRuns) {
        stream.LastRec().WriteConst(pos, 2);
        stream.LastRec().WriteConst(font, 2);
    }
}
