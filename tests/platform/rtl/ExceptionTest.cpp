/*
 * An EReadError caught as its base EStreamError keeps its QString message and returns it from
 * what() as UTF-8 bytes.
 */
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

TEST(Exception, CarriesItsMessageAsUtf8)
{
    try {
        throw EReadError(QStringLiteral("Lectura incompleta: año"));
    } catch (const EStreamError &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Lectura incompleta: año"));
        EXPECT_STREQ(e.what(), "Lectura incompleta: a\xc3\xb1o");
    }
}
