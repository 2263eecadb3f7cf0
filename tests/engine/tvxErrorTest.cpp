/*
 * Checks that RaiseEngineError throws an EtvError whose message comes from a text table chosen by
 * the code and whose ErrorCode is the code passed in. Code 0 wraps its first argument, code 12
 * fills in two arguments, and the other codes shown ignore their arguments.
 */
#include "engine/tvxError.h"

#include <gtest/gtest.h>

TEST(RaiseEngineError, TableTextsAndCodes)
{
    const struct { int code; QStringList args; const char *text; } cases[] = {
        {0, {"boom"}, "Tavren error: boom"},
        {1, {"ignored"}, "Custom Caption is not supported"},
        {2, {}, "Group is not supported"},
        {3, {}, "You can not add a value in the OTHER group"},
        {4, {}, "This is not a splitting path"},
        {5, {}, "Path can not be splited"},
        {6, {}, "Date splitting is not supported"},
        {7, {}, "Time splitting is not supported"},
        {8, {}, "Custom spliting is not supported"},
        {9, {}, "Reference spliting is not supported"},
        {10, {}, "Function is only for data loading"},
        {11, {}, "Function is not supported during data loading"},
        {12, {"Integer", "Date"}, "Type Integer can not be splitted as Date"},
        {13, {}, "Caption is not supported"},
        {14, {}, "Order is not supported"},
        {15, {}, "Transaction is already started"},
        {128 + 2, {}, "Group is not supported"}, // the code is taken modulo 128
    };
    // The text is chosen by the code modulo 128, but ErrorCode keeps the value given: 130 reads as
    // code 2's text yet reports 130.
    for (const auto &c : cases) {
        try {
            RaiseEngineError(c.code, c.args);
            // Reached only if the call returned instead of throwing.
            ADD_FAILURE() << c.code;
        } catch (const EtvError &e) {
            EXPECT_EQ(e.Message, QString::fromLatin1(c.text)) << c.code;
            EXPECT_EQ(e.ErrorCode(), c.code);
        }
    }
}

// EtvError derives from the platform Exception, so handlers for Exception catch it.
TEST(RaiseEngineError, IsAnException)
{
    EXPECT_THROW(RaiseEngineError(15), Exception);
}
