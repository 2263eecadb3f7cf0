/*
 * Implements TTextDictionary's interning. HashTextBytes hashes a text's bytes, and Intern probes
 * FSlots linearly from hash & mask, appending new texts to FChars, FStarts and FHashes. Grow
 * doubles the table and reinserts ids from their stored hashes.
 */
#include "platform/data/TextDictionary.h"

#include <cstring>

// Words are read through memcpy, so unaligned input is fine. The tail's byte count is mixed in, so
// texts that differ only by trailing zero bytes hash apart.
quint64 HashTextBytes(const void *AData, size_t ABytes)
{
    constexpr quint64 kMul = 0x9E3779B97F4A7C15ULL;
    const auto *p = static_cast<const unsigned char *>(AData);
    quint64 h = ABytes * kMul;
    while (ABytes >= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * kMul;
        h ^= h >> 29;
        p += 8;
        ABytes -= 8;
    }
    quint64 tail = 0;
    if (ABytes > 0)
        std::memcpy(&tail, p, ABytes);
    h = (h ^ tail ^ (quint64(ABytes) << 56)) * kMul;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ULL;
    return h ^ (h >> 32);
}

template <class Char>
quint32 TTextDictionary<Char>::Intern(View AText)
{
    bool added;
    return Intern(AText, added);
}

template <class Char>
quint32 TTextDictionary<Char>::Intern(View AText, bool &ANew)
{
    // The first Intern builds the table.
    if (FSlots.empty())
        Grow();
    const quint64 hash = HashTextBytes(AText.data(), AText.size() * sizeof(Char));
    const size_t mask = FSlots.size() - 1;
    // The loop always ends at an empty slot: growing whenever Count * 2 exceeds the table size
    // keeps at least half the slots free.
    for (size_t slot = size_t(hash) & mask;; slot = (slot + 1) & mask) {
        const quint32 id1 = FSlots[slot];
        if (id1 == 0) {
            const quint32 id = Count();
            if (!AText.empty())
                FChars.insert(FChars.end(), AText.begin(), AText.end());
            FStarts.push_back(FChars.size());
            FHashes.push_back(hash);
            FSlots[slot] = id + 1;
            if (size_t(Count()) * 2 > FSlots.size())
                Grow();
            ANew = true;
            return id;
        }
        // The stored hash is compared before the text, so most misses skip the text comparison.
        if (FHashes[id1 - 1] == hash && Text(id1 - 1) == AText) {
            ANew = false;
            return id1 - 1;
        }
    }
}

template <class Char>
void TTextDictionary<Char>::Grow()
{
    // Starts at 64 slots and doubles, staying a power of two so that mask works.
    FSlots.assign(FSlots.empty() ? 64 : FSlots.size() * 2, 0);
    const size_t mask = FSlots.size() - 1;
    for (quint32 id = 0; id < Count(); ++id) {
        size_t slot = size_t(FHashes[id]) & mask;
        while (FSlots[slot] != 0)
            slot = (slot + 1) & mask;
        FSlots[slot] = id + 1;
    }
}

template <class Char>
void TTextDictionary<Char>::Clear()
{
    *this = TTextDictionary();
}

template <class Char>
size_t TTextDictionary<Char>::MemoryBytes() const
{
    return FChars.capacity() * sizeof(Char) + FStarts.capacity() * sizeof(size_t) +
           FHashes.capacity() * sizeof(quint64) + FSlots.capacity() * sizeof(quint32);
}

template class TTextDictionary<char>;
template class TTextDictionary<char16_t>;
