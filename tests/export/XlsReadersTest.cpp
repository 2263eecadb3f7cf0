// Workbooks written here and read back by outside readers (xlrd, olefile,
// msoffcrypto-tool) through tests/validate/xls/xlsdump.py.
#include "export/BiffWorkbook.h"
#include "export/XlsPackage.h"

#include "XlsTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary directory, which holds the saved workbooks and is removed with
// the fixture.
class XlsReaders : public ::testing::Test {
protected:
    // The workbook is written with a fixed title and author; cached is passed straight to
    // SaveXlsDocument.
    QString save(TBiffWorkbook &wb, const QString &name, bool cached = true)
    {
        const QString path = FDir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        TXlsSummary s;
        s.Title = QStringLiteral("Prueba");
        s.Author = QStringLiteral("Módulo Quelva");
        // The outside readers later read this author back from the file's metadata.
        SaveXlsDocument(wb, s, f, cached);
        return path;
    }
    // Saves a workbook whose first column holds the texts, and reads it back.
    QJsonObject saveTexts(const QStringList &texts, const QString &name, QString *error)
    {
        TBiffWorkbook wb;
        auto sheet = std::make_unique<TBiffSheet>(&wb);
        for (int r = 0; r < texts.size(); ++r)
            sheet->AddCell(std::make_unique<TBiffTextCell>(r, 0, 15, wb.AddString(texts[r])));
        wb.AddSheet(std::move(sheet));
        // An empty password string is not null, so the script is run without a password.
        return dumpXls(save(wb, name), QString(), error);
    }
    static QJsonArray cells(const QJsonObject &dump)
    {
        // Nothing when the readers refused the file.
        const QJsonArray sheets = dump[QStringLiteral("sheets")].toArray();
        // When the file could not be read, the dump has no sheets, and an empty array makes the
        // size assertions fail instead of indexing into nothing.
        return sheets.isEmpty() ? QJsonArray() : sheets[0].toObject()[QStringLiteral("cells")].toArray();
    }

    QTemporaryDir FDir;
};

TEST_F(XlsReaders, CollidingStringsReadBackAsThemselves)
{
    // Each of these four texts must come back as itself and not as one of the other three.
    const QStringList texts = {QStringLiteral("Cliente 7980"), QStringLiteral("Cliente 47020"),
                               QStringLiteral("Cliente 67240"), QStringLiteral("Cliente 133688")};
    QString error;
    const QJsonObject dump = saveTexts(texts, QStringLiteral("collision.xls"), &error);
    const QJsonArray got = cells(dump);
    // On a count mismatch, the script's error output is shown.
    ASSERT_EQ(got.size(), texts.size()) << error.toStdString();
    for (int r = 0; r < texts.size(); ++r)
        EXPECT_EQ(got[r].toObject()[QStringLiteral("v")].toString(), texts[r]);
    EXPECT_EQ(dump[QStringLiteral("meta")].toObject()[QStringLiteral("author")].toString(), QStringLiteral("Módulo Quelva"));
}

TEST_F(XlsReaders, LongTextsOfEmojiReadBackWhole)
{
    // Texts of 3,000 to 3,040 UTF-16 units, each emoji two of them, with zero to three
    // letters in front: the shared-string table continues in many records, and its
    // breaks fall at every place within and between the characters.
    QStringList texts;
    for (int i = 0; i < 160; ++i) {
        // i % 4 sets how many letters go in front; odd rows repeat one emoji of two units, and
        // even rows repeat an emoji plus ñ, three units. For example, row 1 is one x plus 1500
        // emoji, 3001 units in all.
        QString text = QString(i % 4, QLatin1Char('x'));
        while (text.size() < 3000 + i % 41)
            text += i % 2 ? QStringLiteral("\U0001F600") : QStringLiteral("\U0001F4CAñ");
        texts << text;
    }
    QString error;
    const QJsonArray got = cells(saveTexts(texts, QStringLiteral("emoji.xls"), &error));
    ASSERT_EQ(got.size(), texts.size()) << error.toStdString();
    for (int r = 0; r < texts.size(); ++r)
        EXPECT_EQ(got[r].toObject()[QStringLiteral("v")].toString(), texts[r]) << "row " << r;
}

TEST_F(XlsReaders, TheSamePasswordTwiceGivesTwoFilesThatBothOpen)
{
    // The raw bytes of both saved files are kept for comparison at the end.
    QByteArray workbooks[2];
    for (int i = 0; i < 2; ++i) {
        TBiffWorkbook wb;
        auto sheet = std::make_unique<TBiffSheet>(&wb);
        sheet->Name = QStringLiteral("Año");
        for (int r = 0; r < 300; ++r) {
            sheet->AddCell(std::make_unique<TBiffTextCell>(r, 0, 15, wb.AddString(QStringLiteral("Texto ñ %1").arg(r))));
            sheet->AddCell(std::make_unique<TBiffNumberCell>(r, 1, 15, r / 4.0));
        }
        wb.AddSheet(std::move(sheet));
        wb.SetPassword(QStringLiteral("Señal"));
        // The first file is saved with cached true and the second with cached false.
        const QString path = save(wb, QStringLiteral("enc%1.xls").arg(i), i == 0);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        workbooks[i] = f.readAll();

        QString error;
        const QJsonObject dump = dumpXls(path, QStringLiteral("Señal"), &error);
        EXPECT_EQ(dump[QStringLiteral("decrypt")].toString(), QStringLiteral("ok")) << error.toStdString();
        const QJsonArray got = cells(dump);
        // 300 rows of one text cell and one number cell give 600 cells; 598 is the last text and
        // 599 the last number, 299 / 4.0 = 74.75.
        ASSERT_EQ(got.size(), 600);
        EXPECT_EQ(got[598].toObject()[QStringLiteral("v")].toString(), QStringLiteral("Texto ñ 299"));
        EXPECT_EQ(got[599].toObject()[QStringLiteral("v")].toDouble(), 299 / 4.0);
        // The same password with a lower-case first letter must be refused.
        EXPECT_TRUE(dumpXls(path, QStringLiteral("señal"))[QStringLiteral("decrypt")].toString().startsWith(
            QStringLiteral("refused")));
    }
    // The same content and password must still give two different files.
    EXPECT_NE(workbooks[0], workbooks[1]);
}

} // namespace
