#pragma once

// Turns a syntax tree into executable nodes (internal to platform/script):
// every name becomes a slot, a global address, a constant, a procedure or a
// library function; nothing is looked up by name while running except host
// members, which each call site caches.

#include "platform/script/ScriptAst.h"
#include "platform/script/ScriptImpl.h"

#include <QSet>

class TScriptCompiler {
public:
    explicit TScriptCompiler(TScript &script);

    // Fills the script's compiled state; raises EScriptError with a position.
    void Compile(const ScriptAst::Program &program);

private:
    struct Symbol {
        enum Kind { None, Slot, Ref, Global, Const, Proc, Builtin, ExceptionClass };
        Kind SymKind = None;
        int Index = 0;
        TScriptValue *Address = nullptr;
        TScriptValue Value;
        const TScriptProcedure *Procedure = nullptr;
        const TScriptFunctionInfo *Function = nullptr;
    };
    struct Scope {
        TScriptProcedure *Proc = nullptr;
        QHash<QString, Symbol> Names;
        QSet<QString> BlockNames;   // folded names declared in the innermost block
        QString FunctionName;       // folded; assigning to it sets the result
    };

    // Names declared inside a block end with it: those outside come back after it.
    struct NestedNames {
        Scope &scope;
        QHash<QString, Symbol> names;
        QSet<QString> block;
        explicit NestedNames(Scope &s);
        ~NestedNames();
    };

    Symbol Lookup(const QString &lower) const;
    static bool LookupIn(const TScriptImpl &d, const QString &lower, Symbol &out);
    TScriptValue DefaultFor(const QString &typeName, const ScriptAst::Node &at) const;
    TScriptValue Evaluate(const ScriptAst::Expr &e);

    void DeclareProc(const ScriptAst::ProcDecl &decl);
    void CompileProc(const ScriptAst::ProcDecl &decl, TScriptProcedure &proc);

    ScriptRt::ExprPtr CompileExpr(const ScriptAst::Expr &e);
    ScriptRt::ExprPtr CompileName(const ScriptAst::Expr &e);
    ScriptRt::ExprPtr CompileCall(const ScriptAst::Expr &callee, const std::vector<ScriptAst::ExprPtr> &args,
                                  const ScriptAst::Node &at);
    // Pascal's "x is TClass" and "x as TClass".
    ScriptRt::ExprPtr CompileClassTest(const ScriptAst::Expr &e);
    // TClass(x), in every language.
    ScriptRt::ExprPtr CompileTypecast(const TScriptClass &cls, const std::vector<ScriptAst::ExprPtr> &args,
                                      const ScriptAst::Node &at);
    std::unique_ptr<ScriptRt::MemberExpr> CompileMember(const ScriptAst::Expr &member,
                                                        const std::vector<ScriptAst::ExprPtr> *args,
                                                        bool indexed, bool called);
    ScriptRt::StmtPtr CompileStmt(const ScriptAst::Stmt &s);
    ScriptRt::StmtPtr CompileList(const std::vector<ScriptAst::StmtPtr> &list, const ScriptAst::Node &at);
    ScriptRt::StmtPtr CompileAssign(const ScriptAst::Stmt &s);
    ScriptRt::StmtPtr CompileBlock(const ScriptAst::Stmt &s);
    ScriptRt::StmtPtr CompileDeclare(const ScriptAst::Stmt &s);
    ScriptRt::StmtPtr CompileLoop(const ScriptAst::Stmt &s);
    ScriptRt::StmtPtr CompileSwitch(const ScriptAst::Stmt &s);
    ScriptRt::StmtPtr CompileReturn(const ScriptAst::Stmt &s);
    ScriptRt::StmtPtr CompileTryExcept(const ScriptAst::Stmt &s);
    ScriptRt::StmtPtr CompileLoopBody(const ScriptAst::Stmt &body);
    ScriptRt::ExprPtr CompileVariable(const ScriptAst::Expr &e, const char *what);
    // A by-reference argument: a variable, or (where the language allows) a
    // value in a temporary slot of the calling frame.
    ScriptRt::ExprPtr CompileRefArgument(const ScriptAst::Expr &e);
    // A new local slot (in the main block's frame outside procedures).
    int NewSlot(const TScriptValue &init);
    // "X(i)" on a variable, in a language where that indexes it.
    bool IndexesVariable(const ScriptAst::Expr &e) const;

    [[noreturn]] static void Fail(const QString &message, const ScriptAst::Node &at);
    [[noreturn]] static void FailUndeclared(const QString &name, const ScriptAst::Node &at);

    TScript &FScript;
    TScriptImpl &FImpl;
    Scope *FScope = nullptr;
    int FLoopDepth = 0;
    int FSwitchDepth = 0;      // break also leaves a switch
    bool FConstOnly = false;   // compiling a constant: no variables, no procedure calls
    bool FParensIndex = false;        // ScriptAst::Program::ParensIndex
    bool FValuesToRefParams = false;  // ScriptAst::Program::ValuesToRefParams
};
