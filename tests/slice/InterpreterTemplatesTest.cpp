/*
 * Checks the script template helpers: per-language keywords and handler parameter lists, empty
 * scripts, finding the main block, and adding, finding and listing handler procedures in a
 * TStrings script. Language names match without regard to case, and an unknown language or name
 * yields an empty string. Adding a handler returns the index of its closing line. PascalScript and
 * C++Script handlers go in before the main block, while BasicScript and JScript handlers are
 * appended. The last test compiles the generated scripts with TScript and calls them.
 */
#include "slice/tvxScriptTemplates.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/script/Script.h"

#include <gtest/gtest.h>

namespace {

// Copies a TStrings into a QStringList, so a whole script can be compared in one assertion.
QStringList Lines(const TStrings &s)
{
    QStringList r;
    for (int i = 0; i < s.Count(); ++i)
        r << s.Strings(i);
    return r;
}

// Replaces the whole contents of s, one string per line.
void Fill(TStrings &s, const QStringList &lines)
{
    s.Clear();
    for (const QString &l : lines)
        s.Add(l);
}

} // namespace

TEST(ScriptTemplatesTest, TemplateValues)
{
    struct Case {
        const char *Language, *Name, *Value;
    } cases[] = {
        {"PascalScript", "proc", "procedure"}, {"PascalScript", "begin", "begin"},
        {"PascalScript", "END", "end;"},       {"PascalScript", "lastend", "end."},
        {"pascalscript", "proc", "procedure"}, {"C++Script", "proc", "void"},
        {"C++Script", "begin", "{"},           {"C++Script", "lastend", "}"},
        {"BasicScript", "proc", "sub"},        {"BasicScript", "begin", ""},
        {"BasicScript", "end", "end sub"},     {"JScript", "proc", "function"},
        {"JScript", "lastend", ""},            {"Cobol", "proc", ""},
        {"PascalScript", "roc", ""},           {"PascalScript", "nothing", ""},
    };
    // Template names match exactly but without regard to case ("END" finds end, "roc" finds
    // nothing); PascalScript closes the last block with "end." and other blocks with "end;".
    for (const Case &c : cases)
        EXPECT_EQ(GetScriptTemplateValue(c.Language, c.Name), QString::fromUtf8(c.Value)) << c.Language << " " << c.Name;
}

TEST(ScriptTemplatesTest, MethodParams)
{
    struct Case {
        const char *Type, *Language, *Params;
    } cases[] = {
        {"TtvxGetValue", "PascalScript", "(var Result: Variant);"},
        {"TtvxGetValue2", "PascalScript", "(var Result: Variant; const Final: Boolean);"},
        {"TtvxGetValue", "C++Script", "(Variant &Result)"},
        {"TtvxGetValue2", "c++script", "(Variant &Result, bool Final)"},
        {"TtvxGetValue", "BasicScript", "(Result)"},
        {"TtvxGetValue2", "JScript", "(Result, Final)"},
        {"TtvxGetValue3", "PascalScript", ""},
        {"TtvxGetValue", "Cobol", ""},
    };
    // Each parameter list follows its language's syntax; TtvxGetValue2 adds the Final flag, and an
    // unknown method type or language gives an empty string.
    for (const Case &c : cases)
        EXPECT_EQ(GetScriptMethodParams(c.Type, c.Language), QString::fromUtf8(c.Params)) << c.Type << " " << c.Language;
}

TEST(ScriptTemplatesTest, EmptyScripts)
{
    TStringList s;
    struct Case {
        const char *Language;
        QStringList Lines;
    } cases[] = {
        {"PascalScript", {"begin", "", "end."}},
        {"C++Script", {"{", "", "}"}},
        {"BasicScript", {}},
        {"JScript", {}},
    };
    for (const Case &c : cases) {
        // The old line must be cleared: BasicScript and JScript leave an empty list.
        Fill(s, {"old text"});
        MakeEmptyScript(s, c.Language);
        EXPECT_EQ(Lines(s), c.Lines) << c.Language;
    }
}

TEST(ScriptTemplatesTest, PascalProcedureGoesBeforeTheMainBlock)
{
    TStringList s;
    Fill(s, {"procedure A(var Result: Variant);", "begin", "  Result := 1;", "end;", "", "begin", "", "end."});
    // The main block starts at index 5, at the begin paired with "end.", not at the procedure's
    // begin at index 1.
    EXPECT_EQ(FindMainBlockLine(s, "PascalScript"), 5);
    // B is inserted at the main block's index with a blank line after it, so its "end;" lands at
    // index 8, which is returned.
    EXPECT_EQ(AddScriptProcedure(s, "PascalScript", tvxGetValue, "B"), 8);
    EXPECT_EQ(Lines(s), QStringList({"procedure A(var Result: Variant);", "begin", "  Result := 1;", "end;", "",
                                     "procedure B(var Result: Variant);", "begin", "", "end;", "", "begin", "",
                                     "end."}));
    // Names match without regard to case, but the method type must match too: B has TtvxGetValue's
    // parameters, not TtvxGetValue2's.
    EXPECT_EQ(FindScriptProcedure(s, "PascalScript", "b", tvxGetValue), 5);
    EXPECT_EQ(FindScriptProcedure(s, "PascalScript", "B", tvxGetValue2), -1);
    EXPECT_EQ(FindScriptProcedure(s, "PascalScript", "C", tvxGetValue), -1);
}

TEST(ScriptTemplatesTest, MainBlockWithNestedBlocks)
{
    TStringList s;
    Fill(s, {"var X: Integer;", "begin", "  if X = 0 then", "  begin", "    X := 1;", "  end;", "end."});
    // A nested begin inside the main block does not move it from index 1.
    EXPECT_EQ(FindMainBlockLine(s, "PascalScript"), 1);
    Fill(s, {"end."});
    // "end." alone, or a script holding only a procedure, has no main block, so adding a handler
    // raises Exception.
    EXPECT_EQ(FindMainBlockLine(s, "PascalScript"), -1);
    Fill(s, {"procedure A;", "begin", "end;"});
    EXPECT_EQ(FindMainBlockLine(s, "PascalScript"), -1);
    EXPECT_THROW(AddScriptProcedure(s, "PascalScript", tvxGetValue, "B"), Exception);
    try {
        AddScriptProcedure(s, "PascalScript", tvxGetValue, "B");
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message, "No se puede localizar el procedimiento principal");
    }
    s.Clear();
    EXPECT_EQ(FindMainBlockLine(s, "PascalScript"), 0); // the empty program was made first
    EXPECT_EQ(Lines(s), QStringList({"begin", "", "end."}));
}

TEST(ScriptTemplatesTest, CppProcedure)
{
    TStringList s;
    MakeEmptyScript(s, "C++Script");
    // F's header, braces, body line and blank line fill indexes 0 .. 4, so its closing brace is at
    // 3; G then goes in at index 5, before the main block, and ends at 8.
    EXPECT_EQ(AddScriptProcedure(s, "C++Script", tvxGetValue2, "F"), 3);
    EXPECT_EQ(Lines(s), QStringList({"void F(Variant &Result, bool Final)", "{", "", "}", "", "{", "", "}"}));
    EXPECT_EQ(AddScriptProcedure(s, "C++Script", tvxGetValue, "G"), 8);
    EXPECT_EQ(s.Strings(5), "void G(Variant &Result)");
}

// Languages without a closing main block take new handlers at the end, also
// when the script is empty, and never inside the previous handler.
TEST(ScriptTemplatesTest, BasicAndJScriptAppendAtTheEnd)
{
    for (const char *language : {"BasicScript", "JScript"}) {
        TStringList s;
        // An empty script in these languages has no lines, so the main block line is 0, the end of
        // the list.
        MakeEmptyScript(s, language);
        EXPECT_EQ(FindMainBlockLine(s, language), 0) << language;
        // A takes indexes 0 .. 4 with its end at 3; B is appended at 5 .. 9, with its body line at
        // 7 and its end at 8.
        const int end1 = AddScriptProcedure(s, language, tvxGetValue, "A");
        const int end2 = AddScriptProcedureWithBody(s, language, tvxGetValue, "Result = 1", "", "B");
        const QString proc = GetScriptTemplateValue(language, "proc");
        const QString begin = GetScriptTemplateValue(language, "begin");
        const QString end = GetScriptTemplateValue(language, "end");
        EXPECT_EQ(Lines(s), QStringList({proc + " A(Result)", begin, "", end, "", proc + " B(Result)", begin,
                                         "Result = 1", end, ""}))
            << language;
        EXPECT_EQ(end1, 3);
        EXPECT_EQ(end2, 8);
        TStringList names;
        ListScriptProcedures(s, language, tvxGetValue, names);
        EXPECT_EQ(Lines(names), QStringList({"A", "B"})) << language;
    }
}

TEST(ScriptTemplatesTest, ListingHandlers)
{
    TStringList s;
    Fill(s, {"PROCEDURE Upper(VAR RESULT: VARIANT);", "procedure Detail(var Result: Variant; const Final: Boolean);",
             " procedure Indented(var Result: Variant);", "procedure Other(X: Integer);",
             "procedure   Spaced  (var Result: Variant);   ", "procedure NoParams;", "begin", "end."});
    TStringList names;
    // The stale entry must be gone, because the list is cleared before it is filled.
    names.Add("stale");
    // Keywords match in any case and extra spaces are allowed, but an indented header, other
    // parameters or no parameters are not listed.
    ListScriptProcedures(s, "PascalScript", tvxGetValue, names);
    EXPECT_EQ(Lines(names), QStringList({"Upper", "Spaced"}));
    // Detail is listed only for TtvxGetValue2, whose parameter list includes Final.
    ListScriptProcedures(s, "PascalScript", tvxGetValue2, names);
    EXPECT_EQ(Lines(names), QStringList({"Detail"}));
    EXPECT_EQ(FindScriptProcedure(s, "pascalscript", "upper", tvxGetValue), 0);
    EXPECT_EQ(FindScriptProcedure(s, "PascalScript", "Indented", tvxGetValue), -1);
}

// A handler written on one line is found by its header; one whose parameters
// only begin like the method type's is not.
TEST(ScriptTemplatesTest, OneLineHandlers)
{
    struct Case {
        const char *Language, *Line, *Other;
    };
    static const Case cases[] = {
        {"C++Script", "void Doble(Variant &Result) { Result = Measures[\"Ventas\"].Value * 2; }",
         "void Otra(Variant &Result, bool Final) { }"},
        {"JScript", "function Doble(Result) { Result = Measures['Ventas'].Value * 2; }",
         "function Otra(Result, Final) { }"},
        {"PascalScript", "procedure Doble(var Result: Variant); begin Result := 2; end;",
         "procedure Otra(var Result: Variant; const Final: Boolean); begin end;"},
    };
    for (const Case &c : cases) {
        TStringList s;
        // The TtvxGetValue2 handler sits at index 0 and the one-line TtvxGetValue handler at index
        // 1.
        Fill(s, {QString::fromUtf8(c.Other), QString::fromUtf8(c.Line)});
        EXPECT_EQ(FindScriptProcedure(s, c.Language, "Doble", tvxGetValue), 1) << c.Language;
        // Otra's parameters start like TtvxGetValue's but go on with Final, so it matches only
        // TtvxGetValue2.
        EXPECT_EQ(FindScriptProcedure(s, c.Language, "Otra", tvxGetValue), -1) << c.Language;
        EXPECT_EQ(FindScriptProcedure(s, c.Language, "Otra", tvxGetValue2), 0) << c.Language;
        TStringList names;
        ListScriptProcedures(s, c.Language, tvxGetValue, names);
        EXPECT_EQ(Lines(names), QStringList({"Doble"})) << c.Language;
    }
}

TEST(ScriptTemplatesTest, BodyWithDeclarations)
{
    TStringList s;
    MakeEmptyScript(s, "PascalScript");
    // The declarations go between the header and begin, both strings are split at their line
    // breaks, and "end;" at index 6 is returned.
    const int end = AddScriptProcedureWithBody(s, "PascalScript", tvxGetValue2, "  Result := X;\n  X := 2;",
                                               "var\n  X: Integer;", "Calc");
    EXPECT_EQ(Lines(s), QStringList({"procedure Calc(var Result: Variant; const Final: Boolean);", "var",
                                     "  X: Integer;", "begin", "  Result := X;", "  X := 2;", "end;", "", "begin",
                                     "", "end."}));
    EXPECT_EQ(end, 6);
}

// What the helpers write compiles in its language: an empty handler of each
// kind, and one with declarations and a body, called like the slice calls them.
TEST(ScriptTemplatesTest, GeneratedHandlersCompileInEveryLanguage)
{
    const struct {
        const char *Language, *Declarations, *Code;
    } cases[] = {
        {"PascalScript", "var\n  X: Integer;", "  X := 20;\n  Result := X + 1;"},
        {"C++Script", "  int X = 20;", "  Result = X + 1;"},
        {"BasicScript", "  Dim X", "  X = 20\n  Result = X + 1"},
        {"JScript", "  var X = 20;", "  Result = X + 1;"},
    };
    for (const auto &c : cases) {
        TStringList s;
        MakeEmptyScript(s, c.Language);
        AddScriptProcedure(s, c.Language, tvxGetValue, "Vacio");
        AddScriptProcedure(s, c.Language, tvxGetValue2, "PorRegistro");
        AddScriptProcedureWithBody(s, c.Language, tvxGetValue, c.Code, c.Declarations, "Calc");
        TScript script;
        script.SetLanguage(c.Language);
        script.SetLines(Lines(s));
        // A failure prints the error message, its line and the whole generated script.
        ASSERT_TRUE(script.Compile()) << c.Language << ": " << script.ErrorMessage().toStdString() << " at "
                                      << script.ErrorLine() << "\n" << Lines(s).join('\n').toStdString();
        std::vector<Variant> args(1);
        // Calc's Result is passed in args[0] and comes back as 20 + 1 = 21.
        script.Call(QStringLiteral("Calc"), args);
        EXPECT_EQ(args[0], Variant(21)) << c.Language;
        std::vector<Variant> detail{Variant(5), Variant(true)};
        script.Call(QStringLiteral("PorRegistro"), detail);
        // PorRegistro has an empty body, so the Result of 5 comes back unchanged.
        EXPECT_EQ(detail[0], Variant(5)) << c.Language;
        TStringList names;
        ListScriptProcedures(s, c.Language, tvxGetValue, names);
        // Only TtvxGetValue handlers are listed, so PorRegistro is left out.
        EXPECT_EQ(Lines(names), QStringList({"Vacio", "Calc"})) << c.Language;
    }
}
