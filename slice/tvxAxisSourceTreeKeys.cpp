// Keying the records for a build of the source tree: a key per level, or one
// mixed-radix key over all levels.
#include "slice/tvxAxisSourceTree.h"

#include "slice/tvxAggregates.h"
#include "slice/tvxAxisContainer.h"
#include "slice/tvxRecordBuffer.h"
#include "slice/tvxSlice.h"

#include "platform/rtl/Parallel.h"

#include <algorithm>
#include <atomic>

// --- record keys ---

qint64 TtvxAxisSourceTree::TKeyDigits::KeyRange() const
{
    qint64 range = 1;
    for (int r : Range)
        range *= r;
    return range;
}

// The group of every value of AField (-1: none).
static std::vector<qint32> GroupOfValues(const TtvxSliceField *AField)
{
    std::vector<qint32> groupOf(size_t(std::max(AField->UVCount(), 0)));
    for (size_t v = 0; v < groupOf.size(); ++v)
        groupOf[v] = AField->GetGroupIndexOfUV(int(v));
    return groupOf;
}

// Without members levels every level's key folds straight into one mixed-radix key while the
// level's values are read (radix: the level's group count plus its value count); the per-level key
// columns are then never written. False when the general way must key the levels apart.
bool TtvxAxisSourceTree::FoldKeysWhileReading(int N, TKeyDigits &ADigits)
{
    ReserveBulk(FCombined, size_t(N));
    FCombined.resize(size_t(N));
    bool rawFirst = false;
    qint64 range = 1;
    for (int i = 0; i < FLevelCount; ++i)
        if (!FoldLevelKey(i, N, rawFirst, range, ADigits))
            return false;
    return true;
}

// Level i's digit folded into every record's key. A key too wide for 31 bits, or a value index
// outside its field's count, returns false.
bool TtvxAxisSourceTree::FoldLevelKey(int i, int N, bool &ARawFirst, qint64 &ARange, TKeyDigits &ADigits)
{
    TtvxSliceField *f = FieldOfLevel(i)->SliceField();
    const bool grouped = Level(i).FLevelType == tvATLT_HasGroup;
    const int G = grouped ? f->GroupCount() : 0;
    // A level's Other records read as the value after the last, so they key after every value.
    const bool others = Level(i).FTopNCheck;
    const qint32 otherValue = std::max(f->UVCount(), 1);
    const qint64 radix = qint64(G) + otherValue + (others ? 1 : 0);
    ARange *= radix;
    if (ARange > 0x7FFFFFFF)
        return false;
    const std::vector<qint32> groupOf = grouped ? GroupOfValues(f) : std::vector<qint32>();
    qint32 *out = FCombined.data();
    // The first level reads straight into the keys, the others into the value scratch.
    qint32 *in = i == 0 ? out : FUV.data();
    f->FillUVIndexes(N, in);
    if (others) {
        // A value index past the field's count would read as Other: the general way takes it.
        if (*std::max_element(in, in + N) >= otherValue)
            return false;
        KeyOtherRecords(i, in, otherValue);
        ADigits.Other[size_t(i)] = G + otherValue;
    }
    const qint32 R = qint32(radix);
    // A plain first level keeps its raw value indexes until the second level folds them in.
    if (i == 0 && !grouped && FLevelCount >= 2) {
        ARawFirst = true;
        ADigits.Range[0] = R;
        return true;
    }
    const bool rawPrev = i == 1 && ARawFirst;
    const qint32 R0 = ADigits.Range[0];
    // The records fold in parallel blocks; each block's largest key and head are kept apart and
    // compared afterwards, so the result does not depend on the threads.
    std::vector<std::pair<qint32, qint32>> blockMax(size_t(WorkerThreads()), {0, 0});
    std::atomic<int> nextBlock{0};
    RunInBlocks(N, RecordBlockRecords(), [&](qint64 AFrom, qint64 ATo) {
        qint32 maxKey = 0, maxPrev = 0;
        auto head = [&](qint32 o) {
            if (!rawPrev)
                return o;
            const qint32 v = std::max(o, 0);
            maxPrev = std::max(maxPrev, v);
            return std::min(v, R0 - 1);
        };
        const int from = int(AFrom), to = int(ATo);
        if (grouped) {
            for (int r = from; r < to; ++r) {
                const qint32 v = std::max(in[r], 0);
                const qint32 g = size_t(v) < groupOf.size() ? groupOf[size_t(v)] : -1;
                const qint32 k = g >= 0 && g < G ? g : G + v;
                maxKey = std::max(maxKey, k);
                out[r] = i == 0 ? k : head(out[r]) * R + std::min(k, R - 1);
            }
        } else if (i == 0) {
            for (int r = from; r < to; ++r) {
                const qint32 k = std::max(in[r], 0);
                maxKey = std::max(maxKey, k);
                out[r] = k;
            }
        } else {
            for (int r = from; r < to; ++r) {
                const qint32 k = std::max(in[r], 0);
                maxKey = std::max(maxKey, k);
                out[r] = head(out[r]) * R + std::min(k, R - 1);
            }
        }
        blockMax[size_t(nextBlock++)] = {maxKey, maxPrev};
    });
    qint32 maxKey = 0, maxPrev = 0;
    for (const auto &[k, p] : blockMax) {
        maxKey = std::max(maxKey, k);
        maxPrev = std::max(maxPrev, p);
    }
    if (maxKey >= R || (rawPrev && maxPrev >= R0))
        return false;
    ADigits.Groups[size_t(i)] = G;
    ADigits.Range[size_t(i)] = R;
    return true;
}

void TtvxAxisSourceTree::KeyOtherRecords(int ALevel, qint32 *AKeys, qint32 AOther) const
{
    const TtvxTopNProcessor *rule = FieldOfLevel(ALevel)->TopNProcessor();
    const TtvxSliceSource *src = FAxisContainer->Slice()->Source();
    // With every record good a record's good index is the record's own.
    if (src->GoodRecordCount() == FFullRecordCount) {
        for (int r = 0; r < FFullRecordCount; ++r)
            if (rule->GetIsOther(r))
                AKeys[r] = AOther;
        return;
    }
    for (int r = 0; r < FFullRecordCount; ++r) {
        const int g = src->GetGoodIndex(r);
        if (g >= 0 && rule->GetIsOther(g))
            AKeys[r] = AOther;
    }
}

// One key column per level: group g keys as g, value v as G + v, Other after every value.
void TtvxAxisSourceTree::KeyEveryLevel(int N, const std::set<NodePath> &AExpandedGroups, TKeyDigits &ADigits)
{
    const int L = FLevelCount;
    if (FKeys.size() < size_t(L))
        FKeys.resize(size_t(L)); // never shrunk: a deeper axis later reuses the columns
    for (int i = 0; i < L; ++i) {
        auto &k = FKeys[size_t(i)];
        ReserveBulk(k, size_t(N));
        k.resize(size_t(N));
    }
    for (int i = 0; i < L; ++i) {
        FieldOfLevel(i)->SliceField()->FillUVIndexes(N, FUV.data());
        if (Level(i).FLevelType == tvATLT_SubGroup)
            KeyMembersLevel(i, N, AExpandedGroups, ADigits);
        else
            KeyFieldLevel(i, N, ADigits);
    }
}

// On a members level key 0 is the empty child; v + 1 is member v of an expanded group: a record
// of an expanded group keys by its own value, every other record by the single empty child of its
// node on the group level.
void TtvxAxisSourceTree::KeyMembersLevel(int i, int N, const std::set<NodePath> &AExpandedGroups,
                                         TKeyDigits &ADigits)
{
    auto &k = FKeys[size_t(i)];
    const auto &up = FKeys[size_t(i - 1)];
    const int G = ADigits.Groups[size_t(i - 1)];
    qint32 maxKey = 0;
    std::vector<qint64> prefix;
    for (int r = 0; r < N; ++r) {
        k[size_t(r)] = 0;
        if (up[size_t(r)] >= G || AExpandedGroups.empty())
            continue;
        prefix.clear();
        for (int j = 0; j < i; ++j) {
            const qint32 kj = FKeys[size_t(j)][size_t(r)];
            const int Gj = ADigits.Groups[size_t(j)];
            if (Level(j).FLevelType == tvATLT_SubGroup) {
                if (kj > 0)
                    prefix.push_back(PathElement(FFieldIndexOfLevel[size_t(j)], tvATNT_SimpleValue, kj - 1));
            } else if (kj == ADigits.Other[size_t(j)]) {
                // The top-N Other node's path names it by its type alone.
                prefix.push_back(PathElement(FFieldIndexOfLevel[size_t(j)], tvATNT_OtherValue, 0));
            } else {
                prefix.push_back(PathElement(FFieldIndexOfLevel[size_t(j)], kj < Gj ? tvATNT_GroupValue : tvATNT_SimpleValue,
                                             kj < Gj ? kj : kj - Gj));
            }
        }
        if (AExpandedGroups.count(prefix))
            k[size_t(r)] = std::max(FUV[size_t(r)], 0) + 1;
        maxKey = std::max(maxKey, k[size_t(r)]);
    }
    ADigits.Groups[size_t(i)] = 0;
    ADigits.Range[size_t(i)] = maxKey + 1;
}

void TtvxAxisSourceTree::KeyFieldLevel(int i, int N, TKeyDigits &ADigits)
{
    const TtvxSliceField *f = FieldOfLevel(i)->SliceField();
    auto &k = FKeys[size_t(i)];
    const bool grouped = Level(i).FLevelType == tvATLT_HasGroup;
    const int G = grouped ? f->GroupCount() : 0;
    // The group of each value is looked up once.
    const std::vector<qint32> groupOf = grouped ? GroupOfValues(f) : std::vector<qint32>();
    qint32 maxKey = 0;
    for (int r = 0; r < N; ++r) {
        const qint32 v = std::max(FUV[size_t(r)], 0);
        const qint32 g = size_t(v) < groupOf.size() ? groupOf[size_t(v)] : -1;
        k[size_t(r)] = g >= 0 && g < G ? g : G + v;
        maxKey = std::max(maxKey, k[size_t(r)]);
    }
    if (Level(i).FTopNCheck) {
        maxKey = ADigits.Other[size_t(i)] = std::max(maxKey, G + f->UVCount() - 1) + 1;
        KeyOtherRecords(i, k.data(), maxKey);
    }
    ADigits.Groups[size_t(i)] = G;
    ADigits.Range[size_t(i)] = maxKey + 1;
}

// The level keys combined into one mixed-radix key per record, when it fits 31 bits.
bool TtvxAxisSourceTree::CombineLevelKeys(int N, const TKeyDigits &ADigits)
{
    qint64 range = 1;
    for (int i = 0; i < FLevelCount; ++i) {
        range *= ADigits.Range[size_t(i)];
        if (range > 0x7FFFFFFF)
            return false;
    }
    ReserveBulk(FCombined, size_t(N));
    FCombined.resize(size_t(N));
    std::copy(FKeys[0].begin(), FKeys[0].begin() + N, FCombined.begin());
    for (int i = 1; i < FLevelCount; ++i) {
        const qint32 mult = ADigits.Range[size_t(i)];
        const qint32 *k = FKeys[size_t(i)].data();
        for (int r = 0; r < N; ++r)
            FCombined[size_t(r)] = FCombined[size_t(r)] * mult + k[r];
    }
    return true;
}
