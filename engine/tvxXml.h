#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/OwnedList.h"

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <memory>
#include <vector>

class TStream;

// Raised for malformed engine XML; the message is always "Invalid file format".
class TtvxInvalidXMLException : public Exception {
public:
    TtvxInvalidXMLException();
};

// One element of the engine's XML: a name, the raw attribute text and children.
// Attributes are not parsed into a map: every access searches the raw text, which
// keeps loading cheap for documents whose attributes are mostly never read.
class TtvxXMLItem {
public:
    TtvxXMLItem();
    ~TtvxXMLItem(); // clears, then leaves the parent's child list
    TtvxXMLItem(const TtvxXMLItem &) = delete;
    TtvxXMLItem &operator=(const TtvxXMLItem &) = delete;

    void Clear();
    TtvxXMLItem *Add();
    TtvxXMLItem *Add(const QString &AName);
    void AddItem(TtvxXMLItem *AItem); // takes ownership, detaching it from a former parent
    void InsertItem(int AIndex, TtvxXMLItem *AItem);
    TtvxXMLItem *GetItems(int AIndex) const; // raises EListError outside 0..Count-1
    TtvxXMLItem *Items(int AIndex) const { return GetItems(AIndex); }
    int Count() const { return FItems.Count(); }
    int IndexOf(const TtvxXMLItem *AItem) const;
    int Find(const QString &AName) const; // first child of that name, any case; -1 when none
    TtvxXMLItem *FindItem(const QString &AName); // Find, or a new child of that name
    TtvxXMLItem *Root();

    // Attributes, found without regard to case.
    QString GetProp(const QString &AIndex) const;
    void SetProp(const QString &AIndex, const QString &AValue);
    bool PropExists(const QString &AIndex) const;
    void DeleteProp(const QString &AIndex);
    qint32 GetIntProp(const QString &AIndex) const;
    void SetIntProp(const QString &AIndex, qint32 AValue);
    double GetFloatProp(const QString &AIndex) const;
    void SetFloatProp(const QString &AIndex, double AValue);
    bool GetBoolProp(const QString &AIndex) const;
    void SetBoolProp(const QString &AIndex, bool AValue);
    TDateTime GetDateProp(const QString &AIndex) const;
    void SetDateProp(const QString &AIndex, TDateTime AValue);

    void *Data() const { return FData; }
    void SetData(void *AData) { FData = AData; }
    qint64 Offset() const { return qint64(FHiOffset) * (qint64(1) << 32) + qint64(quint32(FLoOffset)); }
    void SetOffset(qint64 AValue);
    bool Loaded() const { return FLoaded; }
    bool Modified() const { return FModified; }
    void SetModified(bool AValue) { FModified = AValue; }
    const QString &Name() const { return FName; }
    void SetName(const QString &AValue) { FName = AValue; }
    TtvxXMLItem *Parent() const { return FParent; }
    const QString &Text() const { return FText; }
    void SetText(const QString &AValue) { FText = AValue; }
    bool Unloadable() const { return FUnloadable; }
    void SetUnloadable(bool AValue) { FUnloadable = AValue; }
    const QString &Value() const { return FValue; }
    void SetValue(const QString &AValue) { FValue = AValue; }

private:
    friend class TtvxXMLReader;
    int FindAttr(const QString &AName, int *AValueStart = nullptr, int *AEnd = nullptr) const;
    void Detach(TtvxXMLItem *AChild); // gives up ownership without freeing

    void *FData = nullptr;        // free for the caller
    quint8 FHiOffset = 0;         // with FLoOffset: stream position of an item left on disk
    qint32 FLoOffset = 0;
    TOwnedList<TtvxXMLItem> FItems;
    bool FLoaded = true;
    bool FModified = false;
    QString FName;
    TtvxXMLItem *FParent = nullptr;
    QString FText;                // raw attribute text, values escaped
    bool FUnloadable = false;
    QString FValue;               // element text of an item without children
};

// Buffered tag reader over a stream.
class TtvxXMLReader {
public:
    // Deeper nesting is refused so that a hostile file cannot exhaust the stack.
    static constexpr int MaxDepth = 512;

    explicit TtvxXMLReader(TStream &AStream);
    ~TtvxXMLReader(); // leaves the stream just after the last byte consumed

    qint64 Position() const { return FPosition; }
    void SetPosition(qint64 AValue);
    qint64 Size() const { return FSize; }
    bool OldFormat() const { return FOldFormat; }

    void ReadHeader();
    void ReadRootItem(TtvxXMLItem *AItem, bool AReadChildren = true);
    [[noreturn]] void RaiseException();

private:
    struct Tag {
        QString Name;
        QString Attrs;
        bool Empty = false; // the tag ended in "/": an element without children
    };
    bool ReadByte(char &AByte);
    Tag ReadTag();
    // True when an end tag (or the end of the stream) was read instead of an element.
    bool ReadItem(TtvxXMLItem *AItem, bool AReadChildren, int ADepth, QString &AEndName);
    // Drops the marker of an item whose children may stay on disk; true when it was there.
    static bool RemoveUnloadMarker(QString &AText);

    QByteArray FBuffer;   // 4096-byte read buffer
    qint32 FBufPos = 0;
    qint32 FBufEnd = 0;
    qint64 FPosition = 0; // next unread byte in the stream
    qint64 FSize = 0;
    TStream &FStream;
    bool FOldFormat = false;
};

// Buffered writer; output is flushed whenever it exceeds 4096 bytes and at the end.
class TtvxXMLWriter {
public:
    explicit TtvxXMLWriter(TStream &AStream);
    bool AutoIndent() const { return FAutoIndent; }
    void SetAutoIndent(bool AValue) { FAutoIndent = AValue; }
    void WriteHeader();
    void WriteRootItem(const TtvxXMLItem *ARootItem);

private:
    void WriteItem(const TtvxXMLItem *AItem, int ADepth);
    void Put(const QByteArray &ABytes);
    void Flush();

    bool FAutoIndent = false;
    QByteArray FBuffer; // output not yet written
    TStream &FStream;
};

class TtvxXMLDocument {
public:
    TtvxXMLDocument();
    ~TtvxXMLDocument();

    void Clear();
    void LoadFromStream(TStream &AStream, bool AAllowPartialLoading = false);
    void LoadFromFile(const QString &AFileName);
    void SaveToStream(TStream &AStream) const;
    void SaveToFile(const QString &AFileName);

    bool AutoIndent() const { return FAutoIndent; }
    void SetAutoIndent(bool AValue) { FAutoIndent = AValue; }
    TtvxXMLItem *Root() const { return FRoot.get(); }
    const QString &TempDir() const { return FTempDir; }
    void SetTempDir(const QString &AValue) { FTempDir = AValue; }
    bool OldVersion() const { return FOldVersion; }

private:
    bool FAutoIndent = false;
    std::unique_ptr<TtvxXMLItem> FRoot;
    QString FTempDir; // folder for items left on disk (that mode is not built)
    bool FOldVersion = false;
};

// Escaping of attribute values and element text.
QString StrToXML(const QString &S);
QString XMLToStr(const QString &S);

// The number and date texts of the engine's XML, shared with readers that keep
// such values outside attributes.
QString tvxFloatToXML(double AValue);
// A finite number only; "INF", "-INF", "NAN" and numbers beyond a double are invalid.
bool tvxXMLToFloat(const QString &AText, double &AValue);
// The texts tvxFloatToXML gives a non-finite value ("INF", "-INF", "NAN"), for the
// readers whose values may be such: a cube's own data values and the open
// bounds of a range. Numbers to compute with go through tvxXMLToFloat.
bool tvxXMLToNonFinite(const QString &AText, double &AValue);
QString tvxDateToXML(TDateTime AValue);
bool tvxXMLToDate(const QString &AText, TDateTime &AValue);

// The position of an enumeration's identifier name among ANames (any case), or
// -1 when it names none: readers store an explicit invalid value for -1.
int tvxEnumFromName(const QString &AName, std::initializer_list<const char *> ANames);

// Integer text as the platform reads it: leading blanks, a sign, "$", "x" or "0x"
// for hexadecimal. Stops at the first invalid character and keeps what was read;
// AComplete tells whether the whole text was a number.
qint64 tvxParseInt(const QString &S, bool &AComplete);
