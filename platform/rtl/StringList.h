#pragma once

#include "platform/rtl/Object.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TStream;

enum TDuplicates { dupIgnore, dupAccept, dupError };

// A list of strings, each with an optional object link. Index errors raise
// EListError "List index out of bounds (%d)".
class TStrings : public TPersistent {
public:
    using TNotifyEvent = std::function<void(TStrings *sender)>;

    // --- what a concrete list provides ---
    virtual int Count() const = 0;
    virtual QString Strings(int index) const = 0;
    virtual void Insert(int index, const QString &s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual TObject *Objects(int index) const { return nullptr; }
    virtual void SetObjects(int index, TObject *object) {}
    // Default: delete and re-insert keeping the object.
    virtual void SetStrings(int index, const QString &s);

    // --- built on the above ---
    virtual int Add(const QString &s);
    virtual int AddObject(const QString &s, TObject *object);
    void InsertObject(int index, const QString &s, TObject *object);
    void Append(const QString &s) { Add(s); }
    virtual void Move(int curIndex, int newIndex);
    virtual void Exchange(int index1, int index2);
    virtual int IndexOf(const QString &s) const;
    int IndexOfName(const QString &name) const;
    int IndexOfObject(const TObject *object) const;
    virtual void AddStrings(const TStrings &strings);
    void AddStrings(const QStringList &strings);
    void Assign(const TPersistent *src) override;
    bool Equals(const TStrings &other) const;

    // "name=value" lines.
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    QString Values(const QString &name) const;
    // An empty value deletes the line.
    void SetValues(const QString &name, const QString &value);

    // Lines joined with CR LF, each line ended; setting splits at CR LF, CR or LF.
    virtual QString Text() const;
    virtual void SetText(const QString &text);
    // Comma-separated, quoting items with spaces, commas or quotes.
    QString CommaText() const;
    void SetCommaText(const QString &text);
    QStringList ToStringList() const;

    // Modifications between BeginUpdate and EndUpdate report one change.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // UTF-8 text. Reading skips a byte order mark and takes text that is not
    // valid UTF-8 as Windows-1252.
    virtual void LoadFromStream(TStream &stream);
    virtual void SaveToStream(TStream &stream) const;
    virtual void LoadFromFile(const QString &fileName);
    virtual void SaveToFile(const QString &fileName) const;

    QChar NameValueSeparator = QLatin1Char('=');

protected:
    // Called when updating starts (true) or ends (false).
    virtual void SetUpdateState(bool updating) {}
    // <0, 0, >0 as in the list's collation; the base compares without case.
    virtual int CompareStrings(const QString &a, const QString &b) const;
    [[noreturn]] static void ListIndexError(int index);

private:
    int FUpdateCount = 0;
};

// The concrete list: optionally sorted (binary search in Find and IndexOf),
// case-insensitive by default, comparing with the user's locale collation.
class TStringList : public TStrings {
public:
    using TStringListSortCompare = std::function<int(TStringList *list, int index1, int index2)>;

    // A list that owns its objects deletes them when they leave it.
    explicit TStringList(bool ownsObjects = false);
    ~TStringList() override;

    int Count() const override { return int(FItems.size()); }
    QString Strings(int index) const override;
    // Raises EListError "Operation not allowed on sorted list" when sorted.
    void SetStrings(int index, const QString &s) override;
    TObject *Objects(int index) const override;
    // Does not free the object it replaces, even when owning objects.
    void SetObjects(int index, TObject *object) override;
    // In a sorted list both go to their place (see Duplicates).
    int Add(const QString &s) override { return AddObject(s, nullptr); }
    int AddObject(const QString &s, TObject *object) override;
    // Raises EListError "Operation not allowed on sorted list" when sorted.
    void Insert(int index, const QString &s) override;
    void Delete(int index) override;
    void Clear() override;
    void Move(int curIndex, int newIndex) override;
    void Exchange(int index1, int index2) override;
    int IndexOf(const QString &s) const override;

    // Binary search in a sorted list: true when found; index is where s is
    // or would go (with dupAccept the first of equal strings).
    virtual bool Find(const QString &s, int &index) const;
    virtual void Sort();
    virtual void CustomSort(const TStringListSortCompare &compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool sorted);
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool caseSensitive);
    // Applies to adding to a sorted list; dupError raises EListError
    // "String list does not allow duplicates".
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates duplicates) { FDuplicates = duplicates; }
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool owns) { FOwnsObjects = owns; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    // Around every modification; fire OnChanging / OnChange unless updating.
    virtual void Changing();
    virtual void Changed();
    void SetUpdateState(bool updating) override;
    int CompareStrings(const QString &a, const QString &b) const override;
    virtual void InsertItem(int index, const QString &s, TObject *object);
    void ExchangeItems(int index1, int index2);

private:
    struct Item {
        QString string;
        TObject *object = nullptr;
    };
    void checkIndex(int index) const;
    void quickSort(int l, int r, const TStringListSortCompare &compare);

    std::vector<Item> FItems;
    bool FSorted = false;
    bool FCaseSensitive = false;
    bool FOwnsObjects = false;
    TDuplicates FDuplicates = dupIgnore;
};

// Locale-aware comparison of the user's locale (QLocale()), as the lists use it.
int AnsiCompareStr(const QString &a, const QString &b);
int AnsiCompareText(const QString &a, const QString &b);
