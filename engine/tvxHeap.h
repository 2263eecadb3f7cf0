#pragma once

#include <QtGlobal>
#include <memory>
#include <vector>

// An arena for many small blocks that are all freed together: one allocation
// per chunk, no header per block, no single frees.
class TtvxHeap {
public:
    explicit TtvxHeap(quint32 BaseSize = 0);
    TtvxHeap(const TtvxHeap &) = delete;
    TtvxHeap &operator=(const TtvxHeap &) = delete;

    void *GetMem(quint32 Size);
    void *GetMem() { return GetMem(FBaseSize); }
    void *AllocMem(quint32 Size);
    void *AllocMem() { return AllocMem(FBaseSize); }

    quint32 ChunkSize() const { return FChunkSize; }
    quint32 BaseSize() const { return FBaseSize; }
    quint32 AvailSize() const { return FAvailSize; }
    int ChunkCount() const { return int(FChunks.size()); }
    quint32 ChunkSizeAt(int i) const { return FChunks[size_t(i)].Size; }

private:
    struct THeapChunk {
        std::unique_ptr<unsigned char[]> Allocation;
        quint32 Size;
    };
    void NewChunk();

    quint32 FChunkSize;            // size of the next chunk
    quint32 FBaseSize;             // typical block size; 0 when none
    std::vector<THeapChunk> FChunks; // the chain, first to current
    unsigned char *FCurrent = nullptr; // next free byte of the current chunk
    quint32 FAvailSize = 0;        // free bytes left in the current chunk
};
