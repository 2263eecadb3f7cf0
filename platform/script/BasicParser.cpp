/*
 * Recursive-descent parser for the Basic dialect, built on a base class that supplies the current
 * token, Advance, Accept, Expect, lookahead, failure reporting and the ParseLevel and
 * ParsePrefixed helpers. Parse walks the text line by line: Sub and Function go to ParseProc, Dim
 * and Const go to the program's declarations, and anything else goes to the main block. Block
 * statements read their bodies through ParseStatements, which stops at a closing word and leaves
 * it for the caller to check and consume. EndLine follows every statement, so a line end or ":"
 * separates statements. Expressions descend through one function per precedence level, from Or and
 * Xor down to primaries.
 */
#include "platform/script/BasicParser.h"

#include "platform/script/ScriptError.h"

#include <QSet>

using namespace ScriptAst;

namespace {

// Several statements as the one statement a branch or a loop holds.
StmtPtr Wrap(std::vector<StmtPtr> list, const Node &at)
{
    // The block takes its position from the node given, usually the token that opened the branch
    // or loop.
    auto b = std::make_unique<Stmt>();
    b->Kind = StmtKind::Block;
    b->Line = at.Line;
    b->Column = at.Column;
    b->Body = std::move(list);
    return b;
}

} // namespace

TBasicParser::TBasicParser(const QString &text) : TScriptParserBase(text, TScriptSyntax::Basic) {}

bool TBasicParser::IsReserved(const QString &lower) const
{
    static const QSet<QString> words = {
        "and", "as", "byref", "byval", "call", "case", "const", "dim", "do", "else", "elseif", "end",
        "endif", "exit", "for", "function", "if", "is", "loop", "mod", "next", "not", "or", "select",
        "set", "step", "sub", "then", "to", "until", "wend", "while", "xor"};
    // The set holds lowercase words and is matched exactly against the text passed in.
    return words.contains(lower);
}

// --- lines ---

bool TBasicParser::AtLineEnd() const
{
    // ":" counts as a line end, so "a = 1 : b = 2" holds two statements.
    return AtEnd() || FTok.Kind == TScriptTokenKind::Newline || AtSymbol(":");
}

void TBasicParser::SkipLineEnds()
{
    // Blank lines and runs of ":" are skipped together.
    while (FTok.Kind == TScriptTokenKind::Newline || AtSymbol(":"))
        Advance();
}

void TBasicParser::EndLine()
{
    // The end of the text closes the last line, so no trailing newline is needed.
    if (AtEnd())
        return;
    // Anything left after a complete statement fails, e.g. "x = 1 2".
    if (!AtLineEnd())
        FailExpected(QStringLiteral("End of line"));
    Advance();
}

// --- declarations ---

Program TBasicParser::Parse()
{
    Program program;
    program.ParensIndex = true;
    program.ValuesToRefParams = true;
    auto main = Make<Stmt>();
    main->Kind = StmtKind::Block;
    for (;;) {
        SkipLineEnds();
        if (AtEnd())
            break;
        // AtKeyword only looks, leaving the word for ParseProc.
        if (AtKeyword("sub") || AtKeyword("function")) {
            program.Procs.push_back(ParseProc());
        } else if (Accept("dim")) {
            for (VarDecl &v : ParseDimList())
                program.Vars.push_back(std::move(v));
        } else if (AtKeyword("const")) {
            ParseConsts(program.Consts);
        } else {
            main->Body.push_back(ParseStatement());
        }
        EndLine();
    }
    program.Main = std::move(main);
    return program;
}

ProcDecl TBasicParser::ParseProc()
{
    ProcDecl proc = OpenProc();
    // A function's value comes from assignments to its own name.
    proc.ImplicitResult = false;
    proc.NameIsResult = true;
    // The parameter list is optional: "Sub Main" has no parentheses and no parameters.
    if (AtSymbol("("))
        ParseParams(proc);
    if (proc.IsFunction)
        proc.ResultType = ParseAsType();
    EndLine();
    std::vector<StmtPtr> body;
    // FProc points at the local proc only while its body is read, so Const lines at any depth
    // inside it are appended to proc.Consts.
    FProc = &proc;
    ParseStatements(body);
    FProc = nullptr;
    proc.Body = Wrap(std::move(body), proc);
    // The closing words must match the kind, so "End Sub" closing a Function fails here.
    ExpectEnd(proc.IsFunction ? "function" : "sub");
    return proc;
}

void TBasicParser::ParseParams(ProcDecl &proc)
{
    Expect("(");
    if (Accept(")"))
        return;
    do {
        Param p;
        p.Line = FTok.Line;
        p.Column = FTok.Column;
        // A parameter is ByRef unless ByVal is written; an explicit ByRef is accepted and changes
        // nothing.
        p.ByRef = !Accept("byval");
        if (p.ByRef)
            Accept("byref");
        p.Name = ExpectIdent();
        p.TypeName = ParseAsType();
        if (Accept("="))
            p.Default = ParseExpression();
        proc.Params.push_back(std::move(p));
    } while (Accept(","));
    Expect(")");
}

QString TBasicParser::ParseAsType()
{
    // Without "As", the type name is empty.
    if (!Accept("as"))
        return {};
    if (FTok.Kind != TScriptTokenKind::Ident)
        FailExpected(QStringLiteral("Type name"));
    QString name = FTok.Text;
    Advance();
    return name;
}

std::vector<VarDecl> TBasicParser::ParseDimList()
{
    std::vector<VarDecl> out;
    do {
        VarDecl v;
        v.Line = FTok.Line;
        v.Column = FTok.Column;
        v.Name = ExpectIdent();
        // "Dim a(10)" is rejected here; only names without bounds are accepted.
        if (AtSymbol("("))
            Fail(QStringLiteral("Arrays with bounds are not supported: use Array(...)"));
        v.TypeName = ParseAsType();
        if (Accept("="))
            v.Init = ParseExpression();
        out.push_back(std::move(v));
    } while (Accept(","));
    return out;
}

void TBasicParser::ParseConsts(std::vector<ConstDecl> &out)
{
    // Several constants may share a line, e.g. "Const A = 1, B = 2".
    Expect("const");
    do {
        ConstDecl c;
        c.Line = FTok.Line;
        c.Column = FTok.Column;
        c.Name = ExpectIdent();
        // The As type is read and dropped, so a constant keeps only its name and value.
        ParseAsType();
        Expect("=");
        c.Value = ParseExpression();
        out.push_back(std::move(c));
    } while (Accept(","));
}

// --- statements ---

void TBasicParser::ParseStatements(std::vector<StmtPtr> &out)
{
    // These words end a list without being consumed, and each caller checks for its own closer;
    // "Next" closing an If, for example, fails in ParseIf's ExpectEnd("if").
    static const char *const blockWords[] = {"end", "endif", "else", "elseif", "next", "loop", "wend", "case"};
    for (;;) {
        SkipLineEnds();
        if (AtEnd())
            return;
        for (const char *w : blockWords)
            if (AtKeyword(w))
                return;
        if (AtKeyword("const")) {
            // Outside a procedure, a Const line nested in a block (e.g. inside If) fails. Inside
            // one, it goes to the procedure whatever its depth.
            if (!FProc)
                Fail(QStringLiteral("Const is allowed at the top of the text or in a procedure"));
            ParseConsts(FProc->Consts);
        } else {
            out.push_back(ParseStatement());
        }
        EndLine();
    }
}

void TBasicParser::ExpectEnd(const char *what)
{
    Expect("end");
    Expect(what);
}

StmtPtr TBasicParser::ParseStatement()
{
    DepthGuard guard(*this);
    const int line = FTok.Line, column = FTok.Column;
    StmtPtr s;
    if (AtKeyword("if")) {
        s = ParseIf();
    } else if (AtKeyword("for")) {
        s = ParseFor();
    } else if (AtKeyword("while")) {
        s = ParseWhile();
    } else if (AtKeyword("do")) {
        s = ParseDo();
    } else if (AtKeyword("select")) {
        s = ParseSelect();
    } else if (AtKeyword("exit")) {
        s = ParseExit();
    } else if (Accept("dim")) {
        s = std::make_unique<Stmt>();
        s->Kind = StmtKind::Declare;
        s->Decls = ParseDimList();
    } else if (AtKeyword("sub") || AtKeyword("function")) {
        Fail(QStringLiteral("Nested procedures are not supported"));
    } else {
        s = ParseSimple();
    }
    // Every statement gets the position of its first token, including kinds built without one,
    // such as Exit and Dim.
    s->Line = line;
    s->Column = column;
    return s;
}

StmtPtr TBasicParser::ParseIf()
{
    auto s = Open("if", StmtKind::If);
    s->Value = ParseExpression();
    const TScriptToken then = FTok;
    Expect("then");
    // Single-line form: something after Then on the same line, or a ":" right after Then. No End
    // If is read for it, e.g. "If x Then y = 1 Else y = 2".
    if (!AtLineEnd() || AtSymbol(":")) {
        // If c Then a : b Else c : d, all on one line
        auto inlineList = [this](std::vector<StmtPtr> &out) {
            // Stops at the line end or at Else; ":" between statements is skipped.
            while (!AtEnd() && FTok.Kind != TScriptTokenKind::Newline && !AtKeyword("else")) {
                if (!Accept(":"))
                    out.push_back(ParseStatement());
            }
        };
        std::vector<StmtPtr> thenPart, elsePart;
        inlineList(thenPart);
        s->Body.push_back(Wrap(std::move(thenPart), Pos(then)));
        if (Accept("else")) {
            inlineList(elsePart);
            s->Else.push_back(Wrap(std::move(elsePart), Pos(then)));
        }
        return s;
    }
    std::vector<StmtPtr> body;
    ParseStatements(body);
    s->Body.push_back(Wrap(std::move(body), Pos(then)));
    // ElseIf chains nest: If a ... ElseIf b ... Else ... becomes If a with an Else holding If b,
    // whose own Else holds the last part. The variable last tracks the innermost If.
    Stmt *last = s.get();
    while (AtKeyword("elseif")) {
        const TScriptToken at = FTok;
        Advance();
        auto next = std::make_unique<Stmt>();
        next->Kind = StmtKind::If;
        next->Line = at.Line;
        next->Column = at.Column;
        next->Value = ParseExpression();
        Expect("then");
        std::vector<StmtPtr> part;
        ParseStatements(part);
        next->Body.push_back(Wrap(std::move(part), Pos(at)));
        // The pointer is taken before next is moved into the outer Else.
        Stmt *raw = next.get();
        last->Else.push_back(std::move(next));
        last = raw;
    }
    if (AtKeyword("else")) {
        const TScriptToken at = FTok;
        Advance();
        std::vector<StmtPtr> part;
        ParseStatements(part);
        last->Else.push_back(Wrap(std::move(part), Pos(at)));
    }
    // Both "EndIf" and "End If" close the statement.
    if (!Accept("endif"))
        ExpectEnd("if");
    return s;
}

StmtPtr TBasicParser::ParseFor()
{
    auto s = Open("for", StmtKind::For);
    auto var = Make<Expr>();
    var->Kind = ExprKind::Name;
    var->Name = ExpectIdent();
    s->Target = std::move(var);
    Expect("=");
    s->Value = ParseExpression();
    Expect("to");
    s->Limit = ParseExpression();
    if (Accept("step"))
        s->Step = ParseExpression();
    const TScriptToken at = FTok;
    std::vector<StmtPtr> body;
    ParseStatements(body);
    s->Body.push_back(Wrap(std::move(body), Pos(at)));
    Expect("next");
    // The name after Next is skipped without being checked against the loop variable.
    if (AtName())
        Advance();   // the loop variable, repeated
    return s;
}

StmtPtr TBasicParser::ParseWhile()
{
    auto s = Open("while", StmtKind::While);
    s->Value = ParseExpression();
    const TScriptToken at = FTok;
    std::vector<StmtPtr> body;
    ParseStatements(body);
    s->Body.push_back(Wrap(std::move(body), Pos(at)));
    if (!Accept("wend"))
        ExpectEnd("while");
    return s;
}

// Do [While|Until c] ... Loop [While|Until c]: a while loop, a repeat loop or
// an endless one.
StmtPtr TBasicParser::ParseDo()
{
    const TScriptToken at = FTok;
    Expect("do");
    auto condition = [this]() -> ExprPtr {
        if (!AtKeyword("while") && !AtKeyword("until"))
            return nullptr;
        const TScriptToken word = FTok;
        Advance();
        ExprPtr c = ParseExpression();
        // "Until c" becomes Not c, so each condition means "go on while true".
        return word.IsKeyword("until") ? MakeUnary(Op::LNot, std::move(c), word) : std::move(c);
    };
    ExprPtr before = condition();   // true: go on
    std::vector<StmtPtr> body;
    ParseStatements(body);
    Expect("loop");
    ExprPtr after = condition();
    // E.g. "Do While a ... Loop Until b" is rejected.
    if (before && after)
        Fail(QStringLiteral("A Do loop has its condition either after Do or after Loop"));
    auto s = std::make_unique<Stmt>();
    // A condition after Loop gives a repeat loop that ends when the condition fails: "Loop While
    // x" repeats until Not x. The body goes in directly, without Wrap.
    if (after) {
        s->Kind = StmtKind::Repeat;
        s->Body = std::move(body);
        s->Value = MakeUnary(Op::LNot, std::move(after), at);
        return s;
    }
    // "Do ... Loop" with no condition loops while True; only Exit Do or Exit Sub leaves it.
    if (!before) {
        before = std::make_unique<Expr>();
        before->Literal = LiteralKind::True;
    }
    s->Kind = StmtKind::While;
    s->Value = std::move(before);
    s->Body.push_back(Wrap(std::move(body), Pos(at)));
    return s;
}

StmtPtr TBasicParser::ParseSelect()
{
    // Only "Select" is consumed here; "case" is passed to Open together with the kind.
    Expect("select");
    auto s = Open("case", StmtKind::Case);
    s->Value = ParseExpression();
    // The selector must end its line, so the first Case starts on a new line.
    EndLine();
    SkipLineEnds();
    while (AtKeyword("case")) {
        const TScriptToken at = FTok;
        Advance();
        // Case Else ends the branches; a Case after it fails at ExpectEnd("select").
        if (Accept("else")) {
            ParseStatements(s->Else);
            break;
        }
        CaseBranch branch;
        do {
            CaseLabel label;
            // E.g. "Case 1, 3 To 5" gives two labels, {1} and {3 to 5}.
            label.Low = ParseExpression();
            if (Accept("to"))
                label.High = ParseExpression();
            branch.Labels.push_back(std::move(label));
        } while (Accept(","));
        std::vector<StmtPtr> body;
        ParseStatements(body);
        branch.Body = Wrap(std::move(body), Pos(at));
        s->Branches.push_back(std::move(branch));
    }
    ExpectEnd("select");
    return s;
}

StmtPtr TBasicParser::ParseExit()
{
    Expect("exit");
    auto s = std::make_unique<Stmt>();
    // Exit For, Exit Do and Exit While all give the same Break kind.
    if (Accept("sub") || Accept("function"))
        s->Kind = StmtKind::Exit;
    else if (Accept("for") || Accept("do") || Accept("while"))
        s->Kind = StmtKind::Break;
    else
        FailExpected(QStringLiteral("'Sub', 'Function', 'For', 'Do' or 'While'"));
    return s;
}

// An assignment (Set optional) or a call, with its arguments in parentheses,
// without them, or after Call.
StmtPtr TBasicParser::ParseSimple()
{
    const bool isCall = Accept("call");
    // Call and Set never combine, and after Call the statement is never an assignment.
    const bool isSet = !isCall && Accept("set");
    if (!AtName())
        FailExpected(QStringLiteral("Statement"));
    ExprPtr target = ParsePrimary();
    auto s = std::make_unique<Stmt>();
    if (!isCall && Accept("=")) {
        // Assignable targets are names, members, and calls whose object is not itself a call:
        // "a(1) = x" is accepted, "f(1)(2) = x" is not.
        const bool assignable = target->Kind == ExprKind::Name || target->Kind == ExprKind::Member
                             || (target->Kind == ExprKind::Call && target->Object->Kind != ExprKind::Call);
        if (!assignable)
            throw EScriptError(QStringLiteral("Left side cannot be assigned to"), target->Line, target->Column);
        s->Kind = StmtKind::Assign;
        s->Target = std::move(target);
        s->Value = ParseExpression();
        return s;
    }
    if (isSet)
        FailExpected(QStringLiteral("'='"));
    // A call without parentheses, e.g. "Show a, b". The Else check stops a single-line If's then
    // part before its Else.
    if (!AtLineEnd() && !AtKeyword("else")) {
        // Name a, b: a call without parentheses
        auto call = std::make_unique<Expr>();
        call->Kind = ExprKind::Call;
        call->Line = target->Line;
        call->Column = target->Column;
        do {
            call->Args.push_back(ParseExpression());
        } while (Accept(","));
        call->Object = std::move(target);
        target = std::move(call);
    }
    s->Kind = StmtKind::Call;
    s->Value = std::move(target);
    return s;
}

// --- expressions ---

ExprPtr TBasicParser::ParseExpression()
{
    // From loosest to tightest: Or and Xor, And, Not, comparisons, &, + and -, Mod, \, * and /,
    // unary signs. So "a + b Mod c" is a + (b Mod c).
    return ParseLevel({{"or", Op::Or}, {"xor", Op::Xor}}, [this] { return ParseAnd(); });
}

ExprPtr TBasicParser::ParseAnd()
{
    return ParseLevel({{"and", Op::And}}, [this] { return ParseNot(); });
}

// Not binds more loosely than comparisons: Not a = b is Not (a = b).
ExprPtr TBasicParser::ParseNot()
{
    return ParsePrefixed({{"not", Op::Not}}, [this] { return ParseComparison(); });
}

ExprPtr TBasicParser::ParseComparison()
{
    // "Is" compiles as equality, e.g. "x Is Nothing".
    return ParseLevel({{"=", Op::Eq}, {"<>", Op::Ne}, {"<", Op::Lt}, {"<=", Op::Le}, {">", Op::Gt}, {">=", Op::Ge},
                       {"is", Op::Eq}},
                      [this] { return ParseConcat(); });
}

ExprPtr TBasicParser::ParseConcat()
{
    return ParseLevel({{"&", Op::Concat}}, [this] { return ParseAdditive(); });
}

ExprPtr TBasicParser::ParseAdditive()
{
    return ParseLevel({{"+", Op::Add}, {"-", Op::Sub}}, [this] { return ParseMod(); });
}

ExprPtr TBasicParser::ParseMod()
{
    return ParseLevel({{"mod", Op::Mod}}, [this] { return ParseIntDiv(); });
}

ExprPtr TBasicParser::ParseIntDiv()
{
    return ParseLevel({{"\\", Op::IntDiv}}, [this] { return ParseMultiplicative(); });
}

ExprPtr TBasicParser::ParseMultiplicative()
{
    return ParseLevel({{"*", Op::Mul}, {"/", Op::Div}}, [this] { return ParseUnary(); });
}

ExprPtr TBasicParser::ParseUnary()
{
    // Signs bind tighter than *, so "-a * b" is (-a) * b.
    return ParsePrefixed({{"-", Op::Neg}, {"+", Op::Plus}}, [this] { return ParsePrimary(); });
}

ExprPtr TBasicParser::ParsePrimary()
{
    DepthGuard guard(*this);
    auto e = Make<Expr>();
    if (Accept("nothing")) {
        e->Literal = LiteralKind::Nil;
        return e;
    }
    if (Accept("empty")) {
        e->Literal = LiteralKind::Unassigned;
        return e;
    }
    // Only "Array" directly followed by "(" builds an array literal; otherwise the word goes on to
    // ParseOperand.
    if (AtKeyword("array") && PeekToken().IsSymbol("(")) {
        Advance();
        Advance();
        e->Kind = ExprKind::Array;
        ParseArgs(e->Args, ")");
        return e;
    }
    if (ExprPtr operand = ParseOperand(false))
        return operand;
    FailExpected(QStringLiteral("Expression"));
}
