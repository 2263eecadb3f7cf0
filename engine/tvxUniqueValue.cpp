/*
 * Keeps the distinct values of one cube field as entries with a dense id, their place in FById,
 * and a position, their place in FList, stored in Index. While loading, values are found through
 * an open-addressing hash of 64-bit keys and appended unsorted; Sort then puts the list in value
 * order, or in an attribute's order with FIndexList as the value-order index. Outside loading,
 * entries are found by binary search and inserted in place, or during an append found through a
 * temporary hash. Every reordering, insertion and deletion is passed on to the split, group and
 * custom-caption managers.
 */
#include "engine/tvxUniqueValue.h"

#include "engine/tvxAttributes.h"
#include "engine/tvxCube.h"
#include "engine/tvxCubeField.h"
#include "engine/tvxDefaultSettings.h"
#include "engine/tvxError.h"
#include "engine/tvxGroups.h"
#include "engine/tvxSplitPaths.h"
#include "engine/tvxXml.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Parallel.h"

#include <algorithm>
#include <atomic>
#include <numeric>

// --- construction ---

TtvxBaseUniqueValues::TtvxBaseUniqueValues(TtvxCommonField *AtvField, bool AWithCustomCaption, TtvxDataType ADataType)
    : FtvField(AtvField), FDataType(ADataType), FVarType(tvxDataTypeVarType(ADataType))
{
    FTypeProcessor = CreateDataTypeProcessor(ADataType, this);
    FSplitManager = std::make_unique<TtvxSplitManager>(this);
    SetWithCustomCaption(AWithCustomCaption);
}

TtvxBaseUniqueValues::~TtvxBaseUniqueValues()
{
    // The managers are released here in this order, groups and captions before splits, rather than
    // left to member destruction.
    FGroupManager.reset();
    FCustomCaptionManager.reset();
    FSplitManager.reset();
}

TtvxCube *TtvxBaseUniqueValues::Cube() const
{
    return FtvField ? FtvField->Cube() : nullptr;
}

TtvxFormat *TtvxBaseUniqueValues::OwnerDefaultFormat(TtvxDataType AType) const
{
    TtvxCube *cube = Cube();
    return cube && cube->Formats() ? cube->Formats()->DefaultFormatByType(AType) : nullptr;
}

bool TtvxBaseUniqueValues::IgnoreCase() const
{
    return FtvField && !FtvField->CaseSensitive();
}

QString TtvxBaseUniqueValues::NullCaption() const
{
    return FtvField ? FtvField->NullStr() : QString();
}

void TtvxBaseUniqueValues::SetNullCaption(const QString &Value)
{
    if (FtvField)
        FtvField->SetNullStr(Value);
}

int TtvxBaseUniqueValues::FieldIndex() const
{
    return FtvField ? FtvField->Index() : -1;
}

size_t TtvxBaseUniqueValues::MemoryBytes() const
{
    // Counts reserved room, not used room: the capacity of each pointer list and of the hash
    // slots, plus the type processor's arena.
    return FTypeProcessor->ArenaBytes() + (FList.capacity() + FById.capacity() + FIndexList.capacity()) * sizeof(void *) +
           FHashSlots.capacity() * sizeof(THashSlot);
}

// --- loading ---

void TtvxBaseUniqueValues::SetLoading(bool Value)
{
    if (Value == FLoading)
        return;
    TtvxAttributesManager *attrs = FSplitManager->AttributesManager();
    if (Value) {
        // Starting a load clears the growth statistics that HashGrow reads and builds the hash
        // from entries already present, so a load onto existing values still finds them;
        // attributes fed from the master source load along with the field.
        FLoading = true;
        FLookups = FLookupsAtGrow = 0;
        FUsedAtGrow = 0;
        BuildLoadHash();
        for (int i = 0; i < attrs->AttributesCount(); ++i)
            if (attrs->GetAttribute(i)->FromMasterSource())
                attrs->GetAttribute(i)->SetLoading(true);
    } else {
        for (int i = 0; i < attrs->AttributesCount(); ++i)
            if (attrs->GetAttribute(i)->FromMasterSource())
                attrs->GetAttribute(i)->SetLoading(false);
        // Ending a load frees the hash and forgets the expected row count, so growth outside a
        // load doubles step by step.
        FLoading = false;
        FreeLoadHash();
        FExpectedRows = -1;
    }
}

namespace {
// The low 32 bits of a key serve both as the home slot, after masking, and as a quick check before
// a full comparison. Plain numeric keys are mixed first so their high bits reach the low bits;
// otherwise keys differing only above the mask would all crowd into one run of slots.
inline quint32 tagOf(quint64 AKey, bool AKeyOnly)
{
    quint64 h = AKey;
    if (AKeyOnly) { // spread the bits of plain numbers
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
    }
    return quint32(h);
}
} // namespace

void TtvxBaseUniqueValues::BuildLoadHash()
{
    FKeyOnly = FTypeProcessor->KeyOnly();
    // Slot counts stay powers of two, 1024 and then doublings, so masking with size - 1 wraps a
    // probe. A slot's Id1 is the entry id plus one, so 0 marks an empty slot while id 0 can still
    // be stored.
    FHashSlots.assign(1024, THashSlot{0, 0});
    FHashKeys.clear();
    FHashUsed = 0;
    for (const auto &e : FById) // entries present before (an append) stay findable
        if (e && e != FNullValue)
            HashInsert(tvxUVId(e), HashKey(FTypeProcessor->ValueOf(e)));
}

void TtvxBaseUniqueValues::FreeLoadHash()
{
    // Assigned a new vector, not "= {}", which empties the vector but keeps its memory.
    FHashSlots = decltype(FHashSlots)();
    FHashKeys = decltype(FHashKeys)();
    FHashUsed = 0;
}

void TtvxBaseUniqueValues::HashGrow()
{
    size_t size = FHashSlots.size() * 2;
    // A dictionary that took a new value from every other row or more since
    // its last growth goes on at that rate: size it (and its lists) once for
    // the rows still to come instead of doubling step by step. The lists' room is mapped only
    // as it is written: a guess that proves too high costs no memory.
    if (FLoading && FExpectedRows > 0 && FHashUsed >= 16384) {
        // Example: 20000 keys used, 10000 at the last growth, 30000 lookups now and 12000 then:
        // window 18000, added 10000, and 20000 >= 18000 qualifies. With 100000 expected rows, left
        // is 70000 and expected is 20000 + 70000 * 10000 / 18000 + 1 = 58889, so the table doubles
        // until HashRoomFor accepts that many keys.
        const qint64 window = FLookups - FLookupsAtGrow;
        const qint64 added = qint64(FHashUsed) - qint64(FUsedAtGrow);
        if (window > 0 && added * 2 >= window) {
            const qint64 left = std::max<qint64>(FExpectedRows - FLookups, 0);
            const qint64 expected = qint64(FHashUsed) + left * added / window + 1;
            while (!HashRoomFor(size, size_t(expected)))
                size *= 2;
            tvxReserveLarge(FById, size_t(expected) + 1, false);
            tvxReserveLarge(FList, size_t(expected) + 1, false);
            if (FKeyOnly)
                tvxReserveLarge(FHashKeys, size_t(expected) + 1, false);
        }
    }
    FLookupsAtGrow = FLookups;
    FUsedAtGrow = FHashUsed;
    std::vector<THashSlot> grown;
    tvxReserveLarge(grown, size);
    grown.resize(size, THashSlot{0, 0});
    const size_t mask = grown.size() - 1;
    // Rehashing reuses each slot's stored tag, so no key or value is read again; only a slot's
    // place changes.
    for (const THashSlot &s : FHashSlots)
        if (s.Id1) {
            size_t j = s.Tag & mask;
            while (grown[j].Id1)
                j = (j + 1) & mask;
            grown[j] = s;
        }
    FHashSlots.swap(grown);
}

void TtvxBaseUniqueValues::HashInsert(quint32 AId, quint64 AKey)
{
    if (!HashRoomFor(FHashSlots.size(), size_t(FHashUsed) + 1))
        HashGrow();
    const size_t mask = FHashSlots.size() - 1;
    const quint32 tag = tagOf(AKey, FKeyOnly);
    size_t i = tag & mask;
    while (FHashSlots[i].Id1)
        i = (i + 1) & mask;
    FHashSlots[i] = THashSlot{tag, AId + 1};
    ++FHashUsed;
    // For plain keys the key itself is kept by id, so HashFind compares 64-bit keys without
    // reading the entry; FHashKeys grows to cover the largest id seen.
    if (FKeyOnly) {
        if (AId >= FHashKeys.size())
            FHashKeys.resize(size_t(AId) + 1);
        FHashKeys[AId] = AKey;
    }
}

qint64 TtvxBaseUniqueValues::HashFind(const void *AValue, quint64 AKey) const
{
    Q_ASSERT(!FHashSlots.empty());
    const size_t mask = FHashSlots.size() - 1;
    const quint32 tag = tagOf(AKey, FKeyOnly);
    // Linear probing from the tag's home slot: an empty slot ends the search with -1, a different
    // tag is passed over, and a matching tag is confirmed by the stored key for plain keys or by
    // comparing the entry's value otherwise, since different keys can share a tag.
    for (size_t i = tag & mask;; i = (i + 1) & mask) {
        const THashSlot &s = FHashSlots[i];
        if (!s.Id1)
            return -1;
        if (s.Tag != tag)
            continue;
        if (FKeyOnly ? FHashKeys[s.Id1 - 1] == AKey
                     : FTypeProcessor->SameValue(FTypeProcessor->ValueOf(FById[s.Id1 - 1]), AValue))
            return qint64(s.Id1 - 1);
    }
}

void TtvxBaseUniqueValues::PrefetchMatch(quint64 AKey) const
{
    // Only the first entry whose tag matches is touched, so a later HashFind's comparison is
    // likely to find its data fetched; nothing is decided here.
    if (FHashSlots.empty())
        return;
    const size_t mask = FHashSlots.size() - 1;
    const quint32 tag = tagOf(AKey, FKeyOnly);
    for (size_t i = tag & mask;; i = (i + 1) & mask) {
        const THashSlot &s = FHashSlots[i];
        if (!s.Id1)
            return;
        if (s.Tag == tag) {
            if (FKeyOnly)
                __builtin_prefetch(&FHashKeys[s.Id1 - 1]);
            else
                __builtin_prefetch(FById[s.Id1 - 1]);
            return;
        }
    }
}

PtvxCommonUV TtvxBaseUniqueValues::NewEntry(const TtvxValueBuffer *AValue, quint32 &AId)
{
    PtvxCommonUV uv = FTypeProcessor->NewUValue(AValue);
    // Ids are handed out as FById's size, so they are dense and an entry's id is its index in
    // FById; the caller places the entry in FList.
    AId = quint32(FById.size());
    tvxUVId(uv) = AId;
    FById.push_back(uv);
    return uv;
}

bool TtvxBaseUniqueValues::VarValueToPointer(const Variant &AVariant, TtvxValueBuffer &ABuffer) const
{
    return FTypeProcessor->ToPointer(AVariant, ABuffer);
}

void TtvxBaseUniqueValues::BeginAppend(bool AInValueOrder)
{
    // A call during loading or while an append runs does nothing, so appends do not nest.
    if (FLoading || FAppendHash)
        return;
    FKeyOnly = FTypeProcessor->KeyOnly();
    FHashSlots.assign(1024, THashSlot{0, 0});
    FHashKeys.clear();
    FHashUsed = 0;
    FAppendInOrder = AInValueOrder;
    FSearchFrom = 0;
    // For an append in value order existing entries are not hashed: AddValueId tries FindInOrder
    // first, and the hash holds only the entries the append creates.
    if (!AInValueOrder)
        for (const auto &e : FList)
            if (e != FNullValue)
                HashInsert(tvxUVId(e), HashKey(FTypeProcessor->ValueOf(e)));
    FAppendHash = true;
}

void TtvxBaseUniqueValues::EndAppend()
{
    if (!FAppendHash)
        return;
    // The hash is dropped before PlaceAppended runs, so placing the appended entries works without
    // it.
    FAppendHash = false;
    FAppendInOrder = false;
    FHashSlots = decltype(FHashSlots)();
    FHashKeys = decltype(FHashKeys)();
    FHashUsed = 0;
    PlaceAppended();
}

TtvxBaseUniqueValues::TMark TtvxBaseUniqueValues::Mark() const
{
    // A mark records the id count, the added flag and the split manager's part values, enough for
    // RollBackTo to undo everything created after it.
    return {IdCount(), FAddedUValues, FSplitManager->DistinctPartValues()};
}

void TtvxBaseUniqueValues::RollBackTo(const TMark &AMark)
{
    Q_ASSERT(!FAppendHash);
    const quint32 ids = AMark.IdCount;
    if (FById.size() > ids) {
        // Entries are told apart by their id: those made since the mark go.
        auto isNew = [ids](PtvxCommonUV e) { return tvxUVId(e) >= ids; };
        // Example: with FList ids [0, 5, 1, 6] and a mark at 5 ids, newToOld is [0, 2] and first
        // is 1; the list keeps ids 0 and 1, and only positions from 1 on are renumbered.
        std::vector<int> newToOld;
        tvxReserveLarge(newToOld, FList.size());
        size_t first = FList.size();
        for (size_t p = 0; p < FList.size(); ++p)
            if (!isNew(FList[p]))
                newToOld.push_back(int(p));
            else if (first == FList.size())
                first = p;
        if (newToOld.size() < FList.size()) {
            const int oldCount = Count();
            // Managers are told before FList changes, with newToOld giving each kept entry's old
            // position and oldCount the size before.
            if (FCustomCaptionManager)
                FCustomCaptionManager->Reorder(newToOld);
            if (FGroupManager)
                FGroupManager->ValuesDeleted(newToOld, oldCount);
            FSplitManager->ValuesDeleted(newToOld, oldCount);
            std::vector<PtvxCommonUV> kept;
            tvxReserveLarge(kept, newToOld.size());
            for (const int p : newToOld)
                kept.push_back(FList[size_t(p)]);
            FList.swap(kept);
            for (size_t p = first; p < FList.size(); ++p)
                FList[p]->Index = qint32(p);
            FIndexList.erase(std::remove_if(FIndexList.begin(), FIndexList.end(), isNew), FIndexList.end());
        }
        if (FNullValue && isNew(FNullValue)) {
            FNullValue = nullptr;
            FHasNull = false;
        }
        // Ids are dense, so removing every id at or above the mark is a truncation of FById.
        FById.resize(ids);
    }
    FSplitManager->RestoreDistinctPartValues(AMark.PartValues);
    FAddedUValues = AMark.AddedUValues;
    if (FNullValue)
        FNullId = tvxUVId(FNullValue);
    Recapacity();
}

quint32 TtvxBaseUniqueValues::AddValueId(const TtvxValueBuffer *AValue)
{
    // Outside loading there are three paths: during an append, nulls get the null entry or a new
    // appended one, other values try FindInOrder and then the hash; without an append, AddNewValue
    // inserts in sorted place. During loading nulls get key 0 but never reach the hash.
    if (!FLoading) {
        const bool isNull = !AValue || AValue->IsNull();
        quint64 key = 0;
        if (FAppendHash && isNull)
            return FNullValue ? FNullId : tvxUVId(NewAppendedEntry(nullptr, 0));
        if (FAppendHash) {
            if (FAppendInOrder)
                if (PtvxCommonUV e = FindInOrder(AValue->Data()))
                    return tvxUVId(e);
            key = HashKey(AValue->Data());
            const qint64 found = HashFind(AValue->Data(), key);
            return found >= 0 ? quint32(found) : tvxUVId(NewAppendedEntry(AValue, key));
        }
        PtvxCommonUV uv = nullptr;
        AddNewValue(AValue, uv);
        return tvxUVId(uv);
    }
    return AddValueIdByKey(AValue, !AValue || AValue->IsNull() ? 0 : HashKey(AValue->Data()));
}

quint64 TtvxBaseUniqueValues::LoadKey(const TtvxValueBuffer *AValue) const
{
    if (!AValue || AValue->IsNull())
        return 0;
    const quint64 h = HashKey(AValue->Data());
    // Prefetching the home slot lets a caller compute keys ahead of AddValueIdByKey, so the
    // probe's first slot is likely in cache.
    if (!FHashSlots.empty())
        __builtin_prefetch(&FHashSlots[tagOf(h, FKeyOnly) & (FHashSlots.size() - 1)]);
    return h;
}

quint32 TtvxBaseUniqueValues::AddValueIdByKey(const TtvxValueBuffer *AValue, quint64 AKey)
{
    Q_ASSERT(FLoading);
    const bool isNull = !AValue || AValue->IsNull();
    if (isNull) {
        if (FNullValue)
            return FNullId;
    } else {
        const void *v = AValue->Data();
        const quint64 h = AKey;
        ++FLookups;
        if (FHashSlots.empty()) // freed for sorting: a value that still comes finds the others again
            BuildLoadHash();
        const qint64 found = HashFind(v, h);
        if (found >= 0)
            return quint32(found);
        quint32 id;
        // A new value is appended unsorted at the end of FList; FCapacity rises in steps of 10000
        // when the list reaches it.
        PtvxCommonUV uv = NewEntry(AValue, id);
        if (FList.size() == size_t(FCapacity))
            FCapacity += 10000;
        FList.push_back(uv);
        HashInsert(id, h);
        FSplitManager->ValueAddedWhileLoading(uv, int(FList.size()) - 1);
        return id;
    }
    // A null reaches here only on first sight: it gets one entry, recorded as FNullValue and
    // FNullId, and is never put in the hash.
    quint32 id;
    PtvxCommonUV uv = NewEntry(nullptr, id);
    if (FList.size() == size_t(FCapacity))
        FCapacity += 10000;
    FList.push_back(uv);
    FNullValue = uv;
    FNullId = id;
    FHasNull = true;
    FSplitManager->ValueAddedWhileLoading(uv, int(FList.size()) - 1);
    return id;
}

bool TtvxBaseUniqueValues::AddNewValue(const TtvxValueBuffer *AValue, PtvxCommonUV &AUValue)
{
    // While loading, the entry is new exactly when its id is at least the id count before the
    // call, since new ids come from FById's end.
    if (FLoading) {
        const quint32 before = quint32(FById.size());
        const quint32 id = AddValueId(AValue);
        AUValue = FById[id];
        return id >= before;
    }
    int position = 0;
    const void *v = AValue && !AValue->IsNull() ? AValue->Data() : nullptr;
    if (FAppendHash) { // found, or made and placed when the append ends
        const quint32 before = IdCount();
        AUValue = FById[AddValueId(AValue)];
        return tvxUVId(AUValue) >= before;
    }
    // Otherwise a binary search either finds the value or gives the position at which InsertUValue
    // keeps the list sorted; a null is searched and inserted as nullptr.
    if (FindUValue(v, AUValue, position))
        return false;
    AUValue = InsertUValue(v ? AValue : nullptr, position);
    if (!v) {
        FNullValue = AUValue;
        FNullId = tvxUVId(AUValue);
        FHasNull = true;
    }
    FAddedUValues = true;
    return true;
}

bool TtvxBaseUniqueValues::AddNewVarValue(const Variant &AVarValue, PtvxCommonUV &AUValue)
{
    TtvxValueBuffer buf;
    VarValueToPointer(AVarValue, buf);
    return AddNewValue(&buf, AUValue);
}

// --- sorting ---

namespace {
#pragma pack(push, 4)
// A sort key and the position it belongs to, in twelve bytes.
struct TKeyedPos {
    quint64 Key;
    qint32 Pos;
};
#pragma pack(pop)
static_assert(sizeof(TKeyedPos) == 12);

bool keyedLess(const TKeyedPos &a, const TKeyedPos &b)
{
    // Ties on the key are broken by position, so the comparison sorts in this file leave equal
    // keys in position order.
    return a.Key < b.Key || (a.Key == b.Key && a.Pos < b.Pos);
}

// Ranges at least this long have their buckets sorted on several threads.
constexpr size_t kParallelSortItems = size_t(1) << 16;

// In-place MSD radix sort on the key, a byte a level from the top; a byte
// that every key of a range shares is skipped, small ranges go to a
// comparison sort. Equal keys end in position order. Sorting in place
// spares a second array as large as the first.
void radixSortRange(TKeyedPos *AItems, size_t ACount, int AByte)
{
    for (;;) {
        // AByte below 0 means all eight key bytes were used; the remaining ties are then ordered
        // only by Pos.
        if (ACount < 64 || AByte < 0) {
            std::sort(AItems, AItems + ACount, keyedLess);
            return;
        }
        const int shift = 8 * AByte;
        size_t counts[256] = {};
        for (size_t i = 0; i < ACount; ++i)
            ++counts[(AItems[i].Key >> shift) & 0xff];
        // If the first item's byte value holds every item, all share this byte and the next lower
        // byte is tried without partitioning.
        if (counts[(AItems[0].Key >> shift) & 0xff] == ACount) {
            --AByte;
            continue;
        }
        // heads[b] is the next unplaced slot of bucket b and ends[b] its end; buckets follow the
        // byte values in ascending order.
        size_t heads[256], ends[256];
        size_t sum = 0;
        for (int b = 0; b < 256; ++b) {
            heads[b] = sum;
            sum += counts[b];
            ends[b] = sum;
        }
        // In-place permutation: the item at bucket b's head is swapped into the head of its own
        // bucket and the displaced item continues, until one belonging to b is found and stored.
        // Each swap places one item for good, so the pass is linear.
        for (int b = 0; b < 256; ++b)
            while (heads[b] < ends[b]) {
                TKeyedPos v = AItems[heads[b]];
                int d = int((v.Key >> shift) & 0xff);
                while (d != b) {
                    std::swap(v, AItems[heads[d]++]);
                    d = int((v.Key >> shift) & 0xff);
                }
                AItems[heads[b]++] = v;
            }
        auto sortBucket = [&](int b) {
            if (counts[b] > 1)
                radixSortRange(AItems + ends[b] - counts[b], counts[b], AByte - 1);
        };
        if (ACount < kParallelSortItems) {
            for (int b = 0; b < 256; ++b)
                sortBucket(b);
            return;
        }
        // Large ranges share their buckets among worker threads through an atomic counter; buckets
        // are disjoint ranges, so threads never write the same items.
        std::atomic<int> next{0};
        RunInParallel(WorkerThreads(), [&](int) {
            for (int b = next++; b < 256; b = next++)
                sortBucket(b);
        });
        return;
    }
}

void radixSortByKey(std::vector<TKeyedPos> &AItems)
{
    radixSortRange(AItems.data(), AItems.size(), 7);
}

// The runs [from, to) of AItems[AFrom, ATo) whose keys are equal, added to ARuns.
void addTiedRuns(const TKeyedPos *AItems, size_t AFrom, size_t ATo, std::vector<std::pair<size_t, size_t>> &ARuns)
{
    for (size_t i = AFrom; i < ATo;) {
        size_t j = i + 1;
        while (j < ATo && AItems[j].Key == AItems[i].Key)
            ++j;
        if (j - i > 1)
            ARuns.push_back({i, j});
        i = j;
    }
}

// The bytes AWord * 8 .. AWord * 8 + 7 of a byte key AWidth bytes long, as
// one integer that orders as they do; bytes past the key count as 0.
quint64 keyWord(const quint8 *AKey, int AWidth, int AWord)
{
    // Example: for a 10-byte key and AWord 1, bytes 8 and 9 become the top two bytes and six zero
    // bytes follow, so shorter keys order as if padded with zeros.
    quint64 w = 0;
    for (int b = AWord * 8; b < AWord * 8 + 8; ++b)
        w = w << 8 | (b < AWidth ? AKey[b] : 0);
    return w;
}

// A run of AItems whose keys, bytes before AWord * 8 of their byte keys
// (AWidth bytes each, by Pos in ABytes), tie: ordered by the next eight
// bytes, and its own ties by the ones after. Whole keys that tie keep their
// position order.
void sortTiedRun(TKeyedPos *AItems, size_t ACount, const quint8 *ABytes, int AWidth, int AWord)
{
    // Past the key's last byte the run ties on the whole key and already stands in position order.
    if (AWord * 8 >= AWidth)
        return;
    // Each item's key is replaced by the next word of its byte key, found through Pos, and the run
    // is sorted again; runs still tied recurse on the following word.
    for (size_t i = 0; i < ACount; ++i)
        AItems[i].Key = keyWord(ABytes + size_t(AItems[i].Pos) * size_t(AWidth), AWidth, AWord);
    std::sort(AItems, AItems + ACount, keyedLess);
    std::vector<std::pair<size_t, size_t>> runs;
    addTiedRuns(AItems, 0, ACount, runs);
    for (const auto &[from, to] : runs)
        sortTiedRun(AItems + from, to - from, ABytes, AWidth, AWord + 1);
}

// Items sorted by the first eight bytes of their byte keys brought into the order of the whole keys.
void sortTiesByWholeKey(std::vector<TKeyedPos> &AItems, const std::vector<quint8> &ABytes, int AWidth)
{
    std::vector<std::pair<size_t, size_t>> runs;
    addTiedRuns(AItems.data(), 0, AItems.size(), runs);
    // Tied runs are disjoint ranges of AItems, so blocks of 1024 runs are sorted independently;
    // word 0 is the one the radix sort already used.
    RunInBlocks(qint64(runs.size()), 1024, [&](qint64 AFrom, qint64 ATo) {
        for (qint64 r = AFrom; r < ATo; ++r) {
            const auto [from, to] = runs[size_t(r)];
            sortTiedRun(AItems.data() + from, to - from, ABytes.data(), AWidth, 1);
        }
    });
}
} // namespace

void TtvxBaseUniqueValues::ValueOrderOf(const std::vector<PtvxCommonUV> &AList, std::vector<int> &AOrder) const
{
    AOrder.clear();
    tvxReserveLarge(AOrder, AList.size());
    std::vector<int> rest;
    tvxReserveLarge(rest, AList.size());
    // The null entry, if in AList, goes first; the rest are ordered by one of four methods, chosen
    // by what the type processor offers: text sort keys, a canonical numeric key, fixed-width byte
    // keys, or its Compare.
    for (int i = 0; i < int(AList.size()); ++i)
        if (AList[size_t(i)] == FNullValue)
            AOrder.push_back(i);
        else
            rest.push_back(i);
    if (FTypeProcessor->UsesSortKeys()) {
        std::vector<const void *> values(AList.size());
        for (size_t i = 0; i < AList.size(); ++i)
            values[i] = FTypeProcessor->ValueOf(AList[i]);
        tvxSortTextOrder(FTypeProcessor.get(), values, rest);
    } else if (FTypeProcessor->KeyOrder() != 0) {
        // Numbers sort by their canonical key, which orders as a signed
        // integer, with a radix sort: no call per comparison. Distinct entries
        // have distinct keys, so nothing ties and the order is the one a
        // comparison sort gives.
        std::vector<TKeyedPos> keyed;
        tvxReserveLarge(keyed, rest.size());
        for (int p : rest)
            keyed.push_back({FTypeProcessor->CanonicalKey(FTypeProcessor->ValueOf(AList[size_t(p)])) ^
                                 (quint64(1) << 63), // a signed integer in unsigned order
                             p});
        std::vector<int>().swap(rest); // not needed by the radix sort: give its memory back first
        radixSortByKey(keyed);
        for (const auto &e : keyed)
            AOrder.push_back(e.Pos);
        return;
    } else if (const int width = FTypeProcessor->OrderKeySize(); width > 0) {
        // Byte keys made once per value: a radix sort on their first eight
        // bytes, then the few runs that share them by the whole key.
        std::vector<quint8> bytes;
        tvxReserveLarge(bytes, rest.size() * size_t(width));
        bytes.resize(rest.size() * size_t(width));
        // Pos in keyed indexes rest and the byte keys, not AList; the sorted positions are mapped
        // back through rest.
        std::vector<TKeyedPos> keyed(rest.size());
        // Each index writes only its own width bytes and its own keyed item, so blocks of 65536
        // values share no output.
        RunInBlocks(qint64(rest.size()), 65536, [&](qint64 AFrom, qint64 ATo) {
            for (size_t i = size_t(AFrom); i < size_t(ATo); ++i) {
                quint8 *k = &bytes[i * size_t(width)];
                FTypeProcessor->OrderKey(FTypeProcessor->ValueOf(AList[size_t(rest[i])]), k);
                keyed[i] = {keyWord(k, width, 0), int(i)};
            }
        });
        radixSortByKey(keyed);
        sortTiesByWholeKey(keyed, bytes, width);
        std::vector<int> sorted;
        sorted.reserve(rest.size());
        for (const auto &e : keyed)
            sorted.push_back(rest[size_t(e.Pos)]);
        rest.swap(sorted);
    } else {
        // Distinct values never tie: a plain sort gives the one order.
        std::sort(rest.begin(), rest.end(), [this, &AList](int a, int b) {
            return FTypeProcessor->Compare(AList[size_t(a)], AList[size_t(b)]) < 0;
        });
    }
    AOrder.insert(AOrder.end(), rest.begin(), rest.end());
}

void TtvxBaseUniqueValues::ApplyOrder(const std::vector<int> &AOrder, bool AOnlyMasterFilled)
{
    // Gathered into a new list: each entry is read independently of the one
    // before, where following the cycles in place waits for one read at a time.
    Q_ASSERT(AOrder.size() == FList.size());
    std::vector<PtvxCommonUV> ordered;
    tvxReserveLarge(ordered, FList.size());
    // AOrder[i] names the old position of the entry that goes to position i.
    for (const int from : AOrder)
        ordered.push_back(FList[size_t(from)]);
    FList.swap(ordered);
    // The split manager is always told; custom captions and groups follow only when
    // AOnlyMasterFilled is false.
    FSplitManager->Reordered(AOrder, AOnlyMasterFilled);
    if (!AOnlyMasterFilled) {
        if (FCustomCaptionManager)
            FCustomCaptionManager->Reorder(AOrder);
        if (FGroupManager)
            FGroupManager->Reorder(AOrder);
    }
}

bool TtvxBaseUniqueValues::Sort(bool AFirstStep)
{
    const quint32 t0 = GetTickCount();
    bool result = false;
    // The first step runs only during a load, with error 10 otherwise: FIndexList is dropped if
    // the list already stood in value order, the list is sorted by value and the split manager is
    // told. Index fields are left as they are.
    if (AFirstStep) {
        FreeIndexList();
        if (!FLoading)
            RaiseEngineError(10);
        if (FList.empty())
            return false;
        std::vector<int> order;
        ValueOrder(order);
        ApplyOrder(order, true);
        FListInValueOrder = true;
        FSplitManager->FirstSortDone();
    } else {
        if (FOrderSourceAttribute.isEmpty() || FOrderSourceAttributeIndex < 0 || FList.empty())
            return false;
        TtvxAttributesManager *attrs = FSplitManager->AttributesManager();
        std::vector<int> order(FList.size());
        std::iota(order.begin(), order.end(), 0);
        // An entry's key is the position of its mapped attribute entry, or -1 without one, so
        // entries lacking an attribute value come first.
        auto key = [&](int pos) {
            PtvxCommonUV e = attrs->MapEntry(FOrderSourceAttributeIndex, pos);
            return e ? e->Index : -1;
        };
        std::vector<qint32> keys(FList.size());
        for (size_t i = 0; i < keys.size(); ++i)
            keys[i] = key(int(i));
        auto first = order.begin();
        // The null entry is moved to the front and left out of the sort; since order starts as 0,
        // 1, 2, ..., the null's list position is also its place in order.
        if (FNullValue) {
            const auto it = std::find(order.begin(), order.end(),
                                      int(std::find(FList.begin(), FList.end(), FNullValue) - FList.begin()));
            std::iter_swap(order.begin(), it);
            ++first;
        }
        std::stable_sort(first, order.end(), [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
        // Lookups search by value: keep a value-order index beside the reordered list.
        std::vector<int> byValue;
        // byValue must be taken before ApplyOrder, while positions still refer to the old list.
        ValueOrder(byValue);
        ApplyOrder(order, false);
        FIndexList.clear();
        FIndexList.reserve(byValue.size());
        // byValue names old positions; map them to the entries, which did not change.
        std::vector<PtvxCommonUV> oldList(FList.size());
        // order[i] is the old position of the entry now at i, so this inverts the permutation back
        // to old positions.
        for (size_t i = 0; i < order.size(); ++i)
            oldList[size_t(order[i])] = FList[i];
        for (int p : byValue)
            FIndexList.push_back(oldList[size_t(p)]);
        FListInValueOrder = false;
        result = true;
    }
    // Fields of a load are sorted on several threads at once.
    if (TtvxCube *cube = Cube())
        std::atomic_ref<quint32>(cube->TimeStat()->SortTime).fetch_add(GetTickCount() - t0, std::memory_order_relaxed);
    return result;
}

void TtvxBaseUniqueValues::SetIndex()
{
    // Index becomes the list position; the split manager hears of the renumbering unless the field
    // is being read from a stream.
    for (size_t i = 0; i < FList.size(); ++i)
        FList[i]->Index = qint32(i);
    if (!FLoadingFromStream)
        FSplitManager->IndexesRenumbered();
}

void TtvxBaseUniqueValues::Recapacity()
{
    FCapacity = Count();
    tvxShrinkLarge(FList);
    tvxShrinkLarge(FById); // a load sized it for the rows it expected
    FTypeProcessor->ReleaseUnusedRoom();
    FSplitManager->Recapacity(false);
}

void TtvxBaseUniqueValues::ResetManagersAfterLoad()
{
    if (FCustomCaptionManager)
        FCustomCaptionManager->Reset();
    if (FGroupManager)
        FGroupManager->Reset();
}

void TtvxBaseUniqueValues::BuildIndexList()
{
    std::vector<int> order;
    ValueOrder(order);
    FIndexList.clear();
    for (int p : order)
        FIndexList.push_back(FList[size_t(p)]);
}

void TtvxBaseUniqueValues::FreeIndexList()
{
    // A list kept in attribute order needs its value-order index for lookups.
    if (FListInValueOrder)
        FIndexList = decltype(FIndexList)();
}

// --- lookups ---

bool TtvxBaseUniqueValues::FindUValue(const void *AValue, PtvxCommonUV &AUValue, int &AUVIndex) const
{
    // FIndexList is searched when it exists, since then FList stands in attribute order. A null is
    // found only as the list's first entry.
    const std::vector<PtvxCommonUV> &L = FIndexList.empty() ? FList : FIndexList;
    AUVIndex = 0;
    AUValue = nullptr;
    const int count = int(L.size());
    const bool nullFirst = count > 0 && FNullValue && L[0] == FNullValue;
    if (!AValue) {
        if (nullFirst) {
            AUValue = FNullValue;
            return true;
        }
        return false;
    }
    // Binary search past a leading null; on a miss AUVIndex is the insertion point. Example: in
    // [null, 3, 7] seeking 5, lo 1 and hi 2; m 1 gives lo 2, m 2 gives hi 1, so AUVIndex is 2. The
    // index belongs to whichever list was searched.
    int lo = nullFirst ? 1 : 0, hi = count - 1;
    while (lo <= hi) {
        const int m = (lo + hi) / 2;
        const int c = FTypeProcessor->CompareForInsert(L[size_t(m)], AValue);
        if (c < 0)
            lo = m + 1;
        else if (c > 0)
            hi = m - 1;
        else {
            AUValue = L[size_t(m)];
            AUVIndex = m;
            return true;
        }
    }
    AUVIndex = lo;
    return false;
}

int TtvxBaseUniqueValues::GetUVIndex(const Variant &AUVVarValue) const
{
    PtvxCommonUV uv = nullptr;
    int pos = 0;
    // Only Empty and Null stand for the null value; 0 and "" are values.
    if (AUVVarValue.IsNullOrEmpty())
        return FindUValue(nullptr, uv, pos) ? uv->Index : -1;
    TtvxValueBuffer buf;
    if (!VarValueToPointer(AUVVarValue, buf) || buf.IsNull())
        return -1;
    // The result is the entry's Index, its FList position, which after an attribute-order sort
    // differs from its place in FIndexList; -1 when the value converts to nothing or is absent.
    return FindUValue(buf.Data(), uv, pos) ? uv->Index : -1;
}

bool TtvxBaseUniqueValues::GetUVInGroup(int AUVIndex) const
{
    if (!FWithGroup)
        return false;
    const int g = FGroupManager->GroupOfUV(AUVIndex);
    return g >= 0;
}

int TtvxBaseUniqueValues::GetGroupIndexOfUV(int AUVIndex) const
{
    return FWithGroup ? FGroupManager->GroupOfUV(AUVIndex) : -1;
}

QString TtvxBaseUniqueValues::GetCaption(int AUVIndex) const
{
    // Caption priority: a custom caption, then the caption source attribute's entry for this
    // value, then the value's own caption from the type processor.
    if (FCustomCaptionManager && FCustomCaptionManager->HasCaption(AUVIndex))
        return FCustomCaptionManager->Caption(AUVIndex);
    if (FCaptionSourceAttributeIndex >= 0) {
        TtvxAttributesManager *attrs = FSplitManager->AttributesManager();
        if (FCaptionSourceAttributeIndex < attrs->AttributesCount())
            if (PtvxCommonUV e = attrs->MapEntry(FCaptionSourceAttributeIndex, AUVIndex))
                return attrs->GetAttribute(FCaptionSourceAttributeIndex)->DataTypeProcessor()->GetCaption(e);
    }
    return FTypeProcessor->GetCaption(GetUValue(AUVIndex));
}

// --- captions and attributes ---

void TtvxBaseUniqueValues::SetCaption(int AUVIndex, const QString &Value)
{
    // Error 1 when custom captions are off; a caption equal to the one already shown is not
    // stored.
    if (!FWithCustomCaption)
        RaiseEngineError(1);
    if (Value != GetCaption(AUVIndex))
        FCustomCaptionManager->SetCaption(AUVIndex, Value);
}

void TtvxBaseUniqueValues::SetCaptionSourceAttribute(const QString &Value)
{
    if (Value.isEmpty()) {
        FCaptionSourceAttribute.clear();
        FCaptionSourceAttributeIndex = -1;
        return;
    }
    if (Value == FCaptionSourceAttribute)
        return;
    const int i = FSplitManager->AttributesManager()->FindAttribute(Value);
    if (i >= 0) {
        FCaptionSourceAttribute = Value;
        FCaptionSourceAttributeIndex = i;
    }
}

void TtvxBaseUniqueValues::SetOrderSourceAttribute(const QString &Value)
{
    if (Value.isEmpty()) {
        FOrderSourceAttribute.clear();
        FOrderSourceAttributeIndex = -1;
        return;
    }
    if (Value == FOrderSourceAttribute)
        return;
    // An unknown attribute name keeps the previous setting; a new one takes effect at the next
    // second-step Sort.
    const int i = FSplitManager->AttributesManager()->FindAttribute(Value);
    if (i >= 0) {
        FOrderSourceAttribute = Value;
        FOrderSourceAttributeIndex = i;
    }
}

// --- switches ---

void TtvxBaseUniqueValues::SetWithCustomCaption(bool Value)
{
    FWithCustomCaption = Value;
    // Turning captions on keeps an existing manager and its captions; turning them off discards
    // all of them.
    if (Value) {
        if (!FCustomCaptionManager)
            FCustomCaptionManager = std::make_unique<TtvxCustomCaptionManager>(this);
    } else
        FCustomCaptionManager.reset();
}

void TtvxBaseUniqueValues::SetWithGroup(bool Value)
{
    if (Value == FWithGroup)
        return;
    FWithGroup = Value;
    if (Value)
        FGroupManager = std::make_unique<TtvxUVSGroupManager>(this);
    else
        FGroupManager.reset();
}

TtvxCommonGroupManager *TtvxBaseUniqueValues::GroupManager() const
{
    if (!FWithGroup)
        RaiseEngineError(2);
    return FGroupManager.get();
}

void TtvxBaseUniqueValues::ClearGroups()
{
    SetWithGroup(false);
    FSplitManager->ClearGroups();
}

// --- entries outside loading ---

void TtvxBaseUniqueValues::SetCapacity(int Value)
{
    if (Value == FCapacity)
        return;
    FCapacity = Value;
    FList.reserve(size_t(std::max(Value, 0)));
    if (!FLoading)
        FSplitManager->CapacityChanged(false, false);
}

PtvxCommonUV TtvxBaseUniqueValues::InsertUValue(const TtvxValueBuffer *AValue, int APosition)
{
    quint32 id;
    PtvxCommonUV uv = NewEntry(AValue, id);
    const int newCount = Count() + 1;
    // Example: while the cube is appending data, a capacity of 5000 reaching 5001 entries becomes
    // 6000; otherwise it becomes exactly the new count.
    if (newCount > FCapacity) {
        TtvxCube *cube = Cube();
        FCapacity = cube && cube->CubeState() == tvst_AppendingData ? std::max(FCapacity + 1000, newCount) : newCount;
    }
    int position;
    // With a value-order index the entry goes to the end of FList and at APosition in FIndexList,
    // and managers hear of its end position; without one it is inserted at APosition and all later
    // entries are renumbered.
    if (!FIndexList.empty()) {
        FList.push_back(uv);
        uv->Index = Count() - 1;
        FIndexList.insert(FIndexList.begin() + APosition, uv);
        position = Count() - 1;
    } else {
        FList.insert(FList.begin() + APosition, uv);
        for (size_t i = size_t(APosition); i < FList.size(); ++i)
            FList[i]->Index = qint32(i);
        position = APosition;
    }
    NotifyInserted(uv, position);
    return uv;
}

void TtvxBaseUniqueValues::NotifyInserted(PtvxCommonUV AUValue, int APosition)
{
    if (FGroupManager)
        FGroupManager->ValueInserted(APosition);
    FSplitManager->ValueInserted(AUValue, APosition);
    if (FCustomCaptionManager)
        FCustomCaptionManager->ValueInserted(APosition);
}

void TtvxBaseUniqueValues::Delete(int AUVIndex)
{
    // Managers are told first, while positions still match the list before the deletion.
    if (FCustomCaptionManager)
        FCustomCaptionManager->ValueDeleted(AUVIndex);
    if (FGroupManager)
        FGroupManager->ValueDeleted(AUVIndex);
    FSplitManager->ValueDeleted(AUVIndex);
    PtvxCommonUV uv = FList[size_t(AUVIndex)];
    if (uv == FNullValue) {
        FNullValue = nullptr;
        FHasNull = false;
    }
    // The entry leaves FList and FIndexList but stays in FById under its id.
    FList.erase(FList.begin() + AUVIndex);
    FIndexList.erase(std::remove(FIndexList.begin(), FIndexList.end(), uv), FIndexList.end());
    for (size_t i = size_t(AUVIndex); i < FList.size(); ++i)
        FList[i]->Index = qint32(i);
}

// --- splits and groups XML ---

void TtvxBaseUniqueValues::FillSplitValues(const std::vector<TtvxBaseUniqueValues *> &AAttributes, quint64 ATimePaths,
                                           quint64 ADatePaths)
{
    FSplitManager->FillSplitValues(AAttributes, ATimePaths, ADatePaths);
}

void TtvxBaseUniqueValues::RefillSplitValues()
{
    FSplitManager->RefillSplitValues();
}

void TtvxBaseUniqueValues::SaveGroupsToXML(TtvxXMLItem *AItem, bool AOnlyForNotSavedFields)
{
    TtvxXMLItem *field = AItem->Add(QStringLiteral("Field"));
    field->SetProp(QStringLiteral("name"), FtvField ? FtvField->CubeFieldName() : QString());
    FSplitManager->SaveGroupsToXML(field, AOnlyForNotSavedFields);
    // Groups are written only when there are any, and with AOnlyForNotSavedFields only for a field
    // that is not saved.
    if (FWithGroup && FGroupManager->GroupCount() > 0 && (!AOnlyForNotSavedFields || !FtvField || !FtvField->Saved()))
        FGroupManager->SaveGroupsToXML(field);
    if (field->Count() == 0)
        delete field;
}

void TtvxBaseUniqueValues::LoadGroupsFromXML(TtvxXMLItem *AItem, bool AAppending)
{
    if (AItem->Count() == 0)
        return;
    // Split data, if any, comes before a groups element, and a groups element, if any, is the last
    // child; a groups element turns grouping on.
    if (AItem->Items(0)->Name() != QLatin1String("groups"))
        FSplitManager->LoadGroupsFromXML(AItem, AAppending);
    if (AItem->Items(AItem->Count() - 1)->Name() == QLatin1String("groups")) {
        SetWithGroup(true);
        FGroupManager->LoadGroupsFromXML(AItem, AAppending);
    }
}

// --- attribute dictionaries ---

TtvxAttributeUniqueValues::TtvxAttributeUniqueValues(TtvxCommonField *AtvField, TtvxBaseUniqueValues *ABaseUniqueValues,
                                                     bool AWithCustomCaption, TtvxAttributeType AAttributeType)
    : TtvxBaseUniqueValues(AtvField, AWithCustomCaption, AtvField ? AtvField->DataType() : tvdt_Error),
      FBaseUniqueValues(ABaseUniqueValues), FAttributeType(AAttributeType)
{
    if (auto *f = dynamic_cast<TtvxCommonUVField *>(AtvField))
        FCalculateAfterAll = f->CalculateAfterAll();
}

TtvxAttributeUniqueValues::TtvxAttributeUniqueValues(TtvxCommonField *AtvField, TtvxReferenceDataField *ADataField,
                                                     TtvxReferenceDataField *AIDDataField,
                                                     TtvxBaseUniqueValues *ABaseUniqueValues, bool AWithCustomCaption,
                                                     bool ALoadAllValues)
    : TtvxBaseUniqueValues(AtvField, AWithCustomCaption, AtvField ? AtvField->DataType() : tvdt_Error),
      FBaseUniqueValues(ABaseUniqueValues), FLoadAllValues(ALoadAllValues), FAttributeType(tvxsft_Reference),
      FDataField(ADataField), FIDDataField(AIDDataField)
{
    // An attribute field supplies FromMasterSource and LoadAllValues, replacing ALoadAllValues;
    // any other field sets both to false.
    if (auto *f = dynamic_cast<TtvxAttributeField *>(AtvField)) {
        FFromMasterSource = f->FromMasterSource();
        FLoadAllValues = f->LoadAllValues();
    } else {
        FFromMasterSource = false;
        FLoadAllValues = false;
    }
    if (auto *f = dynamic_cast<TtvxCommonUVField *>(AtvField))
        FCalculateAfterAll = f->CalculateAfterAll();
}

void TtvxAttributeUniqueValues::RemoveLinksToDataSource()
{
    FDataField = nullptr;
    FIDDataField = nullptr;
}

void TtvxAttributeUniqueValues::SetReferenceDataFields(TtvxReferenceDataField *ADataField,
                                                       TtvxReferenceDataField *AIDDataField)
{
    FDataField = ADataField;
    FIDDataField = AIDDataField;
}

QString TtvxAttributeUniqueValues::AttributeName() const
{
    return FtvField ? FtvField->CubeFieldName() : QString();
}

QString TtvxAttributeUniqueValues::AttributeDisplayLabel() const
{
    return FtvField ? FtvField->CubeFieldDisplayLabel() : QString();
}
