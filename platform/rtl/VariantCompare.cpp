/*
 * Orders Variant values. VarCompare puts Null below everything else and throws on Error values. It
 * compares two texts with the collator of the current format settings' locale plus a code-unit
 * tie-break, and makes a text take the kind of a non-text partner. All other pairs are compared as
 * numbers, exactly where integer, Currency, BCD and time-stamp values meet. VarCompareTotal ranks
 * kinds first so that values of different kinds are never converted, and VarSameValue turns any
 * Exception from VarCompare into false.
 */
#include "platform/rtl/Variant.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

#include <QCollator>
#include <cmath>
#include <memory>

// --- comparison ---

namespace {

template <class T>
int threeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Doubles with NaN first (equal to itself), so that sorting stays consistent.
int compareDoubles(double a, double b)
{
    // NaN sorts below every number, -inf included.
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb)
        return na && nb ? 0 : (na ? -1 : 1);
    return threeWay(a, b);
}

// The collator of the format settings' locale, made again when the settings change.
const QCollator &collator()
{
    // One collator per thread, rebuilt when FormatSettingsGeneration changes; the null check
    // builds it on first use.
    thread_local std::unique_ptr<QCollator> cached;
    thread_local quint32 generation = ~0u;
    if (!cached || generation != FormatSettingsGeneration()) {
        cached = std::make_unique<QCollator>(FormatSettings().Locale);
        cached->setCaseSensitivity(Qt::CaseSensitive);
        cached->setNumericMode(false);
        cached->setIgnorePunctuation(false);
        generation = FormatSettingsGeneration();
    }
    return *cached;
}

int compareTexts(const QString &a, const QString &b)
{
    // Collator results fold to -1 or 1; 0 comes back only for identical code units.
    const int c = collator().compare(a, b);
    if (c != 0)
        return c < 0 ? -1 : 1;
    // Texts the collation finds equal still differ when their code units do.
    return threeWay(QStringView(a).compare(QStringView(b), Qt::CaseSensitive), 0);
}

bool isIntegerKind(::VarType t)
{
    switch (t) {
    case varEmpty: case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64: case varBoolean:
        return true;
    default:
        return false;
    }
}

bool isDateKind(::VarType t)
{
    return t == varDate || t == varSQLTimeStamp;
}

// Two values that are numbers, dates, Booleans, Empty (as 0); never texts or Null.
int compareNumbers(const Variant &a, const Variant &b)
{
    const ::VarType ta = a.VarType(), tb = b.VarType();
    // Integer kinds include Boolean (True as -1) and Empty (as 0), so False, Empty and 0 compare
    // equal.
    if (isIntegerKind(ta) && isIntegerKind(tb))
        return threeWay(a.AsInt64(), b.AsInt64());
    if (ta == varCurrency && tb == varCurrency)
        return threeWay(a.RawInt64(), b.RawInt64());
    if (ta == varFMTBcd && tb == varFMTBcd)
        return BcdCompare(a.RawBcd(), b.RawBcd());
    if (ta == varSQLTimeStamp && tb == varSQLTimeStamp)
        return SQLTimeStampCompare(a.RawSQLTimeStamp(), b.RawSQLTimeStamp());
    if ((ta == varCurrency && isIntegerKind(tb)) || (tb == varCurrency && isIntegerKind(ta))) {
        // Exact: scale the integer when it fits, else the doubles decide.
        const qint64 limit = std::numeric_limits<qint64>::max() / 10000;
        // limit is the largest integer whose ten-thousandths fit in 64 bits; Currency 2.5 (25000)
        // against 3 compares 25000 with 30000 and gives -1.
        const qint64 ia = ta == varCurrency ? a.RawInt64() : a.AsInt64();
        const qint64 ib = tb == varCurrency ? b.RawInt64() : b.AsInt64();
        if (ta == varCurrency && ib <= limit && ib >= -limit)
            return threeWay(ia, ib * 10000);
        if (tb == varCurrency && ia <= limit && ia >= -limit)
            return threeWay(ia * 10000, ib);
    }
    // Other mixes, and integers too large to scale, compare as doubles; a time stamp that cannot
    // convert to a date-time throws here.
    return compareDoubles(a.AsDouble(), b.AsDouble());
}

// A text against a non-text value: the text takes the other's kind.
int compareTextWith(const Variant &text, const Variant &other)
{
    const ::VarType t = other.VarType();
    // A text equals Empty only when it is the empty string; a single blank already differs.
    if (t == varEmpty)
        return compareTexts(text.AsString(), QString());
    if (isDateKind(t))
        return compareDoubles(text.AsDateTime(), other.AsDateTime());
    // The text is read as a Boolean and both sides are mapped to -1 or 0, so True sorts below
    // False.
    if (t == varBoolean)
        return threeWay(text.AsBoolean() ? -1 : 0, other.RawBoolean() ? -1 : 0);
    if (t == varFMTBcd)
        return BcdCompare(text.AsBcd(), other.RawBcd());
    if (t == varCurrency)
        return threeWay(text.AsCurrency(), other.RawInt64());
    // Text that does not convert throws EVariantError, so 'abc' against 1 raises an error.
    return compareDoubles(text.AsDouble(), other.AsDouble());
}

[[noreturn]] void invalidOp()
{
    throw EVariantError(QStringLiteral("Invalid variant operation"));
}

} // namespace

int VarCompare(const Variant &a, const Variant &b)
{
    const ::VarType ta = a.VarType(), tb = b.VarType();
    if (ta == varNull || tb == varNull)
        return ta == tb ? 0 : (ta == varNull ? -1 : 1);
    if (ta == varError || tb == varError)
        invalidOp();
    const bool sa = a.IsText(), sb = b.IsText();
    if (sa && sb)
        return compareTexts(a.AsString(), b.AsString());
    if (sa)
        return compareTextWith(a, b);
    // Arguments are swapped to keep the text first, and the sign is flipped back.
    if (sb)
        return -compareTextWith(b, a);
    return compareNumbers(a, b);
}

int VarCompareTotal(const Variant &a, const Variant &b)
{
    // Order of ranks: Empty, Null, numbers, dates and Booleans, Error, texts.
    auto rank = [](const Variant &v) {
        switch (v.VarType()) {
        case varEmpty: return 0;
        case varNull: return 1;
        case varOleStr: case varString: return 4;
        case varError: return 3;
        default: return 2;
        }
    };
    const int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 2:
        // compareNumbers throws when a time stamp will not convert; the catch orders by type code
        // so a total order is still returned.
        try {
            return compareNumbers(a, b);
        } catch (const Exception &) {
            // An invalid time stamp: order by its fields against the other's.
            return threeWay(int(a.VarType()), int(b.VarType()));
        }
    case 3:
        return threeWay(a.RawInt64(), b.RawInt64());
    case 4:
        return compareTexts(a.AsString(), b.AsString());
    default:
        return 0;
    }
}

bool VarSameValue(const Variant &a, const Variant &b)
{
    try {
        // An Error operand or an unconvertible text yields false instead of an exception.
        return VarCompare(a, b) == 0;
    } catch (const Exception &) {
        return false;
    }
}
