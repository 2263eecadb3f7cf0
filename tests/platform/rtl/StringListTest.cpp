/*
 * Exercises TStringList: locale-aware sorting with search that ignores case, duplicate modes of
 * sorted lists, conversion to and from line text and comma text, name=value pairs, positional
 * edits and their index errors, change events with nested updates, ownership of attached objects,
 * assignment, and loading and saving as UTF-8. Cases that depend on collation use a fixture that
 * sets Spanish (Mexico) as the default QLocale in SetUp and restores the saved default in
 * TearDown. Tracked raises a shared counter in its destructor, so a case can see exactly when an
 * owning list deletes an object.
 */
#include "platform/rtl/StringList.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Turns a list into a QStringList so gtest can compare the whole contents at once.
QStringList items(const TStrings &list)
{
    return list.ToStringList();
}

// The user's locale decides the collation; pin one for the test.
class StringListLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current default must be saved before it is replaced, so TearDown can restore it for
        // later cases.
        saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    }
    void TearDown() override { QLocale::setDefault(saved); }
    QLocale saved;
};

// Lets a case count how many attached objects have been destroyed.
struct Tracked : TObject {
    explicit Tracked(int *deaths) : deaths(deaths) {}
    ~Tracked() override { ++*deaths; }
    int *deaths;
};

} // namespace

TEST_F(StringListLocale, SortsWithTheLocaleAndFindsWithoutCase)
{
    TStringList list;
    list.AddStrings(QStringList{"ñu", "Oso", "nube", "árbol", "Zeta", "avión", "Nada"});
    // Setting Sorted on a filled list reorders it by the locale. Accented and case variants stay
    // with their letter, so "árbol" comes first and "ñu" sits between "nube" and "Oso".
    list.SetSorted(true);
    EXPECT_EQ(items(list), (QStringList{"árbol", "avión", "Nada", "nube", "ñu", "Oso", "Zeta"}));

    // Each row gives a key, whether Find succeeds, and the index it reports. On a miss, the index
    // is where the key would be inserted: "mango" goes to 2 and "zz" to 7, past the end. "ARBOL"
    // misses because case is ignored but the accent is not.
    const struct {
        QString key;
        bool found;
        int index;
    } cases[] = {
        {"NUBE", true, 3}, {"ÑU", true, 4}, {"árbol", true, 0}, {"ARBOL", false, 0},
        {"mango", false, 2}, {"zz", false, 7}, {"", false, 0},
    };
    for (const auto &c : cases) {
        int index = -1;
        EXPECT_EQ(list.Find(c.key, index), c.found) << c.key.toStdString();
        EXPECT_EQ(index, c.index) << c.key.toStdString();
        // IndexOf gives the same index as Find on a hit and -1 on a miss.
        EXPECT_EQ(list.IndexOf(c.key), c.found ? c.index : -1) << c.key.toStdString();
    }
    // A sorted list keeps its order on add and refuses positional changes.
    EXPECT_EQ(list.Add("Mango"), 2);
    EXPECT_THROW(list.Insert(0, "x"), EListError);
    EXPECT_THROW(list.SetStrings(0, "x"), EListError);
}

TEST_F(StringListLocale, CaseSensitiveListsTellCaseApart)
{
    TStringList list;
    list.SetCaseSensitive(true);
    list.SetSorted(true);
    list.Add("b");
    list.Add("B");
    list.Add("a");
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.IndexOf("B"), list.IndexOf("b") + 1); // lower case first in this collation
    // Turning case sensitivity off keeps all three entries, even though "b" and "B" now compare
    // equal.
    list.SetCaseSensitive(false);
    EXPECT_EQ(list.Count(), 3);
    int index;
    // Without case, "A" matches the "a" at 0.
    EXPECT_TRUE(list.Find("A", index));
    EXPECT_EQ(index, 0);
}

TEST(StringList, DuplicatesModesOfASortedList)
{
    // "UNO" equals "uno" in a list that ignores case. dupIgnore drops it (count 2), dupAccept
    // keeps it (count 3), and dupError raises and leaves 2.
    const struct {
        TDuplicates mode;
        int count;
        bool raises;
    } cases[] = {{dupIgnore, 2, false}, {dupAccept, 3, false}, {dupError, 2, true}};
    for (const auto &c : cases) {
        TStringList list;
        list.SetSorted(true);
        list.SetDuplicates(c.mode);
        list.Add("uno");
        list.Add("dos");
        if (c.raises) {
            try {
                list.Add("UNO");
                ADD_FAILURE();
            } catch (const EListError &e) {
                EXPECT_EQ(e.Message, "String list does not allow duplicates");
            }
        } else {
            // Both modes return 1, the sorted place of "uno" after "dos".
            EXPECT_EQ(list.Add("UNO"), 1);
        }
        EXPECT_EQ(list.Count(), c.count) << c.mode;
    }
    // Unsorted lists accept duplicates whatever the mode.
    TStringList plain;
    plain.SetDuplicates(dupError);
    plain.Add("a");
    EXPECT_NO_THROW(plain.Add("a"));
}

TEST(StringList, DupAcceptFindsTheFirstOfEqualStrings)
{
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(dupAccept);
    // "b", "b" and "B" are equal when case is ignored. Find must report the first of them, at 1
    // after "a".
    for (const char *s : {"b", "a", "b", "c", "B"})
        list.Add(s);
    int index = -1;
    EXPECT_TRUE(list.Find("b", index));
    EXPECT_EQ(index, 1);
}

TEST(StringList, TextSplitsAtEveryKindOfLineBreak)
{
    // Lines break at CRLF, LF or a lone CR. A trailing break adds no empty line, "\n\r" counts as
    // two breaks, and spaces and tabs are kept.
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\n", {""}},
        {" x \t", {" x \t"}},
    };
    for (const auto &c : cases) {
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(items(list), c.lines) << c.text.toStdString();
    }
    TStringList list;
    list.AddStrings(QStringList{"uno", "", "tres"});
    // Text joins lines with CRLF and also ends with one.
    EXPECT_EQ(list.Text(), "uno\r\n\r\ntres\r\n");
}

TEST(StringList, CommaTextQuotesWhatNeedsIt)
{
    // Items holding a space, a comma or a quote are quoted, with inner quotes doubled. A lone
    // empty item is written as "" so it differs from an empty list, but an empty last item after a
    // comma needs no quotes. Each row is also parsed back.
    const struct {
        QStringList lines;
        QString text;
    } cases[] = {
        {{"a", "b c", "d,e", "say \"hi\""}, "a,\"b c\",\"d,e\",\"say \"\"hi\"\"\""},
        {{""}, "\"\""},
        {{}, ""},
        {{"x", ""}, "x,"},
    };
    for (const auto &c : cases) {
        TStringList list;
        list.AddStrings(c.lines);
        EXPECT_EQ(list.CommaText(), c.text);
        TStringList back;
        back.SetCommaText(c.text);
        EXPECT_EQ(items(back), c.lines) << c.text.toStdString();
    }
    TStringList spaced;
    spaced.SetCommaText(" a b , c ");
    // Unquoted text is split at spaces as well as commas, and the pieces are trimmed.
    EXPECT_EQ(items(spaced), (QStringList{"a", "b", "c"}));
}

TEST(StringList, NamesAndValues)
{
    TStringList list;
    // A line without '=' has an empty name, and "Empty=" has a name with an empty value.
    list.SetText("Server=localhost\r\nPort=3050\r\nplain\r\nEmpty=");
    // Names are matched without regard to case.
    EXPECT_EQ(list.Values("server"), "localhost");
    EXPECT_EQ(list.Values("PORT"), "3050");
    EXPECT_EQ(list.Values("plain"), "");
    EXPECT_EQ(list.IndexOfName("empty"), 3);
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.Names(1), "Port");
    // Setting a value replaces it in place, appends a new pair when the name is missing, and
    // removes the pair when the value is empty.
    list.SetValues("Port", "3051");
    list.SetValues("User", "sysdba");
    list.SetValues("Server", "");
    EXPECT_EQ(items(list), (QStringList{"Port=3051", "plain", "Empty=", "User=sysdba"}));
}

TEST(StringList, EditsAndIndexErrors)
{
    TStringList list;
    list.AddStrings(QStringList{"a", "b", "c", "d"});
    // Move takes "a" out of 0 and puts it at 3.
    list.Move(0, 3);
    EXPECT_EQ(items(list), (QStringList{"b", "c", "d", "a"}));
    list.Exchange(0, 3);
    EXPECT_EQ(items(list), (QStringList{"a", "c", "d", "b"}));
    list.Delete(1);
    // Insert at Count appends.
    list.Insert(3, "e");
    EXPECT_EQ(items(list), (QStringList{"a", "d", "b", "e"}));
    // Both -1 and 4, which equals Count, are out of range, and the message carries the index.
    const int bad[] = {-1, 4};
    for (int i : bad) {
        try {
            list.Strings(i);
            ADD_FAILURE();
        } catch (const EListError &e) {
            EXPECT_EQ(e.Message, QStringLiteral("List index out of bounds (%1)").arg(i));
        }
    }
    // Insert accepts up to Count (4), so 5 is out, while Delete and Move stop at Count-1.
    EXPECT_THROW(list.Insert(5, "x"), EListError);
    EXPECT_THROW(list.Delete(4), EListError);
    EXPECT_THROW(list.Move(0, 4), EListError);
    // The failed edits left the list as it was.
    EXPECT_EQ(list.Count(), 4);
}

TEST(StringList, ChangeEventsAndUpdates)
{
    TStringList list;
    int changes = 0, changing = 0;
    // Each edit fires OnChanging before it and OnChange after it, with the list as sender.
    list.OnChange = [&](TStrings *sender) {
        EXPECT_EQ(sender, &list);
        ++changes;
    };
    list.OnChanging = [&](TStrings *) { ++changing; };
    list.Add("a");
    list.Add("b");
    list.Delete(0);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(changing, 3);

    changes = 0;
    // Updates nest: changes are held until the outermost EndUpdate, which reports them once.
    list.BeginUpdate();
    list.BeginUpdate();
    for (int i = 0; i < 10; ++i)
        list.Add(QString::number(i));
    list.EndUpdate();
    EXPECT_EQ(changes, 0);
    list.EndUpdate();
    EXPECT_EQ(changes, 1);

    changes = 0;
    // Replacing the whole text counts as a single change.
    list.SetText("x\ny\nz");
    EXPECT_EQ(changes, 1);
    list.Clear();
    list.Clear(); // already empty: no change
    EXPECT_EQ(changes, 2);
}

TEST(StringList, ObjectsTravelWithTheirStrings)
{
    int deaths = 0;
    {
        // true makes the list own the objects attached to its strings.
        TStringList list(true);
        list.AddObject("b", new Tracked(&deaths));
        auto *a = new Tracked(&deaths);
        list.AddObject("a", a);
        // Sorting moves each object along with its string, so "a" and its object go to 0.
        list.SetSorted(true);
        EXPECT_EQ(list.Objects(0), a);
        EXPECT_EQ(list.IndexOfObject(a), 0);
        // Deleting "b" deletes its object as well.
        list.Delete(1);
        EXPECT_EQ(deaths, 1);
    }
    // Destroying the list deletes the object it still holds.
    EXPECT_EQ(deaths, 2);

    {
        // Clearing a slot takes the object out of an owning list.
        TStringList list(true);
        Tracked taken(&deaths);
        list.AddObject("t", &taken);
        // "taken" lives on the stack, and detaching it stops Delete from destroying it, so the
        // count stays 2.
        list.SetObjects(0, nullptr);
        list.Delete(0);
        EXPECT_EQ(deaths, 2);
    }

    TStringList linked;
    Tracked kept(&deaths);
    linked.AddObject("k", &kept);
    TStringList copy;
    // Assign copies the object pointers, so both lists point to the same object.
    copy.Assign(&linked);
    EXPECT_EQ(copy.Objects(0), &kept);
}

TEST(StringList, AssignFromSomethingElseRaises)
{
    TStringList list;
    TPersistent other;
    try {
        list.Assign(&other);
        ADD_FAILURE();
    } catch (const EAssignError &e) {
        // The message names the source class and the target class.
        EXPECT_EQ(e.Message, "Cannot assign a TPersistent to a TStringList");
    }
}

TEST(StringList, StreamsUtf8)
{
    TStringList list;
    list.AddStrings(QStringList{"año", "€"});
    TMemoryStream s;
    list.SaveToStream(s);
    // Each line is written as UTF-8 followed by CRLF, with no byte order mark.
    EXPECT_EQ(s.Bytes(), QByteArray("a\xC3\xB1o\r\n\xE2\x82\xAC\r\n"));

    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"\xEF\xBB\xBFuno\ndos", {"uno", "dos"}},
        {"a\xC3\xB1o\r\n", {"año"}},
        {"a\xF1o\r\n\x80 5", {"año", "€ 5"}}, // older files: Windows-1252
    };
    for (const auto &c : cases) {
        TBytesStream in(c.bytes);
        TStringList back;
        back.LoadFromStream(in);
        EXPECT_EQ(items(back), c.lines);
    }
}
