// Reading a computed slice: data cells by visible position or by axis
// coordinates, display texts, percentages, totals over named dimensions,
// selection aggregates and the records behind a cell.
#include "slice/tvxSlice.h"

#include "slice/tvxAxisPaths.h"
#include "slice/tvxCellRanks.h"
#include "slice/tvxHeaders.h"

#include "engine/tvxCube.h"
#include "engine/tvxFormats.h"
#include "engine/tvxRes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <QStringList>

namespace {

// Walks a node up its axis tree from ALevel to ATargetLevel.
qint32 AncestorIndex(const TtvxAxisContainer *AAxis, int ALevel, qint32 AIndex, int ATargetLevel)
{
    // Each step replaces the index with its parent's index one level up. The walk stops at
    // ATargetLevel, or early once an index turns negative. Example: level 3, index 7, target 1
    // reads node 7's IndParent at level 3, then that node's IndParent at level 2.
    for (int l = ALevel; l > ATargetLevel && AIndex >= 0; --l)
        AIndex = AAxis->AxisTreeLevel(l).Nodes[size_t(AIndex)].IndParent;
    // A negative target stands for the grand total, whose one node is answered as index 0.
    return ATargetLevel < 0 ? 0 : AIndex;
}

} // namespace

// --- coordinates ---

bool TtvxSlice::ColRowToDataCellPos(int ACol, int ARow, qint16 &ABaseLevel, qint16 &ASecondLevel,
                                    qint32 &AIndexInBaseLevel, qint32 &AIndexInSecondLevel) const
{
    const TtvxMeasuresContainer *mc = FMeasuresContainer.get();
    // A cleared measures container or a column or row outside the grid returns false and leaves
    // every output unset.
    if (mc->IsCleared() || ACol < 0 || ACol >= ColCount() || ARow < 0 || ARow >= RowCount())
        return false;
    const TtvxAxisContainer *x = FXAxisContainer.get(), *y = FYAxisContainer.get();
    // Visible column and row are mapped to cells of the X and Y axes; a negative cell means the
    // position has none.
    const qint32 c = x->VisibleAxisNodes()->Index(ACol), r = y->VisibleAxisNodes()->Index(ARow);
    if (c < 0 || r < 0)
        return false;
    const qint16 xl = x->LevelOfCell(c), yl = y->LevelOfCell(r);
    const qint32 xi = x->IndexInLevelOfCell(c), yi = y->IndexInLevelOfCell(r);
    // The outputs are ordered by base and second axis, the order the cell store uses, not by X and
    // Y.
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
    // This overload additionally requires the measures to stand in an axis.
    if (!mc->InAxis()
        || !ColRowToDataCellPos(ACol, ARow, ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel))
        return false;
    // An additional-total index of -1 means the position is not an additional total; ReadCell
    // treats -1 that way.
    const qint16 xat = FXAxisContainer->VisibleAxisNodes()->AdditionalTotalIndex(ACol);
    const qint16 yat = FYAxisContainer->VisibleAxisNodes()->AdditionalTotalIndex(ARow);
    ABaseAdditionalTotalIndex = mc->BaseAxisIsX() ? xat : yat;
    ASecondAdditionalTotalIndex = mc->BaseAxisIsX() ? yat : xat;
    // With one measure the index stays 0. With two or more, it is taken from the visible nodes of
    // whichever axis holds the measures container, and it stays 0 when neither axis holds it.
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

namespace {

// The second node of the cell at position ACell of base node AIndexInBaseLevel's row; -1 when there is
// none. Only the reads given a bare position need it (additional totals, percentages): a walk of the pair.
qint32 SecondNodeOfCell(const TtvxMeasureCells &ACells, int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                        qint32 ACell)
{
    qint32 node = -1;
    // Every cell of the level pair is visited, so the cost grows with the pair's cell count. If
    // several cells match, the last one visited wins.
    ACells.ForEachCell(ABaseLevel, ASecondLevel, [&](qint32 i, qint32 j, qint32 c) {
        if (c == ACell && i == AIndexInBaseLevel)
            node = j;
    });
    return node;
}

// The stored value at position ACell of level pair (b, s): the plain cell, or the additional total of
// the base or the second axis. ASecondIndex is the cell's second node, -1 when not known yet.
// False when no cell is stored there (which differs from a cell holding Null).
bool ReadCell(const TtvxMeasureCells &ACells, int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
              qint32 ASecondIndex, qint32 ACell, int AMeasureIndex, int ABaseAdditionalTotalIndex,
              int ASecondAdditionalTotalIndex, Variant &AValue)
{
    AValue.Clear();
    // A negative position, or a cell asked for as both a base and a second additional total at
    // once, has no stored value.
    if (ACell < 0 || (ABaseAdditionalTotalIndex != -1 && ASecondAdditionalTotalIndex != -1))
        return false;
    // A plain cell is read straight by position; it needs no second node.
    if (ABaseAdditionalTotalIndex == -1 && ASecondAdditionalTotalIndex == -1) {
        AValue = ACells.CellValueAt(AMeasureIndex, ABaseLevel, ASecondLevel, ACell);
        return true;
    }
    // Additional totals are addressed by base and second node, so an unknown second node is found
    // by walking the pair.
    if (ASecondIndex < 0)
        ASecondIndex = SecondNodeOfCell(ACells, ABaseLevel, ASecondLevel, AIndexInBaseLevel, ACell);
    if (ASecondIndex < 0)
        return false;
    // When a base additional total is asked for, the second axis's index is not consulted.
    if (ABaseAdditionalTotalIndex != -1)
        return ACells.GetBaseAdditionalTotalCell(ABaseLevel, ASecondLevel, AIndexInBaseLevel, ASecondIndex,
                                                 AMeasureIndex, ABaseAdditionalTotalIndex, AValue);
    return ACells.GetSecondAdditionalTotalCell(ABaseLevel, ASecondLevel, AIndexInBaseLevel, ASecondIndex,
                                               AMeasureIndex, ASecondAdditionalTotalIndex, AValue);
}

} // namespace

Variant TtvxSlice::GetMeasureValueBSDirect(qint16 ABaseLevel, qint16 ASecondLevel, qint32 AIndexInBaseLevel,
                                           qint32 ADirectIndexInSecondLevel, qint16 AMeasureIndex,
                                           qint16 ABaseAdditionalTotalIndex, qint16 ASecondAdditionalTotalIndex) const
{
    Variant v;
    // The ReadCell result is ignored here, so a missing cell and a cleared container both return
    // an empty Variant.
    if (!FMeasuresContainer->IsCleared())
        ReadCell(FMeasuresContainer->Cells(), ABaseLevel, ASecondLevel, AIndexInBaseLevel, -1,
                 ADirectIndexInSecondLevel, AMeasureIndex, ABaseAdditionalTotalIndex, ASecondAdditionalTotalIndex, v);
    return v;
}

Variant TtvxSlice::GetMeasureValueBS(qint16 ABaseLevel, qint16 ASecondLevel, qint32 AIndexInBaseLevel,
                                     qint32 AIndexInSecondLevel, qint16 AMeasureIndex,
                                     qint16 ABaseAdditionalTotalIndex, qint16 ASecondAdditionalTotalIndex) const
{
    const TtvxMeasuresContainer *mc = FMeasuresContainer.get();
    qint32 cell;
    // FindMeasureCell maps the in-level indices to the cell's position in the pair. Without such a
    // cell, or with both additional-total indices set, the result is an empty Variant.
    if (mc->IsCleared() || (ABaseAdditionalTotalIndex != -1 && ASecondAdditionalTotalIndex != -1)
        || !FindMeasureCell(mc, AMeasureIndex, ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel, cell))
        return {};
    // For a plain cell the direct read is enough; it passes -1 for both additional totals.
    if (ABaseAdditionalTotalIndex == -1 && ASecondAdditionalTotalIndex == -1)
        return GetMeasureValueBSDirect(ABaseLevel, ASecondLevel, AIndexInBaseLevel, cell, AMeasureIndex, -1, -1);
    // The second node is known here: no walk to find it again.
    Variant v;
    ReadCell(mc->Cells(), ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel, cell, AMeasureIndex,
             ABaseAdditionalTotalIndex, ASecondAdditionalTotalIndex, v);
    return v;
}

Variant TtvxSlice::GetMeasureValue(int ACol, int ARow) const
{
    qint16 b, s, m, bat, sat;
    qint32 bi, si;
    // The grid position is resolved to levels, in-level indices, measure and additional totals
    // before the cell is read.
    if (!ColRowToDataCellPos(ACol, ARow, b, s, bi, si, m, bat, sat))
        return {};
    return GetMeasureValueBS(b, s, bi, si, m, bat, sat);
}

Variant TtvxSlice::GetMeasureValueXY(qint16 AXLevel, qint16 AYLevel, qint32 AIndexInXLevel, qint32 AIndexInYLevel,
                                     qint16 AMeasureIndex, qint16 AXAdditionalTotalIndex,
                                     qint16 AYAdditionalTotalIndex) const
{
    // X and Y arguments are reordered into base and second according to which axis carries the
    // base.
    if (FMeasuresContainer->BaseAxisIsX())
        return GetMeasureValueBS(AXLevel, AYLevel, AIndexInXLevel, AIndexInYLevel, AMeasureIndex,
                                 AXAdditionalTotalIndex, AYAdditionalTotalIndex);
    return GetMeasureValueBS(AYLevel, AXLevel, AIndexInYLevel, AIndexInXLevel, AMeasureIndex, AYAdditionalTotalIndex,
                             AXAdditionalTotalIndex);
}

// --- values elsewhere on the axes (for scripts) ---

Variant TtvxSlice::GetMeasureValueBSWOffset(qint16 ABaseLevel, qint16 ASecondLevel, qint32 AIndexInBaseLevel,
                                            qint32 AIndexInSecondLevel, qint16 AMeasureIndex,
                                            qint16 ABaseAdditionalTotalIndex, qint16 ASecondAdditionalTotalIndex,
                                            qint16 AOffsetBaseLevel, qint16 AOffsetSecondLevel, qint32 AOffsetBase,
                                            qint32 AOffsetSecond) const
{
    const TtvxMeasuresContainer *mc = FMeasuresContainer.get();
    if (mc->IsCleared())
        return {};
    qint32 bi = AIndexInBaseLevel, si = AIndexInSecondLevel;
    // A zero offset leaves the index as it is. A nonzero offset is resolved by
    // CellIndexWithOffset, and a result of -1 means there is no such neighbour, which gives an
    // empty result below.
    if (AOffsetBase != 0)
        bi = CellIndexWithOffset(mc->BaseContainer(), ABaseLevel, AOffsetBaseLevel, bi, AOffsetBase);
    if (AOffsetSecond != 0)
        si = CellIndexWithOffset(mc->SecondContainer(), ASecondLevel, AOffsetSecondLevel, si, AOffsetSecond);
    if (bi == -1 || si == -1)
        return {};
    return GetMeasureValueBS(ABaseLevel, ASecondLevel, bi, si, AMeasureIndex, ABaseAdditionalTotalIndex,
                             ASecondAdditionalTotalIndex);
}

Variant TtvxSlice::GetMeasureValueBSWOffsetOnValue(qint16 ABaseLevel, qint16 ASecondLevel, qint32 AIndexInBaseLevel,
                                                   qint32 AIndexInSecondLevel, qint16 AMeasureIndex,
                                                   qint16 ABaseAdditionalTotalIndex,
                                                   qint16 ASecondAdditionalTotalIndex, qint16 AOffsetBaseLevel,
                                                   qint16 AOffsetSecondLevel, const Variant &AOffsetValueBase,
                                                   const Variant &AOffsetValueSecond) const
{
    const TtvxMeasuresContainer *mc = FMeasuresContainer.get();
    if (mc->IsCleared())
        return {};
    qint32 bi = AIndexInBaseLevel, si = AIndexInSecondLevel;
    // An empty offset value means no move on that axis; otherwise CellIndexWithOffsetOnValue looks
    // for the node by value.
    if (!AOffsetValueBase.IsEmpty())
        bi = CellIndexWithOffsetOnValue(mc->BaseContainer(), ABaseLevel, AOffsetBaseLevel, bi, AOffsetValueBase);
    if (!AOffsetValueSecond.IsEmpty())
        si = CellIndexWithOffsetOnValue(mc->SecondContainer(), ASecondLevel, AOffsetSecondLevel, si,
                                        AOffsetValueSecond);
    if (bi == -1 || si == -1)
        return {};
    return GetMeasureValueBS(ABaseLevel, ASecondLevel, bi, si, AMeasureIndex, ABaseAdditionalTotalIndex,
                             ASecondAdditionalTotalIndex);
}

Variant TtvxSlice::GetMeasureValueBSOnWayValues(qint16 ABaseLevel, qint16 ASecondLevel, qint32 AIndexInBaseLevel,
                                                qint32 AIndexInSecondLevel, qint16 AMeasureIndex,
                                                qint16 ABaseAdditionalTotalIndex, qint16 ASecondAdditionalTotalIndex,
                                                bool ABaseByValues, const std::vector<Variant> &ABaseValues,
                                                bool ASecondByValues, const std::vector<Variant> &ASecondValues) const
{
    const TtvxMeasuresContainer *mc = FMeasuresContainer.get();
    if (mc->IsCleared())
        return {};
    // One value per level from level 0: the last one names the level; the node found there is read
    // by its index in that level (the axis search answers with its cell).
    auto byValues = [](const TtvxAxisContainer *AAxis, const std::vector<Variant> &AValues, qint16 &ALevel,
                       qint32 &AIndex) {
        // The level is the number of values minus one. Three values give level 2, and an empty
        // list gives level -1, the grand total.
        ALevel = qint16(qsizetype(AValues.size()) - 1);
        const qint32 cell = CellIndexWithValues(AAxis, AValues);
        // The search answers with an axis cell, which is converted to its index within its level;
        // -1 when no node matches.
        AIndex = cell < 0 ? -1 : AAxis->IndexInLevelOfCell(cell);
    };
    qint16 b = ABaseLevel, s = ASecondLevel;
    qint32 bi = AIndexInBaseLevel, si = AIndexInSecondLevel;
    if (ABaseByValues)
        byValues(mc->BaseContainer(), ABaseValues, b, bi);
    if (ASecondByValues)
        byValues(mc->SecondContainer(), ASecondValues, s, si);
    // A value list longer than the axis has levels names a level that does not exist, so the
    // result is empty.
    if (bi == -1 || si == -1 || b >= mc->BaseContainer()->LevelCount() || s >= mc->SecondContainer()->LevelCount())
        return {};
    return GetMeasureValueBS(b, s, bi, si, AMeasureIndex, ABaseAdditionalTotalIndex, ASecondAdditionalTotalIndex);
}

// --- display texts ---

namespace {

// The text of a cell shown as a percentage of a reference cell; false when there is no reference.
bool PercentText(const TtvxSlice *ASlice, const TtvxMeasureField *AMeasure, int AMeasureIndex, int ABaseLevel,
                 int ASecondLevel, qint32 ABaseIndex, qint32 ASecondIndex, const Variant &AValue, QString &AText)
{
    const TtvxMeasuresContainer *mc = ASlice->MeasuresContainer();
    const bool baseIsX = mc->BaseAxisIsX();
    // The reference starts at the cell's own coordinates, turned back from base and second into X
    // and Y.
    int xl = baseIsX ? ABaseLevel : ASecondLevel, yl = baseIsX ? ASecondLevel : ABaseLevel;
    qint32 xi = baseIsX ? ABaseIndex : ASecondIndex, yi = baseIsX ? ASecondIndex : ABaseIndex;
    // Moves one level up on an axis. From level 0 it reaches the grand total (level -1, index 0),
    // and at -1 it stays.
    auto parent = [](const TtvxAxisContainer *AAxis, int &ALevel, qint32 &AIndex) {
        if (ALevel < 0)
            return;
        AIndex = ALevel == 0 ? 0 : AAxis->AxisTreeLevel(ALevel).Nodes[size_t(AIndex)].IndParent;
        --ALevel;
    };
    // Row percent of total sends X to the grand total and keeps the row, and column percent does
    // the same with Y. The level variants move one level up on that axis instead. Any other
    // display refers to the grand total of both axes.
    switch (AMeasure->DisplayAs()) {
    case da_RowPercentTotal: xl = -1, xi = 0; break;
    case da_ColPercentTotal: yl = -1, yi = 0; break;
    case da_RowPercentLevel: parent(ASlice->XAxisContainer(), xl, xi); break;
    case da_ColPercentLevel: parent(ASlice->YAxisContainer(), yl, yi); break;
    default: xl = yl = -1, xi = yi = 0; break;
    }
    Variant ref;
    // GetCell takes coordinates in base and second order, so X and Y are swapped back when Y is
    // the base.
    const bool found = baseIsX ? mc->Cells().GetCell(xl, yl, xi, yi, AMeasureIndex, ref)
                               : mc->Cells().GetCell(yl, xl, yi, xi, AMeasureIndex, ref);
    if (!found)
        return false;
    try {
        // A null on either side goes through the exception path and shows the error text.
        if (ref.IsNull() || AValue.IsNull())
            throw EVariantError(QStringLiteral("Invalid variant operation"));
        // A zero reference shows "0%" instead of dividing. Otherwise the ratio is multiplied by
        // 100 with two decimals: value 25 and reference 200 give 0.125, shown as "12.50%".
        if (VarCompare(ref, Variant(0)) == 0)
            AText = QStringLiteral("0%");
        else
            AText = Format(QStringLiteral("%2.2n"), {VarDiv(AValue, ref).AsDouble() * 100.0}) + QLatin1Char('%');
    } catch (const Exception &) {
        // Any Exception from the division or the formatting is shown as the "sError" resource
        // text, and the function still returns true.
        AText = GetResources()->Get(QStringLiteral("sError"));
    }
    return true;
}

// The format of a measure's value. A calculated measure that was given no
// format shows a fraction in the cube's float format, as an average does,
// rather than every digit of the double.
const TtvxFormat *MeasureFormat(const TtvxSlice *ASlice, const TtvxMeasureField *AMeasure, TtvxAgrFunc AFunc,
                                const Variant &AValue)
{
    const TtvxFormat *own = AMeasure->DisplayFormat();
    // A format counts as unformatted when it is of text kind with an empty format string.
    const bool unformatted = own->TypeFormat()->Kind() == fkText && own->TypeFormat()->FormatStr().isEmpty();
    // Only an af_Func measure with an unformatted format and a float value is redirected; every
    // other case keeps the measure's own format.
    if (AFunc != af_Func || !unformatted || !AValue.IsFloat())
        return own;
    // The cube's default formats are used when there is a cube with formats; otherwise the global
    // default settings supply them.
    const TtvxDefaultFormat *formats = ASlice->Cube() && ASlice->Cube()->Formats() ? ASlice->Cube()->Formats()
                                                                                  : GetDefaultSettings()->Format();
    return formats->DefaultFormatByType(tvdt_Double);
}

// The display text of a stored value that is neither empty nor null, at position ACell of level
// pair (b, s); ASecondIndex is its second node, -1 when not known yet. False when the value is shown
// as a percentage of a cell that does not exist.
bool CellText(const TtvxSlice *ASlice, const TtvxMeasureField *AMeasure, int AMeasureIndex, int ABaseLevel,
              int ASecondLevel, qint32 AIndexInBaseLevel, qint32 ASecondIndex, qint32 ACell,
              int ABaseAdditionalTotalIndex, int ASecondAdditionalTotalIndex, const Variant &AValue, QString &AText)
{
    const TtvxMeasuresContainer *mc = ASlice->MeasuresContainer();
    const TtvxMeasureCells &cells = mc->Cells();
    const TtvxDisplayAs da = AMeasure->DisplayAs();
    // An additional total shows its own value whatever the display.
    if (da != da_Value && ABaseAdditionalTotalIndex == -1 && ASecondAdditionalTotalIndex == -1) {
        if (da == da_RowRank || da == da_ColRank) {
            // Ranks are computed for the measure first and then read by the cell's position;
            // da_RowRank asks for the row rank, da_ColRank for the column rank.
            ComputeRanks(mc, AMeasureIndex);
            AText = QString::number(
                GetCellRanksDirect(mc, qint16(ABaseLevel), qint16(ASecondLevel), ACell, qint16(AMeasureIndex),
                                   da == da_RowRank));
            return true;
        }
        // A percentage needs the cell's second node, walked for when unknown. Without a node the
        // text is not set and false is returned.
        if (ASecondIndex < 0)
            ASecondIndex = SecondNodeOfCell(cells, ABaseLevel, ASecondLevel, AIndexInBaseLevel, ACell);
        return ASecondIndex >= 0
            && PercentText(ASlice, AMeasure, AMeasureIndex, ABaseLevel, ASecondLevel, AIndexInBaseLevel,
                           ASecondIndex, AValue, AText);
    }
    // The aggregate that produced the value decides the formatting: the additional total's
    // function for a total, else the measure's function at this level pair.
    const TtvxAgrFunc func = ABaseAdditionalTotalIndex != -1
                                 ? cells.BaseAdditionalTotalFunction(ABaseLevel, ABaseAdditionalTotalIndex)
                             : ASecondAdditionalTotalIndex != -1
                                 ? cells.SecondAdditionalTotalFunction(ASecondLevel, ASecondAdditionalTotalIndex)
                                 : cells.AgrFuncAt(AMeasureIndex, ABaseLevel, ASecondLevel);
    // A list of unique values is shown as VarToStr gives it, without any format.
    AText = func == af_ListOfUnique ? VarToStr(AValue) : MeasureFormat(ASlice, AMeasure, func, AValue)->FormatData(AValue);
    return true;
}

// The caption reads: an empty text for a missing cell, an empty or null value and a missing reference.
QString CaptionOfCell(const TtvxSlice *ASlice, int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                      qint32 ASecondIndex, qint32 ACell, int AMeasureIndex, int ABaseAdditionalTotalIndex,
                      int ASecondAdditionalTotalIndex)
{
    const TtvxMeasuresContainer *mc = ASlice->MeasuresContainer();
    // A cleared container, or a measure index outside 0 to Count()-1, gives an empty text.
    if (mc->IsCleared() || AMeasureIndex < 0 || AMeasureIndex >= mc->Count())
        return {};
    Variant v;
    // A missing cell and a null or empty value both give an empty text, before any formatting.
    if (!ReadCell(mc->Cells(), ABaseLevel, ASecondLevel, AIndexInBaseLevel, ASecondIndex, ACell, AMeasureIndex,
                  ABaseAdditionalTotalIndex, ASecondAdditionalTotalIndex, v)
        || v.IsNullOrEmpty())
        return {};
    QString text;
    return CellText(ASlice, mc->GetMeasure(AMeasureIndex), AMeasureIndex, ABaseLevel, ASecondLevel,
                    AIndexInBaseLevel, ASecondIndex, ACell, ABaseAdditionalTotalIndex, ASecondAdditionalTotalIndex,
                    v, text)
               ? text
               : QString();
}

} // namespace

void TtvxSlice::GetMeasureCell(int ACol, int ARow, TtvxMeasureCell &Result) const
{
    // The cell is reset and always carries the asked row and column, even when nothing else is
    // found.
    Result = TtvxMeasureCell();
    Result.Row = ARow;
    Result.Col = ACol;
    const TtvxMeasuresContainer *mc = FMeasuresContainer.get();
    // With no measure left no cell has one, though the measures may still stand on an axis.
    if (mc->IsCleared() || !mc->InAxis() || mc->Count() == 0) {
        Result.MeasureIndex = -1;
        return;
    }
    // "error" stays as the text only when the position cannot be resolved below.
    Result.StrValue = QStringLiteral("error");
    qint16 b, s, m, bat, sat;
    qint32 bi, si;
    if (!ColRowToDataCellPos(ACol, ARow, b, s, bi, si, m, bat, sat))
        return;
    Result.MeasureIndex = m;
    const TtvxAxisContainer *base = mc->BaseContainer(), *second = mc->SecondContainer();
    const qint32 xCell = FXAxisContainer->VisibleAxisNodes()->Index(ACol);
    const qint32 yCell = FYAxisContainer->VisibleAxisNodes()->Index(ARow);
    // BaseIndex and SecondIndex hold the axis cell indices, not the indices within the level.
    Result.BaseIndex = mc->BaseAxisIsX() ? xCell : yCell;
    Result.SecondIndex = mc->BaseAxisIsX() ? yCell : xCell;
    // A level above an axis's deepest level marks a total; with three base levels, b = 1 is a
    // total. Level -1 on an axis that has levels marks a grand total.
    Result.IsTotal = b < base->LevelCount() - 1 || s < second->LevelCount() - 1;
    Result.IsGrandTotal = (b == -1 && base->LevelCount() >= 1) || (s == -1 && second->LevelCount() >= 1);
    const TtvxMeasureField *measure = m >= 0 && m < mc->Count() ? mc->GetMeasure(m) : nullptr;
    if (measure)
        Result.Alignment = measure->Alignment();
    const TtvxMeasureCells &cells = mc->Cells();
    Variant v;
    qint32 cell = -1;
    // The cell is located and then read. A missing measure, position or stored cell leaves a Null
    // value and an empty text.
    const bool found = measure && FindMeasureCell(mc, m, b, s, bi, si, cell)
                    && ReadCell(cells, b, s, bi, si, cell, m, bat, sat, v);
    if (!found) {
        Result.Value = Variant::Null();
        Result.StrValue.clear();
        return;
    }
    Result.Value = v;
    Result.StrValue.clear();
    // A null or empty stored value keeps that value and gets an empty text.
    if (v.IsNullOrEmpty())
        return;
    // When the percentage reference is missing, the value is dropped to Null as well as the text.
    if (!CellText(this, measure, m, b, s, bi, si, cell, bat, sat, v, Result.StrValue)) {
        Result.Value = Variant::Null();
        Result.StrValue.clear();
    }
}

QString TtvxSlice::GetMeasureValueCaptionBSDirect(qint16 ABaseLevel, qint16 ASecondLevel, qint32 AIndexInBaseLevel,
                                                  qint32 ADirectIndexInSecondLevel, qint16 AMeasureIndex,
                                                  qint16 ABaseAdditionalTotalIndex,
                                                  qint16 ASecondAdditionalTotalIndex) const
{
    // The second node is unknown here, so -1 is passed and additional totals or percentages walk
    // the pair to find it.
    return CaptionOfCell(this, ABaseLevel, ASecondLevel, AIndexInBaseLevel, -1, ADirectIndexInSecondLevel,
                         AMeasureIndex, ABaseAdditionalTotalIndex, ASecondAdditionalTotalIndex);
}

QString TtvxSlice::GetMeasureValueCaptionBS(qint16 ABaseLevel, qint16 ASecondLevel, qint32 AIndexInBaseLevel,
                                            qint32 AIndexInSecondLevel, qint16 AMeasureIndex,
                                            qint16 ABaseAdditionalTotalIndex, qint16 ASecondAdditionalTotalIndex) const
{
    const TtvxMeasuresContainer *mc = FMeasuresContainer.get();
    qint32 cell;
    // Unlike GetMeasureValueBS, both additional-total indices set at once are left to
    // CaptionOfCell, which gives an empty text for them.
    if (mc->IsCleared()
        || !FindMeasureCell(mc, AMeasureIndex, ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel, cell))
        return {};
    // The second node is known here: the shared reader needs no walk to find it.
    return CaptionOfCell(this, ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel, cell, AMeasureIndex,
                         ABaseAdditionalTotalIndex, ASecondAdditionalTotalIndex);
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
    // X and Y arguments are reordered into base and second as in GetMeasureValueXY.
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
    // Totals over dimensions are read only for plain cells; an additional total gives an empty
    // result.
    if (ABaseAdditionalTotalIndex != -1 || ASecondAdditionalTotalIndex != -1)
        return {};
    const TtvxMeasuresContainer *mc = FMeasuresContainer.get();
    const TtvxAxisContainer *base = mc->BaseContainer(), *second = mc->SecondContainer();
    // -1 stands for the grand total of an axis when none of the names is found on it.
    int tb = -1, ts = -1;
    // Names are comma-separated and trimmed. Each is looked up on the base axis first, so a name
    // on both axes counts only for the base. The deepest level named is kept for each axis.
    for (const QString &raw : ADimNames.split(QLatin1Char(','))) {
        const QString name = raw.trimmed();
        // A field index is not a tree level once a group level stands before it: map it (to a tree
        // level, not a real one: the measures level is no level of the cells).
        int fi = base->Fields()->GetIndexByName(name);
        if (fi >= 0) {
            tb = std::max<int>(tb, base->GetLevelOfRegionFieldAbs(fi));
            continue;
        }
        fi = second->Fields()->GetIndexByName(name);
        if (fi >= 0)
            ts = std::max<int>(ts, second->GetLevelOfRegionFieldAbs(fi));
    }
    // The total cannot lie deeper than the cell itself. If the names map the base to level 2 but
    // the cell is at level 1, level 1 is used.
    tb = std::min<int>(tb, ABaseLevel);
    ts = std::min<int>(ts, ASecondLevel);
    // The cell's indices are carried up to the ancestors at the chosen levels; a grand-total level
    // gives index 0.
    const qint32 bi = AncestorIndex(base, ABaseLevel, AIndexInBaseLevel, tb);
    const qint32 si = AncestorIndex(second, ASecondLevel, AIndexInSecondLevel, ts);
    return GetMeasureValueBS(qint16(tb), qint16(ts), bi, si, AMeasureIndex, -1, -1);
}

// --- dimension values ---

namespace {

Variant NodeValue(const TtvxAxisContainer *AAxis, qint16 ALevel, qint32 AIndexInLevel, qint16 ADimLevelIndex)
{
    // A dimension level deeper than the cell's own level, or a negative one, gives an empty
    // Variant.
    if (ALevel < ADimLevelIndex || ADimLevelIndex < 0)
        return {};
    const qint32 node = AncestorIndex(AAxis, ALevel, AIndexInLevel, ADimLevelIndex);
    const TtvxAxisSourceTree *st = AAxis->AxisSourceTree();
    // The axis node found at the dimension level is mapped to its node in the source tree, whose
    // level data gives the node type and key.
    const qint32 src = AAxis->SourceNodeOf(ADimLevelIndex, node);
    const TtvxSourceTreeLevel &sl = st->Level(ADimLevelIndex);
    const TtvxSliceField *f = AAxis->Fields()->GetItem(st->FieldIndexOfLevel(ADimLevelIndex))->SliceField();
    // A simple-value node yields the field's value for its key. Any other node type yields the
    // node's caption as a Variant.
    if (sl.NodeType[size_t(src)] == tvATNT_SimpleValue)
        return f->GetUVValue(sl.Key[size_t(src)]);
    return Variant(AxisNodeCaption(AAxis, ADimLevelIndex, node));
}

QString NodeCaption(const TtvxAxisContainer *AAxis, qint16 ALevel, qint32 AIndexInLevel, qint16 ADimLevelIndex)
{
    // A dimension level deeper than the cell gives an empty caption.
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
    // The selection is read column by column, with the bounds inclusive. Every cell counts, totals
    // and missing cells included.
    for (int c = ASelectedArea.Rect.Left; c <= ASelectedArea.Rect.Right; ++c)
        for (int r = ASelectedArea.Rect.Top; r <= ASelectedArea.Rect.Bottom; ++r)
            values.push_back(GetMeasureValue(c, r));
    // Selection functions ordered after af_Avg are passed to AggregateValues as af_None.
    return AggregateValues(ASelAgrFunc <= af_Avg ? ASelAgrFunc : af_None, values);
}

int TtvxSlice::GetDetailRecordsCount(int ACol, int ARow) const
{
    qint16 b, s;
    qint32 bi, si;
    // A position that does not resolve to a data cell gives no records: a count of 0 here and -1
    // from GetDetailRecords.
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
