/*
 * Writes a FONT record and computes a hash that helps find equal fonts. GetHashCode packs the font
 * fields in a fixed little-endian layout, appends the name's UTF-16 code units and hashes the
 * bytes with TCryptoJenkins. Flush limits the height and the name length to what the record holds.
 */
#include "export/BiffFont.h"

#include "export/BiffStream.h"
#include "export/BiffUCS.h"
#include "export/Crypto.h"

#include <QtEndian>

quint32 TBiffFont::GetHashCode() const
{
    // The fields one after the other, without the padding of the structure.
    QByteArray b(14, '\0');
    char *p = b.data();
    qToLittleEndian(Data.Height, p);
    qToLittleEndian(Data.Options, p + 2);
    qToLittleEndian(Data.Color, p + 4);
    qToLittleEndian(Data.Weight, p + 6);
    qToLittleEndian(quint16(Data.Esc), p + 8);
    p[10] = char(Data.Underline);
    p[11] = char(Data.Family);
    p[12] = char(Data.Charset);
    b.append(reinterpret_cast<const char *>(Name.utf16()), Name.size() * 2);
    return TCryptoJenkins::Of(b.constData(), b.size());
}

void TBiffFont::Flush(TBiffStream &stream)
{
    TBiffRecord r = stream.Add(biff::FONT);
    // Heights below 20 twips are written as 0 and those of 8192 or more as 8191: 10 writes 0.
    r.WriteConst(Data.Height < 20 ? 0 : Data.Height >= 8192 ? 8191 : Data.Height, 2);
    r.WriteConst(Data.Options, 2);
    r.WriteConst(Data.Color, 2);
    r.WriteConst(Data.Weight, 2);
    r.WriteConst(Data.Esc, 2);
    r.WriteConst(Data.Underline, 1);
    r.WriteConst(Data.Family, 1);
    r.WriteConst(Data.Charset, 1);
    // Reserved byte.
    r.WriteConst(0, 1);
    // The name is cut to 255 characters.
    TBiffUCS(Name.left(255), false, false).Flush(stream);
}
