/*
 * Defines how the engine holds, converts, compares, hashes, keys and streams the values of each
 * data type, and how it collects the distinct date or time parts of a base column.
 * CreateDataTypeProcessor picks a concrete processor for each type, and ProcessorClass hands out
 * one shared, ownerless processor per type. A value first goes through ToPointer into a
 * TtvxValueBuffer. NewUValue then copies it into the processor's arena behind a four-byte id, and
 * later comparisons, hashes and keys read those stored bytes. Path processors mark each part value
 * in a bit set while loading, then CreatePathUVsArray turns that set into a sorted list that later
 * lookups binary-search.
 */
#include "engine/tvxDataTypes.h"

#include "engine/tvxDefaultSettings.h"
#include "engine/tvxStreams.h"

#include "platform/data/DataSet.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ProcessObjects.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StreamIO.h"

#include <QCollator>
#include <QLocale>
#include <new>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

// --- names and maps ---

namespace {
// Indexed by the numeric value of TtvxDataType, so the order must match the enum: tvxDataTypeName
// reads it by index and tvxDataTypeFromIdent turns the index back into a type.
const char *const kTypeNames[] = {"Error", "NotImplemented", "Integer", "Byte", "Word", "DateTime",
                                  "Date", "Time", "SmallInteger", "LargeInteger", "Double", "BCD",
                                  "String", "WideString", "Boolean", "Currency", "TimeStamp"};
// Must equal the number of names above, because it bounds every range check here and the size of
// the shared processor table.
constexpr int kTypeCount = 17;

// Reads a T through memcpy, so entry bytes can be read at any alignment without breaking type
// aliasing rules.
template <class T>
T load(const void *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// Writing counterpart of load, with the same freedom from alignment.
template <class T>
void store(void *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}
// Gives -1, 0 or 1 for the sign of a 64-bit difference.
int sign(qint64 d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// Alternating shift-xor and multiply steps spread every input bit over the whole result, so
// neighbouring keys such as consecutive integers end up with unrelated hashes.
quint64 mix(quint64 h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}
// Each byte is xored into the running value and then multiplied, and the total is mixed at the
// end. Equal byte sequences always give equal hashes, and zero bytes hash only the starting
// constant.
quint64 hashBytes(const void *p, size_t n)
{
    quint64 h = 1469598103934665603ULL;
    const auto *b = static_cast<const quint8 *>(p);
    for (size_t i = 0; i < n; ++i)
        h = (h ^ b[i]) * 1099511628211ULL;
    return mix(h);
}
} // namespace

// Out-of-range values, including negative ones cast into the enum, give an empty string instead of
// reading past the table.
QString tvxDataTypeName(TtvxDataType AType)
{
    return int(AType) >= 0 && int(AType) < kTypeCount ? QString::fromLatin1(kTypeNames[AType]) : QString();
}

// tvdt_Byte gives "tvdt_Byte", while an out-of-range type gives only the prefix.
QString tvxDataTypeIdent(TtvxDataType AType)
{
    return QStringLiteral("tvdt_") + tvxDataTypeName(AType);
}

// Linear search that ignores case, so "TVDT_integer" finds tvdt_Integer. On no match AType is left
// untouched and false is returned.
bool tvxDataTypeFromIdent(const QString &AName, TtvxDataType &AType)
{
    for (int i = 0; i < kTypeCount; ++i)
        if (AName.compare(QStringLiteral("tvdt_") + QLatin1String(kTypeNames[i]), Qt::CaseInsensitive) == 0) {
            AType = TtvxDataType(i);
            return true;
        }
    return false;
}

// Memo and fixed-char fields fold into String, AutoInc into Integer, and both BCD kinds into BCD.
// Every other field type gives NotImplemented, which the category check below treats as an error.
TtvxDataType tvxFieldTypeToDataType(TFieldType AFieldType)
{
    switch (AFieldType) {
    case ftString: case ftFixedChar: case ftMemo: case ftFmtMemo: return tvdt_String;
    case ftWideString: return tvdt_WideString;
    case ftSmallint: return tvdt_SmallInteger;
    case ftInteger: case ftAutoInc: return tvdt_Integer;
    case ftWord: return tvdt_Word;
    case ftByte: return tvdt_Byte;
    case ftLargeint: return tvdt_LargeInteger;
    case ftBoolean: return tvdt_Boolean;
    case ftFloat: return tvdt_Double;
    case ftCurrency: return tvdt_Currency;
    case ftBCD: case ftFMTBcd: return tvdt_BCD;
    case ftDate: return tvdt_Date;
    case ftTime: return tvdt_Time;
    case ftDateTime: return tvdt_DateTime;
    case ftTimeStamp: return tvdt_TimeStamp;
    default: return tvdt_NotImplemented;
    }
}

// Chooses how a field's value is read. The field's own default class or one of the listed classes
// gives tvfcc_GetData, and another subclass of the default gives GetData or Value depending on the
// flag. Blobs, unmapped types, types without a default class, and unrelated classes give
// tvfcc_Error.
TtvxFieldClassCategory DataFieldClassCategory(const TField *AField, bool AUseGetDataInInheritedClasses)
{
    const QString defaultClass = DefaultFieldClassName(AField->DataType());
    if (defaultClass.isEmpty() || tvxFieldTypeToDataType(AField->DataType()) == tvdt_NotImplemented ||
        AField->IsBlob())
        return tvfcc_Error;
    const QString cls = AField->ClassName();
    // Class names are compared without case, since the known names below are written in upper
    // case.
    if (cls.compare(defaultClass, Qt::CaseInsensitive) == 0)
        return tvfcc_GetData;
    static const char *const known[] = {"TIBOFLOATFIELD", "TIBOBCDFIELD", "TIBOLARGEINTFIELD", "TFIBINTEGERFIELD",
                                        "TFIBSMALLINTFIELD", "TFIBTIMEFIELD", "TFIBDATETIMEFIELD", "TFIBDATEFIELD",
                                        "TIBBCDFIELD", "TIBSTRINGFIELD"};
    // Upper-cased once, so each known name needs only an exact comparison.
    const QString upper = cls.toUpper();
    for (const char *k : known)
        if (upper == QLatin1String(k))
            return tvfcc_GetData;
    // A subclass of the default class may override how its value is produced, so the caller's flag
    // decides whether raw data reading still applies.
    if (AField->InheritsDefaultClass())
        return AUseGetDataInInheritedClasses ? tvfcc_GetData : tvfcc_Value;
    return tvfcc_Error;
}

// All four date and time types map to the date variant type, and BCD and Currency both map to
// double. Types with no mapping give varError.
VarType tvxDataTypeVarType(TtvxDataType AType)
{
    switch (AType) {
    case tvdt_Integer: return varInteger;
    case tvdt_Byte: return varByte;
    case tvdt_Word: return varWord;
    case tvdt_DateTime: case tvdt_Date: case tvdt_Time: case tvdt_TimeStamp: return varDate;
    case tvdt_SmallInteger: return varSmallint;
    case tvdt_LargeInteger: return varInt64;
    case tvdt_Double: case tvdt_BCD: case tvdt_Currency: return varDouble;
    case tvdt_String: return varString;
    case tvdt_WideString: return varOleStr;
    case tvdt_Boolean: return varBoolean;
    default: return varError;
    }
}

// Each thread keeps its own collator, which is rebuilt only when the locale of the format settings
// changes. It always ignores case and returns negative, zero or positive like QCollator::compare.
int tvxCompareTextLocale(const QString &A, const QString &B)
{
    thread_local std::unique_ptr<QCollator> collator;
    if (!collator || collator->locale() != FormatSettings().Locale) {
        collator = std::make_unique<QCollator>(FormatSettings().Locale);
        collator->setCaseSensitivity(Qt::CaseInsensitive);
    }
    return collator->compare(A, B);
}

// --- arena ---

void *TtvxArena::Allocate(size_t ASize)
{
    // Rounds the size up to a multiple of 8 so that every pointer handed out stays 8-aligned
    // within its block; for example, 13 becomes 16.
    ASize = (ASize + 7) & ~size_t(7);
    // When the current block cannot hold the request, a new block is started and the rest of the
    // old one is left unused.
    if (ASize > FLeft) {
        // Blocks double from 64 KB to 4 MB, so that large dictionaries take
        // few blocks and those can use huge pages.
        const size_t grown = std::min<size_t>(size_t(64 * 1024) << std::min<size_t>(FBlocks.size(), 6), 4 << 20);
        // The shift is capped at 6, so block sizes run 64 KB, 128 KB and so on up to 4 MB as
        // FBlocks grows; with three blocks already present the next is 512 KB. A request larger
        // than that gets a block of its own size.
        size_t block = std::max(ASize, grown);
        constexpr size_t kHuge = size_t(2) << 20;
        void *p;
        if (block >= kHuge) { // whole huge pages, written as entries come
            // Rounds up to whole 2 MB units, because aligned_alloc needs a size that is a multiple
            // of its alignment; 3 MB becomes 4 MB.
            block = (block + kHuge - 1) & ~(kHuge - 1);
            p = std::aligned_alloc(kHuge, block);
            tvxPrepareLargeBuffer(p, block, false);
        } else
            p = std::malloc(block);
        // Both allocation paths report failure as null and turn it into bad_alloc. Nothing in the
        // arena has changed at that point, since its fields are only updated afterwards.
        if (!p)
            throw std::bad_alloc();
        // FBlocks owns every block, and they are released all together in Clear; single entries
        // are never freed one by one.
        FBlocks.emplace_back(static_cast<quint8 *>(p));
        FNext = FBlocks.back().get();
        FLeft = block;
        // Records whether the current block was taken in huge-page units, which ReleaseUnused
        // checks before releasing its tail.
        FLastHuge = block >= kHuge;
    }
    // Bump allocation: hands out the current position and advances it, and FUsed adds up the
    // rounded sizes.
    void *p = FNext;
    FNext += ASize;
    FLeft -= ASize;
    FUsed += ASize;
    return p;
}

// Drops every block at once, so every pointer the arena gave out becomes invalid, including the
// text copies whose pointers sit in entries.
void TtvxArena::Clear()
{
    FBlocks.clear();
    FLeft = 0;
    FNext = nullptr;
    FUsed = 0;
    FLastHuge = false;
}

// Acts only on the tail of the last block, from FNext for FLeft bytes, and only when that block
// was huge-page sized. FNext and FLeft are left as they are.
void TtvxArena::ReleaseUnused()
{
    if (FLastHuge)
        ReleaseUnusedPages(FNext, FLeft);
}

// --- common processor ---

TtvxCommonDataTypeProcessor::~TtvxCommonDataTypeProcessor() = default;

// Uses the processor's own format if one is set, otherwise the default; because no copy of the
// default is kept, changes to the default still show through.
TtvxFormat *TtvxCommonDataTypeProcessor::DisplayFormat() const
{
    return FDisplayFormat ? FDisplayFormat.get() : DefaultDisplayFormat();
}

// A null Value, or one equal to the current format, changes nothing. A Value equal to the default
// drops the own format, so DisplayFormat goes back to following the default. Otherwise the
// settings are copied with Assign and the caller keeps Value.
void TtvxCommonDataTypeProcessor::SetDisplayFormat(const TtvxFormat *Value)
{
    if (!Value || Value->Equal(DisplayFormat()))
        return;
    if (Value->Equal(DefaultDisplayFormat())) {
        FDisplayFormat.reset();
        return;
    }
    if (!FDisplayFormat)
        FDisplayFormat = std::make_unique<TtvxFormat>();
    FDisplayFormat->Assign(Value);
}

// --- type processor base ---

TtvxDataTypeProcessor::TtvxDataTypeProcessor(TtvxProcessorOwner *AOwner, TtvxDataType AType)
    : TtvxCommonDataTypeProcessor(AOwner), FType(AType)
{
    // Byte values have exactly 256 possibilities, so each gets its own bucket. The error,
    // not-implemented and time stamp types get the small count and every other type the large one,
    // and each Hash reduces modulo this count.
    switch (AType) {
    case tvdt_Error: case tvdt_NotImplemented: case tvdt_TimeStamp: FHashBucketSize = 251; break;
    case tvdt_Byte: FHashBucketSize = 256; break;
    default: FHashBucketSize = 65521; break;
    }
}

// Looks first at the owner's default for this type, then at the global default settings.
TtvxFormat *TtvxDataTypeProcessor::DefaultDisplayFormat() const
{
    if (FOwner)
        if (TtvxFormat *f = FOwner->OwnerDefaultFormat(FType))
            return f;
    return GetDefaultSettings()->Format()->DefaultFormatByType(FType);
}

// Formats the Variant form of the value, passing this processor so the format can ask about the
// type.
QString TtvxDataTypeProcessor::GetCaption(const TtvxCommonUV *AUValue) const
{
    return DisplayFormat()->FormatData(AsVariant(AUValue), this);
}

// BCD values are returned as TBcd so their exact digits are kept, whereas AsVariant turns BCD into
// a double. Other types and null entries fall back to AsVariant.
Variant TtvxDataTypeProcessor::AsStoredVariant(const TtvxCommonUV *AUValue) const
{
    if (FType != tvdt_BCD || !AUValue || IsNull(AUValue))
        return AsVariant(AUValue);
    return Variant(load<TBcd>(ValueOf(AUValue)));
}

// Both a null entry pointer and an entry marked null give a Null Variant.
Variant TtvxDataTypeProcessor::AsVariant(const TtvxCommonUV *AUValue) const
{
    if (!AUValue || IsNull(AUValue))
        return Variant::Null();
    const void *v = ValueOf(AUValue);
    if (IsText() && !v) // an entry without text
        return FType == tvdt_String ? Variant(QByteArray()) : Variant(QString());
    return PointerAsVariant(v);
}

// The conversion goes through a temporary buffer. A failed conversion leaves that buffer null, and
// StoreValue then writes the null form: zeros for fixed-size types, or a null text pointer.
void TtvxDataTypeProcessor::SetVariantValue(PtvxCommonUV AUValue, const Variant &AValue)
{
    TtvxValueBuffer buf;
    ToPointer(AValue, buf);
    StoreValue(UVValuePart(AUValue), buf.Data());
}

PtvxCommonUV TtvxDataTypeProcessor::NewUValue(const TtvxValueBuffer *AValue)
{
    // Four bytes before the entry hold the id its dictionary gives it; an
    // eight-byte value then sits on an eight-byte boundary.
    auto *block = static_cast<quint8 *>(FArena.Allocate(size_t(UValueSize()) + 4));
    // Clears the id slot, so an entry not yet placed in a dictionary reads id 0.
    std::memset(block, 0, 4);
    auto *uv = reinterpret_cast<PtvxCommonUV>(block + 4);
    uv->Index = 0;
    // A null AValue stores the type's null form, and for texts StoreValue makes a copy of the
    // characters in the arena.
    StoreValue(UVValuePart(uv), AValue ? AValue->Data() : nullptr);
    return uv;
}

// Fixed-size types copy exactly ValueSize bytes, and null input is filled with zeros, so an
// integer entry made from null reads back as 0.
void TtvxDataTypeProcessor::StoreValue(void *AValuePart, const void *AValue)
{
    if (AValue)
        std::memcpy(AValuePart, AValue, size_t(ValueSize()));
    else
        std::memset(AValuePart, 0, size_t(ValueSize()));
}

// The base format is the ValueSize raw bytes in memory order; the boolean and text processors
// write their own formats instead.
void TtvxDataTypeProcessor::SaveToStream(const TtvxCommonUV *AUValue, TStream &AStream) const
{
    AStream.WriteBuffer(UVValuePart(AUValue), ValueSize());
}

// Sizes the buffer to ValueSize and reads exactly that many bytes, matching SaveToStream above.
void TtvxDataTypeProcessor::LoadValueFromStream(TStream &AStream, TtvxValueBuffer &ABuffer) const
{
    AStream.ReadBuffer(ABuffer.Alloc(size_t(ValueSize())), ValueSize());
}

namespace {

// --- fixed-size kinds ---

class NotImplementedDTP : public TtvxDataTypeProcessor {
public:
    using TtvxDataTypeProcessor::TtvxDataTypeProcessor;
    // One byte, so an entry of this kind still has a value part even though nothing meaningful is
    // stored in it.
    int ValueSize() const override { return 1; }
    // Every Variant converts to null and reports failure.
    bool ToPointer(const Variant &, TtvxValueBuffer &B) const override { B.SetNull(); return false; }
    Variant PointerAsVariant(const void *) const override { return Variant(); }
    QString GetCaption(const TtvxCommonUV *AUValue) const override
    {
        return IsNull(AUValue) ? NullCaption() : QStringLiteral("NotImplementedUniqueValue");
    }
    // Every pair of values compares equal, hashes alike and counts as the same value.
    int CompareValues(const void *, const void *) const override { return 0; }
    int Hash(const void *) const override { return 0; }
    quint64 CanonicalHash(const void *) const override { return 0; }
    bool SameValue(const void *, const void *) const override { return true; }
    // Nothing is written or read, so these entries add no bytes to a stream.
    void SaveToStream(const TtvxCommonUV *, TStream &) const override {}
    void LoadValueFromStream(TStream &, TtvxValueBuffer &B) const override { B.SetNull(); }
};

// Integer kinds: T is the stored type.
template <class T>
class IntDTP : public TtvxDataTypeProcessor {
public:
    using TtvxDataTypeProcessor::TtvxDataTypeProcessor;
    // The stored width follows T: 1, 2, 4 or 8 bytes depending on the instantiation
    // CreateDataTypeProcessor chose.
    int ValueSize() const override { return sizeof(T); }
    // Dates become a day number and times a count of milliseconds within the day. Large integers
    // pass through 64 bits, and the other kinds go through a 32-bit integer cast to T, so 300
    // stored into a byte type becomes 44. Any conversion exception or out-of-range date returns
    // false with the buffer null.
    bool ToPointer(const Variant &V, TtvxValueBuffer &B) const override
    {
        B.SetNull();
        if (V.IsNullOrEmpty())
            return false;
        try {
            T v;
            switch (FType) {
            case tvdt_Date:
            case tvdt_Time: {
                const TDateTime d = V.AsDateTime();
                if (!tvxDateTimeInRange(d))
                    return false; // no date the program can show: a failed conversion
                v = T(FType == tvdt_Date ? DateTimeToRawDate(d) : DateTimeToRawTime(d));
                break;
            }
            case tvdt_LargeInteger: v = T(V.AsInt64()); break;
            default: v = T(V.AsInteger()); break; // byte, word, smallint truncate
            }
            // Written only after the conversion has succeeded, so a failure never leaves a partly
            // filled buffer.
            store(B.Alloc(sizeof(T)), v);
            return true;
        } catch (const Exception &) {
            B.SetNull();
            return false;
        }
    }
    // Rebuilds a Variant of the matching width. Dates shift the day number back to the Variant's
    // date base, and times divide milliseconds by those in a day, so 43200000 gives 0.5.
    Variant PointerAsVariant(const void *P) const override
    {
        if (!P)
            return Variant::Null();
        const T v = load<T>(P);
        switch (FType) {
        case tvdt_Byte: return Variant::FromByte(quint8(v));
        case tvdt_Word: return Variant::FromWord(quint16(v));
        case tvdt_SmallInteger: return Variant::FromSmallint(qint16(v));
        case tvdt_LargeInteger: return Variant::FromInt64(qint64(v));
        case tvdt_Date: return Variant::FromDateTime(double(v) - 693594); // day 1 is 0001-01-01
        case tvdt_Time: return Variant::FromDateTime(double(v) / 86400000.0);
        default: return Variant(int(v));
        }
    }
    // Compares in T itself, so Byte and Word order by their unsigned values and the other kinds by
    // signed values.
    int CompareValues(const void *A, const void *B) const override
    {
        const T a = load<T>(A), b = load<T>(B);
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    // Integer, Date and Time values are taken as unsigned 32-bit before the modulo, so a negative
    // integer lands in the bucket of its bit pattern. Smallint and large integers use the absolute
    // value of the signed remainder, so -7 falls in bucket 7.
    int Hash(const void *A) const override
    {
        const T v = load<T>(A);
        const int n = FHashBucketSize;
        switch (FType) {
        case tvdt_Integer: case tvdt_Date: case tvdt_Time: return int(quint32(v) % quint32(n));
        case tvdt_Byte: case tvdt_Word: return int(quint32(v) % quint32(n));
        default: { const qint64 r = qint64(v) % n; return int(r < 0 ? -r : r); }
        }
    }
    // Widening to a signed 64-bit value before mixing means the same number hashes alike whatever
    // its stored width: -1 as qint16 and as qint32 give the same hash.
    quint64 CanonicalHash(const void *A) const override { return mix(quint64(qint64(load<T>(A)))); }
    bool SameValue(const void *A, const void *B) const override { return load<T>(A) == load<T>(B); }
    // The value is fully described by its key, and read as a signed 64-bit number the key is the
    // value itself, so keys order as CompareValues does.
    bool KeyOnly() const override { return true; }
    int KeyOrder() const override { return 1; }
    quint64 CanonicalKey(const void *A) const override { return quint64(qint64(load<T>(A))); }
};

// Booleans are stored as a 16-bit word, and any non-zero word counts as true.
class BooleanDTP : public TtvxDataTypeProcessor {
public:
    using TtvxDataTypeProcessor::TtvxDataTypeProcessor;
    int ValueSize() const override { return 2; }
    // Normalises the stored word to 0 or 1, so different non-zero words act as the same True.
    static quint16 flag(const void *P) { return load<quint16>(P) != 0 ? 1 : 0; }
    bool ToPointer(const Variant &V, TtvxValueBuffer &B) const override
    {
        B.SetNull();
        if (V.IsNullOrEmpty())
            return false;
        try {
            store(B.Alloc(2), quint16(V.AsBoolean() ? 1 : 0));
            return true;
        } catch (const Exception &) {
            B.SetNull();
            return false;
        }
    }
    Variant PointerAsVariant(const void *P) const override { return P ? Variant(flag(P) != 0) : Variant::Null(); }
    // The difference of the normalised flags, so False sorts before True.
    int CompareValues(const void *A, const void *B) const override { return int(flag(A)) - int(flag(B)); }
    // The normalised flag, so that every True shares one bucket.
    int Hash(const void *A) const override { return int(flag(A) % FHashBucketSize); }
    quint64 CanonicalHash(const void *A) const override { return mix(flag(A)); }
    bool SameValue(const void *A, const void *B) const override { return flag(A) == flag(B); }
    bool KeyOnly() const override { return true; }
    int KeyOrder() const override { return 1; }
    quint64 CanonicalKey(const void *A) const override { return flag(A); }
    // Streams a single byte, the low byte of the stored word, in place of the two stored bytes;
    // LoadValueFromStream widens it back to 16 bits.
    void SaveToStream(const TtvxCommonUV *U, TStream &S) const override { WriteLE<quint8>(S, quint8(load<quint16>(UVValuePart(U)))); }
    void LoadValueFromStream(TStream &S, TtvxValueBuffer &B) const override
    {
        const quint8 b = ReadLE<quint8>(S);
        store(B.Alloc(2), quint16(b));
    }
};

// Serves the Double, Currency and DateTime types, which all store one 8-byte double.
class DoubleDTP : public TtvxDataTypeProcessor {
public:
    using TtvxDataTypeProcessor::TtvxDataTypeProcessor;
    int ValueSize() const override { return 8; }
    // -0 stored as +0 and every NaN as one, so equal values hash alike.
    static double canon(const void *P)
    {
        const double d = load<double>(P);
        // -0 equals 0 under ==, so both become +0 here.
        if (d == 0)
            return 0.0;
        return std::isnan(d) ? std::numeric_limits<double>::quiet_NaN() : d;
    }
    // DateTime types convert with AsDateTime and must land inside the date range the program
    // supports; Double and Currency convert with AsDouble and are not range-checked.
    bool ToPointer(const Variant &V, TtvxValueBuffer &B) const override
    {
        B.SetNull();
        if (V.IsNullOrEmpty())
            return false;
        try {
            const double d = FType == tvdt_DateTime ? V.AsDateTime() : V.AsDouble();
            if (FType == tvdt_DateTime && !tvxDateTimeInRange(d))
                return false; // no date the program can show: a failed conversion
            store(B.Alloc(8), d);
            return true;
        } catch (const Exception &) {
            B.SetNull();
            return false;
        }
    }
    Variant PointerAsVariant(const void *P) const override
    {
        if (!P)
            return Variant::Null();
        return FType == tvdt_DateTime ? Variant::FromDateTime(load<double>(P)) : Variant(load<double>(P));
    }
    // Converts a freshly read DateTime buffer. The stored double is taken as milliseconds since
    // day 1 and turned into the date form. NaN, infinite or very large inputs, and any result
    // outside the date range, leave the buffer null.
    void CorrectBuffer(TtvxValueBuffer &B) const override
    {
        if (FType != tvdt_DateTime || B.IsNull())
            return;
        // Milliseconds since 0001-01-01; anything past 9999 converts to no value.
        const double msecs = load<double>(B.Data());
        // -1.0e9 can never pass tvxDateTimeInRange, because that check rejects any magnitude above
        // 3.0e6, so rejected inputs fall through to SetNull.
        const double d = std::isfinite(msecs) && std::fabs(msecs) < 1.0e15 ? RawDateTimeToDateTime(msecs) : -1.0e9;
        if (tvxDateTimeInRange(d))
            store(B.Data(), d);
        else
            B.SetNull();
    }
    // One total order: a NaN after every number and equal to any NaN, -0 equal
    // to +0. A dictionary then sorts and finds a NaN like any value, and a NaN
    // looked up where there is none finds nothing.
    int CompareValues(const void *A, const void *B) const override
    {
        const double a = load<double>(A), b = load<double>(B);
        const bool aNaN = std::isnan(a), bNaN = std::isnan(b);
        if (aNaN || bNaN)
            return aNaN == bNaN ? 0 : (aNaN ? 1 : -1);
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    // Hashes the canonical bits read as a signed 64-bit integer, using the absolute remainder, so
    // +0 and -0 share a bucket and so do all NaNs.
    int Hash(const void *A) const override
    {
        const double d = canon(A);
        const qint64 r = load<qint64>(&d) % FHashBucketSize;
        return int(r < 0 ? -r : r);
    }
    // Uses the same canonical bits as Hash, so values that SameValue calls equal also get equal
    // canonical hashes.
    quint64 CanonicalHash(const void *A) const override
    {
        const double d = canon(A);
        return mix(load<quint64>(&d));
    }
    // Equal after canonicalising, or both NaN, since NaN never equals itself under ==.
    bool SameValue(const void *A, const void *B) const override
    {
        const double a = canon(A), b = canon(B);
        return a == b || (std::isnan(a) && std::isnan(b));
    }
    bool KeyOnly() const override { return true; }
    // The key is the value's place in the order of CompareValues as a signed
    // integer: the canonical bits turned so that they order as the doubles do,
    // the one NaN above +INF. Dictionaries sort every value by it, NaN too.
    int KeyOrder() const override { return 1; }
    // Positive doubles keep their bits, so +1.0 stays 0x3FF0000000000000. Negative ones have all
    // bits inverted and then the sign bit set again, so -1.0 becomes 0xC00FFFFFFFFFFFFF, a
    // negative integer. A larger negative magnitude gives a smaller integer, and +0 gives 0.
    quint64 CanonicalKey(const void *A) const override
    {
        const double d = canon(A);
        const quint64 bits = load<quint64>(&d), sign = quint64(1) << 63;
        return ((bits & sign) ? ~bits : bits | sign) ^ sign;
    }
};

// The canonical form of a BCD value as bytes that sort as the values do: a
// sign byte (0 negative, 1 zero, 2 positive), the place of the first
// significant digit, then the significant digits (1..10) up to the last
// non-zero one; negative values invert the place and the digits and pad with
// 0xFF, so that a longer negative value sorts below its prefix. Answers the
// bytes used; the rest of the key is padding.
constexpr int kBcdKeySize = 2 + MaxFMTBcdFractionSize + 1;
int bcdOrderKey(const TBcd &ABcd, quint8 *AKey)
{
    // Precision is capped at the largest packed length, and the scale is read from the low six
    // bits of SignSpecialPlaces.
    const int precision = qMin<int>(ABcd.Precision, MaxFMTBcdFractionSize);
    const int scale = ABcd.SignSpecialPlaces & 0x3F;
    // Digit i is the high nibble of its byte when i is even and the low nibble when it is odd;
    // nibbles above 9 are read as 0.
    auto digit = [&](int i) {
        const quint8 b = ABcd.Fraction[i / 2];
        const quint8 d = (i % 2 == 0) ? quint8(b >> 4) : quint8(b & 0x0F);
        return d > 9 ? quint8(0) : d;
    };
    // Skips leading zeros. When every digit is zero, the key is the single zero-class byte 1
    // followed by padding, whatever the sign.
    int first = 0;
    while (first < precision && digit(first) == 0)
        ++first;
    if (first == precision) {
        AKey[0] = 1;
        std::memset(AKey + 1, 0, kBcdKeySize - 1);
        return 1;
    }
    // A non-zero digit exists at this point, so this loop stops at or after first.
    int last = precision - 1;
    while (digit(last) == 0)
        --last;
    const bool negative = (ABcd.SignSpecialPlaces & 0x80) != 0;
    // The count of digits before the decimal point, measured from the first significant digit and
    // offset by 64. 123.45 with precision 5 and scale 2 gives 5-2-0+64 = 67. A value written with
    // three digits 005 and scale 2 gives 3-2-2+64 = 63, so larger magnitudes get larger places.
    const int place = precision - scale - first + 64; // 2 .. 128
    AKey[0] = negative ? 0 : 2;
    AKey[1] = quint8(negative ? 255 - place : place);
    int n = 2;
    for (int i = first; i <= last; ++i)
        AKey[n++] = quint8(negative ? 10 - digit(i) : digit(i) + 1);
    // Padding follows the last significant digit; 1.50 with precision 3 and scale 2 also gives 2,
    // 65, 2, 6, because trailing zeros are dropped.
    std::memset(AKey + n, negative ? 0xFF : 0, size_t(kBcdKeySize - n));
    return n;
}

// Whether a packed decimal record is a number: at most 64 digits, each of
// its Precision digit nibbles 0..9 (nibbles past Precision are not read).
bool bcdIsNumber(const TBcd &ABcd)
{
    // Rejects an over-long precision before any fraction byte is read.
    if (ABcd.Precision > MaxFMTBcdFractionSize)
        return false;
    for (int i = 0; i < ABcd.Precision; ++i) {
        const quint8 b = ABcd.Fraction[i / 2];
        if ((i % 2 == 0 ? b >> 4 : b & 0x0F) > 9)
            return false;
    }
    return true;
}

class BCDDTP : public TtvxDataTypeProcessor {
public:
    using TtvxDataTypeProcessor::TtvxDataTypeProcessor;
    int ValueSize() const override { return int(sizeof(TBcd)); }
    // Conversions that yield nibbles above 9 fail the same way a conversion error does, leaving
    // the buffer null.
    bool ToPointer(const Variant &V, TtvxValueBuffer &B) const override
    {
        B.SetNull();
        if (V.IsNullOrEmpty())
            return false;
        try {
            const TBcd bcd = V.AsBcd();
            if (!bcdIsNumber(bcd))
                return false; // digits past 9: no number
            std::memcpy(B.Alloc(sizeof(TBcd)), &bcd, sizeof bcd);
            return true;
        } catch (const Exception &) {
            B.SetNull();
            return false;
        }
    }
    // Variants of BCD entries carry a double; AsStoredVariant is the path that keeps the exact
    // TBcd.
    Variant PointerAsVariant(const void *P) const override
    {
        return P ? Variant(BcdToDouble(load<TBcd>(P))) : Variant::Null();
    }
    // Ordering is left to BcdCompare, so values with different scales, such as 1.5 and 1.50, are
    // ordered by value.
    int CompareValues(const void *A, const void *B) const override { return BcdCompare(load<TBcd>(A), load<TBcd>(B)); }
    // Buckets by the double value, with -0 turned into +0, so 1.5 and 1.50 stored with different
    // scales share a bucket.
    int Hash(const void *A) const override
    {
        double d = BcdToDouble(load<TBcd>(A));
        if (d == 0)
            d = 0.0;
        const qint64 r = load<qint64>(&d) % FHashBucketSize;
        return int(r < 0 ? -r : r);
    }
    // Hashes only the used bytes of the order key, which drops trailing zeros, so 1.5 and 1.50 get
    // the same canonical hash.
    quint64 CanonicalHash(const void *A) const override
    {
        quint8 key[kBcdKeySize];
        return hashBytes(key, size_t(bcdOrderKey(load<TBcd>(A), key)));
    }
    // Keys have a fixed size; bcdOrderKey fills the unused tail with padding, so whole keys can be
    // compared byte by byte.
    int OrderKeySize() const override { return kBcdKeySize; }
    void OrderKey(const void *A, quint8 *AKey) const override { bcdOrderKey(load<TBcd>(A), AKey); }
    // Values read from one column are most often the very same bytes.
    bool SameValue(const void *A, const void *B) const override
    {
        // A byte-equal pair skips the decimal comparison; otherwise equality of value decides.
        return std::memcmp(A, B, sizeof(TBcd)) == 0 || CompareValues(A, B) == 0;
    }
};

// Stores a SQL time stamp record field by field, as its date and time parts plus a fraction.
class TimeStampDTP : public TtvxDataTypeProcessor {
public:
    using TtvxDataTypeProcessor::TtvxDataTypeProcessor;
    int ValueSize() const override { return int(sizeof(TSQLTimeStamp)); }
    // A non-timestamp Variant must first read as a date inside the supported range. The converted
    // record must then also be a valid date and time, so an hour of 40 or a month of 13 fails.
    bool ToPointer(const Variant &V, TtvxValueBuffer &B) const override
    {
        B.SetNull();
        if (V.IsNullOrEmpty())
            return false;
        try {
            if (V.VarType() != varSQLTimeStamp && !tvxDateTimeInRange(V.AsDateTime()))
                return false;
            const TSQLTimeStamp ts = V.AsSQLTimeStamp();
            if (!tvxStoredValueInRange(tvdt_TimeStamp, &ts))
                return false; // an hour 40 or a month 13 is no time stamp
            std::memcpy(B.Alloc(sizeof ts), &ts, sizeof ts);
            return true;
        } catch (const Exception &) {
            B.SetNull();
            return false;
        }
    }
    Variant PointerAsVariant(const void *P) const override { return P ? Variant(load<TSQLTimeStamp>(P)) : Variant::Null(); }
    // Nulls a freshly read record that does not form a valid date and time.
    void CorrectBuffer(TtvxValueBuffer &B) const override
    {
        if (!B.IsNull() && !tvxStoredValueInRange(tvdt_TimeStamp, B.Data()))
            B.SetNull();
    }
    // Compares year, month, day, hour, minute and second in turn, then the fractions by the sign
    // of their 32-bit difference.
    int CompareValues(const void *A, const void *B) const override
    {
        const auto a = load<TSQLTimeStamp>(A), b = load<TSQLTimeStamp>(B);
        const quint16 fa[] = {a.Year, a.Month, a.Day, a.Hour, a.Minute, a.Second};
        const quint16 fb[] = {b.Year, b.Month, b.Day, b.Hour, b.Minute, b.Second};
        for (int i = 0; i < 6; ++i)
            if (fa[i] != fb[i])
                return fa[i] < fb[i] ? -1 : 1;
        return sign(qint64(qint32(a.Fractions - b.Fractions)));
    }
    // The whole value: a bucket by date alone fills one bucket per day.
    int Hash(const void *A) const override
    {
        // Folds every part into a single number, so two stamps on the same day but at different
        // times usually land in different buckets.
        const auto t = load<TSQLTimeStamp>(A);
        const quint64 h = ((quint64(t.Year) * 372 + t.Month * 31 + t.Day) * 86400 + t.Hour * 3600u + t.Minute * 60u +
                           t.Second) * 1000003ULL + t.Fractions;
        return int(h % FHashBucketSize);
    }
    // Hashes the stored record byte by byte.
    quint64 CanonicalHash(const void *A) const override { return hashBytes(A, sizeof(TSQLTimeStamp)); }
    bool SameValue(const void *A, const void *B) const override { return CompareValues(A, B) == 0; }
    // Sixteen bytes that sort as CompareValues does: the parts from the year down, big-endian
    // (the first eight bytes hold the date and the hour), the fraction last (a stored one is
    // below a thousand, where its difference and its order agree).
    int OrderKeySize() const override { return 16; }
    // Each part is written as two big-endian bytes, so a part of 300 gives 0x01, 0x2C. The
    // fraction follows as four big-endian bytes.
    void OrderKey(const void *A, quint8 *AKey) const override
    {
        const auto t = load<TSQLTimeStamp>(A);
        const quint16 parts[] = {t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second};
        for (int i = 0; i < 6; ++i) {
            AKey[2 * i] = quint8(parts[i] >> 8);
            AKey[2 * i + 1] = quint8(parts[i]);
        }
        for (int i = 0; i < 4; ++i)
            AKey[12 + i] = quint8(t.Fractions >> (24 - 8 * i));
    }
};

// --- texts ---

// The user's locale is the one the program's format settings were made from.
QCollator makeCollator(bool AIgnoreCase)
{
    // Built from the locale of the format settings, with punctuation counted and digits compared
    // as characters, not as numbers.
    QCollator c{FormatSettings().Locale};
    c.setCaseSensitivity(AIgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    c.setIgnorePunctuation(false);
    c.setNumericMode(false);
    return c;
}

// Upper-casing of single Windows-1252 characters, as the locale's single-character upper-casing does it.
struct AnsiUpper {
    // Upper-case byte for each Windows-1252 byte.
    quint8 map[256];
    AnsiUpper()
    {
        for (int i = 0; i < 256; ++i) {
            const char c = char(i);
            const QString u = Cp1252ToUnicode(&c, 1).toUpper();
            const QByteArray b = UnicodeToCp1252(u);
            // A byte maps to its upper case only when that upper case is one character that
            // encodes back to one byte other than '?'. '?' itself maps through the conversion;
            // every other byte stays as it is.
            map[i] = (u.size() == 1 && b.size() == 1 && b[0] != '?') || i == '?' ? quint8(b[0]) : quint8(i);
        }
    }
};
const AnsiUpper &ansiUpper()
{
    // Built once on first use; C++ makes the initialisation of a function-local static happen once
    // even with several threads.
    static const AnsiUpper t;
    return t;
}

// ASCII letters are shifted directly, and other units go through QChar::toUpper one UTF-16 unit at
// a time.
inline char16_t wideUpper(char16_t c)
{
    if (c < 128)
        return (c >= 'a' && c <= 'z') ? char16_t(c - 32) : c;
    return QChar(c).toUpper().unicode();
}

// Counts units up to the terminating zero; the text must end with one.
template <class C>
size_t textLength(const C *p)
{
    size_t n = 0;
    while (p[n])
        ++n;
    return n;
}

template <class C>
class TextDTP : public TtvxDataTypeProcessor {
public:
    using TtvxDataTypeProcessor::TtvxDataTypeProcessor;
    // The value part holds only a pointer to the characters, which StoreValue copies into the
    // arena.
    int ValueSize() const override { return int(sizeof(void *)); }

    C up(C c) const
    {
        if constexpr (sizeof(C) == 1)
            return C(ansiUpper().map[quint8(c)]);
        else
            return wideUpper(c);
    }
    static const C *text(const void *P) { return P ? static_cast<const C *>(P) : nullptr; }
    // 8-bit texts are decoded as Windows-1252 and 16-bit texts as UTF-16; a null pointer gives an
    // empty QString.
    QString toQString(const void *P) const
    {
        const C *t = text(P);
        if (!t)
            return QString();
        if constexpr (sizeof(C) == 1)
            return Cp1252ToUnicode(reinterpret_cast<const char *>(t), qsizetype(textLength(t)));
        else
            return QString::fromUtf16(t, qsizetype(textLength(t)));
    }

    // 8-bit strings take the Variant's raw bytes when it already holds an 8-bit string, and
    // otherwise encode its text to Windows-1252. Both kinds cut the text at the first zero unit,
    // because the stored form ends at one; "ab\0c" is stored as "ab".
    bool ToPointer(const Variant &V, TtvxValueBuffer &B) const override
    {
        B.SetNull();
        if (V.IsNullOrEmpty())
            return false;
        try {
            if constexpr (sizeof(C) == 1) {
                const QByteArray a = V.VarType() == varString ? V.RawAnsi() : UnicodeToCp1252(V.AsString());
                const size_t n = size_t(qstrnlen(a.constData(), size_t(a.size())));
                quint8 *p = B.Alloc(n + 1);
                std::memcpy(p, a.constData(), n);
                p[n] = 0;
            } else {
                const QString s = V.AsString();
                qsizetype n = s.indexOf(QChar(0));
                if (n < 0)
                    n = s.size();
                quint8 *p = B.Alloc(size_t(n + 1) * 2);
                std::memcpy(p, s.utf16(), size_t(n) * 2);
                store(p + n * 2, char16_t(0));
            }
            return true;
        } catch (const Exception &) {
            B.SetNull();
            return false;
        }
    }
    // 8-bit texts come back as a byte array Variant and 16-bit texts as a QString Variant.
    Variant PointerAsVariant(const void *P) const override
    {
        if (!P)
            return Variant::Null();
        if constexpr (sizeof(C) == 1)
            return Variant(QByteArray(static_cast<const char *>(P)));
        else
            return Variant(toQString(P));
    }
    // Ties of the collation are broken by (case-folded) code units, so two
    // distinct values never compare equal.
    int CompareValues(const void *A, const void *B) const override
    {
        // A null pointer sorts before any text. Otherwise the collator decides, and unitCompare
        // breaks its ties.
        const C *a = text(A), *b = text(B);
        if (!a || !b)
            return (a ? 1 : 0) - (b ? 1 : 0);
        const int c = collator().compare(toQString(A), toQString(B));
        if (c != 0)
            return c < 0 ? -1 : 1;
        return unitCompare(a, b);
    }
    // Walks both texts in step, comparing unsigned units, which are upper-cased first when
    // IgnoreCase is set. It stops at the first difference or at a shared terminator. Ignoring
    // case, "ab" against "AB" gives 0, and "a" against "ab" gives -1 because the terminator 0 is
    // below 'b'.
    int unitCompare(const C *a, const C *b) const
    {
        const bool ic = IgnoreCase();
        for (;; ++a, ++b) {
            C x = *a, y = *b;
            if (ic) {
                x = up(x);
                y = up(y);
            }
            if (x != y)
                return std::make_unsigned_t<C>(x) < std::make_unsigned_t<C>(y) ? -1 : 1;
            if (!x)
                return 0;
        }
    }
    // Polynomial hash over the same case-folded units that unitCompare uses, so texts SameValue
    // calls equal land in one bucket.
    int Hash(const void *A) const override
    {
        quint32 h = 0;
        const bool ic = IgnoreCase();
        for (const C *p = text(A); p && *p; ++p)
            h = h * 31 + quint32(std::make_unsigned_t<C>(ic ? up(*p) : *p));
        return int(h % FHashBucketSize);
    }
    // The 64-bit counterpart of Hash, folding case the same way and mixing at the end.
    quint64 CanonicalHash(const void *A) const override
    {
        quint64 h = 1469598103934665603ULL;
        const bool ic = IgnoreCase();
        for (const C *p = text(A); p && *p; ++p)
            h = (h ^ quint64(std::make_unsigned_t<C>(ic ? up(*p) : *p))) * 1099511628211ULL;
        return mix(h);
    }
    // Two null texts are the same value, a null text differs from any non-null one, and otherwise
    // units decide after case folding.
    bool SameValue(const void *A, const void *B) const override
    {
        const C *a = text(A), *b = text(B);
        if (!a || !b)
            return a == b;
        return unitCompare(a, b) == 0;
    }
    // Text dictionaries are ordered by tvxSortTextOrder, which builds its collation keys through
    // sortKeyOf.
    bool UsesSortKeys() const override { return true; }
    QByteArray SortKey(const void *) const override { return {}; }
    // Built on first use and rebuilt when the IgnoreCase setting or the locale changes. The fields
    // are mutable because const comparison methods create the collator.
    const QCollator &collator() const
    {
        if (!FCollator || FCollatorIgnoreCase != IgnoreCase() || FCollator->locale() != FormatSettings().Locale) {
            FCollatorIgnoreCase = IgnoreCase();
            FCollator = std::make_unique<QCollator>(makeCollator(FCollatorIgnoreCase));
        }
        return *FCollator;
    }
    QCollatorSortKey sortKeyOf(const void *P) const { return collator().sortKey(toQString(P)); }

    // Writes a little-endian 16-bit unit count followed by the units. A null text and an empty
    // text both write a count of 0, which LoadValueFromStream reads back as null.
    void SaveToStream(const TtvxCommonUV *U, TStream &S) const override
    {
        const C *t = text(ValueOf(U));
        size_t n = t ? textLength(t) : 0;
        if (n > size_t(MaxStreamTextLength)) {
            // Cut to what the length field holds, and counted so the save can tell it.
            TtvxClippedTexts::Add();
            n = MaxStreamTextLength;
            // The cut must not split a surrogate pair, so a high surrogate left at the end is
            // dropped as well.
            if constexpr (sizeof(C) == 2)
                if (QChar::isHighSurrogate(t[n - 1]))
                    --n;
        }
        WriteLE<quint16>(S, quint16(n));
        if (n)
            S.WriteBuffer(t, qint64(n * sizeof(C)));
    }
    void LoadValueFromStream(TStream &S, TtvxValueBuffer &B) const override
    {
        // The count is in units; the buffer gets one extra unit for the terminator written after
        // the read.
        const quint16 n = ReadLE<quint16>(S);
        if (!n) {
            B.SetNull();
            return;
        }
        quint8 *p = B.Alloc((size_t(n) + 1) * sizeof(C));
        S.ReadBuffer(p, qint64(n * sizeof(C)));
        std::memset(p + n * sizeof(C), 0, sizeof(C));
    }

protected:
    // The entry keeps a pointer to a copy of the characters in the arena.
    void StoreValue(void *AValuePart, const void *AValue) override
    {
        // Copies the characters and their terminator into the arena and stores the copy's address
        // in the value part; a null value stores a null pointer. The copy lives until the arena is
        // cleared.
        C *copy = nullptr;
        if (AValue) {
            const size_t n = textLength(static_cast<const C *>(AValue));
            copy = static_cast<C *>(FArena.Allocate((n + 1) * sizeof(C)));
            std::memcpy(copy, AValue, (n + 1) * sizeof(C));
        }
        store(AValuePart, copy);
    }

private:
    // The cached collator and the case setting it was built with, used by collator() to tell when
    // a rebuild is needed.
    mutable std::unique_ptr<QCollator> FCollator;
    mutable bool FCollatorIgnoreCase = false;
};

} // namespace

// Text dictionaries sort by collation keys made once per value.
void tvxSortTextOrder(const TtvxDataTypeProcessor *AProcessor, const std::vector<const void *> &AValues,
                      std::vector<int> &AOrder)
{
    // Builds one collation key per value, then sorts AOrder, which holds indexes into AValues and
    // must already be filled by the caller. Equal keys fall back to null texts first and then to
    // unitCompare.
    auto sortWith = [&](auto *p) {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(AValues.size());
        for (const void *v : AValues)
            keys.push_back(p->sortKeyOf(v));
        // Distinct entries never tie once code units break collation ties,
        // so a plain sort gives the one order.
        std::sort(AOrder.begin(), AOrder.end(), [&](int a, int b) {
            const int c = keys[size_t(a)].compare(keys[size_t(b)]);
            if (c != 0)
                return c < 0;
            const void *va = AValues[size_t(a)], *vb = AValues[size_t(b)];
            if (!va || !vb)
                return !va && vb;
            return p->unitCompare(static_cast<decltype(p->text(va))>(va), static_cast<decltype(p->text(vb))>(vb)) < 0;
        });
    };
    // The static cast depends on AProcessor having been made by CreateDataTypeProcessor for String
    // or WideString; any type other than String is treated as a 16-bit text.
    if (AProcessor->DataType() == tvdt_String)
        sortWith(static_cast<const TextDTP<char> *>(AProcessor));
    else
        sortWith(static_cast<const TextDTP<char16_t> *>(AProcessor));
}

// Integer, Date and Time share the 32-bit integer processor, and Double, Currency and DateTime
// share the double processor. Error stays Error, and every other type, including out-of-range
// values, becomes NotImplemented.
std::unique_ptr<TtvxDataTypeProcessor> CreateDataTypeProcessor(TtvxDataType AType, TtvxProcessorOwner *AOwner)
{
    switch (AType) {
    case tvdt_Integer: case tvdt_Date: case tvdt_Time: return std::make_unique<IntDTP<qint32>>(AOwner, AType);
    case tvdt_Byte: return std::make_unique<IntDTP<quint8>>(AOwner, AType);
    case tvdt_Word: return std::make_unique<IntDTP<quint16>>(AOwner, AType);
    case tvdt_SmallInteger: return std::make_unique<IntDTP<qint16>>(AOwner, AType);
    case tvdt_LargeInteger: return std::make_unique<IntDTP<qint64>>(AOwner, AType);
    case tvdt_Double: case tvdt_Currency: case tvdt_DateTime: return std::make_unique<DoubleDTP>(AOwner, AType);
    case tvdt_BCD: return std::make_unique<BCDDTP>(AOwner, AType);
    case tvdt_TimeStamp: return std::make_unique<TimeStampDTP>(AOwner, AType);
    case tvdt_String: return std::make_unique<TextDTP<char>>(AOwner, AType);
    case tvdt_WideString: return std::make_unique<TextDTP<char16_t>>(AOwner, AType);
    case tvdt_Boolean: return std::make_unique<BooleanDTP>(AOwner, AType);
    default: return std::make_unique<NotImplementedDTP>(AOwner, AType == tvdt_Error ? tvdt_Error : tvdt_NotImplemented);
    }
}

namespace {
// The ownerless processor of each type, all made at once so that threads
// converting values never make one twice.
struct TtvxProcessorClasses {
    // Fills one slot per type, each with no owner, so these processors fall back to the global
    // default formats.
    TtvxProcessorClasses()
    {
        for (int i = 0; i < kTypeCount; ++i)
            FClasses[size_t(i)] = CreateDataTypeProcessor(TtvxDataType(i), nullptr);
    }
    std::array<std::unique_ptr<TtvxDataTypeProcessor>, kTypeCount> FClasses;
};
} // namespace

// Out-of-range types get the NotImplemented processor. The returned pointer stays owned by the
// shared table.
TtvxDataTypeProcessor *ProcessorClass(TtvxDataType AType)
{
    const int i = int(AType) >= 0 && int(AType) < kTypeCount ? int(AType) : int(tvdt_NotImplemented);
    return TProcessObjects::Get<TtvxProcessorClasses>().FClasses[size_t(i)].get();
}

// --- the date range ---

namespace {
constexpr qint64 kLastDay = 3652059; // 9999-12-31 as a day number (1 = 0001-01-01)
constexpr qint64 kMSecsPerDay = 86400000;
} // namespace

// The date part of the converted time stamp must lie between day 1 and the last supported day.
bool tvxDateTimeInRange(double ADateTime)
{
    // The first test keeps the millisecond rounding within 64 bits.
    if (!std::isfinite(ADateTime) || std::fabs(ADateTime) > 3.0e6)
        return false;
    const qint32 day = DateTimeToTimeStamp(ADateTime).Date;
    return day >= 1 && day <= kLastDay;
}

// Checks the stored bytes of one value by type; types without a range, such as integers and texts,
// always pass.
bool tvxStoredValueInRange(TtvxDataType AType, const void *AValue)
{
    switch (AType) {
    case tvdt_DateTime: return tvxDateTimeInRange(load<double>(AValue));
    case tvdt_Date: {
        const qint32 day = load<qint32>(AValue);
        return day >= 1 && day <= kLastDay;
    }
    case tvdt_Time: {
        const qint32 ms = load<qint32>(AValue);
        return ms >= 0 && ms < kMSecsPerDay;
    }
    case tvdt_TimeStamp: {
        // Only whether the conversion succeeds matters; the converted value is discarded.
        TDateTime unused;
        return TrySQLTimeStampToDateTime(load<TSQLTimeStamp>(AValue), unused);
    }
    case tvdt_BCD: return bcdIsNumber(load<TBcd>(AValue));
    default: return true;
    }
}

// --- part processors ---

int tvxDatePathBitSetBytes(TtvxDateType ADateType)
{
    // One bit per possible part value. 1250 bytes hold 10000 bits for the years, 2 bytes hold 16
    // bits for months 0..12, 26 bytes hold 208 bits for week numbers up to 200, and 46 bytes hold
    // 368 bits for days of the year up to 366.
    switch (ADateType) {
    case odt_Year: return 1250; // years 0 .. 9999
    case odt_Month: return 2;
    case odt_Day: return 4;
    case odt_DayOfWeek: case odt_Quarter: return 1;
    case odt_WeekNumber: return 26;
    case odt_DayOfYear: return 46;
    default: return 1;
    }
}

int tvxTimePathBitSetBytes(TtvxTimeType ATimeType)
{
    // Hours 0..23 fit in 32 bits, minutes and seconds 0..59 in 64, and milliseconds 0..999 in 1000
    // bits.
    switch (ATimeType) {
    case ott_Hour: return 4;
    case ott_Minute: case ott_Second: return 8;
    case ott_Millisecond: return 125;
    default: return 1;
    }
}

// --- part values ---

void TtvxPartValues::Store(size_t AFrom, const qint16 *AValues, size_t ACount)
{
    // Narrow storage keeps only the low byte of each value. The range must already exist, because
    // nothing is resized here.
    if (FNarrow)
        for (size_t i = 0; i < ACount; ++i)
            FBytes[AFrom + i] = quint8(AValues[i]);
    else
        std::copy_n(AValues, ACount, FWords.begin() + qsizetype(AFrom));
}

void TtvxPartValues::Resize(size_t ACount)
{
    // Visit applies the change to whichever vector is in use, and new slots are filled with 0.
    Visit([ACount](auto &AVector) { AVector.resize(ACount, 0); });
}

void TtvxPartValues::Clear(size_t ACount)
{
    // Zeroes the first ACount slots without changing the size.
    Visit([ACount](auto &AVector) { std::fill_n(AVector.begin(), ACount, 0); });
}

void TtvxPartValues::Insert(size_t AIndex)
{
    Visit([AIndex](auto &AVector) { AVector.insert(AVector.begin() + qsizetype(AIndex), 0); });
}

// Rearranges the stored values so that each new position takes the value of the old position
// ANewToOld names.
void TtvxPartValues::FollowNewPositions(const std::vector<int> &ANewToOld, size_t AOldCount)
{
    Visit([&](auto &AVector) { tvxFollowNewPositions(AVector, ANewToOld, AOldCount, {}); });
}

void TtvxPartValues::Erase(size_t AIndex)
{
    Visit([AIndex](auto &AVector) { AVector.erase(AVector.begin() + qsizetype(AIndex)); });
}

void TtvxPartValues::ShrinkToFit()
{
    Visit([](auto &AVector) { tvxShrinkLarge(AVector); });
}

// An element size of 1 selects narrow storage. A null value of 0 makes the parts unsigned, as date
// parts are, and -1 makes them signed, as time parts are. The bit set gets ABitSetBytes bytes, and
// FHashBucketSize records that byte count for later resets.
TtvxCommonStdPathDTP::TtvxCommonStdPathDTP(TtvxPathOwner *AOwner, int AElementSize, int ABitSetBytes,
                                           qint16 ANullValue)
    : TtvxCommonDataTypeProcessor(AOwner), FPathValues(AElementSize == 1, ANullValue != 0), FSize(AElementSize),
      FNullValue(ANullValue), FUnsigned(ANullValue == 0)
{
    FHashBucketSize = quint16(ABitSetBytes);
    FHashTable.assign(size_t(ABitSetBytes), 0);
}

TtvxFormat *TtvxCommonStdPathDTP::DefaultDisplayFormat() const
{
    if (FOwner)
        if (TtvxFormat *f = FOwner->OwnerDefaultFormat(tvdt_Word))
            return f;
    return GetDefaultSettings()->Format()->DefaultFormatByType(tvdt_Word);
}

// Unsigned parts compare as quint16 and signed parts as qint16, which keeps the order the binary
// search in FindIndexAtValue relies on.
bool TtvxCommonStdPathDTP::Less(qint16 A, qint16 B) const
{
    return FUnsigned ? quint16(A) < quint16(B) : A < B;
}

// Looks up the position in the distinct list of the part value stored for one base row.
int TtvxCommonStdPathDTP::GetIndexAtBaseUVIndex(int ABaseUVIndex) const
{
    return GetIndexAtValue(GetValueAtBaseUVIndex(ABaseUVIndex));
}

// The position of the value, or the place it would be inserted when it is missing.
int TtvxCommonStdPathDTP::GetIndexAtValue(qint16 AValue) const
{
    int i = 0;
    FindIndexAtValue(AValue, i);
    return i;
}

Variant TtvxCommonStdPathDTP::AsVariant(qint16 AValue) const
{
    return AValue == FNullValue ? Variant() : Variant(int(AValue));
}

// A null Variant looks up the null value, and other values are cut to 16 bits. A failed conversion
// or a value not in the list gives -1.
int TtvxCommonStdPathDTP::GetUVIndex(const Variant &AUVVarValue) const
{
    qint16 v = FNullValue;
    if (!AUVVarValue.IsNullOrEmpty()) {
        try {
            v = qint16(AUVVarValue.AsInteger());
        } catch (const Exception &) {
            return -1;
        }
    }
    int i = 0;
    return FindIndexAtValue(v, i) ? i : -1;
}

void TtvxCommonStdPathDTP::CreatePathValuesArray()
{
    // Sized to the base capacity, with every slot set to 0.
    FPathValues.Resize(size_t(PathOwner()->BaseCapacity()));
    FPathValues.Clear(FPathValues.Size());
}

void TtvxCommonStdPathDTP::SetCapacity(bool ASetAllToNil)
{
    // At least as large as the base count, so no stored row is lost when the capacity lags behind.
    const size_t cap = size_t(std::max(PathOwner()->BaseCapacity(), PathOwner()->BaseCount()));
    FPathValues.Resize(cap);
    if (ASetAllToNil)
        FPathValues.Clear(std::min(cap, size_t(PathOwner()->BaseCount())));
    // A new loading phase starts from an empty list and a fresh bit set of the original byte
    // count, with no null and no smallest value yet.
    if (ASetAllToNil) { // a new loading phase
        FUValues.clear();
        FHashTable.assign(FHashBucketSize, 0);
        FMinNotNull = -1;
        FHasNull = false;
    }
}

void TtvxCommonStdPathDTP::Recapacity()
{
    // Trims the stored values to exactly the base count.
    FPathValues.Resize(size_t(PathOwner()->BaseCount()));
    FPathValues.ShrinkToFit();
}

void TtvxCommonStdPathDTP::DeleteValue(int AUVIndex)
{
    // Indexes outside the stored values are ignored.
    if (AUVIndex >= 0 && size_t(AUVIndex) < FPathValues.Size())
        FPathValues.Erase(size_t(AUVIndex));
}

void TtvxCommonStdPathDTP::InsertValue(int AUVIndex)
{
    // Pads with zeros up to the index when it lies past the end, then inserts one 0 there.
    if (size_t(AUVIndex) > FPathValues.Size())
        FPathValues.Resize(size_t(AUVIndex));
    FPathValues.Insert(size_t(AUVIndex));
}

// Inserting rows and deleting rows, below, both remap through the same new-to-old table.
void TtvxCommonStdPathDTP::InsertValues(const std::vector<int> &ANewToOld, int AOldCount)
{
    FPathValues.FollowNewPositions(ANewToOld, size_t(AOldCount));
}

void TtvxCommonStdPathDTP::DeleteValues(const std::vector<int> &ANewToOld, int AOldCount)
{
    FPathValues.FollowNewPositions(ANewToOld, size_t(AOldCount));
}

// A reorder keeps the count, so the old count equals the size of the order table.
void TtvxCommonStdPathDTP::ReorderValues(const std::vector<int> &AOrder)
{
    FPathValues.FollowNewPositions(AOrder, AOrder.size());
}

void TtvxCommonStdPathDTP::RestoreDistinctValues(const TtvxDistinctPartValues &AValues)
{
    // The owner is told only when the list or the null flag actually changes.
    if (FUValues == AValues.Values && FHasNull == AValues.HasNull)
        return;
    FUValues = AValues.Values;
    FHasNull = AValues.HasNull;
    PathOwner()->PathValuesChanged();
}

// Grows the stored values to cover the row, stores the value, and marks it in the bit set.
void TtvxCommonStdPathDTP::AddPathValue(qint16 AValue, int AUVIndex)
{
    if (size_t(AUVIndex) >= FPathValues.Size())
        FPathValues.Resize(size_t(AUVIndex) + 1);
    FPathValues.Set(size_t(AUVIndex), AValue);
    MarkPresent(AValue);
}

void TtvxCommonStdPathDTP::ReservePathValues(int ACount)
{
    if (size_t(ACount) > FPathValues.Size())
        FPathValues.Resize(size_t(ACount));
}

// The range must already be reserved. This must be called while the bit set still exists, because
// the local set is sized from it and nothing would be marked once CreatePathUVsArray has released
// it.
void TtvxCommonStdPathDTP::StorePathValues(int AFrom, const qint16 *AValues, int ACount)
{
    Q_ASSERT(AFrom >= 0 && size_t(AFrom) + size_t(ACount) <= FPathValues.Size());
    FPathValues.Store(size_t(AFrom), AValues, size_t(ACount));
    // The values of the range are gathered first, so that the shared set is
    // written once per distinct value under its lock.
    std::vector<quint8> seen(FHashTable.size(), 0);
    bool null = false;
    for (int i = 0; i < ACount; ++i) {
        const int v = AValues[i];
        // Values inside the set are gathered without the lock. Others are skipped, except a signed
        // null (-1), which only sets the null flag. In unsigned mode a 0 goes into the set and
        // MarkPresent turns it into the null flag.
        if (v >= 0 && v / 8 < int(seen.size()))
            seen[size_t(v / 8)] |= quint8(1u << (v % 8));
        else
            null = null || (AValues[i] == FNullValue && !FUnsigned);
    }
    // The lock guards the shared bit set, the smallest value and the null flag while this range is
    // merged.
    std::lock_guard<std::mutex> lock(FPresenceLock);
    if (null)
        MarkPresent(FNullValue);
    // The inner loop stops as soon as the remaining bits shift down to zero, so an empty byte
    // costs one test.
    for (size_t b = 0; b < seen.size(); ++b)
        for (int bit = 0; seen[b] >> bit; ++bit)
            if (seen[b] & (1u << bit))
                MarkPresent(qint16(int(b) * 8 + bit));
}

void TtvxCommonStdPathDTP::MarkPresent(qint16 AValue)
{
    if (AValue == FNullValue && !FUnsigned) { // a null time part lies outside the bit set
        FHasNull = true;
        return;
    }
    // Keeps FMinNotNull at the smallest non-null value marked, so CreatePathUVsArray can start its
    // scan there. In unsigned mode 0 is the null value and only sets FHasNull.
    const int v = AValue;
    if (v < 0 || v / 8 >= int(FHashTable.size()))
        return; // no such part value can be computed; never write past the set
    quint8 &byte = FHashTable[size_t(v / 8)];
    const quint8 bit = quint8(1u << (v % 8));
    // Values already marked return early, so repeated values leave the minimum and the null flag
    // as they are.
    if (byte & bit)
        return;
    byte |= bit;
    if (v == 0 && FUnsigned)
        FHasNull = true;
    else if (FMinNotNull == -1 || FMinNotNull > v)
        FMinNotNull = v;
}

// Builds the sorted list: the null value first when one was seen, then every marked value in
// ascending order. Months 3 and 7 plus a null give 0, 3, 7. The bit set is then released, so marks
// made later have no effect until SetCapacity(true) rebuilds it.
void TtvxCommonStdPathDTP::CreatePathUVsArray()
{
    FUValues.clear();
    if (FHasNull)
        FUValues.push_back(FNullValue);
    // With no non-null value marked, the scan starts past the end and adds nothing.
    const int start = FMinNotNull < 0 ? int(FHashTable.size()) * 8 : FMinNotNull;
    for (int v = start; v < int(FHashTable.size()) * 8; ++v) {
        if (FUnsigned && v == 0)
            continue;
        if (FHashTable[size_t(v / 8)] & (1u << (v % 8)))
            FUValues.push_back(qint16(v));
    }
    FHashTable.clear();
    FHashTable.shrink_to_fit();
    PathOwner()->PathValuesChanged();
}

// The null value is found only at position 0. Other values are binary-searched after it using
// Less, and a miss returns the insertion point. Searching 5 in 0, 3, 7 looks at 3, then at 7, and
// returns false with index 2.
bool TtvxCommonStdPathDTP::FindIndexAtValue(qint16 AValue, int &AIndex) const
{
    AIndex = 0;
    const int count = CountUV();
    if (count == 0)
        return false;
    // The null value counts as present only when it stands first and the null flag is set.
    const bool nullFirst = FUValues[0] == FNullValue && FHasNull;
    if (AValue == FNullValue)
        return nullFirst;
    int lo = nullFirst ? 1 : 0, hi = count - 1;
    while (lo <= hi) {
        const int m = (lo + hi) / 2;
        if (FUValues[size_t(m)] == AValue) {
            AIndex = m;
            return true;
        }
        if (Less(FUValues[size_t(m)], AValue))
            lo = m + 1;
        else
            hi = m - 1;
    }
    AIndex = lo;
    return false;
}

// Keeps the list sorted by inserting a missing value at the position FindIndexAtValue returned; a
// missing null goes to position 0.
void TtvxCommonStdPathDTP::InsertPathValue(qint16 AValue, int AUVIndex)
{
    if (size_t(AUVIndex) >= FPathValues.Size())
        FPathValues.Resize(size_t(AUVIndex) + 1);
    FPathValues.Set(size_t(AUVIndex), AValue);
    int pos = 0;
    if (FindIndexAtValue(AValue, pos))
        return;
    if (AValue == FNullValue)
        FHasNull = true;
    FUValues.insert(FUValues.begin() + pos, AValue);
    PathOwner()->PathValuesChanged();
}

// Writes a 32-bit count, then the distinct values, then one value per base row, each as 1 or 2
// bytes according to FSize. An empty list writes only the count.
void TtvxCommonStdPathDTP::SaveToStream(TStream &AStream) const
{
    WriteLE<quint32>(AStream, quint32(CountUV()));
    if (CountUV() == 0)
        return;
    auto put = [&](qint16 v) {
        if (FSize == 1)
            WriteLE<quint8>(AStream, quint8(v));
        else
            WriteLE<qint16>(AStream, v);
    };
    for (qint16 v : FUValues)
        put(v);
    for (int i = 0; i < PathOwner()->BaseCount(); ++i)
        put(FPathValues.At(size_t(i)));
}

// Mirrors SaveToStream. A count of 0 leaves both lists empty and the stored row values untouched.
// The null flag is read from whether the first value equals the null value.
void TtvxCommonStdPathDTP::LoadFromStream(TStream &AStream)
{
    const quint32 n = ReadLE<quint32>(AStream);
    FUValues.clear();
    FHashTable.clear();
    if (n < 1)
        return;
    for (quint32 i = 0; i < n; ++i)
        FUValues.push_back(ReadValue(AStream));
    FHasNull = FUValues[0] == FNullValue;
    FPathValues.Resize(size_t(PathOwner()->BaseCount()));
    for (size_t i = 0; i < FPathValues.Size(); ++i)
        FPathValues.Set(i, ReadValue(AStream));
    PathOwner()->PathValuesChanged();
}

// Single bytes are sign-extended for time parts, so a stored 0xFF reads back as the null value -1,
// and zero-extended for date parts.
qint16 TtvxCommonStdPathDTP::ReadValue(TStream &AStream) const
{
    if (FSize == 1) {
        const quint8 b = ReadLE<quint8>(AStream);
        return FUnsigned ? qint16(b) : qint16(qint8(b));
    }
    return ReadLE<qint16>(AStream);
}

// Year and day of year need two bytes per value, the other date parts one; 0 is the null value.
TtvxCommonDatePathDTP::TtvxCommonDatePathDTP(TtvxPathOwner *AOwner, TtvxDateType ADateType)
    : TtvxCommonStdPathDTP(AOwner, ADateType == odt_Year || ADateType == odt_DayOfYear ? 2 : 1,
                           tvxDatePathBitSetBytes(ADateType), 0),
      FDateType(ADateType)
{
}

// 0, the null value, passes for every part; week numbers also accept 100..153 and 200.
bool TtvxCommonDatePathDTP::ValidValue(qint16 AValue) const
{
    const int v = quint16(AValue);
    switch (FDateType) {
    case odt_Year: return v <= 9999;
    case odt_Month: return v <= 12;
    case odt_Day: return v <= 31;
    case odt_DayOfWeek: return v <= 7;
    case odt_Quarter: return v <= 4;
    case odt_WeekNumber: return v <= 53 || (v >= 100 && v <= 153) || v == 200;
    case odt_DayOfYear: return v <= 366;
    default: return v == 0;
    }
}

QString TtvxCommonDatePathDTP::GetCaption(qint16 AValue) const
{
    // 0 is the null value and shows the null caption.
    if (AValue == 0)
        return NullCaption();
    return DisplayFormat()->FormatDatePath(quint16(AValue), FDateType, PathOwner()->DayOfWeekISO8601());
}

// Milliseconds need two bytes per value and the other time parts one; -1 is the null value.
TtvxCommonTimePathDTP::TtvxCommonTimePathDTP(TtvxPathOwner *AOwner, TtvxTimeType ATimeType)
    : TtvxCommonStdPathDTP(AOwner, ATimeType == ott_Millisecond ? 2 : 1, tvxTimePathBitSetBytes(ATimeType), -1),
      FTimeType(ATimeType)
{
}

// -1, the null value, is accepted alongside each part's own range.
bool TtvxCommonTimePathDTP::ValidValue(qint16 AValue) const
{
    switch (FTimeType) {
    case ott_Hour: return AValue >= -1 && AValue <= 23;
    case ott_Minute: case ott_Second: return AValue >= -1 && AValue <= 59;
    case ott_Millisecond: return AValue >= -1 && AValue <= 999;
    default: return AValue == -1;
    }
}

QString TtvxCommonTimePathDTP::GetCaption(qint16 AValue) const
{
    // -1 shows the null caption; other values are formatted as unsigned parts.
    if (AValue == -1)
        return NullCaption();
    return DisplayFormat()->FormatTimePath(quint16(AValue), FTimeType);
}
