#pragma once

#include "platform/script/ScriptParserBase.h"

// The BasicScript front-end: text to syntax tree. A line end (or ":") ends a
// statement; " _" at a line end continues it.
//
// Sub Name(a, ByVal b As Integer) ... End Sub and Function Name(a) ... End
// Function (the value is assigned to the function's name); parameters are
// ByRef unless ByVal, and a value given for a ByRef parameter goes through a
// temporary. Dim a [As Type] [= value], Const; If ... Then ... ElseIf ...
// Else ... End If (or on one line); For v = a To b [Step s] ... Next;
// Do [While|Until c] ... Loop [While|Until c]; While ... Wend; Select Case
// with Case a, b To c, Case Else; Exit Sub|Function|For|Do|While; Call; Set.
// Operators: & (text), + - * / \ Mod, = <> < <= > >= Is, Not And Or Xor;
// "..." with "" for a quote, &H hex numbers, Nothing, Empty, Array(a, b);
// comments ' and Rem. X(i) on a variable indexes it, so a default property
// reads Measures("Importe").
class TBasicParser : public TScriptParserBase {
public:
    explicit TBasicParser(const QString &text);

    ScriptAst::Program Parse();

private:
    bool IsReserved(const QString &lower) const override;

    // --- lines ---
    bool AtLineEnd() const;
    void SkipLineEnds();
    void EndLine();

    // --- declarations ---
    ScriptAst::ProcDecl ParseProc();
    void ParseParams(ScriptAst::ProcDecl &proc);
    QString ParseAsType();
    std::vector<ScriptAst::VarDecl> ParseDimList();
    void ParseConsts(std::vector<ScriptAst::ConstDecl> &out);

    // --- statements ---
    // Statements, one per line, up to a line that starts with one of the
    // block words (End, Else, ElseIf, Next, Loop, Wend, Case) or the text's end.
    void ParseStatements(std::vector<ScriptAst::StmtPtr> &out);
    ScriptAst::StmtPtr ParseStatement();
    ScriptAst::StmtPtr ParseIf();
    ScriptAst::StmtPtr ParseFor();
    ScriptAst::StmtPtr ParseWhile();
    ScriptAst::StmtPtr ParseDo();
    ScriptAst::StmtPtr ParseSelect();
    ScriptAst::StmtPtr ParseExit();
    ScriptAst::StmtPtr ParseSimple();
    void ExpectEnd(const char *what);   // End <what>

    // --- expressions ---
    ScriptAst::ExprPtr ParseExpression() override;   // Or, Xor
    ScriptAst::ExprPtr ParseAnd();
    ScriptAst::ExprPtr ParseNot();
    ScriptAst::ExprPtr ParseComparison();
    ScriptAst::ExprPtr ParseConcat();
    ScriptAst::ExprPtr ParseAdditive();
    ScriptAst::ExprPtr ParseMod();
    ScriptAst::ExprPtr ParseIntDiv();
    ScriptAst::ExprPtr ParseMultiplicative();
    ScriptAst::ExprPtr ParseUnary();
    ScriptAst::ExprPtr ParsePrimary();

    ScriptAst::ProcDecl *FProc = nullptr;   // the procedure being read (its Const lines go there)
};
