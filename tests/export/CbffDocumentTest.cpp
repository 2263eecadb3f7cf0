/*
 * Checks the compound-file writer by parsing its output back by hand. directory() follows the
 * header's FAT sector list and the directory chain into DirEntry records, and pattern() makes
 * reproducible contents. The tests cover the sector padding and chains of TCbffStream, the split
 * between the mini stream and normal sectors, and streams fed by a callback source. They also
 * cover padding directory entries, the red-black order of siblings, the FAT/DIFAT counts of
 * FatLayout, and large files read back by dumpXls. The last test reads the property-set stream
 * that TOlepsStream writes.
 */
#include "export/CbffDocument.h"
#include "export/OlepsStream.h"

#include "XlsTestSupport.h"

#include "platform/rtl/Exception.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace {

// One 128-byte directory slot as directory() reads it: color 0 is taken as red and any other value
// as black; left, right and child are entry indexes, with negative meaning none; start is a sector
// id.
struct DirEntry {
    QString name;
    int type, color;
    qint32 left, right, child, start;
    quint32 size;
};

// Reads four little-endian bytes and makes them signed, so chain markers such as -1 and -2 compare
// below zero.
qint32 s32(const QByteArray &b, qint64 at) { return qint32(le(b, int(at), 4)); }

// Follows the FAT chain from the header (no DIFAT) and reads the directory.
std::vector<DirEntry> directory(const QByteArray &file)
{
    // The header keeps the FAT sector count at offset 44, which the DIFAT test also checks against
    // FatLayout.
    const int fatCount = s32(file, 44);
    std::vector<qint32> fat;
    // Only the 109 sector ids the header holds are read, so larger files lose the rest of their
    // FAT here. Each FAT sector gives 128 four-byte entries, and sector s starts at 512 + s*512,
    // after the 512-byte header.
    for (int i = 0; i < std::min(fatCount, 109); ++i) {
        const qint64 sec = s32(file, 76 + i * 4);
        for (int k = 0; k < 128; ++k)
            fat.push_back(s32(file, 512 + sec * 512 + k * 4));
    }
    std::vector<DirEntry> out;
    // The directory chain starts at the id at offset 48 and follows the FAT until a negative id
    // ends it.
    for (qint32 sec = s32(file, 48); sec >= 0; sec = fat[size_t(sec)])
        for (int k = 0; k < 4; ++k) {
            // Each 512-byte directory sector holds four 128-byte entries.
            const QByteArray e = file.mid(512 + qint64(sec) * 512 + k * 128, 128);
            // The name length at 64 counts bytes, including the closing null. "Root Entry" gives
            // 22, which becomes 22/2 - 1 = 10 UTF-16 units. A length of 2 or less gives an empty
            // name.
            const int nameBytes = int(le(e, 64, 2));
            QString name = nameBytes > 2 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(e.constData()), nameBytes / 2 - 1)
                                         : QString();
            out.push_back({name, quint8(e[66]), quint8(e[67]), s32(e, 68), s32(e, 72), s32(e, 76), s32(e, 116),
                           le(e, 120, 4)});
        }
    return out;
}

// Byte i is (i*31 + seed) mod 256, so equal arguments give equal bytes and a different seed shifts
// every byte. Seed 1 starts 0x01, 0x20, 0x3F.
QByteArray pattern(qint64 size, int seed)
{
    QByteArray b(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        b[i] = char((i * 31 + seed) & 0xFF);
    return b;
}

TEST(CbffStream, A513ByteStreamTakesTwoPaddedSectors)
{
    TCbffStream area(9);
    // WriteStream returns the first sector of each stream: 100 bytes take sector 0, and the 513
    // bytes that follow take sectors 1 and 2.
    EXPECT_EQ(area.WriteStream(pattern(100, 1).constData(), 100), 0);
    EXPECT_EQ(area.WriteStream(pattern(513, 2).constData(), 513), 1);
    EXPECT_EQ(area.Stream.Size(), 3 * 512);
    // Entry 1 points on to sector 2, and -2 ends both chains.
    EXPECT_EQ(area.Chain, (std::vector<qint32>{-2, 2, -2}));
    const QByteArray tail = area.Stream.Data().mid(512 + 513);
    // The second stream ends at byte 512 + 513 = 1025, so the remaining 1536 - 1025 = 511 bytes of
    // sector 2 are 0xFF padding.
    EXPECT_EQ(tail, QByteArray(511, char(0xFF)));
}

TEST(CbffDocument, ShortStreamsGoToTheMiniStream)
{
    struct Case {
        int size;
        bool mini;
    };
    // 4095 bytes is the largest stream kept in the mini stream; 4096 goes to normal sectors.
    for (const Case c : {Case{4095, true}, Case{4096, false}}) {
        TCbffDocument doc;
        doc.Root.Add(QStringLiteral("Workbook"))->Stream.Write(pattern(c.size, 3));
        const QByteArray file = doc.ToBytes();
        const auto dir = directory(file);
        // Four entries: the root, Workbook, and two empty slots that fill the directory sector.
        ASSERT_EQ(dir.size(), 4u);
        EXPECT_EQ(dir[0].name, QStringLiteral("Root Entry"));
        EXPECT_EQ(dir[0].type, 5);
        // The root's size is the mini stream's length, so 4095 bytes round up to 4096. It is 0
        // when nothing is short enough.
        EXPECT_EQ(dir[0].size, c.mini ? 4096u : 0u);
        EXPECT_EQ(dir[1].size, quint32(c.size));
        // The id at offset 60 is non-negative only when a mini FAT was written.
        EXPECT_EQ(s32(file, 60) >= 0, c.mini) << "mini FAT only with a mini stream";
        if (!c.mini) {
            // The stream is read as one run from its start sector, so its eight sectors must be
            // consecutive.
            EXPECT_EQ(file.mid(512 + dir[1].start * 512, c.size), pattern(c.size, 3));
        }
    }
}

TEST(CbffDocument, AStreamFromASourceIsLaidOutLikeTheSameBytesHeld)
{
    // Short and long, each beside a short stream held in memory; the long ones end inside a sector.
    for (const qint64 size : {qint64(100), qint64(4095), qint64(4096), qint64(70000), qint64(300001)}) {
        SCOPED_TRACE(size);
        const QByteArray data = pattern(size, 5);
        TCbffDocument held, sourced;
        held.Root.Add(QStringLiteral("Workbook"))->Stream.Write(data);
        held.Root.Add(QStringLiteral("Summary"))->Stream.Write(pattern(300, 6));
        int calls = 0;
        // The callback gets a device and must write exactly size bytes. Its 4000-byte pieces do
        // not line up with 512-byte sectors, and 70000 and 300001 leave 368 and 481 bytes in a
        // last partial sector.
        sourced.Root.Add(QStringLiteral("Workbook"))->SetSource(size, [&](QIODevice &ATarget) {
            ++calls;
            // In pieces, as a spilled stream copies itself.
            for (qint64 at = 0; at < size; at += 4000)
                ATarget.write(data.constData() + at, std::min<qint64>(4000, size - at));
            return size;
        });
        sourced.Root.Add(QStringLiteral("Summary"))->Stream.Write(pattern(300, 6));
        // The sourced layout must match the held one byte for byte, and the callback must run
        // exactly once.
        EXPECT_EQ(sourced.ToBytes(), held.ToBytes());
        EXPECT_EQ(calls, 1);
    }
    // A source that gives less than it promised is caught.
    TCbffDocument doc;
    doc.Root.Add(QStringLiteral("Workbook"))->SetSource(5000, [](QIODevice &ATarget) {
        return ATarget.write("abc", 3);
    });
    // The source promised 5000 bytes but wrote 3, and ToBytes throws instead of writing a short
    // stream.
    EXPECT_THROW(doc.ToBytes(), Exception);
}

TEST(CbffDocument, PaddingEntriesAreEmptyAndEmptyStreamsHaveNoSector)
{
    TCbffDocument doc;
    doc.Root.Add(QStringLiteral("Datos"))->Stream.Write(QByteArray("abc"));
    // An entry that is added but never written is a stream of size 0.
    doc.Root.Add(QStringLiteral("Vacío"));
    const auto dir = directory(doc.ToBytes());
    ASSERT_EQ(dir.size(), 4u);
    const DirEntry &empty = dir[2];
    EXPECT_EQ(empty.name, QStringLiteral("Vacío"));
    EXPECT_EQ(empty.type, 2);
    // An empty stream has start -2 and owns no sector.
    EXPECT_EQ(empty.start, -2);
    EXPECT_EQ(empty.size, 0u);
    const DirEntry &pad = dir[3];
    EXPECT_EQ(pad.name, QString());
    EXPECT_EQ(pad.type, 0);
    EXPECT_EQ(pad.left, -1);
    EXPECT_EQ(pad.right, -1);
    EXPECT_EQ(pad.child, -1);
    // A padding slot has no name and no siblings, and its start is 0 rather than -2.
    EXPECT_EQ(pad.start, 0);
}

// Every sibling tree is a red-black tree ordered by (length, upper-case name).
TEST(CbffDocument, SiblingsFormARedBlackTree)
{
    // The sizes from 1 to 40 give trees with one node up to several levels.
    for (int n : {1, 2, 3, 7, 8, 40}) {
        TCbffDocument doc;
        for (int i = 0; i < n; ++i)
            doc.Root.Add(QStringLiteral("s%1").arg((i * 37) % 101))->Stream.Write(pattern(10 + i, i));
        const auto dir = directory(doc.ToBytes());
        std::vector<QString> inorder;
        int blackHeight = -1;
        bool redRed = false;
        // An in-order walk counting black nodes from the root. The first leaf it reaches fixes
        // blackHeight, and every other leaf must match it. redRed records any red child of a red
        // parent.
        std::function<void(qint32, int, bool)> walk = [&](qint32 id, int blacks, bool parentRed) {
            if (id < 0) {
                if (blackHeight < 0)
                    blackHeight = blacks;
                EXPECT_EQ(blacks, blackHeight) << n;
                return;
            }
            const DirEntry &e = dir[size_t(id)];
            const bool red = e.color == 0;
            redRed |= red && parentRed;
            walk(e.left, blacks + !red, red);
            inorder.push_back(e.name);
            walk(e.right, blacks + !red, red);
        };
        EXPECT_EQ(dir[size_t(dir[0].child)].color, 1) << "black tree root";
        walk(dir[0].child, 0, false);
        EXPECT_FALSE(redRed) << n;
        ASSERT_EQ(inorder.size(), size_t(n));
        // The same order the writer is meant to keep: shorter names first, then the upper-cased
        // text.
        EXPECT_TRUE(std::is_sorted(inorder.begin(), inorder.end(), [](const QString &a, const QString &b) {
            return a.size() != b.size() ? a.size() < b.size() : a.toUpper() < b.toUpper();
        })) << n;
    }
}

TEST(CbffDocument, FatSectorsNeedDifatFromTheHundredAndTenth)
{
    // Returns (FAT sectors, DIFAT sectors). Each FAT sector maps 128 sectors, including the FAT
    // and DIFAT sectors themselves. So 127 + 1 fits in one FAT sector, 128 + 1 needs two, and
    // 13843 + 109 = 13952 = 109*128 exactly.
    EXPECT_EQ(TCbffDocument::FatLayout(1), std::make_pair(1, 0));
    EXPECT_EQ(TCbffDocument::FatLayout(127), std::make_pair(1, 0));
    EXPECT_EQ(TCbffDocument::FatLayout(128), std::make_pair(2, 0));
    EXPECT_EQ(TCbffDocument::FatLayout(13843), std::make_pair(109, 0));
    // A 110th FAT sector no longer fits among the 109 header slots, so one DIFAT sector is added.
    // 13844 + 110 + 1 = 13955 fits in 110*128 = 14080, and 13969 + 111 fills it exactly.
    EXPECT_EQ(TCbffDocument::FatLayout(13844), std::make_pair(110, 1));
    EXPECT_EQ(TCbffDocument::FatLayout(13969), std::make_pair(110, 1));
    EXPECT_EQ(TCbffDocument::FatLayout(13970), std::make_pair(111, 1));
}

// One large stream whose sectors and the directory make a main chain of N
// sectors; olefile must read it back through the FAT (and the DIFAT).
TEST(CbffDocument, OlefileReadsFilesEitherSideOfTheDifatBoundary)
{
    QTemporaryDir tmp;
    struct Case {
        qint64 chain;
        int fat, difat;
    };
    for (const Case c : {Case{13843, 109, 0}, Case{13844, 110, 1}}) {
        // (chain - 1) sectors of data plus one directory sector make a main chain of exactly
        // c.chain sectors.
        const QByteArray data = pattern((c.chain - 1) * 512, int(c.chain));
        TCbffDocument doc;
        doc.Root.Add(QStringLiteral("Workbook"))->Stream.Write(data);
        const QByteArray file = doc.ToBytes();
        EXPECT_EQ(s32(file, 44), c.fat);
        EXPECT_EQ(s32(file, 72), c.difat);
        // The file is the header plus the chain, FAT and DIFAT sectors and nothing else.
        EXPECT_EQ(file.size(), 512 + (c.chain + c.fat + c.difat) * 512);
        if (c.difat) {
            const qint64 difat = s32(file, 68);
            const QByteArray sector = file.mid(512 + difat * 512, 512);
            // The first DIFAT entry is one past the last FAT id in the header, so the FAT sectors
            // are written consecutively. The unused entries hold -1, and the last word, at offset
            // 508, holds -2.
            EXPECT_EQ(s32(sector, 0), s32(file, 76 + 108 * 4) + 1) << "the 110th FAT sector";
            EXPECT_EQ(s32(sector, 4), -1);
            EXPECT_EQ(s32(sector, 508), -2);
        }
        const QString path = tmp.filePath(QStringLiteral("difat%1.xls").arg(c.fat));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        QString error;
        // An empty object means the reader failed, and error holds its message.
        const QJsonObject seen = dumpXls(path, QString(), &error);
        ASSERT_FALSE(seen.isEmpty()) << error.toStdString();
        const QJsonObject wb = seen[QStringLiteral("streams")].toObject()[QStringLiteral("Workbook")].toObject();
        // Size and SHA-256 prove the whole stream came back through the FAT chain.
        EXPECT_EQ(wb[QStringLiteral("size")].toInteger(), data.size());
        EXPECT_EQ(wb[QStringLiteral("sha256")].toString().toLatin1(),
                  QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    }
}

TEST(OlepsStream, CodePageComesFirstAndTextsAreWindows1252)
{
    TOlepsStream props;
    TOlepsPropSet *set = props.Add(FMTID_SummaryInformation);
    set->AddAnsi(4, QStringLiteral("Módulo Quelva"));
    // An empty text is refused with nullptr and not stored, so the set ends up with three
    // properties.
    EXPECT_EQ(set->AddAnsi(2, QString()), nullptr);
    set->AddInt(19, 0);
    TBlockStream out(9);
    props.Flush(out);
    const QByteArray b = out.Data();
    EXPECT_EQ(b.left(8).toHex(), QByteArray("feff000001000200"));
    EXPECT_EQ(b.mid(28, 16).toHex(), QByteArray("e0859ff2f94f6810ab9108002b27b3d9"));
    // The first set begins at 48, right after the 16 bytes at 28 and this 4-byte offset.
    EXPECT_EQ(le(b, 44, 4), 48u);
    const QByteArray set0 = b.mid(48);
    // Three properties: the code page, property 4 and property 19.
    EXPECT_EQ(le(set0, 4, 4), 3u);
    EXPECT_EQ(le(set0, 8, 4), 1u) << "PID 1 first";
    // Id and offset pairs start at byte 8 of the set. PID 1 is at 8 with its offset at 12, and PID
    // 4 is at 16 with its offset at 20.
    const qint64 cp = le(set0, 12, 4);
    EXPECT_EQ(set0.mid(cp, 8).toHex(), QByteArray("02000000e4040000")) << "VT_I2 1252";
    const qint64 author = le(set0, 20, 4);
    EXPECT_EQ(le(set0, 16, 4), 4u);
    // Eight bytes of type and length, then 14 bytes: the 13 characters at one byte each in code
    // page 1252, plus a closing null.
    EXPECT_EQ(set0.mid(author, 8 + 14).toHex(), QByteArray("1e0000000e0000004df364756c6f205175656c766100"));
    // The set's first word is its own total size.
    EXPECT_EQ(le(set0, 0, 4), quint32(set0.size()));
}

} // namespace
