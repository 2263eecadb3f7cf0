#include "platform/script/PascalParser.h"

#include "platform/script/ScriptError.h"

#include <QSet>

using namespace ScriptAst;

TPascalParser::TPascalParser(const QString &text) : lexer_(text)
{
    Advance();
}

// --- tokens ---

void TPascalParser::Advance()
{
    tok_ = lexer_.Next();
}

static bool IsSymbolText(const char *s)
{
    return !((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z'));
}

bool TPascalParser::Accept(const char *s)
{
    bool match = IsSymbolText(s) ? tok_.IsSymbol(s) : tok_.IsKeyword(s);
    if (match)
        Advance();
    return match;
}

void TPascalParser::Expect(const char *s)
{
    if (!Accept(s))
        FailExpected(QStringLiteral("'%1'").arg(QLatin1String(s)));
}

void TPascalParser::Fail(const QString &message) const
{
    throw EScriptError(message, tok_.Line, tok_.Column);
}

void TPascalParser::FailExpected(const QString &what) const
{
    QString found = tok_.Kind == TScriptTokenKind::End ? QStringLiteral("end of text")
                    : tok_.Kind == TScriptTokenKind::String
                        ? QStringLiteral("'%1'").arg(tok_.Text)
                        : QStringLiteral("'%1'").arg(tok_.Kind == TScriptTokenKind::Integer
                                                         ? QString::number(tok_.IntValue)
                                                     : tok_.Kind == TScriptTokenKind::Float
                                                         ? QString::number(tok_.FloatValue)
                                                         : tok_.Text);
    Fail(QStringLiteral("%1 expected but %2 found").arg(what, found));
}

bool TPascalParser::IsReserved(const QString &lower) const
{
    static const QSet<QString> words = {
        "and", "array", "begin", "case", "const", "div", "do", "downto", "else", "end",
        "except", "finally", "for", "function", "if", "in", "is", "mod", "nil", "not",
        "of", "or", "procedure", "program", "raise", "repeat", "shl", "shr", "then",
        "to", "try", "type", "until", "uses", "var", "while", "with", "xor"};
    return words.contains(lower);
}

QString TPascalParser::ExpectIdent()
{
    if (tok_.Kind != TScriptTokenKind::Ident || IsReserved(tok_.Lower))
        FailExpected(QStringLiteral("Identifier"));
    QString name = tok_.Text;
    Advance();
    return name;
}

TPascalParser::DepthGuard::DepthGuard(TPascalParser &parser) : p(parser)
{
    if (++p.depth_ > MaxDepth) {
        --p.depth_;
        p.Fail(QStringLiteral("Nesting too deep"));
    }
}

// --- declarations ---

Program TPascalParser::Parse()
{
    Program program;
    if (Accept("program")) {
        ExpectIdent();
        Expect(";");
    }
    for (;;) {
        if (AtKeyword("uses")) {
            ParseUses();
        } else if (AtKeyword("const")) {
            ParseConsts(program.Consts);
        } else if (AtKeyword("var")) {
            ParseVars(program.Vars);
        } else if (AtKeyword("procedure") || AtKeyword("function")) {
            program.Procs.push_back(ParseProc());
        } else {
            break;
        }
    }
    // The main block is optional; when present it closes the text with "end.".
    if (AtKeyword("begin")) {
        program.Main = ParseBlock();
        Expect(".");
    }
    if (tok_.Kind != TScriptTokenKind::End)
        FailExpected(program.Main ? QStringLiteral("End of text") : QStringLiteral("'begin'"));
    return program;
}

void TPascalParser::ParseUses()
{
    // Units are named for compatibility only: everything is built in.
    Expect("uses");
    do {
        if (tok_.Kind == TScriptTokenKind::String)
            Advance();
        else
            ExpectIdent();
    } while (Accept(","));
    Expect(";");
}

void TPascalParser::ParseConsts(std::vector<ConstDecl> &out)
{
    Expect("const");
    do {
        ConstDecl c;
        c.Line = tok_.Line;
        c.Column = tok_.Column;
        c.Name = ExpectIdent();
        if (Accept(":"))
            ParseTypeName();
        Expect("=");
        c.Value = ParseExpression();
        Expect(";");
        out.push_back(std::move(c));
    } while (tok_.Kind == TScriptTokenKind::Ident && !IsReserved(tok_.Lower));
}

void TPascalParser::ParseVars(std::vector<VarDecl> &out)
{
    Expect("var");
    do {
        std::vector<VarDecl> group;
        do {
            VarDecl v;
            v.Line = tok_.Line;
            v.Column = tok_.Column;
            v.Name = ExpectIdent();
            group.push_back(std::move(v));
        } while (Accept(","));
        QString type;
        if (Accept(":"))
            type = ParseTypeName();
        ExprPtr init;
        if (Accept("=")) {
            if (group.size() != 1)
                Fail(QStringLiteral("Only one variable can be initialized"));
            init = ParseExpression();
        }
        Expect(";");
        for (VarDecl &v : group) {
            v.TypeName = type;
            v.Init = std::move(init);
            out.push_back(std::move(v));
        }
    } while (tok_.Kind == TScriptTokenKind::Ident && !IsReserved(tok_.Lower));
}

QString TPascalParser::ParseTypeName()
{
    // "array of T" and "String" and dotted names are all just type names here.
    if (Accept("array")) {
        if (Accept("[")) {
            while (!AtSymbol("]") && tok_.Kind != TScriptTokenKind::End)
                Advance();
            Expect("]");
        }
        Expect("of");
        return QStringLiteral("array of ") + ParseTypeName();
    }
    if (tok_.Kind != TScriptTokenKind::Ident)
        FailExpected(QStringLiteral("Type name"));
    QString name = tok_.Text;
    Advance();
    while (Accept("."))
        name += QLatin1Char('.') + ExpectIdent();
    return name;
}

ProcDecl TPascalParser::ParseProc()
{
    ProcDecl proc;
    proc.Line = tok_.Line;
    proc.Column = tok_.Column;
    proc.IsFunction = AtKeyword("function");
    Advance();
    proc.Name = ExpectIdent();
    if (AtSymbol("("))
        ParseParams(proc);
    if (proc.IsFunction && Accept(":"))
        proc.ResultType = ParseTypeName();
    Expect(";");
    for (;;) {
        if (AtKeyword("var"))
            ParseVars(proc.Vars);
        else if (AtKeyword("const"))
            ParseConsts(proc.Consts);
        else if (AtKeyword("procedure") || AtKeyword("function"))
            Fail(QStringLiteral("Nested procedures are not supported"));
        else
            break;
    }
    if (!AtKeyword("begin"))
        FailExpected(QStringLiteral("'begin'"));
    proc.Body = ParseBlock();
    Expect(";");
    return proc;
}

void TPascalParser::ParseParams(ProcDecl &proc)
{
    Expect("(");
    if (Accept(")"))
        return;
    do {
        bool byRef = false, isConst = false;
        if (Accept("var") || (tok_.IsKeyword("out") && (Advance(), true)))
            byRef = true;
        else if (Accept("const"))
            isConst = true;
        std::vector<Param> group;
        do {
            Param p;
            p.Line = tok_.Line;
            p.Column = tok_.Column;
            p.Name = ExpectIdent();
            p.ByRef = byRef;
            p.IsConst = isConst;
            group.push_back(std::move(p));
        } while (Accept(","));
        QString type;
        if (Accept(":"))
            type = ParseTypeName();
        ExprPtr def;
        if (Accept("="))
            def = ParseExpression();
        for (Param &p : group) {
            p.TypeName = type;
            proc.Params.push_back(std::move(p));
        }
        if (def)
            proc.Params.back().Default = std::move(def);
    } while (Accept(";"));
    Expect(")");
}

// --- statements ---

StmtPtr TPascalParser::ParseBlock()
{
    auto block = std::make_unique<Stmt>();
    block->Kind = StmtKind::Block;
    block->Line = tok_.Line;
    block->Column = tok_.Column;
    Expect("begin");
    static const char *const ends[] = {"end", nullptr};
    ParseStatementList(block->Body, ends);
    Expect("end");
    return block;
}

void TPascalParser::ParseStatementList(std::vector<StmtPtr> &out, const char *const *terminators)
{
    auto atEnd = [&] {
        if (tok_.Kind == TScriptTokenKind::End)
            return true;
        for (const char *const *t = terminators; *t; ++t)
            if (tok_.IsKeyword(*t))
                return true;
        return false;
    };
    for (;;) {
        if (atEnd())
            return;
        out.push_back(ParseStatement());
        if (Accept(";"))
            continue;
        if (atEnd())
            return;
        FailExpected(QStringLiteral("';'"));
    }
}

StmtPtr TPascalParser::ParseStatement()
{
    DepthGuard guard(*this);
    int line = tok_.Line, column = tok_.Column;
    StmtPtr s;
    if (AtKeyword("begin")) {
        s = ParseBlock();
    } else if (AtKeyword("if")) {
        s = ParseIf();
    } else if (AtKeyword("case")) {
        s = ParseCase();
    } else if (AtKeyword("for")) {
        s = ParseFor();
    } else if (AtKeyword("while")) {
        s = ParseWhile();
    } else if (AtKeyword("repeat")) {
        s = ParseRepeat();
    } else if (AtKeyword("try")) {
        s = ParseTry();
    } else if (AtKeyword("raise")) {
        Advance();
        s = std::make_unique<Stmt>();
        s->Kind = StmtKind::Raise;
        if (!AtSymbol(";") && !AtKeyword("end") && !AtKeyword("else") && !AtKeyword("until")
            && !AtKeyword("except") && !AtKeyword("finally") && tok_.Kind != TScriptTokenKind::End)
            s->Value = ParseExpression();
    } else if (AtSymbol(";") || AtKeyword("end") || AtKeyword("else") || AtKeyword("until")
               || AtKeyword("except") || AtKeyword("finally")) {
        s = std::make_unique<Stmt>();
        s->Kind = StmtKind::Empty;
    } else if (tok_.Kind == TScriptTokenKind::Ident
               && (tok_.Lower == QLatin1String("exit") || tok_.Lower == QLatin1String("break")
                   || tok_.Lower == QLatin1String("continue"))) {
        s = std::make_unique<Stmt>();
        s->Kind = tok_.Lower == QLatin1String("exit")    ? StmtKind::Exit
                  : tok_.Lower == QLatin1String("break") ? StmtKind::Break
                                                          : StmtKind::Continue;
        Advance();
    } else {
        ExprPtr target = ParseFactor();
        s = std::make_unique<Stmt>();
        if (Accept(":=")) {
            if (target->Kind != ExprKind::Name && target->Kind != ExprKind::Member
                && target->Kind != ExprKind::Index)
                throw EScriptError(QStringLiteral("Left side cannot be assigned to"), line, column);
            s->Kind = StmtKind::Assign;
            s->Target = std::move(target);
            s->Value = ParseExpression();
        } else {
            if (target->Kind != ExprKind::Name && target->Kind != ExprKind::Member
                && target->Kind != ExprKind::Call && target->Kind != ExprKind::Index)
                throw EScriptError(QStringLiteral("Statement expected"), line, column);
            s->Kind = StmtKind::Call;
            s->Value = std::move(target);
        }
    }
    s->Line = line;
    s->Column = column;
    return s;
}

StmtPtr TPascalParser::ParseIf()
{
    Expect("if");
    auto s = std::make_unique<Stmt>();
    s->Kind = StmtKind::If;
    s->Value = ParseExpression();
    Expect("then");
    s->Body.push_back(ParseStatement());
    if (Accept("else"))
        s->Else.push_back(ParseStatement());
    return s;
}

StmtPtr TPascalParser::ParseCase()
{
    Expect("case");
    auto s = std::make_unique<Stmt>();
    s->Kind = StmtKind::Case;
    s->Value = ParseExpression();
    Expect("of");
    while (!AtKeyword("else") && !AtKeyword("end")) {
        CaseBranch branch;
        do {
            CaseLabel label;
            label.Low = ParseExpression();
            if (Accept(".."))
                label.High = ParseExpression();
            branch.Labels.push_back(std::move(label));
        } while (Accept(","));
        Expect(":");
        branch.Body = ParseStatement();
        s->Branches.push_back(std::move(branch));
        if (!Accept(";"))
            break;
    }
    if (Accept("else")) {
        static const char *const ends[] = {"end", nullptr};
        ParseStatementList(s->Else, ends);
    }
    Expect("end");
    return s;
}

StmtPtr TPascalParser::ParseFor()
{
    Expect("for");
    auto s = std::make_unique<Stmt>();
    s->Kind = StmtKind::For;
    auto var = std::make_unique<Expr>();
    var->Kind = ExprKind::Name;
    var->Line = tok_.Line;
    var->Column = tok_.Column;
    var->Name = ExpectIdent();
    s->Target = std::move(var);
    Expect(":=");
    s->Value = ParseExpression();
    if (Accept("downto"))
        s->Downto = true;
    else
        Expect("to");
    s->Limit = ParseExpression();
    Expect("do");
    s->Body.push_back(ParseStatement());
    return s;
}

StmtPtr TPascalParser::ParseWhile()
{
    Expect("while");
    auto s = std::make_unique<Stmt>();
    s->Kind = StmtKind::While;
    s->Value = ParseExpression();
    Expect("do");
    s->Body.push_back(ParseStatement());
    return s;
}

StmtPtr TPascalParser::ParseRepeat()
{
    Expect("repeat");
    auto s = std::make_unique<Stmt>();
    s->Kind = StmtKind::Repeat;
    static const char *const ends[] = {"until", nullptr};
    ParseStatementList(s->Body, ends);
    Expect("until");
    s->Value = ParseExpression();
    return s;
}

StmtPtr TPascalParser::ParseTry()
{
    Expect("try");
    auto s = std::make_unique<Stmt>();
    static const char *const middles[] = {"except", "finally", nullptr};
    ParseStatementList(s->Body, middles);
    if (Accept("except"))
        s->Kind = StmtKind::TryExcept;
    else if (Accept("finally"))
        s->Kind = StmtKind::TryFinally;
    else
        FailExpected(QStringLiteral("'except' or 'finally'"));
    static const char *const ends[] = {"end", nullptr};
    ParseStatementList(s->Else, ends);
    Expect("end");
    return s;
}

// --- expressions ---

static ExprPtr MakeBinary(Op op, ExprPtr l, ExprPtr r, const TScriptToken &at)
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

ExprPtr TPascalParser::ParseExpression()
{
    ExprPtr left = ParseSimple();
    struct { const char *text; Op op; } const relations[] = {
        {"=", Op::Eq}, {"<>", Op::Ne}, {"<", Op::Lt}, {"<=", Op::Le},
        {">", Op::Gt}, {">=", Op::Ge}, {"in", Op::In}};
    for (auto r : relations) {
        if (r.op == Op::In ? AtKeyword("in") : AtSymbol(r.text)) {
            TScriptToken at = tok_;
            Advance();
            return MakeBinary(r.op, std::move(left), ParseSimple(), at);
        }
    }
    return left;
}

bool TPascalParser::MatchAddOp(Op &op)
{
    if (AtSymbol("+"))
        op = Op::Add;
    else if (AtSymbol("-"))
        op = Op::Sub;
    else if (AtKeyword("or"))
        op = Op::Or;
    else if (AtKeyword("xor"))
        op = Op::Xor;
    else
        return false;
    return true;
}

bool TPascalParser::MatchMulOp(Op &op)
{
    if (AtSymbol("*"))
        op = Op::Mul;
    else if (AtSymbol("/"))
        op = Op::Div;
    else if (AtKeyword("div"))
        op = Op::IntDiv;
    else if (AtKeyword("mod"))
        op = Op::Mod;
    else if (AtKeyword("and"))
        op = Op::And;
    else if (AtKeyword("shl"))
        op = Op::Shl;
    else if (AtKeyword("shr"))
        op = Op::Shr;
    else
        return false;
    return true;
}

ExprPtr TPascalParser::ParseOperatorChain(ExprPtr (TPascalParser::*operand)(), bool (TPascalParser::*match)(Op &))
{
    ExprPtr left = (this->*operand)();
    // A long chain of operators nests as deeply as parentheses do.
    int chain = 0;
    struct Release {
        int &depth, &chain;
        ~Release() { depth -= chain; }
    } release{depth_, chain};
    Op op;
    while ((this->*match)(op)) {
        TScriptToken at = tok_;
        Advance();
        if (++depth_, ++chain, depth_ > MaxDepth)
            Fail(QStringLiteral("Nesting too deep"));
        left = MakeBinary(op, std::move(left), (this->*operand)(), at);
    }
    return left;
}

ExprPtr TPascalParser::ParseSimple()
{
    return ParseOperatorChain(&TPascalParser::ParseTerm, &TPascalParser::MatchAddOp);
}

ExprPtr TPascalParser::ParseTerm()
{
    return ParseOperatorChain(&TPascalParser::ParseFactor, &TPascalParser::MatchMulOp);
}

ExprPtr TPascalParser::ParseFactor()
{
    DepthGuard guard(*this);
    auto e = std::make_unique<Expr>();
    e->Line = tok_.Line;
    e->Column = tok_.Column;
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
        return ParsePostfix(std::move(e));
    case TScriptTokenKind::Symbol:
        if (Accept("(")) {
            ExprPtr inner = ParseExpression();
            Expect(")");
            return ParsePostfix(std::move(inner));
        }
        if (Accept("[")) {
            e->Kind = ExprKind::Array;
            ParseArgs(e->Args, "]");
            return e;
        }
        if (AtSymbol("-") || AtSymbol("+")) {
            e->Kind = ExprKind::Unary;
            e->Oper = AtSymbol("-") ? Op::Neg : Op::Plus;
            Advance();
            e->Args.push_back(ParseFactor());
            return e;
        }
        if (AtSymbol("@"))
            Fail(QStringLiteral("Pointers are not supported"));
        break;
    case TScriptTokenKind::Ident:
        if (Accept("not")) {
            e->Kind = ExprKind::Unary;
            e->Oper = Op::Not;
            e->Args.push_back(ParseFactor());
            return e;
        }
        if (Accept("nil")) {
            e->Literal = LiteralKind::Nil;
            return e;
        }
        if (IsReserved(tok_.Lower))
            break;
        e->Kind = ExprKind::Name;
        e->Name = tok_.Text;
        Advance();
        return ParsePostfix(std::move(e));
    case TScriptTokenKind::End:
        break;
    }
    FailExpected(QStringLiteral("Expression"));
}

ExprPtr TPascalParser::ParsePostfix(ExprPtr e)
{
    int chain = 0;
    struct Release {
        int &depth, &chain;
        ~Release() { depth -= chain; }
    } release{depth_, chain};
    for (;;) {
        TScriptToken at = tok_;
        if (AtSymbol(".") || AtSymbol("[") || AtSymbol("(")) {
            if (++depth_, ++chain, depth_ > MaxDepth)
                Fail(QStringLiteral("Nesting too deep"));
        }
        if (Accept(".")) {
            auto m = std::make_unique<Expr>();
            m->Kind = ExprKind::Member;
            m->Line = tok_.Line;
            m->Column = tok_.Column;
            if (tok_.Kind != TScriptTokenKind::Ident)
                FailExpected(QStringLiteral("Identifier"));
            m->Name = tok_.Text;   // members may be named like keywords
            Advance();
            m->Object = std::move(e);
            e = std::move(m);
        } else if (AtSymbol("[") || AtSymbol("(")) {
            bool index = AtSymbol("[");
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
        } else {
            return e;
        }
    }
}

void TPascalParser::ParseArgs(std::vector<ExprPtr> &args, const char *close)
{
    if (Accept(close))
        return;
    do {
        args.push_back(ParseExpression());
    } while (Accept(","));
    Expect(close);
}
