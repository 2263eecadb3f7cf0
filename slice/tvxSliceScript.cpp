/*
 * Binds a slice to its script. The constructor points the runner's interpreter, record tracking
 * and cell-text callback at the slice. The calculated-measure operations write handler procedures
 * into the script text and add measures to the slice's measures container. BeforeBuild copies the
 * measures, both axes, the slice fields and the page fields into FCells and returns its record
 * filter. AfterBuild finishes that computation, and FActive carries between the two calls whether
 * this build runs scripts. The free functions make script objects that read a slice through its
 * script's Access, or get a null access when there is no slice.
 */
#include "slice/tvxSliceScript.h"

#include "slice/tvxAxisPaths.h"
#include "slice/tvxHeaders.h"
#include "slice/tvxScriptTemplates.h"
#include "slice/tvxSlice.h"

#include "engine/tvxCube.h"

#include "platform/rtl/Exception.h"

// FCells is constructed from FRunner, which works because FRunner is declared before FCells and is
// therefore built first.
TtvxSliceScript::TtvxSliceScript(TtvxSlice *ASlice) : FSlice(ASlice), FRunner(ASlice, nullptr), FCells(FRunner)
{
    // The common script belongs to the cube (or to a source that is an engine component).
    static_cast<TtvxFSInterpreter &>(FRunner.Interpreter()).CommonScriptOwner = [ASlice]() -> TtvxComponent * {
        // The owner is resolved on every call through the captured slice, so a later cube is
        // picked up; the result is nullptr when there is no cube and the source is not a
        // TtvxComponent.
        if (ASlice->Cube())
            return ASlice->Cube();
        return dynamic_cast<TtvxComponent *>(ASlice->Source());
    };
    // The slice fields' current record follows the one the scripts read.
    FRunner.OnRecord = [ASlice](int ARecord) { ASlice->SliceFields()->SetRow(ARecord); };
    // Measure texts in scripts read as the cells show them, in the measure's display format.
    FCells.CellText = [ASlice](int AMeasure, int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                               qint32 AIndexInSecondLevel, int ABaseAdditionalTotal, int ASecondAdditionalTotal) {
        // The slice's caption getter takes 16-bit level, measure and total indices, so the int
        // arguments are narrowed here.
        return ASlice->GetMeasureValueCaptionBS(qint16(ABaseLevel), qint16(ASecondLevel), AIndexInBaseLevel,
                                                AIndexInSecondLevel, qint16(AMeasure), qint16(ABaseAdditionalTotal),
                                                qint16(ASecondAdditionalTotal));
    };
}

TtvxSliceScript::~TtvxSliceScript() = default;

void TtvxSliceScript::Clear()
{
    // The interpreter is cleared first, and then the script text is replaced by the empty program
    // of the current language.
    FRunner.Interpreter().Clear();
    MakeEmptyScript(*Script(), ScriptLanguage());
}

// --- calculated measures ---

void TtvxSliceScript::AddCalculationScript(TtvxCalcScriptType ACalcScriptType, const QString &AScriptFunctionName,
                                           const QString &AScriptFunctionVarSection,
                                           const QString &AScriptFunctionCode)
{
    // Only cst_MeasureFormulaDetail maps to the tvxGetValue2 procedure kind; every other script
    // type uses tvxGetValue.
    const QString type = ACalcScriptType == cst_MeasureFormulaDetail ? tvxGetValue2 : tvxGetValue;
    TtvxScriptStringList &script = *Script();
    // The lookup matches both name and kind; on a match the given var section and code are
    // dropped.
    if (FindScriptProcedure(script, ScriptLanguage(), AScriptFunctionName, type) >= 0)
        return; // an existing handler is never replaced
    AddScriptProcedureWithBody(script, ScriptLanguage(), type, AScriptFunctionCode, AScriptFunctionVarSection,
                               AScriptFunctionName);
}

void TtvxSliceScript::InsertCalcMeasure(const QString &AName, const QString &ACaption, TtvxAgrFunc AAgrFunc,
                                        const QString &AScriptFunctionName, const QString &AScriptFunctionVarSection,
                                        const QString &AScriptFunctionCode, qint16 AIndex)
{
    // Any other aggregate is forced to af_Func, so a calculated measure always has one of the two
    // scripted kinds.
    if (AAgrFunc != af_Func && AAgrFunc != af_FormulaDetail)
        AAgrFunc = af_Func;
    TtvxMeasuresContainer *measures = FSlice->MeasuresContainer();
    // The unique_ptr owns the field until insertion, so it is freed if adding the script throws.
    auto field = std::make_unique<TtvxMeasureField>(measures->MeasureFields(), AAgrFunc, AName, ACaption);
    // The procedure kind follows the aggregate as corrected above.
    AddCalculationScript(AAgrFunc == af_Func ? cst_MeasureFormula : cst_MeasureFormulaDetail, AScriptFunctionName,
                         AScriptFunctionVarSection, AScriptFunctionCode);
    field->SetScriptFunction(AScriptFunctionName);
    // release hands the field's ownership to the container.
    measures->InsertMeasure(field.release(), AIndex);
}

int TtvxSliceScript::AddCalcMeasure(const QString &AName, const QString &ACaption, TtvxAgrFunc AAgrFunc,
                                    const QString &AScriptFunctionName, const QString &AScriptFunctionVarSection,
                                    const QString &AScriptFunctionCode)
{
    TtvxMeasuresContainer *measures = FSlice->MeasuresContainer();
    // The measure is appended at the current count. With 3 measures it goes to index 3 and the
    // count becomes 4, so the result is 3; if the count did not grow, the result is -1.
    const int before = measures->Count();
    InsertCalcMeasure(AName, ACaption, AAgrFunc, AScriptFunctionName, AScriptFunctionVarSection, AScriptFunctionCode,
                      qint16(before));
    return measures->Count() > before ? before : -1;
}

int TtvxSliceScript::AddCalcMeasureFromText(const QString &AText)
{
    // For "Profit = Margin", eq is 7, so the caption is "Profit" and the procedure is "Margin".
    const qsizetype eq = AText.indexOf(u'=');
    const QString caption = AText.left(eq).trimmed(), procedure = AText.mid(eq + 1).trimmed();
    // With no "=", left(-1) and mid(0) both yield the whole text, so only the eq < 0 test rejects
    // it.
    if (eq < 0 || caption.isEmpty() || procedure.isEmpty())
        throw Exception(QStringLiteral("A calculated measure is given as Caption=Procedure: \"%1\"").arg(AText));
    const TtvxScriptStringList &script = *Script();
    TtvxAgrFunc func = af_Func;
    // tvxGetValue2 is checked first, so a name present in both kinds becomes af_FormulaDetail.
    if (FindScriptProcedure(script, ScriptLanguage(), procedure, tvxGetValue2) >= 0)
        func = af_FormulaDetail;
    else if (FindScriptProcedure(script, ScriptLanguage(), procedure, tvxGetValue) < 0)
        throw Exception(QStringLiteral("The script has no handler \"%1\"").arg(procedure));
    // The procedure name is used both as the measure's name and as its script function; the empty
    // var section and code add nothing, because the handler already exists.
    return AddCalcMeasure(procedure, caption, func, procedure, QString(), QString());
}

// --- the computation ---

TtvxScriptedMeasure TtvxSliceScript::MeasureOf(int AIndex) const
{
    // The field's script-related properties are copied into a plain value that the cell
    // computation uses without the field.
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

// The field of a level of the axis tree; nullptr for a level without one.
const TtvxAxisField *LevelField(const TtvxAxisContainer *AAxis, int ALevel)
{
    // A level whose region field index is negative or past the field count yields nullptr.
    const TtvxAxisTreeLevel &level = AAxis->AxisTreeLevel(ALevel);
    return level.RegionFieldIndex >= 0 && level.RegionFieldIndex < AAxis->Fields()->Count()
             ? AAxis->Fields()->GetItem(level.RegionFieldIndex)
             : nullptr;
}

// The additional-total procedures of an axis: the grand total's, then those of the first
// ALevelCount tree levels' fields.
QStringList AdditionalTotalScriptsOf(const TtvxAxisContainer *AAxis, int ALevelCount)
{
    // Entry 0 is the grand total's procedure and entry l+1 is level l's. A level without a field
    // adds an empty string, so the positions stay aligned.
    QStringList scripts{AAxis->AdditionalGrandTotalScriptFunction()};
    for (int l = 0; l < ALevelCount; ++l) {
        const TtvxAxisField *field = LevelField(AAxis, l);
        scripts << (field ? field->AdditionalTotalScriptFunction() : QString());
    }
    return scripts;
}

TtvxScriptedAxis AxisOf(const TtvxSlice *ASlice, const TtvxAxisContainer *AAxis, const TtvxCellAxis &ATree)
{
    TtvxScriptedAxis a;
    a.Tree = &ATree;
    a.AdditionalTotalScripts = AdditionalTotalScriptsOf(AAxis, ATree.LevelCount);
    for (int l = 0; l < ATree.LevelCount; ++l) {
        const TtvxAxisField *field = LevelField(AAxis, l);
        a.Names << (field ? field->Name() : QString());
        a.Captions << (field ? field->Caption() : QString());
        // Only levels marked tvATLT_HasGroup count as grouped.
        a.HasGroup.push_back(AAxis->AxisTreeLevel(l).LevelType == tvATLT_HasGroup);
    }
    // A node's value is its field's value (a group or Other node: its caption); its caption the header text.
    const bool x = AAxis == ASlice->XAxisContainer();
    a.NodeValue = [ASlice, x](int ALevel, qint32 ANode, bool ACaption) {
        const qint16 l = qint16(ALevel);
        if (ACaption)
            return Variant(x ? ASlice->GetXAxisDimCaptionLI(l, ANode, l) : ASlice->GetYAxisDimCaptionLI(l, ANode, l));
        return x ? ASlice->GetXAxisDimValueLI(l, ANode, l) : ASlice->GetYAxisDimValueLI(l, ANode, l);
    };
    // Moves along the axis in display order, as the header shows it.
    a.CellIndexWithOffset = [AAxis](int AStartLevel, int AOffsetLevel, qint32 AIndexInLevel, int AOffset) {
        return CellIndexWithOffset(AAxis, qint16(AStartLevel), qint16(AOffsetLevel), AIndexInLevel, AOffset);
    };
    a.CellIndexWithOffsetOnValue = [AAxis](int AStartLevel, int AOffsetLevel, qint32 AIndexInLevel,
                                           const Variant &AValue) {
        return CellIndexWithOffsetOnValue(AAxis, qint16(AStartLevel), qint16(AOffsetLevel), AIndexInLevel, AValue);
    };
    a.NodeWithValues = [AAxis](const std::vector<Variant> &AValues) -> qint32 {
        const qint32 cell = CellIndexWithValues(AAxis, AValues);
        // A match needs one value per level from the top. Two values must reach a level-1 cell; a
        // shallower or deeper cell gives -1.
        if (cell < 0 || AAxis->LevelOfCell(cell) != qint16(AValues.size() - 1))
            return -1;
        return AAxis->IndexInLevelOfCell(cell);
    };
    return a;
}

} // namespace

std::vector<TtvxScriptedMeasure> TtvxSliceScript::Measures() const
{
    std::vector<TtvxScriptedMeasure> measures;
    // There is one entry per container measure, in container order.
    for (int m = 0; m < FSlice->MeasuresContainer()->Count(); ++m)
        measures.push_back(MeasureOf(m));
    return measures;
}

// The check is made against the measures as they are now.
bool TtvxSliceScript::RunsInBuild() const { return RunsWith(Measures()); }

// The build reads the fields of the tree levels (an axis without a tree has its grand total only).
bool TtvxSliceScript::RunsWith(const std::vector<TtvxScriptedMeasure> &AMeasures) const
{
    // Only the additional-total procedures are filled. They come from the container's level count,
    // not from a built tree, so the check can run before a build; an axis without a tree
    // contributes only its grand total entry.
    TtvxScriptedAxis axes[2];
    const TtvxAxisContainer *containers[2] = {FSlice->XAxisContainer(), FSlice->YAxisContainer()};
    for (int a = 0; a < 2; ++a)
        axes[a].AdditionalTotalScripts =
            AdditionalTotalScriptsOf(containers[a], containers[a]->HasAxisTree() ? containers[a]->LevelCount() : 0);
    return TtvxScriptedCells::HasScripts(AMeasures, {&axes[0], &axes[1]});
}

TtvxMeasureCells::TRecordFilter TtvxSliceScript::BeforeBuild(TtvxMeasureCells &ACells, const TtvxCellAxis &ABase,
                                                             const TtvxCellAxis &ASecond,
                                                             const std::vector<qint32> &AAbsOfGood, bool ABaseAxisIsX)
{
    std::vector<TtvxScriptedMeasure> measures = Measures();
    // FActive is set here and read by AfterBuild. When it is false, nothing is prepared and an
    // empty filter is returned.
    FActive = RunsWith(measures);
    if (!FActive)
        return {};
    const TtvxAxisContainer *x = FSlice->XAxisContainer(), *y = FSlice->YAxisContainer();
    // The base axis is X when ABaseAxisIsX is true; otherwise it is Y, and the second axis is the
    // other one.
    TtvxScriptedAxis base = AxisOf(FSlice, ABaseAxisIsX ? x : y, ABase);
    TtvxScriptedAxis second = AxisOf(FSlice, ABaseAxisIsX ? y : x, ASecond);

    TtvxScriptedFields fields;
    // Names, Captions and FilterCounts are parallel lists indexed by slice field position.
    for (int i = 0; i < FSlice->SliceFieldCount(); ++i) {
        fields.Names << FSlice->GetSliceField(i)->FieldName();
        fields.Captions << FSlice->GetSliceField(i)->Caption();
        fields.FilterCounts.push_back(FSlice->GetSliceField(i)->UVFilteredValuesCount());
    }
    // Copying the pointer lets the lambda capture the slice itself rather than this.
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

    // measures and the built descriptions are moved into FCells and are not used afterwards.
    FCells.Prepare(ACells, std::move(measures), std::move(base), std::move(second), std::move(fields), AAbsOfGood,
                   ABaseAxisIsX);
    return FCells.RecordFilter();
}

void TtvxSliceScript::AfterBuild()
{
    if (FActive)
        FCells.Finish();
    // The flag is reset on every call, so each build starts inactive until BeforeBuild decides.
    FActive = false;
}

// --- script objects made apart ---

namespace {
const TtvxScriptSliceAccess *AccessOf(TtvxSlice *ASlice)
{
    // With no slice, the objects get a null access.
    return ASlice ? ASlice->MeasuresContainer()->SliceScript()->Access() : nullptr;
}
} // namespace

std::unique_ptr<TDimensions> CreateDimensions(TtvxSlice *ASlice)
{
    return std::make_unique<TDimensions>(AccessOf(ASlice));
}

std::unique_ptr<TMeasures> CreateMeasures(TtvxSlice *ASlice)
{
    return std::make_unique<TMeasures>(AccessOf(ASlice));
}

std::unique_ptr<TtvxCustomObject> CreateCustomObject(TtvxSlice *ASlice)
{
    Q_UNUSED(ASlice); // a cell's slot of its own: nothing of the slice is read
    return std::make_unique<TtvxCustomObject>();
}
