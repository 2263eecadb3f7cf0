// The upload file's lines, the load statement and the checks of the names
// that go into it.
#include "app/CloudFile.h"

#include "platform/data/MemDataSet.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

#include "CloudTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// One column of each kind, the value of the first row and what the file holds for it.
struct TValueCase {
    // The column's kind, and not the value alone, picks the written form of a null: the zero date
    // for ftDate, nothing for ftString, and \N for the integer, float and wide string kinds.
    TFieldType type;
    Variant value;
    const char *written; // Windows-1252 bytes
};

// Each case becomes a data set with one column V and one record, and that record's line must match
// the bytes exactly. A time alone is written on the day 1899-12-30, which is also the day a null
// date gives. An apostrophe is dropped from a value. A semicolon or backslash gets a backslash
// before it, and CR and LF become the two-character texts \r and \n.
TEST(CloudFile, WritesEachKindOfValue)
{
    const TValueCase cases[] = {
        {ftDate, Variant::FromDateTime(EncodeDate(2024, 1, 5)), "2024-01-05 00:00:00"},
        {ftDateTime, Variant::FromDateTime(EncodeDateTime(2024, 12, 31, 23, 59, 58, 0)), "2024-12-31 23:59:58"},
        {ftTime, Variant::FromDateTime(EncodeTime(7, 8, 9, 0)), "1899-12-30 07:08:09"},
        {ftDate, Variant::Null(), "1899-12-30 00:00:00"},
        {ftString, Variant(QStringLiteral("O'Brien")), "OBrien"},
        {ftString, Variant::Null(), ""},
        {ftString, Variant(QStringLiteral("Cañón")), "Ca\xf1\xf3n"},
        // Field and line ends in a value, and the escape itself, are escaped.
        {ftString, Variant(QStringLiteral("a;b\\c\r\nd")), "a\\;b\\\\c\\r\\nd"},
        {ftInteger, Variant(qint32(-42)), "-42"},
        {ftInteger, Variant::Null(), "\\N"},
        {ftFloat, Variant(1234.5), "1234.5"},
        {ftFloat, Variant::Null(), "\\N"},
        {ftBCD, Variant(StrToBcd(QStringLiteral("12.34"))), "12.34"},
        {ftWideString, Variant(QStringLiteral("l'été;")), "l\xe9t\xe9\\;"},
        {ftWideString, Variant::Null(), "\\N"},
    };
    // A locale with a decimal comma changes nothing: the server reads ".".
    TFormatSettings &settings = FormatSettings();
    // Kept so the shared settings can be restored after the loop; the checks inside are EXPECTs,
    // so a failing case still reaches the restore.
    const TFormatSettings saved = settings;
    settings.DecimalSeparator = u',';
    FormatSettingsChanged();
    for (const TValueCase &c : cases) {
        TMemDataSet query;
        query.AddField(QStringLiteral("V"), c.type);
        query.AppendRecord({c.value});
        query.Open();
        EXPECT_EQ(CloudFileLine(query), QByteArray(c.written)) << c.written;
    }
    settings = saved;
    FormatSettingsChanged();
}

TEST(CloudFile, SeparatesColumnsBySemicolons)
{
    TMemDataSet query;
    query.AddField(QStringLiteral("FOLIO"), ftString);
    query.AddField(QStringLiteral("IMPORTE"), ftFloat);
    query.AddField(QStringLiteral("FECHA"), ftDate);
    query.AppendRecord({Variant(QStringLiteral("A1")), Variant::Null(), Variant::FromDateTime(EncodeDate(2025, 2, 3))});
    query.Open();
    // Columns are joined by ';' with none after the last and no line end, and a null float between
    // them still shows as \N.
    EXPECT_EQ(CloudFileLine(query), QByteArray("A1;\\N;2025-02-03 00:00:00"));
}

TEST(CloudFile, LoadStatementQuotesTheNames)
{
    // The path goes between single quotes as given, and each name goes between backticks with an
    // inner backtick doubled, so A`B becomes `A``B`. Each clause ends in CR LF, while the line end
    // in LINES TERMINATED BY is the escaped text \r\n for the server to read.
    EXPECT_EQ(CloudLoadStatement(QStringLiteral("/q/it\\'s/QVX_K1_DOCTOS_CCSYSDBA.txt"), QStringLiteral("QVX_K1_DOCTOS_CC"),
                                 {QStringLiteral("FECHA"), QStringLiteral("FOLIO"), QStringLiteral("A`B")}),
              QStringLiteral("LOAD DATA LOCAL INFILE '/q/it\\'s/QVX_K1_DOCTOS_CCSYSDBA.txt' \r\n"
                             "REPLACE \r\n"
                             "INTO TABLE `QVX_K1_DOCTOS_CC` \r\n"
                             "FIELDS TERMINATED BY ';' \r\n"
                             "LINES TERMINATED BY '\\r\\n' \r\n"
                             "(`FECHA`,`FOLIO`,`A``B`)"));
}

TEST(CloudFile, CompanyKeys)
{
    // The cases bound a valid key to 1 to 40 ASCII letters, digits and underscores: 40 a's pass
    // and 41 fail, and an empty key, a hyphen, a space, a backtick or ñ is refused.
    const struct {
        QString key;
        bool valid;
    } cases[] = {
        {QStringLiteral("K1"), true},
        {QStringLiteral("Mi_Empresa_2"), true},
        {QString(40, QLatin1Char('a')), true},
        {QString(41, QLatin1Char('a')), false},
        {QString(), false},
        {QStringLiteral("K-1"), false},
        {QStringLiteral("K1` ; DROP TABLE x"), false},
        {QStringLiteral("Año"), false},
        {QStringLiteral("K 1"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidCloudCompanyKey(c.key), c.valid) << c.key.toStdString();
}

// The upload file lies in a folder of the user's alone, is readable by him
// only, and goes with its folder.
TEST(CloudFile, TheUploadFileIsPrivateAndGoes)
{
    const TPrivateTemp temp;
    QString folder, path;
    {
        // The given name holds slashes, and the file name replaces each with an underscore, so
        // ../../fuera/ stays inside the private folder as .._.._fuera_.
        const TCloudUploadFile upload(QStringLiteral("QVX_K1_DOCTOS_CC../../fuera/SYSDBA.txt"));
        path = upload.Path();
        folder = QFileInfo(path).absolutePath();
        // The folder sits directly inside the temporary area, one level below it.
        EXPECT_EQ(QFileInfo(folder).absolutePath(), QDir(temp.Path()).absolutePath()) << path.toStdString();
        EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("QVX_K1_DOCTOS_CC.._.._fuera_SYSDBA.txt"));
        QFile file;
        upload.Open(file);
        file.write("x\r\n");
        file.close();
        // These are all the group and other bits: neither the folder nor the file may carry any of
        // them, while the owner can still read the file.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        EXPECT_FALSE(QFileInfo(folder).permissions() & others);
        EXPECT_FALSE(QFileInfo(path).permissions() & others);
        EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::ReadOwner);
    }
    // Leaving the block destroys the upload object, which must take the file and its folder away
    // and leave the temporary area empty.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(temp.Entries().isEmpty()) << temp.Entries().join(' ').toStdString();
}

} // namespace
