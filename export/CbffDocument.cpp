/*
 * Builds a compound file in memory and writes it out. Callers build a tree of storage and stream
 * entries, and sector areas hand out chained blocks. A single Flush lays out the stream data, mini
 * stream, directory, mini FAT, FAT and DIFAT, then writes the 512-byte header followed by the main
 * area. Flush numbers the entries and links siblings into a red-black tree before assigning
 * sectors, because each directory entry records its sibling, child and first-sector numbers.
 * Streams with a source are read from it only while Flush runs.
 */
#include "export/CbffDocument.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <QBuffer>
#include <QtEndian>

#include <algorithm>
#include <functional>

// --- entries ---

TCbffDir::TCbffDir(QString name, TCbffDirKind kind, TCbffDir *parent)
    : Name(std::move(name)), Parent(parent), Kind(kind)
{
}

// Children start as streams; adding one to a stream turns it into a storage, and Flush writes data
// only for entries of kind dkStream.
TCbffDir *TCbffDir::Add(const QString &name)
{
    if (Kind == dkStream)
        Kind = dkStorage;
    Childs.push_back(std::make_unique<TCbffDir>(name, dkStream, this));
    return Childs.back().get(); // siblings are linked as a tree when flushing
}

void TCbffDir::SetSource(qint64 ASize, TCbffSource ASource)
{
    FSourceSize = ASize;
    FSource = std::move(ASource);
}

// --- sector areas ---

void TCbffStream::chainBlocks(qint64 first, qint64 count)
{
    // Each block points to the next and the last ends the chain: first 5 with count 3 gives 6, 7,
    // EndOfChain. Count must be at least one, which the callers ensure by passing only positive
    // sizes.
    for (qint64 b = first; b < first + count - 1; ++b)
        Chain.push_back(qint32(b + 1));
    Chain.push_back(TCbffDocument::EndOfChain);
}

qint32 TCbffStream::WriteStream(const char *data, qint64 size)
{
    if (size <= 0)
        return TCbffDocument::EndOfChain;
    // The first block comes from the chain length, not from Stream's size, because reserved blocks
    // take chain entries but no bytes in Stream.
    const qint32 first = qint32(Blocks());
    Stream.Write(data, size);
    Stream.EndBlock(0xFF);
    chainBlocks(first, (size + Stream.BlockSize() - 1) >> Stream.BlockShift());
    return first;
}

qint32 TCbffStream::ReserveStream(qint64 size, const TCbffSource &source)
{
    if (size <= 0)
        return TCbffDocument::EndOfChain;
    const qint32 first = qint32(Blocks());
    // Before marks where in Stream's bytes the source's output must be spliced when SaveTo runs.
    FReserved.push_back({size, source, Stream.Size()});
    chainBlocks(first, (size + Stream.BlockSize() - 1) >> Stream.BlockShift());
    return first;
}

void TCbffStream::SaveTo(QIODevice &target) const
{
    auto write = [&](const char *data, qint64 size) {
        if (size > 0 && target.write(data, size) != size)
            throw EStreamError(SWriteError());
    };
    qint64 at = 0; // bytes of Stream written
    for (const TReserved &r : FReserved) {
        write(Stream.Data().constData() + at, r.Before - at);
        at = r.Before;
        // A source that writes a different byte count would shift every later sector, so this
        // throws instead.
        if (r.Source(target) != r.Size)
            throw EStreamError(SWriteError());
        // Pads the source's bytes to a whole block as EndBlock does for written streams: 5000
        // bytes in 512-byte blocks gives -5000 & 511 = 120 bytes of 0xFF.
        const qint64 pad = -r.Size & (Stream.BlockSize() - 1);
        write(QByteArray(pad, char(0xFF)).constData(), pad);
    }
    write(Stream.Data().constData() + at, Stream.Size() - at);
}

// --- document ---

TCbffDocument::TCbffDocument() : Root(QStringLiteral("Root Entry"), dkRoot, nullptr) {}

std::pair<qint32, qint32> TCbffDocument::FatLayout(qint64 chainEntries)
{
    // Each FAT sector holds 128 entries, the header lists the first 109 FAT sectors, and each
    // DIFAT sector lists 127 more. The loop grows F until the FAT covers the data sectors plus
    // itself and the DIFAT. For 300 sectors, F=2 gives 256 < 302 and F=3 gives 384 >= 303, so the
    // result is {3, 0}.
    qint64 f = 1;
    for (;;) {
        const qint64 d = f > 109 ? (f - 109 + 126) / 127 : 0;
        if (f * 128 >= chainEntries + f + d)
            return {qint32(f), qint32(d)};
        ++f;
    }
}

namespace {

// Directory siblings are ordered by name length, then by the upper-cased names.
// Upper-casing goes code unit by code unit, so that a name keeps its length.
bool cbffLess(const TCbffDir *a, const TCbffDir *b)
{
    // Names are cut to 31 code units as in the directory entry, so the order matches what is
    // written. Equal names compare false, and stable_sort keeps such children in insertion order.
    const QString na = a->Name.left(31), nb = b->Name.left(31);
    if (na.size() != nb.size())
        return na.size() < nb.size();
    for (qsizetype i = 0; i < na.size(); ++i) {
        const char16_t ua = na[i].toUpper().unicode(), ub = nb[i].toUpper().unicode();
        if (ua != ub)
            return ua < ub;
    }
    return false;
}

// A balanced tree of the sorted siblings: nil depths differ by at most one, so
// colouring the nodes of the deepest level red (when it is not full) gives every
// path the same number of black nodes and no red node a red child.
qint32 buildTree(std::vector<TCbffDir *> &sorted, int lo, int hi, int depth, int redDepth)
{
    if (lo > hi)
        return -1;
    // The upper middle becomes the node: lo 0 and hi 3 pick 2, leaving 0..1 to the left and 3 to
    // the right. An empty range returns -1, the link for no entry.
    const int mid = (lo + hi + 1) / 2;
    TCbffDir *node = sorted[size_t(mid)];
    node->IsBlack = depth != redDepth;
    node->LeftID = buildTree(sorted, lo, mid - 1, depth + 1, redDepth);
    node->RightID = buildTree(sorted, mid + 1, hi, depth + 1, redDepth);
    return node->SelfID;
}

int ceilLog2(qint64 v)
{
    int r = 0;
    // Finds the smallest r with 2^r >= v: 1 gives 0 and 5 gives 3.
    while ((qint64(1) << r) < v)
        ++r;
    return r;
}

void putLE32(char *p, qint32 v) { qToLittleEndian(quint32(v), p); }

// The data of a stream short enough for the mini stream, from its source when it has one.
QByteArray shortData(const TCbffDir &d)
{
    if (!d.Source())
        return d.Stream.Data();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (d.Source()(buffer) != d.DataSize())
        throw EStreamError(SWriteError());
    return buffer.data();
}

} // namespace

void TCbffDocument::Flush(QIODevice &target)
{
    TCbffStream main(SecShift), mini(ShortSecShift);

    // Number the entries depth first, parents before children.
    std::vector<TCbffDir *> entries;
    // SelfID is the entry's index in the directory; preorder numbering gives the root 0 and puts
    // parents before children.
    std::function<void(TCbffDir *)> number = [&](TCbffDir *d) {
        d->SelfID = qint32(entries.size());
        entries.push_back(d);
        for (auto &c : d->Childs)
            number(c.get());
    };
    number(&Root);
    Root.IsBlack = true;
    // The root has no siblings, so only its ChildID links onward.
    Root.LeftID = Root.RightID = -1;
    for (TCbffDir *d : entries) {
        if (d->Childs.empty()) {
            d->ChildID = -1;
            continue;
        }
        std::vector<TCbffDir *> sorted;
        for (auto &c : d->Childs)
            sorted.push_back(c.get());
        std::stable_sort(sorted.begin(), sorted.end(), cbffLess);
        const int n = int(sorted.size());
        // With four children, deepest is ceilLog2(5) = 3 and 8 != 5, so the one node at depth 3 is
        // red. Three children fill depths 1-2 exactly, and redDepth -1 keeps them all black.
        const int deepest = ceilLog2(n + 1); // nodes lie at depths 1 .. ceil(log2(n + 1))
        const bool full = (qint64(1) << deepest) == n + 1;
        d->ChildID = buildTree(sorted, 0, n - 1, 1, full ? -1 : deepest);
    }

    // Stream data: short streams to the mini area, the others to their own sectors.
    for (TCbffDir *d : entries) {
        if (d == &Root)
            continue;
        // Entries other than the root that are not streams get sector 0 here and size 0 in the
        // directory.
        if (d->Kind != dkStream) {
            d->SecID = 0;
            continue;
        }
        const qint64 size = d->DataSize();
        // An empty stream takes no blocks. Streams of MinStreamSize bytes or more take 512-byte
        // sectors, reserved when they have a source. Shorter ones are read into memory and go to
        // 64-byte mini sectors, so their SecID counts mini sectors.
        if (size == 0)
            d->SecID = EndOfChain;
        else if (size >= MinStreamSize)
            d->SecID = d->Source() ? main.ReserveStream(size, d->Source())
                                   : main.WriteStream(d->Stream.Data().constData(), size);
        else
            d->SecID = mini.WriteStream(shortData(*d).constData(), size);
    }
    const qint64 miniSize = mini.Stream.Size();
    // The mini stream is itself stored in main sectors starting at the root's SecID; with no short
    // streams it is empty and the root gets EndOfChain.
    Root.SecID = main.WriteStream(mini.Stream.Data().constData(), miniSize);

    // Directory: 128 bytes an entry, completed with empty entries to whole sectors.
    QByteArray dir;
    for (TCbffDir *d : entries) {
        QByteArray e(128, '\0');
        char *p = e.data();
        const QString name = d->Name.left(31);
        // The name is copied as UTF-16 code units into the first 64 bytes, and at most 31 units
        // leave bytes 62-63 zero as the terminator. The length field counts that terminator, so
        // Book gives (4 + 1) * 2 = 10.
        std::copy_n(reinterpret_cast<const char *>(name.utf16()), name.size() * 2, p);
        qToLittleEndian(quint16((name.size() + 1) * 2), p + 64);
        quint8 type = d->Kind;
        if (d == &Root)
            type = dkRoot;
        p[66] = char(type);
        p[67] = char(d->IsBlack ? 1 : 0);
        putLE32(p + 68, d->LeftID);
        putLE32(p + 72, d->RightID);
        putLE32(p + 76, d->ChildID);
        putLE32(p + 116, d->SecID);
        // The root records the mini stream's size, a stream its data size, and anything else 0.
        putLE32(p + 120, qint32(d == &Root ? miniSize : d->Kind == dkStream ? d->DataSize() : 0));
        dir += e;
    }
    // Four 128-byte entries fill a 512-byte sector, and padding entries carry -1 in all three
    // links. Five entries give 640 bytes, so three more are added to reach 1024.
    while (dir.size() % 512) {
        QByteArray e(128, '\0');
        putLE32(e.data() + 68, -1);
        putLE32(e.data() + 72, -1);
        putLE32(e.data() + 76, -1);
        dir += e;
    }
    const qint32 firstDir = main.WriteStream(dir.constData(), dir.size());

    // Mini FAT.
    qint32 firstMiniFat = EndOfChain, miniFatSectors = 0;
    // With no short stream there is no mini FAT, and the header gets EndOfChain and 0 sectors.
    if (!mini.Chain.empty()) {
        QByteArray fat(qsizetype(mini.Chain.size()) * 4, '\0');
        for (size_t i = 0; i < mini.Chain.size(); ++i)
            putLE32(fat.data() + i * 4, mini.Chain[i]);
        firstMiniFat = main.WriteStream(fat.constData(), fat.size());
        miniFatSectors = qint32((fat.size() + 511) / 512);
    }

    // FAT and DIFAT.
    const auto [F, D] = FatLayout(main.Blocks());
    const qint32 firstFat = qint32(main.Blocks());
    std::vector<qint32> chain = main.Chain;
    chain.insert(chain.end(), size_t(F), FatSect);
    chain.insert(chain.end(), size_t(D), DifSect);
    // The copy, not main.Chain, receives the FAT and DIFAT markers, because those sectors go
    // straight into main.Stream without being chained. The unused tail of the last FAT sector is
    // FreeSect.
    chain.resize(size_t(F) * 128, FreeSect);
    QByteArray fat(qsizetype(chain.size()) * 4, '\0');
    for (size_t i = 0; i < chain.size(); ++i)
        putLE32(fat.data() + i * 4, chain[i]);
    main.Stream.Write(fat);
    const qint32 firstDifat = D > 0 ? firstFat + F : EndOfChain;
    // FAT sector numbers beyond the 109 in the header go into DIFAT sectors, 127 each. Their last
    // four bytes link to the next DIFAT sector, which directly follows, or end the chain.
    for (qint32 s = 0; s < D; ++s) {
        QByteArray sector(512, '\0');
        for (int k = 0; k < 127; ++k) {
            const qint64 fatNo = 109 + qint64(s) * 127 + k;
            putLE32(sector.data() + k * 4, fatNo < F ? firstFat + qint32(fatNo) : FreeSect);
        }
        putLE32(sector.data() + 508, s + 1 < D ? firstFat + F + s + 1 : EndOfChain);
        main.Stream.Write(sector);
    }

    QByteArray header(512, '\0');
    char *h = header.data();
    const quint8 magic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy_n(reinterpret_cast<const char *>(magic), 8, h);
    qToLittleEndian(quint16(0x003E), h + 24);
    qToLittleEndian(quint16(3), h + 26);
    qToLittleEndian(quint16(0xFFFE), h + 28);
    qToLittleEndian(quint16(SecShift), h + 30);
    qToLittleEndian(quint16(ShortSecShift), h + 32);
    putLE32(h + 44, F);
    putLE32(h + 48, firstDir);
    putLE32(h + 56, MinStreamSize);
    putLE32(h + 60, firstMiniFat);
    putLE32(h + 64, miniFatSectors);
    putLE32(h + 68, firstDifat);
    putLE32(h + 72, D);
    // Sector numbers count from just after the header, so sector 0 is the first block SaveTo
    // writes.
    for (int i = 0; i < 109; ++i)
        putLE32(h + 76 + i * 4, i < F ? firstFat + i : FreeSect);

    if (target.write(header) != header.size())
        throw EStreamError(SWriteError());
    main.SaveTo(target);
}

QByteArray TCbffDocument::ToBytes()
{
    // Everything, including data pulled from sources, is gathered in an in-memory buffer.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Flush(buffer);
    return buffer.data();
}
