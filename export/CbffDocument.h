#pragma once

#include "export/BlockStream.h"

#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Writes a stream's data to a device when the file is written out, answering how
// many bytes it wrote: the data of a large stream that stays out of memory.
using TCbffSource = std::function<qint64(QIODevice &)>;

enum TCbffDirKind : quint8 { dkEmpty, dkStorage, dkStream, dkLock, dkProp, dkRoot };

// One directory entry of a compound file: a storage or a stream whose data the
// caller writes into Stream.
class TCbffDir {
public:
    TCbffDir(QString name, TCbffDirKind kind, TCbffDir *parent);

    // A child stream; the parent becomes a storage if it was a stream.
    TCbffDir *Add(const QString &name);
    // Takes the entry's data, ASize bytes, from ASource when the file is written,
    // instead of from Stream.
    void SetSource(qint64 ASize, TCbffSource ASource);
    qint64 DataSize() const { return FSource ? FSourceSize : Stream.Size(); }
    const TCbffSource &Source() const { return FSource; }

    QString Name;
    TBlockStream Stream{4}; // the entry's data, unless it comes from a source
    std::vector<std::unique_ptr<TCbffDir>> Childs;
    TCbffDir *Parent = nullptr;
    bool IsBlack = true;
    TCbffDirKind Kind;
    qint32 SecID = -2;                        // first sector (mini sector below 4096 bytes)
    qint32 LeftID = -1, RightID = -1, ChildID = -1, SelfID = -1;

private:
    TCbffSource FSource;    // gives the data when it is not in Stream
    qint64 FSourceSize = 0; // how many bytes FSource gives
};

// A sector area under construction: the data and its allocation chain. The
// blocks of a stream that comes from a source hold no bytes here: they are
// written from the source when the area is saved.
class TCbffStream {
public:
    explicit TCbffStream(int secShift) : Stream(secShift) {}
    // Appends Data padded with 0xFF to whole blocks and chains the blocks;
    // returns the first block, or ENDOFCHAIN for no data.
    qint32 WriteStream(const char *data, qint64 size);
    // Chains the blocks of Size bytes that ASource gives when the area is saved;
    // returns the first block, or ENDOFCHAIN for no data.
    qint32 ReserveStream(qint64 size, const TCbffSource &source);
    qint64 Blocks() const { return qint64(Chain.size()); }
    // Writes the blocks in order, each stream from a source padded like the others.
    void SaveTo(QIODevice &target) const;

    TBlockStream Stream;       // the bytes of the blocks held here
    std::vector<qint32> Chain; // one entry per block

private:
    // Chains Count blocks from First on.
    void chainBlocks(qint64 first, qint64 count);

    struct TReserved {
        qint64 Size; // bytes the source gives
        TCbffSource Source;
        qint64 Before; // bytes of Stream written before its blocks
    };
    std::vector<TReserved> FReserved; // in block order
};

// A write-only compound file (version 3, 512-byte sectors, 64-byte mini sectors):
// build the tree, fill the streams, then Flush lays everything out in one pass.
class TCbffDocument {
public:
    static constexpr qint32 FreeSect = -1, EndOfChain = -2, FatSect = -3, DifSect = -4;
    static constexpr int SecShift = 9, ShortSecShift = 6, MinStreamSize = 4096;

    TCbffDocument();
    void Flush(QIODevice &target);
    QByteArray ToBytes();

    // FAT sectors F and DIFAT sectors D for a main chain of N sectors: the smallest
    // F whose 128 entries per sector cover N + F + D.
    static std::pair<qint32, qint32> FatLayout(qint64 chainEntries);

    TCbffDir Root;
};
