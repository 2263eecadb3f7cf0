#pragma once

#include "platform/rtl/Stream.h"

#include <memory>

enum TZCompressionLevel { zcNone, zcFastest, zcDefault, zcMax };

struct ZStreamState; // zlib's z_stream, kept out of this header

// Compresses what is written to it into `dest` in zlib format, a large
// buffer at a time. Finish() (or the destructor) writes the end of the data;
// call Finish() where a failing destination must be reported.
class TZCompressionStream : public TStream {
public:
    explicit TZCompressionStream(TStream &dest, TZCompressionLevel level = zcDefault);
    ~TZCompressionStream() override;

    qint64 Read(void *buffer, qint64 count) override;   // raises EZlibError
    qint64 Write(const void *buffer, qint64 count) override;
    // Only Seek(0, soCurrent): the number of bytes written so far.
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 Size() override { return FTotalIn; }

    void Finish();
    // Compressed size over uncompressed size in percent saved, as classic.
    double CompressionRate() const;

private:
    void flushOutput();

    TStream &FDest;
    std::unique_ptr<ZStreamState> FZState;
    std::unique_ptr<unsigned char[]> FBuffer; // compressed bytes waiting for dest
    qint64 FTotalIn = 0;
    qint64 FTotalOut = 0;
    bool FFinished = false;
};

// Reads the zlib data that `source` holds from its current position,
// decompressing a large buffer at a time. Corrupt data raises EZlibError; data
// that ends too early raises EReadError. When the compressed data ends the
// source is left just after it.
class TZDecompressionStream : public TStream {
public:
    explicit TZDecompressionStream(TStream &source);
    ~TZDecompressionStream() override;

    qint64 Read(void *buffer, qint64 count) override;
    qint64 Write(const void *buffer, qint64 count) override; // raises EZlibError
    // Forward seeks decompress and discard; Seek(0, soBeginning) starts over.
    // Backward and end-relative seeks raise EZlibError.
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 Size() override { return -1; }

private:
    void reset();
    void skip(qint64 count);

    TStream &FSource;
    qint64 FSourceStart;                      // where the compressed data begins
    std::unique_ptr<ZStreamState> FZState;
    std::unique_ptr<unsigned char[]> FBuffer; // compressed bytes read ahead
    qint64 FPosition = 0;                     // uncompressed bytes delivered
    bool FEnded = false;                      // the compressed data is complete
};

// Whole-buffer helpers for small blocks.
QByteArray ZCompress(const QByteArray &data, TZCompressionLevel level = zcDefault);
QByteArray ZDecompress(const QByteArray &data);
