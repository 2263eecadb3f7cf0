#pragma once

#include "slice/tvxScriptedCells.h"

#include <QString>

class TtvxSlice;
class TtvxMeasuresContainer;

// The script of a slice: its text and language, the interpreter with the
// object model, the script paths of the cell computation and the measures
// region's calculated-measure operations.
class TtvxSliceScript {
public:
    explicit TtvxSliceScript(TtvxSlice *ASlice);
    ~TtvxSliceScript();

    TtvxScriptStringList *Script() const { return FRunner.Interpreter().GetScript(); }
    void SetScript(const TStrings *AScript) { FRunner.Interpreter().SetScript(AScript); }
    QString ScriptLanguage() const { return FRunner.Interpreter().GetScriptLanguage(); }
    void SetScriptLanguage(const QString &Value) { FRunner.Interpreter().SetScriptLanguage(Value); }
    ItvInterpreter &Interpreter() const { return FRunner.Interpreter(); }
    TtvxScriptRunner &Runner() { return FRunner; }
    // Resets the text to the language's empty program.
    void Clear();
    // What the script objects read of the slice.
    const TtvxScriptSliceAccess *Access() const { return &FCells; }

    // The slice's OnScriptError: once per failing scope and computation.
    void SetOnScriptError(TtvxOnScriptError AHandler) { FRunner.OnScriptError = std::move(AHandler); }

    // --- calculated measures ---
    // A measure without slice field computed by a procedure (af_Func unless af_FormulaDetail is
    // asked for); the procedure is added to the script unless one of that name and kind exists.
    // Returns the new index, -1 when the list did not grow.
    int AddCalcMeasure(const QString &AName, const QString &ACaption, TtvxAgrFunc AAgrFunc,
                       const QString &AScriptFunctionName, const QString &AScriptFunctionVarSection,
                       const QString &AScriptFunctionCode);
    void InsertCalcMeasure(const QString &AName, const QString &ACaption, TtvxAgrFunc AAgrFunc,
                           const QString &AScriptFunctionName, const QString &AScriptFunctionVarSection,
                           const QString &AScriptFunctionCode, qint16 AIndex);
    // Adds a handler procedure of that kind unless the script has one of that name.
    void AddCalculationScript(TtvxCalcScriptType ACalcScriptType, const QString &AScriptFunctionName,
                              const QString &AScriptFunctionVarSection, const QString &AScriptFunctionCode);

    // A calculated measure from "Caption=Procedure" bound to a procedure the script already has
    // (a per-record formula when it has the Final parameter). Returns the measure's index; raises
    // Exception for a text without "=" or a procedure the script lacks.
    int AddCalcMeasureFromText(const QString &AText);

    // --- the computation (called by the measures container around the store's build) ---
    // Whether the next cell build runs scripts: a calculated measure, a measure filter, or a
    // scripted additional total on a level of either axis tree. A build without them computes
    // as if the slice had no script.
    bool RunsInBuild() const;
    TtvxMeasureCells::TRecordFilter BeforeBuild(TtvxMeasureCells &ACells, const TtvxCellAxis &ABase,
                                                const TtvxCellAxis &ASecond, const std::vector<qint32> &AAbsOfGood,
                                                bool ABaseAxisIsX);
    void AfterBuild();

private:
    TtvxScriptedMeasure MeasureOf(int AIndex) const;
    std::vector<TtvxScriptedMeasure> Measures() const;
    bool RunsWith(const std::vector<TtvxScriptedMeasure> &AMeasures) const;

    TtvxSlice *FSlice; // not owned
    mutable TtvxScriptRunner FRunner;
    TtvxScriptedCells FCells;
    bool FActive = false; // the current build has scripts to run
};

// Script objects of a slice made apart from its computation; with no slice they see an empty
// slice (the formula editor's compile check).
std::unique_ptr<TDimensions> CreateDimensions(TtvxSlice *ASlice);
std::unique_ptr<TMeasures> CreateMeasures(TtvxSlice *ASlice);
std::unique_ptr<TtvxCustomObject> CreateCustomObject(TtvxSlice *ASlice);
