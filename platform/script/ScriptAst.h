#pragma once

#include <QString>

#include <memory>
#include <vector>

// The syntax tree every language front-end produces. It is language-neutral:
// the compiler resolves names and turns it into executable nodes, so a new
// front-end only has to build these structures. The few rules in which the
// languages differ travel as flags (see Program and ProcDecl).
namespace ScriptAst {

struct Node {
    int Line = 0;
    int Column = 0;
};

enum class LiteralKind { Integer, Float, String, True, False, Null, Unassigned, Nil };

enum class Op {
    Add, Sub, Mul, Div, IntDiv, Mod, Shl, Shr, And, Or, Xor,
    Eq, Ne, Lt, Le, Gt, Ge, In,
    Neg, Plus, Not,
    Concat,             // Basic &: both sides as text
    CondAnd, CondOr,    // C-like && ||: always Boolean, short-circuit
    LNot,               // C-like !: always Boolean
    Is, As,             // Pascal "x is TClass", "x as TClass": Args[1] is the class's Name
};

enum class ExprKind {
    Literal,    // Literal*
    Name,       // Name
    Member,     // Object . Name
    Index,      // Object [ Args ]
    Call,       // Object ( Args ): Object is a Name or a Member
    Unary,      // Oper Args[0]
    Binary,     // Args[0] Oper Args[1]
    Array,      // [ Args ]
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr : Node {
    ExprKind Kind = ExprKind::Literal;
    LiteralKind Literal = LiteralKind::Null;
    qint64 IntValue = 0;
    double FloatValue = 0;
    QString Name;               // Name, Member; String literals
    Op Oper = Op::Add;
    ExprPtr Object;             // Member, Index, Call
    std::vector<ExprPtr> Args;  // Index, Call, Array; operands of Unary and Binary
};

enum class StmtKind {
    Empty, Block, Assign, Call, If, Case, For, While, Repeat,
    Exit, Break, Continue, TryExcept, TryFinally, Raise,
    Return,     // Value: the function's value (may be null)
    Declare,    // Decls: local variables declared where the statement stands
    Loop,       // C for(;;): Value the condition (null: none), Body[0], Else the update
    Switch,     // Value the selector, Body the statements, Branches the labels
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;

struct CaseLabel {
    ExprPtr Low;
    ExprPtr High;   // set for a range label "Low..High"
};

struct CaseBranch {
    std::vector<CaseLabel> Labels;   // Switch: none for "default"
    StmtPtr Body;                    // Case only
    int Target = 0;                  // Switch: the index in Body where the label stands
};

struct VarDecl : Node {
    QString Name;
    QString TypeName;   // empty: untyped (Variant)
    ExprPtr Init;       // optional initial value
};

struct Stmt : Node {
    StmtKind Kind = StmtKind::Empty;
    ExprPtr Target;                 // Assign: the left side; For: the loop variable;
                                    // TryExcept: a Name that the handler declares and that
                                    // receives the error message (may be null)
    ExprPtr Value;                  // Assign: right side; Call: the call; If/While/Repeat: condition;
                                    // Case: selector; For: start; Raise: the exception (may be null)
    ExprPtr Limit;                  // For: the end value
    ExprPtr Step;                   // For: the step (null: 1, or -1 with Downto)
    bool Downto = false;            // For
    std::vector<StmtPtr> Body;      // Block, Repeat, Try bodies; If: then part; For/While: the body
    std::vector<StmtPtr> Else;      // If: else part; Case: else part; Try: except/finally part
    std::vector<CaseBranch> Branches;
    std::vector<VarDecl> Decls;     // Declare
    bool ResetEachTime = false;     // Declare: a variable without Init takes its type's default each time
    bool BlockScope = false;        // Block: names declared inside end with it
};

struct ConstDecl : Node {
    QString Name;
    ExprPtr Value;
};

struct Param : Node {
    QString Name;
    QString TypeName;
    bool ByRef = false;     // var / out
    bool IsConst = false;
    ExprPtr Default;
};

struct ProcDecl : Node {
    QString Name;
    bool IsFunction = false;
    bool ImplicitResult = true;    // a function sees its value as "Result"
    bool NameIsResult = true;      // assigning to the function's name sets its value
    bool WriteBackParams = false;  // a host call reads every parameter back, as if by reference
    QString ResultType;
    std::vector<Param> Params;
    std::vector<VarDecl> Vars;
    std::vector<ConstDecl> Consts;
    StmtPtr Body;
};

struct Program {
    // Basic: "X(i)" on a variable indexes it, and "obj.M(i)" reads an indexed
    // property as well as it calls a method.
    bool ParensIndex = false;
    // A by-reference parameter given a value rather than a variable gets a
    // temporary (Pascal asks for a variable).
    bool ValuesToRefParams = false;
    std::vector<VarDecl> Vars;
    std::vector<ConstDecl> Consts;
    std::vector<ProcDecl> Procs;
    StmtPtr Main;   // parsed and checked, never run
};

} // namespace ScriptAst
