/*
 * Runs a compiled script tree. Expression nodes compute into an out value (Eval) or give a
 * variable's address (Ref). Statement nodes return a Flow, which blocks, loops and procedure calls
 * use to continue, stop a loop or leave a procedure. One Context carries the current frame's slots
 * and references, the call depth, a step budget for loops and a byte budget for texts and arrays.
 * ActiveContext publishes that context per thread, so ReserveText and ReserveItems can check the
 * budget without a parameter. Nodes catch failures only to call Mark with the context before
 * rethrowing, and RunProcedure swaps a Frame into the context for the length of a call.
 */
#include "platform/script/ScriptRuntime.h"

#include "platform/script/ScriptAst.h"
#include "platform/script/ScriptError.h"

#include <QSet>

#include <array>
#include <limits>
#include <new>

using ScriptAst::Op;

// Both are defined here, where the runtime statement types are visible, because Body's unique_ptr
// needs the complete ScriptRt::Stmt to destroy it.
TScriptProcedure::TScriptProcedure() = default;
TScriptProcedure::~TScriptProcedure() = default;

TScriptValue TScriptValue::Array(std::vector<TScriptValue> items)
{
    // A flat array has depth 1, and one holding arrays is one deeper than its deepest item:
    // [1,[2,[3]]] has depth 3.
    int depth = 1;
    for (const TScriptValue &v : items)
        if (v.IsArray())
            depth = std::max(depth, v.Arr->Depth + 1);
    // The limit is checked before anything is allocated, so an over-deep array is never built.
    if (depth > TScriptArray::MaxDepth)
        throw EScriptError(QStringLiteral("Arrays nested more than %1 deep").arg(TScriptArray::MaxDepth));
    TScriptValue r;
    r.K = kArray;
    r.Arr = std::make_shared<TScriptArray>();
    // swap hands the items' storage to the shared array without copying each value.
    r.Arr->swap(items);
    r.Arr->Depth = depth;
    return r;
}

namespace ScriptRt {

// --- helpers ---

void Fail(const QString &message)
{
    throw EScriptError(message);
}

bool Truth(const TScriptValue &v)
{
    // Objects are true when non-nil, and arrays are an error (Fail throws, so there is no
    // fall-through). Booleans are read raw, and other variants are converted by AsBoolean.
    switch (v.K) {
    case TScriptValue::kObject:
        return v.Obj != nullptr;
    case TScriptValue::kArray:
        Fail(QStringLiteral("An array cannot be used as a Boolean"));
    case TScriptValue::kVariant:
        break;
    }
    if (v.V.VarType() == varBoolean)
        return v.V.RawBoolean();
    return v.V.AsBoolean();
}

// --- the memory budget ---

namespace {

// This is the context of the script running on this thread, or null when none is, for helpers that
// take no Context.
thread_local Context *gActiveContext = nullptr;

// Counts characters of wide (varOleStr) and narrow (varString) texts; every other kind counts as
// 0.
qint64 TextLength(const Variant &v)
{
    if (v.VarType() == varOleStr)
        return v.RawString().size();
    if (v.VarType() == varString)
        return v.RawAnsi().size();
    return 0;
}

// Each array item is charged as one TScriptValue, plus 32 bytes per heap block: an array of 10
// items costs 10 × sizeof(TScriptValue) + 32.
constexpr qint64 kValueBytes = qint64(sizeof(TScriptValue));
constexpr qint64 kBlockBytes = 32;   // what the heap adds to every block

void Spend(Context &ctx, qint64 bytes)
{
    // The charge is applied first and checked after; false in MemoryExceeded marks the byte
    // budget, not the text-length limit.
    ctx.BytesLeft -= bytes;
    if (ctx.BytesLeft < 0)
        throw MemoryExceeded{false};
}

} // namespace

// The previous active context is kept and restored by the destructor, so nested activations unwind
// in reverse order.
ActiveContext::ActiveContext(Context &ctx) : FSaved(std::exchange(gActiveContext, &ctx)) {}

ActiveContext::~ActiveContext()
{
    gActiveContext = FSaved;
}

void ReserveText(qint64 chars)
{
    // Without an active context, only a default Context's MaxText limit applies. Nothing is spent
    // here; Charge spends once the value exists.
    const qint64 limit = gActiveContext ? gActiveContext->MaxText : Context().MaxText;
    if (chars > limit)
        throw MemoryExceeded{true};
    if (gActiveContext && chars * 2 > gActiveContext->BytesLeft)
        throw MemoryExceeded{false};
}

void ReserveItems(qint64 count)
{
    const qint64 left = gActiveContext ? gActiveContext->BytesLeft : Context().BytesLeft;
    // Dividing left instead of multiplying count avoids overflow for huge counts; with 100 bytes
    // left and 24-byte values, 4 items pass and 5 fail.
    if (count > left / kValueBytes)
        throw MemoryExceeded{false};
}

void Charge(Context &ctx, const TScriptValue &v)
{
    // Only the array's own block is charged, not its items, and texts cost 2 bytes per character
    // either way: a 10-character text costs 52 bytes. Other variants cost nothing.
    if (v.IsArray()) {
        Spend(ctx, qint64(v.Arr->size()) * kValueBytes + kBlockBytes);
        return;
    }
    const qint64 chars = TextLength(v.V);
    if (chars == 0)
        return;
    if (chars > ctx.MaxText)
        throw MemoryExceeded{true};
    Spend(ctx, chars * 2 + kBlockBytes);
}

qint64 HeldBytes(std::span<const TScriptValue *const> values)
{
    // Walks the values and nested arrays with an explicit stack, counting each array and text
    // buffer once by its address, so shared storage counts once. Wide texts count 2 bytes per
    // character, narrow ones 1.
    QSet<const void *> seen;
    qint64 bytes = 0;
    std::vector<const TScriptValue *> todo(values.begin(), values.end());
    while (!todo.empty()) {
        const TScriptValue *v = todo.back();
        todo.pop_back();
        if (v->IsArray()) {
            if (seen.contains(v->Arr.get()))
                continue;
            seen.insert(v->Arr.get());
            bytes += qint64(v->Arr->size()) * kValueBytes + kBlockBytes;
            for (const TScriptValue &item : *v->Arr)
                todo.push_back(&item);
        } else if (const qint64 chars = TextLength(v->V)) {
            const void *data = v->V.VarType() == varOleStr ? static_cast<const void *>(v->V.RawString().constData())
                                                           : v->V.RawAnsi().constData();
            if (seen.contains(data))
                continue;
            seen.insert(data);
            bytes += chars * (v->V.VarType() == varOleStr ? 2 : 1) + kBlockBytes;
        }
    }
    return bytes;
}

// Values that fit in 32 bits become int variants and others 64-bit ones: 2^31 becomes a qlonglong.
static Variant IntValue(qint64 i)
{
    if (i >= INT32_MIN && i <= INT32_MAX)
        return Variant(int(i));
    return Variant(qlonglong(i));
}

static bool SameValue(const TScriptValue &a, const TScriptValue &b)
{
    // Objects compare by identity. A non-object side must be Null or Unassigned and then stands
    // for nil, so nil = Unassigned is true and an object = Unassigned is false.
    if (a.IsObject() || b.IsObject()) {
        auto ptr = [](const TScriptValue &v) -> const void * {
            return v.IsObject() ? v.Obj : nullptr;
        };
        // nil also equals Unassigned and Null, which is how untyped variables start.
        if (!a.IsObject() && !a.V.IsNullOrEmpty())
            return false;
        if (!b.IsObject() && !b.V.IsNullOrEmpty())
            return false;
        return ptr(a) == ptr(b);
    }
    // Objects were handled above, so any array reaching this point fails.
    if (a.IsArray() || b.IsArray())
        Fail(QStringLiteral("Arrays cannot be compared"));
    return VarCompare(a.V, b.V) == 0;
}

static const Variant &Plain(const TScriptValue &v)
{
    // Operators on plain values reject objects and arrays with a message naming which one it was.
    if (!v.IsVariant())
        Fail(v.IsObject() ? QStringLiteral("Invalid operation on an object")
                          : QStringLiteral("Invalid operation on an array"));
    return v.V;
}

// --- expressions ---

void UnaryExpr::Eval(Context &ctx, TScriptValue &out)
{
    TScriptValue scratch;
    // The returned reference may use scratch as storage, so scratch is declared first in this
    // scope.
    const TScriptValue &v = Operand->Get(ctx, scratch);
    try {
        const Variant &x = Plain(v);
        switch (Op(Oper)) {
        case Op::Neg:
            out.SetVariant(-x);
            break;
        case Op::Plus:
            // A non-number such as the text '5' is converted by adding it to 0; numbers, dates,
            // Null and Unassigned pass through unchanged.
            if (!x.IsNumeric() && x.VarType() != varDate && !x.IsNullOrEmpty())
                out.SetVariant(VarAdd(Variant(0), x));
            else
                out.SetVariant(x);
            break;
        case Op::Not:
            // "not" on a non-Boolean integer is bitwise, so not 5 gives -6; on anything else it is
            // logical.
            if (x.VarType() != varBoolean && x.IsOrdinal())
                out.SetVariant(IntValue(~x.AsInt64()));
            else
                out.SetVariant(Variant(!Truth(v)));
            break;
        case Op::LNot:
            out.SetVariant(Variant(!Truth(v)));
            break;
        default:
            Fail(QStringLiteral("Bad unary operator"));
        }
    } catch (...) {
        // Any failure, including those from Plain and Fail, calls Mark with the context before it
        // propagates.
        Mark(ctx);
        throw;
    }
}

void BinaryExpr::Eval(Context &ctx, TScriptValue &out)
{
    TScriptValue ls, rs;
    // Both operands are evaluated, left first, before the operator is even looked at.
    const TScriptValue &l = Left->Get(ctx, ls);
    const TScriptValue &r = Right->Get(ctx, rs);
    try {
        switch (Op(Oper)) {
        // =, <> and "in" are handled before Plain, so they also work on objects, nil and arrays.
        case Op::Eq:
            out.SetVariant(Variant(SameValue(l, r)));
            return;
        case Op::Ne:
            out.SetVariant(Variant(!SameValue(l, r)));
            return;
        case Op::In: {
            if (!r.IsArray())
                Fail(QStringLiteral("'in' needs a list on its right"));
            bool found = false;
            for (const TScriptValue &item : *r.Arr)
                if (item.IsVariant() == l.IsVariant() && SameValue(l, item)) {
                    found = true;
                    break;
                }
            out.SetVariant(Variant(found));
            return;
        }
        default:
            break;
        }
        const Variant &a = Plain(l);
        const Variant &b = Plain(r);
        switch (Op(Oper)) {
        case Op::Add:
            // Only text + text is reserved up front; Charge then counts whatever text VarAdd
            // produced.
            if (a.IsText() && b.IsText())
                ReserveText(TextLength(a) + TextLength(b));
            out.SetVariant(VarAdd(a, b));
            Charge(ctx, out);
            break;
        case Op::Concat: {
            // Null and Unassigned join as empty texts.
            const QString x = VarToStr(a), y = VarToStr(b);
            // The size is checked before x + y builds the text, so an oversized join fails without
            // allocating it.
            ReserveText(x.size() + y.size());
            out.SetVariant(Variant(x + y));
            Charge(ctx, out);
            break;
        }
        case Op::Sub: out.SetVariant(VarSub(a, b)); break;
        case Op::Mul: out.SetVariant(VarMul(a, b)); break;
        case Op::Div: out.SetVariant(VarDiv(a, b)); break;
        case Op::IntDiv: out.SetVariant(VarIntDiv(a, b)); break;
        case Op::Mod: out.SetVariant(VarMod(a, b)); break;
        // The shift count is masked to 0..63, so 1 shl 65 gives 2. Shr shifts the unsigned bits,
        // so -1 shr 60 gives 15.
        case Op::Shl: out.SetVariant(IntValue(a.AsInt64() << (b.AsInt64() & 63))); break;
        case Op::Shr:
            out.SetVariant(IntValue(qint64(quint64(a.AsInt64()) >> (b.AsInt64() & 63))));
            break;
        case Op::Xor:
            // xor is bitwise only when both sides are non-Boolean integers; otherwise it is
            // logical on Truth.
            if (a.VarType() != varBoolean && a.IsOrdinal() && b.VarType() != varBoolean && b.IsOrdinal())
                out.SetVariant(IntValue(a.AsInt64() ^ b.AsInt64()));
            else
                out.SetVariant(Variant(Truth(l) != Truth(r)));
            break;
        case Op::Lt: out.SetVariant(Variant(VarCompare(a, b) < 0)); break;
        case Op::Le: out.SetVariant(Variant(VarCompare(a, b) <= 0)); break;
        case Op::Gt: out.SetVariant(Variant(VarCompare(a, b) > 0)); break;
        case Op::Ge: out.SetVariant(Variant(VarCompare(a, b) >= 0)); break;
        default: Fail(QStringLiteral("Bad binary operator"));
        }
    } catch (...) {
        Mark(ctx);
        throw;
    }
}

void LogicExpr::Eval(Context &ctx, TScriptValue &out)
{
    TScriptValue ls;
    const TScriptValue &l = Left->Get(ctx, ls);
    try {
        // The left value alone chooses bitwise mode. Then there is no short circuit and the right
        // side always runs; otherwise "and" stops at false and "or" at true.
        bool bitwise = !Boolean && l.IsVariant() && l.V.VarType() != varBoolean && l.V.IsOrdinal();
        if (!bitwise) {
            bool lt = Truth(l);
            if (IsAnd ? !lt : lt) {
                out.SetVariant(Variant(lt));
                return;
            }
        }
        TScriptValue rs;
        const TScriptValue &r = Right->Get(ctx, rs);
        // An integer on the left with a non-integer on the right falls back to logic: 5 and True
        // gives True.
        if (bitwise && r.IsVariant() && r.V.VarType() != varBoolean && r.V.IsOrdinal()) {
            qint64 a = l.V.AsInt64(), b = r.V.AsInt64();
            out.SetVariant(IntValue(IsAnd ? (a & b) : (a | b)));
            return;
        }
        bool lt = Truth(l), rt = Truth(r);
        out.SetVariant(Variant(IsAnd ? (lt && rt) : (lt || rt)));
    } catch (...) {
        Mark(ctx);
        throw;
    }
}

void ArrayExpr::Eval(Context &ctx, TScriptValue &out)
{
    // The items are evaluated in order into their own values; Array then checks the depth and the
    // result is charged.
    std::vector<TScriptValue> items(Items.size());
    for (size_t i = 0; i < Items.size(); ++i)
        Items[i]->Eval(ctx, items[i]);
    try {
        out = TScriptValue::Array(std::move(items));
        Charge(ctx, out);
    } catch (...) {
        Mark(ctx);
        throw;
    }
}

void CallExpr::Eval(Context &ctx, TScriptValue &out)
{
    // The frame starts with every slot at its SlotInit value.
    Frame frame(*Proc);
    size_t n = Proc->Params.size();
    for (size_t i = 0; i < n; ++i) {
        const TScriptProcedure::Param &p = Proc->Params[i];
        if (i < Args.size()) {
            // A var parameter gets the argument variable's address from Ref, so the procedure
            // writes straight into it; a value parameter is evaluated into its slot. Value
            // parameters without an argument take their Default.
            if (p.ByRef)
                frame.Refs[p.Index] = Args[i]->Ref(ctx);
            else
                Args[i]->Eval(ctx, frame.Slots[p.Index]);
        } else if (!p.ByRef) {
            frame.Slots[p.Index] = p.Default;
        }
    }
    try {
        RunProcedure(ctx, *Proc, frame);
    } catch (...) {
        Mark(ctx);
        throw;
    }
    // Procedures, with ResultSlot -1, give an empty value; a function's Result is moved out before
    // the frame is discarded.
    if (Proc->ResultSlot >= 0)
        out = std::move(frame.Slots[Proc->ResultSlot]);
    else
        out = TScriptValue();
}

// The arguments are evaluated left to right into copies, var parameters too;
// the function works on the copies and only when it succeeds are the var
// parameters written back, each counted against the budget like any new
// value. So a function that fails leaves the variables as they were, and one
// variable given twice ends with the later parameter's value.
void BuiltinExpr::Eval(Context &ctx, TScriptValue &out)
{
    std::array<TScriptValue, MaxScriptFunctionArgs> args;
    size_t n = Args.size();
    for (size_t i = 0; i < n; ++i)
        Args[i]->Eval(ctx, args[i]);
    try {
        // out is cleared so the builtin starts from an empty result.
        out = TScriptValue();
        Info->Fn(std::span<TScriptValue>(args.data(), n), out);
        Charge(ctx, out);
        // Bit i of RefMask marks argument i as a var parameter: mask 0b101 writes back arguments 0
        // and 2, in that order.
        if (Info->RefMask)
            for (size_t i = 0; i < n; ++i)
                if (Info->RefMask & (1u << i)) {
                    Charge(ctx, args[i]);
                    TScriptValue *variable = Args[i]->Ref(ctx);
                    Q_ASSERT(variable);   // the compiler passes only variables here
                    *variable = std::move(args[i]);
                }
    } catch (...) {
        Mark(ctx);
        throw;
    }
}

const TScriptMember &MemberExpr::Resolve(const TScriptValue &obj)
{
    if (!obj.IsObject())
        Fail(QStringLiteral("Object expected before '.%1'").arg(Name));
    if (!obj.Obj)
        Fail(QStringLiteral("Object is nil: cannot use '%1'").arg(Name));
    // The member is cached per node by class, so repeated use on objects of one class skips
    // FindMember; another class replaces the cache.
    if (obj.Cls != CacheClass) {
        const TScriptMember *m = obj.Cls->FindMember(Lower);
        if (!m)
            Fail(QStringLiteral("Class %1 has no member '%2'").arg(obj.Cls->Name(), Name));
        CacheClass = obj.Cls;
        CacheMember = m;
    }
    return *CacheMember;
}

void TypecastExpr::Eval(Context &ctx, TScriptValue &out)
{
    Operand->Eval(ctx, out);
    // The "is" test is true only for a non-nil object of Class or a descendant. A cast lets nil
    // objects through, turns Null and Unassigned into nil and rejects everything else.
    if (Test) {
        out.SetVariant(Variant(out.IsObject() && out.Obj && out.Cls->InheritsFrom(Class)));
        return;
    }
    if (out.IsObject()) {
        // The object keeps its own class when that is the one asked for or a descendant.
        if (out.Obj && !out.Cls->InheritsFrom(Class)) {
            Mark(ctx);
            Fail(QStringLiteral("Invalid class typecast: %1 is not a %2").arg(out.Cls->Name(), Class->Name()));
        }
        return;
    }
    if (out.IsVariant() && out.V.IsNullOrEmpty()) {
        out = TScriptValue::Nil();
        return;
    }
    Mark(ctx);
    Fail(QStringLiteral("Invalid typecast: %1 expects an object").arg(Class->Name()));
}

static void ApplyIndex(const TScriptValue &container, std::span<const TScriptValue> index,
                       const TScriptClass *&cacheClass, const TScriptMember *&cacheMember,
                       TScriptValue &out);

void MemberExpr::Eval(Context &ctx, TScriptValue &out)
{
    TScriptValue os;
    const TScriptValue &obj = Object->Get(ctx, os);
    std::array<TScriptValue, 8> args;
    size_t n = Args.size();
    for (size_t i = 0; i < n; ++i)
        Args[i]->Eval(ctx, args[i]);
    try {
        const TScriptMember &m = Resolve(obj);
        std::span<const TScriptValue> a(args.data(), n);
        out = TScriptValue();
        // Methods need exactly their argument count and cannot be indexed.
        if (m.MemberKind == TScriptMember::Method) {
            if (Indexed)
                Fail(QStringLiteral("'%1' is a method, not an indexed property").arg(m.Name));
            if (int(n) != m.ArgCount())
                Fail(QStringLiteral("Wrong number of arguments for '%1'").arg(m.Name));
            m.Call(obj.Obj, a, out);
            return;
        }
        if (Called)
            Fail(QStringLiteral("'%1' is a property, not a method").arg(m.Name));
        // A parameterless property read with indexes is fetched first and then indexed, e.g.
        // obj.Items[i]; fresh cache variables are used, so this lookup is not cached.
        if (m.ArgCount() == 0 && n > 0) {
            // A plain property holding something indexable: obj.Items[i]
            TScriptValue inner;
            m.Get(obj.Obj, {}, inner);
            const TScriptClass *cc = nullptr;
            const TScriptMember *cm = nullptr;
            ApplyIndex(inner, a, cc, cm, out);
            return;
        }
        if (int(n) != m.ArgCount())
            Fail(QStringLiteral("Wrong number of indexes for '%1'").arg(m.Name));
        m.Get(obj.Obj, a, out);
    } catch (...) {
        Mark(ctx);
        throw;
    }
}

static const TScriptMember &DefaultMember(const TScriptValue &obj, const TScriptClass *&cacheClass,
                                          const TScriptMember *&cacheMember)
{
    if (!obj.Obj)
        Fail(QStringLiteral("Object is nil: cannot index it"));
    // The default property is cached per node by class, as in MemberExpr::Resolve.
    if (obj.Cls != cacheClass) {
        const TScriptMember *m = obj.Cls->DefaultProperty();
        if (!m)
            Fail(QStringLiteral("Class %1 has no default property").arg(obj.Cls->Name()));
        cacheClass = obj.Cls;
        cacheMember = m;
    }
    return *cacheMember;
}

static int ItemIndex(const Variant &v, int count)
{
    // Valid indexes are 0..count-1. Strings pass length + 1 and reject 0, which makes their range
    // 1..length.
    qint64 i = v.AsInt64();
    if (i < 0 || i >= count)
        Fail(QStringLiteral("Index %1 out of bounds (0..%2)").arg(i).arg(count - 1));
    return int(i);
}

static void ApplyIndex(const TScriptValue &container, std::span<const TScriptValue> index,
                       const TScriptClass *&cacheClass, const TScriptMember *&cacheMember,
                       TScriptValue &out)
{
    if (container.IsObject()) {
        const TScriptMember &m = DefaultMember(container, cacheClass, cacheMember);
        if (int(index.size()) != m.ArgCount())
            Fail(QStringLiteral("Wrong number of indexes for '%1'").arg(m.Name));
        out = TScriptValue();
        m.Get(container.Obj, index, out);
        return;
    }
    // Arrays and texts take exactly one plain index.
    if (index.size() != 1 || !index[0].IsVariant())
        Fail(QStringLiteral("One index expected"));
    if (container.IsArray()) {
        out = (*container.Arr)[ItemIndex(index[0].V, int(container.Arr->size()))];
        return;
    }
    const Variant &v = container.V;
    if (v.IsText()) {
        // Strings count their characters from 1.
        QString s = v.AsString();
        // 'abc'[3] passes count 4, gives i = 3 and returns s[2], 'c'; 'abc'[0] passes ItemIndex
        // but is rejected below.
        int i = ItemIndex(index[0].V, int(s.size()) + 1);
        if (i == 0)
            Fail(QStringLiteral("Index 0 out of bounds (1..%1)").arg(s.size()));
        out.SetVariant(Variant(QString(s[i - 1])));
        return;
    }
    Fail(QStringLiteral("Value cannot be indexed"));
}

void IndexExpr::Eval(Context &ctx, TScriptValue &out)
{
    TScriptValue os;
    const TScriptValue &obj = Object->Get(ctx, os);
    std::array<TScriptValue, 4> args;
    size_t n = Args.size();
    // The count is checked before any index is evaluated, so an excess fails before any of them
    // runs.
    if (n > args.size()) {
        Mark(ctx);
        Fail(QStringLiteral("Too many indexes"));
    }
    for (size_t i = 0; i < n; ++i)
        Args[i]->Eval(ctx, args[i]);
    try {
        ApplyIndex(obj, std::span<const TScriptValue>(args.data(), n), CacheClass, CacheMember, out);
    } catch (...) {
        Mark(ctx);
        throw;
    }
}

void ExceptionCreateExpr::Eval(Context &ctx, TScriptValue &out)
{
    TScriptValue s;
    Message->Eval(ctx, s);
    // An exception value is just its message as a text.
    out.SetVariant(Variant(VarToStr(Plain(s))));
}

// --- statements ---

Flow BlockStmt::Exec(Context &ctx)
{
    for (const StmtPtr &s : Body) {
        // The first non-Normal flow stops the block and passes up to the enclosing loop or call.
        Flow f = s->Run(ctx);
        if (f != Flow::Normal)
            return f;
    }
    return Flow::Normal;
}

Flow AssignStmt::Exec(Context &ctx)
{
    TScriptValue v;
    // The value is evaluated before the target's address is taken.
    Value->Eval(ctx, v);
    *Target->Ref(ctx) = std::move(v);
    return Flow::Normal;
}

Flow SetMemberStmt::Exec(Context &ctx)
{
    MemberExpr &t = *Target;
    TScriptValue os;
    // The object, then the indexes, then the value are evaluated before the member is resolved, so
    // a missing member is reported after the right side has run.
    const TScriptValue &obj = t.Object->Get(ctx, os);
    std::array<TScriptValue, 4> args;
    size_t n = t.Args.size();
    if (n > args.size())
        Fail(QStringLiteral("Too many indexes"));
    for (size_t i = 0; i < n; ++i)
        t.Args[i]->Eval(ctx, args[i]);
    TScriptValue v;
    Value->Eval(ctx, v);
    const TScriptMember &m = t.Resolve(obj);
    if (m.MemberKind != TScriptMember::Property)
        Fail(QStringLiteral("Cannot assign to the method '%1'").arg(m.Name));
    if (int(n) != m.ArgCount())
        Fail(QStringLiteral("Wrong number of indexes for '%1'").arg(m.Name));
    if (!m.Set)
        Fail(QStringLiteral("Property '%1' is read-only").arg(m.Name));
    m.Set(obj.Obj, std::span<const TScriptValue>(args.data(), n), v);
    return Flow::Normal;
}

Flow SetIndexStmt::Exec(Context &ctx)
{
    IndexExpr &t = *Target;
    // When the target is a variable, array writes go into it. Otherwise a temporary is read, which
    // still serves an object's default property but cannot take an array write.
    TScriptValue *var = t.Object->Ref(ctx);
    TScriptValue os;
    const TScriptValue &obj = var ? *var : t.Object->Get(ctx, os);
    std::array<TScriptValue, 4> args;
    size_t n = t.Args.size();
    if (n > args.size())
        Fail(QStringLiteral("Too many indexes"));
    for (size_t i = 0; i < n; ++i)
        t.Args[i]->Eval(ctx, args[i]);
    TScriptValue v;
    Value->Eval(ctx, v);
    if (obj.IsObject()) {
        const TScriptMember &m = DefaultMember(obj, t.CacheClass, t.CacheMember);
        if (int(n) != m.ArgCount())
            Fail(QStringLiteral("Wrong number of indexes for '%1'").arg(m.Name));
        if (!m.Set)
            Fail(QStringLiteral("Property '%1' is read-only").arg(m.Name));
        m.Set(obj.Obj, std::span<const TScriptValue>(args.data(), n), v);
        return Flow::Normal;
    }
    if (var && var->IsArray() && n == 1 && args[0].IsVariant()) {
        int i = ItemIndex(args[0].V, int(var->Arr->size()));
        const int depth = v.IsArray() ? v.Arr->Depth + 1 : 1;
        if (depth > TScriptArray::MaxDepth)
            Fail(QStringLiteral("Arrays nested more than %1 deep").arg(TScriptArray::MaxDepth));
        // A shared array is copied before the write, so other holders keep the old contents; the
        // copy is charged.
        if (var->Arr.use_count() > 1) {   // arrays are values: copy before the first write
            var->Arr = std::make_shared<TScriptArray>(*var->Arr);
            Charge(ctx, *var);
        }
        (*var->Arr)[i] = std::move(v);
        // Depth only grows: putting a flat value where a nested array was leaves it unchanged.
        var->Arr->Depth = std::max(var->Arr->Depth, depth);
        return Flow::Normal;
    }
    Fail(QStringLiteral("Value cannot be indexed for assignment"));
}

Flow ExprStmt::Exec(Context &ctx)
{
    TScriptValue v;
    Value->Eval(ctx, v);
    return Flow::Normal;
}

Flow IfStmt::Exec(Context &ctx)
{
    TScriptValue s;
    if (Truth(Cond->Get(ctx, s)))
        return Then ? Then->Run(ctx) : Flow::Normal;
    return Else ? Else->Run(ctx) : Flow::Normal;
}

Flow CaseStmt::Exec(Context &ctx)
{
    TScriptValue ss;
    // The selector is evaluated once, and labels in order until one hits. Ranges compare
    // inclusively and single labels use VarSameValue; the first hit runs its branch.
    const TScriptValue sel = Selector->Get(ctx, ss);
    const Variant &s = Plain(sel);
    for (Branch &b : Branches) {
        for (Label &l : b.Labels) {
            TScriptValue lo;
            const Variant &low = Plain(l.Low->Get(ctx, lo));
            bool hit;
            if (l.High) {
                TScriptValue hi;
                const Variant &high = Plain(l.High->Get(ctx, hi));
                hit = VarCompare(s, low) >= 0 && VarCompare(s, high) <= 0;
            } else {
                hit = VarSameValue(s, low);
            }
            if (hit)
                return b.Body->Run(ctx);
        }
    }
    return Else ? Else->Run(ctx) : Flow::Normal;
}

Flow ForStmt::Exec(Context &ctx)
{
    TScriptValue fs, ts;
    const Variant &from = Plain(From->Get(ctx, fs));
    const Variant &to = Plain(To->Get(ctx, ts));
    TScriptValue *v = Var->Ref(ctx);
    if (Step)
        return RunStepped(ctx, v, from, to);
    // Both bounds are read once as integers before the first turn, and the variable is written at
    // the start of each turn.
    qint64 i = from.AsInt64();
    const qint64 last = to.AsInt64();
    for (; Downto ? i >= last : i <= last; Downto ? --i : ++i) {
        v->SetVariant(IntValue(i));
        Flow f = Body->Run(ctx);
        if (f == Flow::Break)
            break;
        if (f == Flow::Exit)
            return f;
        // Stopping before the step keeps i from passing last, which also keeps a loop ending at
        // the largest qint64 from overflowing.
        if (i == last)   // the next turn would step past the last integer
            break;
    }
    return Flow::Normal;
}

// for v = from to to step s: whole numbers step as integers, others as floats;
// a negative step counts down.
Flow ForStmt::RunStepped(Context &ctx, TScriptValue *v, const Variant &from, const Variant &to)
{
    TScriptValue ss;
    const Variant &step = Plain(Step->Get(ctx, ss));
    // The loop uses integers only when all three values are ordinal, so 1 to 2 step 0.5 runs as
    // floats: 1, 1.5, 2.
    const bool whole = from.IsOrdinal() && to.IsOrdinal() && step.IsOrdinal();
    const double fFrom = from.AsDouble(), fTo = to.AsDouble(), fStep = step.AsDouble();
    const qint64 iTo = whole ? to.AsInt64() : 0, iStep = whole ? step.AsInt64() : 0;
    qint64 i = whole ? from.AsInt64() : 0;
    double x = fFrom;
    for (;;) {
        // The step's sign sets the direction: a non-negative step ends once past "to" upward, a
        // negative one once below it.
        if (whole ? (iStep >= 0 ? i > iTo : i < iTo) : (fStep >= 0 ? x > fTo : x < fTo))
            return Flow::Normal;
        if (--ctx.StepsLeft < 0)   // a zero step never ends
            throw BudgetExceeded();
        v->SetVariant(whole ? IntValue(i) : Variant(x));
        Flow f = Body->Run(ctx);
        if (f == Flow::Break)
            return Flow::Normal;
        if (f == Flow::Exit)
            return f;
        if (whole) {
            // The 128-bit sum detects overflow, and the loop ends instead of wrapping around.
            const __int128 next = __int128(i) + iStep;
            if (next > std::numeric_limits<qint64>::max() || next < std::numeric_limits<qint64>::min())
                return Flow::Normal;
            i = qint64(next);
        } else {
            // Float steps accumulate, so rounding decides whether the last value lands exactly on
            // "to".
            x += fStep;
        }
    }
}

Flow SwitchStmt::Exec(Context &ctx)
{
    TScriptValue ss;
    const TScriptValue sel = Selector->Get(ctx, ss);
    const Variant &s = Plain(sel);
    // Runs from the first matching label's statement, or Default when none matches (none when -1),
    // through to the end, passing later labels until a break.
    int start = Default;
    for (Label &l : Labels) {
        TScriptValue vs;
        if (VarSameValue(s, Plain(l.Value->Get(ctx, vs)))) {
            start = l.Target;
            break;
        }
    }
    if (start < 0)
        return Flow::Normal;
    for (size_t i = size_t(start); i < Body.size(); ++i) {
        Flow f = Body[i]->Run(ctx);
        if (f == Flow::Break)
            return Flow::Normal;
        // Break is consumed here; other non-Normal flows propagate.
        if (f != Flow::Normal)
            return f;
    }
    return Flow::Normal;
}

Flow ReturnStmt::Exec(Context &ctx)
{
    if (Value) {
        TScriptValue v;
        Value->Eval(ctx, v);
        // The value goes into Slot of the current frame before the Exit flow ends the procedure.
        ctx.Slots[Slot] = std::move(v);
    }
    return Flow::Exit;
}

Flow WhileStmt::Exec(Context &ctx)
{
    for (;;) {
        // A step is spent before each condition test, so a loop that stops at once still costs
        // one. A missing Cond loops until break, exit or the budget runs out, and Update runs
        // after each body that did not break or exit.
        if (--ctx.StepsLeft < 0)
            throw BudgetExceeded();
        TScriptValue c;
        if (Cond && !Truth(Cond->Get(ctx, c)))
            return Flow::Normal;
        Flow f = Body->Run(ctx);
        if (f == Flow::Break)
            return Flow::Normal;
        if (f == Flow::Exit)
            return f;
        if (Update)
            Update->Run(ctx);
    }
}

Flow RepeatStmt::Exec(Context &ctx)
{
    for (;;) {
        // The body runs at least once, and the loop ends when the condition becomes true.
        if (--ctx.StepsLeft < 0)
            throw BudgetExceeded();
        Flow f = Body->Run(ctx);
        if (f == Flow::Break)
            return Flow::Normal;
        if (f == Flow::Exit)
            return f;
        TScriptValue c;
        if (Truth(Cond->Get(ctx, c)))
            return Flow::Normal;
    }
}

Flow TryExceptStmt::Exec(Context &ctx)
{
    try {
        return Body->Run(ctx);
    } catch (const Exception &e) {
        // Handled: the next error records its own position.
        ctx.PosSet = false;
        if (Message)
            *Message->Ref(ctx) = TScriptValue(Variant(e.Message));
        // The handled exception becomes ctx.Current for a bare raise inside the handler; Restore
        // puts the outer one back however the handler ends.
        std::exception_ptr outer = std::exchange(ctx.Current, std::current_exception());
        struct Restore {
            Context &c;
            std::exception_ptr e;
            ~Restore() { c.Current = std::move(e); }
        } restore{ctx, std::move(outer)};
        return Handler->Run(ctx);
    }
}

Flow TryFinallyStmt::Exec(Context &ctx)
{
    Flow f;
    try {
        f = Body->Run(ctx);
    } catch (...) {
        // The finally block also runs on failure, and then the original exception is rethrown.
        Finally->Run(ctx);
        throw;
    }
    Flow g = Finally->Run(ctx);
    // A non-Normal flow from the finally block, such as Exit, overrides the body's.
    return g != Flow::Normal ? g : f;
}

Flow RaiseStmt::Exec(Context &ctx)
{
    if (!Value) {
        // A bare raise rethrows the exception being handled and fails outside a handler.
        if (!ctx.Current)
            Fail(QStringLiteral("There is no exception to raise again"));
        std::rethrow_exception(ctx.Current);
    }
    TScriptValue v;
    Value->Eval(ctx, v);
    Mark(ctx);
    // A plain value becomes the message and anything else the text "Exception"; the position is
    // that of the raise statement.
    throw EScriptError(v.IsVariant() ? VarToStr(v.V) : QStringLiteral("Exception"), Line, Column);
}

// --- calls ---

Frame::Frame(const TScriptProcedure &proc)
    : FCount(proc.SlotCount), FInline(proc.SlotCount <= InlineSlots && proc.RefCount <= InlineRefs)
{
    // Small frames are built by placement new in the inline buffers, and larger ones in heap
    // arrays.
    if (FInline) {
        Slots = reinterpret_cast<TScriptValue *>(FSlotBuf);
        for (int i = 0; i < FCount; ++i)
            new (&Slots[i]) TScriptValue(proc.SlotInit[i]);
        Refs = FRefBuf;
    } else {
        // max(..., 1) keeps each allocation non-empty when a count is zero.
        FHeapSlots.reset(new TScriptValue[std::max(FCount, 1)]);
        FHeapRefs.reset(new TScriptValue *[std::max(proc.RefCount, 1)]);
        Slots = FHeapSlots.get();
        Refs = FHeapRefs.get();
        for (int i = 0; i < FCount; ++i)
            Slots[i] = proc.SlotInit[i];
    }
}

Frame::~Frame()
{
    // Only inline slots need explicit destruction, since they were built by placement new; the
    // unique_ptrs free the heap arrays.
    if (FInline)
        for (int i = 0; i < FCount; ++i)
            Slots[i].~TScriptValue();
}

void RunProcedure(Context &ctx, const TScriptProcedure &proc, Frame &frame)
{
    // The depth is checked before the call is entered, so the deepest allowed call still runs.
    if (ctx.Depth >= MaxCallDepth)
        Fail(QStringLiteral("Too many nested calls (stack overflow) in '%1'").arg(proc.Name));
    // The guard restores the caller's slots, references and depth however the body ends,
    // exceptions included.
    struct Guard {
        Context &c;
        TScriptValue *savedSlots;
        TScriptValue **savedRefs;
        ~Guard()
        {
            c.Slots = savedSlots;
            c.Refs = savedRefs;
            --c.Depth;
        }
    } guard{ctx, ctx.Slots, ctx.Refs};
    ++ctx.Depth;
    ctx.Slots = frame.Slots;
    ctx.Refs = frame.Refs;
    // The body's Flow is discarded, so Exit stops at the procedure boundary.
    proc.Body->Run(ctx);
}

} // namespace ScriptRt
