/*
 * Appends bytes to a growing in-memory buffer and reports on it in fixed power-of-two blocks. Imm
 * appends a little-endian field and returns its offset, which the caller can later hand to Patch;
 * EndBlock pads up to a block boundary. Each range check goes through RaiseOutOfBounds, which
 * throws EListError instead of returning.
 */
#include "export/BlockStream.h"

#include "platform/rtl/Exception.h"

void RaiseOutOfBounds(qint64 value, qint64 low, qint64 high)
{
    throw EListError(QStringLiteral("%1 is out of bounds [%2, %3]").arg(value).arg(low).arg(high));
}

TBlockStream::TBlockStream(int blockSizeShift) : FBlockShift(blockSizeShift)
{
    // Shift 12 caps blocks at 4096 bytes; the callers here use shifts 4, 6 and 9.
    if (blockSizeShift < 1 || blockSizeShift > 12)
        RaiseOutOfBounds(blockSizeShift, 1, 12);
}

void TBlockStream::Write(const void *data, qint64 count)
{
    if (count > 0)
        FData.append(static_cast<const char *>(data), count);
}

qint64 TBlockStream::Imm(quint32 value, int count)
{
    if (count < 1 || count > 4)
        RaiseOutOfBounds(count, 1, 4);
    const qint64 at = Size();
    for (int i = 0; i < count; ++i)
        FData.append(char(value >> (8 * i)));
    return at;
}

void TBlockStream::Patch(qint64 offset, quint32 value, int count)
{
    if (count < 1 || count > 4)
        RaiseOutOfBounds(count, 1, 4);
    if (offset < 0 || offset + count > Size())
        RaiseOutOfBounds(offset, 0, Size() - count);
    for (int i = 0; i < count; ++i)
        FData[offset + i] = char(value >> (8 * i));
}

void TBlockStream::Fill(quint8 value, qint64 count)
{
    if (count < 1)
        RaiseOutOfBounds(count, 1, std::numeric_limits<int>::max());
    FData.append(count, char(value));
}

void TBlockStream::EndBlock(quint8 value)
{
    // With 512-byte blocks and 700 bytes written, rest is 188, so 324 bytes of Value bring the
    // size to 1024.
    const qint64 rest = Size() & (BlockSize() - 1);
    if (rest)
        FData.append(BlockSize() - rest, char(value));
}

const char *TBlockStream::GetBlockData(qint64 i) const
{
    if (i < 0 || i >= GetBlocksCount())
        RaiseOutOfBounds(i, 0, GetBlocksCount() - 1);
    return FData.constData() + (i << FBlockShift);
}

qint64 TBlockStream::GetBlockSize(qint64 i) const
{
    if (i < 0 || i >= GetBlocksCount())
        RaiseOutOfBounds(i, 0, GetBlocksCount() - 1);
    // Only the last block can be short: with 512-byte blocks and 700 bytes, block 1 reports 188.
    return std::min(BlockSize(), Size() - (i << FBlockShift));
}
