/*
 * Implements the heavier parts of Variant that the header's inline fast paths hand off: copying,
 * moving, assigning and destroying the text and packed-decimal payloads. It also provides
 * factories that set a type code on a default value, kind tests, type names and debug printing. A
 * QString or QByteArray payload is built in place inside the union and destroyed explicitly by
 * type code. A decimal is a heap TBcd that each copy duplicates and a move hands over. Assignment
 * clears the target before building the new payload, so FType always names what the union holds.
 */
#include "platform/rtl/Variant.h"

#include "platform/rtl/Exception.h"

#include <ostream>

// --- lifetime ---

Variant::Variant(const TBcd &value) : FType(varFMTBcd), FBcd(new TBcd(value)) {}

// Copy assignment used when either side holds a text or decimal; self-assignment leaves the value
// untouched.
Variant &Variant::assignSlow(const Variant &other)
{
    if (this != &other) {
        Variant copy(other);   // copy first: other may live inside this value's text
        Clear();
        moveFrom(std::move(copy));
    }
    return *this;
}

Variant &Variant::moveAssignSlow(Variant &&other) noexcept
{
    if (this != &other) {
        Clear();
        moveFrom(std::move(other));
    }
    return *this;
}

// Callers reach this only for non-plain types and set FType themselves afterwards (Clear sets
// varEmpty), since this leaves it unchanged.
void Variant::destroy() noexcept
{
    switch (FType) {
    case varOleStr: FString.~QString(); break;
    case varString: FAnsi.~QByteArray(); break;
    case varFMTBcd: delete FBcd; break;
    default: break;
    }
}

// The union holds nothing live here, so payloads are built with placement new rather than
// assigned; a decimal gets its own heap copy so each Variant deletes only its own TBcd.
void Variant::copyFrom(const Variant &other)
{
    switch (other.FType) {
    case varOleStr: new (&FString) QString(other.FString); break;
    case varString: new (&FAnsi) QByteArray(other.FAnsi); break;
    case varFMTBcd: FBcd = new TBcd(*other.FBcd); break;
    default: copyRaw(other); break;
    }
    FType = other.FType;
}

void Variant::moveFrom(Variant &&other) noexcept
{
    const ::VarType type = other.FType; // a moved decimal empties `other` below
    switch (other.FType) {
    case varOleStr: new (&FString) QString(std::move(other.FString)); break;
    case varString: new (&FAnsi) QByteArray(std::move(other.FAnsi)); break;
    // Resetting the source to Empty stops its destructor from deleting the TBcd this value now
    // owns.
    case varFMTBcd: FBcd = other.FBcd; other.FType = varEmpty; other.FInt64 = 0; break;
    default: copyRaw(other); break;
    }
    FType = type;
}

// --- factories ---

Variant Variant::FromDateTime(TDateTime value) noexcept
{
    Variant v;
    v.FType = varDate;
    v.FDouble = value;
    return v;
}

Variant Variant::FromCurrency(qint64 scaled) noexcept
{
    Variant v;
    v.FType = varCurrency;
    v.FInt64 = scaled;
    return v;
}

// Reuses the Double-to-Currency conversion of AsType rather than scaling here, so its rounding and
// its EVariantError on overflow apply.
Variant Variant::FromCurrencyDouble(double value)
{
    return Variant(value).AsType(varCurrency);
}

Variant Variant::FromSmallint(qint16 value) noexcept
{
    // Every integer kind is stored widened in FInt64; the narrow parameter keeps it in range, e.g.
    // FromByte(200) stores 200 tagged varByte.
    Variant v;
    v.FType = varSmallint;
    v.FInt64 = value;
    return v;
}

Variant Variant::FromShortInt(qint8 value) noexcept
{
    Variant v;
    v.FType = varShortInt;
    v.FInt64 = value;
    return v;
}

Variant Variant::FromByte(quint8 value) noexcept
{
    Variant v;
    v.FType = varByte;
    v.FInt64 = value;
    return v;
}

Variant Variant::FromWord(quint16 value) noexcept
{
    Variant v;
    v.FType = varWord;
    v.FInt64 = value;
    return v;
}

Variant Variant::FromLongWord(quint32 value) noexcept
{
    Variant v;
    v.FType = varLongWord;
    v.FInt64 = value;
    return v;
}

Variant Variant::FromInt64(qint64 value) noexcept
{
    // The long long constructor tags the value varInt64.
    return Variant(static_cast<long long>(value));
}

Variant Variant::FromError(qint32 code) noexcept
{
    Variant v;
    v.FType = varError;
    v.FInt64 = code;
    return v;
}

// --- kinds ---

bool Variant::IsOrdinal() const noexcept
{
    switch (FType) {
    // Boolean counts as ordinal, while Currency is classed as float below.
    case varSmallint: case varInteger: case varBoolean: case varShortInt: case varByte:
    case varWord: case varLongWord: case varInt64:
        return true;
    default:
        return false;
    }
}

bool Variant::IsFloat() const noexcept
{
    return FType == varSingle || FType == varDouble || FType == varCurrency || FType == varFMTBcd;
}

bool Variant::IsNumeric() const noexcept
{
    return IsOrdinal() || IsFloat();
}

QString VarTypeName(::VarType type)
{
    // The switch covers every enumerator, so "Unknown" is returned only for a code outside the
    // enum.
    switch (type) {
    case varEmpty: return QStringLiteral("Empty");
    case varNull: return QStringLiteral("Null");
    case varSmallint: return QStringLiteral("Smallint");
    case varInteger: return QStringLiteral("Integer");
    case varSingle: return QStringLiteral("Single");
    case varDouble: return QStringLiteral("Double");
    case varCurrency: return QStringLiteral("Currency");
    case varDate: return QStringLiteral("Date");
    case varOleStr: return QStringLiteral("OleStr");
    case varError: return QStringLiteral("Error");
    case varBoolean: return QStringLiteral("Boolean");
    case varShortInt: return QStringLiteral("ShortInt");
    case varByte: return QStringLiteral("Byte");
    case varWord: return QStringLiteral("Word");
    case varLongWord: return QStringLiteral("LongWord");
    case varInt64: return QStringLiteral("Int64");
    case varString: return QStringLiteral("String");
    case varSQLTimeStamp: return QStringLiteral("SQLTimeStamp");
    case varFMTBcd: return QStringLiteral("FMTBcd");
    }
    return QStringLiteral("Unknown");
}

// --- debugging output ---

void PrintTo(const Variant &v, std::ostream *os)
{
    *os << VarTypeName(v.VarType()).toStdString();
    // Empty and Null print only the type name; an error prints its raw code because VarToStr
    // raises for varError.
    switch (v.VarType()) {
    case varEmpty: case varNull: return;
    case varOleStr: case varString:
        *os << " \"" << v.AsString().toStdString() << '"';
        return;
    case varError:
        *os << ' ' << v.RawInt64();
        return;
    default:
        *os << ' ' << VarToStr(v).toStdString();
        return;
    }
}
