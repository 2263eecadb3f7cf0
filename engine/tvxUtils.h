#pragma once

#include "platform/graphics/Color.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

#include <QString>
#include <vector>

class TStream;

// A list of UTF-16 strings with attached objects: the value store of the
// engine's text table. Unlike a string list, Insert within the list replaces
// the string at that place (nothing moves), and reading outside the list
// gives an empty string instead of an error.
class TtvxWideStrings : public TStrings {
public:
    TtvxWideStrings() = default;
    ~TtvxWideStrings() override;

    int Count() const override { return int(FWideStringList.size()); }
    int GetCount() const { return Count(); }
    QString Strings(int Index) const override { return Get(Index); }
    QString Get(int Index) const;
    TObject *Objects(int Index) const override { return GetObject(Index); }
    TObject *GetObject(int Index) const;
    void SetObjects(int Index, TObject *Value) override { PutObject(Index, Value); }
    void PutObject(int Index, TObject *Value);
    void SetStrings(int Index, const QString &S) override { Put(Index, S); }
    void Put(int Index, const QString &S) { Insert(Index, S); }

    int Add(const QString &S) override;
    int AddObject(const QString &S, TObject *AObject) override;
    // Replaces within 0..Count-1, appends at Count; raises "Wide String Out of Bounds" elsewhere.
    void Insert(int Index, const QString &S) override;
    void Delete(int Index) override;
    void Clear() override;
    // First exact match; -1 when none.
    int IndexOf(const QString &S) const override;

    // Every string followed by CR LF.
    QString Text() const override;
    // Lines end at CR LF, a lone CR, a lone LF or U+2028; a final break adds no empty line.
    void SetText(const QString &Value) override;

    // UTF-16LE without a byte-order mark.
    void SaveToStream(TStream &Stream) const override;
    void SaveToFile(const QString &FileName) const override;
    // The rest of the stream as UTF-16LE text; a leading FF FE is skipped.
    void LoadFromStream(TStream &Stream) override;
    void LoadFromFile(const QString &FileName) override;
    // The rest of the stream as UTF-16LE text, without looking for a mark.
    void LoadFromWStream(TStream &Stream);

private:
    struct Item {
        QString S;
        TObject *Object = nullptr; // not owned
    };
    std::vector<Item> FWideStringList;
};

// The colour as "#RRGGBB" with capital hexadecimal digits, system colours resolved.
QString ColorToHtml(TColor Color);

// Creates a new empty file named Prefix (up to three characters) + a unique
// part + ".tmp" in Dir, or in the temporary folder when Dir is empty or does
// not exist; returns its full path.
QString MakeTempFileNameIn(const QString &Dir, const QString &Prefix);
// The system's temporary folder, with a trailing "/".
QString GetTempFolder();
// MakeTempFileNameIn of the temporary folder with the prefix "tv".
QString MakeTempFileName();

// Opens the file with its associated program; false when that cannot start.
// The file name goes to the opener as one argument, never through a shell.
bool OpenDocument(const QString &FileName);

// A calendar time split into fields, as the system clock hands it out.
struct TSystemTime {
    quint16 wYear = 0;
    quint16 wMonth = 0;
    quint16 wDayOfWeek = 0;
    quint16 wDay = 0;
    quint16 wHour = 0;
    quint16 wMinute = 0;
    quint16 wSecond = 0;
    quint16 wMilliseconds = 0;
};

// 100-nanosecond ticks since 1601-01-01; false for an earlier or invalid date.
bool SystemTimeToFileTime64(const TSystemTime &Time, qint64 &Ticks);

// The platform's text of the value; callers deal with null values themselves.
QString VariantToText(const Variant &Value);
