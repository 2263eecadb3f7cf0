#pragma once

#include "platform/rtl/UnfilledAllocator.h"

#include <QtGlobal>
#include <vector>

// A record slot that holds no entry yet.
inline constexpr quint32 tvxEmptySlot = 0xFFFFFFFFu;

// One record column of a field's entry ids. Once a load ends the column is
// packed into the narrowest width that holds all its ids (1, 2 or 4 bytes an
// id: most fields have far fewer values than records), the width's all-ones
// value standing for the empty slot. Readers read it packed; a writer asks
// for the 4-byte form, which widens the column first.
class TtvxIdColumn {
public:
    // The empty slot in a column of T (tvxEmptySlot in 4 bytes).
    template <class T>
    static constexpr T EmptyOf = T(~T(0));
    // The id an element of a column of T stands for.
    template <class T>
    static quint32 IdOf(T AElement)
    {
        return AElement == EmptyOf<T> ? tvxEmptySlot : quint32(AElement);
    }

    size_t Size() const;
    // Bytes an id: 1, 2 or 4.
    int Width() const { return FWidth; }
    quint32 At(size_t AIndex) const;
    // The ids AFrom .. AFrom + ACount - 1 into AOut.
    void Read(size_t AFrom, size_t ACount, quint32 *AOut) const;
    // AWork(data) with the column's elements as const quint8 *, const quint16 *
    // or const quint32 *, for loops that read each element without asking its width.
    template <class Work>
    decltype(auto) Visit(Work &&AWork) const
    {
        if (FWidth == 1)
            return AWork(static_cast<const quint8 *>(F8.data()));
        if (FWidth == 2)
            return AWork(static_cast<const quint16 *>(F16.data()));
        return AWork(static_cast<const quint32 *>(F32.data()));
    }

    // The column in 4 bytes an id, to write into; widens a packed column.
    std::vector<quint32> &Wide();
    // Keeps the column in the narrowest width its ids need, with no spare room.
    void Pack();
    // Shortens the column, or lengthens it with empty slots, in its width.
    void Resize(size_t ACount);
    size_t MemoryBytes() const;

private:
    template <class T>
    void PackInto(TUnfilledVector<T> &ANarrow);
    template <class T>
    void WidenFrom(TUnfilledVector<T> &ANarrow);

    int FWidth = 4;
    TUnfilledVector<quint8> F8;
    TUnfilledVector<quint16> F16;
    std::vector<quint32> F32;
};
