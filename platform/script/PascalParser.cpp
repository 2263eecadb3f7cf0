/*
 * Turns PascalScript text into a ScriptAst::Program by recursive descent over the tokens supplied
 * by TScriptParserBase. Parse reads an optional program header, then any mix of uses, const, var
 * and procedure/function sections, then an optional begin...end. main block, and requires the text
 * to end there. Statements go through ParseStatement, which dispatches on the leading keyword, and
 * through ParseStatementList, which reads ";"-separated statements up to a given set of closing
 * keywords. Expressions descend from relations in ParseExpression to additive operators in
 * ParseSimple, multiplicative ones in ParseTerm, and prefix operators and operands in ParseFactor.
 * ParseStatement and ParseFactor each hold a DepthGuard, since both recurse for nested input.
 */
#include "platform/script/PascalParser.h"

#include "platform/script/ScriptError.h"

#include <QSet>

using namespace ScriptAst;

TPascalParser::TPascalParser(const QString &text) : TScriptParserBase(text, TScriptSyntax::Pascal) {}

bool TPascalParser::IsReserved(const QString &lower) const
{
    // The words are stored in lower case and matched against the lowered spelling, so "Begin" and
    // "BEGIN" both count. exit, break, continue and out are not in the set, so they stay ordinary
    // identifiers that ParseStatement and ParseParams recognise by their text.
    static const QSet<QString> words = {
        "and", "array", "as", "begin", "case", "const", "div", "do", "downto", "else", "end",
        "except", "finally", "for", "function", "if", "in", "is", "mod", "nil", "not",
        "of", "or", "procedure", "program", "raise", "repeat", "shl", "shr", "then",
        "to", "try", "type", "until", "uses", "var", "while", "with", "xor"};
    return words.contains(lower);
}

// --- declarations ---

Program TPascalParser::Parse()
{
    Program program;
    // The "program Name;" header is optional; its name is read and then discarded.
    if (Accept("program")) {
        ExpectIdent();
        Expect(";");
    }
    // Sections may repeat and come in any order, for example var, procedure, var. The loop ends at
    // the first token that starts none of them.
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
    // Any leftover token is an error. The message names "End of text" after a main block and
    // "'begin'" otherwise, because a text with only declarations could still be followed by a main
    // block.
    if (FTok.Kind != TScriptTokenKind::End)
        FailExpected(program.Main ? QStringLiteral("End of text") : QStringLiteral("'begin'"));
    return program;
}

void TPascalParser::ParseUses()
{
    // Units are named for compatibility only: everything is built in.
    Expect("uses");
    // Unit names may be identifiers or string literals, separated by commas; none of them is
    // stored.
    do {
        if (FTok.Kind == TScriptTokenKind::String)
            Advance();
        else
            ExpectIdent();
    } while (Accept(","));
    Expect(";");
}

void TPascalParser::ParseConsts(std::vector<ConstDecl> &out)
{
    Expect("const");
    // Each "Name [: Type] = expr;" forms one constant. The section goes on while the next token is
    // a name, so a keyword such as var or begin ends it.
    do {
        ConstDecl c;
        c.Line = FTok.Line;
        c.Column = FTok.Column;
        c.Name = ExpectIdent();
        // The declared type is parsed only to skip it; the constant takes whatever its value
        // expression yields.
        if (Accept(":"))
            ParseTypeName();
        Expect("=");
        c.Value = ParseExpression();
        Expect(";");
        out.push_back(std::move(c));
    } while (AtName());
}

void TPascalParser::ParseVars(std::vector<VarDecl> &out)
{
    Expect("var");
    // The outer loop reads one "a, b, c : T [= init];" group per pass; the inner loop gathers the
    // comma-separated names.
    do {
        std::vector<VarDecl> group;
        do {
            VarDecl v;
            v.Line = FTok.Line;
            v.Column = FTok.Column;
            v.Name = ExpectIdent();
            group.push_back(std::move(v));
        } while (Accept(","));
        QString type;
        // The type is optional; without it TypeName stays empty for the whole group.
        if (Accept(":"))
            type = ParseTypeName();
        ExprPtr init;
        if (Accept("=")) {
            // Only a group with a single name may have an initializer, so "a, b: Integer = 1;"
            // fails.
            if (group.size() != 1)
                Fail(QStringLiteral("Only one variable can be initialized"));
            init = ParseExpression();
        }
        Expect(";");
        for (VarDecl &v : group) {
            v.TypeName = type;
            // Moving init is sound here: when it is non-null the group has exactly one member, and
            // otherwise every member receives the null pointer it already was.
            v.Init = std::move(init);
            out.push_back(std::move(v));
        }
    } while (AtName());
}

// Array types are flattened to text, and bounds are skipped token by token. For example,
// "array[0..9] of array of Integer" gives "array of array of Integer".
QString TPascalParser::ParseTypeName()
{
    // "array of T" and "String" and dotted names are all just type names here.
    if (Accept("array")) {
        if (Accept("[")) {
            // The End check stops the skip at the end of the text, so that Expect("]") reports the
            // missing bracket.
            while (!AtSymbol("]") && FTok.Kind != TScriptTokenKind::End)
                Advance();
            Expect("]");
        }
        Expect("of");
        return QStringLiteral("array of ") + ParseTypeName();
    }
    if (FTok.Kind != TScriptTokenKind::Ident)
        FailExpected(QStringLiteral("Type name"));
    QString name = FTok.Text;
    Advance();
    // Dotted names such as "A.B.C" are joined back into a single string.
    while (Accept("."))
        name += QLatin1Char('.') + ExpectIdent();
    return name;
}

ProcDecl TPascalParser::ParseProc()
{
    ProcDecl proc = OpenProc();
    if (AtSymbol("("))
        ParseParams(proc);
    // A function's ": Type" is optional. A procedure never reads one, so "procedure P: Integer;"
    // fails at Expect(";").
    if (proc.IsFunction && Accept(":"))
        proc.ResultType = ParseTypeName();
    Expect(";");
    // Local var and const sections may repeat before the body. A nested procedure or function
    // header fails at once.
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
    // A procedure body ends with "end;", while the main block ends with "end.".
    Expect(";");
    return proc;
}

void TPascalParser::ParseParams(ProcDecl &proc)
{
    Expect("(");
    // "()" with nothing inside yields no parameters.
    if (Accept(")"))
        return;
    do {
        bool byRef = false, isConst = false;
        // "out" is not reserved, so it is matched by a keyword test and consumed inside the comma
        // expression. It then marks the group by reference, exactly like var.
        if (Accept("var") || (FTok.IsKeyword("out") && (Advance(), true)))
            byRef = true;
        else if (Accept("const"))
            isConst = true;
        // A group such as "var a, b: T = d" shares one modifier, type and default. Groups are
        // separated by ";".
        std::vector<Param> group;
        do {
            Param p;
            p.Line = FTok.Line;
            p.Column = FTok.Column;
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
        // A default goes only to the last name of its group. For example, "a, b: Integer = 5"
        // gives b the default and a none.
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
    block->Line = FTok.Line;
    block->Column = FTok.Column;
    Expect("begin");
    // A null-terminated list of closing words, which ParseStatementList walks until it reaches the
    // null pointer.
    static const char *const ends[] = {"end", nullptr};
    ParseStatementList(block->Body, ends);
    Expect("end");
    return block;
}

void TPascalParser::ParseStatementList(std::vector<StmtPtr> &out, const char *const *terminators)
{
    // The end of the text also stops the list, so a missing "end" is reported by the caller's
    // Expect.
    auto atEnd = [&] {
        if (FTok.Kind == TScriptTokenKind::End)
            return true;
        for (const char *const *t = terminators; *t; ++t)
            if (FTok.IsKeyword(*t))
                return true;
        return false;
    };
    // Semicolons separate statements. "begin a; b end" and "begin a; b; end" both parse, and
    // "begin ; end" yields one empty statement. Two statements with no ";" between them fail with
    // "';'" expected.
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
    // The position of the first token is stamped on the finished statement and used in assignment
    // errors.
    int line = FTok.Line, column = FTok.Column;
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
        // A bare "raise", before ";" or a closing keyword, leaves Value null; otherwise the
        // expression after it is parsed.
        if (!AtSymbol(";") && !AtKeyword("end") && !AtKeyword("else") && !AtKeyword("until")
            && !AtKeyword("except") && !AtKeyword("finally") && FTok.Kind != TScriptTokenKind::End)
            s->Value = ParseExpression();
    } else if (AtSymbol(";") || AtKeyword("end") || AtKeyword("else") || AtKeyword("until")
               || AtKeyword("except") || AtKeyword("finally")) {
        // The empty statement consumes nothing, so "begin end", "if c then else x" and "x;;" all
        // parse, and the closing token is left for the caller.
        s = std::make_unique<Stmt>();
        s->Kind = StmtKind::Empty;
    } else if (FTok.Kind == TScriptTokenKind::Ident
               && (FTok.Lower == QLatin1String("exit") || FTok.Lower == QLatin1String("break")
                   || FTok.Lower == QLatin1String("continue"))) {
        // These three words are plain identifiers, so they are matched by their lowered text. A
        // variable with one of these names therefore cannot begin a statement.
        s = std::make_unique<Stmt>();
        s->Kind = FTok.Lower == QLatin1String("exit")    ? StmtKind::Exit
                  : FTok.Lower == QLatin1String("break") ? StmtKind::Break
                                                          : StmtKind::Continue;
        Advance();
    } else {
        // Any other statement starts with a factor; whether ":=" follows decides between an
        // assignment and a call.
        ExprPtr target = ParseFactor();
        s = std::make_unique<Stmt>();
        if (Accept(":=")) {
            // Only a name, member or indexed element may be assigned, so "f(x) := 1" fails at the
            // statement's position.
            if (target->Kind != ExprKind::Name && target->Kind != ExprKind::Member
                && target->Kind != ExprKind::Index)
                throw EScriptError(QStringLiteral("Left side cannot be assigned to"), line, column);
            s->Kind = StmtKind::Assign;
            s->Target = std::move(target);
            s->Value = ParseExpression();
        } else {
            // Without ":=" the factor itself is the statement, as in "Foo", "Obj.Method" or
            // "Foo(1)". A literal such as "5;" is rejected.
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
    // The body and the else part hold one statement each. An inner ParseIf accepts "else" first,
    // so it binds to the nearest if.
    auto s = Open("if", StmtKind::If);
    s->Value = ParseExpression();
    Expect("then");
    s->Body.push_back(ParseStatement());
    if (Accept("else"))
        s->Else.push_back(ParseStatement());
    return s;
}

StmtPtr TPascalParser::ParseCase()
{
    // Each branch is "labels : statement". Labels are comma-separated values or low..high ranges,
    // for example "1, 3..5: x := 0".
    auto s = Open("case", StmtKind::Case);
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
        // A branch without a following ";" must be the last one. Because the loop also stops at
        // else or end, a ";" before them is allowed.
        if (!Accept(";"))
            break;
    }
    // The else part may hold several statements up to end; they are stored in Else.
    if (Accept("else")) {
        static const char *const ends[] = {"end", nullptr};
        ParseStatementList(s->Else, ends);
    }
    Expect("end");
    return s;
}

StmtPtr TPascalParser::ParseFor()
{
    auto s = Open("for", StmtKind::For);
    // The control variable must be a plain identifier, which is stored as a Name expression in
    // Target.
    auto var = std::make_unique<Expr>();
    var->Kind = ExprKind::Name;
    var->Line = FTok.Line;
    var->Column = FTok.Column;
    var->Name = ExpectIdent();
    s->Target = std::move(var);
    Expect(":=");
    s->Value = ParseExpression();
    // Downto marks a descending loop; otherwise "to" is required.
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
    auto s = Open("while", StmtKind::While);
    s->Value = ParseExpression();
    Expect("do");
    s->Body.push_back(ParseStatement());
    return s;
}

StmtPtr TPascalParser::ParseRepeat()
{
    // repeat takes a statement list without begin/end, and its condition follows until.
    auto s = Open("repeat", StmtKind::Repeat);
    static const char *const ends[] = {"until", nullptr};
    ParseStatementList(s->Body, ends);
    Expect("until");
    s->Value = ParseExpression();
    return s;
}

StmtPtr TPascalParser::ParseTry()
{
    // The StmtKind is unknown until except or finally appears. Body holds the guarded statements
    // and Else holds the handler part.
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

// A relation does not chain: a = b = c is an error.
ExprPtr TPascalParser::ParseExpression()
{
    // At most one relational operator is read, and its right side is a simple expression. So in "a
    // = b = c" the "= c" is left over for the caller to reject. Because "in" and "is" sit at this
    // level, "x in [1, 2]" works.
    ExprPtr left = ParseSimple();
    Op op;
    if (!MatchOp({{"=", Op::Eq}, {"<>", Op::Ne}, {"<", Op::Lt}, {"<=", Op::Le}, {">", Op::Gt}, {">=", Op::Ge}, {"in", Op::In}, {"is", Op::Is}},
                 op))
        return left;
    // The operator token is copied before Advance, so that the binary node gets its position.
    const TScriptToken at = FTok;
    Advance();
    return MakeBinary(op, std::move(left), ParseSimple(), at);
}

ExprPtr TPascalParser::ParseSimple()
{
    // or and xor share a level with + and -, so "a = 1 or b = 2" reads "1 or b" as the right side
    // and leaves "= 2" over; parentheses are needed there.
    return ParseLevel({{"+", Op::Add}, {"-", Op::Sub}, {"or", Op::Or}, {"xor", Op::Xor}}, [this] { return ParseTerm(); });
}

ExprPtr TPascalParser::ParseTerm()
{
    // and, div, mod, shl, shr and as bind as tightly as * and /.
    return ParseLevel({{"*", Op::Mul}, {"/", Op::Div}, {"div", Op::IntDiv}, {"mod", Op::Mod}, {"and", Op::And},
                       {"shl", Op::Shl}, {"shr", Op::Shr}, {"as", Op::As}},
                      [this] { return ParseFactor(); });
}

ExprPtr TPascalParser::ParseFactor()
{
    DepthGuard guard(*this);
    const TScriptToken at = FTok;
    // "[a, b]" is an array literal, whose elements ParseArgs reads up to "]".
    if (Accept("[")) {
        auto e = std::make_unique<Expr>();
        e->Kind = ExprKind::Array;
        e->Line = at.Line;
        e->Column = at.Column;
        ParseArgs(e->Args, "]");
        return e;
    }
    // Prefix -, + and not apply to one factor, so "-a * b" is (-a) * b and "not a = b" is (not a)
    // = b.
    if (Accept("-"))
        return MakeUnary(Op::Neg, ParseFactor(), at);
    if (Accept("+"))
        return MakeUnary(Op::Plus, ParseFactor(), at);
    if (Accept("not"))
        return MakeUnary(Op::Not, ParseFactor(), at);
    // "@" is recognised only to give a clear error.
    if (AtSymbol("@"))
        Fail(QStringLiteral("Pointers are not supported"));
    if (Accept("nil")) {
        auto e = std::make_unique<Expr>();
        // A nil literal; the node's Kind is left at its default.
        e->Literal = LiteralKind::Nil;
        e->Line = at.Line;
        e->Column = at.Column;
        return e;
    }
    // A null result from ParseOperand means that no operand starts at this token.
    if (ExprPtr e = ParseOperand())
        return e;
    FailExpected(QStringLiteral("Expression"));
}
