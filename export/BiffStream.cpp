/*
 * Builds a record stream in which only the newest record (FTail) stays in memory and grows as its
 * body is written, while every earlier record is pushed to a QBuffer or, when cached, to a spill
 * file. TBiffRecord handles name a record by the offset of its header and read or patch its bytes
 * through ReadAt and WriteAt, which split each access between the device and the tail. A handle
 * may only write to the tail record or to the record its trailing CONTINUE records extend. When a
 * body reaches biff::MaxRecordData, Write starts a CONTINUE record and carries on there. Each Add
 * also stores a handle in FRecords, so records can be found again by index.
 */
#include "export/BiffStream.h"

#include "export/SpillFile.h"

#include "platform/rtl/Files.h"

#include <QBuffer>
#include <QtEndian>

#include <cstring>

// Throws EBiffAssertion with the message and the given line number in its text.
void RaiseBiffAssertion(const char *message, int line)
{
    throw EBiffAssertion(QStringLiteral("%1 (tvxBIFF, line %2)").arg(QLatin1String(message)).arg(line));
}

// --- record handle ---

quint16 TBiffRecord::Id() const
{
    // Reads through the stream, so the header is found whether it is still in the tail or already
    // on the device.
    return qFromLittleEndian<quint16>(FOwner->ReadAt(FOffset, 2).constData());
}

quint16 TBiffRecord::Size() const
{
    // The length is the header's second word; appendToLast keeps it current for the record being
    // built.
    return qFromLittleEndian<quint16>(FOwner->ReadAt(FOffset + 2, 2).constData());
}

void TBiffRecord::Write(const void *data, qint64 count)
{
    TBiffStream &s = *FOwner;
    BIFF_ASSERT(!s.FTail.isEmpty(), "No record to write to");
    // The bytes always land in FTail, the stream's newest record, so a handle on FLastRec writes
    // into its CONTINUE when one was started.
    BIFF_ASSERT(FOffset == s.FLastRec || FOffset == s.FTailOffset, "Only the last record can be modified");
    auto *p = static_cast<const char *>(data);
    while (count > 0) {
        // Room is measured against the tail's body: if the limit is L and the tail holds L-10
        // bytes, a 25-byte write puts 10 bytes here and 15 into a new CONTINUE.
        qint64 room = biff::MaxRecordData - s.LastSize();
        if (room == 0) {
            s.Add(biff::CONTINUE);
            room = biff::MaxRecordData;
        }
        const qint64 n = std::min(room, count);
        s.appendToLast(p, n);
        p += n;
        count -= n;
    }
}

void TBiffRecord::WriteConst(quint32 value, int size)
{
    BIFF_ASSERT(size >= 1 && size <= 4, "Constant size must be 1 to 4 bytes");
    char b[4];
    // All four bytes are produced; taking the first size of them keeps the low-order ones.
    qToLittleEndian(value, b);
    Write(b, size);
}

void TBiffRecord::WriteDouble(double value)
{
    char b[8];
    qToLittleEndian(value, b);
    Write(b, 8);
}

void TBiffRecord::WriteZeros(qint64 count)
{
    BIFF_ASSERT(count >= 1, "Zero count must be positive");
    // Goes through Write, so a long run of zeros is split into CONTINUE records like any other
    // data.
    const QByteArray zeros(count, '\0');
    Write(zeros);
}

void TBiffRecord::WriteBytes(qint64 offset, quint32 value, int size)
{
    BIFF_ASSERT(size >= 1 && size <= 4, "Constant size must be 1 to 4 bytes");
    // Offsets count from the body, past the 4-byte header, and only bytes already written can be
    // patched.
    BIFF_ASSERT(offset >= 0 && offset + size <= Size(), "Write outside the record");
    char b[4];
    qToLittleEndian(value, b);
    FOwner->WriteAt(FOffset + 4 + offset, QByteArray(b, size));
}

QByteArray TBiffRecord::SaveToBytes() const
{
    // Body only; the read may span the device and the tail.
    return FOwner->ReadAt(FOffset + 4, Size());
}

void TBiffRecord::LoadFromBytes(const QByteArray &body)
{
    // An equal size keeps the record's length word and every later offset unchanged.
    BIFF_ASSERT(body.size() == Size(), "Body size differs from the record");
    FOwner->WriteAt(FOffset + 4, body);
}

// --- record stream ---

TBiffStream::TBiffStream(bool cached)
{
    // Without the cache, the bytes live in an in-memory QBuffer and the handles in an in-memory
    // list.
    if (!cached) {
        auto buffer = std::make_unique<QBuffer>();
        buffer->open(QIODevice::ReadWrite);
        FStream = std::move(buffer);
        FRecords = std::make_unique<TListCache<TBiffRecord>>();
        return;
    }
    // Three spill files: the record bytes, and a handle's data and index for the cache.
    const QString name = TempFolder() + QStringLiteral("/quelva-biff-XXXXXX");
    FStream = std::make_unique<TSpillFile>(name);
    FHandleData = std::make_unique<TSpillFile>(name);
    FHandleIndex = std::make_unique<TSpillFile>(name);
    // A handle is stored as its offset alone; reading one back binds it to this stream.
    FRecords = std::make_unique<TListCache<TBiffRecord>>(
        TLcCreateParams{FHandleData.get(), FHandleIndex.get(), 4},
        [](QIODevice &d, const TBiffRecord &r) {
            // A handle is saved as the record offset in 8 little-endian bytes; the owner is not
            // saved, since reading rebinds to this stream.
            char b[8];
            qToLittleEndian(quint64(r.Offset()), b);
            if (d.write(b, 8) != 8)
                throw EStreamError(SWriteError());
        },
        [this](QIODevice &d) -> std::unique_ptr<TBiffRecord> {
            char b[8];
            if (d.read(b, 8) != 8)
                return nullptr;
            // An offset outside the stream's current size yields no handle.
            const qint64 offset = qint64(qFromLittleEndian<quint64>(b));
            if (offset < 0 || offset >= Size())
                return nullptr;
            return std::make_unique<TBiffRecord>(this, offset);
        });
}

TBiffStream::~TBiffStream() = default;

TBiffRecord TBiffStream::Add(quint16 id)
{
    // A record is complete once the next one starts, so the old tail goes to the device first;
    // after that its bytes are reached only through ReadAt and WriteAt.
    flushTail();
    // The new tail holds just the header: the id and a zero length that appendToLast updates.
    FTail.resize(4);
    qToLittleEndian(id, FTail.data());
    qToLittleEndian(quint16(0), FTail.data() + 2);
    // CONTINUE records leave FLastRec alone, so LastRec keeps naming the record they extend.
    if (id != biff::CONTINUE)
        FLastRec = FTailOffset;
    TBiffRecord rec(this, FTailOffset);
    FRecords->Add(std::make_unique<TBiffRecord>(rec));
    return rec;
}

TBiffRecord TBiffStream::AddBOF(quint16 dt)
{
    TBiffRecord r = Add(biff::BOF);
    r.WriteConst(0x0600, 2);
    r.WriteConst(dt, 2);
    r.WriteConst(0x2013, 2);
    r.WriteConst(0x07CD, 2);
    r.WriteConst(0x0000C009, 4);
    r.WriteConst(0x00000306, 4);
    return r;
}

TBiffRecord TBiffStream::GetRecord(qint64 index)
{
    const TBiffRecord *r = FRecords->GetObject(index);
    // When the cache yields nothing, a default handle with no owner is returned, for which IsValid
    // is false.
    return r ? *r : TBiffRecord();
}

void TBiffStream::flushTail()
{
    if (FTail.isEmpty())
        return;
    // Seek only when a read or a patch moved away: a file device flushes on every seek.
    if ((FStream->pos() != FTailOffset && !FStream->seek(FTailOffset)) || FStream->write(FTail) != FTail.size())
        throw EStreamError(SWriteError());
    // The next record starts right after the bytes just written.
    FTailOffset += FTail.size();
    FTail.clear();
}

void TBiffStream::appendToLast(const char *data, qint64 count)
{
    FTail.append(data, count);
    qToLittleEndian(quint16(FTail.size() - 4), FTail.data() + 2);
}

QByteArray TBiffStream::ReadAt(qint64 offset, qint64 count)
{
    QByteArray out;
    // A range may start on the device and run into the tail: e.g. with the tail at 1000, reading 8
    // bytes from 996 takes 4 from the device and FTail[0..4) for the rest.
    if (offset < FTailOffset) {
        const qint64 n = std::min(count, FTailOffset - offset);
        if (!FStream->seek(offset))
            throw EStreamError(QStringLiteral("Stream seek error"));
        out = FStream->read(n);
        if (out.size() != n)
            throw EReadError(SReadError());
        offset += n;
        count -= n;
    }
    if (count > 0)
        out += FTail.mid(offset - FTailOffset, count);
    return out;
}

void TBiffStream::WriteAt(qint64 offset, const QByteArray &bytes)
{
    // Only bytes already written may be overwritten; the stream never grows here.
    BIFF_ASSERT(offset >= 0 && offset + bytes.size() <= Size(), "Write outside the stream");
    qint64 done = 0;
    if (offset < FTailOffset) {
        const qint64 n = std::min<qint64>(bytes.size(), FTailOffset - offset);
        if (!FStream->seek(offset) || FStream->write(bytes.constData(), n) != n)
            throw EStreamError(SWriteError());
        done = n;
    }
    if (done < bytes.size())
        std::memcpy(FTail.data() + (offset + done - FTailOffset), bytes.constData() + done, size_t(bytes.size() - done));
}

qint64 TBiffStream::SaveToStream(QIODevice &target)
{
    // The device part is copied in 1 MiB pieces through ReadAt so a spilled stream is never loaded
    // whole; the tail follows.
    constexpr qint64 piece = 1 << 20;
    for (qint64 at = 0; at < FTailOffset; at += piece) {
        const QByteArray part = ReadAt(at, std::min(piece, FTailOffset - at));
        if (target.write(part) != part.size())
            throw EStreamError(SWriteError());
    }
    if (target.write(FTail) != FTail.size())
        throw EStreamError(SWriteError());
    return Size();
}

QByteArray TBiffStream::ToBytes()
{
    // The whole stream ends up in memory.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer);
    return buffer.data();
}
