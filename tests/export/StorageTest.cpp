/*
 * Exercises four export storage helpers through their public calls: a block stream that pads to
 * power-of-two block boundaries and patches bytes in place, an integer hash table, a list cache
 * that keeps a fixed number of objects in memory and writes older ones to a data stream with a
 * 16-byte-per-object index, and a spill file that moves large pieces to a temporary file on disk.
 * The last tests run the spill file under a file size limit and check that the disk's refusal is
 * reported and the temporary file is removed.
 */
#include "export/BlockStream.h"
#include "export/ListCache.h"
#include "export/ListHashTable.h"
#include "export/SpillFile.h"

#include "FileSizeLimit.h"

#include "platform/rtl/Files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(BlockStream, EndBlockPadsToTheNextBoundaryOnly)
{
    struct Case {
        int written;
        qint64 after;
    };
    // With a block size argument of 9, blocks are 512 bytes: 513 written bytes round up to 1024,
    // exactly 512 gets no padding, and an empty stream stays at 0.
    for (const Case c : {Case{513, 1024}, Case{512, 512}, Case{1, 512}, Case{0, 0}}) {
        TBlockStream s(9);
        if (c.written)
            s.Fill(0x11, c.written);
        s.EndBlock(0xFF);
        EXPECT_EQ(s.Size(), c.after) << c.written;
        // The padding byte is checked only when padding was added, since otherwise the last byte
        // is still fill data.
        if (c.after > c.written) {
            EXPECT_EQ(quint8(s.Data().back()), 0xFF);
        }
    }
}

TEST(BlockStream, BlocksAndImmediateValues)
{
    TBlockStream s(4);
    const qint64 at = s.Imm(0xAABBCCDD, 4);
    s.Fill(0, 20);
    // The patch writes the low three bytes of 0x01020304 little-endian over DD CC BB, leaving the
    // original top byte AA in place.
    s.Patch(at, 0x01020304, 3);
    EXPECT_EQ(s.Data().left(4).toHex(), QByteArray("040302aa"));
    // 4 plus 20 bytes make 24, which is one full 16-byte block and 8 bytes in the second one, the
    // block being written.
    EXPECT_EQ(s.GetBlocksCount(), 2);
    EXPECT_EQ(s.GetBlockSize(0), 16);
    EXPECT_EQ(s.GetBlockSize(1), 8);
    EXPECT_EQ(s.GetCurrentBlock(), 1);
}

TEST(BlockStream, ArgumentsOutOfRangeAreRefused)
{
    try {
        TBlockStream s(13);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message, QStringLiteral("13 is out of bounds [1, 12]"));
    }
    TBlockStream s(9);
    // Five bytes is over the limit for an immediate value, a fill of zero bytes is refused, and an
    // empty stream has no block 0 to read.
    EXPECT_THROW(s.Imm(1, 5), Exception);
    EXPECT_THROW(s.Fill(0, 0), Exception);
    EXPECT_THROW(s.GetBlockData(0), Exception);
}

TEST(ListHashTable, KeysSharingABucketAreAllFound)
{
    TListHashTable t;
    // All five keys share the low 16 bits 0x0005, since -65531 is 0xFFFF0005 in two's complement.
    const qint32 keys[] = {0x00010005, 0x00020005, 0x7FFF0005, 5, -65531};
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(t.SetValue(keys[i], i * 10));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(t.GetValue(keys[i]), i * 10);
    // The key 0x00030005 has the same low bits but was never stored, so it reads as zero.
    EXPECT_FALSE(t.GetValue(0x00030005));
}

TEST(ListHashTable, StoringAPresentKeyKeepsTheFirstValue)
{
    TListHashTable t;
    EXPECT_FALSE(t.SetValue(42, 1));
    // Storing a key again returns the value already held and does not overwrite it.
    EXPECT_EQ(t.SetValue(42, 2), 1);
    EXPECT_EQ(t.GetValue(42), 1);
    EXPECT_EQ(t.Count(), 1);
}

// A cached string: one length-prefixed record in the cache file.
using Cache = TListCache<QString>;
// Each record is a 4-byte length in host byte order followed by the UTF-8 bytes.
void writeText(QIODevice &d, const QString &s)
{
    const QByteArray u = s.toUtf8();
    const quint32 n = quint32(u.size());
    d.write(reinterpret_cast<const char *>(&n), 4);
    d.write(u);
}
// A short read of the length gives nullptr; otherwise exactly the recorded number of bytes is
// decoded.
std::unique_ptr<QString> readText(QIODevice &d)
{
    quint32 n = 0;
    if (d.read(reinterpret_cast<char *>(&n), 4) != 4)
        return nullptr;
    return std::make_unique<QString>(QString::fromUtf8(d.read(n)));
}

TEST(ListCache, TheFifthObjectPushesTheFirstToTheFileAndItComesBack)
{
    QBuffer data, index;
    data.open(QIODevice::ReadWrite);
    index.open(QIODevice::ReadWrite);
    // At most four objects are held in memory, so the fifth Add writes out the first.
    Cache c(TLcCreateParams{&data, &index, 4}, writeText, readText);
    for (int i = 0; i < 4; ++i)
        c.Add(std::make_unique<QString>(QStringLiteral("objeto %1").arg(i)));
    EXPECT_EQ(data.size(), 0) << "four objects stay in memory";
    c.Add(std::make_unique<QString>(QStringLiteral("objeto 4")));
    EXPECT_GT(data.size(), 0);
    // The index has one 16-byte entry for each of the five objects, even though only one record
    // went to the data stream.
    EXPECT_EQ(index.size(), 5 * 16);
    EXPECT_EQ(c.Count(), 5);
    // Reading 0 first brings the written-out object back from the data stream; reading it again at
    // the end checks it is still right after the others were read.
    for (int i : {0, 4, 1, 2, 3, 0})
        EXPECT_EQ(*c.GetObject(i), QStringLiteral("objeto %1").arg(i));
    EXPECT_EQ(c.GetObject(5), nullptr);
    c.Exchange(0, 4);
    EXPECT_EQ(*c.GetObject(0), QStringLiteral("objeto 4"));
    EXPECT_EQ(*c.GetObject(4), QStringLiteral("objeto 0"));
    // Shrinking the count drops the objects past the new end.
    c.SetCount(2);
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.GetObject(2), nullptr);
}

TEST(ListCache, RefusesWhatWouldCorruptIt)
{
    QBuffer one;
    one.open(QIODevice::ReadWrite);
    try {
        // Using one buffer for both the data and the index is refused at construction.
        Cache c(TLcCreateParams{&one, &one, 4}, writeText, readText);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Caching stream and objects stream must be different streams"));
    }
    Cache mem;
    EXPECT_THROW(mem.SetObject(-1, nullptr), Exception);
    // With FProtect set, a slot that already holds an object cannot be replaced.
    mem.FProtect = true;
    mem.SetObject(0, std::make_unique<QString>(QStringLiteral("a")));
    EXPECT_THROW(mem.SetObject(0, std::make_unique<QString>(QStringLiteral("b"))), Exception);

    QBuffer data, index;
    data.open(QIODevice::ReadWrite);
    index.open(QIODevice::ReadWrite);
    // A reader that takes less than was written is caught.
    Cache c(TLcCreateParams{&data, &index, 1}, writeText, [](QIODevice &d) {
        d.read(2);
        return std::make_unique<QString>();
    });
    c.Add(std::make_unique<QString>(QStringLiteral("largo")));
    c.Add(std::make_unique<QString>(QStringLiteral("otro")));
    try {
        c.GetObject(0);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message, QStringLiteral("The read object does not match the written object"));
    }
}

TEST(ListCache, OwnFilesGoAwayWithTheCache)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("cache.bin")), b = dir.filePath(QStringLiteral("objs.bin"));
    {
        // These files are created by path and owned by the cache, which keeps two objects in
        // memory.
        Cache c(a, 2, b, writeText, readText);
        for (int i = 0; i < 10; ++i)
            c.Add(std::make_unique<QString>(QString(i + 1, QLatin1Char('x'))));
        EXPECT_TRUE(QFile::exists(a));
        // Ten objects give ten 16-byte index entries.
        EXPECT_EQ(QFileInfo(b).size(), 10 * 16);
        EXPECT_EQ(*c.GetObject(0), QStringLiteral("x"));
        EXPECT_EQ(c.Last()->size(), 10);
    }
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b));
}

// What a spill file holds, read back whole.
QByteArray spilled(TSpillFile &AFile)
{
    // Reading back starts from the beginning, wherever the last write left the position.
    AFile.seek(0);
    return AFile.readAll();
}

TEST(SpillFile, HoldsItsEndInMemoryAndReadsAndPatchesAcrossTheDisk)
{
    QTemporaryDir dir;
    TSpillFile f(dir.filePath(QStringLiteral("spill-XXXXXX")));
    QByteArray want;
    // 600,000 bytes in pieces of 18: twice over the piece that goes to the disk at once.
    for (int i = 0; want.size() < 600000; ++i) {
        // Each piece is the counter padded on the left with dots to 18 bytes.
        const QByteArray piece = QByteArray::number(i).rightJustified(18, '.');
        ASSERT_EQ(f.write(piece), piece.size());
        want += piece;
    }
    EXPECT_EQ(f.size(), want.size());
    // The only file in the directory must already hold at least 256 KiB.
    EXPECT_GE(QDir(dir.path()).entryInfoList(QDir::Files).value(0).size(), 256 * 1024)
        << "the first piece is on the disk";
    // Patches on the disk, across where it ends (two pieces of 262,152 bytes went there),
    // and in memory.
    for (const qint64 at : {qint64(10), qint64(524300), qint64(want.size() - 10)}) {
        f.seek(at);
        ASSERT_EQ(f.write("PATCHED!", 8), 8);
        want.replace(at, 8, "PATCHED!");
    }
    // The last patch starts 10 bytes before the end and writes 8, so the position ends 2 bytes
    // short of the end.
    EXPECT_EQ(f.pos(), want.size() - 2);
    EXPECT_EQ(spilled(f), want);
    f.seek(524300);
    EXPECT_EQ(f.read(8), QByteArray("PATCHED!"));
    // Written past the end, the gap reads as zeros.
    f.seek(want.size() + 4);
    f.write("end", 3);
    want += QByteArray(4, '\0') + "end";
    EXPECT_EQ(spilled(f), want);
    // Shrinking to 1000 bytes drops everything beyond, and growing back to 1010 fills the new
    // bytes with zeros.
    f.Resize(1000);
    EXPECT_EQ(spilled(f), want.left(1000));
    f.Resize(1010);
    EXPECT_EQ(spilled(f), want.left(1000) + QByteArray(10, '\0'));
}

TEST(SpillFile, GoesAwayWithTheDevice)
{
    QTemporaryDir dir;
    {
        TSpillFile f(dir.filePath(QStringLiteral("spill-XXXXXX")));
        f.write(QByteArray(300000, 'x'));
        // 300,000 bytes are enough to send a piece to the disk, so one temporary file exists.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// A disk that refuses the first or the second piece going out: the spill
// file says so with the system's reason, and goes away all the same.
TEST(SpillFile, AWriteTheDiskRefusesSaysWhyAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString prefix = QStringLiteral("No se pudo escribir el archivo temporal \"%1/spill-").arg(dir.path());
    const QString reason = QStringLiteral("\": %1.").arg(SysErrorMessage(EFBIG));
    // A limit of 1 byte refuses the first piece to go out, while 300,000 lets the first
    // 262,152-byte piece through and refuses the second of the million bytes written.
    for (const qint64 limit : {qint64(1), qint64(300000)}) {
        const std::optional<QString> said = RunWithFileSizeLimit(limit, [&] {
            TSpillFile f(dir.filePath(QStringLiteral("spill-XXXXXX")));
            for (int i = 0; i < 100; ++i)
                f.write(QByteArray(10000, 'x'));
        });
        ASSERT_TRUE(said.has_value());
        // The message names the temporary file path and ends with the system text for EFBIG.
        EXPECT_TRUE(said->startsWith(prefix) && said->endsWith(reason)) << said->toStdString();
        // Even after the failure, no temporary file is left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }
}

} // namespace
