#pragma once

#include "engine/tvxCube.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <QByteArray>
#include <QString>
#include <memory>

class TtvxFilterManager;

// Raised for a cube file whose bytes contradict themselves (a count larger
// than the data left, a position outside its dictionary, an unknown name).
class EtvCubeFileError : public EReadError {
public:
    explicit EtvCubeFileError(const QString &AMessage) : EReadError(AMessage) {}
};

enum TtvxCubeFileLayout { cfl_None, cfl_New, cfl_Old };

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
    // An i32 count of elements of at least AElementBytes bytes each.
    qint32 ReadCount(qint64 AElementBytes, const char *AWhat);
    // An i32 position inside 0..ACount-1.
    qint32 ReadPosition(qint32 ACount, const char *AWhat);
    quint8 ReadByte();
    qint32 ReadInt32();
    QString ReadUtf8String();
    // A sized block (i32 S, then S bytes), read in pieces.
    void ReadBlock(TMemoryStream &ABlock, const char *AWhat);
    void ReadBytes(void *ABuffer, qint64 ACount);
    [[noreturn]] static void Fail(const QString &AMessage);

private:
    TStream &FStream;
    qint64 FSize = -1; // the stream's size, -1 when unknown
};

// --- the envelope ---

// The 4-byte signature, then the body (compressed unless clNone).
void tvxWriteCubeFile(TtvxCube *ACube, TStream &AStream, TCompressionLevel ALevel, TtvxFilterManager *AFilter = nullptr);
// Through a temporary file and a rename: a failed save keeps the old file.
void tvxSaveCubeToFile(TtvxCube *ACube, const QString &AFileName, TCompressionLevel ALevel,
                       TtvxFilterManager *AFilter = nullptr);

// Checks the signature and returns the stream that delivers the body (the
// source itself or an inflating stream over it); nullptr when the stream is
// no cube file or has no body.
std::unique_ptr<TStream> tvxOpenCubeBody(TStream &AStream, TStream *&ABody);
TtvxCubeFileHeader tvxReadBodyHeader(TtvxCubeFileReader &AReader);

// --- bodies ---

void tvxWriteCubeBody(TtvxCube *ACube, TStream &ABody, TtvxFilterManager *AFilter);
// Loads a cube file into an empty, inactive cube. Raises on a bad file; the
// cube is left inactive then. False when the file holds no cube.
bool tvxReadCubeStream(TtvxCube *ACube, TStream &AStream);
// The older layout, after its header; false when the file asks not to be loaded.
bool tvxReadOldCubeBody(TtvxCube *ACube, TtvxCubeFileReader &AReader, const TtvxCubeFileHeader &AHeader);
// Appends the records of a cube file with the same fields; false when nothing was appended.
bool tvxAppendCubeStream(TtvxCube *ACube, TStream &AStream);

// A stored text of length 0 is the empty text unless it is the null entry.
void tvxEmptyTextNotNull(TtvxDataType AType, TtvxValueBuffer &ABuffer);

// Installs the cube's file hooks (reading and appending cube files and streams).
void tvxRegisterCubeFile();
