/*
 * Checks that setting clipboard text makes a Unicode form and a single-byte form available. The
 * single-byte form ends in a zero and shows '?' for characters it cannot hold.
 */
#include "platform/widgets/Clipboard.h"

#include <gtest/gtest.h>

TEST(Clipboard, PlacesUnicodeAndSingleByteText)
{
    struct Case {
        QString text;
        QByteArray ansi;  // with its terminating zero
    } cases[] = {
        {QStringLiteral("a\tb\r\nc\td\r\n"), QByteArray("a\tb\r\nc\td\r\n", 10) + '\0'},
        {QStringLiteral("año €"), QByteArray("a\xF1o \x80", 5) + '\0'},
        {QStringLiteral("Ωmega ☺"), QByteArray("?mega ?", 7) + '\0'},
    };
    // Each case sets the text anew, so both reads reflect only the latest SetText.
    for (const Case &c : cases) {
        Clipboard::SetText(c.text);
        EXPECT_EQ(Clipboard::UnicodeText(), c.text);
        EXPECT_EQ(Clipboard::AnsiText(), c.ansi);
    }
}
