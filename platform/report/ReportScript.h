#pragma once
// A report's script: its text compiled by the program's script engine in the report's
// language, with the report's named objects, its global variables and the classes of
// the report layer and of every script module visible to it. The report runs its
// event procedures through it.

#include "platform/rtl/Variant.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TScript;
class TScriptClass;
class TScriptValue;
class TrpxComponent;
class TrpxReport;

// A parameter of a report script procedure: a value, or an object that the script
// sees as an object (a Sender, a memo, a chart). A report object is seen as of its own
// class, or the nearest the script knows; another object as of the class named.
struct TrpxScriptParam {
    enum TKind { pkValue, pkReportObject, pkObject };

    TrpxScriptParam(const Variant &AValue = Variant()) : Value(AValue) {}
    static TrpxScriptParam Of(TrpxComponent *AObject);
    static TrpxScriptParam Of(void *AObject, const QString &AClassName);

    bool IsObject() const { return Kind != pkValue; }

    TKind Kind = pkValue;
    Variant Value;          // pkValue
    void *Object = nullptr; // the object (a report object by its TrpxComponent address); null is nil
    QString ClassName;      // pkObject: the script class it is seen as
};

class TrpxReportScript {
public:
    TrpxReportScript();
    ~TrpxReportScript();

    // Compiles the report's script afresh; raises ERpxError naming the line of an error.
    // A report without script text compiles nothing, and runs no procedure.
    void Prepare(TrpxReport &AReport);
    bool Prepared() const { return FPrepared; }
    // Drops the compiled script.
    void Clear();
    // Runs a procedure; var parameters come back changed. A procedure the script lacks, or
    // an error while it runs, raises ERpxError.
    void RunProcedure(const QString &AName, std::vector<TrpxScriptParam> &AParams);
    // Whether the compiled script has the procedure.
    bool HasProcedure(const QString &AName) const;
    // Keeps a global variable of the report up to date in the script (one it was
    // compiled with).
    void SetVariable(const QString &AName, const Variant &AValue);
    // Keeps a named object up to date in the script; nullptr makes the name nil. Once
    // compiled, names the script was not compiled with are left out.
    void AddObject(const QString &AName, TrpxComponent *AObject);

private:
    TScriptValue ScriptValueOf(const TrpxScriptParam &AParam) const;
    // A var parameter's value after the call.
    static void TakeBack(TrpxScriptParam &AParam, const TScriptValue &AValue);

    std::unique_ptr<TScript> FScript;
    bool FPrepared = false;
};

// Why a report file cannot hold AScript as the report's script (rpxTextFault), naming the
// first line that holds such a character; empty when it can.
QString rpxScriptFault(const QString &AScript);
// The warning a rename from AOldName to ANewName calls for: the lines where the report's
// script still names AOldName, which a print can then not compile; empty when none does.
QString rpxRenameNotice(const TrpxReport &AReport, const QString &AOldName, const QString &ANewName);

// --- what script modules use to make their classes known (ReportRegistry.h) ---

// The script class of a report object: its own when registered, else the nearest
// class of the report layer it derives from.
const TScriptClass *rpxScriptClassOf(const TScript &AScript, const TrpxComponent *AObject);
// A read-only property of AClass, answered by the script modules under its upper-case
// name (an indexed property under NAME.GET, its indexes as arguments). A result of a
// class type becomes that object (0 is nil).
void rpxAddScriptProperty(TScript &AScript, TScriptClass &AClass, const QString &AName, const QString &AType,
                          const QStringList &AIndexTypes = {});
// A method of AClass from its Pascal declaration, answered the same way under its name.
void rpxAddScriptMethod(TScript &AScript, TScriptClass &AClass, const QString &AName, const QString &ADeclaration);
