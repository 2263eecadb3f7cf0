/*
 * Tests the helpers that write and read length-prefixed texts, fixed-size numbers, time stamps,
 * BCD records, typed variants and blocks on TStream. Writers are checked against exact bytes
 * captured from a TMemoryStream, and readers are fed TBytesStream inputs. Short input must raise
 * EReadError, long texts are clipped to fit their 16-bit count, and StreamCopy must keep reading
 * through short reads until the source returns nothing.
 */
#include "engine/tvxStreams.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Runs a writer against a fresh memory stream and returns every byte it wrote.
QByteArray written(const std::function<void(TStream &)> &write)
{
    TMemoryStream m;
    write(m);
    return m.Bytes();
}

// Wraps bytes in a read-only stream that starts at position 0.
TBytesStream input(const QByteArray &bytes) { return TBytesStream(bytes); }

// Texts returned as raw pointers must be released with free, so they are held with this deleter.
struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};

} // namespace

TEST(StreamHelpers, TextByteLayouts)
{
    const QString enye = QStringLiteral("ñ");
    // Texts start with a 16-bit little-endian count: bytes for UTF-8 and ANSI, UTF-16 units for
    // wide text. A null pointer writes a zero count, and blocks use a 32-bit count. Results are
    // compared as hex, so a failure prints both sides readably.
    const struct { const char *what; std::function<void(TStream &)> write; QByteArray bytes; } cases[] = {
        {"utf8 ñ", [&](TStream &s) { StreamWriteUtf8String(s, enye); }, QByteArray::fromHex("0200c3b1")},
        {"utf8 empty", [](TStream &s) { StreamWriteUtf8String(s, QString()); }, QByteArray::fromHex("0000")},
        {"wide ñ", [](TStream &s) { StreamWriteWideText(s, u"ñ"); }, QByteArray::fromHex("0100f100")},
        {"wide nil", [](TStream &s) { StreamWriteWideText(s, nullptr); }, QByteArray::fromHex("0000")},
        {"ansi ñ", [](TStream &s) { StreamWriteAnsiText(s, "\xF1"); }, QByteArray::fromHex("0100f1")},
        {"ansi nil", [](TStream &s) { StreamWriteAnsiText(s, nullptr); }, QByteArray::fromHex("0000")},
        {"ansi string €", [](TStream &s) { StreamWriteAnsiString(s, QStringLiteral("€")); }, QByteArray::fromHex("010080")},
        {"int32", [](TStream &s) { StreamWriteInt32(s, -2); }, QByteArray::fromHex("feffffff")},
        {"block", [](TStream &s) { TMemoryStream m; m.WriteBytes("abc"); m.SetPosition(0); StreamWriteBlock(s, m); },
         QByteArray::fromHex("03000000616263")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(written(c.write).toHex(), c.bytes.toHex()) << c.what;
}

TEST(StreamHelpers, TextsReadBack)
{
    // All inputs are read in sequence from one stream, so each reader must consume exactly its own
    // bytes.
    auto s = input(QByteArray::fromHex("0200c3b1") + QByteArray::fromHex("0100f100") + QByteArray::fromHex("0100f1") +
                   QByteArray::fromHex("0000") + QByteArray::fromHex("0100f100") + QByteArray::fromHex("0100f1"));
    EXPECT_EQ(StreamReadUtf8String(s), QStringLiteral("ñ"));
    std::unique_ptr<char16_t, FreeDeleter> wide(StreamReadWideText(s));
    EXPECT_EQ(QString::fromUtf16(wide.get()), QStringLiteral("ñ"));
    std::unique_ptr<char, FreeDeleter> ansi(StreamReadAnsiText(s));
    EXPECT_STREQ(ansi.get(), "\xF1");
    EXPECT_EQ(StreamReadAnsiText(s), nullptr); // N = 0
    // Wide text read as a variant comes back as an OLE string.
    const Variant v = StreamReadWideStringVariant(s);
    EXPECT_EQ(v.VarType(), varOleStr);
    EXPECT_EQ(v.AsString(), QStringLiteral("ñ"));
    EXPECT_EQ(StreamReadAnsiString(s), QStringLiteral("ñ"));
}

TEST(StreamHelpers, LongTextsAreClippedOnACharacterBoundary)
{
    // 32,767 two-byte characters fill 65,534 bytes; one more would cross the limit.
    const QString twoByte(32768, QChar(0xF1));
    // The UTF-8 body is capped at 65,535 bytes without splitting a character. 32,768 two-byte
    // characters would need 65,536 bytes, so the last is dropped, while ASCII fills all 65,535.
    QByteArray bytes = written([&](TStream &s) { StreamWriteUtf8String(s, twoByte); });
    EXPECT_EQ(bytes.left(2).toHex(), "feff"); // 65,534
    EXPECT_EQ(bytes.size(), 2 + 65534);
    auto back = input(bytes);
    EXPECT_EQ(StreamReadUtf8String(back), QString(32767, QChar(0xF1)));

    const QString ascii(70000, QLatin1Char('a'));
    bytes = written([&](TStream &s) { StreamWriteUtf8String(s, ascii); });
    EXPECT_EQ(bytes.left(2).toHex(), "ffff");
    EXPECT_EQ(bytes.size(), 2 + 65535);

    // A surrogate pair straddling the limit is left out whole.
    QString wide(65534, QLatin1Char('w'));
    wide += QString::fromUcs4(U"\U0001F600");
    // The wide cap is 65,535 units; the pair would need units 65,535 and 65,536, so both are
    // dropped, leaving 65,534.
    bytes = written([&](TStream &s) { StreamWriteWideString(s, wide); });
    EXPECT_EQ(bytes.left(2).toHex(), "feff");
    EXPECT_EQ(bytes.size(), 2 + 2 * 65534);

    const QByteArray longAnsi(70000, 'x');
    // ANSI text is cut at 65,535 bytes.
    bytes = written([&](TStream &s) { StreamWriteAnsiText(s, longAnsi.constData()); });
    EXPECT_EQ(bytes.size(), 2 + 65535);
}

TEST(StreamHelpers, ShortInputRaises)
{
    // Each input ends before the reader has what it needs, in the count or in the body; for
    // example 7 bytes for a double and 33 for a 34-byte BCD record.
    const struct { const char *what; QByteArray bytes; std::function<void(TStream &)> read; } cases[] = {
        {"utf8 body", QByteArray::fromHex("0500616263"), [](TStream &s) { StreamReadUtf8String(s); }},
        {"length", QByteArray::fromHex("05"), [](TStream &s) { StreamReadUtf8String(s); }},
        {"wide", QByteArray::fromHex("020061"), [](TStream &s) { std::free(StreamReadWideText(s)); }},
        {"ansi text", QByteArray::fromHex("0300aa"), [](TStream &s) { std::free(StreamReadAnsiText(s)); }},
        {"int32", QByteArray::fromHex("010203"), [](TStream &s) { StreamReadInt32(s); }},
        {"int64", QByteArray::fromHex("01020304"), [](TStream &s) { StreamReadInt64(s); }},
        {"double", QByteArray(7, 0), [](TStream &s) { StreamReadDouble(s); }},
        {"byte", QByteArray(), [](TStream &s) { StreamReadByte(s); }},
        {"time stamp", QByteArray(15, 0), [](TStream &s) { StreamReadTimeStamp(s); }},
        {"bcd", QByteArray(33, 0), [](TStream &s) { StreamReadBcd(s); }},
        {"typed date", QByteArray(4, 0), [](TStream &s) { StreamReadTypedVariant(s, varDate); }},
    };
    for (const auto &c : cases) {
        auto s = input(c.bytes);
        EXPECT_THROW(c.read(s), EReadError) << c.what;
    }
    // A short block leaves the target as it was.
    TMemoryStream m;
    // The block claims 10 bytes but only 3 follow, so the read must fail before anything is
    // appended to m.
    m.WriteBytes("keep");
    auto s = input(QByteArray::fromHex("0a000000616263"));
    EXPECT_THROW(StreamReadBlock(s, m), EReadError);
    EXPECT_EQ(m.Bytes(), "keep");
}

TEST(StreamHelpers, TypedVariants)
{
    TSQLTimeStamp ts;
    ts.Year = 2024; ts.Month = 2; ts.Day = 29; ts.Hour = 13; ts.Minute = 5; ts.Second = 9; ts.Fractions = 250;
    // Each row gives a type code, its bytes and the expected variant type and text, and the reader
    // must stop exactly at the end of those bytes.
    const struct { int code; QByteArray bytes; ::VarType type; QString text; } cases[] = {
        {0, {}, varEmpty, ""},
        {1, {}, varNull, ""},
        {2, QByteArray::fromHex("feff"), varSmallint, "-2"},
        {3, QByteArray::fromHex("40e20100"), varInteger, "123456"},
        {4, QByteArray::fromHex("0000c03f"), varDouble, "1.5"},
        {5, QByteArray::fromHex("000000000000f8bf"), varDouble, "-1.5"},
        {6, QByteArray::fromHex("5cc6000000000000"), varCurrency, "5.0780"},
        {7, QByteArray::fromHex("0000000000c0e240"), varDate, ""},
        {8, QByteArray::fromHex("02006100f100"), varOleStr, "añ"},
        {11, QByteArray::fromHex("02"), varBoolean, ""},
        {17, QByteArray::fromHex("ff"), varByte, "255"},
        {20, QByteArray::fromHex("0000000001000000"), varInt64, "4294967296"},
        {256, QByteArray::fromHex("0200f180"), varString, "ñ€"},
        {0x111, QByteArray::fromHex("e80702001d000d00050009"
                                    "00fa000000"), varSQLTimeStamp, ""},
        {9, QByteArray::fromHex("ffff"), varNull, ""}, // unknown: nothing read
    };
    for (const auto &c : cases) {
        auto s = input(c.bytes);
        const Variant v = StreamReadTypedVariant(s, c.code);
        EXPECT_EQ(v.VarType(), c.type) << c.code;
        // Nothing may be consumed for the unknown code, and every byte for all the others.
        if (c.code == 9)
            EXPECT_EQ(s.Position(), 0);
        else
            EXPECT_EQ(s.Position(), c.bytes.size()) << c.code;
        if (c.type == varCurrency) {
            // Currency is held scaled by 10,000, so 50780 reads as 5.0780.
            EXPECT_EQ(v.AsCurrency(), 50780);
        } else if (c.type == varDate) {
            EXPECT_EQ(v.AsDateTime(), 38400.0);
        } else if (c.type == varBoolean) {
            EXPECT_TRUE(v.AsBoolean());
        } else if (c.type == varSQLTimeStamp) {
            EXPECT_EQ(v.AsSQLTimeStamp(), ts);
        } else if (c.type == varString) {
            EXPECT_EQ(v.AsString(), c.text);
        } else if (!c.text.isEmpty()) {
            EXPECT_EQ(VarToStr(v), c.text) << c.code;
        }
    }
    // BCD: the 34 record bytes as they stand.
    TBcd b = StrToBcd("-12.5");
    TMemoryStream m;
    StreamWriteBcd(m, b);
    EXPECT_EQ(m.Size(), 34);
    m.SetPosition(0);
    const Variant v = StreamReadTypedVariant(m, varFMTBcd);
    EXPECT_EQ(v.VarType(), varFMTBcd);
    EXPECT_DOUBLE_EQ(BcdToDouble(v.AsBcd()), -12.5);
}

TEST(StreamHelpers, TimeStampAndNumbersRoundTrip)
{
    TSQLTimeStamp ts;
    ts.Year = 1999; ts.Month = 12; ts.Day = 31; ts.Hour = 23; ts.Minute = 59; ts.Second = 58; ts.Fractions = 999;
    TMemoryStream m;
    StreamWriteTimeStamp(m, ts);
    StreamWriteUInt16(m, 65535);
    StreamWriteInt64(m, -5);
    StreamWriteDouble(m, 0.1);
    StreamWriteBoolean(m, true);
    EXPECT_EQ(m.Size(), 16 + 2 + 8 + 8 + 1);
    m.SetPosition(0);
    EXPECT_EQ(StreamReadTimeStamp(m), ts);
    EXPECT_EQ(StreamReadUInt16(m), 65535);
    EXPECT_EQ(StreamReadInt64(m), -5);
    // The doubles are compared exactly, so the bytes must round-trip unchanged.
    EXPECT_EQ(StreamReadDouble(m), 0.1);
    EXPECT_TRUE(StreamReadBoolean(m));
}

TEST(StreamHelpers, BlocksAppendAndRewind)
{
    TMemoryStream target;
    target.WriteBytes("xy");
    auto s = input(QByteArray::fromHex("03000000616263") + QByteArray::fromHex("00000000"));
    // A block read appends after the target's existing bytes and leaves the target at position 0;
    // a zero count adds nothing.
    StreamReadBlock(s, target);
    EXPECT_EQ(target.Bytes(), "xyabc");
    EXPECT_EQ(target.Position(), 0);
    StreamReadBlock(s, target); // an empty block
    EXPECT_EQ(target.Bytes(), "xyabc");
}

namespace {

// Hands out at most `chunk` bytes a read, like a pipe or a decompressor.
class TrickleStream : public TMemoryStream {
public:
    // Limits every read to at most chunk bytes and counts the calls.
    explicit TrickleStream(qint64 chunk) : chunk(chunk) {}
    qint64 Read(void *buffer, qint64 count) override
    {
        ++reads;
        return TMemoryStream::Read(buffer, qMin(count, chunk));
    }
    qint64 chunk;
    int reads = 0;
};

} // namespace

TEST(StreamHelpers, StreamCopyReadsUntilTheSourceIsExhausted)
{
    // The count includes the final read that returns 0: 20,000 bytes in 8,192-byte reads take 3
    // reads plus one empty read, and in 1,000-byte reads 20 plus one.
    const struct { qint64 size; qint64 chunk; int reads; } cases[] = {
        {8192, 8192, 2}, // exactly one block: a second read returns 0
        {0, 8192, 1},
        {20000, 8192, 4},
        {20000, 1000, 21}, // short reads do not stop the copy
    };
    for (const auto &c : cases) {
        TrickleStream src(c.chunk);
        QByteArray data(c.size, 0);
        for (qint64 i = 0; i < c.size; ++i)
            data[i] = char(i * 7);
        src.WriteBytes(data);
        src.SetPosition(0);
        TMemoryStream dst;
        StreamCopy(src, dst);
        EXPECT_EQ(dst.Bytes(), data) << c.size << "/" << c.chunk;
        // The target is rewound after the copy.
        EXPECT_EQ(dst.Position(), 0);
        EXPECT_EQ(src.reads, c.reads) << c.size << "/" << c.chunk;
    }
}

TEST(StreamHelpers, AnsiTextToWideText)
{
    // The input must come from malloc because the function takes ownership and frees it. Each byte
    // becomes one character, as the expected string shows, and a null input gives null.
    char *p = static_cast<char *>(std::malloc(4));
    std::memcpy(p, "a\x80\xF1", 4);
    std::unique_ptr<char16_t, FreeDeleter> w(AnsiTextToWideText(p)); // p is freed
    EXPECT_EQ(QString::fromUtf16(w.get()), QStringLiteral("a€ñ"));
    EXPECT_EQ(AnsiTextToWideText(nullptr), nullptr);
}

TEST(StreamHelpers, ABlockFromAStreamNotRewoundIsRefused)
{
    // StreamWriteBlock requires the source to be at position 0 and otherwise raises before writing
    // anything; an empty source writes only a zero 32-bit count.
    TMemoryStream m;
    m.WriteBytes("abc"); // position 3
    TMemoryStream out;
    EXPECT_THROW(StreamWriteBlock(out, m), EStreamError);
    EXPECT_EQ(out.Size(), 0);
    TMemoryStream empty;
    StreamWriteBlock(out, empty);
    EXPECT_EQ(out.Bytes().toHex(), "00000000");
}
