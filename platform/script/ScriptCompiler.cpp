/*
 * Compiles a parsed script tree (ScriptAst) into runtime node trees (ScriptRt) owned by a TScript,
 * resolving every name at compile time to a local slot, a by-reference slot, a global address, a
 * constant value, a procedure or a builtin. Compile works in a fixed order: script constants, then
 * global variables set to type defaults, then procedure signatures, then global initialisers, then
 * procedure bodies, then the main block. FScope points at the scope of the procedure being
 * compiled, and Lookup searches it before the script's own tables and those of parent scripts.
 * Constant expressions go through Evaluate, which compiles them with FConstOnly set and runs them
 * once under step and memory limits. Every error is thrown as EScriptError carrying the offending
 * node's line and column.
 */
#include "platform/script/ScriptCompiler.h"

#include "platform/script/ScriptError.h"

using namespace ScriptAst;
namespace Rt = ScriptRt;

// FImpl is the script's own implementation object, so compiling fills the script's tables in
// place.
TScriptCompiler::TScriptCompiler(TScript &script) : FScript(script), FImpl(*script.d) {}

// Throws and never returns; functions that end in a Fail or FailUndeclared call rely on this and
// need no return statement after it.
void TScriptCompiler::Fail(const QString &message, const Node &at)
{
    throw EScriptError(message, at.Line, at.Column);
}

// Besides the formatted message, the bare name goes into Undeclared so that a catcher can tell
// which identifier was missing.
void TScriptCompiler::FailUndeclared(const QString &name, const Node &at)
{
    EScriptError error(QStringLiteral("Undeclared identifier: '%1'").arg(name), at.Line, at.Column);
    error.Undeclared = name;
    throw error;
}

// Creates a runtime node of type T stamped with n's source position, so errors raised by that node
// point back into the source text.
template <class T> static std::unique_ptr<T> At(const Node &n)
{
    auto p = std::make_unique<T>();
    p->Line = n.Line;
    p->Column = n.Column;
    return p;
}

// Picks the narrowest integer Variant: 5 becomes an int, 3000000000 exceeds INT32_MAX and becomes
// a qlonglong.
static Variant IntLiteral(qint64 i)
{
    if (i >= INT32_MIN && i <= INT32_MAX)
        return Variant(int(i));
    return Variant(qlonglong(i));
}

// --- names ---

bool TScriptCompiler::LookupIn(const TScriptImpl &d, const QString &lower, Symbol &out)
{
    // Searches one script's own tables in a fixed order (global variables, script constants,
    // procedures), and the first hit wins. A global's Address points into the Globals array
    // allocated in Compile.
    if (auto it = d.GlobalByName.constFind(lower); it != d.GlobalByName.constEnd()) {
        out.SymKind = Symbol::Global;
        out.Address = d.Globals.get() + it.value();
        return true;
    }
    if (auto it = d.ScriptConsts.constFind(lower); it != d.ScriptConsts.constEnd()) {
        out.SymKind = Symbol::Const;
        out.Value = it.value();
        return true;
    }
    if (auto it = d.ProcByName.constFind(lower); it != d.ProcByName.constEnd()) {
        out.SymKind = Symbol::Proc;
        out.Procedure = it.value();
        return true;
    }
    return false;
}

// Tries, in order: the current procedure scope, this script's tables, each parent script's tables,
// VarByName and then Consts up the parent chain, the four literal words, library constants,
// builtin functions, and finally the word exception. If nothing matches, s comes back with its
// default kind, which callers treat as Symbol::None.
TScriptCompiler::Symbol TScriptCompiler::Lookup(const QString &lower) const
{
    Symbol s;
    // Local names are searched first, so a local or parameter hides a global, constant or builtin
    // of the same name.
    if (FScope) {
        auto it = FScope->Names.constFind(lower);
        if (it != FScope->Names.constEnd())
            return it.value();
    }
    if (LookupIn(FImpl, lower, s))
        return s;
    for (TScript *p = FImpl.Parent; p; p = p->d->Parent)
        if (LookupIn(*p->d, lower, s))
            return s;
    // Walks from this script up through its parents. A VarByName hit is returned as a Global whose
    // address is the variable's Value field.
    for (const TScriptImpl *r = &FImpl; r; r = r->Parent ? r->Parent->d.get() : nullptr) {
        if (auto it = r->VarByName.constFind(lower); it != r->VarByName.constEnd()) {
            s.SymKind = Symbol::Global;
            s.Address = &it.value()->Value;
            return s;
        }
    }
    for (const TScriptImpl *r = &FImpl; r; r = r->Parent ? r->Parent->d.get() : nullptr) {
        if (auto it = r->Consts.constFind(lower); it != r->Consts.constEnd()) {
            s.SymKind = Symbol::Const;
            s.Value = it.value();
            return s;
        }
    }
    // Kind codes: 0 gives true, 1 false, 2 Null, and 3 a default Variant, which stands for
    // unassigned.
    static const struct { const char *name; int kind; } words[] = {
        {"true", 0}, {"false", 1}, {"null", 2}, {"unassigned", 3}};
    for (auto w : words) {
        if (lower == QLatin1String(w.name)) {
            s.SymKind = Symbol::Const;
            s.Value = w.kind == 0 ? Variant(true) : w.kind == 1 ? Variant(false)
                    : w.kind == 2 ? Variant::Null() : Variant();
            return s;
        }
    }
    if (Variant v; FindScriptLibraryConstant(lower, v)) {
        s.SymKind = Symbol::Const;
        s.Value = v;
        return s;
    }
    if (const TScriptFunctionInfo *f = FindScriptFunction(lower)) {
        s.SymKind = Symbol::Builtin;
        s.Function = f;
        return s;
    }
    // Reached only after every other table missed, so any other symbol named exception hides the
    // exception class.
    if (lower == QLatin1String("exception"))
        s.SymKind = Symbol::ExceptionClass;
    return s;
}

// Maps a type name, case-insensitively, to the value a variable of that type starts with. For
// example, "Cardinal" gives 0, "Single" gives 0.0, "Char" gives an empty string, and "array of
// integer" gives an empty TScriptValue. A known script class gives a null object tagged with that
// class, and an enum declared in this script or any parent gives 0. Any other name fails.
TScriptValue TScriptCompiler::DefaultFor(const QString &typeName, const Node &at) const
{
    QString t = typeName.toLower();
    // Pascal, C and Basic spellings of the same few types.
    if (t.isEmpty() || t == QLatin1String("variant") || t == QLatin1String("olevariant")
        || t == QLatin1String("pointer") || t == QLatin1String("object") || t.startsWith(QLatin1String("array of")))
        return TScriptValue();
    static const char *const ints[] = {"integer", "int64", "longint", "cardinal", "longword", "smallint",
                                       "shortint", "byte", "word", "int", "long", "short"};
    for (const char *i : ints)
        if (t == QLatin1String(i))
            return TScriptValue(Variant(0));
    static const char *const floats[] = {"double", "extended", "real", "single", "currency", "float"};
    for (const char *f : floats)
        if (t == QLatin1String(f))
            return TScriptValue(Variant(0.0));
    if (t == QLatin1String("string") || t == QLatin1String("widestring")
        || t == QLatin1String("ansistring") || t == QLatin1String("char"))
        return TScriptValue(Variant(QString()));
    if (t == QLatin1String("boolean") || t == QLatin1String("bool"))
        return TScriptValue(Variant(false));
    if (t == QLatin1String("tdatetime") || t == QLatin1String("tdate") || t == QLatin1String("ttime")
        || t == QLatin1String("date"))
        return TScriptValue(Variant::FromDateTime(0));
    if (const TScriptClass *c = FScript.FindClass(typeName))
        return TScriptValue::Object(nullptr, c);
    for (const TScriptImpl *r = &FImpl; r; r = r->Parent ? r->Parent->d.get() : nullptr)
        for (const TScriptImpl::EnumType &e : r->Enums)
            if (e.Name.compare(typeName, Qt::CaseInsensitive) == 0)
                return TScriptValue(Variant(0));
    Fail(QStringLiteral("Undeclared type: '%1'").arg(typeName), at);
}

// Constant expressions are compiled and run once, here.
TScriptValue TScriptCompiler::Evaluate(const Expr &e)
{
    // The guard puts back the previous FConstOnly on every exit, exceptions included, so a failed
    // constant does not leave later compilation in constant-only mode.
    struct ConstOnly {
        bool &flag;
        bool saved;
        ~ConstOnly() { flag = saved; }
    } guard{FConstOnly, FConstOnly};
    FConstOnly = true;
    Rt::ExprPtr node = CompileExpr(e);
    Rt::Context ctx;
    // Caps the single run at one million steps and at the script's memory and text limits, so
    // evaluating one constant is bounded.
    ctx.StepsLeft = 1'000'000;
    ctx.BytesLeft = FImpl.MemoryBudget;
    ctx.MaxText = FImpl.MaxTextLength;
    TScriptValue v;
    try {
        Rt::ActiveContext active(ctx);
        node->Eval(ctx, v);
    } catch (const EScriptError &) {
        throw;
    } catch (const Exception &ex) {
        Fail(ex.Message, e);
    } catch (const Rt::MemoryExceeded &) {
        Fail(QStringLiteral("The constant is too large"), e);
    }
    return v;
}

// --- program ---

void TScriptCompiler::Compile(const Program &program)
{
    // These parser options are read later by IndexesVariable, CompileCall, CompileAssign and
    // CompileRefArgument.
    FParensIndex = program.ParensIndex;
    FValuesToRefParams = program.ValuesToRefParams;
    // Globals first, so that procedures anywhere in the text can use them.
    for (const ConstDecl &c : program.Consts) {
        QString lower = c.Name.toLower();
        if (FImpl.ScriptConsts.contains(lower))
            Fail(QStringLiteral("Identifier redeclared: '%1'").arg(c.Name), c);
        FImpl.ScriptConsts.insert(lower, Evaluate(*c.Value));
    }
    FImpl.GlobalCount = int(program.Vars.size());
    // Allocates at least one element, so Globals is never a zero-length array, even for a script
    // with no variables.
    FImpl.Globals.reset(new TScriptValue[std::max(FImpl.GlobalCount, 1)]);
    for (int i = 0; i < FImpl.GlobalCount; ++i) {
        const VarDecl &v = program.Vars[i];
        QString lower = v.Name.toLower();
        // A variable may not reuse a constant's or an earlier variable's name. Procedures are
        // declared later and are checked against both in DeclareProc.
        if (FImpl.GlobalByName.contains(lower) || FImpl.ScriptConsts.contains(lower))
            Fail(QStringLiteral("Identifier redeclared: '%1'").arg(v.Name), v);
        FImpl.Globals[i] = DefaultFor(v.TypeName, v);
        FImpl.GlobalByName.insert(lower, i);
    }
    // All signatures are declared before any body is compiled, so a body can call a procedure that
    // appears later in the text.
    for (const ProcDecl &p : program.Procs)
        DeclareProc(p);
    // Initialisers run after all names are declared. Because they are constant-only, referring to
    // a procedure or another variable fails with "Constant expression expected" rather than with
    // an undeclared identifier.
    for (int i = 0; i < FImpl.GlobalCount; ++i)
        if (program.Vars[i].Init)
            FImpl.Globals[i] = Evaluate(*program.Vars[i].Init);
    // FImpl.Procs[i] matches program.Procs[i] because DeclareProc appends in the same order and
    // throws instead of skipping.
    for (size_t i = 0; i < program.Procs.size(); ++i)
        CompileProc(program.Procs[i], *FImpl.Procs[i]);
    if (program.Main) {
        // Checked like a procedure of its own, so that its locals have slots.
        FImpl.MainProc = std::make_unique<TScriptProcedure>();
        FImpl.MainProc->Owner = &FScript;
        Scope scope;
        scope.Proc = FImpl.MainProc.get();
        FScope = &scope;
        // Resets the loop and switch depths so that the break and continue checks start from zero.
        FLoopDepth = FSwitchDepth = 0;
        FImpl.Kept.push_back(CompileStmt(*program.Main));
        FScope = nullptr;
    }
}

// Builds a procedure record from the signature alone. The body is compiled later by CompileProc,
// once every procedure name is known.
void TScriptCompiler::DeclareProc(const ProcDecl &decl)
{
    QString lower = decl.Name.toLower();
    if (FImpl.ProcByName.contains(lower) || FImpl.GlobalByName.contains(lower) || FImpl.ScriptConsts.contains(lower))
        Fail(QStringLiteral("Identifier redeclared: '%1'").arg(decl.Name), decl);
    auto proc = std::make_unique<TScriptProcedure>();
    proc->Name = decl.Name;
    proc->IsFunction = decl.IsFunction;
    proc->ResultType = decl.ResultType;
    proc->Line = decl.Line;
    proc->Column = decl.Column;
    proc->Owner = &FScript;
    proc->WriteBackParams = decl.WriteBackParams;
    for (const ScriptAst::Param &p : decl.Params) {
        TScriptProcedure::Param q;
        q.Name = p.Name;
        q.TypeName = p.TypeName;
        q.ByRef = p.ByRef;
        q.IsConst = p.IsConst;
        // By-value and by-reference parameters are numbered separately. For (a, var b, c), a gets
        // slot 0, b gets ref 0 and c gets slot 1.
        q.Index = p.ByRef ? proc->RefCount++ : proc->SlotCount++;
        // Only an explicit default sets HasDefault, and CompileCall accepts a missing argument
        // only when HasDefault is set. The type default filled in for other by-value parameters
        // serves only as the slot's starting value.
        if (p.Default) {
            q.HasDefault = true;
            q.Default = Evaluate(*p.Default);
        } else if (!p.ByRef) {
            q.Default = DefaultFor(p.TypeName, p);
        }
        proc->Params.push_back(std::move(q));
    }
    FImpl.ProcByName.insert(lower, proc.get());
    FImpl.Procs.push_back(std::move(proc));
}

void TScriptCompiler::CompileProc(const ProcDecl &decl, TScriptProcedure &proc)
{
    Scope scope;
    scope.Proc = &proc;
    // Rejects a name already visible in this scope, and records it as declared in the current
    // block, which CompileDeclare consults.
    auto declare = [&](const QString &name, const Symbol &s, const Node &at) {
        QString lower = name.toLower();
        if (scope.Names.contains(lower))
            Fail(QStringLiteral("Identifier redeclared: '%1'").arg(name), at);
        scope.Names.insert(lower, s);
        scope.BlockNames.insert(lower);
    };
    // At this point SlotCount counts only the by-value parameters, so those slots are sized first
    // and filled with their defaults.
    proc.SlotInit.assign(proc.SlotCount, TScriptValue());
    for (size_t i = 0; i < decl.Params.size(); ++i) {
        const TScriptProcedure::Param &p = proc.Params[i];
        Symbol s;
        s.SymKind = p.ByRef ? Symbol::Ref : Symbol::Slot;
        s.Index = p.Index;
        declare(p.Name, s, decl.Params[i]);
        if (!p.ByRef)
            proc.SlotInit[p.Index] = p.Default;
    }
    if (proc.IsFunction) {
        // The result slot follows the parameters. For function f(a, b), a and b take slots 0 and
        // 1, the result takes slot 2, and locals start at 3.
        proc.ResultSlot = proc.SlotCount++;
        proc.SlotInit.push_back(DefaultFor(proc.ResultType, decl));
        if (decl.ImplicitResult) {
            Symbol s;
            s.SymKind = Symbol::Slot;
            s.Index = proc.ResultSlot;
            // Declaring "Result" through declare makes a parameter of that name fail as a
            // redeclaration.
            declare(QStringLiteral("Result"), s, decl);
        }
        // Only assignment uses FunctionName, so that "F := x" writes the result slot. Reading F
        // still resolves through Lookup, to the procedure.
        if (decl.NameIsResult)
            scope.FunctionName = proc.Name.toLower();
    }
    // FScope is set before local constants are evaluated, so a local constant can refer to the
    // local constants declared before it.
    FScope = &scope;
    for (const ConstDecl &c : decl.Consts) {
        Symbol s;
        s.SymKind = Symbol::Const;
        s.Value = Evaluate(*c.Value);
        declare(c.Name, s, c);
    }
    std::vector<std::pair<int, const VarDecl *>> inits;
    for (const VarDecl &v : decl.Vars) {
        Symbol s;
        s.SymKind = Symbol::Slot;
        s.Index = proc.SlotCount++;
        proc.SlotInit.push_back(DefaultFor(v.TypeName, v));
        declare(v.Name, s, v);
        if (v.Init)
            inits.push_back({s.Index, &v});
    }
    // Initialised locals take their constant value at every call.
    for (auto &[slot, v] : inits)
        proc.SlotInit[slot] = Evaluate(*v->Init);
    FLoopDepth = FSwitchDepth = 0;
    proc.Body = CompileStmt(*decl.Body);
    FScope = nullptr;
}

// Appends a starting value and returns the new slot's index. Slots are only ever added, never
// reused. An active scope is required.
int TScriptCompiler::NewSlot(const TScriptValue &init)
{
    Q_ASSERT(FScope);
    FScope->Proc->SlotInit.push_back(init);
    return FScope->Proc->SlotCount++;
}

// Only when parentheses mean indexing: "x(...)" counts as an index when x names a local, a
// by-reference parameter or a global. For example, arr(2) with arr a local is an index, while f(2)
// with f a procedure is a call.
bool TScriptCompiler::IndexesVariable(const Expr &e) const
{
    if (!FParensIndex || e.Kind != ExprKind::Call || e.Object->Kind != ExprKind::Name)
        return false;
    const Symbol::Kind k = Lookup(e.Object->Name.toLower()).SymKind;
    return k == Symbol::Slot || k == Symbol::Ref || k == Symbol::Global;
}

// --- expressions ---

Rt::ExprPtr TScriptCompiler::CompileExpr(const Expr &e)
{
    switch (e.Kind) {
    case ExprKind::Literal: {
        auto c = At<Rt::ConstExpr>(e);
        switch (e.Literal) {
        case LiteralKind::Integer: c->Value = IntLiteral(e.IntValue); break;
        case LiteralKind::Float: c->Value = Variant(e.FloatValue); break;
        case LiteralKind::String: c->Value = Variant(e.Name); break;
        case LiteralKind::True: c->Value = Variant(true); break;
        case LiteralKind::False: c->Value = Variant(false); break;
        case LiteralKind::Null: c->Value = Variant::Null(); break;
        case LiteralKind::Unassigned: c->Value = Variant(); break;
        case LiteralKind::Nil: c->Value = TScriptValue::Nil(); break;
        }
        return c;
    }
    case ExprKind::Name:
        return CompileName(e);
    case ExprKind::Member:
        // Exception may appear only as Exception.Create(message), so a bare member access such as
        // Exception.Foo is rejected here.
        if (e.Object->Kind == ExprKind::Name && Lookup(e.Object->Name.toLower()).SymKind == Symbol::ExceptionClass)
            Fail(QStringLiteral("Exception.%1 needs a message").arg(e.Name), e);
        return CompileMember(e, nullptr, false, false);
    case ExprKind::Call:
        // "x()" on a variable reads x itself. Non-variables go to CompileCall, and a variable with
        // arguments falls through to the indexing code.
        if (IndexesVariable(e) && e.Args.empty())
            return CompileName(*e.Object);
        if (!IndexesVariable(e))
            return CompileCall(*e.Object, e.Args, e);
        [[fallthrough]];
    case ExprKind::Index:
        // obj.P(i) and obj.P[i] become an indexed member access rather than a plain index on a
        // value.
        if (e.Object->Kind == ExprKind::Member)
            return CompileMember(*e.Object, &e.Args, true, false);
        {
            if (e.Args.size() > 4)
                Fail(QStringLiteral("Too many indexes"), e);
            auto x = At<Rt::IndexExpr>(e);
            x->Object = CompileExpr(*e.Object);
            for (const ExprPtr &a : e.Args)
                x->Args.push_back(CompileExpr(*a));
            return x;
        }
    case ExprKind::Unary: {
        auto u = At<Rt::UnaryExpr>(e);
        u->Oper = int(e.Oper);
        u->Operand = CompileExpr(*e.Args[0]);
        return u;
    }
    case ExprKind::Binary: {
        // IsAnd is set for both forms of and. Boolean is set only for the CondAnd and CondOr
        // forms.
        if (e.Oper == Op::And || e.Oper == Op::Or || e.Oper == Op::CondAnd || e.Oper == Op::CondOr) {
            auto l = At<Rt::LogicExpr>(e);
            l->IsAnd = e.Oper == Op::And || e.Oper == Op::CondAnd;
            l->Boolean = e.Oper == Op::CondAnd || e.Oper == Op::CondOr;
            l->Left = CompileExpr(*e.Args[0]);
            l->Right = CompileExpr(*e.Args[1]);
            return l;
        }
        if (e.Oper == Op::Is || e.Oper == Op::As)
            return CompileClassTest(e);
        auto b = At<Rt::BinaryExpr>(e);
        b->Oper = int(e.Oper);
        b->Left = CompileExpr(*e.Args[0]);
        b->Right = CompileExpr(*e.Args[1]);
        return b;
    }
    case ExprKind::Array: {
        auto a = At<Rt::ArrayExpr>(e);
        for (const ExprPtr &x : e.Args)
            a->Items.push_back(CompileExpr(*x));
        return a;
    }
    }
    // Reached only if the expression kind matched no case above.
    Fail(QStringLiteral("Bad expression"), e);
}

Rt::ExprPtr TScriptCompiler::CompileName(const Expr &e)
{
    Symbol s = Lookup(e.Name.toLower());
    // Constant mode rejects variables and procedures but accepts constants and builtins, so a
    // constant may be computed with a library function.
    if (FConstOnly && (s.SymKind == Symbol::Slot || s.SymKind == Symbol::Ref
                       || s.SymKind == Symbol::Global || s.SymKind == Symbol::Proc))
        Fail(QStringLiteral("Constant expression expected"), e);
    switch (s.SymKind) {
    case Symbol::Slot: {
        auto x = At<Rt::LocalExpr>(e);
        x->Index = s.Index;
        return x;
    }
    case Symbol::Ref: {
        auto x = At<Rt::RefExpr>(e);
        x->Index = s.Index;
        return x;
    }
    case Symbol::Global: {
        auto x = At<Rt::GlobalExpr>(e);
        x->Address = s.Address;
        return x;
    }
    case Symbol::Const: {
        auto x = At<Rt::ConstExpr>(e);
        x->Value = s.Value;
        return x;
    }
    case Symbol::Proc:
    case Symbol::Builtin:
        // A bare procedure or builtin name is compiled as a call with no arguments.
        return CompileCall(e, {}, e);
    case Symbol::ExceptionClass:
        Fail(QStringLiteral("Exception needs .Create(message)"), e);
    case Symbol::None:
        break;
    }
    FailUndeclared(e.Name, e);
}

Rt::ExprPtr TScriptCompiler::CompileCall(const Expr &callee, const std::vector<ExprPtr> &args, const Node &at)
{
    if (callee.Kind == ExprKind::Member) {
        if (callee.Object->Kind == ExprKind::Name
            && Lookup(callee.Object->Name.toLower()).SymKind == Symbol::ExceptionClass) {
            if (callee.Name.compare(QLatin1String("Create"), Qt::CaseInsensitive) != 0 || args.size() != 1)
                Fail(QStringLiteral("Use Exception.Create(message)"), callee);
            auto x = At<Rt::ExceptionCreateExpr>(at);
            x->Message = CompileExpr(*args[0]);
            return x;
        }
        // Called is set only when parentheses do not mean indexing, and then a member with
        // arguments is an invocation.
        return CompileMember(callee, &args, false, !FParensIndex);
    }
    if (callee.Kind != ExprKind::Name)
        Fail(QStringLiteral("Procedure or function expected"), callee);
    Symbol s = Lookup(callee.Name.toLower());
    if (FConstOnly && s.SymKind == Symbol::Proc)
        Fail(QStringLiteral("Constant expression expected"), callee);
    if (s.SymKind == Symbol::Proc) {
        const TScriptProcedure &p = *s.Procedure;
        // Arguments are matched by position. For p(a, b = 1), one or two arguments are accepted;
        // three fail, and so does zero. Omitted trailing arguments are not compiled into the call
        // node.
        if (args.size() > p.Params.size())
            Fail(QStringLiteral("Too many actual parameters for '%1'").arg(p.Name), at);
        for (size_t i = args.size(); i < p.Params.size(); ++i)
            if (!p.Params[i].HasDefault)
                Fail(QStringLiteral("Not enough actual parameters for '%1'").arg(p.Name), at);
        auto x = At<Rt::CallExpr>(at);
        x->Proc = &p;
        for (size_t i = 0; i < args.size(); ++i) {
            // A var parameter needs an argument that can be referenced, which CompileRefArgument
            // decides.
            if (p.Params[i].ByRef)
                x->Args.push_back(CompileRefArgument(*args[i]));
            else
                x->Args.push_back(CompileExpr(*args[i]));
        }
        return x;
    }
    if (s.SymKind == Symbol::Builtin) {
        const TScriptFunctionInfo &f = *s.Function;
        if (int(args.size()) < f.MinArgs)
            Fail(QStringLiteral("Not enough actual parameters for '%1'").arg(QLatin1String(f.Name)), at);
        if (int(args.size()) > f.MaxArgs)
            Fail(QStringLiteral("Too many actual parameters for '%1'").arg(QLatin1String(f.Name)), at);
        auto x = At<Rt::BuiltinExpr>(at);
        x->Info = &f;
        for (size_t i = 0; i < args.size(); ++i) {
            // Bit i of RefMask marks argument i as a var argument. A mask of 2, for example,
            // requires a variable as the second argument.
            if (f.RefMask & (1u << i))
                x->Args.push_back(CompileVariable(*args[i], "var parameter"));
            else
                x->Args.push_back(CompileExpr(*args[i]));
        }
        return x;
    }
    // An unknown name that matches a script class is a typecast such as TForm(x). Otherwise it is
    // undeclared.
    if (s.SymKind == Symbol::None) {
        if (const TScriptClass *cls = FScript.FindClass(callee.Name))
            return CompileTypecast(*cls, args, at);
        FailUndeclared(callee.Name, callee);
    }
    // Reached for constants, variables and the exception class when they are used as a call.
    Fail(QStringLiteral("'%1' is not a procedure or function").arg(callee.Name), callee);
}

Rt::ExprPtr TScriptCompiler::CompileClassTest(const Expr &e)
{
    const Expr &type = *e.Args[1];
    // The right operand must be a plain class name. A member, call or unknown name fails.
    const TScriptClass *cls = type.Kind == ExprKind::Name ? FScript.FindClass(type.Name) : nullptr;
    if (!cls)
        Fail(QStringLiteral("Class type expected after '%1'").arg(e.Oper == Op::Is ? QLatin1String("is")
                                                                                    : QLatin1String("as")),
             type);
    auto x = At<Rt::TypecastExpr>(e);
    x->Class = cls;
    // One node type serves both operators: Test is true for is and false for as.
    x->Test = e.Oper == Op::Is;
    x->Operand = CompileExpr(*e.Args[0]);
    return x;
}

Rt::ExprPtr TScriptCompiler::CompileTypecast(const TScriptClass &cls, const std::vector<ExprPtr> &args,
                                             const Node &at)
{
    // A typecast needs exactly one value; TForm() and TForm(a, b) both fail.
    if (args.size() != 1)
        Fail(QStringLiteral("A typecast to %1 takes one value").arg(cls.Name()), at);
    auto x = At<Rt::TypecastExpr>(at);
    x->Class = &cls;
    x->Operand = CompileExpr(*args[0]);
    return x;
}

std::unique_ptr<Rt::MemberExpr> TScriptCompiler::CompileMember(const Expr &member, const std::vector<ExprPtr> *args,
                                                               bool indexed, bool called)
{
    // Allows up to eight arguments here. Callers that use these as indexes check a limit of four
    // themselves.
    size_t n = args ? args->size() : 0;
    if (n > 8)
        Fail(QStringLiteral("Too many arguments"), member);
    auto x = At<Rt::MemberExpr>(member);
    x->Object = CompileExpr(*member.Object);
    x->Name = member.Name;
    // Keeps both the name as written and its lowercase form on the node.
    x->Lower = member.Name.toLower();
    x->Indexed = indexed;
    x->Called = called;
    for (size_t i = 0; i < n; ++i)
        x->Args.push_back(CompileExpr(*(*args)[i]));
    return x;
}

Rt::ExprPtr TScriptCompiler::CompileRefArgument(const Expr &e)
{
    // If values may not be passed to reference parameters, only a variable is accepted.
    if (!FValuesToRefParams)
        return CompileVariable(e, "var parameter");
    // Variables are passed by reference as usual. Any other expression, such as f(x + 1), is
    // computed into a fresh hidden slot wrapped in a TempRefExpr.
    if (e.Kind == ExprKind::Name) {
        const Symbol::Kind k = Lookup(e.Name.toLower()).SymKind;
        if (k == Symbol::Slot || k == Symbol::Ref || k == Symbol::Global)
            return CompileName(e);
    }
    auto t = At<Rt::TempRefExpr>(e);
    t->Value = CompileExpr(e);
    t->Index = NewSlot(TScriptValue());
    return t;
}

Rt::ExprPtr TScriptCompiler::CompileVariable(const Expr &e, const char *what)
{
    // Accepts only a local, a by-reference parameter or a global name. An unknown name gets the
    // undeclared error; a constant, member or expression gets the "Variable required" error naming
    // the context given in what.
    if (e.Kind == ExprKind::Name) {
        QString lower = e.Name.toLower();
        Symbol s = Lookup(lower);
        if (s.SymKind == Symbol::Slot || s.SymKind == Symbol::Ref || s.SymKind == Symbol::Global)
            return CompileName(e);
        if (s.SymKind == Symbol::None)
            FailUndeclared(e.Name, e);
    }
    Fail(QStringLiteral("Variable required for the %1").arg(QLatin1String(what)), e);
}

// --- statements ---

Rt::StmtPtr TScriptCompiler::CompileList(const std::vector<StmtPtr> &list, const Node &at)
{
    // A single statement is returned unwrapped. An empty list or a longer one becomes a block, so
    // an empty list yields an empty block.
    if (list.size() == 1)
        return CompileStmt(*list[0]);
    auto b = At<Rt::BlockStmt>(at);
    for (const StmtPtr &s : list)
        b->Body.push_back(CompileStmt(*s));
    return b;
}

Rt::StmtPtr TScriptCompiler::CompileAssign(const Stmt &s)
{
    const Expr &t = *s.Target;
    if (t.Kind == ExprKind::Name) {
        QString lower = t.Name.toLower();
        Symbol sym = Lookup(lower);
        // Inside function F, "F := x" sets its result.
        if (FScope && !FScope->FunctionName.isEmpty() && lower == FScope->FunctionName) {
            sym.SymKind = Symbol::Slot;
            sym.Index = FScope->Proc->ResultSlot;
        }
        auto a = At<Rt::AssignStmt>(s);
        // Only locals, by-reference parameters, globals and the function's own name can be
        // assigned. Constants, procedures and builtins fall to the default case.
        switch (sym.SymKind) {
        case Symbol::Slot: {
            auto x = At<Rt::LocalExpr>(t);
            x->Index = sym.Index;
            a->Target = std::move(x);
            break;
        }
        case Symbol::Ref: {
            auto x = At<Rt::RefExpr>(t);
            x->Index = sym.Index;
            a->Target = std::move(x);
            break;
        }
        case Symbol::Global: {
            auto x = At<Rt::GlobalExpr>(t);
            x->Address = sym.Address;
            a->Target = std::move(x);
            break;
        }
        case Symbol::None:
            // FailUndeclared throws, so control never falls into the default case.
            FailUndeclared(t.Name, t);
        default:
            Fail(QStringLiteral("Left side cannot be assigned to"), t);
        }
        a->Value = CompileExpr(*s.Value);
        return a;
    }
    // Basic writes "X(i) = v" and "obj.P(i) = v" for indexed targets.
    const bool indexLike = t.Kind == ExprKind::Index
                        || (FParensIndex && t.Kind == ExprKind::Call
                            && (t.Object->Kind == ExprKind::Member || IndexesVariable(t)));
    // Handles obj.P := v and obj.P(i) := v or obj.P[i] := v. The four-index limit is checked after
    // CompileMember, which allows up to eight.
    if (t.Kind == ExprKind::Member || (indexLike && t.Object->Kind == ExprKind::Member)) {
        auto a = At<Rt::SetMemberStmt>(s);
        if (t.Kind == ExprKind::Member)
            a->Target = CompileMember(t, nullptr, false, false);
        else
            a->Target = CompileMember(*t.Object, &t.Args, true, false);
        if (a->Target->Args.size() > 4)
            Fail(QStringLiteral("Too many indexes"), t);
        a->Value = CompileExpr(*s.Value);
        return a;
    }
    // Handles indexed variables such as a[i, j] := v, or a(i, j) = v when parentheses mean
    // indexing.
    if (indexLike) {
        if (t.Args.size() > 4)
            Fail(QStringLiteral("Too many indexes"), t);
        auto a = At<Rt::SetIndexStmt>(s);
        a->Target = At<Rt::IndexExpr>(t);
        a->Target->Object = CompileExpr(*t.Object);
        for (const ExprPtr &x : t.Args)
            a->Target->Args.push_back(CompileExpr(*x));
        a->Value = CompileExpr(*s.Value);
        return a;
    }
    Fail(QStringLiteral("Left side cannot be assigned to"), t);
}

Rt::StmtPtr TScriptCompiler::CompileStmt(const Stmt &s)
{
    switch (s.Kind) {
    case StmtKind::Empty:
        // An empty statement compiles to an empty block.
        return At<Rt::BlockStmt>(s);
    case StmtKind::Block:
        return CompileBlock(s);
    case StmtKind::Declare:
        return CompileDeclare(s);
    case StmtKind::Loop:
        return CompileLoop(s);
    case StmtKind::Switch:
        return CompileSwitch(s);
    case StmtKind::Return:
        return CompileReturn(s);
    case StmtKind::Assign:
        return CompileAssign(s);
    case StmtKind::Call: {
        auto x = At<Rt::ExprStmt>(s);
        x->Value = CompileExpr(*s.Value);
        return x;
    }
    case StmtKind::If: {
        auto x = At<Rt::IfStmt>(s);
        x->Cond = CompileExpr(*s.Value);
        // Only the first element of Body and of Else is compiled.
        x->Then = CompileStmt(*s.Body[0]);
        if (!s.Else.empty())
            x->Else = CompileStmt(*s.Else[0]);
        return x;
    }
    case StmtKind::Case: {
        auto x = At<Rt::CaseStmt>(s);
        x->Selector = CompileExpr(*s.Value);
        for (const CaseBranch &b : s.Branches) {
            Rt::CaseStmt::Branch rb;
            for (const CaseLabel &l : b.Labels)
                rb.Labels.push_back({CompileExpr(*l.Low), l.High ? CompileExpr(*l.High) : nullptr});
            rb.Body = CompileStmt(*b.Body);
            x->Branches.push_back(std::move(rb));
        }
        if (!s.Else.empty())
            x->Else = CompileList(s.Else, s);
        return x;
    }
    case StmtKind::For: {
        auto x = At<Rt::ForStmt>(s);
        // The counter must be a variable; a constant or expression fails as the "loop counter".
        x->Var = CompileVariable(*s.Target, "loop counter");
        x->From = CompileExpr(*s.Value);
        x->To = CompileExpr(*s.Limit);
        if (s.Step)
            x->Step = CompileExpr(*s.Step);
        x->Downto = s.Downto;
        x->Body = CompileLoopBody(*s.Body[0]);
        return x;
    }
    case StmtKind::While: {
        auto x = At<Rt::WhileStmt>(s);
        x->Cond = CompileExpr(*s.Value);
        x->Body = CompileLoopBody(*s.Body[0]);
        return x;
    }
    case StmtKind::Repeat: {
        auto x = At<Rt::RepeatStmt>(s);
        // The repeat body counts as inside a loop. The until condition is compiled after the depth
        // is restored, outside it.
        ++FLoopDepth;
        x->Body = CompileList(s.Body, s);
        if (s.Body.empty())
            x->Body = At<Rt::BlockStmt>(s);
        --FLoopDepth;
        x->Cond = CompileExpr(*s.Value);
        return x;
    }
    case StmtKind::Exit:
    case StmtKind::Break:
    case StmtKind::Continue: {
        auto x = At<Rt::FlowStmt>(s);
        // Continue needs an enclosing loop, and break needs a loop or a switch. Exit is accepted
        // anywhere.
        if ((s.Kind == StmtKind::Continue && FLoopDepth == 0)
            || (s.Kind == StmtKind::Break && FLoopDepth == 0 && FSwitchDepth == 0))
            Fail(QStringLiteral("BREAK or CONTINUE outside of a loop"), s);
        x->Kind = s.Kind == StmtKind::Exit ? Rt::Flow::Exit
                  : s.Kind == StmtKind::Break ? Rt::Flow::Break : Rt::Flow::Continue;
        return x;
    }
    case StmtKind::TryExcept:
        return CompileTryExcept(s);
    case StmtKind::TryFinally: {
        auto x = At<Rt::TryFinallyStmt>(s);
        // An empty try or finally section becomes an empty block, so both nodes are always set.
        x->Body = s.Body.empty() ? At<Rt::BlockStmt>(s) : CompileList(s.Body, s);
        x->Finally = s.Else.empty() ? At<Rt::BlockStmt>(s) : CompileList(s.Else, s);
        return x;
    }
    case StmtKind::Raise: {
        auto x = At<Rt::RaiseStmt>(s);
        if (s.Value)
            x->Value = CompileExpr(*s.Value);
        return x;
    }
    }
    Fail(QStringLiteral("Bad statement"), s);
}

// Saves a copy of Names and moves BlockNames out, leaving the set empty for the nested block. The
// destructor restores both, so names declared inside the block disappear at its end. Slots it
// allocated stay in SlotInit, because slots are never freed.
TScriptCompiler::NestedNames::NestedNames(Scope &s)
    : scope(s), names(s.Names), block(std::exchange(s.BlockNames, {}))
{
}

TScriptCompiler::NestedNames::~NestedNames()
{
    scope.Names = std::move(names);
    scope.BlockNames = std::move(block);
}

Rt::StmtPtr TScriptCompiler::CompileBlock(const Stmt &s)
{
    auto b = At<Rt::BlockStmt>(s);
    // Only a scoped block inside an active procedure scope gets its own nested names; any other
    // block shares the enclosing scope.
    if (!s.BlockScope || !FScope) {
        for (const StmtPtr &x : s.Body)
            b->Body.push_back(CompileStmt(*x));
        return b;
    }
    NestedNames nested(*FScope);
    for (const StmtPtr &x : s.Body)
        b->Body.push_back(CompileStmt(*x));
    return b;
}

Rt::StmtPtr TScriptCompiler::CompileDeclare(const Stmt &s)
{
    // Uses FScope without checking it, so it needs a procedure or main-block scope.
    auto b = At<Rt::BlockStmt>(s);
    for (const VarDecl &v : s.Decls) {
        const QString lower = v.Name.toLower();
        const TScriptValue initial = DefaultFor(v.TypeName, v);
        Rt::ExprPtr init;
        if (v.Init) {
            init = CompileExpr(*v.Init);
        } else if (s.ResetEachTime) {
            auto c = At<Rt::ConstExpr>(v);
            c->Value = initial;
            init = std::move(c);
        }
        // Declared again in the same block: the same variable.
        Symbol sym = FScope->Names.value(lower);
        // The slot is reused only when the name was declared in this same block as a slot. For
        // example, a second "var x" in one block reuses x's slot, while x declared in an enclosing
        // block gets a fresh slot that shadows it.
        if (!FScope->BlockNames.contains(lower) || sym.SymKind != Symbol::Slot) {
            sym = Symbol();
            sym.SymKind = Symbol::Slot;
            sym.Index = NewSlot(initial);
        }
        FScope->Names.insert(lower, sym);
        FScope->BlockNames.insert(lower);
        if (init) {
            auto a = At<Rt::AssignStmt>(v);
            auto target = At<Rt::LocalExpr>(v);
            target->Index = sym.Index;
            a->Target = std::move(target);
            a->Value = std::move(init);
            b->Body.push_back(std::move(a));
        }
    }
    return b;
}

Rt::StmtPtr TScriptCompiler::CompileLoopBody(const Stmt &body)
{
    ++FLoopDepth;
    Rt::StmtPtr r = CompileStmt(body);
    --FLoopDepth;
    return r;
}

Rt::StmtPtr TScriptCompiler::CompileLoop(const Stmt &s)
{
    // A general loop becomes a WhileStmt. With no condition, Cond stays null, and the Else
    // statements become the update step.
    auto x = At<Rt::WhileStmt>(s);
    if (s.Value)
        x->Cond = CompileExpr(*s.Value);
    x->Body = CompileLoopBody(*s.Body[0]);
    if (!s.Else.empty())
        x->Update = CompileList(s.Else, s);
    return x;
}

Rt::StmtPtr TScriptCompiler::CompileSwitch(const Stmt &s)
{
    auto x = At<Rt::SwitchStmt>(s);
    x->Selector = CompileExpr(*s.Value);
    // Each label maps to its branch's Target. A branch with no labels is the default, and if
    // several branches have no labels, the last one wins.
    for (const CaseBranch &b : s.Branches) {
        if (b.Labels.empty())
            x->Default = b.Target;
        for (const CaseLabel &l : b.Labels)
            x->Labels.push_back({CompileExpr(*l.Low), b.Target});
    }
    // Labels and selector are compiled in the outer scope. The body gets nested names and a raised
    // switch depth, so break is allowed inside it.
    NestedNames nested(*FScope);
    ++FSwitchDepth;
    for (const StmtPtr &b : s.Body)
        x->Body.push_back(CompileStmt(*b));
    --FSwitchDepth;
    return x;
}

Rt::StmtPtr TScriptCompiler::CompileReturn(const Stmt &s)
{
    auto x = At<Rt::ReturnStmt>(s);
    if (s.Value) {
        // Returning a value is accepted only where a result slot exists, that is when ResultSlot
        // is non-negative, and the value is written to that slot.
        if (FScope->Proc->ResultSlot < 0)
            Fail(QStringLiteral("A procedure cannot return a value"), s);
        x->Value = CompileExpr(*s.Value);
        x->Slot = FScope->Proc->ResultSlot;
    }
    return x;
}

Rt::StmtPtr TScriptCompiler::CompileTryExcept(const Stmt &s)
{
    auto x = At<Rt::TryExceptStmt>(s);
    x->Body = s.Body.empty() ? At<Rt::BlockStmt>(s) : CompileList(s.Body, s);
    // Without a catch variable, the handler is compiled in the current scope.
    if (!s.Target) {
        x->Handler = s.Else.empty() ? At<Rt::BlockStmt>(s) : CompileList(s.Else, s);
        return x;
    }
    // catch (e): e holds the message inside the handler only.
    NestedNames nested(*FScope);
    Symbol sym;
    sym.SymKind = Symbol::Slot;
    // Each catch variable gets its own fresh slot, and NestedNames removes the name once the
    // handler has been compiled.
    sym.Index = NewSlot(TScriptValue());
    FScope->Names.insert(s.Target->Name.toLower(), sym);
    auto message = At<Rt::LocalExpr>(*s.Target);
    message->Index = sym.Index;
    x->Message = std::move(message);
    x->Handler = s.Else.empty() ? At<Rt::BlockStmt>(s) : CompileList(s.Else, s);
    return x;
}
