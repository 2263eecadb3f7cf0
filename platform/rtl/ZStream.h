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
    qint64 Size() override { return totalIn_; }

    void Finish();
    // Compressed size over uncompressed size in percent saved, as classic.
    double CompressionRate() const;

private:
    void flushOutput();

    TStream &dest_;
    std::unique_ptr<ZStreamState> z_;
    std::unique_ptr<unsigned char[]> buffer_; // compressed bytes waiting for dest
    qint64 totalIn_ = 0;
    qint64 totalOut_ = 0;
    bool finished_ = false;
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

    TStream &source_;
    qint64 sourceStart_;                      // where the compressed data begins
    std::unique_ptr<ZStreamState> z_;
    std::unique_ptr<unsigned char[]> buffer_; // compressed bytes read ahead
    qint64 position_ = 0;                     // uncompressed bytes delivered
    bool ended_ = false;                      // the compressed data is complete
};

// Whole-buffer helpers for small blocks.
QByteArray ZCompress(const QByteArray &data, TZCompressionLevel level = zcDefault);
QByteArray ZDecompress(const QByteArray &data);
