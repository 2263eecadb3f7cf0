/*
 * Keeps each script language's syntax (procedure keyword, begin and end texts, and the text
 * closing the main block) and each handler kind's parameter text in the shared text table, and
 * edits script texts line by line with them. The lookups register the entries when they are
 * missing, then read the name="value" templates or the Language=params lines. Adding a procedure
 * first locates the main block, writing the language's empty program into an empty script, and
 * then inserts the lines there.
 */
#include "slice/tvxScriptTemplates.h"

#include "engine/tvxRes.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

#include <QRegularExpression>

namespace {

// --- the tables ---

struct LanguageTemplate {
    const char *Language;
    const char *Text;
};

// Each Text is one line of space-separated name="value" pairs read by GetScriptTemplateValue; an
// empty begin, as in BasicScript, leaves a blank line where the begin text would go.
const LanguageTemplate kTemplates[] = {
    {"PascalScript", R"(proc="procedure" begin="begin" end="end;" lastend="end.")"},
    {"C++Script", R"(proc="void" begin="{" end="}" lastend="}")"},
    {"BasicScript", R"(proc="sub" begin="" end="end sub" lastend="")"},
    {"JScript", R"(proc="function" begin="{" end="}" lastend="")"},
};

// Each line is Language=parameter text; GetScriptMethodParams returns everything after the first
// '=' of the matching line, and that text is written directly after the procedure name.
const char *const kGetValue = "PascalScript=(var Result: Variant);\n"
                              "C++Script=(Variant &Result)\n"
                              "BasicScript=(Result)\n"
                              "JScript=(Result)";
const char *const kGetValue2 = "PascalScript=(var Result: Variant; const Final: Boolean);\n"
                               "C++Script=(Variant &Result, bool Final)\n"
                               "BasicScript=(Result, Final)\n"
                               "JScript=(Result, Final)";

// Checks one signature key and one language key; when either is missing, RegisterScriptTemplates
// adds all the entries.
void EnsureTemplates()
{
    TtvxResources *res = GetResources();
    if (res->IndexOfKey(tvxGetValue2) < 0 || res->IndexOfKey(tvxPascalScript) < 0)
        RegisterScriptTemplates();
}

// Known rests on proc alone, because every template in kTemplates has a non-empty proc while begin
// and lastend may be empty.
struct Syntax {
    QString Proc, Begin, End, LastEnd;
    bool Known = false; // the language has a template
};

Syntax SyntaxOf(const QString &ALanguage)
{
    Syntax s;
    s.Proc = GetScriptTemplateValue(ALanguage, QStringLiteral("proc"));
    s.Begin = GetScriptTemplateValue(ALanguage, QStringLiteral("begin"));
    s.End = GetScriptTemplateValue(ALanguage, QStringLiteral("end"));
    s.LastEnd = GetScriptTemplateValue(ALanguage, QStringLiteral("lastend"));
    s.Known = !s.Proc.isEmpty();
    return s;
}

QStringList LinesOf(const QString &AText)
{
    TStringList list;
    list.SetText(AText);
    QStringList r;
    for (int i = 0; i < list.Count(); ++i)
        r << list.Strings(i);
    return r;
}

// The text of a header from its "(" on holds the method type's parameter
// text: that text, then nothing or the body written on the same line
// ("void f(Variant &Result) { Result = 1; }"). The parameter text ends the
// parameter list, so whatever follows it can only be the body.
bool HasParams(const QString &ARest, const QString &AParams)
{
    // An empty parameter text, from an unknown method type or language, never matches, so nothing
    // is listed or found for it.
    return !AParams.isEmpty() && ARest.startsWith(AParams, Qt::CaseInsensitive);
}

[[noreturn]] void RaiseCantFindProc()
{
    throw Exception(GetResources()->Get(QStringLiteral("dsCantFindProc")));
}

// FindMainBlockLine may first replace an empty script with the empty program; its -1 becomes the
// dsCantFindProc exception, so callers never insert at a negative index.
int InsertPosition(TStrings &AScript, const QString &ALanguage)
{
    const int p = FindMainBlockLine(AScript, ALanguage);
    if (p < 0)
        RaiseCantFindProc();
    return p;
}

} // namespace

// --- the text table ---

void RegisterScriptTemplates()
{
    TtvxResources *res = GetResources();
    for (const LanguageTemplate &t : kTemplates)
        res->AddW(QString::fromLatin1(t.Language), QString::fromLatin1(t.Text));
    res->AddW(tvxGetValue, QString::fromLatin1(kGetValue));
    res->AddW(tvxGetValue2, QString::fromLatin1(kGetValue2));
}

QString GetScriptTemplateValue(const QString &ALanguage, const QString &AName)
{
    EnsureTemplates();
    const QString tmpl = GetResources()->Get(ALanguage);
    if (tmpl == ALanguage || AName.isEmpty()) // the table gives the key back for a missing entry
        return {};
    const QString upper = tmpl.toUpper();
    const QString key = AName.toUpper() + QStringLiteral("=\"");
    // A hit counts only at the start or after a space, so looking up "end" skips the END=" inside
    // LASTEND=", where the character before it is T.
    for (qsizetype at = upper.indexOf(key); at >= 0; at = upper.indexOf(key, at + 1)) {
        if (at > 0 && upper.at(at - 1) != u' ')
            continue;
        // The value runs to the next quote, cut from the original text so its case is kept;
        // without a closing quote it takes the rest. For C++Script, "begin" gives "{".
        const qsizetype from = at + key.size();
        const qsizetype to = tmpl.indexOf(u'"', from);
        return to < 0 ? tmpl.mid(from) : tmpl.mid(from, to - from);
    }
    return {};
}

QString GetScriptMethodParams(const QString &AMethodType, const QString &ALanguage)
{
    EnsureTemplates();
    const QString table = GetResources()->Get(AMethodType);
    if (table == AMethodType)
        return {};
    // The first line whose text before its first '=' equals the language, in any case, wins.
    for (const QString &line : LinesOf(table)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).compare(ALanguage, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

// --- listing and finding handlers ---

void ListScriptProcedures(const TStrings &AScript, const QString &ALanguage, const QString &AMethodType,
                          TStrings &AResult)
{
    AResult.Clear();
    const QString proc = GetScriptTemplateValue(ALanguage, QStringLiteral("proc")).toUpper();
    const QString params = GetScriptMethodParams(AMethodType, ALanguage);
    if (proc.isEmpty())
        return;
    for (int i = 0; i < AScript.Count(); ++i) {
        const QString line = AScript.Strings(i);
        if (!line.toUpper().startsWith(proc))
            continue;
        const QString tail = line.mid(proc.size());
        const qsizetype paren = tail.indexOf(u'(');
        if (paren < 0)
            continue;
        // A header must start in the first column. Example in PascalScript: "procedure Calc(var
        // Result: Variant);" gives the name "Calc", and the text from "(" starts with the
        // TtvxGetValue parameter text, so Calc is listed; at most 255 characters from the "(" are
        // compared.
        const QString name = tail.left(paren).trimmed();
        if (HasParams(tail.mid(paren).trimmed().left(255), params))
            AResult.Add(name);
    }
}

int FindScriptProcedure(const TStrings &AScript, const QString &ALanguage, const QString &AName,
                        const QString &AMethodType)
{
    const QString proc = GetScriptTemplateValue(ALanguage, QStringLiteral("proc"));
    const QString params = GetScriptMethodParams(AMethodType, ALanguage);
    if (proc.isEmpty())
        return -1;
    // Exactly one space may separate keyword and name, and "(" must follow the name directly, so
    // "void Calc (" is not found; line.mid drops the "(", which is put back before the parameter
    // check.
    const QString key = (proc + u' ' + AName + u'(').toUpper();
    for (int i = 0; i < AScript.Count(); ++i) {
        const QString line = AScript.Strings(i);
        if (!line.toUpper().startsWith(key))
            continue;
        if (HasParams((u'(' + line.mid(key.size())).trimmed(), params))
            return i;
    }
    return -1;
}

// --- the main block ---

int FindMainBlockLine(TStrings &AScript, const QString &ALanguage)
{
    // A script of no lines, or of one empty line, becomes the empty program first, so PascalScript
    // has "begin", "", "end." to search.
    if (AScript.Count() == 0 || (AScript.Count() == 1 && AScript.Strings(0).isEmpty()))
        MakeEmptyScript(AScript, ALanguage);
    const Syntax s = SyntaxOf(ALanguage);
    if (!s.Known)
        return -1;
    // Without a closing main block new procedures go after everything else:
    // before the last line they would land inside the previous procedure.
    if (s.LastEnd.isEmpty())
        return AScript.Count();
    const QString lastEnd = s.LastEnd.toUpper();
    int last = AScript.Count() - 1;
    while (last >= 0 && !AScript.Strings(last).toUpper().contains(lastEnd))
        --last;
    if (last <= 0)
        return -1;
    const QString end = s.End.toUpper();
    const QString begin = s.Begin.toUpper();
    int depth = 1;
    for (int i = last - 1; i >= 0; --i) {
        const QString line = AScript.Strings(i).toUpper();
        if (!end.isEmpty() && line.contains(end))
            ++depth;
        if (!begin.isEmpty() && line.contains(begin))
            --depth;
        if (depth == 0)
            return i;
    }
    return 0;
}

// --- adding handlers ---

int AddScriptProcedure(TStrings &AScript, const QString &ALanguage, const QString &AMethodType,
                       const QString &AName)
{
    const int p = InsertPosition(AScript, ALanguage);
    const Syntax s = SyntaxOf(ALanguage);
    AScript.BeginUpdate();
    AScript.Insert(p, s.Proc + u' ' + AName + GetScriptMethodParams(AMethodType, ALanguage));
    AScript.Insert(p + 1, s.Begin);
    AScript.Insert(p + 2, QString());
    AScript.Insert(p + 3, s.End);
    AScript.Insert(p + 4, QString());
    AScript.EndUpdate();
    return p + 3;
}

int AddScriptProcedureWithBody(TStrings &AScript, const QString &ALanguage, const QString &AMethodType,
                               const QString &ACode, const QString &AVarSection, const QString &AName)
{
    int p = InsertPosition(AScript, ALanguage);
    const Syntax s = SyntaxOf(ALanguage);
    // Pascal declares locals between the header and "begin"; in C++Script and
    // JScript declarations are statements, so they open the body.
    const bool declarationsInBody = s.Begin == QLatin1String("{");
    auto insertDeclarations = [&] {
        if (!AVarSection.isEmpty())
            for (const QString &line : LinesOf(AVarSection))
                AScript.Insert(p++, line);
    };
    AScript.BeginUpdate();
    AScript.Insert(p++, s.Proc + u' ' + AName + GetScriptMethodParams(AMethodType, ALanguage));
    if (!declarationsInBody)
        insertDeclarations();
    AScript.Insert(p++, s.Begin);
    if (declarationsInBody)
        insertDeclarations();
    for (const QString &line : LinesOf(ACode))
        AScript.Insert(p++, line);
    // Example, PascalScript at p = 0 with one declaration and two code lines: header 0,
    // declaration 1, begin 2, code 3 and 4, end 5 returned, blank 6.
    const int endLine = p;
    AScript.Insert(p++, s.End);
    AScript.Insert(p, QString());
    AScript.EndUpdate();
    return endLine;
}

void MakeEmptyScript(TStrings &AScript, const QString &ALanguage)
{
    const Syntax s = SyntaxOf(ALanguage);
    AScript.BeginUpdate();
    AScript.Clear();
    // Languages without lastend get an empty text, so FindMainBlockLine then returns the count 0
    // and new procedures start the script.
    if (!s.LastEnd.isEmpty()) {
        AScript.Add(s.Begin);
        AScript.Add(QString());
        AScript.Add(s.LastEnd);
    }
    AScript.EndUpdate();
}

// --- names ---

QString ScriptIdentifierOf(const QString &AText)
{
    QString name;
    // The decomposed form puts an accent apart from its letter, so "Año" keeps "Ano".
    for (const QChar c : AText.normalized(QString::NormalizationForm_KD)) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_')
            name += c;
    }
    // Only ASCII letters, digits and underscores survive, so the name can come out empty; "1st
    // Qtr" gives "_1stQtr".
    if (!name.isEmpty() && name.at(0).isDigit())
        name.prepend(u'_');
    return name;
}

bool ScriptMentions(const TStrings &AScript, const QString &AName)
{
    if (AName.isEmpty())
        return false;
    // The look-arounds exclude identifier characters on both sides and the name is escaped, so
    // "Sales" matches "Sales := 1" but not "TotalSales", and dots in a name match literally.
    const QRegularExpression word(
        QStringLiteral("(?<![A-Za-z0-9_])%1(?![A-Za-z0-9_])").arg(QRegularExpression::escape(AName)),
        QRegularExpression::CaseInsensitiveOption);
    for (int i = 0; i < AScript.Count(); ++i)
        if (word.match(AScript.Strings(i)).hasMatch())
            return true;
    return false;
}
