/*
 * Holds a slice measure's aggregate, totals settings, scripts, display format, highlights and
 * sizes, and turns each change into a change batch for its slice. The structural setters call
 * StructureChanged. The other setters build a set of change flags and pass them to Apply, which
 * reaches the slice only once the measure sits in a container of a slice. The display format and
 * highlights report their own edits through the change events bound in Init. Ranks and cell
 * statistics are handed in already built and are owned here until freed or replaced.
 */
#include "slice/tvxMeasureField.h"

#include "slice/tvxCellRanks.h"
#include "slice/tvxCellStatistics.h"
#include "slice/tvxHighlights.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSlice.h"
#include "slice/tvxSliceCubeField.h"

#include "engine/tvxCubeField.h"
#include "engine/tvxDataTypes.h"
#include "engine/tvxDefaultSettings.h"
#include "engine/tvxFormats.h"
#include "engine/tvxRes.h"

namespace {

// Aggregates whose values have fractions even over whole numbers.
bool givesFractions(TtvxAgrFunc A)
{
    // Only these five count as giving fractions; every other aggregate keeps the field's own
    // format.
    return A == af_Avg || A == af_Variance || A == af_StdDev || A == af_VarianceS || A == af_StdDevS;
}

bool isWholeNumberType(TtvxDataType T)
{
    // The types treated as whole numbers; a double or any other type returns false here.
    return T == tvdt_Integer || T == tvdt_Byte || T == tvdt_Word || T == tvdt_SmallInteger || T == tvdt_LargeInteger;
}

// The format a new measure on a cube field shows its values in: the field's. A field that
// shows whole numbers in its type's default format gets the default float format for an
// aggregate with fractions, so that an average of years reads 2,020.67, not 2020.66666666667.
const TtvxFormat *initialFormat(const TtvxCommonField *AField, TtvxAgrFunc AAgrFunc)
{
    // The field's format is kept unless four things hold: there is a data type processor, the
    // aggregate gives fractions, the type is whole, and the field still uses its type's default
    // format.
    const TtvxFormat *fieldFormat = AField->DisplayFormat();
    const auto *processor = dynamic_cast<const TtvxDataTypeProcessor *>(AField->DataTypeProcessor());
    // The default format is compared by pointer, so a field holding an equal copy of it counts as
    // customised and keeps it.
    if (!processor || !givesFractions(AAgrFunc) || !isWholeNumberType(processor->DataType())
        || fieldFormat != processor->DefaultDisplayFormat())
        return fieldFormat;
    // The processor owner's default double format is used first; with no owner, or no such format,
    // the global default for doubles is used.
    if (const TtvxProcessorOwner *owner = processor->Owner())
        if (const TtvxFormat *floatFormat = owner->OwnerDefaultFormat(tvdt_Double))
            return floatFormat;
    return GetDefaultSettings()->Format()->DefaultFormatByType(tvdt_Double);
}

} // namespace

// --- construction ---

TtvxMeasureField::TtvxMeasureField(TtvxCommonFieldsOfRegion *AOwner, TtvxSliceField *ASliceField,
                                   const QString &AName, const QString &ACaption, TtvxAgrFunc AAgrFunc)
    : TtvxCommonFieldOfRegion(AOwner, AName,
                              !ASliceField && AAgrFunc == af_Count && ACaption.isEmpty()
                                  ? GetResources()->Get(QStringLiteral("sCountPrefix"))
                                        + GetResources()->Get(QStringLiteral("SCounter"))
                                  : ACaption),
      FSliceField(ASliceField)
{
    // The base gets the caption before Init runs; a count with no slice field and no caption gets
    // the resource count prefix followed by the counter caption.
    Init(AAgrFunc);
}

// Delegates with the slice field left null; note that the aggregate comes before the name in this
// overload.
TtvxMeasureField::TtvxMeasureField(TtvxCommonFieldsOfRegion *AOwner, TtvxAgrFunc AAgrFunc, const QString &AName,
                                   const QString &ACaption)
    : TtvxMeasureField(AOwner, nullptr, AName, ACaption, AAgrFunc)
{
}

void TtvxMeasureField::SetHighlights(const TtvxCustomHighlights *Value)
{
    // Copies Value into the highlights this measure owns instead of taking the object over.
    FHighlights->Assign(Value);
}

TtvxMeasureField::~TtvxMeasureField()
{
    // However a measure goes, no top-N rule may keep ranking by it.
    TtvxSlice *slice = FOwner && FOwner->Container() ? Slice() : nullptr;
    // Slice() is called only when the owner and its container exist, so a measure outside any
    // slice skips the top-N cleanup.
    if (TtvxTopNs *topNs = slice ? slice->TopNs() : nullptr)
        topNs->ForgetMeasure(this);
}

void TtvxMeasureField::Init(TtvxAgrFunc AAgrFunc)
{
    // Totals start with the same aggregate as the leaf cells until SetAgrFuncForTotals changes
    // them.
    FAgrFunc = FAgrFuncForTotals = AAgrFunc;
    FAlignment = taRightJustify;
    FDisplayFormat = std::make_unique<TtvxFormat>();
    FHighlights = std::make_unique<TtvxMeasureHighlights>(this);
    // A highlight change asks for the region to be recomputed, while a format change (bound below)
    // asks only for Changed; both do nothing until the measure is in a slice.
    FHighlights->OnChange = [this](TObject *) {
        if (FOwner && FOwner->Container() && Slice())
            RegionChanged();
    };
    // A measure on a cube field shows its values as the field does; copied before the
    // change event is bound, so that constructing asks for no recomputation.
    if (const auto *cf = dynamic_cast<const TtvxCommonSliceCubeField *>(FSliceField))
        if (cf->CommonCubeField())
            if (const TtvxFormat *format = initialFormat(cf->CommonCubeField(), AAgrFunc))
                FDisplayFormat->Assign(format);
    FDisplayFormat->OnChange = [this](TObject *) {
        if (FOwner && FOwner->Container() && Slice())
            Changed();
    };
}

// One change batch of the slice; a measure not yet in a slice only stores.
void TtvxMeasureField::Apply(TtvxChangesInSlice AChanges)
{
    // Without an owner, container and slice the new value stays stored and no flags are sent.
    if (!FOwner || !FOwner->Container() || !Slice())
        return;
    Slice()->StartChange();
    Slice()->ApplyChanges(AChanges);
}

// --- setters ---

#define TVX_SET_STRUCTURE(Member, Value) \
    if ((Value) == (Member))             \
        return;                          \
    Member = (Value);                    \
    StructureChanged()

// Each setter compares first, so setting the current value asks for no recomputation; any real
// change goes through StructureChanged.
void TtvxMeasureField::SetSliceField(TtvxSliceField *Value) { TVX_SET_STRUCTURE(FSliceField, Value); }
void TtvxMeasureField::SetAgrFunc(TtvxAgrFunc Value) { TVX_SET_STRUCTURE(FAgrFunc, Value); }
void TtvxMeasureField::SetCalcAllCells(bool Value) { TVX_SET_STRUCTURE(FCalcAllCells, Value); }
void TtvxMeasureField::SetUseDifferentAggForTotals(bool Value) { TVX_SET_STRUCTURE(FUseDifferentAggForTotals, Value); }
void TtvxMeasureField::SetAgrFuncForTotals(TtvxAgrFunc Value) { TVX_SET_STRUCTURE(FAgrFuncForTotals, Value); }
void TtvxMeasureField::SetCalcAllCellsForTotals(bool Value) { TVX_SET_STRUCTURE(FCalcAllCellsForTotals, Value); }
void TtvxMeasureField::SetCalcTotalsOnTotals(bool Value) { TVX_SET_STRUCTURE(FCalcTotalsOnTotals, Value); }
void TtvxMeasureField::SetUseXAxisTotalsAsBase(bool Value) { TVX_SET_STRUCTURE(FUseXAxisTotalsAsBase, Value); }
void TtvxMeasureField::SetConflictResolve(TtvxTotalsConflictResolve Value) { TVX_SET_STRUCTURE(FConflictResolve, Value); }

#undef TVX_SET_STRUCTURE

// Script names and orders ask for a recomputation even when unchanged: the script text may have changed.
void TtvxMeasureField::SetScriptFunction(const QString &Value)
{
    FScriptFunction = Value;
    StructureChanged();
}

void TtvxMeasureField::SetScriptOrder(qint32 Value)
{
    FScriptOrder = Value;
    StructureChanged();
}

void TtvxMeasureField::SetFilterScriptFunction(const QString &Value)
{
    FFilterScriptFunction = Value;
    StructureChanged();
}

void TtvxMeasureField::SetScriptFunctionForTotals(const QString &Value)
{
    FScriptFunctionForTotals = Value;
    StructureChanged();
}

void TtvxMeasureField::SetScriptOrderForTotals(qint32 Value)
{
    FScriptOrderForTotals = Value;
    StructureChanged();
}

void TtvxMeasureField::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    FVisible = Value;
    // Every visibility change refreshes the facts; a measure in an axis also refills that axis's
    // visible items and relays it out.
    TtvxChangesInSlice s{chs_Fact};
    const auto *mc = FOwner ? dynamic_cast<const TtvxMeasuresContainer *>(FOwner->Container()) : nullptr;
    if (mc && mc->InAxis()) {
        if (mc->Container()->Region() == rf_CapXAx)
            s |= {chs_NeedFillVisibleX, chs_XAxis};
        else
            s |= {chs_NeedFillVisibleY, chs_YAxis};
        // Hiding zero columns or rows depends on which measures show, so each hide setting adds
        // its own refill, whichever axis holds the measure.
        if (Slice()->HideColZeros())
            s += chs_NeedFillVisibleX;
        if (Slice()->HideRowZeros())
            s += chs_NeedFillVisibleY;
    }
    Apply(s);
}

void TtvxMeasureField::SetDisplayAs(TtvxDisplayAs Value)
{
    if (Value == FDisplayAs)
        return;
    // Ranks are computed before FDisplayAs changes, and only when the measure is found in a
    // measures container that is not cleared.
    if (Value == da_RowRank || Value == da_ColRank) {
        const auto *mc = FOwner ? dynamic_cast<const TtvxMeasuresContainer *>(FOwner->Container()) : nullptr;
        const int index = mc ? FOwner->IndexOf(this) : -1;
        if (index >= 0 && !mc->IsCleared())
            ComputeRanks(mc, index);
    }
    FDisplayAs = Value;
    Apply({chs_Fact});
}

void TtvxMeasureField::SetDefaultTotalPosition(TtvxTotalPosition Value)
{
    if (Value == FTotalPosition)
        return;
    FTotalPosition = Value;
    const auto *mc = FOwner ? dynamic_cast<const TtvxMeasuresContainer *>(FOwner->Container()) : nullptr;
    if (mc && mc->InAxis())
        Apply({mc->Container()->Region() == rf_CapXAx ? chs_XTotalPosition : chs_YTotalPosition});
    else
        Apply({});
}

void TtvxMeasureField::SetWidth(qint16 Value)
{
    // A width equal to the slice default is stored as 0 (default 64, Value 64: FWidth 0); a
    // measure's width is sent as the Y width flag.
    if (Slice() && Value == Slice()->DefaultColWidth())
        Value = 0;
    if (Value == FWidth)
        return;
    FWidth = Value;
    Apply({chs_YWidth});
}

void TtvxMeasureField::SetHeight(qint16 Value)
{
    // Same rule as SetWidth, against the default row height; the height is sent as the X height
    // flag.
    if (Slice() && Value == Slice()->DefaultRowHeight())
        Value = 0;
    if (Value == FHeight)
        return;
    FHeight = Value;
    Apply({chs_XHeight});
}

void TtvxMeasureField::SetDisplayFormat(const TtvxFormat *Value)
{
    // A null format is ignored, and an equal one is skipped so that its change event does not
    // fire.
    if (!Value || FDisplayFormat->Equal(Value))
        return;
    FDisplayFormat->Assign(Value); // its change event asks for the repaint
}

void TtvxMeasureField::SetCaptionWidth(qint16 Value)
{
    // Needs a measure in a slice: Slice() and FOwner are used here without the checks SetWidth
    // makes.
    if (Value == Slice()->DefaultColWidth())
        Value = 0;
    if (Value == FCaptionWidth)
        return;
    FCaptionWidth = Value;
    const auto *mc = dynamic_cast<const TtvxMeasuresContainer *>(FOwner->Container());
    // With no measures container or no container above it, the width counts as a page caption
    // width.
    const TtvxRegionOfField r = mc && mc->Container() ? mc->Container()->Region() : rf_Page;
    Apply({r == rf_CapXAx ? chs_CapXWidth : r == rf_CapYAx ? chs_CapYWidth : chs_CapPageWidth});
}

// --- derived from the cells ---

void TtvxMeasureField::SetRanks(std::unique_ptr<TtvxCellRanks> Value) { FRanks = std::move(Value); }
void TtvxMeasureField::FreeRanks() { FRanks.reset(); }
// The statistics go into FCellHighlights, which owns them until FreeCellStatistics or the next
// call.
void TtvxMeasureField::SetCellStatistics(std::unique_ptr<TtvxCellStatistics> Value)
{
    FCellHighlights = std::move(Value);
}
void TtvxMeasureField::FreeCellStatistics() { FCellHighlights.reset(); }

// --- total positions ---

TtvxTotalPosition TtvxMeasureField::GetTotalPositionByLevel(bool AXAxis, qint16 ALevelIndex) const
{
    const auto *mc = FOwner ? dynamic_cast<const TtvxMeasuresContainer *>(FOwner->Container()) : nullptr;
    // Without a live measures container, the measure's own position is returned.
    if (!mc || mc->IsCleared())
        return FTotalPosition;
    const TtvxSlice *slice = mc->Slice();
    const TtvxAxisContainer *axis = AXAxis ? slice->XAxisContainer() : slice->YAxisContainer();
    // Index -1 means the grand total; any other index outside the axis levels falls back to the
    // measure's own position.
    if (!axis || ALevelIndex < -1 || ALevelIndex >= axis->LevelCount())
        return FTotalPosition;
    // A tree axis places every total before its children, whatever the measure says.
    if (axis->AxisType() == at_Tree)
        return tvtp_Before;
    if (ALevelIndex < 0)
        return axis->UseGrandTotalPositionFromMeasure() ? FTotalPosition : axis->GrandTotalPosition();
    // The level is mapped to its axis field through the source tree; that field may use the
    // measure's position or override it with its own.
    const int fi = axis->AxisSourceTree()->FieldIndexOfLevel(ALevelIndex);
    if (fi < 0 || fi >= axis->Fields()->Count())
        return FTotalPosition;
    const TtvxAxisField *f = axis->Fields()->GetItem(fi);
    return f->UseTotalPositionFromMeasure() ? FTotalPosition : f->TotalPosition();
}
