#pragma once

#include "export/BlockStream.h"

#include <QIODevice>
#include <QString>

#include <memory>
#include <vector>

enum TCbffDirKind : quint8 { dkEmpty, dkStorage, dkStream, dkLock, dkProp, dkRoot };

// One directory entry of a compound file: a storage or a stream whose data the
// caller writes into Stream.
class TCbffDir {
public:
    TCbffDir(QString name, TCbffDirKind kind, TCbffDir *parent);

    // A child stream; the parent becomes a storage if it was a stream.
    TCbffDir *Add(const QString &name);

    QString Name;
    TBlockStream Stream{4};                   // the entry's data
    std::vector<std::unique_ptr<TCbffDir>> Childs;
    TCbffDir *Parent = nullptr;
    bool IsBlack = true;
    TCbffDirKind Kind;
    qint32 SecID = -2;                        // first sector (mini sector below 4096 bytes)
    qint32 LeftID = -1, RightID = -1, ChildID = -1, SelfID = -1;
};

// A sector area under construction: the data and its allocation chain.
class TCbffStream {
public:
    explicit TCbffStream(int secShift) : Stream(secShift) {}
    // Appends Data padded with 0xFF to whole blocks and chains the blocks;
    // returns the first block, or ENDOFCHAIN for no data.
    qint32 WriteStream(const char *data, qint64 size);
    qint64 Blocks() const { return qint64(Chain.size()); }

    TBlockStream Stream;
    std::vector<qint32> Chain; // one entry per block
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
