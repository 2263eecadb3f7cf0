/*
 * Maps 32-bit keys to 64-bit values through 65536 chained buckets picked by the key's low 16 bits,
 * with every node kept in one vector and chains linked by node index rather than pointer. SetValue
 * looks the key up first, so each key is stored once, and a new node joins the tail of its
 * bucket's chain.
 */
#include "export/ListHashTable.h"

#include "platform/rtl/Exception.h"

#include <new>

TListHashTable::TListHashTable()
{
    FBushes.reset(new (std::nothrow) qint32[BucketCount]);
    FTails.reset(new (std::nothrow) qint32[BucketCount]);
    if (!FBushes || !FTails)
        throw Exception(QStringLiteral("Failed to allocate memory"));
    std::fill_n(FBushes.get(), BucketCount, -1);
    std::fill_n(FTails.get(), BucketCount, -1);
}

std::optional<qint64> TListHashTable::GetValue(qint32 key) const
{
    for (qint32 n = FBushes[quint32(key) & 0xFFFF]; n >= 0; n = FNodes[size_t(n)].next)
        if (FNodes[size_t(n)].key == key)
            return FNodes[size_t(n)].value;
    return std::nullopt;
}

std::optional<qint64> TListHashTable::SetValue(qint32 key, qint64 value)
{
    // Keys 0x12345 and 0x22345 both land in bucket 0x2345 and share one chain; a negative key such
    // as -1 lands in bucket 0xFFFF.
    const quint32 bucket = quint32(key) & 0xFFFF;
    if (auto found = GetValue(key))
        return found;
    const qint32 node = qint32(FNodes.size());
    FNodes.push_back(Node{-1, key, value});
    // An empty bucket gets the node as its head; otherwise the old tail links to it.
    if (FTails[bucket] < 0)
        FBushes[bucket] = node;
    else
        FNodes[size_t(FTails[bucket])].next = node;
    FTails[bucket] = node;
    return std::nullopt;
}
