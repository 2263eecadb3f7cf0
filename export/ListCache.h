#pragma once

#include "export/SpillFile.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <QtEndian>

#include <functional>
#include <memory>
#include <vector>

// Streams a file-backed cache works on: object data and its index (16 bytes a
// slot: 64-bit offset into the data, 64-bit size; size 0 = empty slot).
struct TLcCreateParams {
    QIODevice *CacheStream = nullptr;
    QIODevice *ObjectsStream = nullptr;
    int QueueSize = 4;
};

// A list of objects that may live in two files, so that a long list does not stay
// in memory: at most QueueSize objects are held, the rest are serialized with
// WriteObj and brought back with ReadObj. Objects returned by GetObject belong to
// the cache and may be freed once they leave the queue, so callers use them at once.
template <class T>
class TListCache {
public:
    using TWriteObj = std::function<void(QIODevice &, const T &)>;
    using TReadObj = std::function<std::unique_ptr<T>(QIODevice &)>;

    // In memory.
    TListCache() = default;
    // On two caller streams.
    TListCache(const TLcCreateParams &params, TWriteObj writeObj, TReadObj readObj)
        : FWriteObj(std::move(writeObj)), FReadObj(std::move(readObj))
    {
        if (!params.CacheStream || params.CacheStream == params.ObjectsStream)
            throw EStreamError(QStringLiteral("Caching stream and objects stream must be different streams"));
        FCacheStream = params.CacheStream;
        FObjectsStream = params.ObjectsStream;
        FSlotCount = FObjectsStream->size() / 16;
        FCacheSize = FCacheStream->size();
        FCacheQueue.resize(size_t(std::max(1, params.QueueSize)));
    }
    // On two files of its own, created here (replacing existing ones) and deleted
    // when the cache goes.
    TListCache(const QString &cacheFile, int queueSize, const QString &objFile, TWriteObj writeObj, TReadObj readObj)
        : FWriteObj(std::move(writeObj)), FReadObj(std::move(readObj))
    {
        if (cacheFile == objFile)
            throw EStreamError(QStringLiteral("Caching stream and objects stream must be different streams"));
        FCacheFile = std::make_unique<QFile>(cacheFile);
        FObjFile = std::make_unique<QFile>(objFile);
        // Unbuffered: the cache moves about both files all the time, and a
        // buffered file device flushes on every seek.
        for (QFile *f : {FCacheFile.get(), FObjFile.get()})
            if (!f->open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
                throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(f->fileName(), f->errorString()));
        FCacheStream = FCacheFile.get();
        FObjectsStream = FObjFile.get();
        FCacheQueue.resize(size_t(std::max(1, queueSize)));
    }
    ~TListCache()
    {
        FCacheQueue.clear();
        for (auto *f : {FCacheFile.get(), FObjFile.get()})
            if (f) {
                f->close();
                f->remove();
            }
    }
    TListCache(const TListCache &) = delete;
    TListCache &operator=(const TListCache &) = delete;

    bool InMemory() const { return FCacheStream == nullptr; }

    qint64 Count() const { return InMemory() ? qint64(FObjects.size()) : FSlotCount; }

    void SetCount(qint64 n)
    {
        if (InMemory()) {
            FObjects.resize(size_t(n));
            return;
        }
        if (n < Count()) {
            for (auto &e : FCacheQueue)
                if (e.Reference && e.Index >= n)
                    e = {};
            truncate(FObjectsStream, n * 16);
            FSlotCount = n;
        } else {
            appendEmptySlots(n);
        }
    }

    T *GetObject(qint64 index)
    {
        if (index < 0 || index >= Count())
            return nullptr;
        if (InMemory())
            return FObjects[size_t(index)].get();
        for (auto &e : FCacheQueue)
            if (e.Reference && e.Index == index)
                return e.Reference.get();
        const auto [offset, size] = slot(index);
        if (size == 0)
            return nullptr;
        seek(FCacheStream, offset);
        std::unique_ptr<T> obj = FReadObj(*FCacheStream);
        if (!obj || FCacheStream->pos() != offset + size)
            throw EStreamError(QStringLiteral("The read object does not match the written object"));
        T *result = obj.get();
        putInFront(std::move(obj), index);
        return result;
    }

    void SetObject(qint64 index, std::unique_ptr<T> obj)
    {
        if (index < 0)
            throw EListError(QStringLiteral("Cannot store an object an a negative index"));
        if (InMemory()) {
            if (index >= Count())
                FObjects.resize(size_t(index) + 1);
            if (FProtect && FObjects[size_t(index)])
                throw EListError(QStringLiteral("Attempt to overwrite an existing object"));
            FObjects[size_t(index)] = std::move(obj);
            return;
        }
        if (index >= Count())
            appendEmptySlots(index + 1);
        bool queued = false;
        for (auto &e : FCacheQueue)
            if (e.Reference && e.Index == index) {
                if (FProtect)
                    throw EListError(QStringLiteral("Attempt to overwrite an existing object"));
                e = {}; // the new object replaces the held one
                queued = true;
            }
        if (!queued && FProtect && slot(index).second != 0)
            throw EListError(QStringLiteral("Attempt to overwrite an existing object"));
        if (!obj) {
            writeSlot(index, 0, 0);
            return;
        }
        putInFront(std::move(obj), index);
    }

    qint64 Add(std::unique_ptr<T> obj)
    {
        const qint64 index = Count();
        SetObject(index, std::move(obj));
        return index;
    }
    T *First() { return GetObject(0); }
    T *Last() { return GetObject(Count() - 1); }

    void Exchange(qint64 i1, qint64 i2)
    {
        if (InMemory()) {
            std::swap(FObjects[size_t(i1)], FObjects[size_t(i2)]);
            return;
        }
        const auto s1 = slot(i1), s2 = slot(i2);
        writeSlot(i1, s2.first, s2.second);
        writeSlot(i2, s1.first, s1.second);
        for (auto &e : FCacheQueue)
            if (e.Reference)
                e.Index = e.Index == i1 ? i2 : e.Index == i2 ? i1 : e.Index;
    }

    void Clear()
    {
        FObjects.clear();
        if (InMemory())
            return;
        for (auto &e : FCacheQueue)
            e = {};
        truncate(FCacheStream, 0);
        truncate(FObjectsStream, 0);
        FSlotCount = 0;
        FCacheSize = 0;
    }

    bool FUpdate = true;      // rewrite an object in place when it comes back dirty
    bool FStaticSize = false; // objects keep their size: rewrite at their offset
    bool FProtect = false;    // refuse to overwrite a stored object

private:
    struct TLcLoadedObject {
        std::unique_ptr<T> Reference; // an object held in memory
        qint64 Index = -1;            // its slot
    };

    static void seek(QIODevice *d, qint64 pos)
    {
        if (d->pos() != pos && !d->seek(pos))
            throw EStreamError(QStringLiteral("Stream seek error"));
    }
    static void truncate(QIODevice *d, qint64 size)
    {
        if (auto *f = qobject_cast<QFileDevice *>(d))
            f->resize(size);
        else if (auto *b = qobject_cast<QBuffer *>(d))
            b->buffer().truncate(size);
        else if (auto *spill = dynamic_cast<TSpillFile *>(d))
            spill->Resize(size);
        else
            throw EStreamError(QStringLiteral("Stream cannot be cut"));
    }
    std::pair<qint64, qint64> slot(qint64 index) const
    {
        seek(FObjectsStream, index * 16);
        quint64 v[2];
        if (FObjectsStream->read(reinterpret_cast<char *>(v), 16) != 16)
            throw EReadError(SReadError());
        return {qint64(qFromLittleEndian(v[0])), qint64(qFromLittleEndian(v[1]))};
    }
    void writeSlot(qint64 index, qint64 offset, qint64 size)
    {
        seek(FObjectsStream, index * 16);
        const quint64 v[2] = {qToLittleEndian(quint64(offset)), qToLittleEndian(quint64(size))};
        if (FObjectsStream->write(reinterpret_cast<const char *>(v), 16) != 16)
            throw EStreamError(SWriteError());
        FSlotCount = std::max(FSlotCount, index + 1);
    }
    void appendEmptySlots(qint64 count)
    {
        for (qint64 i = Count(); i < count; ++i)
            writeSlot(i, 0, 0);
    }
    void writeOut(TLcLoadedObject &e)
    {
        const auto [offset, size] = FStaticSize ? slot(e.Index) : std::pair<qint64, qint64>(0, 0);
        if (size == 0) {
            const qint64 at = FCacheSize;
            seek(FCacheStream, at);
            FWriteObj(*FCacheStream, *e.Reference);
            FCacheSize = FCacheStream->pos();
            writeSlot(e.Index, at, FCacheSize - at);
        } else if (FUpdate) {
            seek(FCacheStream, offset);
            FWriteObj(*FCacheStream, *e.Reference);
            if (FCacheStream->pos() - offset != size)
                throw EStreamError(QStringLiteral("The written object corrupted the consequent object"));
        }
        e = {};
    }
    void putInFront(std::unique_ptr<T> obj, qint64 index)
    {
        if (FCacheQueue.back().Reference)
            writeOut(FCacheQueue.back());
        std::rotate(FCacheQueue.rbegin(), FCacheQueue.rbegin() + 1, FCacheQueue.rend());
        FCacheQueue.front() = {std::move(obj), index};
    }

    std::vector<std::unique_ptr<T>> FObjects;      // in-memory mode
    QIODevice *FCacheStream = nullptr;             // object data (file mode)
    QIODevice *FObjectsStream = nullptr;           // slot index (file mode)
    std::unique_ptr<QFile> FCacheFile, FObjFile;   // files made by the cache itself
    std::vector<TLcLoadedObject> FCacheQueue;      // objects in memory, most recent first
    qint64 FSlotCount = 0;                         // slots in the index (file mode)
    qint64 FCacheSize = 0;                         // end of the object data (file mode)
    TWriteObj FWriteObj;
    TReadObj FReadObj;
};
