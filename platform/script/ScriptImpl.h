#pragma once

// The private state of a TScript (internal to platform/script).

#include "platform/script/Script.h"
#include "platform/script/ScriptRuntime.h"

#include <QHash>

struct TScriptImpl {
    // --- settings ---
    QString Language = TScript::DefaultLanguage();
    QString Text;
    TScript *Parent = nullptr;
    qint64 StepBudget = 10'000'000;
    qint64 MemoryBudget = qint64(512) << 20;
    qint64 MaxTextLength = qint64(4) << 20;
    qint64 AllocatedSinceCheck = 0;   // bytes calls made since the globals were last weighed

    // --- registrations, kept by Clear ---
    std::vector<std::unique_ptr<TScriptClass>> Classes;   // in registration order
    QHash<QString, TScriptClass *> ClassByName;           // folded name -> class
    struct EnumType {
        QString Name;
        QStringList Values;
    };
    std::vector<EnumType> Enums;
    QHash<QString, Variant> Consts;                       // folded name -> registered constant

    // --- variables, dropped by Clear ---
    struct Var {
        QString Name;
        QString TypeName;
        TScriptValue Value;    // compiled code holds its address
    };
    std::vector<std::unique_ptr<Var>> Vars;
    QHash<QString, Var *> VarByName;

    // --- compiled state ---
    bool Compiled = false;
    quint64 Serial = 0;                                   // changes with every compile and clear
    std::vector<std::pair<const TScript *, quint64>> ParentSerials;   // what we were compiled against
    std::unique_ptr<TScriptValue[]> Globals;              // the script's own variables
    int GlobalCount = 0;
    QHash<QString, int> GlobalByName;
    QHash<QString, TScriptValue> ScriptConsts;            // the script's const section
    std::vector<std::unique_ptr<TScriptProcedure>> Procs; // text order
    QHash<QString, TScriptProcedure *> ProcByName;
    std::vector<std::unique_ptr<ScriptRt::Stmt>> Kept;    // main block: checked, never run
    std::unique_ptr<TScriptProcedure> MainProc;           // the main block's locals

    // --- last error ---
    QString Error;
    int ErrorLine = 0;
    int ErrorColumn = 0;
    QString ErrorUndeclared; // the identifier the last compile found undeclared

    void DropCompiled();
    // The values a script keeps between calls: its own and its parents'
    // globals and variables.
    std::vector<const TScriptValue *> HeldValues() const;
    void SetError(const QString &message, int line, int column)
    {
        Error = message;
        ErrorLine = line;
        ErrorColumn = column;
        ErrorUndeclared.clear();
    }
};

// The built-in root classes every script knows.
const TScriptClass *ScriptObjectClass();       // "TObject"
const TScriptClass *ScriptPersistentClass();   // "TPersistent"
