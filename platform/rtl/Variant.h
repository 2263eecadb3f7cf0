#pragma once

#include "platform/rtl/Bcd.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SqlTimeStamp.h"

#include <QByteArray>
#include <QString>
#include <cstring>
#include <iosfwd>

// The classic variant type codes (stored in files; keep the values).
enum VarType : quint16 {
    varEmpty = 0x0000,
    varNull = 0x0001,
    varSmallint = 0x0002,
    varInteger = 0x0003,
    varSingle = 0x0004,
    varDouble = 0x0005,
    varCurrency = 0x0006,
    varDate = 0x0007,
    varOleStr = 0x0008,
    varError = 0x000A,
    varBoolean = 0x000B,
    varShortInt = 0x0010,
    varByte = 0x0011,
    varWord = 0x0012,
    varLongWord = 0x0013,
    varInt64 = 0x0014,
    varString = 0x0100,        // single-byte text, Windows-1252
    varSQLTimeStamp = 0x0111,
    varFMTBcd = 0x0112,
};

class Variant;
bool VarSameValue(const Variant &a, const Variant &b);
Variant VarAdd(const Variant &a, const Variant &b);
Variant VarSub(const Variant &a, const Variant &b);
Variant VarMul(const Variant &a, const Variant &b);
Variant VarDiv(const Variant &a, const Variant &b);
Variant VarNegate(const Variant &a);

// A value of one of the classic variant types. Numbers, dates and time
// stamps live inside the object (no heap); texts are implicitly shared Qt
// strings; a packed decimal sits on the heap. Copying copies the value.
class Variant {
public:
    Variant() noexcept : FType(varEmpty), FInt64(0) {}
    Variant(bool value) noexcept : FType(varBoolean), FInt64(0) { FBoolean = value; }
    Variant(int value) noexcept : FType(varInteger), FInt64(value) {}
    Variant(unsigned int value) noexcept : FType(varLongWord), FInt64(value) {}
    Variant(long value) noexcept : FType(varInt64), FInt64(value) {}
    Variant(long long value) noexcept : FType(varInt64), FInt64(value) {}
    Variant(unsigned long value) noexcept : FType(varInt64), FInt64(qint64(value)) {}
    Variant(unsigned long long value) noexcept : FType(varInt64), FInt64(qint64(value)) {}
    Variant(float value) noexcept : FType(varSingle), FInt64(0) { FSingle = value; }
    Variant(double value) noexcept : FType(varDouble), FDouble(value) {}
    Variant(const QString &value) : FType(varOleStr), FString(value) {}
    Variant(QString &&value) noexcept : FType(varOleStr), FString(std::move(value)) {}
    Variant(const char16_t *value) : FType(varOleStr), FString(QString::fromUtf16(value)) {}
    Variant(const char *utf8) : FType(varOleStr), FString(QString::fromUtf8(utf8)) {}
    Variant(QLatin1String value) : FType(varOleStr), FString(value) {}
    Variant(const QByteArray &cp1252) : FType(varString), FAnsi(cp1252) {}
    Variant(QByteArray &&cp1252) noexcept : FType(varString), FAnsi(std::move(cp1252)) {}
    Variant(const TBcd &value);
    Variant(const TSQLTimeStamp &value) noexcept : FType(varSQLTimeStamp), FTimeStamp(value) {}
    // Other pointers would silently become Booleans.
    template <class T> Variant(T *) = delete;

    // Numbers, dates and time stamps copy as plain bytes; only texts and decimals take the slow path.
    Variant(const Variant &other) : FType(other.FType)
    {
        if (isPlain(other.FType))
            copyRaw(other);
        else
            copyFrom(other);
    }
    Variant(Variant &&other) noexcept : FType(other.FType)
    {
        if (isPlain(other.FType))
            copyRaw(other);
        else
            moveFrom(std::move(other));
    }
    Variant &operator=(const Variant &other)
    {
        if (isPlain(FType) && isPlain(other.FType)) {
            FType = other.FType;
            copyRaw(other);
            return *this;
        }
        return assignSlow(other);
    }
    Variant &operator=(Variant &&other) noexcept
    {
        if (isPlain(FType) && isPlain(other.FType)) {
            FType = other.FType;
            copyRaw(other);
            return *this;
        }
        return moveAssignSlow(std::move(other));
    }
    ~Variant()
    {
        if (!isPlain(FType))
            destroy();
    }

    static Variant Null() noexcept { Variant v; v.FType = varNull; return v; }
    static Variant FromDateTime(TDateTime value) noexcept;
    static Variant FromCurrency(qint64 scaled) noexcept;     // value x 10000
    static Variant FromCurrencyDouble(double value);         // rounds to 4 decimals; EVariantError on overflow
    static Variant FromSmallint(qint16 value) noexcept;
    static Variant FromShortInt(qint8 value) noexcept;
    static Variant FromByte(quint8 value) noexcept;
    static Variant FromWord(quint16 value) noexcept;
    static Variant FromLongWord(quint32 value) noexcept;
    static Variant FromInt64(qint64 value) noexcept;
    static Variant FromSingle(float value) noexcept { return Variant(value); }
    static Variant FromError(qint32 code) noexcept;

    ::VarType VarType() const noexcept { return FType; }
    bool IsNull() const noexcept { return FType == varNull; }
    bool IsEmpty() const noexcept { return FType == varEmpty; }
    bool IsClear() const noexcept { return FType == varEmpty; }
    bool IsNullOrEmpty() const noexcept { return FType <= varNull; }
    bool IsText() const noexcept { return FType == varOleStr || FType == varString; }
    bool IsOrdinal() const noexcept;   // integer kinds and Boolean
    bool IsFloat() const noexcept;     // Single, Double, Currency, FMTBcd
    bool IsNumeric() const noexcept;   // ordinal or float (not dates)

    // Checked conversions; EVariantError "Could not convert variant of type (X) into type (Y)"
    // or "Variant overflow".
    qint32 AsInteger() const;
    qint64 AsInt64() const;
    double AsDouble() const;
    bool AsBoolean() const;
    QString AsString() const;          // Null raises; use VarToStr for Null -> ""
    QByteArray AsAnsiString() const;   // Windows-1252
    TDateTime AsDateTime() const;
    qint64 AsCurrency() const;         // value x 10000
    TBcd AsBcd() const;
    TSQLTimeStamp AsSQLTimeStamp() const;
    // The value as another variant type (classic VarAsType); Null converts only to
    // varEmpty and varNull, anything else raises.
    Variant AsType(::VarType target) const;

    // Unchecked reads of the stored value, for code that has checked VarType().
    qint64 RawInt64() const noexcept { return FInt64; }     // every integer kind, Currency (scaled), Error
    double RawDouble() const noexcept { return FDouble; }      // Double, Date
    float RawSingle() const noexcept { return FSingle; }
    bool RawBoolean() const noexcept { return FBoolean; }
    const QString &RawString() const noexcept { return FString; }      // varOleStr only
    const QByteArray &RawAnsi() const noexcept { return FAnsi; }     // varString only
    const TBcd &RawBcd() const noexcept { return *FBcd; }         // varFMTBcd only
    const TSQLTimeStamp &RawSQLTimeStamp() const noexcept { return FTimeStamp; }

    void Clear() noexcept
    {
        if (!isPlain(FType))
            destroy();
        FType = varEmpty;
        FInt64 = 0;
    }

    // Hidden friends: found only when a Variant takes part, so they never hijack other types' operators.
    friend bool operator==(const Variant &a, const Variant &b) { return VarSameValue(a, b); }
    friend bool operator!=(const Variant &a, const Variant &b) { return !VarSameValue(a, b); }
    friend Variant operator+(const Variant &a, const Variant &b) { return VarAdd(a, b); }
    friend Variant operator-(const Variant &a, const Variant &b) { return VarSub(a, b); }
    friend Variant operator*(const Variant &a, const Variant &b) { return VarMul(a, b); }
    friend Variant operator/(const Variant &a, const Variant &b) { return VarDiv(a, b); }
    friend Variant operator-(const Variant &a) { return VarNegate(a); }
    Variant &operator+=(const Variant &b) { return *this = VarAdd(*this, b); }
    Variant &operator-=(const Variant &b) { return *this = VarSub(*this, b); }
    Variant &operator*=(const Variant &b) { return *this = VarMul(*this, b); }
    Variant &operator/=(const Variant &b) { return *this = VarDiv(*this, b); }

private:
    static constexpr bool isPlain(::VarType t) noexcept
    {
        return t != varOleStr && t != varString && t != varFMTBcd;
    }
    void copyRaw(const Variant &other) noexcept
    {
        if (this != &other)
            std::memcpy(FRaw, other.FRaw, sizeof FRaw);
    }
    void destroy() noexcept;
    Variant &assignSlow(const Variant &other);
    Variant &moveAssignSlow(Variant &&other) noexcept;
    void copyFrom(const Variant &other);
    void moveFrom(Variant &&other) noexcept;

    ::VarType FType;
    union {
        qint64 FInt64;       // integer kinds (normalised to their range), Currency x 10000, Error
        double FDouble;         // Double, Date
        float FSingle;          // Single
        bool FBoolean;           // Boolean
        QString FString;        // OleStr
        QByteArray FAnsi;     // String
        TBcd *FBcd;        // FMTBcd, owned
        TSQLTimeStamp FTimeStamp; // SQLTimeStamp
        alignas(8) unsigned char FRaw[sizeof(QString)]; // the bytes of a plain payload, for copying
    };
};

// Classic type name, as used in conversion messages ("Integer", "OleStr", "String"...).
QString VarTypeName(::VarType type);

inline bool VarIsNull(const Variant &v) { return v.IsNull(); }
inline bool VarIsEmpty(const Variant &v) { return v.IsEmpty(); }
inline bool VarIsClear(const Variant &v) { return v.IsEmpty(); }
inline bool VarIsStr(const Variant &v) { return v.IsText(); }
inline bool VarIsNumeric(const Variant &v) { return v.IsNumeric(); }
inline bool VarIsOrdinal(const Variant &v) { return v.IsOrdinal(); }
inline bool VarIsFloat(const Variant &v) { return v.IsFloat(); }
inline Variant VarAsType(const Variant &v, ::VarType target) { return v.AsType(target); }

// Text of any value: Null and Empty give "", numbers the general 15-digit form,
// dates DateTimeToStr, Booleans "True"/"False". Raises only for varError.
QString VarToStr(const Variant &v);
QString VarToStrDef(const Variant &v, const QString &nullText);
TDateTime VarToDateTime(const Variant &v);

// Classic comparison: -1, 0, 1. Numbers (also dates, Booleans with True = -1,
// Currency, FMTBcd) compare by value across types; two texts by the format
// settings' locale collation, case-sensitive, ties broken by code units so that
// only equal texts are equal; a text against a number is converted to a number
// (against a date, to a date) and an unconvertible text raises EVariantError.
// Null equals Null and is less than anything else; Empty acts as 0 or "".
int VarCompare(const Variant &a, const Variant &b);
// A total order that never raises, for sorting: Empty < Null < numbers, dates
// and Booleans (by value) < texts (collation, then code units).
int VarCompareTotal(const Variant &a, const Variant &b);
// VarCompare == 0, but false instead of raising.
bool VarSameValue(const Variant &a, const Variant &b);

// Classic arithmetic. Null with anything gives Null; Empty acts as 0 (or ""
// for +); text + text concatenates; a text with a number is converted to a
// number; integer results widen (Integer -> Int64 -> Double) instead of
// overflowing; "/" always gives a Double; Currency +,- Currency stays Currency;
// Date +,- number stays a Date. EVariantError for impossible operations and
// division by zero. The operators of Variant call these.
Variant VarAdd(const Variant &a, const Variant &b);
Variant VarSub(const Variant &a, const Variant &b);
Variant VarMul(const Variant &a, const Variant &b);
Variant VarDiv(const Variant &a, const Variant &b);      // always a Double
Variant VarIntDiv(const Variant &a, const Variant &b);   // div: both rounded to integers
Variant VarMod(const Variant &a, const Variant &b);      // mod: sign of the dividend
Variant VarNegate(const Variant &a);

// GoogleTest and debugging output: "Integer 3", "OleStr \"abc\"".
void PrintTo(const Variant &v, std::ostream *os);
