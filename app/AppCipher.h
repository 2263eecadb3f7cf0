#pragma once

#include <QByteArray>
#include <QString>

// Encipherment of stored passwords (the main connection's in the
// configuration file, the catalogue's in QVX_CONEXIONES). The format is fixed
// by files already in use: Base64 of a 4-byte little-endian length followed
// by the text's Windows-1252 bytes in zero-padded 16-byte blocks, each
// enciphered on its own with AES-256. It hides passwords from a casual look
// and nothing more: the key is in the program, ECB shows equal blocks, and
// nothing detects tampering. Files holding such texts are written owner-only.

// Enciphers Str. Clave is accepted for the callers' sake and not used.
QString CifrarTexto(const QString &Str, const QString &Clave = QString());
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
