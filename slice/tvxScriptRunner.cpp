/*
 * Runs the slice's script handlers for the cell computation and keeps script failures from
 * reaching it. The constructor hooks the interpreter's variable initialisation so the four script
 * objects get declared. BeginBuild starts a numbered build and compiles the script. Each call then
 * goes through Resolve, which looks up the scope's procedure once per build. The call writes the
 * cell position or record and invokes the procedure. An exception marks the scope failed and is
 * reported through OnScriptError.
 */
#include "slice/tvxScriptRunner.h"

#include "platform/rtl/Exception.h"

TtvxScriptRunner::TtvxScriptRunner(TComponent *AOwner, const TtvxScriptSliceAccess *ASlice)
    : FInterpreter(CreateInterpreter(AOwner)), FObjects(ASlice)
{
    // The handler captures this, so it must not outlive the runner; the destructor clears it.
    static_cast<TtvxFSInterpreter &>(*FInterpreter).OnInitVariables = [this](ItvInterpreter *AInterpreter) {
        FObjects.DeclareVariables(*AInterpreter);
    };
}

TtvxScriptRunner::~TtvxScriptRunner()
{
    // Detaches the handler so a later variable initialisation no longer reaches a destroyed
    // runner.
    static_cast<TtvxFSInterpreter &>(*FInterpreter).OnInitVariables = nullptr;
}

// --- a computation ---

bool TtvxScriptRunner::BeginBuild()
{
    // A new serial makes every scope's stored Build stale. Each scope re-resolves at its next use
    // and forgets the previous build's failure.
    ++FBuild;
    FObjects.Reset();
    FCompileReported = false;
    FCompiled = FInterpreter->Compile();
    return FCompiled;
}

const void *TtvxScriptRunner::Resolve(TtvxScriptScope &AScope)
{
    // For example, a scope resolved in build 3 is reset on its first use in build 4.
    if (AScope.Build != FBuild) {
        AScope.Build = FBuild;
        AScope.ScriptError = false;
        AScope.Cached = nullptr;
        if (!FCompiled) {
            // A script that does not compile is told once per computation.
            if (!FCompileReported && !AScope.Function.isEmpty()) {
                FCompileReported = true;
                if (OnScriptError)
                    OnScriptError(AScope.Kind, FInterpreter->GetErrorMsg());
            }
        } else if (!AScope.Function.isEmpty()) {
            AScope.Cached = FInterpreter->GetFunctionPointer(AScope.Function);
        }
    }
    // A scope that failed earlier in this build yields null, so callers return unassigned.
    return AScope.ScriptError ? nullptr : AScope.Cached;
}

void TtvxScriptRunner::Fail(TtvxScriptScope &AScope, const QString &AMessage)
{
    AScope.ScriptError = true;
    if (OnScriptError) {
        const QString text = FInterpreter->GetErrorMsg();
        // Prefers the interpreter's own message and falls back to the exception text when that is
        // empty.
        OnScriptError(AScope.Kind, text.isEmpty() ? AMessage : text);
    }
}

// --- calls ---

Variant TtvxScriptRunner::Calc(TtvxScriptScope &AScope, const TCommonScriptItems &APos)
{
    const void *f = Resolve(AScope);
    if (!f)
        return {};
    FObjects.SetPosition(APos);
    Variant result;
    try {
        FInterpreter->CallFunction(f, {}, result);
    } catch (const Exception &e) {
        Fail(AScope, e.Message);
        return {};
    }
    return result;
}

Variant TtvxScriptRunner::CalcDetail(TtvxScriptScope &AScope, const TCommonScriptItems &APos, const Variant &ACurrent,
                                     bool AFinal, int ARecord, qintptr &ACustom)
{
    const void *f = Resolve(AScope);
    if (!f)
        return {};
    FObjects.SetPosition(APos);
    SetRecord(ARecord);
    // The cell's stored value goes in before the call.
    FObjects.CustomObject->FValue = ACustom;
    const Variant params[] = {ACurrent, Variant(AFinal)};
    Variant result;
    try {
        FInterpreter->CallFunction(f, params, result);
    } catch (const Exception &e) {
        Fail(AScope, e.Message);
        return {};
    }
    // It is copied back only for non-final calls, so the final call's changes are not kept.
    if (!AFinal)
        ACustom = FObjects.CustomObject->FValue;
    return result;
}

void TtvxScriptRunner::SetRecord(int ARecord)
{
    FObjects.SliceFields->FRow = ARecord;
    if (OnRecord)
        OnRecord(ARecord);
}

bool TtvxScriptRunner::Filter(TtvxScriptScope &AScope, int ARecord)
{
    if (AScope.Build == FBuild && AScope.ScriptError)
        return false;
    const void *f = Resolve(AScope);
    if (AScope.ScriptError)
        return false;
    SetRecord(ARecord);
    Variant result;
    try {
        FInterpreter->CallFunction(f, {}, result);
    } catch (const Exception &e) {
        Fail(AScope, e.Message);
        return false;
    }
    // A filter that is missing or leaves nothing in Result lets no record through.
    try {
        // A null or empty Result gives false, and true gives true. A Result that cannot convert
        // throws and is handled below.
        return !result.IsNullOrEmpty() && result.AsBoolean();
    } catch (const Exception &e) {
        // Not a script error: the interpreter's message would be an older one.
        AScope.ScriptError = true;
        if (OnScriptError)
            OnScriptError(AScope.Kind, e.Message);
        return false;
    }
}
