#include "platform/script/ScriptParserBase.h"

#include "platform/script/ScriptError.h"

using namespace ScriptAst;

TScriptParserBase::TScriptParserBase(const QString &text, TScriptSyntax syntax) : lexer_(text, syntax)
{
    tok_ = lexer_.Next();
}

// --- tokens ---

void TScriptParserBase::Advance()
{
    prevLine_ = tok_.Line;
    if (hasNext_) {
        tok_ = std::move(next_);
        hasNext_ = false;
    } else {
        tok_ = lexer_.Next();
    }
}

const TScriptToken &TScriptParserBase::PeekToken()
{
    if (!hasNext_) {
        next_ = lexer_.Next();
        hasNext_ = true;
    }
    return next_;
}

static bool IsSymbolText(const char *s)
{
    return !((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z'));
}

bool TScriptParserBase::MatchOp(std::initializer_list<OpWord> ops, Op &op) const
{
    for (const OpWord &w : ops) {
        if (IsSymbolText(w.Text) ? tok_.IsSymbol(w.Text) : tok_.IsKeyword(w.Text)) {
            op = w.Oper;
            return true;
        }
    }
    return false;
}

bool TScriptParserBase::Accept(const char *s)
{
    bool match = IsSymbolText(s) ? tok_.IsSymbol(s) : tok_.IsKeyword(s);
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
    throw EScriptError(message, tok_.Line, tok_.Column);
}

void TScriptParserBase::FailExpected(const QString &what) const
{
    QString found;
    switch (tok_.Kind) {
    case TScriptTokenKind::End: found = QStringLiteral("end of text"); break;
    case TScriptTokenKind::Newline: found = QStringLiteral("end of line"); break;
    case TScriptTokenKind::Integer: found = QStringLiteral("'%1'").arg(tok_.IntValue); break;
    case TScriptTokenKind::Float: found = QStringLiteral("'%1'").arg(QString::number(tok_.FloatValue)); break;
    default: found = QStringLiteral("'%1'").arg(tok_.Text); break;
    }
    Fail(QStringLiteral("%1 expected but %2 found").arg(what, found));
}

QString TScriptParserBase::ExpectIdent()
{
    if (!AtName())
        FailExpected(QStringLiteral("Identifier"));
    QString name = tok_.Text;
    Advance();
    return name;
}

// --- declarations ---

ProcDecl TScriptParserBase::OpenProc()
{
    ProcDecl proc;
    proc.Line = tok_.Line;
    proc.Column = tok_.Column;
    proc.IsFunction = AtKeyword("function");
    Advance();
    proc.Name = ExpectIdent();
    return proc;
}

// --- statements ---

StmtPtr TScriptParserBase::Open(const char *keyword, StmtKind kind)
{
    Expect(keyword);
    auto s = std::make_unique<Stmt>();
    s->Kind = kind;
    return s;
}

// --- nesting ---

TScriptParserBase::DepthGuard::DepthGuard(TScriptParserBase &parser) : p(parser)
{
    if (++p.depth_ > MaxDepth) {
        --p.depth_;
        p.Fail(QStringLiteral("Nesting too deep"));
    }
}

void TScriptParserBase::ChainDepth::Deeper()
{
    ++p.depth_;
    ++count;
    if (p.depth_ > MaxDepth)
        p.Fail(QStringLiteral("Nesting too deep"));
}

// --- expressions ---

ExprPtr TScriptParserBase::MakeBinary(Op op, ExprPtr l, ExprPtr r, const TScriptToken &at)
{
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
    switch (tok_.Kind) {
    case TScriptTokenKind::Integer:
        e->Literal = LiteralKind::Integer;
        e->IntValue = tok_.IntValue;
        Advance();
        return e;
    case TScriptTokenKind::Float:
        e->Literal = LiteralKind::Float;
        e->FloatValue = tok_.FloatValue;
        Advance();
        return e;
    case TScriptTokenKind::String:
        e->Literal = LiteralKind::String;
        e->Name = tok_.Text;
        Advance();
        return ParsePostfix(std::move(e), brackets);
    case TScriptTokenKind::Symbol:
        if (!Accept("("))
            return nullptr;
        e = ParseExpression();
        Expect(")");
        return ParsePostfix(std::move(e), brackets);
    case TScriptTokenKind::Ident:
        if (IsReserved(tok_.Lower))
            return nullptr;
        e->Kind = ExprKind::Name;
        e->Name = tok_.Text;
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
    ChainDepth chain(*this);
    for (;;) {
        TScriptToken at = tok_;
        const bool index = brackets && AtSymbol("[");
        if (!AtSymbol(".") && !index && !AtSymbol("("))
            return e;
        chain.Deeper();
        if (Accept(".")) {
            auto m = Make<Expr>();
            m->Kind = ExprKind::Member;
            if (tok_.Kind != TScriptTokenKind::Ident)
                FailExpected(QStringLiteral("Identifier"));
            m->Name = tok_.Text;   // members may be named like keywords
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
            if (index && c->Args.empty())
                Fail(QStringLiteral("Index expected"));
            c->Object = std::move(e);
            e = std::move(c);
        }
    }
}

void TScriptParserBase::ParseArgs(std::vector<ExprPtr> &args, const char *close)
{
    if (Accept(close))
        return;
    do {
        args.push_back(ParseExpression());
    } while (Accept(","));
    Expect(close);
}
