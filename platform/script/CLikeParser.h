#pragma once

#include "platform/script/ScriptParserBase.h"

// The C++Script and JScript front-end: text to syntax tree.
//
// C++Script: typed declarations ("int i = 0;", "Variant v;"), functions
// "Type Name(Type a, Type &b) { ... }" (void for procedures, & for reference
// parameters) and the main block "{ ... }" at the end of the text.
// JScript: "function Name(a, b) { ... }", "var" declarations, statements at
// the top level as the main block; a missing ";" is supplied at a line end or
// before "}". A host call reads every parameter back, so that a handler's
// Result comes back; between script functions parameters are values.
//
// Both: if, for(;;), while, do, switch, break, continue, return, try/catch/
// finally, throw; = += -= *= /= %= ++ --; || && ! == != === !== < <= > >=
// + - * / %; literals "..." and '...' with \ escapes, 0x hex numbers, [a, b]
// arrays; comments // and /* */. Like every language here, names are found
// without regard to case and values compute as in PascalScript.
class TCLikeParser : public TScriptParserBase {
public:
    enum Dialect { CppScript, JScript };
    TCLikeParser(const QString &text, Dialect dialect);

    ScriptAst::Program Parse();

private:
    bool IsReserved(const QString &lower) const override;

    // --- declarations ---
    bool AtDeclaration();   // C++: a type name followed by a variable name
    QString ParseTypeName();
    ScriptAst::ProcDecl ParseFunction(const QString &resultType, const ScriptAst::Node &at);
    void ParseParams(ScriptAst::ProcDecl &proc);
    // Type a = 1, b;  /  var a = 1, b;  (the type or "var" already read)
    std::vector<ScriptAst::VarDecl> ParseDeclarators(const QString &type);

    // --- statements ---
    ScriptAst::StmtPtr ParseStatement();
    ScriptAst::StmtPtr ParseBlock();
    ScriptAst::StmtPtr ParseDeclaration();
    ScriptAst::StmtPtr ParseIf();
    ScriptAst::StmtPtr ParseWhile();
    ScriptAst::StmtPtr ParseDo();
    ScriptAst::StmtPtr ParseFor();
    ScriptAst::StmtPtr ParseSwitch();
    ScriptAst::StmtPtr ParseTry();
    ScriptAst::StmtPtr ParseSimple();   // assignment, ++, --, op=, call
    void ParseSimpleList(std::vector<ScriptAst::StmtPtr> &out, const char *end);
    ScriptAst::ExprPtr ParseCondition();   // ( expression )
    void EndStatement();

    // --- expressions ---
    ScriptAst::ExprPtr ParseExpression() override;
    ScriptAst::ExprPtr ParseAnd();
    ScriptAst::ExprPtr ParseEquality();
    ScriptAst::ExprPtr ParseRelation();
    ScriptAst::ExprPtr ParseAdditive();
    ScriptAst::ExprPtr ParseMultiplicative();
    ScriptAst::ExprPtr ParseUnary();
    ScriptAst::ExprPtr ParsePrimary();

    Dialect FDialect;
    bool FInFunction = false;
    bool FReturnsValue = false;   // JScript: the function being read returns a value
};
