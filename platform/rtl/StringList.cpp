/*
 * Implements the string lists: collated comparison, the generic TStrings operations built on the
 * virtual Strings, Objects, Insert, Delete and SetObjects calls, and TStringList, which keeps
 * string and object pairs in a vector. Batches of changes are wrapped in BeginUpdate and
 * EndUpdate, whose count makes nested batches call SetUpdateState once on entry and once on exit;
 * TStringList turns these into its OnChanging and OnChange events. A sorted TStringList inserts
 * where Find says and refuses positional edits, and an owning list deletes the objects of the
 * lines it removes.
 */
#include "platform/rtl/StringList.h"

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"

#include <QCollator>
#include <QLocale>
#include <QStringDecoder>
#include <utility>

// --- collation ---

namespace {

// One collator per thread and case mode, rebuilt when the default locale
// changes; building one per comparison would dominate sorting.
const QCollator &collator(bool caseSensitive)
{
    struct Cache {
        QLocale locale;
        QCollator collator;
        bool valid = false;
    };
    // Each thread keeps its own pair of collators, so no lock is needed; index 1 holds the
    // case-sensitive one, index 0 the case-insensitive one.
    thread_local Cache caches[2];
    Cache &cache = caches[caseSensitive ? 1 : 0];
    // A default-built QLocale is the current default locale, so after QLocale::setDefault the
    // collator is rebuilt on the next call.
    const QLocale current;
    if (!cache.valid || cache.locale != current) {
        cache.locale = current;
        cache.collator = QCollator(current);
        cache.collator.setCaseSensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
        cache.valid = true;
    }
    return cache.collator;
}

int sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

} // namespace

int AnsiCompareStr(const QString &a, const QString &b)
{
    // Identical texts return 0 without collating.
    if (a == b)
        return 0;
    const int result = sign(collator(true).compare(a, b));
    // The collation may call different texts equal; keep a strict order.
    return result != 0 ? result : sign(a.compare(b));
}

int AnsiCompareText(const QString &a, const QString &b)
{
    // Texts equal when case is ignored return 0 before collating; other texts take the collator's
    // order, which may still be 0.
    if (a.compare(b, Qt::CaseInsensitive) == 0)
        return 0;
    return sign(collator(false).compare(a, b));
}

// --- TStrings ---

void TStrings::ListIndexError(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

int TStrings::CompareStrings(const QString &a, const QString &b) const
{
    return AnsiCompareText(a, b);
}

void TStrings::SetStrings(int index, const QString &s)
{
    // Replacing by delete and reinsert keeps the line's object, and the update bracket makes the
    // two steps a single change.
    TObject *object = Objects(index);
    BeginUpdate();
    Delete(index);
    InsertObject(index, s, object);
    EndUpdate();
}

int TStrings::Add(const QString &s)
{
    const int index = Count();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const QString &s, TObject *object)
{
    const int index = Add(s);
    SetObjects(index, object);
    return index;
}

void TStrings::InsertObject(int index, const QString &s, TObject *object)
{
    Insert(index, s);
    SetObjects(index, object);
}

void TStrings::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    if (newIndex < 0 || newIndex >= Count())
        ListIndexError(newIndex);
    BeginUpdate();
    // The string and object are read before Delete. newIndex counts in the shortened list, so
    // Move(0, 2) on a, b, c gives b, c, a.
    const QString s = Strings(curIndex);
    TObject *object = Objects(curIndex);
    Delete(curIndex);
    InsertObject(newIndex, s, object);
    EndUpdate();
}

void TStrings::Exchange(int index1, int index2)
{
    // The strings and the objects are swapped separately through the setters, all inside one
    // update bracket.
    BeginUpdate();
    const QString s1 = Strings(index1);
    TObject *o1 = Objects(index1);
    SetStrings(index1, Strings(index2));
    SetObjects(index1, Objects(index2));
    SetStrings(index2, s1);
    SetObjects(index2, o1);
    EndUpdate();
}

int TStrings::IndexOf(const QString &s) const
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        if (CompareStrings(Strings(i), s) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfName(const QString &name) const
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const QString s = Strings(i);
        // The first separator splits the name from the value, so later ones belong to the value; a
        // line without a separator has no name and never matches.
        const qsizetype p = s.indexOf(NameValueSeparator);
        if (p >= 0 && CompareStrings(s.left(p), name) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const TObject *object) const
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        if (Objects(i) == object)
            return i;
    }
    return -1;
}

void TStrings::AddStrings(const TStrings &strings)
{
    BeginUpdate();
    const int n = strings.Count();
    for (int i = 0; i < n; ++i)
        AddObject(strings.Strings(i), strings.Objects(i));
    EndUpdate();
}

void TStrings::AddStrings(const QStringList &strings)
{
    BeginUpdate();
    for (const QString &s : strings)
        Add(s);
    EndUpdate();
}

void TStrings::Assign(const TPersistent *src)
{
    if (const auto *strings = dynamic_cast<const TStrings *>(src)) {
        // Assigning a list to itself returns at once; otherwise Clear would empty the source
        // before it is copied.
        if (strings == this)
            return;
        BeginUpdate();
        Clear();
        NameValueSeparator = strings->NameValueSeparator;
        AddStrings(*strings);
        EndUpdate();
        return;
    }
    TPersistent::Assign(src);
}

bool TStrings::Equals(const TStrings &other) const
{
    const int n = Count();
    if (n != other.Count())
        return false;
    for (int i = 0; i < n; ++i) {
        // Strings are compared exactly, case included and objects ignored, unlike IndexOf, which
        // uses CompareStrings.
        if (Strings(i) != other.Strings(i))
            return false;
    }
    return true;
}

// --- name=value ---

QString TStrings::Names(int index) const
{
    const QString s = Strings(index);
    const qsizetype p = s.indexOf(NameValueSeparator);
    return p >= 0 ? s.left(p) : QString();
}

QString TStrings::ValueFromIndex(int index) const
{
    // A negative index, which IndexOfName gives for a missing name, yields an empty value instead
    // of an index error.
    if (index < 0)
        return QString();
    const QString s = Strings(index);
    const qsizetype p = s.indexOf(NameValueSeparator);
    return p >= 0 ? s.mid(p + 1) : QString();
}

QString TStrings::Values(const QString &name) const
{
    const int index = IndexOfName(name);
    return index >= 0 ? ValueFromIndex(index) : QString();
}

void TStrings::SetValues(const QString &name, const QString &value)
{
    const int index = IndexOfName(name);
    // An empty value removes the name's line; a missing name with an empty value changes nothing.
    if (!value.isEmpty()) {
        const QString line = name + NameValueSeparator + value;
        if (index < 0)
            Add(line);
        else
            SetStrings(index, line);
    } else if (index >= 0) {
        Delete(index);
    }
}

// --- text forms ---

QString TStrings::Text() const
{
    QString text;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        text += Strings(i);
        // Every line, the last included, ends in CR LF, so the lines a and b give a, CR LF, b, CR
        // LF.
        text += QLatin1String("\r\n");
    }
    return text;
}

void TStrings::SetText(const QString &text)
{
    BeginUpdate();
    Clear();
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n) {
        const qsizetype start = p;
        // A line ends at CR, LF or CR LF, and CR LF counts as one break. A final break therefore
        // adds no empty line, while two LFs in a row do give one.
        while (p < n && text[p] != QLatin1Char('\r') && text[p] != QLatin1Char('\n'))
            ++p;
        Add(text.mid(start, p - start));
        if (p < n && text[p] == QLatin1Char('\r'))
            ++p;
        if (p < n && text[p] == QLatin1Char('\n'))
            ++p;
    }
    EndUpdate();
}

QString TStrings::CommaText() const
{
    const int n = Count();
    // A single empty line is written as two quotes; otherwise it would read back as no lines at
    // all.
    if (n == 1 && Strings(0).isEmpty())
        return QStringLiteral("\"\"");
    QString result;
    for (int i = 0; i < n; ++i) {
        const QString s = Strings(i);
        bool quote = false;
        for (const QChar c : s) {
            // An item with a space or control character, a quote or a comma is quoted, with inner
            // quotes doubled: say "hi" is written as "say ""hi""".
            if (c.unicode() <= ' ' || c == QLatin1Char('"') || c == QLatin1Char(',')) {
                quote = true;
                break;
            }
        }
        if (i > 0)
            result += QLatin1Char(',');
        if (quote) {
            QString quoted = s;
            quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
            result += QLatin1Char('"') + quoted + QLatin1Char('"');
        } else {
            result += s;
        }
    }
    return result;
}

void TStrings::SetCommaText(const QString &text)
{
    // Characters 1 to 32 count as spaces; a NUL stays in the item text.
    auto isSpace = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; };
    BeginUpdate();
    Clear();
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n && isSpace(text[p]))
        ++p;
    while (p < n) {
        QString item;
        if (text[p] == QLatin1Char('"')) {
            // A quoted item: doubled quotes stand for one; it ends at a lone quote.
            ++p;
            while (p < n) {
                if (text[p] == QLatin1Char('"')) {
                    if (p + 1 < n && text[p + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            // An unquoted item ends at a space or a comma, so a b gives two items.
            while (p < n && !isSpace(text[p]) && text[p] != QLatin1Char(','))
                ++p;
            item = text.mid(start, p - start);
        }
        Add(item);
        while (p < n && isSpace(text[p]))
            ++p;
        if (p < n && text[p] == QLatin1Char(',')) {
            // A comma that ends the text adds an empty last item: a, gives a and an empty item,
            // but a comma followed by a space gives nothing more.
            if (p + 1 == n)
                Add(QString());
            do
                ++p;
            while (p < n && isSpace(text[p]));
        }
    }
    EndUpdate();
}

QStringList TStrings::ToStringList() const
{
    QStringList list;
    const int n = Count();
    list.reserve(n);
    for (int i = 0; i < n; ++i)
        list.append(Strings(i));
    return list;
}

// --- updates ---

void TStrings::BeginUpdate()
{
    // Only the outermost BeginUpdate calls SetUpdateState(true), and only the EndUpdate that
    // brings the count back to zero calls it with false.
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate()
{
    // An unmatched EndUpdate is ignored.
    if (FUpdateCount <= 0)
        return;
    --FUpdateCount;
    if (FUpdateCount == 0)
        SetUpdateState(false);
}

// --- streams and files ---

void TStrings::LoadFromStream(TStream &stream)
{
    // From the current position to the end, in pieces: the size may be unknown.
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        // Reading stops at the first result of zero or less, so a stream that cannot be measured
        // is still read whole from its current position.
        const qint64 n = stream.Read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, qsizetype(n));
    }
    // Text that starts with this three-byte mark has the mark dropped and the rest decoded as
    // UTF-8, with no fallback.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
        SetText(QString::fromUtf8(bytes));
        return;
    }
    // Files written by older versions are Windows-1252; reading them as
    // UTF-8 would turn every accented letter into a replacement mark.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // A single invalid UTF-8 sequence switches the whole text to Windows-1252.
    SetText(utf8.hasError() ? Cp1252ToUnicode(bytes) : text);
}

void TStrings::SaveToStream(TStream &stream) const
{
    // Saved as UTF-8 without the leading mark; LoadFromStream takes valid UTF-8 back as it is.
    stream.WriteBytes(Text().toUtf8());
}

void TStrings::LoadFromFile(const QString &fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TStrings::SaveToFile(const QString &fileName) const
{
    SaveFileThroughRename(fileName, [this](TStream &out) { SaveToStream(out); });
}

// --- TStringList ---

TStringList::TStringList(bool ownsObjects) : FOwnsObjects(ownsObjects) {}

TStringList::~TStringList()
{
    OnChange = nullptr;
    OnChanging = nullptr;
    if (FOwnsObjects) {
        for (Item &item : FItems)
            delete std::exchange(item.object, nullptr);
    }
}

void TStringList::checkIndex(int index) const
{
    if (index < 0 || index >= int(FItems.size()))
        ListIndexError(index);
}

void TStringList::Changing()
{
    // Events fire only while UpdateCount() is zero. Inside a bracket they are held back, and
    // SetUpdateState fires them once, at its start and at its end.
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TStringList::SetUpdateState(bool updating)
{
    if (updating)
        Changing();
    else
        Changed();
}

int TStringList::CompareStrings(const QString &a, const QString &b) const
{
    return FCaseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

QString TStringList::Strings(int index) const
{
    checkIndex(index);
    return FItems[size_t(index)].string;
}

void TStringList::SetStrings(int index, const QString &s)
{
    // A sorted list refuses to replace a string, since the new one could break the order.
    if (FSorted)
        throw EListError(QStringLiteral("Operation not allowed on sorted list"));
    checkIndex(index);
    Changing();
    FItems[size_t(index)].string = s;
    Changed();
}

TObject *TStringList::Objects(int index) const
{
    checkIndex(index);
    return FItems[size_t(index)].object;
}

void TStringList::SetObjects(int index, TObject *object)
{
    checkIndex(index);
    // Replacing never frees the old object, even in an owning list: callers
    // clear a slot this way to take the object out before deleting the line.
    Changing();
    FItems[size_t(index)].object = object;
    Changed();
}

int TStringList::AddObject(const QString &s, TObject *object)
{
    int index = int(FItems.size());
    // In a sorted list Find gives the insertion point; an unsorted list appends at the end. On a
    // match, dupIgnore returns the existing line's index without adding, dupError raises, and
    // dupAccept inserts before the equal lines.
    if (FSorted && Find(s, index)) {
        if (FDuplicates == dupIgnore)
            return index;
        if (FDuplicates == dupError)
            throw EListError(QStringLiteral("String list does not allow duplicates"));
    }
    InsertItem(index, s, object);
    return index;
}

void TStringList::Insert(int index, const QString &s)
{
    if (FSorted)
        throw EListError(QStringLiteral("Operation not allowed on sorted list"));
    if (index < 0 || index > int(FItems.size()))
        ListIndexError(index);
    InsertItem(index, s, nullptr);
}

void TStringList::InsertItem(int index, const QString &s, TObject *object)
{
    Changing();
    FItems.insert(FItems.begin() + index, Item{s, object});
    Changed();
}

void TStringList::Delete(int index)
{
    checkIndex(index);
    Changing();
    // The object is taken before erase and freed afterwards, so its line is already gone when its
    // destructor runs.
    TObject *object = FItems[size_t(index)].object;
    FItems.erase(FItems.begin() + index);
    if (FOwnsObjects)
        delete object;
    Changed();
}

void TStringList::Clear()
{
    if (FItems.empty())
        return;
    Changing();
    // The items are moved out first, so the list is already empty while the owned objects are
    // freed.
    std::vector<Item> old = std::move(FItems);
    FItems.clear();
    if (FOwnsObjects) {
        for (Item &item : old)
            delete item.object;
    }
    Changed();
}

void TStringList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    checkIndex(curIndex);
    checkIndex(newIndex);
    if (FSorted)
        throw EListError(QStringLiteral("Operation not allowed on sorted list"));
    // Moving keeps the object, so an owning list must not free it on the way.
    Changing();
    // newIndex counts in the list after the removal.
    Item item = std::move(FItems[size_t(curIndex)]);
    FItems.erase(FItems.begin() + curIndex);
    FItems.insert(FItems.begin() + newIndex, std::move(item));
    Changed();
}

void TStringList::Exchange(int index1, int index2)
{
    checkIndex(index1);
    checkIndex(index2);
    Changing();
    ExchangeItems(index1, index2);
    Changed();
}

void TStringList::ExchangeItems(int index1, int index2)
{
    // A plain swap with no events: quickSort calls it many times inside one Changing and Changed
    // pair.
    std::swap(FItems[size_t(index1)], FItems[size_t(index2)]);
}

int TStringList::IndexOf(const QString &s) const
{
    if (!FSorted)
        return TStrings::IndexOf(s);
    int index = 0;
    return Find(s, index) ? index : -1;
}

bool TStringList::Find(const QString &s, int &index) const
{
    bool found = false;
    int l = 0;
    int h = int(FItems.size()) - 1;
    while (l <= h) {
        // Searches for the first line not less than s. On a match h moves left, and unless
        // duplicates are accepted l jumps to the match, which ends the loop there. In a, c, e,
        // searching c gives true and index 1; searching d gives false and index 2, where d would
        // go.
        const int i = (l + h) >> 1;
        const int c = CompareStrings(FItems[size_t(i)].string, s);
        if (c < 0) {
            l = i + 1;
        } else {
            h = i - 1;
            if (c == 0) {
                found = true;
                if (FDuplicates != dupAccept)
                    l = i;
            }
        }
    }
    index = l;
    return found;
}

// --- sorting ---

void TStringList::SetSorted(bool sorted)
{
    if (FSorted == sorted)
        return;
    // Sort runs while FSorted is still false, because CustomSort leaves a list alone that is
    // already marked sorted.
    if (sorted)
        Sort();
    FSorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive)
{
    if (FCaseSensitive == caseSensitive)
        return;
    FCaseSensitive = caseSensitive;
    if (FSorted) {
        // Sort() leaves a list alone that is already marked sorted.
        FSorted = false;
        Sort();
        FSorted = true;
    }
}

void TStringList::Sort()
{
    CustomSort([](TStringList *list, int i, int j) {
        return list->CompareStrings(list->FItems[size_t(i)].string, list->FItems[size_t(j)].string);
    });
}

void TStringList::CustomSort(const TStringListSortCompare &compare)
{
    // A list marked sorted is left as it is, so CustomSort with any comparison does nothing on it.
    if (FSorted || FItems.size() <= 1)
        return;
    Changing();
    quickSort(0, int(FItems.size()) - 1, compare);
    Changed();
}

// The classic list's quicksort, kept as it is: lists with equal strings end
// up in the same order as they always did.
void TStringList::quickSort(int l, int r, const TStringListSortCompare &compare)
{
    int i;
    do {
        i = l;
        int j = r;
        // The pivot is tracked by index: when a swap moves the pivot item, p follows it to its new
        // place, so every comparison uses the same item.
        int p = (l + r) >> 1;
        do {
            while (compare(this, i, p) < 0)
                ++i;
            while (compare(this, j, p) > 0)
                --j;
            if (i <= j) {
                if (i != j)
                    ExchangeItems(i, j);
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j)
            quickSort(l, j, compare);
        l = i;
    } while (i < r);
}
