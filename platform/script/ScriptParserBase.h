#pragma once

#include "platform/script/ScriptAst.h"
#include "platform/script/ScriptLexer.h"

#include <initializer_list>

// What the language front-ends share: the token cursor with one token of
// look-ahead, error reports with the position of the offending token, the
// nesting guard that keeps deep texts off the C++ stack, and the postfix
// part of expressions (member access, indexes, calls).
class TScriptParserBase {
public:
    virtual ~TScriptParserBase() = default;

protected:
    TScriptParserBase(const QString &text, TScriptSyntax syntax);

    virtual bool IsReserved(const QString &lower) const = 0;
    virtual ScriptAst::ExprPtr ParseExpression() = 0;

    // --- tokens ---
    void Advance();
    const TScriptToken &PeekToken();   // the token after the current one
    bool Accept(const char *symbolOrKeyword);
    void Expect(const char *symbolOrKeyword);
    QString ExpectIdent();
    [[noreturn]] void Fail(const QString &message) const;
    [[noreturn]] void FailExpected(const QString &what) const;
    bool AtKeyword(const char *keyword) const { return FTok.IsKeyword(keyword); }
    bool AtSymbol(const char *symbol) const { return FTok.IsSymbol(symbol); }
    bool AtEnd() const { return FTok.Kind == TScriptTokenKind::End; }
    bool AtName() const { return FTok.Kind == TScriptTokenKind::Ident && !IsReserved(FTok.Lower); }

    // --- declarations ---
    // A procedure's header up to its name: the keyword ("function" makes a
    // function) and the name.
    ScriptAst::ProcDecl OpenProc();

    // --- statements ---
    // Reads the keyword that opens a statement; the statement, of that kind, to fill.
    ScriptAst::StmtPtr Open(const char *keyword, ScriptAst::StmtKind kind);

    // --- expressions ---
    template <class T> std::unique_ptr<T> Make() const
    {
        auto p = std::make_unique<T>();
        p->Line = FTok.Line;
        p->Column = FTok.Column;
        return p;
    }
    static ScriptAst::ExprPtr MakeBinary(ScriptAst::Op op, ScriptAst::ExprPtr l, ScriptAst::ExprPtr r,
                                         const TScriptToken &at);
    static ScriptAst::ExprPtr MakeUnary(ScriptAst::Op op, ScriptAst::ExprPtr operand, const TScriptToken &at);
    static ScriptAst::Node Pos(const TScriptToken &t)
    {
        ScriptAst::Node n;
        n.Line = t.Line;
        n.Column = t.Column;
        return n;
    }
    // left (op operand)*, each operator read by `match` (which leaves it
    // current), left-associative. A long chain nests as deeply as parentheses do.
    template <class Operand, class Match> ScriptAst::ExprPtr ParseChain(Operand operand, Match match)
    {
        ScriptAst::ExprPtr left = operand();
        ChainDepth chain(*this);
        ScriptAst::Op op;
        while (match(op)) {
            TScriptToken at = FTok;
            Advance();
            chain.Deeper();
            left = MakeBinary(op, std::move(left), operand(), at);
        }
        return left;
    }
    // A number, a text, a parenthesised expression or a name, with the member
    // accesses, indexes and calls after it; null (nothing read) for anything else.
    ScriptAst::ExprPtr ParseOperand(bool brackets = true);
    // An operator of a precedence level: a symbol or a keyword and what it does.
    struct OpWord {
        const char *Text;
        ScriptAst::Op Oper;
    };
    // The current token is one of ops (it stays current); op tells which.
    bool MatchOp(std::initializer_list<OpWord> ops, ScriptAst::Op &op) const;
    // One precedence level of left-associative binary operators over `operand`.
    template <class Operand> ScriptAst::ExprPtr ParseLevel(std::initializer_list<OpWord> ops, Operand operand)
    {
        return ParseChain(operand, [this, ops](ScriptAst::Op &op) { return MatchOp(ops, op); });
    }
    // Prefix operators (any number of them) before `operand`.
    template <class Operand> ScriptAst::ExprPtr ParsePrefixed(std::initializer_list<OpWord> ops, Operand operand)
    {
        DepthGuard guard(*this);
        const TScriptToken at = FTok;
        ScriptAst::Op op;
        if (!MatchOp(ops, op))
            return operand();
        Advance();
        return MakeUnary(op, ParsePrefixed(ops, operand), at);
    }
    // .Name, [args] (unless `brackets` is false) and (args) after e.
    ScriptAst::ExprPtr ParsePostfix(ScriptAst::ExprPtr e, bool brackets = true);
    void ParseArgs(std::vector<ScriptAst::ExprPtr> &args, const char *close);

    // --- nesting ---
    struct DepthGuard {
        TScriptParserBase &p;
        explicit DepthGuard(TScriptParserBase &parser);
        ~DepthGuard() { --p.FDepth; }
    };
    struct ChainDepth {
        TScriptParserBase &p;
        int count = 0;
        explicit ChainDepth(TScriptParserBase &parser) : p(parser) {}
        ~ChainDepth() { p.FDepth -= count; }
        void Deeper();
    };

    TScriptToken FTok;
    int FPrevLine = 1;   // line of the token before FTok

private:
    TScriptLexer FLexer;
    TScriptToken FNext;
    bool FHasNext = false;
    static constexpr int MaxDepth = 1000;
    int FDepth = 0;   // nesting of statements and expressions, bounded to protect the stack
};
