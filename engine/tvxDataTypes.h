#pragma once

#include "engine/tvxFormats.h"
#include "engine/tvxRes.h"
#include "engine/tvxTypes.h"

#include "platform/data/FieldType.h"
#include "platform/rtl/LargeBuffer.h"
#include "platform/rtl/Variant.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

class TField;
class TStream;
class TtvxXMLItem;

// A dictionary entry: Index followed directly by the value part. Texts keep a
// pointer to their characters in the value part.
struct TtvxCommonUV {
    qint32 Index;
};
using PtvxCommonUV = TtvxCommonUV *;

inline void *UVValuePart(PtvxCommonUV AUValue) { return reinterpret_cast<char *>(AUValue) + sizeof(qint32); }
inline const void *UVValuePart(const TtvxCommonUV *AUValue)
{
    return reinterpret_cast<const char *>(AUValue) + sizeof(qint32);
}

// The id a dictionary gave an entry (stored just before it).
inline quint32 &tvxUVId(PtvxCommonUV AUValue) { return *reinterpret_cast<quint32 *>(reinterpret_cast<char *>(AUValue) - 4); }

// One value in the stored form of its type, reused from row to row so that
// reading a value allocates nothing. Texts hold their characters and a zero.
class TtvxValueBuffer {
public:
    bool IsNull() const { return FNull; }
    void SetNull() { FNull = true; }
    // Room for ASize bytes; the buffer is no longer null.
    quint8 *Alloc(size_t ASize)
    {
        FNull = false;
        if (FBytes.size() < ASize)
            FBytes.resize(ASize);
        FSize = ASize;
        return FBytes.data();
    }
    const void *Data() const { return FNull ? nullptr : FBytes.data(); }
    void *Data() { return FNull ? nullptr : FBytes.data(); }
    size_t Size() const { return FSize; }

private:
    std::vector<quint8> FBytes;
    size_t FSize = 0;
    bool FNull = true;
};

// See PrepareLargeBuffer.
inline void tvxPrepareLargeBuffer(void *AData, size_t ABytes, bool APopulate = true)
{
    PrepareLargeBuffer(AData, ABytes, APopulate);
}

// Reserves room for ACount elements, preparing the buffer when it is large;
// APopulate false when the room may stay partly unused (growth ahead of need).
template <class T>
void tvxReserveLarge(std::vector<T> &AVector, size_t ACount, bool APopulate = true)
{
    if (AVector.capacity() >= ACount)
        return;
    AVector.reserve(ACount);
    tvxPrepareLargeBuffer(AVector.data() + AVector.size(), (AVector.capacity() - AVector.size()) * sizeof(T), APopulate);
}

// Frees AVector's room beyond its size. A large vector is copied into a
// buffer mapped in one call (see PrepareLargeBuffer), not page by page.
template <class T>
void tvxShrinkLarge(std::vector<T> &AVector)
{
    if (AVector.capacity() == AVector.size())
        return;
    if (AVector.size() * sizeof(T) < (size_t(1) << 20)) {
        AVector.shrink_to_fit();
        return;
    }
    std::vector<T> exact;
    tvxReserveLarge(exact, AVector.size());
    exact.assign(AVector.begin(), AVector.end());
    AVector.swap(exact);
}

// A per-value array after values were inserted into or deleted from the
// dictionary it runs parallel to: ANewToOld[new position] is each value's old
// position, -1 for an inserted value, whose slot gets AEmpty; an old position
// it does not name is a deleted value, whose slot goes. Slots past the values
// (room held ahead) move by the number inserted or deleted, as one insert or
// delete after another moves them.
template <class T>
void tvxFollowNewPositions(std::vector<T> &AVector, const std::vector<int> &ANewToOld, size_t AOldCount,
                           const T &AEmpty)
{
    const size_t newCount = ANewToOld.size();
    const size_t room = AVector.size() > AOldCount ? AVector.size() - AOldCount : 0;
    std::vector<T> spread;
    tvxReserveLarge(spread, newCount + room);
    for (size_t i = 0; i < newCount; ++i) {
        const int old = ANewToOld[i];
        spread.push_back(old >= 0 && size_t(old) < AVector.size() ? AVector[size_t(old)] : AEmpty);
    }
    for (size_t i = AOldCount; i < AVector.size(); ++i)
        spread.push_back(AVector[i]);
    AVector.swap(spread);
}

// Blocks of entries and texts of one dictionary, freed together with it.
class TtvxArena {
public:
    void *Allocate(size_t ASize);
    void Clear();
    size_t BytesUsed() const { return FUsed; }
    // Gives the unused pages of the last huge-page block back (see ReleaseUnusedPages).
    void ReleaseUnused();

private:
    struct TFree {
        void operator()(quint8 *p) const { std::free(p); }
    };
    std::vector<std::unique_ptr<quint8[], TFree>> FBlocks;
    size_t FLeft = 0;
    quint8 *FNext = nullptr;
    size_t FUsed = 0;
    bool FLastHuge = false; // the last block is backed by huge pages
};

// What a processor needs of the object that owns it (a dictionary or a part field).
class TtvxProcessorOwner {
public:
    virtual ~TtvxProcessorOwner() = default;
    virtual bool OwnerIgnoreCase() const { return false; }
    virtual PtvxCommonUV OwnerNullValue() const { return nullptr; }
    virtual QString OwnerNullCaption() const { return QString(); }
    // The cube's format for a type, nullptr for the process-wide default.
    virtual TtvxFormat *OwnerDefaultFormat(TtvxDataType) const { return nullptr; }
};

enum TtvxFieldClassCategory { tvfcc_Error, tvfcc_Value, tvfcc_GetData };

// Display names of the types, in type order ("Error", "NotImplemented", "Integer"...).
QString tvxDataTypeName(TtvxDataType AType);
// Enumeration names as the schema XML writes them ("tvdt_Integer").
QString tvxDataTypeIdent(TtvxDataType AType);
bool tvxDataTypeFromIdent(const QString &AName, TtvxDataType &AType);
// The column-type map of the data sources.
TtvxDataType tvxFieldTypeToDataType(TFieldType AFieldType);
// Whether and how a column can be read.
TtvxFieldClassCategory DataFieldClassCategory(const TField *AField, bool AUseGetDataInInheritedClasses);
// Texts compared as names are: the user locale's collation, ignoring case.
int tvxCompareTextLocale(const QString &A, const QString &B);

// Variant type of a data type (error, integer, date...).
VarType tvxDataTypeVarType(TtvxDataType AType);

// --- common processor ---

class TtvxCommonDataTypeProcessor : public TObject, public TtvxNullCaptionSource {
public:
    explicit TtvxCommonDataTypeProcessor(TtvxProcessorOwner *AOwner) : FOwner(AOwner) {}
    ~TtvxCommonDataTypeProcessor() override;

    virtual int UValueSize() const = 0;
    virtual TtvxFormat *DefaultDisplayFormat() const = 0;

    quint16 HashBucketSize() const { return FHashBucketSize; }
    TtvxFormat *DisplayFormat() const;
    void SetDisplayFormat(const TtvxFormat *Value);
    TtvxProcessorOwner *Owner() const { return FOwner; }
    QString NullCaption() const { return FOwner ? FOwner->OwnerNullCaption() : QString(); }
    QString GetNullCaption() const override { return NullCaption(); }

protected:
    TtvxProcessorOwner *FOwner;                // dictionary or part field; not owned
    quint16 FHashBucketSize = 0;
    std::unique_ptr<TtvxFormat> FDisplayFormat; // nullptr while the default applies
};

// --- type processors ---

// Knows how values of one type are stored, compared, hashed, converted and
// shown. One instance per dictionary; ProcessorClass(type) is the instance
// without owner that serves as the class for conversions.
class TtvxDataTypeProcessor : public TtvxCommonDataTypeProcessor {
public:
    explicit TtvxDataTypeProcessor(TtvxProcessorOwner *AOwner, TtvxDataType AType);

    virtual TtvxDataType DataType() const { return FType; }
    int UValueSize() const override { return int(sizeof(qint32)) + ValueSize(); }
    // Bytes of the value part (a pointer for texts).
    virtual int ValueSize() const = 0;
    TtvxFormat *DefaultDisplayFormat() const override;
    bool IgnoreCase() const { return FOwner && FOwner->OwnerIgnoreCase(); }
    bool IsText() const { return FType == tvdt_String || FType == tvdt_WideString; }

    // The value an entry holds, in buffer form (for texts: the characters).
    const void *ValueOf(const TtvxCommonUV *AUValue) const
    {
        if (!IsText())
            return UVValuePart(AUValue);
        const void *p; // the value part sits at offset 4: read the pointer bytewise
        std::memcpy(&p, UVValuePart(AUValue), sizeof p);
        return p;
    }

    virtual QString GetCaption(const TtvxCommonUV *AUValue) const;
    qint32 GetIndex(const TtvxCommonUV *AUValue) const { return AUValue->Index; }
    void SetIndex(PtvxCommonUV AUValue, qint32 Value) const { AUValue->Index = Value; }
    bool IsNull(const TtvxCommonUV *AUValue) const
    {
        return FOwner && FOwner->OwnerNullValue() && FOwner->OwnerNullValue() == AUValue;
    }
    Variant AsVariant(const TtvxCommonUV *AUValue) const;
    // The same, except that a decimal stays a packed decimal variant with all
    // its digits (AsVariant gives its double): what files keep of a value.
    Variant AsStoredVariant(const TtvxCommonUV *AUValue) const;

    // Class operations. A null or empty variant, or a failing conversion, gives a null buffer.
    virtual bool ToPointer(const Variant &AValue, TtvxValueBuffer &ABuffer) const = 0;
    // Null for a null pointer.
    virtual Variant PointerAsVariant(const void *APointer) const = 0;
    virtual void CorrectBuffer(TtvxValueBuffer &) const {}

    // Replaces the entry's value in place; null or a failed conversion stores the zero value.
    virtual void SetVariantValue(PtvxCommonUV AUValue, const Variant &AValue);
    // -1, 0, 1 between two values in buffer form.
    virtual int CompareValues(const void *A, const void *B) const = 0;
    int Compare(const TtvxCommonUV *A, const TtvxCommonUV *B) const { return CompareValues(ValueOf(A), ValueOf(B)); }
    int CompareForInsert(const TtvxCommonUV *A, const void *B) const { return CompareValues(ValueOf(A), B); }
    // The load bucket of a value, 0 .. HashBucketSize-1.
    virtual int Hash(const void *AValue) const = 0;

    // The dictionary's own hashing: equal values (by the canonical form: texts
    // case-folded when the case is ignored, -0 as +0, flags as 0/1) share a hash
    // and compare equal here.
    virtual quint64 CanonicalHash(const void *AValue) const = 0;
    virtual bool SameValue(const void *A, const void *B) const = 0;
    // Types whose canonical value fits 64 bits: equal values have equal keys
    // and different values different keys, so the hash compares keys alone.
    virtual bool KeyOnly() const { return false; }
    // How CanonicalKey orders values: 0 not at all, 1 as a signed integer.
    virtual int KeyOrder() const { return 0; }
    virtual quint64 CanonicalKey(const void *) const { return 0; }
    // Sort keys for values whose order is costly to compute (texts); empty otherwise.
    virtual bool UsesSortKeys() const { return false; }
    virtual QByteArray SortKey(const void *) const { return {}; }
    // Fixed-width byte keys that sort byte by byte as the values do, one key
    // per value (decimals, whose comparison is costly); 0 bytes: none.
    virtual int OrderKeySize() const { return 0; }
    virtual void OrderKey(const void *, quint8 *) const {}

    // Entry creation: the value is copied from the buffer (null: the zero value).
    PtvxCommonUV NewUValue(const TtvxValueBuffer *AValue);
    void FreeUValue(PtvxCommonUV) {} // entries live in the processor's arena
    size_t ArenaBytes() const { return FArena.BytesUsed(); }
    // Gives back the room of the entries' storage that no entry took yet.
    void ReleaseUnusedRoom() { FArena.ReleaseUnused(); }

    // Streams: the value part only, little-endian.
    virtual void SaveToStream(const TtvxCommonUV *AUValue, TStream &AStream) const;
    virtual void LoadValueFromStream(TStream &AStream, TtvxValueBuffer &ABuffer) const;

protected:
    // Copies a value in buffer form into an entry's value part.
    virtual void StoreValue(void *AValuePart, const void *AValue);

    TtvxDataType FType;
    TtvxArena FArena; // entries and texts of the owning dictionary
};

// Sorts AOrder (positions into AValues, texts of a text processor) by
// collation keys made once per value, ties by code units.
void tvxSortTextOrder(const TtvxDataTypeProcessor *AProcessor, const std::vector<const void *> &AValues,
                      std::vector<int> &AOrder);

// The processor with an owner for a type.
std::unique_ptr<TtvxDataTypeProcessor> CreateDataTypeProcessor(TtvxDataType AType, TtvxProcessorOwner *AOwner);
// The ownerless processor of a type, for conversions.
TtvxDataTypeProcessor *ProcessorClass(TtvxDataType AType);

// --- the date range ---

// Whether a date-time lies within the dates the program can show and split,
// 0001-01-01 to 9999-12-31 (after rounding to the millisecond).
bool tvxDateTimeInRange(double ADateTime);
// Whether a stored value of a date, time or time-stamp type is such a date (a
// time: within one day), and one of the BCD type a number; values of the
// other types always are.
bool tvxStoredValueInRange(TtvxDataType AType, const void *AValue);

// --- part processors ---

// The part field and its master as a part processor sees them.
class TtvxPathOwner : public TtvxProcessorOwner {
public:
    virtual int BaseCount() const = 0;
    virtual int BaseCapacity() const = 0;
    virtual bool DayOfWeekISO8601() const { return true; }
    // The list of distinct part values changed (a value came in, or it was rebuilt).
    virtual void PathValuesChanged() {}
};

// The part value of each base entry: one byte each for the parts streams keep
// in one byte (read back as signed when ASigned), two bytes for the others.
class TtvxPartValues {
public:
    TtvxPartValues(bool ANarrow, bool ASigned) : FNarrow(ANarrow), FSigned(ASigned) {}
    size_t Size() const { return FNarrow ? FBytes.size() : FWords.size(); }
    qint16 At(size_t AIndex) const
    {
        if (!FNarrow)
            return FWords[AIndex];
        return FSigned ? qint16(qint8(FBytes[AIndex])) : qint16(FBytes[AIndex]);
    }
    void Set(size_t AIndex, qint16 AValue)
    {
        if (FNarrow)
            FBytes[AIndex] = quint8(AValue);
        else
            FWords[AIndex] = AValue;
    }
    // Sets AValues[0 .. ACount - 1] from AFrom on.
    void Store(size_t AFrom, const qint16 *AValues, size_t ACount);
    // The room for ACount entries, the new ones 0.
    void Resize(size_t ACount);
    // The first ACount entries set to 0.
    void Clear(size_t ACount);
    void Insert(size_t AIndex);
    // Insert or Erase for many values at once (see tvxFollowNewPositions).
    void FollowNewPositions(const std::vector<int> &ANewToOld, size_t AOldCount);
    void Erase(size_t AIndex);
    void ShrinkToFit();

private:
    // AWork on the vector in use.
    template <class TWork>
    void Visit(TWork AWork)
    {
        if (FNarrow)
            AWork(FBytes);
        else
            AWork(FWords);
    }

    std::vector<quint8> FBytes;
    std::vector<qint16> FWords;
    bool FNarrow, FSigned;
};

// The sorted distinct values of a part, null first when it has one.
struct TtvxDistinctPartValues {
    std::vector<qint16> Values;
    bool HasNull = false;
};

// Derived date or time parts of a field: one small integer per base entry and
// the sorted distinct part values.
class TtvxCommonStdPathDTP : public TtvxCommonDataTypeProcessor {
public:
    TtvxCommonStdPathDTP(TtvxPathOwner *AOwner, int AElementSize, int ABitSetBytes, qint16 ANullValue);

    int UValueSize() const override { return FSize; }
    TtvxFormat *DefaultDisplayFormat() const override;
    qint16 NullValue() const { return FNullValue; }
    int CountUV() const { return int(FUValues.size()); }
    bool HasNull() const { return FHasNull; }

    qint16 GetValueAtIndex(int AIndex) const { return FUValues[size_t(AIndex)]; }
    qint16 GetValueAtBaseUVIndex(int ABaseUVIndex) const { return FPathValues.At(size_t(ABaseUVIndex)); }
    int GetIndexAtBaseUVIndex(int ABaseUVIndex) const;
    int GetIndexAtValue(qint16 AValue) const;
    virtual QString GetCaption(qint16 AValue) const = 0;
    QString GetCaptionAtIndex(int AIndex) const { return GetCaption(GetValueAtIndex(AIndex)); }
    QString GetCaptionAtBaseUVIndex(int ABaseUVIndex) const { return GetCaption(GetValueAtBaseUVIndex(ABaseUVIndex)); }
    bool GetIsNullAtIndex(int AIndex) const { return GetValueAtIndex(AIndex) == FNullValue; }
    Variant AsVariant(qint16 AValue) const;
    int GetUVIndex(const Variant &AUVVarValue) const;

    void CreatePathValuesArray();
    void CreatePathUVsArray();
    void SetCapacity(bool ASetAllToNil);
    void Recapacity();
    void DeleteValue(int AUVIndex);
    void InsertValue(int AUVIndex);
    // InsertValue for the base values that came in at once, DeleteValue for
    // those taken out at once (see tvxFollowNewPositions).
    void InsertValues(const std::vector<int> &ANewToOld, int AOldCount);
    void DeleteValues(const std::vector<int> &ANewToOld, int AOldCount);
    // The part values follow their base values to new places: AOrder[new
    // position] = old position, every base value named once.
    void ReorderValues(const std::vector<int> &AOrder);
    // The distinct values as they stand, and the same put back (the part's
    // groups follow them by value), so that values taken back out of the base
    // take the part values they brought with them.
    TtvxDistinctPartValues DistinctValues() const { return {FUValues, FHasNull}; }
    void RestoreDistinctValues(const TtvxDistinctPartValues &AValues);
    void AddPathValue(qint16 AValue, int AUVIndex);
    // Room for the part values of ACount base entries, made before StorePathValues.
    void ReservePathValues(int ACount);
    // AddPathValue for base entries AFrom .. AFrom + ACount - 1 at once; calls
    // for ranges that do not overlap may run on several threads together.
    void StorePathValues(int AFrom, const qint16 *AValues, int ACount);
    void InsertPathValue(qint16 AValue, int AUVIndex);
    bool FindIndexAtValue(qint16 AValue, int &AIndex) const;
    // The most distinct values the part can have (its presence set, and null).
    int MaxCountUV() const { return FHashBucketSize * 8 + 1; }
    // Whether a value is one the part can compute (or its null value).
    virtual bool ValidValue(qint16 AValue) const = 0;

    void SaveToStream(TStream &AStream) const;
    void LoadFromStream(TStream &AStream);
    // One part value as streams store it.
    qint16 ReadValue(TStream &AStream) const;

protected:
    TtvxPathOwner *PathOwner() const { return static_cast<TtvxPathOwner *>(FOwner); }
    bool Less(qint16 A, qint16 B) const;
    // Notes that AValue occurs among the part values.
    void MarkPresent(qint16 AValue);

    TtvxPartValues FPathValues;       // part value per base entry
    std::vector<qint16> FUValues;     // distinct part values, ascending, null first
    std::vector<quint8> FHashTable;   // presence bits while the base loads
    std::mutex FPresenceLock;         // over the presence notes while ranges are stored at once
    qint32 FMinNotNull = -1;
    qint32 FSize;                     // bytes of one element in streams
    bool FHasNull = false;
    qint16 FNullValue;
    bool FUnsigned;
};

class TtvxCommonDatePathDTP : public TtvxCommonStdPathDTP {
public:
    TtvxCommonDatePathDTP(TtvxPathOwner *AOwner, TtvxDateType ADateType);
    TtvxDateType DateType() const { return FDateType; }
    QString GetCaption(qint16 AValue) const override;
    bool ValidValue(qint16 AValue) const override;

private:
    TtvxDateType FDateType;
};

class TtvxCommonTimePathDTP : public TtvxCommonStdPathDTP {
public:
    TtvxCommonTimePathDTP(TtvxPathOwner *AOwner, TtvxTimeType ATimeType);
    TtvxTimeType TimeType() const { return FTimeType; }
    QString GetCaption(qint16 AValue) const override;
    bool ValidValue(qint16 AValue) const override;

private:
    TtvxTimeType FTimeType;
};

// Presence bit-set bytes of a part.
int tvxDatePathBitSetBytes(TtvxDateType ADateType);
int tvxTimePathBitSetBytes(TtvxTimeType ATimeType);
