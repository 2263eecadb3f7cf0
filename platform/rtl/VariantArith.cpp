/*
 * Implements add, subtract, multiply, divide, integer divide, modulus and negate for Variant
 * values. Add, subtract and multiply share binary, which lets Null win, joins texts for addition,
 * normalizes Empty, Boolean and text operands through operand, and classifies both sides with
 * numOf. It then picks the result kind in a fixed order: BCD, then dates and time stamps, then
 * Currency, then floating point, then integers. Integer overflow widens to Double, while Currency
 * overflow throws EVariantError. Divide, integer divide and modulus convert both sides straight to
 * Double or 64-bit integers.
 */
#include "platform/rtl/Variant.h"

#include "platform/rtl/Exception.h"

#include <cmath>
#include <limits>

// --- arithmetic ---

namespace {

enum class Op { Add, Sub, Mul };

// The numeric class an operand takes part in an operation with.
enum class Num { Int32, Int64, Single, Double, Currency, Date, Stamp, Bcd };

[[noreturn]] void invalidOp()
{
    throw EVariantError(QStringLiteral("Invalid variant operation"));
}

[[noreturn]] void overflow()
{
    throw EVariantError(QStringLiteral("Variant overflow"));
}

// Texts become numbers (dates when the other side is a date), Booleans and Empty integers.
Variant operand(const Variant &v, const Variant &other)
{
    switch (v.VarType()) {
    case varEmpty:
        return Variant(0);
    case varBoolean:
        // True becomes -1, so True + 1 gives Integer 0.
        return Variant(v.RawBoolean() ? -1 : 0);
    case varOleStr: case varString:
        // A text next to a date or time stamp is read as a date-time, so text minus date follows
        // the rule for two dates and yields a Double day count.
        if (other.VarType() == varDate || other.VarType() == varSQLTimeStamp)
            return Variant::FromDateTime(v.AsDateTime());
        // Other texts become Double, so '12' + 3 gives Double 15.
        return Variant(v.AsDouble());
    case varError:
        invalidOp();
    default:
        return v;
    }
}

Num numOf(::VarType t)
{
    switch (t) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: return Num::Int32;
    // LongWord counts as Int64 because its values can pass the signed 32-bit range.
    case varLongWord: case varInt64: return Num::Int64;
    case varSingle: return Num::Single;
    case varDouble: return Num::Double;
    case varCurrency: return Num::Currency;
    case varDate: return Num::Date;
    case varSQLTimeStamp: return Num::Stamp;
    case varFMTBcd: return Num::Bcd;
    default: invalidOp();
    }
}

double applyDouble(Op op, double a, double b)
{
    switch (op) {
    case Op::Add: return a + b;
    case Op::Sub: return a - b;
    default: return a * b;
    }
}

Variant integerResult(qint64 v, bool wide)
{
    // Int32 only when neither side was 64-bit and the value fits: Integer 2000000000 + 2000000000
    // gives Int64 4000000000.
    if (!wide && v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max())
        return Variant(int(v));
    return Variant::FromInt64(v);
}

Variant applyIntegers(Op op, qint64 a, qint64 b, bool wide)
{
    qint64 r;
    bool over;
    switch (op) {
    case Op::Add: over = __builtin_add_overflow(a, b, &r); break;
    case Op::Sub: over = __builtin_sub_overflow(a, b, &r); break;
    default: over = __builtin_mul_overflow(a, b, &r); break;
    }
    // On overflow the operation is redone in doubles, so Int64 max + 1 does not wrap.
    if (over)
        return Variant(applyDouble(op, double(a), double(b)));   // widens past Int64 to Double
    return integerResult(r, wide);
}

Variant applyCurrency(Op op, const Variant &a, const Variant &b)
{
    const qint64 ca = a.AsCurrency(), cb = b.AsCurrency();
    qint64 r;
    bool over;
    switch (op) {
    case Op::Add: over = __builtin_add_overflow(ca, cb, &r); break;
    case Op::Sub: over = __builtin_sub_overflow(ca, cb, &r); break;
    default: {
        // (a x 10^4)(b x 10^4) / 10^4, rounded half away from zero.
        __int128 p = __int128(ca) * __int128(cb);
        // Currency holds ten-thousandths, and the 128-bit product cannot overflow: 1.5 x 2.25 is
        // 15000 x 22500 = 337500000, plus 5000 and divided by 10000 gives 33750, i.e. 3.375; a
        // product of -5000 gives -1.
        const __int128 half = 5000;
        p = p >= 0 ? (p + half) / 10000 : (p - half) / 10000;
        over = p > std::numeric_limits<qint64>::max() || p < std::numeric_limits<qint64>::min();
        r = qint64(p);
        break;
    }
    }
    if (over)
        overflow();
    return Variant::FromCurrency(r);
}

Variant binary(Op op, const Variant &x, const Variant &y)
{
    // Null wins before any type check, so Null + an Error value is Null too.
    if (x.IsNull() || y.IsNull())
        return Variant::Null();
    // Concatenation needs at least one text and nothing but texts or Empty, so '1' + 2 takes the
    // numeric way.
    if (op == Op::Add && (x.IsText() || y.IsText())
        && (x.IsText() || x.IsEmpty()) && (y.IsText() || y.IsEmpty())) {
        // Two ANSI strings are joined as bytes and stay ANSI; other mixes are joined as Unicode.
        if (x.VarType() == varString && y.VarType() == varString)
            return Variant(x.RawAnsi() + y.RawAnsi());
        return Variant(x.AsString() + y.AsString());
    }
    if (x.IsEmpty() && y.IsEmpty())
        return Variant(0);
    const Variant a = operand(x, y);
    const Variant b = operand(y, x);
    const Num na = numOf(a.VarType()), nb = numOf(b.VarType());

    if (na == Num::Bcd || nb == Num::Bcd) {
        if (na == Num::Date || nb == Num::Date || na == Num::Stamp || nb == Num::Stamp)
            return Variant(applyDouble(op, a.AsDouble(), b.AsDouble()));
        const TBcd ba = a.AsBcd(), bb = b.AsBcd();
        switch (op) {
        case Op::Add: return Variant(BcdAdd(ba, bb));
        case Op::Sub: return Variant(BcdSubtract(ba, bb));
        default: return Variant(BcdMultiply(ba, bb));
        }
    }
    const bool dateA = na == Num::Date || na == Num::Stamp;
    const bool dateB = nb == Num::Date || nb == Num::Stamp;
    if (dateA || dateB) {
        const double r = applyDouble(op, a.AsDouble(), b.AsDouble());
        // Date plus or minus a number keeps a date kind: day 45000 minus 1.5 is a Date at 44998.5,
        // while date minus date is the Double day count.
        if (op == Op::Mul || (op == Op::Sub && dateA && dateB))
            return Variant(r);   // a product or the days between two dates is a plain number
        // A time stamp with a plain number returns a time stamp; two date-like operands added
        // return a Date.
        if ((na == Num::Stamp || nb == Num::Stamp) && !(dateA && dateB))
            return Variant(DateTimeToSQLTimeStamp(r));
        return Variant::FromDateTime(r);
    }
    if (na == Num::Currency || nb == Num::Currency) {
        // Currency stays exact only against Currency or integers; a Single or Double side makes
        // the result Double.
        const bool otherExact = (na == Num::Currency || na == Num::Int32 || na == Num::Int64)
                             && (nb == Num::Currency || nb == Num::Int32 || nb == Num::Int64);
        if (otherExact)
            return applyCurrency(op, a, b);
        return Variant(applyDouble(op, a.AsDouble(), b.AsDouble()));
    }
    if (na == Num::Single && nb == Num::Single)
        return Variant(float(applyDouble(op, double(a.RawSingle()), double(b.RawSingle()))));
    if (na == Num::Single || nb == Num::Single || na == Num::Double || nb == Num::Double)
        return Variant(applyDouble(op, a.AsDouble(), b.AsDouble()));
    // Only integer classes remain here; the result is 64-bit if either side was Int64 or LongWord.
    return applyIntegers(op, a.RawInt64(), b.RawInt64(), na == Num::Int64 || nb == Num::Int64);
}

} // namespace

Variant VarAdd(const Variant &a, const Variant &b)
{
    return binary(Op::Add, a, b);
}

Variant VarSub(const Variant &a, const Variant &b)
{
    return binary(Op::Sub, a, b);
}

Variant VarMul(const Variant &a, const Variant &b)
{
    return binary(Op::Mul, a, b);
}

Variant VarDiv(const Variant &x, const Variant &y)
{
    if (x.IsNull() || y.IsNull())
        return Variant::Null();
    const Variant a = operand(x, y), b = operand(y, x);
    // Called only to throw on kinds without a numeric class; the results are unused.
    numOf(a.VarType());
    numOf(b.VarType());
    // Division always yields Double, even for integers: 7 / 2 gives 3.5.
    const double da = a.AsDouble(), db = b.AsDouble();
    if (db == 0.0) {
        // 0/0 and NaN/0 report an invalid operation, any other dividend over zero a division by
        // zero.
        if (da == 0.0 || std::isnan(da))
            throw EVariantError(QStringLiteral("Invalid floating point operation"));
        throw EVariantError(QStringLiteral("Floating point division by zero"));
    }
    return Variant(da / db);
}

namespace {

// Both sides as integers for div and mod; wide when either is a 64-bit kind.
void integerOperands(const Variant &x, const Variant &y, qint64 &a, qint64 &b, bool &wide)
{
    const Variant va = operand(x, y), vb = operand(y, x);
    const Num na = numOf(va.VarType()), nb = numOf(vb.VarType());
    wide = na == Num::Int64 || nb == Num::Int64;
    // AsInt64 rounds half to even in the default rounding mode, so 7.5 div 2 works on 8 and gives
    // 4.
    a = va.AsInt64();
    b = vb.AsInt64();
    // Checked after rounding, so a divisor of 0.4 also raises Division by zero.
    if (b == 0)
        throw EVariantError(QStringLiteral("Division by zero"));
}

} // namespace

Variant VarIntDiv(const Variant &x, const Variant &y)
{
    if (x.IsNull() || y.IsNull())
        return Variant::Null();
    qint64 a, b;
    bool wide;
    integerOperands(x, y, a, b, wide);
    // min / -1 is the one quotient outside 64 bits, so it is returned as a Double.
    if (a == std::numeric_limits<qint64>::min() && b == -1)
        return Variant(-double(a));
    return integerResult(a / b, wide);
}

Variant VarMod(const Variant &x, const Variant &y)
{
    if (x.IsNull() || y.IsNull())
        return Variant::Null();
    qint64 a, b;
    bool wide;
    integerOperands(x, y, a, b, wide);
    // Anything mod -1 is 0; answering directly keeps min % -1 from being evaluated.
    if (b == -1)
        return integerResult(0, wide);
    // The remainder takes the dividend's sign: -7 mod 2 gives -1.
    return integerResult(a % b, wide);
}

Variant VarNegate(const Variant &x)
{
    switch (x.VarType()) {
    case varNull: return x;
    case varEmpty: return Variant(0);
    case varBoolean: return Variant(x.RawBoolean() ? 1 : 0);
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
        // Negating Integer -2147483648 gives 2147483648, which integerResult returns as Int64.
        return integerResult(-x.RawInt64(), false);
    case varLongWord: case varInt64:
        if (x.RawInt64() == std::numeric_limits<qint64>::min())
            return Variant(-double(x.RawInt64()));
        return Variant::FromInt64(-x.RawInt64());
    case varSingle: return Variant(-x.RawSingle());
    case varDouble: return Variant(-x.RawDouble());
    case varDate: return Variant::FromDateTime(-x.RawDouble());
    case varCurrency:
        if (x.RawInt64() == std::numeric_limits<qint64>::min())
            overflow();
        return Variant::FromCurrency(-x.RawInt64());
    case varFMTBcd: return Variant(BcdNegate(x.RawBcd()));
    case varOleStr: case varString: return Variant(-x.AsDouble());
    // A time stamp is negated as a date-time value and comes back as a Date.
    case varSQLTimeStamp: return Variant::FromDateTime(-x.AsDateTime());
    default: invalidOp();
    }
}
