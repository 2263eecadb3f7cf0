/*
 * Tests the engine's XML document and item classes. Items form a tree with attributes; the
 * document writes that tree to a stream, flat or indented, and reads it back. Save and Load wrap
 * in-memory streams, and LoadError turns a reader exception into its message. BuildSmallTree makes
 * a fixed tree whose caption needs escaping, and ExpectSameTree compares names, raw attribute text
 * and children recursively. Further tests cover malformed input, deep nesting, comments, the older
 * header form, slashes inside tags, case-insensitive attribute lookup, typed attribute values, and
 * escaping that gives back exactly the text it was given.
 */
#include "engine/tvxXml.h"

#include "platform/rtl/Stream.h"

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

QByteArray Save(const TtvxXMLDocument &doc)
{
    TMemoryStream out;
    doc.SaveToStream(out);
    return out.Bytes();
}

// Reader errors pass through as TtvxInvalidXMLException; LoadError catches them.
void Load(TtvxXMLDocument &doc, const QByteArray &bytes)
{
    TBytesStream in(bytes);
    doc.LoadFromStream(in);
}

// A cube-like tree: a root with attributes, one empty child, one child with children.
void BuildSmallTree(TtvxXMLDocument &doc)
{
    TtvxXMLItem *root = doc.Root();
    root->SetName("cube");
    root->SetProp("version", "2");
    // The caption holds a quote, an ampersand, angle brackets and a non-ASCII letter, so the
    // writer must escape some of them and keep the rest.
    root->SetProp("caption", "Ventas \"2021\" & <más>");
    // "options" is left without children or text, so it is written self-closing.
    root->Add("options");
    TtvxXMLItem *fields = root->Add("fields");
    fields->Add("field")->SetIntProp("index", 0);
    fields->Add("field")->SetFloatProp("sum", 0.1);
}

void ExpectSameTree(const TtvxXMLItem *a, const TtvxXMLItem *b)
{
    EXPECT_EQ(a->Name(), b->Name());
    // Text is the item's raw attribute text, so attribute order and spacing must match as well as
    // the values.
    EXPECT_EQ(a->Text(), b->Text());
    ASSERT_EQ(a->Count(), b->Count()) << a->Name().toStdString();
    for (int i = 0; i < a->Count(); ++i)
        ExpectSameTree(a->GetItems(i), b->GetItems(i));
}

// Returns an empty string when loading succeeds; exceptions of any other type are not caught here.
QString LoadError(const QByteArray &bytes)
{
    TtvxXMLDocument doc;
    try {
        Load(doc, bytes);
    } catch (const TtvxInvalidXMLException &e) {
        return e.Message;
    }
    return QString();
}

// This header, with standalone and CRLF, marks the current form; a header without standalone is
// read as the older form (see OlderFormTakesAttributesByteForByte).
const QByteArray Header = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n";

} // namespace

TEST(XmlDocumentWriter, FlatBytesOfASmallTree)
{
    TtvxXMLDocument doc;
    BuildSmallTree(doc);
    // Quote, ampersand and angle brackets are written as numeric references, the non-ASCII letter
    // is written as is, and no line break follows any element in flat output.
    EXPECT_EQ(Save(doc),
              Header + "<cube version=\"2\" caption=\"Ventas &#34;2021&#34; &#38; &#60;más&#62;\">"
                       "<options/><fields><field index=\"0\"/><field sum=\"0.1\"/></fields></cube>");
}

TEST(XmlDocumentWriter, IndentedBytesOfASmallTree)
{
    TtvxXMLDocument doc;
    BuildSmallTree(doc);
    doc.SetAutoIndent(true);
    // Indentation is two spaces per level, and every line, the last one included, ends in CRLF.
    EXPECT_EQ(Save(doc), Header + "<cube version=\"2\" caption=\"Ventas &#34;2021&#34; &#38; &#60;más&#62;\">\r\n"
                                  "  <options/>\r\n"
                                  "  <fields>\r\n"
                                  "    <field index=\"0\"/>\r\n"
                                  "    <field sum=\"0.1\"/>\r\n"
                                  "  </fields>\r\n"
                                  "</cube>\r\n");
}

TEST(XmlDocumentWriter, ElementTextOnlyWithoutChildren)
{
    TtvxXMLDocument doc;
    doc.Root()->SetName("a");
    doc.Root()->SetValue("x<y");
    EXPECT_EQ(Save(doc), Header + "<a>x&#60;y</a>");
    doc.Root()->Add("b");
    // Once the element has a child, its text value is no longer written.
    EXPECT_EQ(Save(doc), Header + "<a><b/></a>");
}

TEST(XmlDocumentReader, IndentedAndFlatReadBackEqual)
{
    TtvxXMLDocument doc;
    BuildSmallTree(doc);
    const QByteArray flat = Save(doc);
    doc.SetAutoIndent(true);
    const QByteArray indented = Save(doc);

    TtvxXMLDocument a, b;
    Load(a, flat);
    Load(b, indented);
    ExpectSameTree(doc.Root(), a.Root());
    ExpectSameTree(a.Root(), b.Root());
    // The lookup by "CAPTION" finds the attribute written as "caption", and the escapes read back
    // to the original text.
    EXPECT_EQ(b.Root()->GetProp("CAPTION"), "Ventas \"2021\" & <más>");
    EXPECT_FALSE(a.OldVersion());
}

TEST(XmlDocumentReader, EndTagsCompareWithoutCase)
{
    // An end tag may differ from its start tag in case only; a different name is an error.
    EXPECT_EQ(LoadError(Header + "<r><a></A></r>"), QString());
    EXPECT_EQ(LoadError(Header + "<r><a></c></r>"), "Invalid file format");
    // The stream ends after the root's last child, before its end tag.
    TtvxXMLDocument doc;
    Load(doc, Header + "<r><a/><b x=\"1\"/>");
    // Both children are read, and the missing end tag raises nothing.
    EXPECT_EQ(doc.Root()->Count(), 2);
}

TEST(XmlDocumentReader, MalformedInputRaises)
{
    const QByteArray cases[] = {
        "",                                    // no header at all
        "<root/>",                             // first tag is not the header
        Header + "<r><a x=\"1\"<b/></r>",      // "<" inside a tag
        Header + "<r><a x=\"1\"",              // the stream ends inside a tag
    };
    for (const QByteArray &c : cases)
        EXPECT_EQ(LoadError(c), "Invalid file format") << c.toStdString();
}

TEST(XmlDocumentReader, DeepNestingIsRefused)
{
    QByteArray deep = Header;
    // 100000 nested open tags are refused, while 100 unclosed nested tags load without error, just
    // as a missing end tag does.
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    EXPECT_EQ(LoadError(deep), "Invalid file format");
    QByteArray fine = Header;
    for (int i = 0; i < 100; ++i)
        fine += "<a>";
    EXPECT_EQ(LoadError(fine), QString());
}

TEST(XmlDocumentReader, ToleratesMarkAndCommentsAndEmptyElements)
{
    TtvxXMLDocument doc;
    // Extra bytes before the header, a comment containing tag-like text, CRLF and indentation
    // between elements, and a blank before "/>" are all skipped.
    Load(doc, "\xEF\xBB\xBF" + Header + "<!-- note <x> -->\r\n<r>\r\n  <a/>\r\n  <b y=\"2\" />\r\n"
                                        "  <c z=\"3\"/>\r\n</r>");
    ASSERT_EQ(doc.Root()->Count(), 3);
    EXPECT_EQ(doc.Root()->GetItems(0)->Name(), "a");
    EXPECT_EQ(doc.Root()->GetItems(1)->GetIntProp("y"), 2);
    // Attribute "z" is found by the name "Z".
    EXPECT_EQ(doc.Root()->GetItems(2)->GetIntProp("Z"), 3);
}

TEST(XmlDocumentReader, OlderFormTakesAttributesByteForByte)
{
    TtvxXMLDocument doc;
    Load(doc, "<?xml version=\"1.0\" encoding=\"utf-8\"?><r t=\"\xC3\xA9\"/>");
    // The header without standalone selects the older form, in which each byte of an attribute
    // becomes one character, so the two bytes give two characters.
    EXPECT_TRUE(doc.OldVersion());
    EXPECT_EQ(doc.Root()->GetProp("t"), QString::fromUtf8("\xC3\x83\xC2\xA9")); // "Ã©"
    Load(doc, Header + "<r t=\"\xC3\xA9\"/>");
    // With the current header, the same two bytes decode as UTF-8 into one character.
    EXPECT_FALSE(doc.OldVersion());
    EXPECT_EQ(doc.Root()->GetProp("t"), QString::fromUtf8("\xC3\xA9"));
}

TEST(XmlDocumentFile, SaveToFileReplacesAndReloads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.xml");
    TtvxXMLDocument doc;
    BuildSmallTree(doc);
    doc.SaveToFile(path);
    // The second save replaces the file written by the first, and no file with the .tmp suffix may
    // remain afterwards.
    doc.SaveToFile(path);
    EXPECT_FALSE(QFile::exists(path + ".tmp"));
    EXPECT_EQ(doc.Root()->Count(), 2); // reloaded from the file
    TtvxXMLDocument other;
    other.LoadFromFile(path);
    ExpectSameTree(doc.Root(), other.Root());
}

TEST(XmlItemAttributes, SearchAndReplaceWithoutCase)
{
    TtvxXMLItem item;
    item.SetProp("Caption", "a<b");
    // The stored attribute text keeps the escape; GetProp unescapes it, and it finds the name
    // without regard to case.
    EXPECT_EQ(item.Text(), "Caption=\"a&#60;b\"");
    EXPECT_EQ(item.GetProp("CAPTION"), "a<b");

    TtvxXMLItem xy;
    xy.SetProp("X", "1");
    xy.SetProp("Y", "2");
    xy.SetProp("x", "3");
    // Setting "x" replaces "X" where it stood, taking the new spelling, and leaves "Y" after it.
    EXPECT_EQ(xy.Text(), "x=\"3\" Y=\"2\"");
    EXPECT_TRUE(xy.PropExists("y"));
    EXPECT_FALSE(xy.PropExists("z"));
    EXPECT_EQ(xy.GetProp("z"), QString());
    xy.DeleteProp("X");
    // Deleting by the name "X" also removes the blank that separated it from "Y".
    EXPECT_EQ(xy.Text(), "Y=\"2\"");

    // A name inside another attribute's name or value is not a match.
    TtvxXMLItem nested;
    nested.SetText("AX=\"1\" B=\"X=&#34;\" X=\"2\"");
    // Here "AX" contains X, and B's value contains an escaped "X="; only the standalone X
    // attribute matches, so the result is 2.
    EXPECT_EQ(nested.GetIntProp("x"), 2);
}

TEST(XmlItemAttributes, TypedValues)
{
    TtvxXMLItem item;
    item.SetBoolProp("b", true);
    // True is written as "-1".
    EXPECT_EQ(item.GetProp("b"), "-1");
    struct {
        const char *text;
        bool value;
    } bools[] = {{"1", true}, {"-1", true}, {"TRUE", true}, {"2", true},
                 {"0", false}, {"False", false}, {"yes", false}, {"", false}};
    for (auto &c : bools) {
        item.SetProp("b", c.text);
        EXPECT_EQ(item.GetBoolProp("b"), c.value) << c.text;
    }
    struct {
        const char *text;
        int value;
    } ints[] = {{" -12", -12}, {"$1F", 31}, {"0x10", 16}, {"x10", 16}, {"12abc", 12}, {"abc", 0}};
    for (auto &c : ints) {
        item.SetProp("i", c.text);
        EXPECT_EQ(item.GetIntProp("i"), c.value) << c.text;
    }
    EXPECT_EQ(item.GetIntProp("missing"), 0);
    item.SetProp("f", "1,5");
    // A comma is not taken as a decimal separator, so "1,5" reads as 0.0.
    EXPECT_EQ(item.GetFloatProp("f"), 0.0);
}

TEST(XmlItemAttributes, FloatsReadBackExactly)
{
    struct {
        double value;
        const char *text;
    } cases[] = {{0.5, "0.5"}, {0.1, "0.1"}, {1E-5, "1E-5"}, {0.0001, "0.0001"}, {-2.25, "-2.25"},
                 {1234567.0, "1234567"}, {1E20, "1E20"}, {0.0, "0"}};
    TtvxXMLItem item;
    for (auto &c : cases) {
        item.SetFloatProp("v", c.value);
        EXPECT_EQ(item.GetProp("v"), c.text);
        EXPECT_EQ(item.GetFloatProp("v"), c.value);
    }
    // These values, including the largest double and the smallest subnormal, must read back bit
    // for bit.
    const double hard[] = {1.0 / 3, 0.1 + 0.2, 2.0 / 3 * 1E-7, 123456789.123456789, 1.7976931348623157E308, 4.9E-324};
    for (double v : hard) {
        item.SetFloatProp("v", v);
        EXPECT_EQ(item.GetFloatProp("v"), v) << item.GetProp("v").toStdString();
    }
}

TEST(XmlItemAttributes, FloatsThatAreNoFiniteNumbersReadAsInvalid)
{
    TtvxXMLItem item;
    for (const char *text : {"INF", "-INF", "+INF", "inf", "NAN", "NaN", "-nan", "1e400", "-1E309", "Infinity"}) {
        item.SetProp("f", text);
        EXPECT_EQ(item.GetFloatProp("f"), 0.0) << text;
        double v = 7;
        // On failure tvxXMLToFloat returns false and leaves its output untouched, so v stays 7;
        // 1e400 fails because it exceeds the double range.
        EXPECT_FALSE(tvxXMLToFloat(QString::fromLatin1(text), v)) << text;
        EXPECT_EQ(v, 7.0) << text;
    }
    // What the writer gives such values is still known to the readers that need it.
    const double nonFinite[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                std::nan("")};
    for (double v : nonFinite) {
        item.SetFloatProp("f", v);
        EXPECT_EQ(item.GetFloatProp("f"), 0.0) << item.GetProp("f").toStdString();
        double back = 0;
        ASSERT_TRUE(tvxXMLToNonFinite(item.GetProp("f"), back));
        // NaN is checked with isnan because NaN never equals itself.
        EXPECT_TRUE(std::isnan(v) ? std::isnan(back) : back == v);
    }
}

TEST(XmlItemAttributes, DatesKeepTheirMilliseconds)
{
    const double day = QDate(1899, 12, 30).daysTo(QDate(2021, 6, 24));
    // The whole part counts days from day zero, as QDate::daysTo does; the fraction is
    // milliseconds over 86400000 per day, and 13:05:09.007 is 47,109,007 ms.
    const double withTime = day + (13 * 3600000.0 + 5 * 60000.0 + 9 * 1000.0 + 7) / 86400000.0;
    TtvxXMLItem item;
    item.SetDateProp("d", withTime);
    EXPECT_EQ(item.GetProp("d"), "24.06.2021 13:05:09:007");
    EXPECT_EQ(item.GetDateProp("d"), withTime);
    item.SetDateProp("d", day);
    // A whole day is written with no time part.
    EXPECT_EQ(item.GetProp("d"), "24.06.2021");
    EXPECT_EQ(item.GetDateProp("d"), day);
    item.SetDateProp("d", -1.25); // 29.12.1899 06:00
    EXPECT_EQ(item.GetProp("d"), "29.12.1899 06:00:00:000");
    EXPECT_EQ(item.GetDateProp("d"), -1.25);
    // Empty text, an impossible day of the month, slashes and hour 25 all read as 0.0.
    for (const char *bad : {"", "31.02.2021", "24/06/2021", "24.06.2021 25:00", "x"}) {
        item.SetProp("d", bad);
        EXPECT_EQ(item.GetDateProp("d"), 0.0) << bad;
    }
}

TEST(XmlItemTree, ChildrenAndOwnership)
{
    TtvxXMLItem root;
    TtvxXMLItem *a = root.Add("a");
    TtvxXMLItem *b = root.Add("b");
    // Find ignores case and returns -1 when no child has the name.
    EXPECT_EQ(root.Find("B"), 1);
    EXPECT_EQ(root.Find("c"), -1);
    // FindItem creates and appends a missing child, which is why Count becomes 3.
    TtvxXMLItem *options = root.FindItem("options");
    EXPECT_EQ(root.Count(), 3);
    EXPECT_EQ(options->Name(), "options");
    EXPECT_EQ(options->Root(), &root);
    b->AddItem(a); // moves a under b
    EXPECT_EQ(root.Count(), 2);
    EXPECT_EQ(a->Parent(), b);
    // InsertItem also takes a away from b, so b is left empty.
    root.InsertItem(0, a);
    EXPECT_EQ(root.IndexOf(a), 0);
    EXPECT_EQ(b->Count(), 0);
    delete options; // leaves its parent
    EXPECT_EQ(root.Count(), 2);
    // An index past the end throws EListError.
    EXPECT_THROW(root.GetItems(2), EListError);
}

TEST(XmlText, Escaping)
{
    // Every ampersand is escaped, even one that starts entity-like text, so reading gives back
    // exactly what was written.
    EXPECT_EQ(StrToXML("say &quot;hi&quot;"), "say &#38;quot;hi&#38;quot;");
    EXPECT_EQ(StrToXML("a\r\nb"), "a&#13;&#10;b");
    EXPECT_EQ(StrToXML(QString::fromUtf8("€ <&>")), QString::fromUtf8("€ &#60;&#38;&#62;"));
    // &amp; and &lt; are decoded, &apos; is left as is, and &amp;lt; is decoded only once, to
    // &lt;.
    EXPECT_EQ(XMLToStr("&#65;&amp;&lt;"), "A&<");
    EXPECT_EQ(XMLToStr("&apos;"), "&apos;");
    EXPECT_EQ(XMLToStr("&amp;lt;"), "&lt;");
    // Hex references take "x" or "$", and code points beyond 16 bits are decoded.
    EXPECT_EQ(XMLToStr("&#x41;&#$42;&#128512;"), QString("AB") + QString::fromUtf8("😀"));
    // A reference without its semicolon and a trailing ampersand are kept as written, and named
    // entities match only in lower case.
    EXPECT_EQ(XMLToStr("a&#65 b&"), "a&#65 b&");
    EXPECT_EQ(XMLToStr("&QUOT;"), "&QUOT;");
    // A numeric reference with no valid digits throws EConvertError.
    EXPECT_THROW(XMLToStr("&#zz;"), EConvertError);
}

TEST(XmlText, IntegersAreReadOverTheWhole64Bits)
{
    struct {
        const char *text;
        qint64 value;
        bool complete;
    } cases[] = {{"10995116277770", 10995116277770, true},
                 {"9223372036854775807", std::numeric_limits<qint64>::max(), true},
                 {"-9223372036854775808", std::numeric_limits<qint64>::min(), true},
                 {"-10995116277770", -10995116277770, true},
                 {"$FFFFFFFFFFFFFFFF", -1, true},
                 {"92233720368547758070", std::numeric_limits<qint64>::max(), false}, // stops before it overflows
                 {"12abc", 12, false}};
    // The whole 64-bit range is read, "$" hex wraps to the two's complement value, and on overflow
    // reading stops with the value read so far and complete set to false.
    for (auto &c : cases) {
        bool complete = false;
        EXPECT_EQ(tvxParseInt(QString::fromLatin1(c.text), complete), c.value) << c.text;
        EXPECT_EQ(complete, c.complete) << c.text;
    }
}

TEST(XmlText, EveryTextComesBackAsItWentIn)
{
    for (const QString &text : {QStringLiteral("a &quot;b&quot;"), QStringLiteral("&quot;"), QStringLiteral("&amp;lt;"),
                                QStringLiteral("&#34; & &#38;"), QStringLiteral("\"x\" <y>\r\n&"), QString()}) {
        // Each text must survive both direct escaping and a save and reload as a document
        // attribute, the empty text included.
        EXPECT_EQ(XMLToStr(StrToXML(text)), text) << text.toStdString();
        TtvxXMLDocument doc;
        doc.Root()->SetName(QStringLiteral("f"));
        doc.Root()->SetProp(QStringLiteral("caption"), text);
        TMemoryStream m;
        doc.SaveToStream(m);
        m.SetPosition(0);
        TtvxXMLDocument back;
        back.LoadFromStream(m);
        EXPECT_EQ(back.Root()->GetProp(QStringLiteral("caption")), text) << text.toStdString();
    }
    // What earlier writers made of a quote or of "&quot;" reads as it always did.
    EXPECT_EQ(XMLToStr("a &#34;b&#34;"), "a \"b\"");
}

TEST(XmlDocumentReader, IndentedOutputIsAFixedPoint)
{
    // What xmlcat does: read any engine XML, write it indented; doing it again changes nothing.
    const QByteArray input = Header + "<cube  version=\"2\" a=\"x&#10;y\"><!-- c --><f n=\"1\" />\r\n<g/>"
                                      "<h>text</h><i x=\"1\"></I></cube>";
    TtvxXMLDocument doc;
    doc.SetAutoIndent(true);
    Load(doc, input);
    const QByteArray once = Save(doc);
    Load(doc, once);
    EXPECT_EQ(Save(doc), once);
    // The double blank collapses to one, the comment and the text of h are dropped, " />" is kept
    // as written, the end tag "</I>" is accepted, and the second save matches the first byte for
    // byte.
    EXPECT_EQ(once, Header + "<cube version=\"2\" a=\"x&#10;y\">\r\n  <f n=\"1\" />\r\n  <g/>\r\n  <h/>\r\n"
                             "  <i x=\"1\"/>\r\n</cube>\r\n");
}

TEST(XmlDocumentReader, ManyCommentsInARow)
{
    QByteArray input = Header;
    // All 200000 empty comments before the root must be skipped for the root to be read.
    for (int i = 0; i < 200000; ++i)
        input += "<!---->";
    input += "<r/>";
    TtvxXMLDocument doc;
    Load(doc, input);
    EXPECT_EQ(doc.Root()->Name(), "r");
}

TEST(XmlDocumentReader, WhatItReadsIsWrittenBackToTheSameTree)
{
    const QByteArray cases[] = {
        Header + "<s><e /  ><F>",                          // blanks after a slash that ends no tag
        Header + "<s><e a=\"1\"   ><f/></e></s>",          // blanks before the end of a start tag
        Header + "<s   a=\"1\"><e  /></s>",                 // blanks before the attribute text
        Header + "<s a=\"1\" ld=\"0\" ld=\"0\"><e/></s>",   // the unload marker twice
        Header + "<s a=\"1\" ld=\"0 ld=\"0\"\"><e/></s>",   // a marker that removal uncovers
        Header + "<s a=\"1\"  ld=\"0\"><e/></s>",           // blanks the marker leaves behind
        Header + "<s><a/ x><b/></a/></s>",                  // a name ending in a slash, with children
        Header + "<s><\xC3\xA9 x=\"\xC3\xA9\"/></s>",      // a name beyond ASCII
        "<?xml version=\"1.0\"?><s><\xE9 x=\"\xE9\"/></s>", // the same in the older form
    };
    for (const QByteArray &c : cases)
        for (bool indent : {false, true}) {
            TtvxXMLDocument doc, again;
            Load(doc, c);
            doc.SetAutoIndent(indent);
            const QByteArray written = Save(doc);
            // The written bytes must load without error before the two trees are compared.
            ASSERT_EQ(LoadError(written), QString()) << c.toStdString() << " wrote " << written.toStdString();
            Load(again, written);
            ExpectSameTree(doc.Root(), again.Root());
        }
}

TEST(XmlDocumentReader, ASlashEndsOnlyTheWholeTag)
{
    TtvxXMLDocument doc;
    // A slash followed only by blanks ends "e" as an empty element with no attributes; in "<h/
    // a=...>" the slash does not end the tag, so the name is "h/" and it holds the child i.
    Load(doc, Header + "<s><e /  ><g a=\"1\" /><h/ a=\"2\"><i/></h/></s>");
    ASSERT_EQ(doc.Root()->Count(), 3);
    EXPECT_EQ(doc.Root()->GetItems(0)->Count(), 0);
    EXPECT_EQ(doc.Root()->GetItems(0)->Text(), QString());
    EXPECT_EQ(doc.Root()->GetItems(1)->GetIntProp("a"), 1);
    EXPECT_EQ(doc.Root()->GetItems(2)->Name(), "h/");
    EXPECT_EQ(doc.Root()->GetItems(2)->Count(), 1);
}
