#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the single-byte text of files and databases. Only 0x80-0x9F
// differ from Latin-1; the five undefined bytes there map to the C1 control of
// the same value, so every byte round-trips.
QString Cp1252ToUnicode(const QByteArray &bytes);
QString Cp1252ToUnicode(const char *data, qsizetype length);
// Characters outside the code page become '?'.
QByteArray UnicodeToCp1252(const QString &text);

QChar Cp1252ToChar(uchar byte);
// The byte for one UTF-16 code unit; '?' (and *ok false) when unmappable.
uchar CharToCp1252(char16_t unit, bool *ok = nullptr);
