/*
 * Checks the stream classes through their public calls: the in-memory streams, the little-endian
 * value readers and writers, and TFileStream on real files. Each case builds a stream, writes or
 * reads, and compares sizes, positions and bytes with fixed values. Reads that run short are
 * expected to raise EReadError, while bad seeks and writes to a read-only file raise EStreamError.
 * The file cases share a fixture whose QTemporaryDir gives each case its own folder, which is
 * removed when the fixture is destroyed.
 */
#include "platform/rtl/Stream.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StreamIO.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <sys/stat.h>

TEST(StreamMemory, WritesReadsAndSeeks)
{
    TMemoryStream s;
    s.WriteBytes("hello world");
    EXPECT_EQ(s.Size(), 11);
    EXPECT_EQ(s.Position(), 11);
    // On an 11-byte stream, an offset of -5 from the end lands on 6, just before "world".
    EXPECT_EQ(s.Seek(-5, soEnd), 6);
    EXPECT_EQ(s.ReadBytes(5), QByteArray("world"));
    s.SetPosition(0);
    // A write after this seek overwrites from 6 and grows the stream from 11 to 12 bytes, because
    // "WORLD!" is one byte longer than "world".
    EXPECT_EQ(s.Seek(6, soCurrent), 6);
    s.WriteBytes("WORLD!");
    EXPECT_EQ(s.Bytes(), QByteArray("hello WORLD!"));
    EXPECT_EQ(QByteArray(s.Memory(), 5), QByteArray("hello"));
    // A position before the start is refused, not clamped to 0.
    EXPECT_THROW(s.Seek(-1, soBeginning), EStreamError);
}

TEST(StreamMemory, SeekingBeyondTheEndLeavesZerosOnWrite)
{
    TMemoryStream s;
    s.WriteBytes("ab");
    // Moving past the end does not grow the stream: Size stays 2 until the next write, which fills
    // bytes 2 to 4 with zeros.
    s.SetPosition(5);
    EXPECT_EQ(s.Size(), 2);
    s.WriteBytes("c");
    EXPECT_EQ(s.Bytes(), QByteArray("ab\0\0\0c", 6));
    // Shrinking below the position pulls the position back to the new end.
    s.SetSize(1);
    EXPECT_EQ(s.Position(), 1);
    EXPECT_EQ(s.Bytes(), QByteArray("a"));
    s.Clear();
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Position(), 0);
}

TEST(StreamMemory, ReadBufferRaisesWhenTheInputIsShort)
{
    // Each row gives the bytes held, the bytes asked for, and whether ReadBuffer must raise.
    // Asking for more than is left raises, but asking for 0 from an empty stream does not.
    const struct {
        qint64 available;
        qint64 wanted;
        bool raises;
    } cases[] = {{4, 4, false}, {3, 4, true}, {0, 1, true}, {0, 0, false}, {10, 2, false}};
    for (const auto &c : cases) {
        TBytesStream s(QByteArray(c.available, 'x'));
        char buffer[16];
        if (c.raises)
            EXPECT_THROW(s.ReadBuffer(buffer, c.wanted), EReadError) << c.available << " " << c.wanted;
        else
            EXPECT_NO_THROW(s.ReadBuffer(buffer, c.wanted)) << c.available << " " << c.wanted;
    }
    TBytesStream s("abc");
    EXPECT_THROW(s.ReadBytes(4), EReadError);
    // Three bytes are too few for a 4-byte qint32, so ReadLE raises like ReadBuffer does.
    EXPECT_THROW(ReadLE<qint32>(s), EReadError);
}

TEST(StreamMemory, CopyFromWithZeroCopiesTheWholeSourceFromTheStart)
{
    TBytesStream src("0123456789");
    src.SetPosition(7);
    TMemoryStream dest;
    // A count of 0 rewinds the source and copies all 10 bytes despite position 7. A nonzero count
    // copies from the current position, so 2 plus 3 leaves the source at 5.
    EXPECT_EQ(dest.CopyFrom(src, 0), 10);
    EXPECT_EQ(dest.Bytes(), QByteArray("0123456789"));

    src.SetPosition(2);
    TMemoryStream part;
    EXPECT_EQ(part.CopyFrom(src, 3), 3);
    EXPECT_EQ(part.Bytes(), QByteArray("234"));
    // Only 5 bytes remain after position 5, so asking for 10 raises.
    EXPECT_THROW(part.CopyFrom(src, 10), EReadError);
}

TEST(StreamMemory, StringStreamHoldsUtf8)
{
    TStringStream s(QStringLiteral("año"));
    // "ñ" takes two bytes in UTF-8, so the three characters need 4 bytes.
    EXPECT_EQ(s.Size(), 4);
    EXPECT_EQ(s.DataString(), QStringLiteral("año"));
}

TEST(StreamIO, LittleEndianValuesRoundTrip)
{
    TMemoryStream s;
    WriteLE<quint8>(s, 0xAB);
    WriteLE<qint16>(s, -2);
    WriteLE<quint32>(s, 0x01020304u);
    WriteLE<qint64>(s, -5000000000LL);
    WriteLE<float>(s, 1.5f);
    WriteLE<double>(s, -0.1);
    WriteLE<double>(s, std::numeric_limits<double>::infinity());
    // The quint32 starts at byte 3, after the 1-byte and 2-byte values, and is stored lowest byte
    // first.
    EXPECT_EQ(s.Bytes().mid(3, 4), QByteArray("\x04\x03\x02\x01"));
    // -2 as a 16-bit two's complement value is 0xFFFE, stored low byte first.
    EXPECT_EQ(s.Bytes().mid(1, 2), QByteArray("\xFE\xFF"));
    // The float starts at 1+2+4+8 = 15. In IEEE 754, 1.5f is 0x3FC00000.
    EXPECT_EQ(s.Bytes().mid(15, 4), QByteArray("\x00\x00\xC0\x3F", 4));
    s.SetPosition(0);
    EXPECT_EQ(ReadLE<quint8>(s), 0xAB);
    EXPECT_EQ(ReadLE<qint16>(s), -2);
    EXPECT_EQ(ReadLE<quint32>(s), 0x01020304u);
    EXPECT_EQ(ReadLE<qint64>(s), -5000000000LL);
    EXPECT_EQ(ReadLE<float>(s), 1.5f);
    EXPECT_EQ(ReadLE<double>(s), -0.1);
    EXPECT_TRUE(std::isinf(ReadLE<double>(s)));
    // All 35 written bytes have been read, so one more byte raises.
    EXPECT_THROW(ReadLE<quint8>(s), EReadError);
}

class StreamFile : public ::testing::Test {
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(StreamFile, CreatesWritesAndReopens)
{
    {
        TFileStream f(path("a.bin"), fmCreate);
        f.WriteBytes("first line\nsecond");
        // "first line" (10) plus the newline (1) plus "second" (6) makes 17.
        EXPECT_EQ(f.Size(), 17);
    }
    {
        TFileStream f(path("a.bin"), fmOpenReadWrite);
        f.Seek(0, soEnd);
        f.WriteBytes("!");
        f.SetPosition(6);
        EXPECT_EQ(f.ReadBytes(4), QByteArray("line"));
    }
    // The stream is read-only, so writing raises, and reading past the last byte raises as well.
    TFileStream f(path("a.bin"), fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(f.ReadBytes(f.Size()), QByteArray("first line\nsecond!"));
    EXPECT_THROW(f.WriteBuffer("x", 1), EStreamError);
    char c;
    EXPECT_THROW(f.ReadBuffer(&c, 1), EReadError);
    {
        // fmCreate empties an existing file.
        TFileStream again(path("a.bin"), fmCreate);
        EXPECT_EQ(again.Size(), 0);
    }
}

TEST_F(StreamFile, FailuresNameTheFile)
{
    // The expected texts quote the full path and then give the system's reason. A folder opened as
    // a file gets its own reason.
    const struct {
        QString name;
        quint16 mode;
        QString expected;
    } cases[] = {
        {path("missing.bin"), fmOpenRead,
         QStringLiteral("No se puede abrir el archivo \"%1\". No existe el archivo o la carpeta")
             .arg(path("missing.bin"))},
        {path("no/such/dir.bin"), fmCreate,
         QStringLiteral("No se puede crear el archivo \"%1\". No existe el archivo o la carpeta")
             .arg(path("no/such/dir.bin"))},
        {dir.path(), fmOpenRead, QStringLiteral("No se puede abrir el archivo \"%1\". Es una carpeta").arg(dir.path())},
    };
    for (const auto &c : cases) {
        try {
            // If construction succeeds, the case is reported as a failure.
            TFileStream f(c.name, c.mode);
            ADD_FAILURE() << "opened " << c.name.toStdString();
        } catch (const EFileError &e) {
            EXPECT_EQ(e.Message, c.expected);
        }
    }
}

TEST_F(StreamFile, MemoryStreamSavesAndLoadsFiles)
{
    TBytesStream out(QByteArray("\x00\x01payload", 9));
    out.SaveToFile(path("m.bin"));
    TMemoryStream in;
    in.WriteBytes("old");
    // Loading replaces the three bytes already held and rewinds to 0.
    in.LoadFromFile(path("m.bin"));
    EXPECT_EQ(in.Bytes(), QByteArray("\x00\x01payload", 9));
    EXPECT_EQ(in.Position(), 0);
    EXPECT_THROW(in.LoadFromFile(path("none.bin")), EFileError);
    EXPECT_EQ(in.Size(), 9); // untouched by the failed load
}

TEST_F(StreamFile, CreatedFilesGetTheRequestedRights)
{
    { TFileStream f(path("secret"), fmCreate, 0600); }
    struct stat st {};
    ASSERT_EQ(::stat(path("secret").toLocal8Bit().constData(), &st), 0);
    // Only the low nine bits are compared, because st_mode also holds the file type.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
