#pragma once

// Turns a syntax tree into executable nodes (internal to platform/script):
// every name becomes a slot, a global address, a constant, a procedure or a
// library function; nothing is looked up by name while running except host
// members, which each call site caches.

#include "platform/script/ScriptAst.h"
#include "platform/script/ScriptImpl.h"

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
        QString FunctionName;   // folded; assigning to it sets Result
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
    std::unique_ptr<ScriptRt::MemberExpr> CompileMember(const ScriptAst::Expr &member,
                                                        const std::vector<ScriptAst::ExprPtr> *args,
                                                        bool indexed, bool called);
    ScriptRt::StmtPtr CompileStmt(const ScriptAst::Stmt &s);
    ScriptRt::StmtPtr CompileList(const std::vector<ScriptAst::StmtPtr> &list, const ScriptAst::Node &at);
    ScriptRt::StmtPtr CompileAssign(const ScriptAst::Stmt &s);
    ScriptRt::ExprPtr CompileVariable(const ScriptAst::Expr &e, const char *what);

    [[noreturn]] static void Fail(const QString &message, const ScriptAst::Node &at);

    TScript &script_;
    TScriptImpl &d_;
    Scope *scope_ = nullptr;
    int loopDepth_ = 0;
    bool constOnly_ = false;   // compiling a constant: no variables, no procedure calls
};
