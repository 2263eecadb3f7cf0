/*
 * Hands out blocks by advancing a pointer through the current chunk, starting a new chunk when a
 * request does not fit; chunks stay allocated until the heap is destroyed.
 */
#include "engine/tvxHeap.h"

#include <cstring>

TtvxHeap::TtvxHeap(quint32 BaseSize) : FBaseSize(BaseSize)
{
    if (BaseSize == 0)
        FChunkSize = 1048576;
    else if (BaseSize >= 1024)
        FChunkSize = BaseSize * 1024;
    else
        FChunkSize = BaseSize * (1024 / BaseSize) * 1024; // whole blocks, just under 1 MB
    NewChunk();
}

void TtvxHeap::NewChunk()
{
    THeapChunk chunk{std::make_unique_for_overwrite<unsigned char[]>(FChunkSize), FChunkSize};
    FCurrent = chunk.Allocation.get();
    FAvailSize = FChunkSize;
    FChunks.push_back(std::move(chunk));
}

void *TtvxHeap::GetMem(quint32 Size)
{
    if (Size > FAvailSize) {
        if (Size > FChunkSize)
            FChunkSize = Size; // the raised size stays for later chunks
        // The old chunk's remaining bytes are skipped, not reused.
        NewChunk();
    }
    void *block = FCurrent;
    FCurrent += Size;
    FAvailSize -= Size;
    return block;
}

void *TtvxHeap::AllocMem(quint32 Size)
{
    void *block = GetMem(Size);
    std::memset(block, 0, Size);
    return block;
}
