/*
 * Serializes one cell-format record into its fixed 20-byte little-endian body, packing each field
 * of Data into the bit positions Body assigns. GetHashCode and Flush both start from Body, so a
 * change to the packing changes the bytes written and the hash together.
 */
#include "export/BiffXF.h"

#include "export/BiffStream.h"
#include "export/Crypto.h"

#include <QtEndian>

QByteArray TBiffXF::Body() const
{
    const TBiffXfData &x = Data;
    QByteArray b(20, '\0');
    char *p = b.data();
    qToLittleEndian(x.Font, p);
    qToLittleEndian(x.Format, p + 2);
    // Prot takes bits 0-2 and Parent the 12 bits from bit 4 up, with bit 3 left zero; Parent bits
    // above the twelfth fall outside the 16-bit value.
    qToLittleEndian(quint16((x.Prot & 7) | (x.Parent << 4)), p + 4);
    p[6] = char((x.HAlign & 7) | (x.WordWrap << 3) | ((x.VAlign & 7) << 4) | (x.Justify << 7));
    p[7] = char(x.Rotation);
    p[8] = char((x.Indent & 15) | (x.Shrink << 4) | ((x.Direction & 3) << 6));
    // Bits 0-1 of the attribute byte are reserved: a style XF inverts only the six flags.
    const quint8 used = quint8(x.UsedAttrs << 2);
    p[9] = char(((x.Prot & 4) ? ~used : used) & 0xFC);
    // Two 32-bit words carry the borders: 4 bits of style and 7 bits of color per line, with the
    // two diagonal flags in bits 30 and 31. The top, bottom and diagonal colors spill into the
    // second word along with the 6-bit pattern.
    const quint32 borders = quint32(x.L.Style & 15) | quint32(x.R.Style & 15) << 4 | quint32(x.T.Style & 15) << 8
        | quint32(x.B.Style & 15) << 12 | quint32(x.L.Color & 0x7F) << 16 | quint32(x.R.Color & 0x7F) << 23
        | quint32(x.LTRB) << 30 | quint32(x.LBRT) << 31;
    qToLittleEndian(borders, p + 10);
    const quint32 more = quint32(x.T.Color & 0x7F) | quint32(x.B.Color & 0x7F) << 7 | quint32(x.D.Color & 0x7F) << 14
        | quint32(x.D.Style & 15) << 21 | quint32(x.Patt & 0x3F) << 26;
    qToLittleEndian(more, p + 14);
    qToLittleEndian(quint16((x.PattColor & 0x7F) | (x.PattBgColor & 0x7F) << 7), p + 18);
    return b;
}

quint32 TBiffXF::GetHashCode() const
{
    // The record body leaves out bits the masks drop, so add the raw fields that could differ.
    QByteArray b = Body();
    b.append(char(Data.Prot)).append(char(Data.UsedAttrs)).append(char(Data.Indent)).append(char(Data.Patt));
    return TCryptoJenkins::Of(b.constData(), b.size());
}

void TBiffXF::Flush(TBiffStream &stream)
{
    // The record body is rebuilt on each flush rather than cached, so it reflects Data as it is at
    // that moment.
    stream.Add(biff::XF).Write(Body());
}
