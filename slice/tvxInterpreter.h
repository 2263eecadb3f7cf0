#pragma once

#include "engine/tvxComponent.h"

#include "platform/rtl/Variant.h"

#include <QString>

#include <functional>
#include <memory>
#include <span>

class TScript;
class TStrings;

// What the slice asks of a script engine: its own script with the common
// script of the cube as parent, variables, procedures found by name and
// called with a var Result. Callers hold it through a shared pointer.
class ItvInterpreter {
public:
    virtual ~ItvInterpreter() = default;

    // The message of the last failed compile or call; empty when none.
    virtual QString GetErrorMsg() const = 0;
    virtual bool GetCompiled() const = 0;
    // Declares a variable of type Typ. For a registered class, Value holds
    // the object's address as an integer (0 for nil).
    virtual void AddVariable(const QString &Name, const QString &Typ, const Variant &Value) = 0;
    // Runs AFunction (from GetFunctionPointer) with AParams; AResult is the
    // first parameter (the var Result) after the run, unassigned for a null
    // AFunction. A failing script raises EScriptError (an Exception).
    virtual void CallFunction(const void *AFunction, std::span<const Variant> AParams, Variant &AResult) = 0;
    // Compiles only after a change of the script, of its language or of the
    // owner's common script; never raises.
    virtual bool Compile() = 0;
    // A procedure of the own script (the common script is not searched); null when absent.
    virtual const void *GetFunctionPointer(const QString &AFunctionName) const = 0;
    virtual TScript *GetObject() const = 0;
    virtual TtvxScriptStringList *GetScript() const = 0;
    virtual void SetScript(const TStrings *AScript) = 0;
    virtual QString GetScriptLanguage() const = 0;
    virtual void SetScriptLanguage(const QString &Value) = 0;
    virtual void Clear() = 0;
};

using ItvInterpreterPtr = std::shared_ptr<ItvInterpreter>;

// The interpreter of a slice (or of any engine component with a script).
class TtvxFSInterpreter : public ItvInterpreter {
public:
    explicit TtvxFSInterpreter(TComponent *AOwner);
    ~TtvxFSInterpreter() override;

    QString GetErrorMsg() const override;
    bool GetCompiled() const override { return FCompiled; }
    void AddVariable(const QString &Name, const QString &Typ, const Variant &Value) override;
    void CallFunction(const void *AFunction, std::span<const Variant> AParams, Variant &AResult) override;
    bool Compile() override;
    const void *GetFunctionPointer(const QString &AFunctionName) const override;
    TScript *GetObject() const override { return FInterpreter.get(); }
    TtvxScriptStringList *GetScript() const override { return FScript.get(); }
    void SetScript(const TStrings *AScript) override;
    QString GetScriptLanguage() const override;
    void SetScriptLanguage(const QString &Value) override;
    void Clear() override;

    // The parameterless functions of the compiled script whose result is a Variant.
    void EnumFunctions(TStrings &AList) const;
    bool ScriptChanged() const;
    // Runs after the owner's InitInterpreter, before every compile of the own
    // script: whoever holds the script objects declares them here.
    std::function<void(ItvInterpreter *)> OnInitVariables;
    // Where the common script comes from when the owner has none of its own (a slice asks the
    // cube behind it); null: nowhere else.
    std::function<TtvxComponent *()> CommonScriptOwner;

private:
    TComponent *FOwner;                            // owns the script; not owned
    std::unique_ptr<TScript> FCommonInterpreter;   // the owner's common script
    std::unique_ptr<TScript> FInterpreter;         // the owner's own script
    bool FCompiled = false;                        // the last compile succeeded and nothing changed since
    quint32 FCommonScriptChangedTick = 0;          // change counter of the common script at the last compile
    bool FHadCommonScript = false;                 // the last compile had a common script
    QString FCommonLanguage;                       // its language at the last compile
    quint32 FScriptChangedTick = 0;                // change counter of FScript at the last compile
    QString FError;                                // an error found outside the own script object
    std::unique_ptr<TtvxScriptStringList> FScript; // the script text
};

// A new interpreter for AOwner (a slice).
ItvInterpreterPtr CreateInterpreter(TComponent *AOwner);

// Registers the script object model (classes, the rf_ constants) in AScript.
// The formula editor calls it for its own script object.
void RegisterScriptClasses(TScript &AScript);
