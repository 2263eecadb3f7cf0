#include "platform/rtl/Variant.h"

#include "platform/rtl/Exception.h"

#include <ostream>

// --- lifetime ---

Variant::Variant(const TBcd &value) : type_(varFMTBcd), bcd_(new TBcd(value)) {}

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

void Variant::destroy() noexcept
{
    switch (type_) {
    case varOleStr: s_.~QString(); break;
    case varString: a_.~QByteArray(); break;
    case varFMTBcd: delete bcd_; break;
    default: break;
    }
}

void Variant::copyFrom(const Variant &other)
{
    switch (other.type_) {
    case varOleStr: new (&s_) QString(other.s_); break;
    case varString: new (&a_) QByteArray(other.a_); break;
    case varFMTBcd: bcd_ = new TBcd(*other.bcd_); break;
    default: copyRaw(other); break;
    }
    type_ = other.type_;
}

void Variant::moveFrom(Variant &&other) noexcept
{
    const ::VarType type = other.type_; // a moved decimal empties `other` below
    switch (other.type_) {
    case varOleStr: new (&s_) QString(std::move(other.s_)); break;
    case varString: new (&a_) QByteArray(std::move(other.a_)); break;
    case varFMTBcd: bcd_ = other.bcd_; other.type_ = varEmpty; other.i64_ = 0; break;
    default: copyRaw(other); break;
    }
    type_ = type;
}

// --- factories ---

Variant Variant::FromDateTime(TDateTime value) noexcept
{
    Variant v;
    v.type_ = varDate;
    v.d_ = value;
    return v;
}

Variant Variant::FromCurrency(qint64 scaled) noexcept
{
    Variant v;
    v.type_ = varCurrency;
    v.i64_ = scaled;
    return v;
}

Variant Variant::FromCurrencyDouble(double value)
{
    return Variant(value).AsType(varCurrency);
}

Variant Variant::FromSmallint(qint16 value) noexcept
{
    Variant v;
    v.type_ = varSmallint;
    v.i64_ = value;
    return v;
}

Variant Variant::FromShortInt(qint8 value) noexcept
{
    Variant v;
    v.type_ = varShortInt;
    v.i64_ = value;
    return v;
}

Variant Variant::FromByte(quint8 value) noexcept
{
    Variant v;
    v.type_ = varByte;
    v.i64_ = value;
    return v;
}

Variant Variant::FromWord(quint16 value) noexcept
{
    Variant v;
    v.type_ = varWord;
    v.i64_ = value;
    return v;
}

Variant Variant::FromLongWord(quint32 value) noexcept
{
    Variant v;
    v.type_ = varLongWord;
    v.i64_ = value;
    return v;
}

Variant Variant::FromInt64(qint64 value) noexcept
{
    return Variant(static_cast<long long>(value));
}

Variant Variant::FromError(qint32 code) noexcept
{
    Variant v;
    v.type_ = varError;
    v.i64_ = code;
    return v;
}

// --- kinds ---

bool Variant::IsOrdinal() const noexcept
{
    switch (type_) {
    case varSmallint: case varInteger: case varBoolean: case varShortInt: case varByte:
    case varWord: case varLongWord: case varInt64:
        return true;
    default:
        return false;
    }
}

bool Variant::IsFloat() const noexcept
{
    return type_ == varSingle || type_ == varDouble || type_ == varCurrency || type_ == varFMTBcd;
}

bool Variant::IsNumeric() const noexcept
{
    return IsOrdinal() || IsFloat();
}

QString VarTypeName(::VarType type)
{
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
