#pragma once

#include "slice/tvxInterpreter.h"
#include "slice/tvxScriptModel.h"

#include <QString>

#include <functional>

// The kinds of handler a failing script is reported as.
enum TtvxCalcScriptType { cst_MeasureFormula, cst_MeasureFormulaDetail, cst_MeasureFilter };

using TtvxOnScriptError = std::function<void(TtvxCalcScriptType AScriptType, const QString &AErrorMessage)>;

// One place of the cell computation that calls a handler: a calculated
// measure at one level pair, a per-record formula at one level pair, a
// measure filter, an additional-total formula. It resolves its procedure
// once per build and, once failed, is not called again during that build.
struct TtvxScriptScope {
    TtvxScriptScope() = default;
    TtvxScriptScope(TtvxCalcScriptType AKind, QString AFunction) : Kind(AKind), Function(std::move(AFunction)) {}

    TtvxCalcScriptType Kind = cst_MeasureFormula;
    QString Function;               // the procedure's name
    const void *Cached = nullptr;   // the resolved procedure; null when the script has none
    bool ScriptError = false;       // failed during this build
    quint64 Build = 0;              // the build the two above belong to
};

// The scripts of a slice during a computation: its interpreter, the objects
// behind the script variables, and the calls of the cell computation with
// the once-per-scope error reports. A failing handler never raises into the
// computation: its cell is unassigned (a filter rejects the record) and the
// next build calls it again.
class TtvxScriptRunner {
public:
    TtvxScriptRunner(TComponent *AOwner, const TtvxScriptSliceAccess *ASlice);
    ~TtvxScriptRunner();

    ItvInterpreter &Interpreter() const { return *FInterpreter; }
    const ItvInterpreterPtr &InterpreterPtr() const { return FInterpreter; }
    TtvxScriptObjects &Objects() { return FObjects; }
    void SetSlice(const TtvxScriptSliceAccess *ASlice) { FObjects.SetSlice(ASlice); }

    // Before a computation: empty item caches, CustomObject nil, the script
    // compiled; every scope starts clean. False when the script does not
    // compile (reported once, at the first handler the build asks for).
    bool BeginBuild();
    quint64 BuildSerial() const { return FBuild; }

    // A calculated measure or an additional-total formula at APos (var Result only).
    Variant Calc(TtvxScriptScope &AScope, const TCommonScriptItems &APos);
    // A per-record formula: ACurrent is the cell's value so far, ARecord the
    // cube record (-1 for the final call), ACustom the cell's CustomObject value.
    Variant CalcDetail(TtvxScriptScope &AScope, const TCommonScriptItems &APos, const Variant &ACurrent, bool AFinal,
                       int ARecord, qintptr &ACustom);
    // A measure filter for one cube record.
    bool Filter(TtvxScriptScope &AScope, int ARecord);

    TtvxOnScriptError OnScriptError;
    // Told the record of every per-record call (-1 for a final call), before the call.
    std::function<void(int ARecord)> OnRecord;

private:
    // The scope's procedure, resolved once per build; null when it cannot run.
    const void *Resolve(TtvxScriptScope &AScope);
    void Fail(TtvxScriptScope &AScope, const QString &AMessage);
    void SetRecord(int ARecord);

    ItvInterpreterPtr FInterpreter;
    TtvxScriptObjects FObjects;
    quint64 FBuild = 0;          // serial of the current computation
    bool FCompiled = false;      // the script compiled for this build
    bool FCompileReported = false;
};
