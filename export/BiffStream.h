#pragma once

#include "export/BiffObject.h"
#include "export/ListCache.h"

#include <QByteArray>
#include <QIODevice>

#include <memory>

// A handle on one record of a record stream: the stream and the offset of the
// record's 4-byte header. Copying a handle is cheap; the bytes stay in the stream.
class TBiffRecord {
public:
    TBiffRecord() = default;
    TBiffRecord(TBiffStream *owner, qint64 offset) : FOwner(owner), FOffset(offset) {}

    quint16 Id() const;
    quint16 Size() const; // body bytes
    qint64 Offset() const { return FOffset; }
    bool IsValid() const { return FOwner != nullptr; }

    // Appends to the body; data beyond the record limit goes to CONTINUE records.
    void Write(const void *data, qint64 count);
    void Write(const QByteArray &bytes) { Write(bytes.constData(), bytes.size()); }
    // Value as 1 to 4 little-endian bytes.
    void WriteConst(quint32 value, int size);
    void WriteDouble(double value);
    void WriteZeros(qint64 count);
    // Overwrites bytes already written at Offset inside the body.
    void WriteBytes(qint64 offset, quint32 value, int size);

    // The body, and writing back a body of the same size (the encryption's pass).
    QByteArray SaveToBytes() const;
    void LoadFromBytes(const QByteArray &body);

private:
    TBiffStream *FOwner = nullptr; // stream holding the record
    qint64 FOffset = 0;            // stream offset of the record header
};

// The bytes of a record stream (the "Workbook" stream's content) and a handle on
// each record. Cached, the bytes and the handles live in temporary files that go
// away with the stream.
class TBiffStream {
public:
    explicit TBiffStream(bool cached = false);
    ~TBiffStream();
    TBiffStream(const TBiffStream &) = delete;
    TBiffStream &operator=(const TBiffStream &) = delete;

    TBiffRecord Add(quint16 id);
    TBiffRecord AddBOF(quint16 dt);
    TBiffRecord AddEOF() { return Add(biff::EOF_); }
    TBiffRecord GetRecord(qint64 index);
    qint64 Count() { return FRecords->Count(); }
    qint64 Size() const { return FTailOffset + FTail.size(); }
    // The last record that is not a CONTINUE.
    TBiffRecord LastRec() { return TBiffRecord(this, FLastRec); }
    // Body bytes of the stream's last record (a CONTINUE when one was started).
    int LastSize() const { return int(FTail.size()) - 4; }

    // Copies every byte to the target; answers how many.
    qint64 SaveToStream(QIODevice &target);
    QByteArray ToBytes();

    // Raw access by stream offset, for patches and the encryption pass.
    QByteArray ReadAt(qint64 offset, qint64 count);
    void WriteAt(qint64 offset, const QByteArray &bytes);

private:
    friend class TBiffRecord;
    void flushTail();
    // Appends to the last record without splitting; the caller keeps the limit.
    void appendToLast(const char *data, qint64 count);

    std::unique_ptr<QIODevice> FStream;    // all records but the last
    // Cached, the spill files of the record handles (data and index); before FRecords, which uses them.
    std::unique_ptr<QIODevice> FHandleData, FHandleIndex;
    std::unique_ptr<TListCache<TBiffRecord>> FRecords;    // a handle per record
    QByteArray FTail;                      // the last record, header included: it is the one that grows
    qint64 FTailOffset = 0;                // its offset
    qint64 FLastRec = -1;                  // offset of the last record that is not a CONTINUE
};
