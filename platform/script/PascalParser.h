#pragma once

#include "platform/script/ScriptAst.h"
#include "platform/script/ScriptLexer.h"

// The PascalScript front-end: text to syntax tree. Raises EScriptError with
// the position of the offending token.
class TPascalParser {
public:
    explicit TPascalParser(const QString &text);

    ScriptAst::Program Parse();

private:
    // --- tokens ---
    void Advance();
    bool Accept(const char *symbolOrKeyword);
    void Expect(const char *symbolOrKeyword);
    QString ExpectIdent();
    [[noreturn]] void Fail(const QString &message) const;
    [[noreturn]] void FailExpected(const QString &what) const;
    bool AtKeyword(const char *keyword) const { return tok_.IsKeyword(keyword); }
    bool AtSymbol(const char *symbol) const { return tok_.IsSymbol(symbol); }

    // --- declarations ---
    void ParseUses();
    void ParseConsts(std::vector<ScriptAst::ConstDecl> &out);
    void ParseVars(std::vector<ScriptAst::VarDecl> &out);
    QString ParseTypeName();
    ScriptAst::ProcDecl ParseProc();
    void ParseParams(ScriptAst::ProcDecl &proc);

    // --- statements ---
    ScriptAst::StmtPtr ParseStatement();
    ScriptAst::StmtPtr ParseBlock();       // begin ... end
    void ParseStatementList(std::vector<ScriptAst::StmtPtr> &out, const char *const *terminators);
    ScriptAst::StmtPtr ParseIf();
    ScriptAst::StmtPtr ParseCase();
    ScriptAst::StmtPtr ParseFor();
    ScriptAst::StmtPtr ParseWhile();
    ScriptAst::StmtPtr ParseRepeat();
    ScriptAst::StmtPtr ParseTry();

    // --- expressions ---
    ScriptAst::ExprPtr ParseExpression();
    ScriptAst::ExprPtr ParseSimple();
    ScriptAst::ExprPtr ParseTerm();
    ScriptAst::ExprPtr ParseFactor();
    // left (op operand)*, each operator read by `match`, left-associative.
    ScriptAst::ExprPtr ParseOperatorChain(ScriptAst::ExprPtr (TPascalParser::*operand)(),
                                          bool (TPascalParser::*match)(ScriptAst::Op &));
    bool MatchAddOp(ScriptAst::Op &op);
    bool MatchMulOp(ScriptAst::Op &op);
    ScriptAst::ExprPtr ParsePostfix(ScriptAst::ExprPtr e);
    void ParseArgs(std::vector<ScriptAst::ExprPtr> &args, const char *close);

    bool IsReserved(const QString &lower) const;
    struct DepthGuard {
        TPascalParser &p;
        explicit DepthGuard(TPascalParser &parser);
        ~DepthGuard() { --p.depth_; }
    };

    TScriptLexer lexer_;
    TScriptToken tok_;
    static constexpr int MaxDepth = 1000;
    int depth_ = 0;   // nesting of statements and expressions, bounded to protect the stack
};
