/*
 * Recursive-descent parser for two brace-syntax dialects sharing one grammar: JScript, with
 * function and var and with semicolons optional at line ends, and CppScript, with typed
 * declarations, block scopes and void results. Parse sends top-level functions and declarations to
 * the program and every other statement to the main block; ParseStatement chooses a form from the
 * first token. Compound assignments and ++/-- become plain assignments over a cloned target. A for
 * loop becomes a block holding its init and a Loop statement whose Else holds the update, and
 * do/while becomes Repeat with a negated condition. FReturnsValue is cleared before each function
 * body and set by any return that carries a value.
 */
#include "platform/script/CLikeParser.h"

#include "platform/script/ScriptError.h"

#include <QSet>

using namespace ScriptAst;

namespace {

// A copy of an assignment target, for x += y as x = x + y.
ExprPtr Clone(const Expr &e)
{
    // Deep copy through Object and Args, so "a[i].b += 1" can use the target both as the
    // assignment target and as an operand.
    auto c = std::make_unique<Expr>();
    c->Line = e.Line;
    c->Column = e.Column;
    c->Kind = e.Kind;
    c->Literal = e.Literal;
    c->IntValue = e.IntValue;
    c->FloatValue = e.FloatValue;
    c->Name = e.Name;
    c->Oper = e.Oper;
    if (e.Object)
        c->Object = Clone(*e.Object);
    for (const ExprPtr &a : e.Args)
        c->Args.push_back(Clone(*a));
    return c;
}

bool Assignable(const Expr &e)
{
    // Unlike Basic, a call is never assignable here; "a[i] = x" is an Index.
    return e.Kind == ExprKind::Name || e.Kind == ExprKind::Member || e.Kind == ExprKind::Index;
}

} // namespace

TCLikeParser::TCLikeParser(const QString &text, Dialect dialect)
    : TScriptParserBase(text, TScriptSyntax::CLike), FDialect(dialect)
{
}

bool TCLikeParser::IsReserved(const QString &lower) const
{
    static const QSet<QString> words = {"break", "case", "catch", "continue", "default", "do",
                                        "else", "finally", "for", "function", "if", "return",
                                        "switch", "throw", "try", "var", "while"};
    return words.contains(lower);
}

// --- declarations ---

Program TCLikeParser::Parse()
{
    Program program;
    program.ValuesToRefParams = true;
    auto main = Make<Stmt>();
    main->Kind = StmtKind::Block;
    // CppScript blocks open their own scope; JScript blocks share the enclosing one.
    main->BlockScope = FDialect == CppScript;
    while (!AtEnd()) {
        const TScriptToken at = FTok;
        if (FDialect == JScript && Accept("function")) {
            program.Procs.push_back(ParseFunction(QString(), Pos(at)));
        } else if (FDialect == JScript && Accept("var")) {
            for (VarDecl &v : ParseDeclarators(QString()))
                program.Vars.push_back(std::move(v));
            EndStatement();
        } else if (FDialect == CppScript && AtDeclaration()) {
            const QString type = ParseTypeName();
            if (PeekToken().IsSymbol("(")) {
                program.Procs.push_back(ParseFunction(type, Pos(at)));
                continue;
            }
            for (VarDecl &v : ParseDeclarators(type))
                program.Vars.push_back(std::move(v));
            EndStatement();
        } else {
            main->Body.push_back(ParseStatement());
        }
    }
    program.Main = std::move(main);
    return program;
}

bool TCLikeParser::AtDeclaration()
{
    if (FDialect == JScript)
        return AtKeyword("var");
    if (!AtName())
        return false;
    // In CppScript, a declaration starts with two identifiers in a row, the second not reserved:
    // "int x" is one, "x = 1" is not.
    const TScriptToken &next = PeekToken();
    return next.Kind == TScriptTokenKind::Ident && !IsReserved(next.Lower);
}

QString TCLikeParser::ParseTypeName()
{
    if (FTok.Kind != TScriptTokenKind::Ident)
        FailExpected(QStringLiteral("Type name"));
    QString name = FTok.Text;
    Advance();
    return name;
}

ProcDecl TCLikeParser::ParseFunction(const QString &resultType, const Node &at)
{
    ProcDecl proc;
    proc.Line = at.Line;
    proc.Column = at.Column;
    proc.Name = ExpectIdent();
    proc.ImplicitResult = false;
    proc.NameIsResult = false;
    proc.WriteBackParams = FDialect == JScript;
    // Any result type but void, in any letter case, makes a function; "void f()" is a procedure.
    if (FDialect == CppScript && resultType.compare(QLatin1String("void"), Qt::CaseInsensitive) != 0) {
        proc.IsFunction = true;
        proc.ResultType = resultType;
    }
    ParseParams(proc);
    if (!AtSymbol("{"))
        FailExpected(QStringLiteral("'{'"));
    FInFunction = true;
    FReturnsValue = false;
    proc.Body = ParseBlock();
    FInFunction = false;
    // A JScript function returns a value only if some return in its body carries one, so "function
    // f() { return; }" is a procedure.
    if (FDialect == JScript)
        proc.IsFunction = FReturnsValue;
    return proc;
}

void TCLikeParser::ParseParams(ProcDecl &proc)
{
    Expect("(");
    if (Accept(")"))
        return;
    // "f(void)" means no parameters.
    if (FDialect == CppScript && AtKeyword("void") && PeekToken().IsSymbol(")")) {
        Advance();
        Advance();
        return;
    }
    do {
        Param p;
        p.Line = FTok.Line;
        p.Column = FTok.Column;
        // CppScript parameters read as [const] Type [&] name, e.g. "const int &n"; JScript
        // parameters are bare names.
        if (FDialect == CppScript) {
            p.IsConst = Accept("const");
            p.TypeName = ParseTypeName();
            p.ByRef = Accept("&");
        }
        p.Name = ExpectIdent();
        if (Accept("="))
            p.Default = ParseExpression();
        proc.Params.push_back(std::move(p));
    } while (Accept(","));
    Expect(")");
}

std::vector<VarDecl> TCLikeParser::ParseDeclarators(const QString &type)
{
    std::vector<VarDecl> out;
    do {
        VarDecl v;
        v.Line = FTok.Line;
        v.Column = FTok.Column;
        v.Name = ExpectIdent();
        v.TypeName = type;
        if (Accept("="))
            v.Init = ParseExpression();
        out.push_back(std::move(v));
    } while (Accept(","));
    return out;
}

// --- statements ---

void TCLikeParser::EndStatement()
{
    // Apart from ";", JScript also ends a statement before "}", at the end of the text, or when
    // the next token is on a later line than the previous one, e.g. "x = 1" then "y = 2" on the
    // next line.
    if (Accept(";"))
        return;
    // JScript supplies a missing ";" where a line or a block ends.
    if (FDialect == JScript && (AtSymbol("}") || AtEnd() || FTok.Line > FPrevLine))
        return;
    FailExpected(QStringLiteral("';'"));
}

StmtPtr TCLikeParser::ParseStatement()
{
    DepthGuard guard(*this);
    const int line = FTok.Line, column = FTok.Column;
    StmtPtr s;
    if (AtSymbol("{")) {
        s = ParseBlock();
    } else if (Accept(";")) {
        s = std::make_unique<Stmt>();
    } else if (AtKeyword("if")) {
        s = ParseIf();
    } else if (AtKeyword("while")) {
        s = ParseWhile();
    } else if (AtKeyword("do")) {
        s = ParseDo();
    } else if (AtKeyword("for")) {
        s = ParseFor();
    } else if (AtKeyword("switch")) {
        s = ParseSwitch();
    } else if (AtKeyword("try")) {
        s = ParseTry();
    } else if (AtKeyword("break") || AtKeyword("continue")) {
        s = std::make_unique<Stmt>();
        // The kind is chosen before Advance moves past the word.
        s->Kind = AtKeyword("break") ? StmtKind::Break : StmtKind::Continue;
        Advance();
        EndStatement();
    } else if (Accept("return")) {
        s = std::make_unique<Stmt>();
        s->Kind = StmtKind::Return;
        // In JScript, a return followed by a line break returns nothing, and the next line is a
        // statement of its own.
        const bool lineEnds = FDialect == JScript && FTok.Line > FPrevLine;
        if (!AtSymbol(";") && !AtSymbol("}") && !AtEnd() && !lineEnds) {
            s->Value = ParseExpression();
            FReturnsValue = true;
        }
        EndStatement();
    } else if (Accept("throw")) {
        s = std::make_unique<Stmt>();
        s->Kind = StmtKind::Raise;
        s->Value = ParseExpression();
        EndStatement();
    } else if (AtKeyword("function")) {
        Fail(QStringLiteral("Nested procedures are not supported"));
    } else if (AtDeclaration()) {
        s = ParseDeclaration();
        EndStatement();
    } else {
        s = ParseSimple();
        EndStatement();
    }
    s->Line = line;
    s->Column = column;
    return s;
}

StmtPtr TCLikeParser::ParseBlock()
{
    auto block = Make<Stmt>();
    block->Kind = StmtKind::Block;
    block->BlockScope = FDialect == CppScript;
    Expect("{");
    // A missing "}" fails at the end of the text.
    while (!AtSymbol("}")) {
        if (AtEnd())
            FailExpected(QStringLiteral("'}'"));
        block->Body.push_back(ParseStatement());
    }
    Advance();
    return block;
}

StmtPtr TCLikeParser::ParseDeclaration()
{
    auto s = Make<Stmt>();
    s->Kind = StmtKind::Declare;
    // C++: every declaration gives its type's value; JScript keeps what "var x;" already holds.
    s->ResetEachTime = FDialect == CppScript;
    // JScript: Advance skips "var" and the type stays empty; the comma operator yields the empty
    // string.
    const QString type = FDialect == JScript ? (Advance(), QString()) : ParseTypeName();
    s->Decls = ParseDeclarators(type);
    return s;
}

ExprPtr TCLikeParser::ParseCondition()
{
    Expect("(");
    ExprPtr e = ParseExpression();
    Expect(")");
    return e;
}

StmtPtr TCLikeParser::ParseIf()
{
    auto s = Open("if", StmtKind::If);
    s->Value = ParseCondition();
    // Any single statement, braced or not, forms the body. A nested if takes the following else
    // first, so else binds to the nearest if.
    s->Body.push_back(ParseStatement());
    if (Accept("else"))
        s->Else.push_back(ParseStatement());
    return s;
}

StmtPtr TCLikeParser::ParseWhile()
{
    auto s = Open("while", StmtKind::While);
    s->Value = ParseCondition();
    s->Body.push_back(ParseStatement());
    return s;
}

// do body while (c); runs as repeat body until !c.
StmtPtr TCLikeParser::ParseDo()
{
    auto s = Open("do", StmtKind::Repeat);
    s->Body.push_back(ParseStatement());
    const TScriptToken at = FTok;
    Expect("while");
    // Negated, so the repeat ends when c fails; the position is that of the while keyword.
    s->Value = MakeUnary(Op::LNot, ParseCondition(), at);
    // The ";" after the condition is required, apart from JScript's line-end rule.
    EndStatement();
    return s;
}

// for (init; cond; update) body: the init, then a loop, in a block of their own.
StmtPtr TCLikeParser::ParseFor()
{
    // E.g. "for (int i = 0; i < n; i++) s" becomes a block holding the declaration of i and a Loop
    // with condition i < n, body s and Else [i = i + 1]. In CppScript the block scope keeps i
    // inside the loop.
    auto outer = Make<Stmt>();
    outer->Kind = StmtKind::Block;
    outer->BlockScope = FDialect == CppScript;
    Expect("for");
    Expect("(");
    if (AtDeclaration())
        outer->Body.push_back(ParseDeclaration());
    else if (!AtSymbol(";"))
        ParseSimpleList(outer->Body, ";");
    Expect(";");
    auto loop = Make<Stmt>();
    loop->Kind = StmtKind::Loop;
    // An empty condition leaves Value null.
    if (!AtSymbol(";"))
        loop->Value = ParseExpression();
    Expect(";");
    if (!AtSymbol(")"))
        ParseSimpleList(loop->Else, ")");
    Expect(")");
    loop->Body.push_back(ParseStatement());
    outer->Body.push_back(std::move(loop));
    return outer;
}

// Comma-separated simple statements such as "i++, j--". Each one gets its own first-token
// position, and the list stops before the closing symbol.
void TCLikeParser::ParseSimpleList(std::vector<StmtPtr> &out, const char *end)
{
    do {
        const int line = FTok.Line, column = FTok.Column;
        out.push_back(ParseSimple());
        out.back()->Line = line;
        out.back()->Column = column;
    } while (!AtSymbol(end) && Accept(","));
}

// Statements between labels go into one flat Body, and each branch records the index where its
// statements start. E.g. "case 1: case 2: a(); default: b();" gives targets 0, 0 and 1 over Body
// [a(), b()].
StmtPtr TCLikeParser::ParseSwitch()
{
    auto s = Open("switch", StmtKind::Switch);
    s->Value = ParseCondition();
    Expect("{");
    bool haveDefault = false;
    while (!Accept("}")) {
        if (AtEnd())
            FailExpected(QStringLiteral("'}'"));
        CaseBranch branch;
        branch.Target = int(s->Body.size());
        if (Accept("case")) {
            CaseLabel label;
            // One value per case label; there are no ranges.
            label.Low = ParseExpression();
            branch.Labels.push_back(std::move(label));
        } else if (AtKeyword("default")) {
            if (haveDefault)
                Fail(QStringLiteral("Duplicate default label"));
            haveDefault = true;
            Advance();
        } else {
            s->Body.push_back(ParseStatement());
            continue;
        }
        Expect(":");
        s->Branches.push_back(std::move(branch));
    }
    return s;
}

// try/catch/finally becomes a TryFinally whose body is the TryExcept. The catch variable is
// optional: "catch {" without parentheses is accepted.
StmtPtr TCLikeParser::ParseTry()
{
    Expect("try");
    StmtPtr body = ParseBlock();
    auto s = std::make_unique<Stmt>();
    if (Accept("catch")) {
        s->Kind = StmtKind::TryExcept;
        if (Accept("(")) {
            auto name = Make<Expr>();
            name->Kind = ExprKind::Name;
            name->Name = ExpectIdent();
            s->Target = std::move(name);
            Expect(")");
        }
        s->Body.push_back(std::move(body));
        s->Else.push_back(ParseBlock());
        if (!AtKeyword("finally"))
            return s;
        body = std::move(s);
        s = std::make_unique<Stmt>();
    } else if (!AtKeyword("finally")) {
        FailExpected(QStringLiteral("'catch' or 'finally'"));
    }
    Expect("finally");
    s->Kind = StmtKind::TryFinally;
    s->Body.push_back(std::move(body));
    s->Else.push_back(ParseBlock());
    return s;
}

StmtPtr TCLikeParser::ParseSimple()
{
    auto s = Make<Stmt>();
    auto one = [this] {
        auto e = Make<Expr>();
        e->Literal = LiteralKind::Integer;
        e->IntValue = 1;
        return e;
    };
    if (AtSymbol("++") || AtSymbol("--")) {   // ++x
        const TScriptToken at = FTok;
        Advance();
        ExprPtr target = ParsePrimary();
        if (!Assignable(*target))
            throw EScriptError(QStringLiteral("Left side cannot be assigned to"), target->Line, target->Column);
        s->Kind = StmtKind::Assign;
        // The target is cloned for the operand before it is moved into Target; e.g. "--x" becomes
        // x = x - 1 at the operator's position.
        s->Value = MakeBinary(at.Text == QLatin1String("++") ? Op::Add : Op::Sub, Clone(*target), one(), at);
        s->Target = std::move(target);
        return s;
    }
    ExprPtr target = ParsePrimary();
    static const struct {
        const char *text;
        Op op;
    } compound[] = {{"+=", Op::Add}, {"-=", Op::Sub}, {"*=", Op::Mul}, {"/=", Op::Div}, {"%=", Op::Mod},
                    {"++", Op::Add}, {"--", Op::Sub}};
    if (Accept("=")) {
        if (!Assignable(*target))
            throw EScriptError(QStringLiteral("Left side cannot be assigned to"), target->Line, target->Column);
        s->Kind = StmtKind::Assign;
        s->Target = std::move(target);
        s->Value = ParseExpression();
        return s;
    }
    for (const auto &c : compound) {
        if (!AtSymbol(c.text))
            continue;
        if (!Assignable(*target))
            throw EScriptError(QStringLiteral("Left side cannot be assigned to"), target->Line, target->Column);
        const TScriptToken at = FTok;
        Advance();
        // The second character tells "+=" from "++": "x *= 2" becomes x = x * 2, and "x--" becomes
        // x = x - 1.
        ExprPtr operand = c.text[1] == '=' ? ParseExpression() : one();
        s->Kind = StmtKind::Assign;
        s->Value = MakeBinary(c.op, Clone(*target), std::move(operand), at);
        s->Target = std::move(target);
        return s;
    }
    // Only calls, members and names stand as statements, so an expression such as "[1, 2];" fails
    // here.
    if (target->Kind != ExprKind::Call && target->Kind != ExprKind::Member && target->Kind != ExprKind::Name)
        throw EScriptError(QStringLiteral("Statement expected"), target->Line, target->Column);
    s->Kind = StmtKind::Call;
    s->Value = std::move(target);
    return s;
}

// --- expressions ---

ExprPtr TCLikeParser::ParseExpression()
{
    // From loosest to tightest: ||, &&, equality, relations, + and -, * / %, unary operators.
    // "===" and "!==" give the same operators as "==" and "!=".
    return ParseLevel({{"||", Op::CondOr}}, [this] { return ParseAnd(); });
}

ExprPtr TCLikeParser::ParseAnd()
{
    return ParseLevel({{"&&", Op::CondAnd}}, [this] { return ParseEquality(); });
}

ExprPtr TCLikeParser::ParseEquality()
{
    return ParseLevel({{"==", Op::Eq}, {"===", Op::Eq}, {"!=", Op::Ne}, {"!==", Op::Ne}},
                      [this] { return ParseRelation(); });
}

ExprPtr TCLikeParser::ParseRelation()
{
    return ParseLevel({{"<", Op::Lt}, {"<=", Op::Le}, {">", Op::Gt}, {">=", Op::Ge}}, [this] { return ParseAdditive(); });
}

ExprPtr TCLikeParser::ParseAdditive()
{
    return ParseLevel({{"+", Op::Add}, {"-", Op::Sub}}, [this] { return ParseMultiplicative(); });
}

ExprPtr TCLikeParser::ParseMultiplicative()
{
    return ParseLevel({{"*", Op::Mul}, {"/", Op::Div}, {"%", Op::Mod}}, [this] { return ParseUnary(); });
}

ExprPtr TCLikeParser::ParseUnary()
{
    return ParsePrefixed({{"!", Op::LNot}, {"-", Op::Neg}, {"+", Op::Plus}}, [this] { return ParsePrimary(); });
}

ExprPtr TCLikeParser::ParsePrimary()
{
    DepthGuard guard(*this);
    auto e = Make<Expr>();
    // "[a, b]" builds an array literal.
    if (Accept("[")) {
        e->Kind = ExprKind::Array;
        ParseArgs(e->Args, "]");
        return e;
    }
    // "undefined" is a literal only in JScript; in CppScript the word goes on to ParseOperand.
    if (FDialect == JScript && Accept("undefined")) {
        e->Literal = LiteralKind::Unassigned;
        return e;
    }
    if (ExprPtr operand = ParseOperand())
        return operand;
    FailExpected(QStringLiteral("Expression"));
}
