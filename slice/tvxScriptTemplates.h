#pragma once

#include <QString>

class TStrings;

// Script texts in the four languages: the language templates and handler
// signatures kept in the text table, and the helpers that list, find and add
// handler procedures in a script. The measure and formula editors and the
// measures container generate handlers through them.

// The handler kinds, by the name of their method type.
inline const QString tvxGetValue = QStringLiteral("TtvxGetValue");   // (var Result)
inline const QString tvxGetValue2 = QStringLiteral("TtvxGetValue2"); // (var Result; const Final)

// The four language names.
inline const QString tvxPascalScript = QStringLiteral("PascalScript");
inline const QString tvxCppScript = QStringLiteral("C++Script");
inline const QString tvxBasicScript = QStringLiteral("BasicScript");
inline const QString tvxJScript = QStringLiteral("JScript");

// Puts the language templates and the two signature tables into the text
// table. The lookups below call it themselves when the entries are missing.
void RegisterScriptTemplates();

// One attribute ("proc", "begin", "end", "lastend") of a language's
// template; empty when the language or the attribute is unknown.
QString GetScriptTemplateValue(const QString &ALanguage, const QString &AName);
// The parameter text of a handler kind in a language; empty when unknown.
QString GetScriptMethodParams(const QString &AMethodType, const QString &ALanguage);

// Clears AResult and adds the name of every procedure whose header has the
// method type's parameter text (its body may follow on the same line).
void ListScriptProcedures(const TStrings &AScript, const QString &ALanguage, const QString &AMethodType,
                          TStrings &AResult);
// The line of the named procedure's header with that parameter text; -1 when absent.
int FindScriptProcedure(const TStrings &AScript, const QString &ALanguage, const QString &AName,
                        const QString &AMethodType);
// The line before which new procedures go; -1 when none can be found. Fills
// an empty text with the language's empty program first. Languages without a
// closing main block (BasicScript, JScript) take new procedures at the end.
int FindMainBlockLine(TStrings &AScript, const QString &ALanguage);
// Inserts an empty procedure; returns the line of its end. Raises Exception
// with the "dsCantFindProc" text when no main block is found.
int AddScriptProcedure(TStrings &AScript, const QString &ALanguage, const QString &AMethodType,
                       const QString &AName);
// Inserts a procedure with local declarations (AVarSection, lines) and body
// (ACode, lines); returns the line of its end. The declarations go where the
// language takes them: before the begin text in PascalScript and BasicScript,
// right after the opening brace in C++Script and JScript.
int AddScriptProcedureWithBody(TStrings &AScript, const QString &ALanguage, const QString &AMethodType,
                               const QString &ACode, const QString &AVarSection, const QString &AName);
// Replaces the text with the language's empty program.
void MakeEmptyScript(TStrings &AScript, const QString &ALanguage);

// A procedure name made from a free text (a measure's name): its letters with their accents
// dropped, its digits and underscores, every other character left out; a leading digit gets an
// underscore before it. Every language takes such a name.
QString ScriptIdentifierOf(const QString &AText);
// Whether the script holds AName as a whole word, in any case: as a procedure, a variable or in a
// comment. A new procedure of that name could clash with what is there.
bool ScriptMentions(const TStrings &AScript, const QString &AName);
