/*
 * Keeps a column of ids in one of three vectors, the one FWidth names, the others empty. Pack
 * moves a 4-byte column into the narrowest vector and Wide moves it back, while At, Read and Visit
 * decode elements through IdOf so every width reads an empty slot as tvxEmptySlot.
 */
#include "engine/tvxIdColumn.h"

#include <algorithm>
#include <cstring>

size_t TtvxIdColumn::Size() const
{
    return FWidth == 1 ? F8.size() : FWidth == 2 ? F16.size() : F32.size();
}

quint32 TtvxIdColumn::At(size_t AIndex) const
{
    return Visit([AIndex](const auto *AData) { return IdOf(AData[AIndex]); });
}

void TtvxIdColumn::Read(size_t AFrom, size_t ACount, quint32 *AOut) const
{
    // At full width the stored values are the ids themselves, so a plain copy suffices.
    if (FWidth == 4) {
        std::memcpy(AOut, F32.data() + AFrom, ACount * sizeof(quint32));
        return;
    }
    Visit([&](const auto *AData) {
        for (size_t i = 0; i < ACount; ++i)
            AOut[i] = IdOf(AData[AFrom + i]);
    });
}

std::vector<quint32> &TtvxIdColumn::Wide()
{
    if (FWidth == 1)
        WidenFrom(F8);
    else if (FWidth == 2)
        WidenFrom(F16);
    return F32;
}

template <class T>
void TtvxIdColumn::WidenFrom(TUnfilledVector<T> &ANarrow)
{
    F32.resize(ANarrow.size());
    std::transform(ANarrow.begin(), ANarrow.end(), F32.begin(), [](T AElement) { return IdOf(AElement); });
    // Swapping with an empty vector frees the narrow buffer.
    TUnfilledVector<T>().swap(ANarrow);
    FWidth = 4;
}

void TtvxIdColumn::Pack()
{
    if (FWidth != 4)
        return;
    quint32 highest = 0;
    for (const quint32 id : F32)
        highest = std::max(highest, id == tvxEmptySlot ? 0 : id);
    if (highest < EmptyOf<quint8>)
        PackInto(F8);
    else if (highest < EmptyOf<quint16>)
        PackInto(F16);
    else
        F32.shrink_to_fit();
}

template <class T>
void TtvxIdColumn::PackInto(TUnfilledVector<T> &ANarrow)
{
    ANarrow.resize(F32.size());
    std::transform(F32.begin(), F32.end(), ANarrow.begin(), [](quint32 AId) { return T(AId); });
    std::vector<quint32>().swap(F32);
    FWidth = int(sizeof(T));
}

void TtvxIdColumn::Resize(size_t ACount)
{
    if (FWidth == 1)
        F8.resize(ACount, EmptyOf<quint8>);
    else if (FWidth == 2)
        F16.resize(ACount, EmptyOf<quint16>);
    else
        F32.resize(ACount, tvxEmptySlot);
}

size_t TtvxIdColumn::MemoryBytes() const
{
    return F8.capacity() + F16.capacity() * sizeof(quint16) + F32.capacity() * sizeof(quint32);
}
