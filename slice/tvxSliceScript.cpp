#include "slice/tvxSliceScript.h"

#include "slice/tvxAxisPaths.h"
#include "slice/tvxScriptTemplates.h"
#include "slice/tvxSlice.h"

#include "engine/tvxCube.h"

#include "platform/rtl/Exception.h"

TtvxSliceScript::TtvxSliceScript(TtvxSlice *ASlice) : FSlice(ASlice), FRunner(ASlice, nullptr), FCells(FRunner)
{
    // The common script belongs to the cube (or to a source that is an engine component).
    static_cast<TtvxFSInterpreter &>(FRunner.Interpreter()).CommonScriptOwner = [ASlice]() -> TtvxComponent * {
        if (ASlice->Cube())
            return ASlice->Cube();
        return dynamic_cast<TtvxComponent *>(ASlice->Source());
    };
}

TtvxSliceScript::~TtvxSliceScript() = default;

void TtvxSliceScript::Clear()
{
    MakeEmptyScript(*Script(), ScriptLanguage());
}

// --- calculated measures ---

void TtvxSliceScript::AddCalculationScript(TtvxCalcScriptType ACalcScriptType, const QString &AScriptFunctionName,
                                           const QString &AScriptFunctionVarSection,
                                           const QString &AScriptFunctionCode)
{
    const QString type = ACalcScriptType == cst_MeasureFormulaDetail ? tvxGetValue2 : tvxGetValue;
    TtvxScriptStringList &script = *Script();
    if (FindScriptProcedure(script, ScriptLanguage(), AScriptFunctionName, type) >= 0)
        return; // an existing handler is never replaced
    AddScriptProcedureWithBody(script, ScriptLanguage(), type, AScriptFunctionCode, AScriptFunctionVarSection,
                               AScriptFunctionName);
}

void TtvxSliceScript::InsertCalcMeasure(const QString &AName, const QString &ACaption, TtvxAgrFunc AAgrFunc,
                                        const QString &AScriptFunctionName, const QString &AScriptFunctionVarSection,
                                        const QString &AScriptFunctionCode, qint16 AIndex)
{
    if (AAgrFunc != af_Func && AAgrFunc != af_FormulaDetail)
        AAgrFunc = af_Func;
    TtvxMeasuresContainer *measures = FSlice->MeasuresContainer();
    auto field = std::make_unique<TtvxMeasureField>(measures->MeasureFields(), AAgrFunc, AName, ACaption);
    AddCalculationScript(AAgrFunc == af_Func ? cst_MeasureFormula : cst_MeasureFormulaDetail, AScriptFunctionName,
                         AScriptFunctionVarSection, AScriptFunctionCode);
    field->SetScriptFunction(AScriptFunctionName);
    measures->InsertMeasure(field.release(), AIndex);
}

int TtvxSliceScript::AddCalcMeasure(const QString &AName, const QString &ACaption, TtvxAgrFunc AAgrFunc,
                                    const QString &AScriptFunctionName, const QString &AScriptFunctionVarSection,
                                    const QString &AScriptFunctionCode)
{
    TtvxMeasuresContainer *measures = FSlice->MeasuresContainer();
    const int before = measures->Count();
    InsertCalcMeasure(AName, ACaption, AAgrFunc, AScriptFunctionName, AScriptFunctionVarSection, AScriptFunctionCode,
                      qint16(before));
    return measures->Count() > before ? before : -1;
}

int TtvxSliceScript::AddCalcMeasureSpec(const QString &ASpec)
{
    const qsizetype eq = ASpec.indexOf(u'=');
    const QString caption = ASpec.left(eq).trimmed(), procedure = ASpec.mid(eq + 1).trimmed();
    if (eq < 0 || caption.isEmpty() || procedure.isEmpty())
        throw Exception(QStringLiteral("A calculated measure is given as Caption=Procedure: \"%1\"").arg(ASpec));
    const TtvxScriptStringList &script = *Script();
    TtvxAgrFunc func = af_Func;
    if (FindScriptProcedure(script, ScriptLanguage(), procedure, tvxGetValue2) >= 0)
        func = af_FormulaDetail;
    else if (FindScriptProcedure(script, ScriptLanguage(), procedure, tvxGetValue) < 0)
        throw Exception(QStringLiteral("The script has no handler \"%1\"").arg(procedure));
    return AddCalcMeasure(procedure, caption, func, procedure, QString(), QString());
}

// --- the computation ---

TtvxScriptedMeasure TtvxSliceScript::MeasureOf(int AIndex) const
{
    const TtvxMeasureField *f = FSlice->MeasuresContainer()->GetMeasure(AIndex);
    TtvxScriptedMeasure m;
    m.Name = f->Name();
    m.Caption = f->Caption();
    m.AgrFunc = f->AgrFunc();
    m.UseDifferentAggForTotals = f->UseDifferentAggForTotals();
    m.AgrFuncForTotals = f->AgrFuncForTotals();
    m.ScriptFunction = f->ScriptFunction();
    m.ScriptFunctionForTotals = f->ScriptFunctionForTotals();
    m.FilterScriptFunction = f->FilterScriptFunction();
    return m;
}

namespace {

TtvxScriptedAxis AxisOf(const TtvxAxisContainer *AAxis, const TtvxCellAxis &ATree)
{
    TtvxScriptedAxis a;
    a.Tree = &ATree;
    a.AdditionalTotalScripts << QString(); // the grand total's additional totals have no procedure here
    for (int l = 0; l < ATree.LevelCount; ++l) {
        const TtvxAxisTreeLevel &level = AAxis->AxisTreeLevel(l);
        const TtvxAxisField *field =
            level.RegionFieldIndex >= 0 && level.RegionFieldIndex < AAxis->Fields()->Count()
                ? AAxis->Fields()->GetItem(level.RegionFieldIndex)
                : nullptr;
        a.Names << (field ? field->Name() : QString());
        a.Captions << (field ? field->Caption() : QString());
        a.HasGroup.push_back(level.LevelType == tvATLT_HasGroup);
        a.AdditionalTotalScripts << (field ? field->AdditionalTotalScriptFunction() : QString());
    }
    // Header texts stand for the node values.
    a.NodeValue = [AAxis](int ALevel, qint32 ANode, bool) { return Variant(AxisNodeCaption(AAxis, ALevel, ANode)); };
    return a;
}

} // namespace

TtvxMeasureCells::TRecordFilter TtvxSliceScript::BeforeBuild(TtvxMeasureCells &ACells, const TtvxCellAxis &ABase,
                                                             const TtvxCellAxis &ASecond,
                                                             const std::vector<qint32> &AAbsOfGood, bool ABaseAxisIsX)
{
    std::vector<TtvxScriptedMeasure> measures;
    for (int m = 0; m < FSlice->MeasuresContainer()->Count(); ++m)
        measures.push_back(MeasureOf(m));
    const TtvxAxisContainer *x = FSlice->XAxisContainer(), *y = FSlice->YAxisContainer();
    TtvxScriptedAxis base = AxisOf(ABaseAxisIsX ? x : y, ABase);
    TtvxScriptedAxis second = AxisOf(ABaseAxisIsX ? y : x, ASecond);
    // A slice without handlers computes as if it had no script.
    FActive = TtvxScriptedCells::HasScripts(measures, {&base, &second});
    if (!FActive)
        return {};

    TtvxScriptedFields fields;
    for (int i = 0; i < FSlice->SliceFieldCount(); ++i) {
        fields.Names << FSlice->GetSliceField(i)->FieldName();
        fields.Captions << FSlice->GetSliceField(i)->Caption();
        fields.FilterCounts.push_back(0);
    }
    TtvxSlice *slice = FSlice;
    fields.Value = [slice](int AField, int ARecord, bool ACaption) {
        const TtvxSliceField *f = slice->GetSliceField(AField);
        return ACaption ? Variant(f->GetUVCaptionFromRec(ARecord)) : f->GetUVValueFromRec(ARecord);
    };
    const TtvxAxisFields *page = FSlice->PageContainer()->Fields();
    for (int i = 0; i < page->Count(); ++i)
        if (page->GetItem(i)->SliceField()) {
            fields.PageNames << page->GetItem(i)->Name();
            fields.PageCaptions << page->GetItem(i)->Caption();
        }

    FCells.Prepare(ACells, std::move(measures), std::move(base), std::move(second), std::move(fields), AAbsOfGood,
                   ABaseAxisIsX);
    return FCells.RecordFilter();
}

void TtvxSliceScript::AfterBuild()
{
    if (FActive)
        FCells.Finish();
    FActive = false;
}
