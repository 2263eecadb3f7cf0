#pragma once

// Executable nodes of a compiled script (internal to platform/script). The
// compiler resolves every name to a slot, a global address, a procedure or a
// built-in before anything runs, so evaluation does no lookups; host members
// are cached per call site by the object's class.

#include "platform/script/ScriptClass.h"
#include "platform/script/ScriptLibrary.h"
#include "platform/script/ScriptProcedure.h"
#include "platform/script/ScriptValue.h"

#include <exception>
#include <memory>
#include <span>
#include <vector>

namespace ScriptRt {

// The step budget ran out. Not an Exception, so that script try/except
// cannot swallow it; TScript::Call turns it into an EScriptError.
struct BudgetExceeded {};

// The memory budget ran out: a text longer than allowed (Text) or more bytes
// of texts and arrays than one call may make. Uncatchable by scripts, like
// BudgetExceeded.
struct MemoryExceeded {
    bool Text = false;
};

struct Context {
    qint64 StepsLeft = 0;
    qint64 BytesLeft = qint64(512) << 20;   // what this call may still allocate
    qint64 MaxText = qint64(4) << 20;       // characters in one text
    int Depth = 0;
    TScriptValue *Slots = nullptr;      // current frame's value slots
    TScriptValue **Refs = nullptr;      // current frame's var parameters
    bool PosSet = false;                // the innermost failing node has recorded its position
    int ErrLine = 0;
    int ErrColumn = 0;
    std::exception_ptr Current;         // the exception an except block is handling
};

constexpr int MaxCallDepth = 200;

enum class Flow { Normal, Break, Continue, Exit };

struct Expr {
    int Line = 0;
    int Column = 0;
    virtual ~Expr() = default;
    // Writes the value into out, a fresh or scratch value (never a live variable).
    virtual void Eval(Context &ctx, TScriptValue &out) = 0;
    // The value, without a copy when it already lives somewhere.
    virtual const TScriptValue &Get(Context &ctx, TScriptValue &scratch)
    {
        Eval(ctx, scratch);
        return scratch;
    }
    // The address of an assignable variable, null for anything else.
    virtual TScriptValue *Ref(Context &) { return nullptr; }
    virtual bool IsVariable() const { return false; }
    void Mark(Context &ctx) const
    {
        if (!ctx.PosSet) {
            ctx.PosSet = true;
            ctx.ErrLine = Line;
            ctx.ErrColumn = Column;
        }
    }
};
using ExprPtr = std::unique_ptr<Expr>;

struct Stmt {
    int Line = 0;
    int Column = 0;
    virtual ~Stmt() = default;
    virtual Flow Exec(Context &ctx) = 0;
    Flow Run(Context &ctx)
    {
        if (--ctx.StepsLeft < 0) {
            Mark(ctx);
            throw BudgetExceeded();
        }
        try {
            return Exec(ctx);
        } catch (...) {
            Mark(ctx);
            throw;
        }
    }
    void Mark(Context &ctx) const
    {
        if (!ctx.PosSet) {
            ctx.PosSet = true;
            ctx.ErrLine = Line;
            ctx.ErrColumn = Column;
        }
    }
};
using StmtPtr = std::unique_ptr<Stmt>;

// --- helpers shared by nodes and the library ---
bool Truth(const TScriptValue &v);
[[noreturn]] void Fail(const QString &message);

// --- the memory budget ---
// The context whose budget the library's functions draw on: TScript::Call
// (and constant folding) make theirs current for the run.
class ActiveContext {
public:
    explicit ActiveContext(Context &ctx);
    ~ActiveContext();
    ActiveContext(const ActiveContext &) = delete;
    ActiveContext &operator=(const ActiveContext &) = delete;

private:
    Context *FSaved;
};
// Raises MemoryExceeded when a text of `chars` characters is more than the
// running script may make; called before building a text whose size is known.
void ReserveText(qint64 chars);
// Raises MemoryExceeded when an array of `count` items is more than the
// running script may make; called before building it.
void ReserveItems(qint64 count);
// Counts a value a script operation made against the budget of the running
// script (texts by their length, arrays by their items).
void Charge(Context &ctx, const TScriptValue &v);
// The bytes the texts and arrays held by these values take, each shared text
// or array counted once.
qint64 HeldBytes(std::span<const TScriptValue *const> values);

// --- expressions ---

struct ConstExpr : Expr {
    TScriptValue Value;
    void Eval(Context &, TScriptValue &out) override { out = Value; }
    const TScriptValue &Get(Context &, TScriptValue &) override { return Value; }
};

struct LocalExpr : Expr {
    int Index = 0;
    void Eval(Context &ctx, TScriptValue &out) override { out = ctx.Slots[Index]; }
    const TScriptValue &Get(Context &ctx, TScriptValue &) override { return ctx.Slots[Index]; }
    TScriptValue *Ref(Context &ctx) override { return &ctx.Slots[Index]; }
    bool IsVariable() const override { return true; }
};

struct RefExpr : Expr {
    int Index = 0;
    void Eval(Context &ctx, TScriptValue &out) override { out = *ctx.Refs[Index]; }
    const TScriptValue &Get(Context &ctx, TScriptValue &) override { return *ctx.Refs[Index]; }
    TScriptValue *Ref(Context &ctx) override { return ctx.Refs[Index]; }
    bool IsVariable() const override { return true; }
};

struct GlobalExpr : Expr {
    TScriptValue *Address = nullptr;   // a script global or a registered variable
    void Eval(Context &, TScriptValue &out) override { out = *Address; }
    const TScriptValue &Get(Context &, TScriptValue &) override { return *Address; }
    TScriptValue *Ref(Context &) override { return Address; }
    bool IsVariable() const override { return true; }
};

// A value handed to a by-reference parameter: it lives in a slot of the
// caller's frame for the call.
struct TempRefExpr : Expr {
    int Index = 0;
    ExprPtr Value;
    void Eval(Context &ctx, TScriptValue &out) override { Value->Eval(ctx, out); }
    TScriptValue *Ref(Context &ctx) override
    {
        Value->Eval(ctx, ctx.Slots[Index]);
        return &ctx.Slots[Index];
    }
};

struct UnaryExpr : Expr {
    int Oper = 0;   // ScriptAst::Op
    ExprPtr Operand;
    void Eval(Context &ctx, TScriptValue &out) override;
};

struct BinaryExpr : Expr {
    int Oper = 0;   // ScriptAst::Op
    ExprPtr Left, Right;
    void Eval(Context &ctx, TScriptValue &out) override;
};

// and / or: Booleans short-circuit, integers combine bit by bit (unless
// Boolean: C's && and ||).
struct LogicExpr : Expr {
    bool IsAnd = true;
    bool Boolean = false;
    ExprPtr Left, Right;
    void Eval(Context &ctx, TScriptValue &out) override;
};

struct ArrayExpr : Expr {
    std::vector<ExprPtr> Items;
    void Eval(Context &ctx, TScriptValue &out) override;
};

struct CallExpr : Expr {
    const TScriptProcedure *Proc = nullptr;
    std::vector<ExprPtr> Args;
    void Eval(Context &ctx, TScriptValue &out) override;
};

struct BuiltinExpr : Expr {
    const TScriptFunctionInfo *Info = nullptr;
    std::vector<ExprPtr> Args;
    void Eval(Context &ctx, TScriptValue &out) override;
};

// obj.Name, obj.Name[i, ...], obj.Name(args): a property or method of a host object.
struct MemberExpr : Expr {
    ExprPtr Object;
    QString Name;
    QString Lower;
    std::vector<ExprPtr> Args;
    bool Indexed = false;   // written with [ ]
    bool Called = false;    // written with ( )
    const TScriptClass *CacheClass = nullptr;   // per call site: the last class seen
    const TScriptMember *CacheMember = nullptr; // and its member
    const TScriptMember &Resolve(const TScriptValue &obj);
    void Eval(Context &ctx, TScriptValue &out) override;
};

// obj[i, ...]: the default property of an object, an array item or a character.
struct IndexExpr : Expr {
    ExprPtr Object;
    std::vector<ExprPtr> Args;
    const TScriptClass *CacheClass = nullptr;
    const TScriptMember *CacheMember = nullptr;
    void Eval(Context &ctx, TScriptValue &out) override;
};

// TClass(x): an object seen as of a registered class. An object that is not of
// that class fails, so that a host never gets an object of another class; nil,
// Unassigned and Null give nil.
// With Test ("x is TClass"): whether x is an object of that class, never failing.
struct TypecastExpr : Expr {
    const TScriptClass *Class = nullptr;
    bool Test = false;
    ExprPtr Operand;
    void Eval(Context &ctx, TScriptValue &out) override;
};

// Exception.Create(msg): the message, ready for raise.
struct ExceptionCreateExpr : Expr {
    ExprPtr Message;
    void Eval(Context &ctx, TScriptValue &out) override;
};

// --- statements ---

struct BlockStmt : Stmt {
    std::vector<StmtPtr> Body;
    Flow Exec(Context &ctx) override;
};

struct AssignStmt : Stmt {
    ExprPtr Target;   // IsVariable()
    ExprPtr Value;
    Flow Exec(Context &ctx) override;
};

struct SetMemberStmt : Stmt {
    std::unique_ptr<MemberExpr> Target;
    ExprPtr Value;
    Flow Exec(Context &ctx) override;
};

struct SetIndexStmt : Stmt {
    std::unique_ptr<IndexExpr> Target;
    ExprPtr Value;
    Flow Exec(Context &ctx) override;
};

struct ExprStmt : Stmt {
    ExprPtr Value;
    Flow Exec(Context &ctx) override;
};

struct IfStmt : Stmt {
    ExprPtr Cond;
    StmtPtr Then, Else;
    Flow Exec(Context &ctx) override;
};

struct CaseStmt : Stmt {
    struct Label {
        ExprPtr Low, High;
    };
    struct Branch {
        std::vector<Label> Labels;
        StmtPtr Body;
    };
    ExprPtr Selector;
    std::vector<Branch> Branches;
    StmtPtr Else;
    Flow Exec(Context &ctx) override;
};

struct ForStmt : Stmt {
    ExprPtr Var;   // IsVariable()
    ExprPtr From, To;
    ExprPtr Step;  // null: 1 (-1 with Downto)
    bool Downto = false;
    StmtPtr Body;
    Flow Exec(Context &ctx) override;

private:
    Flow RunStepped(Context &ctx, TScriptValue *v, const Variant &from, const Variant &to);
};

// C's switch: the statements run from the first matching label on until a
// break; no label matching and no default: nothing runs.
struct SwitchStmt : Stmt {
    struct Label {
        ExprPtr Value;
        int Target = 0;
    };
    ExprPtr Selector;
    std::vector<Label> Labels;
    int Default = -1;
    std::vector<StmtPtr> Body;
    Flow Exec(Context &ctx) override;
};

struct ReturnStmt : Stmt {
    ExprPtr Value;    // null: no value
    int Slot = -1;    // the function's result slot
    Flow Exec(Context &ctx) override;
};

// while Cond do Body; also C's for (init; Cond; Update) Body, the init run before it.
struct WhileStmt : Stmt {
    ExprPtr Cond;     // null: no condition
    StmtPtr Body;
    StmtPtr Update;   // run after every turn, also after continue; may be null
    Flow Exec(Context &ctx) override;
};

struct RepeatStmt : Stmt {
    StmtPtr Body;
    ExprPtr Cond;
    Flow Exec(Context &ctx) override;
};

struct FlowStmt : Stmt {
    Flow Kind = Flow::Normal;
    Flow Exec(Context &) override { return Kind; }
};

struct TryExceptStmt : Stmt {
    StmtPtr Body, Handler;
    ExprPtr Message;   // a variable that receives the error's message; may be null
    Flow Exec(Context &ctx) override;
};

struct TryFinallyStmt : Stmt {
    StmtPtr Body, Finally;
    Flow Exec(Context &ctx) override;
};

struct RaiseStmt : Stmt {
    ExprPtr Value;   // null: raise the exception being handled again
    Flow Exec(Context &ctx) override;
};

// --- calls ---

// Frame storage on the C++ stack for the usual small procedure; larger ones
// spill to the heap.
class Frame {
public:
    explicit Frame(const TScriptProcedure &proc);
    ~Frame();
    Frame(const Frame &) = delete;
    Frame &operator=(const Frame &) = delete;

    TScriptValue *Slots;
    TScriptValue **Refs;

private:
    static constexpr int InlineSlots = 10;
    static constexpr int InlineRefs = 6;
    int FCount;
    bool FInline;
    alignas(TScriptValue) unsigned char FSlotBuf[InlineSlots * sizeof(TScriptValue)];
    TScriptValue *FRefBuf[InlineRefs];
    std::unique_ptr<TScriptValue[]> FHeapSlots;
    std::unique_ptr<TScriptValue *[]> FHeapRefs;
};

// Runs a procedure whose frame the caller has filled.
void RunProcedure(Context &ctx, const TScriptProcedure &proc, Frame &frame);

} // namespace ScriptRt
