/*
 * Checks the single-byte code page mapping in both directions. Bytes shared with Latin-1 map to
 * the same code point, and bytes in 0x80–0x9F map to their code page characters. The five
 * undefined bytes map to the C1 control of the same value, so every byte survives a round trip.
 * Characters with no byte become '?', and CharToCp1252 then reports ok as false.
 */
#include "platform/rtl/Cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, MapsTheBytesThatDifferFromLatin1)
{
    struct Case {
        unsigned char byte;
        char16_t unit;
    };
    const Case cases[] = {
        {0x41, u'A'},    {0x80, 0x20AC}, {0x8A, 0x0160}, {0x92, 0x2019}, {0x96, 0x2013},
        {0x9F, 0x0178},  {0xA0, 0x00A0}, {0xF1, u'ñ'},   {0xD1, u'Ñ'},   {0xFF, 0x00FF},
        // Undefined in the code page: the C1 control of the same value.
        {0x81, 0x0081},  {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Cp1252ToChar(c.byte).unicode(), c.unit) << int(c.byte);
        bool ok = false;
        // CharToCp1252 maps the unit back to the byte and reports through the pointer whether the
        // mapping existed.
        EXPECT_EQ(CharToCp1252(c.unit, &ok), c.byte) << int(c.byte);
        EXPECT_TRUE(ok);
    }
}

TEST(Cp1252, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // All 256 byte values in order must come back unchanged.
    EXPECT_EQ(UnicodeToCp1252(Cp1252ToUnicode(all)), all);
}

TEST(Cp1252, TextRoundTrips)
{
    const QString text = QStringLiteral("Año 2024: 1.500 € – “Señor” niño");
    const QByteArray bytes = UnicodeToCp1252(text);
    // Every character here has a byte, so there is one byte per UTF-16 unit.
    EXPECT_EQ(bytes.size(), text.size());
    // The euro sign maps to 0x80, and index 1 holds ñ, which maps to 0xF1.
    EXPECT_EQ(uchar(bytes.at(text.indexOf(QChar(0x20AC)))), 0x80);
    EXPECT_EQ(uchar(bytes.at(1)), 0xF1);
    EXPECT_EQ(Cp1252ToUnicode(bytes), text);
}

TEST(Cp1252, UnmappableCharactersBecomeQuestionMarks)
{
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("Ā"), "?"},             // Latin Extended-A, not in the code page
        {QStringLiteral("日本"), "??"},
        {QString::fromUtf8("a\xF0\x9F\x98\x80" "b"), "a?b"}, // one character outside the BMP
        {QStringLiteral("€"), "\x80"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UnicodeToCp1252(c.text), c.bytes) << c.text.toStdString();
    // ok starts true so the test sees CharToCp1252 set it false rather than reading a leftover
    // value.
    bool ok = true;
    EXPECT_EQ(CharToCp1252(0x0100, &ok), '?');
    EXPECT_FALSE(ok);
}
