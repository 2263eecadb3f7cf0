// Reading a computed slice: data cells by visible position or by axis
// coordinates, display texts, percentages, totals over named dimensions,
// selection aggregates and the records behind a cell.
#include "slice/tvxSlice.h"

#include "slice/tvxAxisPaths.h"

#include "engine/tvxFormats.h"
#include "engine/tvxRes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <QStringList>

namespace {

// Walks a node up its axis tree from ALevel to ATargetLevel.
qint32 AncestorIndex(const TtvxAxisContainer *AAxis, int ALevel, qint32 AIndex, int ATargetLevel)
{
    for (int l = ALevel; l > ATargetLevel && AIndex >= 0; --l)
        AIndex = AAxis->AxisTreeLevel(l).Nodes[size_t(AIndex)].IndParent;
    return ATargetLevel < 0 ? 0 : AIndex;
}

} // namespace

// --- coordinates ---

bool TtvxSlice::ColRowToDataCellPos(int ACol, int ARow, qint16 &ABaseLevel, qint16 &ASecondLevel,
                                    qint32 &AIndexInBaseLevel, qint32 &AIndexInSecondLevel) const
{
    const TtvxMeasuresContainer *mc = FMeasuresContainer.get();
    if (mc->IsCleared() || ACol < 0 || ACol >= ColCount() || ARow < 0 || ARow >= RowCount())
        return false;
    const TtvxAxisContainer *x = FXAxisContainer.get(), *y = FYAxisContainer.get();
    const qint32 c = x->VisibleAxisNodes()->Index(ACol), r = y->VisibleAxisNodes()->Index(ARow);
    if (c < 0 || r < 0)
        return false;
    const qint16 xl = x->LevelOfCell(c), yl = y->LevelOfCell(r);
    const qint32 xi = x->IndexInLevelOfCell(c), yi = y->IndexInLevelOfCell(r);
    if (mc->BaseAxisIsX()) {
        ABaseLevel = xl, AIndexInBaseLevel = xi, ASecondLevel = yl, AIndexInSecondLevel = yi;
    } else {
        ABaseLevel = yl, AIndexInBaseLevel = yi, ASecondLevel = xl, AIndexInSecondLevel = xi;
    }
    return true;
}

bool TtvxSlice::ColRowToDataCellPos(int ACol, int ARow, qint16 &ABaseLevel, qint16 &ASecondLevel,
                                    qint32 &AIndexInBaseLevel, qint32 &AIndexInSecondLevel, qint16 &AMeasureIndex,
                                    qint16 &ABaseAdditionalTotalIndex, qint16 &ASecondAdditionalTotalIndex) const
{
    const TtvxMeasuresContainer *mc = FMeasuresContainer.get();
    if (!mc->InAxis()
        || !ColRowToDataCellPos(ACol, ARow, ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel))
        return false;
    const qint16 xat = FXAxisContainer->VisibleAxisNodes()->AdditionalTotalIndex(ACol);
    const qint16 yat = FYAxisContainer->VisibleAxisNodes()->AdditionalTotalIndex(ARow);
    ABaseAdditionalTotalIndex = mc->BaseAxisIsX() ? xat : yat;
    ASecondAdditionalTotalIndex = mc->BaseAxisIsX() ? yat : xat;
    AMeasureIndex = 0;
    if (mc->Count() >= 2) {
        if (mc->Container() == FXAxisContainer.get())
            AMeasureIndex = FXAxisContainer->VisibleAxisNodes()->MeasureIndex(ACol);
        else if (mc->Container() == FYAxisContainer.get())
            AMeasureIndex = FYAxisContainer->VisibleAxisNodes()->MeasureIndex(ARow);
    }
    return true;
}

// --- values ---

Variant TtvxSlice::GetMeasureValueBS(qint16 ABaseLevel, qint16 ASecondLevel, qint32 AIndexInBaseLevel,
                                     qint32 AIndexInSecondLevel, qint16 AMeasureIndex,
                                     qint16 ABaseAdditionalTotalIndex, qint16 ASecondAdditionalTotalIndex) const
{
    const TtvxMeasuresContainer *mc = FMeasuresContainer.get();
    Variant v;
    if (mc->IsCleared() || (ABaseAdditionalTotalIndex != -1 && ASecondAdditionalTotalIndex != -1))
        return v;
    const TtvxMeasureCells &cells = mc->Cells();
    if (ABaseAdditionalTotalIndex != -1)
        cells.GetBaseAdditionalTotalCell(ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel,
                                         AMeasureIndex, ABaseAdditionalTotalIndex, v);
    else if (ASecondAdditionalTotalIndex != -1)
        cells.GetSecondAdditionalTotalCell(ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel,
                                           AMeasureIndex, ASecondAdditionalTotalIndex, v);
    else
        cells.GetCell(ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel, AMeasureIndex, v);
    return v;
}

Variant TtvxSlice::GetMeasureValue(int ACol, int ARow) const
{
    qint16 b, s, m, bat, sat;
    qint32 bi, si;
    if (!ColRowToDataCellPos(ACol, ARow, b, s, bi, si, m, bat, sat))
        return {};
    return GetMeasureValueBS(b, s, bi, si, m, bat, sat);
}

Variant TtvxSlice::GetMeasureValueXY(qint16 AXLevel, qint16 AYLevel, qint32 AIndexInXLevel, qint32 AIndexInYLevel,
                                     qint16 AMeasureIndex, qint16 AXAdditionalTotalIndex,
                                     qint16 AYAdditionalTotalIndex) const
{
    if (FMeasuresContainer->BaseAxisIsX())
        return GetMeasureValueBS(AXLevel, AYLevel, AIndexInXLevel, AIndexInYLevel, AMeasureIndex,
                                 AXAdditionalTotalIndex, AYAdditionalTotalIndex);
    return GetMeasureValueBS(AYLevel, AXLevel, AIndexInYLevel, AIndexInXLevel, AMeasureIndex, AYAdditionalTotalIndex,
                             AXAdditionalTotalIndex);
}

// --- display texts ---

namespace {

// The text of a cell shown as a percentage of a reference cell; false when there is no reference.
bool PercentText(const TtvxSlice *ASlice, const TtvxMeasureField *AMeasure, int AMeasureIndex, int ABaseLevel,
                 int ASecondLevel, qint32 ABaseIndex, qint32 ASecondIndex, const Variant &AValue, QString &AText)
{
    const TtvxMeasuresContainer *mc = ASlice->MeasuresContainer();
    const bool baseIsX = mc->BaseAxisIsX();
    int xl = baseIsX ? ABaseLevel : ASecondLevel, yl = baseIsX ? ASecondLevel : ABaseLevel;
    qint32 xi = baseIsX ? ABaseIndex : ASecondIndex, yi = baseIsX ? ASecondIndex : ABaseIndex;
    auto parent = [](const TtvxAxisContainer *AAxis, int &ALevel, qint32 &AIndex) {
        if (ALevel < 0)
            return;
        AIndex = ALevel == 0 ? 0 : AAxis->AxisTreeLevel(ALevel).Nodes[size_t(AIndex)].IndParent;
        --ALevel;
    };
    switch (AMeasure->DisplayAs()) {
    case da_RowPercentTotal: xl = -1, xi = 0; break;
    case da_ColPercentTotal: yl = -1, yi = 0; break;
    case da_RowPercentLevel: parent(ASlice->XAxisContainer(), xl, xi); break;
    case da_ColPercentLevel: parent(ASlice->YAxisContainer(), yl, yi); break;
    default: xl = yl = -1, xi = yi = 0; break;
    }
    Variant ref;
    const bool found = baseIsX ? mc->Cells().GetCell(xl, yl, xi, yi, AMeasureIndex, ref)
                               : mc->Cells().GetCell(yl, xl, yi, xi, AMeasureIndex, ref);
    if (!found)
        return false;
    try {
        if (ref.IsNull() || AValue.IsNull())
            throw EVariantError(QStringLiteral("Invalid variant operation"));
        if (VarCompare(ref, Variant(0)) == 0)
            AText = QStringLiteral("0%");
        else
            AText = Format(QStringLiteral("%2.2n"), {VarDiv(AValue, ref).AsDouble() * 100.0}) + QLatin1Char('%');
    } catch (const Exception &) {
        AText = GetResources()->Get(QStringLiteral("sError"));
    }
    return true;
}

} // namespace

void TtvxSlice::GetMeasureCell(int ACol, int ARow, TtvxMeasureCell &Result) const
{
    Result = TtvxMeasureCell();
    Result.Row = ARow;
    Result.Col = ACol;
    const TtvxMeasuresContainer *mc = FMeasuresContainer.get();
    if (mc->IsCleared() || !mc->InAxis()) {
        Result.MeasureIndex = -1;
        return;
    }
    Result.StrValue = QStringLiteral("error");
    qint16 b, s, m, bat, sat;
    qint32 bi, si;
    if (!ColRowToDataCellPos(ACol, ARow, b, s, bi, si, m, bat, sat))
        return;
    Result.MeasureIndex = m;
    const TtvxAxisContainer *base = mc->BaseContainer(), *second = mc->SecondContainer();
    const qint32 xCell = FXAxisContainer->VisibleAxisNodes()->Index(ACol);
    const qint32 yCell = FYAxisContainer->VisibleAxisNodes()->Index(ARow);
    Result.BaseIndex = mc->BaseAxisIsX() ? xCell : yCell;
    Result.SecondIndex = mc->BaseAxisIsX() ? yCell : xCell;
    Result.IsTotal = b < base->LevelCount() - 1 || s < second->LevelCount() - 1;
    Result.IsGrandTotal = (b == -1 && base->LevelCount() >= 1) || (s == -1 && second->LevelCount() >= 1);
    const TtvxMeasureField *measure = m >= 0 && m < mc->Count() ? mc->GetMeasure(m) : nullptr;
    if (measure)
        Result.Alignment = measure->Alignment();
    const TtvxMeasureCells &cells = mc->Cells();
    Variant v;
    bool found = false;
    TtvxAgrFunc func = af_None;
    if (bat != -1 && sat != -1) {
        found = false;
    } else if (bat != -1) {
        found = cells.GetBaseAdditionalTotalCell(b, s, bi, si, m, bat, v);
        func = cells.BaseAdditionalTotalFunction(b, bat);
    } else if (sat != -1) {
        found = cells.GetSecondAdditionalTotalCell(b, s, bi, si, m, sat, v);
        func = cells.SecondAdditionalTotalFunction(s, sat);
    } else {
        found = cells.GetCell(b, s, bi, si, m, v);
        func = cells.AgrFuncAt(m, b, s);
    }
    if (!found || !measure) {
        Result.Value = Variant::Null();
        Result.StrValue.clear();
        return;
    }
    Result.Value = v;
    if (v.IsNullOrEmpty()) {
        Result.StrValue.clear();
        return;
    }
    const TtvxDisplayAs da = measure->DisplayAs();
    if (da != da_Value && da != da_RowRank && da != da_ColRank && bat == -1 && sat == -1) {
        if (!PercentText(this, measure, m, b, s, bi, si, v, Result.StrValue)) {
            Result.Value = Variant::Null();
            Result.StrValue.clear();
        }
        return;
    }
    Result.StrValue = func == af_ListOfUnique ? VarToStr(v) : measure->DisplayFormat()->FormatData(v);
}

QString TtvxSlice::GetMeasureValueCaptionBS(qint16 ABaseLevel, qint16 ASecondLevel, qint32 AIndexInBaseLevel,
                                            qint32 AIndexInSecondLevel, qint16 AMeasureIndex,
                                            qint16 ABaseAdditionalTotalIndex, qint16 ASecondAdditionalTotalIndex) const
{
    const TtvxMeasuresContainer *mc = FMeasuresContainer.get();
    if (mc->IsCleared() || AMeasureIndex < 0 || AMeasureIndex >= mc->Count()
        || (ABaseAdditionalTotalIndex != -1 && ASecondAdditionalTotalIndex != -1))
        return {};
    const Variant v = GetMeasureValueBS(ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel,
                                        AMeasureIndex, ABaseAdditionalTotalIndex, ASecondAdditionalTotalIndex);
    if (v.IsNullOrEmpty())
        return {};
    const TtvxMeasureField *measure = mc->GetMeasure(AMeasureIndex);
    const TtvxMeasureCells &cells = mc->Cells();
    TtvxAgrFunc func = cells.AgrFuncAt(AMeasureIndex, ABaseLevel, ASecondLevel);
    if (ABaseAdditionalTotalIndex != -1)
        func = cells.BaseAdditionalTotalFunction(ABaseLevel, ABaseAdditionalTotalIndex);
    else if (ASecondAdditionalTotalIndex != -1)
        func = cells.SecondAdditionalTotalFunction(ASecondLevel, ASecondAdditionalTotalIndex);
    const TtvxDisplayAs da = measure->DisplayAs();
    if (da != da_Value && da != da_RowRank && da != da_ColRank && ABaseAdditionalTotalIndex == -1
        && ASecondAdditionalTotalIndex == -1) {
        QString text;
        return PercentText(this, measure, AMeasureIndex, ABaseLevel, ASecondLevel, AIndexInBaseLevel,
                           AIndexInSecondLevel, v, text)
                   ? text
                   : QString();
    }
    return func == af_ListOfUnique ? VarToStr(v) : measure->DisplayFormat()->FormatData(v);
}

QString TtvxSlice::GetMeasureValueCaption(int ACol, int ARow) const
{
    qint16 b, s, m, bat, sat;
    qint32 bi, si;
    if (!ColRowToDataCellPos(ACol, ARow, b, s, bi, si, m, bat, sat))
        return {};
    return GetMeasureValueCaptionBS(b, s, bi, si, m, bat, sat);
}

QString TtvxSlice::GetMeasureValueCaptionXY(qint16 AXLevel, qint16 AYLevel, qint32 AIndexInXLevel,
                                            qint32 AIndexInYLevel, qint16 AMeasureIndex,
                                            qint16 AXAdditionalTotalIndex, qint16 AYAdditionalTotalIndex) const
{
    if (FMeasuresContainer->BaseAxisIsX())
        return GetMeasureValueCaptionBS(AXLevel, AYLevel, AIndexInXLevel, AIndexInYLevel, AMeasureIndex,
                                        AXAdditionalTotalIndex, AYAdditionalTotalIndex);
    return GetMeasureValueCaptionBS(AYLevel, AXLevel, AIndexInYLevel, AIndexInXLevel, AMeasureIndex,
                                    AYAdditionalTotalIndex, AXAdditionalTotalIndex);
}

// --- totals over named dimensions ---

Variant TtvxSlice::GetMeasureTotalValueForDimsBS(qint16 ABaseLevel, qint16 ASecondLevel, qint32 AIndexInBaseLevel,
                                                 qint32 AIndexInSecondLevel, qint16 AMeasureIndex,
                                                 qint16 ABaseAdditionalTotalIndex,
                                                 qint16 ASecondAdditionalTotalIndex, const QString &ADimNames) const
{
    if (ABaseAdditionalTotalIndex != -1 || ASecondAdditionalTotalIndex != -1)
        return {};
    const TtvxMeasuresContainer *mc = FMeasuresContainer.get();
    const TtvxAxisContainer *base = mc->BaseContainer(), *second = mc->SecondContainer();
    int tb = -1, ts = -1;
    for (const QString &raw : ADimNames.split(QLatin1Char(','))) {
        const QString name = raw.trimmed();
        // A field index is not a tree level once a group level stands before it: map it.
        int fi = base->Fields()->GetIndexByName(name);
        if (fi >= 0) {
            tb = std::max<int>(tb, base->GetLevelOfRegionField(fi));
            continue;
        }
        fi = second->Fields()->GetIndexByName(name);
        if (fi >= 0)
            ts = std::max<int>(ts, second->GetLevelOfRegionField(fi));
    }
    tb = std::min<int>(tb, ABaseLevel);
    ts = std::min<int>(ts, ASecondLevel);
    const qint32 bi = AncestorIndex(base, ABaseLevel, AIndexInBaseLevel, tb);
    const qint32 si = AncestorIndex(second, ASecondLevel, AIndexInSecondLevel, ts);
    return GetMeasureValueBS(qint16(tb), qint16(ts), bi, si, AMeasureIndex, -1, -1);
}

// --- dimension values ---

namespace {

Variant NodeValue(const TtvxAxisContainer *AAxis, qint16 ALevel, qint32 AIndexInLevel, qint16 ADimLevelIndex)
{
    if (ALevel < ADimLevelIndex || ADimLevelIndex < 0)
        return {};
    const qint32 node = AncestorIndex(AAxis, ALevel, AIndexInLevel, ADimLevelIndex);
    const TtvxAxisSourceTree *st = AAxis->AxisSourceTree();
    const qint32 src = AAxis->SourceNodeOf(ADimLevelIndex, node);
    const TtvxSourceTreeLevel &sl = st->Level(ADimLevelIndex);
    const TtvxSliceField *f = AAxis->Fields()->GetItem(st->FieldIndexOfLevel(ADimLevelIndex))->SliceField();
    if (sl.NodeType[size_t(src)] == tvATNT_SimpleValue)
        return f->GetUVValue(sl.Key[size_t(src)]);
    return Variant(AxisNodeCaption(AAxis, ADimLevelIndex, node));
}

QString NodeCaption(const TtvxAxisContainer *AAxis, qint16 ALevel, qint32 AIndexInLevel, qint16 ADimLevelIndex)
{
    if (ALevel < ADimLevelIndex)
        return {};
    return AxisNodeCaption(AAxis, ADimLevelIndex, AncestorIndex(AAxis, ALevel, AIndexInLevel, ADimLevelIndex));
}

} // namespace

Variant TtvxSlice::GetXAxisDimValueLI(qint16 ALevel, qint32 AIndexInLevel, qint16 ADimLevelIndex) const
{
    return NodeValue(FXAxisContainer.get(), ALevel, AIndexInLevel, ADimLevelIndex);
}

Variant TtvxSlice::GetYAxisDimValueLI(qint16 ALevel, qint32 AIndexInLevel, qint16 ADimLevelIndex) const
{
    return NodeValue(FYAxisContainer.get(), ALevel, AIndexInLevel, ADimLevelIndex);
}

QString TtvxSlice::GetXAxisDimCaptionLI(qint16 ALevel, qint32 AIndexInLevel, qint16 ADimLevelIndex) const
{
    return NodeCaption(FXAxisContainer.get(), ALevel, AIndexInLevel, ADimLevelIndex);
}

QString TtvxSlice::GetYAxisDimCaptionLI(qint16 ALevel, qint32 AIndexInLevel, qint16 ADimLevelIndex) const
{
    return NodeCaption(FYAxisContainer.get(), ALevel, AIndexInLevel, ADimLevelIndex);
}

// --- selection and detail records ---

Variant TtvxSlice::CalcFuncForSelectedArea(TtvxSelAgrFunc ASelAgrFunc, const TtvxGridSelection &ASelectedArea) const
{
    std::vector<Variant> values;
    for (int c = ASelectedArea.Rect.Left; c <= ASelectedArea.Rect.Right; ++c)
        for (int r = ASelectedArea.Rect.Top; r <= ASelectedArea.Rect.Bottom; ++r)
            values.push_back(GetMeasureValue(c, r));
    return AggregateValues(ASelAgrFunc <= af_Avg ? ASelAgrFunc : af_None, values);
}

int TtvxSlice::GetDetailRecordsCount(int ACol, int ARow) const
{
    qint16 b, s;
    qint32 bi, si;
    if (!ColRowToDataCellPos(ACol, ARow, b, s, bi, si))
        return 0;
    return FMeasuresContainer->GetDetailRecordsCount(b, s, bi, si);
}

int TtvxSlice::GetDetailRecords(int ACol, int ARow, int ARecIndex) const
{
    qint16 b, s;
    qint32 bi, si;
    if (!ColRowToDataCellPos(ACol, ARow, b, s, bi, si))
        return -1;
    return FMeasuresContainer->GetDetailRecords(b, s, bi, si, ARecIndex);
}
