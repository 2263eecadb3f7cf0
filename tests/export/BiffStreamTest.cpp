#include "export/BiffStream.h"
#include "export/BiffUCS.h"

#include "XlsTestSupport.h"

#include "platform/rtl/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(BiffStream, LongDataContinuesInContinueRecords)
{
    for (bool cached : {false, true}) {
        TBiffStream s(cached);
        s.AddBOF(0x0005);
        TBiffRecord r = s.Add(0x1234);
        r.Write(QByteArray(20000, 'z'));
        s.AddEOF();
        const auto recs = parseRecords(s.ToBytes());
        ASSERT_EQ(recs.size(), 5u);
        EXPECT_EQ(recs[1].id, 0x1234);
        EXPECT_EQ(recs[1].body.size(), 8224);
        EXPECT_EQ(recs[2].id, biff::CONTINUE);
        EXPECT_EQ(recs[2].body.size(), 8224);
        EXPECT_EQ(recs[3].body.size(), 20000 - 2 * 8224);
        EXPECT_EQ(s.Count(), 5);
        EXPECT_EQ(s.GetRecord(1).Id(), 0x1234);
        EXPECT_EQ(s.GetRecord(4).Id(), biff::EOF_);
    }
}

TEST(BiffStream, OnlyTheLastRecordGrows)
{
    TBiffStream s;
    TBiffRecord first = s.Add(0x0001);
    s.Add(0x0002);
    try {
        first.WriteConst(1, 2);
        FAIL();
    } catch (const EBiffAssertion &e) {
        EXPECT_TRUE(e.Message.startsWith(QStringLiteral("Only the last record can be modified (tvxBIFF, line ")));
    }
    EXPECT_THROW(s.GetRecord(1).WriteConst(1, 5), EBiffAssertion);
    EXPECT_THROW(s.GetRecord(1).WriteZeros(0), EBiffAssertion);
    EXPECT_THROW(s.GetRecord(0).WriteBytes(0, 1, 1), EBiffAssertion) << "outside an empty body";
}

TEST(BiffStream, EarlierRecordsArePatchedInPlace)
{
    for (bool cached : {false, true}) {
        TBiffStream s(cached);
        TBiffRecord a = s.Add(0x0085);
        a.WriteConst(0, 4);
        for (int i = 0; i < 100; ++i)
            s.Add(0x0203).WriteZeros(14);
        s.GetRecord(0).WriteBytes(0, 0xDEADBEEF, 4);
        EXPECT_EQ(parseRecords(s.ToBytes())[0].body.toHex(), QByteArray("efbeadde"));
    }
}

TEST(BiffStream, ALargeCachedStreamEqualsTheOneInMemory)
{
    // 720,000 bytes of records: most of them reach the spill files' disk before the patches.
    QByteArray bytes[2];
    for (bool cached : {false, true}) {
        TBiffStream s(cached);
        for (int i = 0; i < 40000; ++i) {
            TBiffRecord r = s.Add(0x0203);
            r.WriteConst(quint32(i), 4);
            r.WriteZeros(10);
        }
        s.GetRecord(0).WriteBytes(0, 0xDEADBEEF, 4);
        s.GetRecord(20000).WriteBytes(2, 0xCAFE, 2);
        s.GetRecord(39999).WriteBytes(0, 0xABCD, 2);
        EXPECT_EQ(s.GetRecord(30000).SaveToBytes().left(4).toHex(), QByteArray("30750000"));
        EXPECT_EQ(s.Count(), 40000);
        bytes[cached] = s.ToBytes();
    }
    EXPECT_EQ(bytes[1].size(), 40000 * 18);
    EXPECT_EQ(bytes[1], bytes[0]);
    EXPECT_EQ(parseRecords(bytes[1])[20000].body.left(4).toHex(), QByteArray("204efeca"));
}

TEST(BiffStream, CachedStreamLeavesNoTemporaryFiles)
{
    // A private temporary folder, so that other tests' files do not count.
    QTemporaryDir own;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(own.path()));
    const QDir tmp(TempFolder());
    ASSERT_EQ(tmp.absolutePath(), QDir(own.path()).absolutePath());
    {
        TBiffStream s(true);
        for (int i = 0; i < 50; ++i)
            s.Add(0x0203).WriteZeros(14);
        EXPECT_GE(tmp.entryList(QDir::Files).size(), 2) << "handle data and index (record bytes may be unnamed)";
        EXPECT_EQ(s.GetRecord(3).Offset(), 3 * 18);
    }
    EXPECT_EQ(tmp.entryList(QDir::Files), QStringList());
    qputenv("TMPDIR", oldTmp);
}

// A string written into a record that has Room bytes left before the limit.
std::vector<ParsedRecord> stringAfter(int room, const QString &text)
{
    TBiffStream s;
    TBiffRecord sst = s.Add(biff::SST);
    sst.WriteZeros(biff::MaxRecordData - room);
    TBiffUCS(text).Flush(s);
    return parseRecords(s.ToBytes());
}

TEST(BiffUCS, HeaderAndFirstCharacterAreNeverSplit)
{
    const QString text(5000, QLatin1Char('k'));
    // Two bytes left: the 3-byte header and a character do not fit.
    auto recs = stringAfter(2, text);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].body.size(), biff::MaxRecordData - 2);
    EXPECT_EQ(recs[1].id, biff::CONTINUE);
    EXPECT_EQ(recs[1].body.left(3).toHex(), QByteArray("881300")) << "length 5000, one byte a character";
    EXPECT_EQ(recs[1].body.size(), 3 + 5000);

    // Twenty bytes left: header and 17 characters stay, the rest continues
    // behind an option byte.
    recs = stringAfter(20, text);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].body.size(), biff::MaxRecordData);
    EXPECT_EQ(recs[1].body.size(), 1 + 5000 - 17);
    EXPECT_EQ(quint8(recs[1].body[0]), 0);
}

TEST(BiffUCS, WideTextSplitsOnWholeCharacters)
{
    QString text;
    while (text.size() < 9000)
        text += QStringLiteral("日本ñ");
    auto recs = stringAfter(8, text.left(9000)); // 8 - 3 header bytes = 5: two characters, one byte spare
    ASSERT_GE(recs.size(), 3u);
    EXPECT_EQ(recs[0].body.size(), biff::MaxRecordData - 1);
    qint64 chars = 2;
    for (size_t i = 1; i < recs.size(); ++i) {
        EXPECT_EQ(recs[i].id, biff::CONTINUE);
        EXPECT_EQ(quint8(recs[i].body[0]), 1) << "two bytes a character";
        EXPECT_EQ((recs[i].body.size() - 1) % 2, 0);
        chars += (recs[i].body.size() - 1) / 2;
    }
    EXPECT_EQ(chars, 9000);
}

// The UTF-16 units of one record's part of a wide string.
QString unitsOf(const QByteArray &APart)
{
    return QString(reinterpret_cast<const QChar *>(APart.constData()), APart.size() / 2);
}

TEST(BiffUCS, CharactersOutsideTheBasicPlaneStayWholeInEachRecord)
{
    // Emoji take two UTF-16 units; the plain letters in front move every break by one unit.
    for (const QString &lead : {QString(), QStringLiteral("a"), QStringLiteral("ab")}) {
        QString text = lead;
        while (text.size() < 20000)
            text += QStringLiteral("\U0001F600\U0001F4CA");
        // 3 header bytes, then 2 to 9 bytes left in the first record.
        for (int room = 5; room <= 12; ++room) {
            SCOPED_TRACE(QStringLiteral("lead %1, room %2").arg(lead.size()).arg(room).toStdString());
            const auto recs = stringAfter(room, text);
            ASSERT_GE(recs.size(), 4u);
            // The parts of the text: after the header, in the first record or in a CONTINUE of its
            // own when it did not fit; after the option byte in every later CONTINUE.
            const bool moved = recs[0].body.size() == biff::MaxRecordData - room;
            const size_t first = moved ? 1 : 0;
            QString got;
            for (size_t i = first; i < recs.size(); ++i) {
                EXPECT_EQ(recs[i].id, i == 0 ? biff::SST : biff::CONTINUE);
                const qsizetype skip = i == first ? (moved ? 3 : biff::MaxRecordData - room + 3) : 1;
                const QString part = unitsOf(recs[i].body.mid(skip));
                ASSERT_FALSE(part.isEmpty()) << "record " << i;
                EXPECT_FALSE(part.front().isLowSurrogate()) << "record " << i << " starts inside a character";
                EXPECT_FALSE(part.back().isHighSurrogate()) << "record " << i << " ends inside a character";
                got += part;
            }
            EXPECT_EQ(got, text);
        }
    }
}

TEST(BiffUCS, EqualTextsAreEqualAndTheEmptyTextHashesToZero)
{
    EXPECT_TRUE(TBiffUCS(QStringLiteral("Año")).Equals(TBiffUCS(QStringLiteral("Año"))));
    EXPECT_FALSE(TBiffUCS(QStringLiteral("Año")).Equals(TBiffUCS(QStringLiteral("Ano"))));
    EXPECT_EQ(TBiffUCS(QString()).GetHashCode(), 0u);
    EXPECT_NE(TBiffUCS(QStringLiteral("a")).GetHashCode(), 0u);
}

} // namespace
