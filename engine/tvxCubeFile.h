#pragma once

#include "engine/tvxCube.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TtvxCommonGroupManager;
class TtvxFilterManager;

// Raised for a cube file whose bytes contradict themselves (a count larger
// than the data left, a position outside its dictionary, an unknown name).
class EtvCubeFileError : public EReadError {
public:
    explicit EtvCubeFileError(const QString &AMessage) : EReadError(AMessage) {}
};

enum TtvxCubeFileLayout { cfl_None, cfl_New, cfl_Old };

// What a cube file may declare: a larger block (an XML document, one slice's
// layout) or more saved slices are refused before anything is read for them.
inline constexpr qint64 tvxMaxCubeFileBlock = 64 * 1024 * 1024;
inline constexpr qint32 tvxMaxSavedSlices = 1024;
// What a compressed body may inflate to past its field list: so much for each
// field it declares, and never more than the whole limit. A few bytes of zlib
// data can stand for gigabytes, so counts are checked against this instead of
// the bytes left, which an inflating stream does not know.
inline constexpr qint64 tvxMaxInflatedPerField = qint64(256) * 1024 * 1024;
inline constexpr qint64 tvxMaxInflatedBody = qint64(4) * 1024 * 1024 * 1024;
// The older layout lists its fields before anything else: no cube has more.
inline constexpr qint32 tvxMaxOldCubeFields = 65535;

struct TtvxCubeFileHeader {
    TtvxCubeFileLayout Layout = cfl_None;
    int Major = 0;
    int Minor = 0;
};

// Reads the pieces of a cube body with every count checked: against the bytes
// left when the stream knows its size, and by growing only as data arrives
// when it does not (an inflating stream), so a bogus count never allocates.
class TtvxCubeFileReader {
public:
    explicit TtvxCubeFileReader(TStream &AStream);

    TStream &Stream() const { return FStream; }
    // -1 when unknown.
    qint64 BytesLeft() const;
    // A body of unknown size (an inflating one) holding AFieldCount fields may
    // deliver what the inflate limit allows from here on.
    void LimitInflatedBody(qint64 AFieldCount);
    // What the rest of the body can hold: the bytes left, else what the inflate
    // limit leaves; -1 when neither is known.
    qint64 RoomLeft() const;
    // An i32 count of elements of at least AElementBytes bytes each, bounded by RoomLeft.
    qint32 ReadCount(qint64 AElementBytes, const char *AWhat);
    // The same for dictionary entries of AField: entries that take no bytes (a
    // type without stored values) are at most two, the null and the one value.
    qint32 ReadEntryCount(qint64 AEntryBytes, const TtvxCommonField *AField);
    // An i32 position inside 0..ACount-1.
    qint32 ReadPosition(qint32 ACount, const char *AWhat);
    quint8 ReadByte();
    qint32 ReadInt32();
    QString ReadUtf8String();
    // A sized block (i32 S, then S bytes) of at most tvxMaxCubeFileBlock bytes, read in pieces.
    void ReadBlock(TMemoryStream &ABlock, const char *AWhat);
    // The saved slices (a count, then that many sized layouts) in the same form;
    // an empty stream when the body ends before them, an error when it goes on.
    std::unique_ptr<TMemoryStream> ReadSavedSlices();
    // What is left of the body (the older layout's slices), at most tvxMaxCubeFileBlock bytes.
    std::unique_ptr<TMemoryStream> ReadRest();
    void ReadBytes(void *ABuffer, qint64 ACount);
    [[noreturn]] static void Fail(const QString &AMessage);
    // The faults that the readers of either layout and the append name alike.
    [[noreturn]] static void FailValuelessEntries(const TtvxCommonField *AField, qint64 ACount);
    [[noreturn]] static void FailNoDictionary(const TtvxCommonField *AField);
    [[noreturn]] static void FailPartCount(const TtvxCommonField *AField, qint64 ACount);
    [[noreturn]] static void FailPartValuesLeft(const TtvxCommonField *AField);
    [[noreturn]] static void FailRecordPosition(qint64 ARecord, qint64 APosition, const QString &AFieldName);

private:
    TStream &FStream;
    qint64 FSize = -1;  // the stream's size, -1 when unknown
    qint64 FLimit = -1; // the position an inflating body may not pass, -1 when not set
};

// Smallest number of bytes a stored value of the type takes in the newer layout (texts: the length).
qint64 tvxMinStoredValueBytes(TtvxDataType AType);
// The fields of a field tree, at every level.
qint64 tvxCountFields(const TtvxFields *AFields);

// --- the envelope ---

// The 4-byte signature, then the body (compressed unless clNone).
void tvxWriteCubeFile(TtvxCube *ACube, TStream &AStream, TCompressionLevel ALevel, TtvxFilterManager *AFilter = nullptr);

// Checks the signature and returns the stream that delivers the body (the
// source itself or an inflating stream over it); ABody nullptr when the stream
// is no cube file or has no body. A body that is neither plain nor compressed
// raises the unknown-format error.
std::unique_ptr<TStream> tvxOpenCubeBody(TStream &AStream, TStream *&ABody);
TtvxCubeFileHeader tvxReadBodyHeader(TtvxCubeFileReader &AReader);

// --- bodies ---

void tvxWriteCubeBody(TtvxCube *ACube, TStream &ABody, TtvxFilterManager *AFilter);
// Reads a whole cube file into a cube of its own, as a load does: raises what
// a load raises (the unknown-format error when it holds no cube); answers the
// number of records it holds.
int tvxCheckCubeStream(TStream &AStream);
// Loads a cube file into an empty, inactive cube. Raises on a bad file; the
// cube is left inactive then. False when the file holds no cube.
bool tvxReadCubeStream(TtvxCube *ACube, TStream &AStream);
// The older layout, after its header; false when the file asks not to be loaded.
bool tvxReadOldCubeBody(TtvxCube *ACube, TtvxCubeFileReader &AReader, const TtvxCubeFileHeader &AHeader);
// Appends the records of a cube file with the same fields; false when nothing
// was appended (the file holds no records). A file that cannot be appended (no
// cube file, the older layout, other fields, damaged) raises and changes
// nothing; a file a load refuses is refused for the same reason.
bool tvxAppendCubeStream(TtvxCube *ACube, TStream &AStream);
// Raises the error of an append that failed (a damaged or foreign file) as an
// EtvError that names the file (AFileName empty: a stream) and says why.
[[noreturn]] void tvxRaiseAppendFailure(const QString &AFileName, const Exception &AError);

// Whether the file carries the field's values: it is saved and so is every
// master above it (the reader knows a master's entries only when they are stored).
bool tvxSavedInFile(const TtvxCommonField *AField);

// The base fields whose values the file does not hold, to be computed once the
// records are in: AFirst before the parts and attributes, ALater (those
// calculated after all others) last.
void tvxUnsavedBaseFields(const TtvxMasterFields *AFields, std::vector<TtvxCommonUVField *> &AFirst,
                          std::vector<TtvxCommonUVField *> &ALater);

// Reads a group block of a dictionary or part holding AValueCount stored
// values into AGroups: each stored group is made anew (appending: it joins
// the cube's group of its caption, see NamedGroup), the stored Other group
// shows the Other group under its caption, and every member pair puts the
// value at the position APosition gives for its stored position (-1: none)
// into its group.
void tvxReadGroupBlock(TtvxCubeFileReader &AReader, TtvxCommonGroupManager *AGroups, qint32 AValueCount,
                       const std::function<int(qint32)> &APosition, bool AAppending);

// A value just read for a field's dictionary (not its null entry): a text of
// length 0 is the empty text; a date outside the program's range is refused.
void tvxCheckStoredValue(const TtvxCommonField *AField, TtvxValueBuffer &ABuffer);
[[noreturn]] void tvxRefuseStoredValue(const TtvxCommonField *AField);
// Loads a cube file into the cube (its fields and records replaced); raises on
// a bad file and leaves the cube inactive and empty then.
void tvxLoadCubeStream(TtvxCube *ACube, TStream &AStream);
