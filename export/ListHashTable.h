#pragma once

#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

// An integer-keyed table of integer values.
class THashTable {
public:
    virtual ~THashTable() = default;
    // The value stored for exactly Key, if any.
    virtual std::optional<qint64> GetValue(qint32 key) const = 0;
    // Stores Value under Key unless the key is present; then returns the stored
    // value and leaves it as it was.
    virtual std::optional<qint64> SetValue(qint32 key, qint64 value) = 0;
};

// 65536 buckets chosen by the key's low 16 bits; nodes come from one growing
// arena, so a store costs no allocation of its own and nodes go with the table.
class TListHashTable : public THashTable {
public:
    TListHashTable();
    std::optional<qint64> GetValue(qint32 key) const override;
    std::optional<qint64> SetValue(qint32 key, qint64 value) override;
    qsizetype Count() const { return qsizetype(FNodes.size()); }

private:
    struct Node {
        qint32 next; // index of the next node of the bucket, -1 at the end
        qint32 key;
        qint64 value;
    };
    static constexpr int BucketCount = 65536;

    std::unique_ptr<qint32[]> FBushes; // first node of each bucket, -1 when empty
    std::unique_ptr<qint32[]> FTails;  // last node of each bucket, so appends stay O(1)
    std::vector<Node> FNodes;          // the arena
};
