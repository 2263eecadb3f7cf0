/*
 * Tests the engine utility helpers: the wide string list's line splitting, editing, streaming and
 * file round trips, plus colour-to-HTML conversion, temporary file naming, document opening,
 * system-time conversion and variant text. Each test builds its own objects, so no state passes
 * between tests. Comparisons of a TtvxWideStrings go through the lines helper, which copies it
 * into a QStringList.
 */
#include "engine/tvxUtils.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Walks indexes 0 to Count()-1 through Get, so an empty list gives an empty QStringList and the
// expectations can be written as list literals.
QStringList lines(const TtvxWideStrings &w)
{
    QStringList l;
    for (int i = 0; i < w.Count(); ++i)
        l << w.Get(i);
    return l;
}

} // namespace

TEST(TtvxWideStrings, TextSplitsAtEveryKindOfBreak)
{
    // CR, LF, CR LF and U+2028 each end a line. A break at the very end adds no empty line: "\r\n"
    // is one empty line. In "x\n\r" the LF ends "x" and the lone CR ends an empty line, so CR
    // after LF is not read as one pair.
    const struct { QString text; QStringList lines; } cases[] = {
        {"a\rb\n\nc", {"a", "b", "", "c"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {QStringLiteral("uno\u2028dos"), {"uno", "dos"}},
        {"", {}},
        {"\r\n", {""}},
        {"x\n\r", {"x", ""}}, // LF, then a lone CR
    };
    for (const auto &c : cases) {
        TtvxWideStrings w;
        w.SetText(c.text);
        EXPECT_EQ(lines(w), c.lines) << c.text.toStdString();
    }
    TtvxWideStrings w;
    w.Add("a");
    w.Add("b");
    // Text ends every line with CR LF, the last one included, so two entries give six characters.
    EXPECT_EQ(w.Text(), "a\r\nb\r\n");
}

TEST(TtvxWideStrings, InsertReplacesWithinAndAppendsAtTheEnd)
{
    TtvxWideStrings w;
    w.Add("uno");
    w.Add("dos");
    // Insert at an index that exists overwrites that entry. Insert at Count appends, and index 4
    // on a three-entry list throws.
    w.Insert(0, "UNO");
    EXPECT_EQ(lines(w), (QStringList{"UNO", "dos"}));
    w.Insert(2, "tres");
    EXPECT_EQ(lines(w), (QStringList{"UNO", "dos", "tres"}));
    try {
        w.Insert(4, "x");
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message, "Wide String Out of Bounds");
    }
    // Reads outside the list never throw: Get gives an empty string and GetObject gives nullptr.
    EXPECT_EQ(w.Get(-1), "");
    EXPECT_EQ(w.Get(3), "");
    EXPECT_EQ(w.GetObject(9), nullptr);
    w.PutObject(9, &w); // ignored
    w.AddObject("cuatro", &w);
    EXPECT_EQ(w.GetObject(3), &w);
    EXPECT_EQ(w.IndexOf("dos"), 1);
    EXPECT_EQ(w.IndexOf("DOS"), -1); // exact match only
    w.Delete(1);
    EXPECT_EQ(lines(w), (QStringList{"UNO", "tres", "cuatro"}));
}

TEST(TtvxWideStrings, StreamsAsUtf16)
{
    TtvxWideStrings w;
    w.Add(QStringLiteral("ñ"));
    TMemoryStream m;
    w.SaveToStream(m);
    EXPECT_EQ(m.Bytes().toHex(), "f1000d000a00");

    TtvxWideStrings back;
    // LoadFromStream drops a leading FF FE mark and reads the rest as UTF-16, so two characters
    // remain.
    TBytesStream marked(QByteArray::fromHex("fffe") + QByteArray::fromHex("6100f100"));
    back.LoadFromStream(marked);
    EXPECT_EQ(lines(back), QStringList{QStringLiteral("añ")});
    TBytesStream unmarked(QByteArray::fromHex("fffe6100"));
    back.LoadFromWStream(unmarked); // no mark expected: FF FE is a character
    EXPECT_EQ(back.Get(0), QString(QChar(0xFEFF)) + "a");

    // Copies to and from a platform string list.
    TStringList plain;
    plain.Add("x");
    plain.Add("y");
    back.Assign(&plain);
    EXPECT_EQ(lines(back), (QStringList{"x", "y"}));
    TStringList out;
    out.Assign(&back);
    EXPECT_EQ(out.Text(), "x\r\ny\r\n");

    QTemporaryDir dir;
    const QString file = dir.filePath("w.txt");
    // Round trip through a real file in the temporary folder, which QTemporaryDir removes when the
    // test ends.
    back.SaveToFile(file);
    TtvxWideStrings fromFile;
    fromFile.LoadFromFile(file);
    EXPECT_EQ(lines(fromFile), (QStringList{"x", "y"}));
}

TEST(ColorToHtml, Colours)
{
    // TColor keeps red in its lowest byte, so the bytes are reversed for HTML: 0x00123456 gives
    // red 0x56, green 0x34, blue 0x12, hence "#563412".
    const struct { TColor c; const char *html; } cases[] = {
        {clRed, "#FF0000"}, {clWhite, "#FFFFFF"}, {clBlue, "#0000FF"}, {0x00123456, "#563412"}, {clBlack, "#000000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ColorToHtml(c.c), c.html);
    // A system colour must give the same text as the RGB value it resolves to.
    EXPECT_EQ(ColorToHtml(clBtnFace), ColorToHtml(ColorToRGB(clBtnFace))); // system colours resolve
    EXPECT_TRUE(ColorToHtml(clWindow).startsWith('#'));
}

TEST(MakeTempFileNameIn, CreatesAnEmptyUniqueFile)
{
    QTemporaryDir dir;
    const QString a = MakeTempFileNameIn(dir.path(), "frame");
    const QString b = MakeTempFileNameIn(dir.path() + "/", "fr");
    EXPECT_NE(a, b);
    // At most three characters of the prefix, then the unique part.
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith("fra"));
    // "frame" is cut to "fra" and "fr" keeps both letters, so with equal-length unique parts the
    // names differ by one character.
    EXPECT_EQ(QFileInfo(a).fileName().size(), QFileInfo(b).fileName().size() + 1);
    for (const QString &f : {a, b}) {
        const QFileInfo info(f);
        EXPECT_TRUE(info.exists());
        EXPECT_EQ(info.size(), 0);
        EXPECT_EQ(info.absolutePath(), QDir(dir.path()).absolutePath());
        EXPECT_TRUE(info.fileName().startsWith("fr")) << f.toStdString();
        EXPECT_TRUE(info.fileName().endsWith(".tmp"));
    }
    // A folder that does not exist gives the temporary folder.
    const QString c = MakeTempFileNameIn("/nonexistent/folder", "tv");
    // Files created here are not inside dir, so they are removed by hand.
    EXPECT_EQ(QFileInfo(c).absolutePath(), QDir(GetTempFolder()).absolutePath());
    QFile::remove(c);
    const QString d = MakeTempFileName();
    EXPECT_TRUE(QFileInfo(d).fileName().startsWith("tv"));
    QFile::remove(d);
    EXPECT_TRUE(GetTempFolder().endsWith('/'));
}

TEST(OpenDocument, AMissingFileIsNotOpened)
{
    // A path that does not exist and an empty path both give false.
    EXPECT_FALSE(OpenDocument("/nonexistent/report; rm -rf x.pdf"));
    EXPECT_FALSE(OpenDocument(""));
}

TEST(SystemTimeToFileTime64, Ticks)
{
    // Fields follow the system-time order: year, month, day of week, day, hour, minute, second,
    // millisecond. One millisecond is 10000 ticks of 100 ns. A day before the first tick and a day
    // 30 in February are refused. The fourth case is one day plus one second: (86400000 + 1000) ms
    // × 10000.
    const struct { TSystemTime t; bool ok; qint64 ticks; } cases[] = {
        {{1601, 1, 0, 1, 0, 0, 0, 0}, true, 0},
        {{1601, 1, 0, 1, 0, 0, 0, 1}, true, 10000},
        {{1600, 12, 0, 31, 0, 0, 0, 0}, false, 0},
        {{1601, 1, 0, 2, 0, 0, 1, 0}, true, (86400000LL + 1000) * 10000},
        {{2024, 2, 0, 30, 0, 0, 0, 0}, false, 0},
        {{1970, 1, 0, 1, 0, 0, 0, 0}, true, 116444736000000000LL}, // the Unix epoch
    };
    for (const auto &c : cases) {
        qint64 ticks = -1;
        EXPECT_EQ(SystemTimeToFileTime64(c.t, ticks), c.ok) << c.t.wYear;
        if (c.ok) {
            EXPECT_EQ(ticks, c.ticks) << c.t.wYear;
        }
    }
}

TEST(VariantToText, Values)
{
    EXPECT_EQ(VariantToText(Variant(42)), "42");
    EXPECT_EQ(VariantToText(Variant(QStringLiteral("ñ"))), QStringLiteral("ñ"));
    // A null variant gives an empty string, not a placeholder word.
    EXPECT_EQ(VariantToText(Variant::Null()), "");
}
