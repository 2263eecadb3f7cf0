/*
 * Declares the PascalScript parser. Parse drives the declaration readers, they hand procedure and
 * main bodies to the statement readers, and those use the expression chain ParseExpression,
 * ParseSimple, ParseTerm, ParseFactor.
 */
#pragma once

#include "platform/script/ScriptParserBase.h"

// The PascalScript front-end: text to syntax tree. Raises EScriptError with
// the position of the offending token.
class TPascalParser : public TScriptParserBase {
public:
    explicit TPascalParser(const QString &text);

    ScriptAst::Program Parse();

private:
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
    // terminators is a null-terminated array of lower-case keywords. Reading stops before one of
    // them or at the end of the text, without consuming it.
    void ParseStatementList(std::vector<ScriptAst::StmtPtr> &out, const char *const *terminators);
    ScriptAst::StmtPtr ParseIf();
    ScriptAst::StmtPtr ParseCase();
    ScriptAst::StmtPtr ParseFor();
    ScriptAst::StmtPtr ParseWhile();
    ScriptAst::StmtPtr ParseRepeat();
    ScriptAst::StmtPtr ParseTry();

    // --- expressions ---
    ScriptAst::ExprPtr ParseExpression() override;
    ScriptAst::ExprPtr ParseSimple();
    ScriptAst::ExprPtr ParseTerm();
    ScriptAst::ExprPtr ParseFactor();

    bool IsReserved(const QString &lower) const override;
};
