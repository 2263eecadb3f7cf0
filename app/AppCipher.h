#pragma once

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>

// Encipherment of stored passwords (the main connection's in the
// configuration file, the catalogue's in QVX_CONEXIONES). The format is fixed
// by files already in use: Base64 of a 4-byte little-endian length followed
// by the text's Windows-1252 bytes in zero-padded 16-byte blocks, each
// enciphered on its own with AES-256. It hides passwords from a casual look
// and nothing more: the key is in the program, ECB shows equal blocks, and
// nothing detects tampering. Files holding such texts are written owner-only.

// A password that the stored format cannot hold: it has a character outside
// Windows-1252, which would come back as "?".
QUELVA_DECLARE_EXCEPTION(ECipherError, Exception)

// Enciphers Str. Clave is accepted for the callers' sake and not used.
// Raises ECipherError, with a message for the user, when Str has a
// character outside Windows-1252.
QString CifrarTexto(const QString &Str, const QString &Clave = QString());
// True when every character of Str is one of Windows-1252.
bool CifrableTexto(const QString &Str);
// The length of the stored text of a plain text of `plainLength` characters.
int LongitudCifrada(int plainLength);
// The longest plain text whose stored text fits in `storedLength` characters.
int LongitudMaximaCifrable(int storedLength);
// True when Str has the shape CifrarTexto gives (Base64 of a length and as
// many whole blocks as that length needs), so that it deciphers to what was
// stored; false for a damaged text or a password typed in plain.
bool EsTextoCifrado(const QString &Str);
// Deciphers a stored text; characters outside the Base64 alphabet (blanks,
// line breaks, padding) are skipped. Raises EReadError when it holds fewer
// than the four length bytes (an empty text among them).
QString DescifrarTexto(const QString &Str, const QString &Clave = QString());

// The key text, a setting whose default is the one every installation used
// so that stored values stay readable.
QString CipherKeyText();
void SetCipherKeyText(const QString &keyText);
QString DefaultCipherKeyText();

// The routines beneath, exposed for tests.
QString CodificarBase64(const QByteArray &bytes);
QByteArray DecodificarBase64(const QString &text);
