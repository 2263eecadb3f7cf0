/*
 * Tests the zlib stream wrappers: TZCompressionStream writes compressed bytes into a target stream
 * until Finish is called, TZDecompressionStream reads the plain bytes back out of a source stream,
 * and ZCompress/ZDecompress work on whole byte arrays. The output is checked against zlib's own
 * uncompress, so the format must be standard zlib. The cases cover every level with bodies from
 * empty to about 1.5 MB, where reading stops in the source, forward-only seeking, corrupt or short
 * input with its exception type and Spanish message, and use against a stream's direction.
 */
#include "platform/rtl/ZStream.h"

#include "platform/rtl/Exception.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// Text-like data that compresses but not trivially: ~1.5 MB.
QByteArray largeBody()
{
    QByteArray data;
    // A fixed seed makes the data the same on every run.
    QRandomGenerator rng(42);
    while (data.size() < 1'500'000)
        data += "row " + QByteArray::number(rng.bounded(100000)) + ";sales;" +
                QByteArray::number(rng.generateDouble(), 'f', 6) + "\n";
    return data;
}

} // namespace

TEST(ZStream, RoundTripsAtEveryLevel)
{
    const QByteArray bodies[] = {QByteArray(), QByteArray("x"), largeBody()};
    // zcNone still produces zlib framing, which is why it ends up larger than the input.
    for (TZCompressionLevel level : {zcNone, zcFastest, zcDefault, zcMax}) {
        for (const QByteArray &body : bodies) {
            TMemoryStream packed;
            {
                TZCompressionStream z(packed, level);
                // Odd-sized writes cross the internal buffer boundaries.
                for (qsizetype at = 0; at < body.size(); at += 100'003)
                    z.WriteBuffer(body.constData() + at, std::min<qsizetype>(100'003, body.size() - at));
                // Position counts the uncompressed bytes written so far.
                EXPECT_EQ(z.Position(), body.size());
                // Finish writes the rest of the compressed data, and the closing brace destroys z
                // before packed is read.
                z.Finish();
            }
            // zlib's own one-shot reader agrees: the format is plain zlib.
            uLongf length = uLongf(body.size());
            // The spare byte keeps the buffer non-empty for an empty body, and it gives room for
            // extra output that the length check would then catch.
            QByteArray check(body.size() + 1, '\0');
            ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(check.data()), &length,
                                 reinterpret_cast<const Bytef *>(packed.Memory()), uLong(packed.Size())),
                      Z_OK);
            EXPECT_EQ(qsizetype(length), body.size());

            packed.SetPosition(0);
            TZDecompressionStream unz(packed);
            QByteArray back;
            // Reading in chunks of 70000 does not line up with the 100003-byte writes.
            char buffer[70'000];
            for (;;) {
                // Read returns 0 only at the end of the compressed data.
                const qint64 n = unz.Read(buffer, sizeof buffer);
                if (n == 0)
                    break;
                back.append(buffer, n);
            }
            EXPECT_EQ(back.size(), body.size()) << "level " << level;
            EXPECT_TRUE(back == body) << "level " << level;
        }
    }
    const QByteArray big = largeBody();
    // The maximum level at least halves this data, while zcNone adds framing on top of the input.
    EXPECT_LT(ZCompress(big, zcMax).size(), big.size() / 2);
    EXPECT_GT(ZCompress(big, zcNone).size(), big.size());
}

TEST(ZStream, LeavesTheSourceJustAfterTheCompressedData)
{
    TMemoryStream file;
    file.WriteBytes("HEAD");
    file.WriteBytes(ZCompress("payload payload payload"));
    file.WriteBytes("TAIL");
    // Decompression starts right after "HEAD".
    file.SetPosition(4);
    TZDecompressionStream z(file);
    EXPECT_EQ(z.ReadBytes(23), QByteArray("payload payload payload"));
    char c;
    // After all 23 bytes, a further read returns 0 instead of raising.
    EXPECT_EQ(z.Read(&c, 1), 0);
    // The source is left right after the compressed block, so the bytes that follow can still be
    // read.
    EXPECT_EQ(file.ReadBytes(4), QByteArray("TAIL"));
}

TEST(ZStream, SeeksForwardAndRestarts)
{
    TBytesStream packed(ZCompress("0123456789"));
    TZDecompressionStream z(packed);
    // A forward seek skips by decompressing.
    EXPECT_EQ(z.Seek(4, soCurrent), 4);
    EXPECT_EQ(z.ReadBytes(2), QByteArray("45"));
    // Seeking from the beginning restarts decompression from the start of the source.
    EXPECT_EQ(z.Seek(1, soBeginning), 1);
    EXPECT_EQ(z.ReadBytes(3), QByteArray("123"));
    // Moving backwards relative to the current position, or seeking from the end, is refused.
    EXPECT_THROW(z.Seek(-1, soCurrent), EZlibError);
    EXPECT_THROW(z.Seek(0, soEnd), EZlibError);
    TMemoryStream all;
    // A count of 0 rewinds the stream, which restarts decompression and yields all ten bytes.
    all.CopyFrom(z, 0);
    EXPECT_EQ(all.Bytes(), QByteArray("0123456789"));
}

TEST(ZStream, BadInputRaises)
{
    const QByteArray good = ZCompress(largeBody().left(200'000));
    QByteArray flipped = good;
    // Flipping bits in a middle byte makes the compressed data invalid.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x55);
    const struct {
        const char *what;
        QByteArray data;
        bool corrupt; // EZlibError; otherwise premature end: EReadError
    } cases[] = {
        {"not zlib", QByteArray("this is not compressed at all"), true},
        {"flipped byte", flipped, true},
        {"cut short", good.left(good.size() / 2), false},
        {"empty", QByteArray(), false},
    };
    for (const auto &c : cases) {
        TBytesStream in(c.data);
        TZDecompressionStream z(in);
        TMemoryStream out;
        if (c.corrupt)
            EXPECT_THROW(out.CopyFrom(z, 0), EZlibError) << c.what;
        else
            EXPECT_THROW(out.CopyFrom(z, 0), EReadError) << c.what;
    }
    // The whole-array helper raises the same corruption error.
    EXPECT_THROW(ZDecompress("garbage!"), EZlibError);
}

// What is wrong with compressed data is said in Spanish, the reason zlib finds
// included: a changed check at the end, a header that is none, an early end.
TEST(ZStream, BadInputSaysWhyInSpanish)
{
    const QByteArray good = ZCompress(largeBody().left(20'000));
    QByteArray check = good;
    // The last byte belongs to zlib's trailing Adler-32 checksum, so only the check fails.
    check[check.size() - 1] = char(check[check.size() - 1] ^ 0x01);
    const struct {
        const char *what;
        QByteArray data;
        const char *message;
    } cases[] = {
        {"changed check", check,
         "Los datos comprimidos están dañados (la suma de verificación de los datos no coincide)"},
        {"not zlib", QByteArray("this is not compressed at all"),
         "Los datos comprimidos están dañados (encabezado incorrecto)"},
        {"cut short", good.left(good.size() - 8), "Los datos comprimidos terminan antes de tiempo"},
    };
    for (const auto &c : cases) {
        TBytesStream in(c.data);
        TZDecompressionStream z(in);
        TMemoryStream out;
        try {
            out.CopyFrom(z, 0);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message.toStdString(), std::string(c.message)) << c.what;
        }
    }
}

TEST(ZStream, DirectionIsFixed)
{
    TMemoryStream m;
    TZCompressionStream z(m);
    char c;
    // A compression stream only writes, and a decompression stream only reads.
    EXPECT_THROW(z.Read(&c, 1), EZlibError);
    TBytesStream packed(ZCompress("a"));
    TZDecompressionStream unz(packed);
    EXPECT_THROW(unz.Write("a", 1), EZlibError);
}
