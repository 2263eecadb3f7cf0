/*
 * Implements the stored-password format. CifrarTexto turns a text into Windows-1252 bytes, puts
 * their count in front as four little-endian bytes, zero-pads to whole 16-byte blocks, enciphers
 * each block alone with AES-256 and Base64-encodes the result; DescifrarTexto undoes each step and
 * cuts the text back to the stored count. The key is derived on every call from the key text held
 * for each process-objects owner, so SetCipherKeyText affects the next call. LongitudCifrada and
 * LongitudMaximaCifrable predict stored sizes from the same arithmetic, and EsTextoCifrado checks
 * that a text has this shape.
 */
#include "app/AppCipher.h"

#include "export/Crypto.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ProcessObjects.h"
#include "platform/rtl/Stream.h"

#include <array>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The key text in use, one per process objects' owner.
struct TCipherKeyText {
    // Each owner starts from the default text until SetCipherKeyText replaces it.
    QString Text = DefaultCipherKeyText();
};

QString &keyText()
{
    return TProcessObjects::Get<TCipherKeyText>().Text;
}

// The 32-byte AES key: the first bytes of the key text's UTF-16LE form, as
// many as it has characters, in a zeroed buffer whose 4-byte groups the
// stored format's key expansion reads as little-endian words, so standard AES
// takes each group reversed.
std::array<unsigned char, 32> aesKey()
{
    std::array<unsigned char, 32> buffer{};
    const QString text = keyText();
    const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    const qsizetype n = std::min<qsizetype>(std::min<qsizetype>(text.size(), utf16.size()), 32);
    for (qsizetype i = 0; i < n; ++i)
        buffer[size_t(i)] = static_cast<unsigned char>(utf16[i]); // UTF-16 in memory is little-endian here
    std::array<unsigned char, 32> key{};
    // With a 5-character text, buffer bytes 0 to 4 come from it and bytes 5 to 31 stay zero. Each
    // 4-byte group is then reversed, so buffer bytes 0, 1, 2, 3 land at key bytes 3, 2, 1, 0.
    for (size_t w = 0; w < 8; ++w)
        for (size_t b = 0; b < 4; ++b)
            key[w * 4 + b] = buffer[w * 4 + (3 - b)];
    return key;
}

// Each 16-byte block on its own, no padding: ECB over whole blocks.
QByteArray aesEcb(QByteArray data, bool encrypt)
{
    // data comes by value, so the caller's bytes stay unchanged, and the key is rebuilt from the
    // current key text on each call.
    Q_ASSERT(data.size() % TCryptoAES::BlockSize == 0);
    const auto key = aesKey();
    TCryptoAES aes;
    aes.Init(key.data(), int(key.size()));
    for (qsizetype at = 0; at < data.size(); at += TCryptoAES::BlockSize) {
        if (encrypt)
            aes.EncryptBlock(data.data() + at);
        else
            aes.DecryptBlock(data.data() + at);
    }
    return data;
}

} // namespace

QString DefaultCipherKeyText()
{
    return QStringLiteral("TOLBANER7302");
}

QString CipherKeyText()
{
    return keyText();
}

void SetCipherKeyText(const QString &text)
{
    keyText() = text;
}

QString CodificarBase64(const QByteArray &bytes)
{
    QString out;
    // Four characters for each started group of three bytes: 5 bytes give 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3) {
        out += QLatin1Char(kAlphabet[p[i] >> 2]);
        out += QLatin1Char(kAlphabet[((p[i] & 3) << 4) | (p[i + 1] >> 4)]);
        out += QLatin1Char(kAlphabet[((p[i + 1] & 15) << 2) | (p[i + 2] >> 6)]);
        out += QLatin1Char(kAlphabet[p[i + 2] & 63]);
    }
    // One leftover byte makes two characters and "=="; two leftover bytes make three characters
    // and "=".
    if (n - i == 1) {
        out += QLatin1Char(kAlphabet[p[i] >> 2]);
        out += QLatin1Char(kAlphabet[(p[i] & 3) << 4]);
        out += QLatin1String("==");
    } else if (n - i == 2) {
        out += QLatin1Char(kAlphabet[p[i] >> 2]);
        out += QLatin1Char(kAlphabet[((p[i] & 3) << 4) | (p[i + 1] >> 4)]);
        out += QLatin1Char(kAlphabet[(p[i + 1] & 15) << 2]);
        out += QLatin1Char('=');
    }
    return out;
}

QByteArray DecodificarBase64(const QString &text)
{
    // Built once on first use; 255 marks a character outside the alphabet.
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t;
        t.fill(255);
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
        return t;
    }();
    // Characters outside the alphabet, the padding among them, are dropped.
    QByteArray sextets;
    sextets.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 256 && table[u] != 255)
            sextets.append(static_cast<char>(table[u]));
    }
    const qsizetype l = sextets.size();
    if (l % 4 == 1)
        return QByteArray(); // no whole byte can come from it
    QByteArray out;
    out.reserve(l / 4 * 3 + 2);
    const auto *s = reinterpret_cast<const unsigned char *>(sextets.constData());
    qsizetype i = 0;
    // Four sextets make three bytes. A leftover of 2 sextets gives one more byte and a leftover of
    // 3 gives two, so 6 sextets give 4 bytes.
    for (; i + 4 <= l; i += 4) {
        out.append(static_cast<char>((s[i] << 2) | (s[i + 1] >> 4)));
        out.append(static_cast<char>((s[i + 1] << 4) | (s[i + 2] >> 2)));
        out.append(static_cast<char>((s[i + 2] << 6) | s[i + 3]));
    }
    if (l - i >= 2)
        out.append(static_cast<char>((s[i] << 2) | (s[i + 1] >> 4)));
    if (l - i == 3)
        out.append(static_cast<char>((s[i + 1] << 4) | (s[i + 2] >> 2)));
    return out;
}

bool CifrableTexto(const QString &Str)
{
    for (const QChar c : Str) {
        bool ok = false;
        CharToCp1252(c.unicode(), &ok);
        if (!ok)
            return false;
    }
    return true;
}

int LongitudCifrada(int plainLength)
{
    // Four length bytes plus the text rounded up to whole blocks, then Base64. A 10-character text
    // gives 20 bytes and 28 stored characters; an empty text gives 4 bytes and 8 characters.
    const int bytes = 4 + (plainLength + 15) / 16 * 16;
    return (bytes + 2) / 3 * 4;
}

int LongitudMaximaCifrable(int storedLength)
{
    // Each block of 16 characters adds the same stored length: the longest
    // fitting text fills its last block.
    int blocks = 0;
    // For 28 stored characters, one block (28) fits and two (48) do not, so the result is 16;
    // below 28 it is 0.
    while (LongitudCifrada((blocks + 1) * 16) <= storedLength)
        ++blocks;
    return blocks * 16;
}

bool EsTextoCifrado(const QString &Str)
{
    for (const QChar c : Str) {
        const char16_t u = c.unicode();
        // A first pass rejects anything but Base64 characters and white space, so a plain password
        // with other signs fails without being decoded.
        const bool base64 = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' ||
                            u == '/' || u == '=';
        if (!base64 && !c.isSpace())
            return false;
    }
    const QByteArray bytes = DecodificarBase64(Str);
    if (bytes.size() < 4)
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const quint32 n = quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
    // The body must be exactly the count rounded up to 16: a count of 10 needs 16 body bytes, 20
    // bytes in all. The sum is done in 64 bits so a count near the 32-bit limit cannot wrap.
    return quint64(bytes.size() - 4) == (quint64(n) + 15) / 16 * 16;
}

QString CifrarTexto(const QString &Str, const QString & /*Clave*/)
{
    // Checked before any work, so nothing is produced for a text that would come back altered.
    if (!CifrableTexto(Str))
        throw ECipherError(QStringLiteral("La contraseña contiene caracteres que no se pueden guardar. Use solo "
                                          "letras, dígitos y signos del alfabeto occidental (Windows-1252)."));
    const QByteArray plain = UnicodeToCp1252(Str);
    const quint32 n = static_cast<quint32>(plain.size());
    QByteArray padded = plain;
    // (16 - size % 16) % 16 adds nothing to an exact multiple: 16 bytes stay one block, and an
    // empty text has no block at all.
    padded.append(QByteArray((16 - plain.size() % 16) % 16, '\0'));
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((n >> (8 * i)) & 0xFF));
    out.append(aesEcb(padded, true));
    return CodificarBase64(out);
}

QString DescifrarTexto(const QString &Str, const QString & /*Clave*/)
{
    const QByteArray bytes = DecodificarBase64(Str);
    if (bytes.size() < 4)
        throw EReadError(SReadError());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const quint32 n = quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
    // A short last block is read as if zero-filled, as the stored format was written.
    QByteArray body = bytes.mid(4);
    body.append(QByteArray((16 - body.size() % 16) % 16, '\0'));
    QByteArray plain = aesEcb(body, false);
    // Cut back to the stored count; a count beyond the body keeps every deciphered byte, zero
    // padding included.
    if (plain.size() > qsizetype(n))
        plain.truncate(qsizetype(n));
    return Cp1252ToUnicode(plain);
}
