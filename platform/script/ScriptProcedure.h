#pragma once

#include "platform/script/ScriptValue.h"

#include <QString>

#include <memory>
#include <vector>

namespace ScriptRt {
struct Stmt;
}

// A compiled procedure or function of a script: the handle TScript::FindProcedure
// gives and TScript::Call takes. It lives until its script is cleared or
// compiled again.
class TScriptProcedure {
public:
    struct Param {
        QString Name;
        QString TypeName;
        bool ByRef = false;         // var / out
        bool IsConst = false;
        bool HasDefault = false;
        TScriptValue Default;
        int Index = 0;              // slot (value parameter) or reference index (var parameter)
    };

    TScriptProcedure();
    ~TScriptProcedure();

    QString Name;
    bool IsFunction = false;
    QString ResultType;             // functions only ("" when untyped)
    std::vector<Param> Params;
    int Line = 0;                   // position of the header in the text
    int Column = 0;
    bool WriteBackParams = false;   // a host call reads every parameter back (JScript handlers)

    // --- runtime layout, filled by the compiler ---
    int SlotCount = 0;              // value parameters, locals and Result
    int RefCount = 0;               // var parameters
    int ResultSlot = -1;            // functions: the slot of Result
    std::vector<TScriptValue> SlotInit;   // initial value of every slot (typed defaults)
    std::unique_ptr<ScriptRt::Stmt> Body;
    const class TScript *Owner = nullptr;
};
