#pragma once

#include <QByteArray>

// A memory stream seen as blocks of 2^BlockShift bytes (compound-file sectors).
// Offsets stand in for addresses, so that a growing buffer never leaves a caller
// with a stale pointer.
class TBlockStream {
public:
    explicit TBlockStream(int blockSizeShift);

    int BlockShift() const { return FBlockShift; }
    qint64 BlockSize() const { return qint64(1) << FBlockShift; }
    qint64 Size() const { return FData.size(); }
    const QByteArray &Data() const { return FData; }

    void Write(const void *data, qint64 count);
    void Write(const QByteArray &bytes) { Write(bytes.constData(), bytes.size()); }
    // Appends the low Count (1..4) bytes of Value, little-endian; returns where they went.
    qint64 Imm(quint32 value, int count);
    // Overwrites Count (1..4) bytes already written at Offset.
    void Patch(qint64 offset, quint32 value, int count);
    // Appends Count (>= 1) bytes of Value.
    void Fill(quint8 value, qint64 count);
    // Pads with Value up to the next block boundary; nothing at a boundary.
    void EndBlock(quint8 value);

    qint64 GetCurrentBlock() const { return Size() >> FBlockShift; }
    qint64 GetBlocksCount() const { return (Size() + BlockSize() - 1) >> FBlockShift; }
    const char *GetBlockData(qint64 i) const;
    qint64 GetBlockSize(qint64 i) const;

private:
    int FBlockShift;  // block size = 2^FBlockShift, 1..12
    QByteArray FData; // the bytes
};

// "%d is out of bounds [%d, %d]"
[[noreturn]] void RaiseOutOfBounds(qint64 value, qint64 low, qint64 high);
