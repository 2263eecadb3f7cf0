/*
 * Tests TTextDictionary, which numbers distinct texts in the order they first arrive, says through
 * an out flag whether Intern added a new one, and returns the stored text for a number.
 */
#include "platform/data/TextDictionary.h"

#include <gtest/gtest.h>

#include <string>

TEST(TTextDictionary, IdsInTheOrderTextsFirstCome)
{
    TTextDictionary<char> d;
    bool added = false;
    EXPECT_EQ(d.Intern("b", added), 0u);
    EXPECT_TRUE(added);
    EXPECT_EQ(d.Intern(""), 1u);
    EXPECT_EQ(d.Intern("b", added), 0u);
    EXPECT_FALSE(added);
    EXPECT_EQ(d.Intern(std::string_view("a\0b", 3)), 2u); // bytes, not C strings
    EXPECT_EQ(d.Intern("a"), 3u);
    EXPECT_EQ(d.Count(), 4u);
    EXPECT_EQ(d.Text(2), std::string_view("a\0b", 3));
    EXPECT_EQ(d.Text(1), "");
}

TEST(TTextDictionary, KeepsEveryTextThroughGrowth)
{
    TTextDictionary<char16_t> d;
    // 100,000 distinct texts of varying length make the dictionary grow many times, and each text
    // must still keep its arrival number.
    for (int i = 0; i < 100000; ++i)
        ASSERT_EQ(d.Intern(std::u16string(size_t(i % 37), u'x') + char16_t(0x4E00 + i % 20000) + char16_t(u'0' + i / 20000)),
                  quint32(i));
    EXPECT_EQ(d.Count(), 100000u);
    EXPECT_EQ(d.Text(12345), std::u16string(12345 % 37, u'x') + char16_t(0x4E00 + 12345) + u'0');
    EXPECT_EQ(d.Intern(d.Text(777)), 777u);
    // After Clear the numbering starts again at 0.
    d.Clear();
    EXPECT_EQ(d.Count(), 0u);
    EXPECT_EQ(d.Intern(u"x"), 0u);
}
