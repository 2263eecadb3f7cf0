#pragma once

#include "platform/rtl/Bcd.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Variant.h"

#include <QString>

// The binary pieces of the engine's streams. Integers are little-endian;
// texts carry an unsigned 16-bit length (bytes for UTF-8 and single-byte
// text, code units for UTF-16LE) and no terminator. Single-byte text is
// Windows-1252. A text longer than 65,535 is written clipped at 65,535 on a
// character boundary. Every reader raises EReadError when the stream ends
// inside a value.
//
// Text buffers (the "Text" routines) are heap blocks from std::malloc,
// NUL-terminated; the caller frees them with std::free.

inline constexpr int MaxStreamTextLength = 65535;

// Counts the texts that the writers here (and the dictionaries' text values)
// clip to MaxStreamTextLength on this thread while it lives, so that a save
// can say how many texts it cut. Counters nest: an inner one passes its count
// on to the one around it when it ends.
class TtvxClippedTexts {
public:
    TtvxClippedTexts();
    ~TtvxClippedTexts();
    TtvxClippedTexts(const TtvxClippedTexts &) = delete;
    TtvxClippedTexts &operator=(const TtvxClippedTexts &) = delete;
    int Count() const { return FCount; }
    // One more text clipped, told to the innermost live counter if there is one.
    static void Add();

private:
    TtvxClippedTexts *FOuter;
    int FCount = 0;
};

void StreamWriteUtf8String(TStream &Stream, const QString &S);
QString StreamReadUtf8String(TStream &Stream);
void StreamWriteAnsiString(TStream &Stream, const QString &S);
QString StreamReadAnsiString(TStream &Stream);
void StreamWriteAnsiText(TStream &Stream, const char *P);
char *StreamReadAnsiText(TStream &Stream);
void StreamWriteWideText(TStream &Stream, const char16_t *P);
void StreamWriteWideString(TStream &Stream, const QString &S);
char16_t *StreamReadWideText(TStream &Stream);
Variant StreamReadWideStringVariant(TStream &Stream);

quint16 StreamReadUInt16(TStream &Stream);
void StreamWriteUInt16(TStream &Stream, quint16 Value);
qint32 StreamReadInt32(TStream &Stream);
void StreamWriteInt32(TStream &Stream, qint32 Value);
qint64 StreamReadInt64(TStream &Stream);
void StreamWriteInt64(TStream &Stream, qint64 Value);
float StreamReadSingle(TStream &Stream);
double StreamReadDouble(TStream &Stream);
void StreamWriteDouble(TStream &Stream, double Value);
// Fixed-point currency: the value x 10000 as a signed 64-bit integer.
qint64 StreamReadCurrency(TStream &Stream);
bool StreamReadBoolean(TStream &Stream);
void StreamWriteBoolean(TStream &Stream, bool Value);
quint8 StreamReadByte(TStream &Stream);
void StreamWriteByte(TStream &Stream, quint8 Value);
TSQLTimeStamp StreamReadTimeStamp(TStream &Stream);
void StreamWriteTimeStamp(TStream &Stream, const TSQLTimeStamp &Value);
TBcd StreamReadBcd(TStream &Stream);
void StreamWriteBcd(TStream &Stream, const TBcd &Value);

// i32 size of M, then all of M; M must be rewound (EStreamError otherwise, nothing written).
void StreamWriteBlock(TStream &Stream, TMemoryStream &M);
// i32 size, then that many bytes appended to M; M is rewound to 0 afterwards.
void StreamReadBlock(TStream &Stream, TMemoryStream &M);
// Copies Src from its position to its end into Dst, in blocks of 8192 bytes; Dst is rewound to 0.
void StreamCopy(TStream &Src, TStream &Dst);

// One value whose variant type code the caller knows; unknown codes read nothing and give Null.
Variant StreamReadTypedVariant(TStream &Stream, int TypeCode);

// A new UTF-16 copy of a NUL-terminated single-byte text; frees P. nullptr for nullptr.
char16_t *AnsiTextToWideText(char *P);
