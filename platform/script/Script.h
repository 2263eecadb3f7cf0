#pragma once

#include "platform/script/ScriptClass.h"
#include "platform/script/ScriptError.h"
#include "platform/script/ScriptLibrary.h"
#include "platform/script/ScriptProcedure.h"
#include "platform/script/ScriptValue.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <span>

struct TScriptImpl;

// One script: its text in a language, an optional parent script whose names
// it sees, the host classes, constants and variables registered for it, and
// after Compile() its procedures, ready to be called by handle.
//
// Typical use by a host (a slice's interpreter):
//
//     TScript common;                       // the cube's common script
//     common.SetText(commonText);
//     TScript own;
//     RegisterMyClasses(own);               // AddClass / AddEnum on each script
//     own.SetParent(&common);
//     own.SetText(sliceText);
//     own.AddObject("Measures", "TMeasures", &measures);
//     if (common.Compile() && own.Compile()) {
//         const TScriptProcedure *p = own.FindProcedure("Margen");
//         Variant result;                   // bound to "var Result: Variant"
//         Variant *args[] = {&result};
//         own.Call(p, args);                // raises EScriptError on a run-time error
//     }
//
// Names are found without regard to case, in this order: the procedure's
// locals and parameters, the script's own globals, constants and procedures,
// the parent script's (and its parent's), the registered variables, the
// registered constants and enumeration values (own script first, then the
// parents'), and the function library. The main block is compiled but never
// run; global variables keep their values between calls until the next
// compile.
//
// Not thread-safe: one script runs on one thread at a time.
class TScript {
public:
    TScript();
    ~TScript();
    TScript(const TScript &) = delete;
    TScript &operator=(const TScript &) = delete;

    // --- language and text ---

    // The four language names: "PascalScript", "C++Script", "BasicScript",
    // "JScript" (compared without regard to case). All four compile to the
    // same runtime, so a handler computes the same in every language.
    static QStringList Languages();
    static QString DefaultLanguage() { return QStringLiteral("PascalScript"); }
    // An empty name means "PascalScript". Changing it drops the compiled code.
    void SetLanguage(const QString &language);
    QString Language() const;

    void SetText(const QString &text);
    QString Text() const;
    void SetLines(const QStringList &lines);   // joined with line feeds
    // The lines of a text in the language where the identifier stands as a name of its own
    // (not as a member after "."), compared without regard to case, each once, in order;
    // comments and texts name nothing. Text the language cannot read ends the search.
    static QList<int> LinesNaming(const QString &language, const QString &text, const QString &name);
    QStringList Lines() const;

    // The script whose globals and procedures this one sees (not owned; null
    // for none). The parent must be compiled first and stay alive; compiling
    // the parent again requires compiling this script again.
    void SetParent(TScript *parent);
    TScript *Parent() const;

    // --- host registration (kept by Clear) ---

    // A new host class; ancestor is a class registered here or in a parent,
    // or one of the built-in "TObject" and "TPersistent". Returns the class
    // to add members to; it lives as long as the script.
    TScriptClass *AddClass(const QString &name, const QString &ancestor = QStringLiteral("TPersistent"));
    const TScriptClass *FindClass(const QString &name) const;   // here, then in the parents
    // An enumeration type: its names become constants 0, 1, 2, ...
    void AddEnum(const QString &typeName, const QStringList &names);
    void AddConst(const QString &name, const Variant &value);

    // --- variables (dropped by Clear) ---

    // Declares a variable (or replaces its value, keeping compiled code valid).
    void AddVariable(const QString &name, const Variant &value);
    void AddVariable(const QString &name, const QString &typeName, const TScriptValue &value);
    // A variable holding a host object of a registered class (null: nil).
    void AddObject(const QString &name, const QString &className, void *object);
    // The variable's current value; null when undeclared.
    const TScriptValue *Variable(const QString &name) const;

    // Empties the text, drops the variables and the compiled code.
    void Clear();

    // --- compiling ---

    // False on an error, with ErrorMessage/ErrorLine/ErrorColumn set (never raises).
    bool Compile();
    bool Compiled() const;
    QString ErrorMessage() const;   // of the last compile or call; empty when none
    int ErrorLine() const;          // 1-based; 0 when unknown
    int ErrorColumn() const;
    // The identifier the last compile found undeclared, as written; empty after other errors.
    QString ErrorUndeclared() const;

    // --- calling ---

    // A procedure or function of this script (the parents are not searched);
    // null when absent or not compiled.
    const TScriptProcedure *FindProcedure(const QString &name) const;
    // This script's procedures in text order.
    std::vector<const TScriptProcedure *> Procedures() const;

    // Runs a procedure. args bind to its parameters in order: var parameters
    // by reference (the Variant is updated after the run), others by value
    // (JScript: every parameter is updated, so that handlers can set Result);
    // missing ones are Unassigned (or their default). Returns a function's
    // result (Unassigned for a procedure or a null handle). A run-time error,
    // a script's raise, a spent budget or a failed allocation sets
    // ErrorMessage and raises EScriptError with the position. Allocates
    // nothing for procedures with few locals.
    Variant Call(const TScriptProcedure *proc, std::span<Variant *const> args);
    // The same with script values, so that a host passes its objects as objects
    // (a var parameter may come back holding one).
    Variant CallWithObjects(const TScriptProcedure *proc, std::span<TScriptValue *const> args);
    // Convenience: look the procedure up by name and pass values (var
    // parameters write back into args).
    Variant Call(const QString &name, std::vector<Variant> &args);

    // Statements and loop turns one call may run before it is stopped with
    // an EScriptError (a runaway loop). Default 10 000 000.
    void SetStepBudget(qint64 steps);
    qint64 StepBudget() const;

    // Bytes of texts and arrays one call may make, and that the script's
    // globals may hold between calls, before the call is stopped with an
    // EScriptError. Default 512 MB.
    void SetMemoryBudget(qint64 bytes);
    qint64 MemoryBudget() const;
    // Characters of the longest text a script may make. Default 4 M.
    void SetMaxTextLength(qint64 chars);
    qint64 MaxTextLength() const;

    // --- description for the formula editor ---

    // Root item with "Functions" (the library by category) and "Classes"
    // (the classes registered here and in the parents). See TScriptDescItem.
    TScriptDescItem Description() const;

private:
    template <class TArg>
    Variant CallWith(const TScriptProcedure *proc, std::span<TArg *const> args);

    friend class TScriptCompiler;
    friend struct TScriptImpl;
    std::unique_ptr<TScriptImpl> d;
};
