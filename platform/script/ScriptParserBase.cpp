/*
 * Holds the parsing machinery the language front ends share. FTok is always the current token.
 * PeekToken can buffer one more token in FNext, and Advance takes that buffered token before it
 * reads from the lexer again. Accept, Expect and MatchOp test FTok against a spelling, and every
 * failure throws EScriptError at FTok's position. ParseOperand, ParsePostfix and ParseArgs build
 * expression nodes, calling the derived ParseExpression for sub-expressions and IsReserved to
 * reject keywords. DepthGuard and ChainDepth both count nesting in FDepth, so deeply nested text
 * fails with an error instead of exhausting the stack.
 */
#include "platform/script/ScriptParserBase.h"

#include "platform/script/ScriptError.h"

using namespace ScriptAst;

TScriptParserBase::TScriptParserBase(const QString &text, TScriptSyntax syntax) : FLexer(text, syntax)
{
    // The first token is read at once, so FTok is valid before any parse method runs; for an empty
    // text it is End.
    FTok = FLexer.Next();
}

// --- tokens ---

void TScriptParserBase::Advance()
{
    // The line is saved before moving, so callers can compare the consumed token's line with the
    // new current one.
    FPrevLine = FTok.Line;
    // A peeked token must be used before the lexer is read again, or it would be skipped.
    if (FHasNext) {
        FTok = std::move(FNext);
        FHasNext = false;
    } else {
        FTok = FLexer.Next();
    }
}

const TScriptToken &TScriptParserBase::PeekToken()
{
    // Only one token is buffered, so repeated calls return the same token until Advance consumes
    // it.
    if (!FHasNext) {
        FNext = FLexer.Next();
        FHasNext = true;
    }
    return FNext;
}

// A spelling starting with an ASCII letter is a keyword and anything else a symbol: "div" is
// matched as a keyword, "<=" as a symbol.
static bool IsSymbolText(const char *s)
{
    return !((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z'));
}

bool TScriptParserBase::MatchOp(std::initializer_list<OpWord> ops, Op &op) const
{
    for (const OpWord &w : ops) {
        // The ops are tried in order and the first match wins; the token is not consumed.
        if (IsSymbolText(w.Text) ? FTok.IsSymbol(w.Text) : FTok.IsKeyword(w.Text)) {
            op = w.Oper;
            return true;
        }
    }
    return false;
}

bool TScriptParserBase::Accept(const char *s)
{
    // The token is consumed only on a match; on false the position is unchanged.
    bool match = IsSymbolText(s) ? FTok.IsSymbol(s) : FTok.IsKeyword(s);
    if (match)
        Advance();
    return match;
}

void TScriptParserBase::Expect(const char *s)
{
    if (!Accept(s))
        FailExpected(QStringLiteral("'%1'").arg(QLatin1String(s)));
}

void TScriptParserBase::Fail(const QString &message) const
{
    // Since Accept does not advance on failure, this is the position of the token that failed to
    // match.
    throw EScriptError(message, FTok.Line, FTok.Column);
}

void TScriptParserBase::FailExpected(const QString &what) const
{
    // The found part quotes the token's text or value, except End and Newline, which are named:
    // Expect(")") at the end gives "')' expected but end of text found".
    QString found;
    switch (FTok.Kind) {
    case TScriptTokenKind::End: found = QStringLiteral("end of text"); break;
    case TScriptTokenKind::Newline: found = QStringLiteral("end of line"); break;
    case TScriptTokenKind::Integer: found = QStringLiteral("'%1'").arg(FTok.IntValue); break;
    case TScriptTokenKind::Float: found = QStringLiteral("'%1'").arg(QString::number(FTok.FloatValue)); break;
    default: found = QStringLiteral("'%1'").arg(FTok.Text); break;
    }
    Fail(QStringLiteral("%1 expected but %2 found").arg(what, found));
}

QString TScriptParserBase::ExpectIdent()
{
    // Reserved words lex as Ident but are rejected here through the derived IsReserved.
    if (!AtName())
        FailExpected(QStringLiteral("Identifier"));
    QString name = FTok.Text;
    Advance();
    return name;
}

// --- declarations ---

ProcDecl TScriptParserBase::OpenProc()
{
    // The position is the keyword's, taken before it is consumed.
    ProcDecl proc;
    proc.Line = FTok.Line;
    proc.Column = FTok.Column;
    proc.IsFunction = AtKeyword("function");
    // The current token is consumed whatever it is, so the caller must stand on the opening
    // keyword.
    Advance();
    proc.Name = ExpectIdent();
    return proc;
}

// --- statements ---

StmtPtr TScriptParserBase::Open(const char *keyword, StmtKind kind)
{
    // Expect throws when the keyword is missing, so nothing is allocated for a statement that is
    // not there.
    Expect(keyword);
    auto s = std::make_unique<Stmt>();
    s->Kind = kind;
    return s;
}

// --- nesting ---

TScriptParserBase::DepthGuard::DepthGuard(TScriptParserBase &parser) : p(parser)
{
    // The increment is undone before throwing, because a destructor does not run when its
    // constructor throws.
    if (++p.FDepth > MaxDepth) {
        --p.FDepth;
        p.Fail(QStringLiteral("Nesting too deep"));
    }
}

void TScriptParserBase::ChainDepth::Deeper()
{
    // Levels stay counted until the ChainDepth is destroyed, which subtracts count in one step; a
    // throw here is also covered by that destructor.
    ++p.FDepth;
    ++count;
    if (p.FDepth > MaxDepth)
        p.Fail(QStringLiteral("Nesting too deep"));
}

// --- expressions ---

ExprPtr TScriptParserBase::MakeBinary(Op op, ExprPtr l, ExprPtr r, const TScriptToken &at)
{
    // The node takes the operator token's position, not its operands'.
    auto e = std::make_unique<Expr>();
    e->Kind = ExprKind::Binary;
    e->Oper = op;
    e->Line = at.Line;
    e->Column = at.Column;
    e->Args.push_back(std::move(l));
    e->Args.push_back(std::move(r));
    return e;
}

ExprPtr TScriptParserBase::MakeUnary(Op op, ExprPtr operand, const TScriptToken &at)
{
    auto e = std::make_unique<Expr>();
    e->Kind = ExprKind::Unary;
    e->Oper = op;
    e->Line = at.Line;
    e->Column = at.Column;
    e->Args.push_back(std::move(operand));
    return e;
}

ExprPtr TScriptParserBase::ParseOperand(bool brackets)
{
    auto e = Make<Expr>();
    switch (FTok.Kind) {
    // Numeric literals return without postfix parsing, so "(" or "." after a number ends the
    // operand.
    case TScriptTokenKind::Integer:
        e->Literal = LiteralKind::Integer;
        e->IntValue = FTok.IntValue;
        Advance();
        return e;
    case TScriptTokenKind::Float:
        e->Literal = LiteralKind::Float;
        e->FloatValue = FTok.FloatValue;
        Advance();
        return e;
    case TScriptTokenKind::String:
        e->Literal = LiteralKind::String;
        e->Name = FTok.Text;
        Advance();
        return ParsePostfix(std::move(e), brackets);
    case TScriptTokenKind::Symbol:
        // "(" is the only symbol that opens an operand; any other returns null with nothing
        // consumed.
        if (!Accept("("))
            return nullptr;
        e = ParseExpression();
        Expect(")");
        return ParsePostfix(std::move(e), brackets);
    case TScriptTokenKind::Ident:
        // A reserved word returns null unconsumed, so keywords such as those closing a statement
        // end the expression.
        if (IsReserved(FTok.Lower))
            return nullptr;
        e->Kind = ExprKind::Name;
        e->Name = FTok.Text;
        Advance();
        return ParsePostfix(std::move(e), brackets);
    case TScriptTokenKind::End:
    case TScriptTokenKind::Newline:
        break;
    }
    return nullptr;
}

ExprPtr TScriptParserBase::ParsePostfix(ExprPtr e, bool brackets)
{
    // One counter serves the whole chain: a.b.c(1) adds three levels, released together on return.
    ChainDepth chain(*this);
    for (;;) {
        // The token is copied before it is consumed, to give the index or call node its position.
        TScriptToken at = FTok;
        // With brackets false, "[" ends the operand instead of indexing it.
        const bool index = brackets && AtSymbol("[");
        if (!AtSymbol(".") && !index && !AtSymbol("("))
            return e;
        chain.Deeper();
        if (Accept(".")) {
            auto m = Make<Expr>();
            m->Kind = ExprKind::Member;
            // After ".", any Ident is accepted, reserved words included, unlike AtName.
            if (FTok.Kind != TScriptTokenKind::Ident)
                FailExpected(QStringLiteral("Identifier"));
            m->Name = FTok.Text;   // members may be named like keywords
            Advance();
            m->Object = std::move(e);
            e = std::move(m);
        } else {
            Advance();
            auto c = std::make_unique<Expr>();
            c->Kind = index ? ExprKind::Index : ExprKind::Call;
            c->Line = at.Line;
            c->Column = at.Column;
            ParseArgs(c->Args, index ? "]" : ")");
            // A call may have no arguments, "f()", but an index needs at least one.
            if (index && c->Args.empty())
                Fail(QStringLiteral("Index expected"));
            c->Object = std::move(e);
            e = std::move(c);
        }
    }
}

void TScriptParserBase::ParseArgs(std::vector<ExprPtr> &args, const char *close)
{
    // An immediate close symbol gives an empty list; otherwise the arguments are separated by
    // commas and the close symbol must follow the last one.
    if (Accept(close))
        return;
    do {
        args.push_back(ParseExpression());
    } while (Accept(","));
    Expect(close);
}
