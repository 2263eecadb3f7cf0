/*
 * Pins the stored form of enciphered texts: known pairs both ways, the decoder's leniency, stored
 * lengths and how many characters a column holds, the refusal of characters the code page lacks,
 * and how a stored text is told from a plain one. One test changes the process-wide key text and
 * then sets the default back, so the known pairs still hold for the tests after it.
 */
#include "app/AppCipher.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

TEST(AppCipher, KnownStoredTexts)
{
    const std::pair<QString, QString> cases[] = {
        {QString(), QStringLiteral("AAAAAA==")},
        {QStringLiteral("masterkey"), QStringLiteral("CQAHMXNCdEoEi7Pfa4MsRVlY+yc=")},
        {QStringLiteral("0123456789abcdefg"), QStringLiteral("EQAAAMtuZ3XM+XuyFZy/3K/G871K6AYFUQ27aSu+OcOLrdiq")},
        {QStringLiteral("contraseña"), QStringLiteral("CgAAAFPdYP6PybNnpR+faqK6h4k=")},
    };
    for (const auto &[plain, stored] : cases) {
        // The second argument does not change the result: the same stored text is expected
        // whatever is passed there.
        EXPECT_EQ(CifrarTexto(plain, QStringLiteral("ignored")), stored) << plain.toStdString();
        EXPECT_EQ(DescifrarTexto(stored), plain) << stored.toStdString();
    }
}

TEST(AppCipher, BlanksAndLineBreaksInAStoredTextAreIgnored)
{
    EXPECT_EQ(DescifrarTexto(QStringLiteral(" CQAAAISK\r\ncUlVe1Xs v1YiZLkC\n+co= \n")), QStringLiteral("masterkey"));
}

TEST(AppCipher, LengthsOfStoredTexts)
{
    // A 16-character text stores as 28 base64 characters, which is 20 bytes, 4 of them before 16
    // more; one character more gives 4 + 32, so the part after the first 4 bytes grows in steps of
    // 16.
    EXPECT_EQ(CifrarTexto(QString(16, QLatin1Char('x'))).size(), 28);
    EXPECT_TRUE(CifrarTexto(QString(16, QLatin1Char('x'))).endsWith(QLatin1String("=")));
    EXPECT_EQ(QByteArray::fromBase64(CifrarTexto(QString(17, QLatin1Char('x'))).toLatin1()).size(), 4 + 32);
    // Enciphering has no random part, so the same text always stores the same way; the known pairs
    // above rely on this.
    EXPECT_EQ(CifrarTexto(QStringLiteral("clave")), CifrarTexto(QStringLiteral("clave")));
}

TEST(AppCipher, TooShortStoredTextsFail)
{
    // Texts too short to hold a stored form, or not base64 at all, throw EReadError instead of
    // decoding to an empty password.
    for (const char *stored : {"", "AAA=", "A", "!!"})
        EXPECT_THROW(DescifrarTexto(QString::fromLatin1(stored)), EReadError) << stored;
}

TEST(AppCipher, KeyTextIsASettingWithTheFormerDefault)
{
    // This assumes no earlier test left another key set. EXPECT rather than ASSERT keeps a failed
    // check from skipping the reset at the end.
    EXPECT_EQ(CipherKeyText(), DefaultCipherKeyText());
    SetCipherKeyText(QStringLiteral("OTRACLAVE123"));
    const QString other = CifrarTexto(QStringLiteral("masterkey"));
    EXPECT_NE(other, QStringLiteral("CQAHMXNCdEoEi7Pfa4MsRVlY+yc="));
    EXPECT_EQ(DescifrarTexto(other), QStringLiteral("masterkey"));
    SetCipherKeyText(DefaultCipherKeyText());
}

TEST(AppCipherBase64, EncodesAndDecodesLeniently)
{
    const std::pair<QByteArray, QString> cases[] = {
        {QByteArray(), QString()},
        {QByteArray("f"), QStringLiteral("Zg==")},
        {QByteArray("fo"), QStringLiteral("Zm8=")},
        {QByteArray("foo"), QStringLiteral("Zm9v")},
        {QByteArray("foob"), QStringLiteral("Zm9vYg==")},
    };
    for (const auto &[bytes, text] : cases) {
        EXPECT_EQ(CodificarBase64(bytes), text);
        EXPECT_EQ(DecodificarBase64(text), bytes);
    }
    EXPECT_EQ(DecodificarBase64(QStringLiteral("Zm9v\nYg")), QByteArray("foob"));
    EXPECT_EQ(DecodificarBase64(QStringLiteral("Zm9vY")), QByteArray("foo").left(0)); // 5 sextets: nothing
}

// A character outside Windows-1252 would be stored as "?": such a password
// is refused, with a message for the user.
TEST(AppCipher, CharactersOutsideTheCodePageAreRefused)
{
    for (const QString &password : {QStringLiteral("contraseña€"), QStringLiteral("ÿ\u0081")})
        EXPECT_TRUE(CifrableTexto(password)) << password.toStdString();
    for (const QString &password : {QStringLiteral("łódź"), QStringLiteral("clave\u2603"), QStringLiteral("😀")}) {
        EXPECT_FALSE(CifrableTexto(password)) << password.toStdString();
        // A password that enciphers without throwing is a failure in itself; an exception of any
        // other type escapes the catch and fails the test too.
        try {
            CifrarTexto(password);
            ADD_FAILURE() << "enciphered " << password.toStdString();
        } catch (const ECipherError &e) {
            EXPECT_TRUE(e.Message.startsWith(QStringLiteral("La contraseña contiene caracteres que no se pueden "
                                                            "guardar.")));
        }
    }
}

TEST(AppCipher, StoredLengthsAndTheLongestTextAColumnHolds)
{
    for (int length : {0, 1, 15, 16, 17, 32, 33, 100})
        EXPECT_EQ(LongitudCifrada(length), CifrarTexto(QString(length, QLatin1Char('x'))).size()) << length;
    // 32 characters store as 4 + 32 bytes, which is 48 base64 characters, so both 48 and 50 hold
    // them; 47 is too short for that and falls back to 16, which takes 28.
    EXPECT_EQ(LongitudMaximaCifrable(50), 32); // QVX_CONEXIONES.PASSWD
    EXPECT_EQ(LongitudMaximaCifrable(48), 32);
    EXPECT_EQ(LongitudMaximaCifrable(47), 16);
    // 27 is below the 28 characters that a 16-character text takes, so it holds only the empty
    // text.
    EXPECT_EQ(LongitudMaximaCifrable(27), 0);
}

TEST(AppCipher, StoredTextsAreToldFromPlainOrDamagedOnes)
{
    const QString stored = CifrarTexto(QStringLiteral("nube"));
    for (const QString &text : {stored, QStringLiteral(" CQAAAISK\r\ncUlVe1Xs v1YiZLkC\n+co= \n"),
                                CifrarTexto(QString()), CifrarTexto(QString(40, QLatin1Char('x')))})
        EXPECT_TRUE(EsTextoCifrado(text)) << text.toStdString();
    for (const QString &text : {QString(), QStringLiteral("nube"), QStringLiteral("secreto1"), stored.left(20),
                                stored + QStringLiteral("AAAA"), QStringLiteral("ñ") + stored})
        EXPECT_FALSE(EsTextoCifrado(text)) << text.toStdString();
}
