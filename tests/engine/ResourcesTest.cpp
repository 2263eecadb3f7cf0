/*
 * Tests the string table behind TtvxResources. GetResources() returns one shared instance holding
 * the built-in tables, and Get looks keys up regardless of case, answering with the key itself
 * when it is missing. Fresh instances take entries through AddXML, AddStrings and Add, which shows
 * how character references are decoded, how repeated keys behave and which inputs raise. The
 * shared table is also checked against the text source lists, and the prefix and caption key
 * arrays against their expected contents.
 */
#include "engine/tvxRes.h"

#include "engine/tvxXml.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Wraps the given entries in an XML declaration and a Resources root with code page 1252, so each
// test writes only its StrRes elements.
QByteArray Table(const QByteArray &entries)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Resources CodePage=\"1252\">" + entries +
           "</Resources>";
}

} // namespace

TEST(ResourcesLookup, KeysIgnoreCaseAndMissingKeysAnswerThemselves)
{
    TtvxResources *res = GetResources();
    // Two calls return the same pointer.
    EXPECT_EQ(res, GetResources());
    struct {
        const char *key;
        const char *text;
    } cases[] = {
        {"smeasures", "Resúmenes"},
        {"SMEASURES", "Resúmenes"},
        {"sGrandTotal", "Grand total"},
        {"sOther", "Other"},
        {"sCreateOthers", "Create <others>"},
        {"sDefCubeCaption", "<sin título>"},
        {"sSumPrefix", "Suma de "},
        {"sMulCaption", "Multiplicación "},
        {"sQuarter_2", "Cuatrimestre 2"},
        {"SWeekNumberPrefix", "Semana_número"},
        {"sXMLFilter", "XML file (*.xml)|*.xml"},   // the export table replaces the engine text
        {"dmSelectExample", "Seleccionar ejemplo"}, // the later of two entries
        {"sCellValueBetween", "Cell value between %f and %f"},
        {"sFuncDetPrefix", "sFuncDetPrefix"},       // not in any table
        {"NoSuchKey", "NoSuchKey"},
        {"!NoSuchKey", "NoSuchKey"},
    };
    // A missing key is answered with itself, and a leading '!' is dropped from that answer, so
    // "!NoSuchKey" gives "NoSuchKey".
    for (const auto &c : cases)
        EXPECT_EQ(res->Get(QString::fromUtf8(c.key)), QString::fromUtf8(c.text)) << c.key;
    EXPECT_EQ(ResourceStringById(8000), "Exportar Excel");
    EXPECT_EQ(res->GetAnsi("STotal"), "Total");
    EXPECT_EQ(res->CodePage(), 1252u);
    EXPECT_EQ(res->HelpFile(), "TVUser.chm");
}

TEST(ResourcesLookup, BuiltInTablesHoldTheirSourceTexts)
{
    // Every entry of the source lists is found with its text, unless a later entry
    // of the same key replaced it.
    const char *names[] = {"tvxrcStrings", "tvxrcDesgn", "tvxrcExports"};
    // Expected line counts of the three source files; empty lines are skipped when splitting.
    const int counts[] = {558, 844, 249};
    QHash<QString, QString> last;
    for (int t = 0; t < 3; ++t) {
        QFile f(QStringLiteral(QUELVA_SOURCE_DIR "/resources/texts/%1.txt").arg(names[t]));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), counts[t]) << names[t];
        for (const QString &line : lines) {
            const int eq = int(line.indexOf(u'='));
            // Each line splits at its first '='. Keys are case-folded, so a later line of the same
            // key in any case overwrites the earlier text, as the table itself keeps the later
            // one.
            last[line.left(eq).toCaseFolded()] = line.mid(eq + 1);
        }
    }
    TtvxResources *res = GetResources();
    // Every key must give exactly its last text, whichever of the three files it came from.
    for (auto it = last.cbegin(); it != last.cend(); ++it)
        EXPECT_EQ(res->Get(it.key()), it.value()) << it.key().toStdString();
}

TEST(ResourcesLookup, ExportTextsAreRealTexts)
{
    // No export text is a numbered stand-in; the password note of the Excel dialog is one.
    TtvxResources exports;
    // Only built-in table 2 goes into this fresh instance, so its count is that table's 249
    // entries alone.
    exports.AddXML(tvxBuiltInTable(2));
    const QRegularExpression standIn(QStringLiteral("^Texto \\d+ de exportaci\u00f3n$"));
    QFile source(QStringLiteral(QUELVA_SOURCE_DIR "/resources/texts/tvxrcExports.txt"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    for (const QString &line : QString::fromUtf8(source.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QString key = line.left(line.indexOf(u'='));
        EXPECT_FALSE(standIn.match(exports.Get(key)).hasMatch()) << key.toStdString();
    }
    EXPECT_EQ(exports.Count(), 249);
    EXPECT_TRUE(GetResources()->Get("9177").contains(QStringLiteral("256"))) << GetResources()->Get("9177").toStdString();
    EXPECT_EQ(GetResources()->Get("9171"), QStringLiteral("T\u00edtulo"));
}

TEST(ResourcesTable, ReferencesAreResolvedTwice)
{
    TtvxResources res;
    // Text is decoded twice: "&#38;#34;" becomes "&#34;" when the XML is parsed, then a quote in a
    // second pass, so "say &#38;#34;hi&#38;#34;" ends as say "hi". Elements other than StrRes are
    // skipped, so the count is 3.
    res.AddXML(Table("<StrRes Name=\"q\" Text=\"say &#38;#34;hi&#38;#34;\"/>"
                     "<StrRes Name=\"lt\" Text=\"Create &#60;others&#62;\"/>"
                     "<StrRes Name=\"utf\" Text=\"Día \xC3\x81rea\"/>"
                     "<Other Name=\"skipped\" Text=\"x\"/>"));
    EXPECT_EQ(res.Get("q"), "say \"hi\"");
    EXPECT_EQ(res.Get("lt"), "Create <others>");
    EXPECT_EQ(res.Get("utf"), QString::fromUtf8("Día Área"));
    EXPECT_EQ(res.Get("skipped"), "skipped");
    EXPECT_EQ(res.Count(), 3);
}

TEST(ResourcesTable, RepeatedKeyTakesTheLaterTextInItsFirstPlace)
{
    TtvxResources res;
    // "A" repeats "a" regardless of case: its text 3 replaces 1 but keeps index 0, so b stays at 1
    // and the count is 2.
    res.AddXML(Table("<StrRes Name=\"a\" Text=\"1\"/><StrRes Name=\"b\" Text=\"2\"/><StrRes Name=\"A\" Text=\"3\"/>"));
    EXPECT_EQ(res.Get("a"), "3");
    EXPECT_EQ(res.IndexOfKey("a"), 0);
    EXPECT_EQ(res.IndexOfKey("b"), 1);
    EXPECT_EQ(res.Count(), 2);
}

TEST(ResourcesTable, OtherRootsAreIgnoredAndBadInputRaises)
{
    TtvxResources res;
    // A root other than Resources adds nothing; a non-numeric CodePage raises EConvertError and
    // mismatched tags raise TtvxInvalidXMLException.
    res.AddXML("<?xml version=\"1.0\"?><Strings><StrRes Name=\"a\" Text=\"1\"/></Strings>");
    EXPECT_EQ(res.Count(), 0);
    EXPECT_THROW(res.AddXML("<?xml version=\"1.0\"?><Resources CodePage=\"x\"/>"), EConvertError);
    EXPECT_THROW(res.AddXML("<?xml version=\"1.0\"?><Resources><a></b></Resources>"), TtvxInvalidXMLException);
}

TEST(ResourcesTable, AddStringsTakesNameEqualsTextLines)
{
    TtvxResources res;
    // Only "a=1" is kept: a line with no name, a name with empty text and a line without '=' are
    // all dropped, so "b" answers with itself.
    res.AddStrings("a=1\n=2\nb=\nc");
    EXPECT_EQ(res.Count(), 1);
    EXPECT_EQ(res.Get("a"), "1");
    EXPECT_EQ(res.Get("b"), "b");
    // A leading '!' in the stored text is removed on lookup.
    res.Add("e", "!Hola");
    EXPECT_EQ(res.Get("e"), "Hola");
}

TEST(ResourcesTables, EnumerationKeysAndPrefixes)
{
    EXPECT_STREQ(tvxDatePathPrefixes[odt_DayOfWeek], "#DayOfWeeek_");
    EXPECT_STREQ(tvxDatePathPrefixes[odt_DayOfYear], "#DayOfYear_");
    EXPECT_STREQ(tvxTimePathPrefixes[ott_Millisecond], "#Millisecond_");
    // Index 0 of the date caption keys is an empty key.
    EXPECT_STREQ(tvxDatePathCaptionKeys[0], "");
    TtvxResources *res = GetResources();
    EXPECT_EQ(res->Get(tvxDatePathCaptionKeys[odt_Year]), "Año_");
    EXPECT_EQ(res->Get(tvxTimePathCaptionKeys[ott_Hour]), "Hora_");
    EXPECT_EQ(res->Get(tvxAgrFuncPrefixKeys[1]), "Suma de ");
    EXPECT_EQ(res->Get(tvxAgrFuncCaptionKeys[16]), "Calculation (detail)");
}
