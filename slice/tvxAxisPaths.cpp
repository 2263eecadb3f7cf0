/*
 * Turns axis header entries into text: aggregate names, node captions chosen by node type, total
 * captions shaped by the axis's ShowTotalAs, and a " | "-joined path for each visible entry.
 * AxisCellPath climbs from the entry's cell through its parents, closes with a total or
 * additional-total caption when the entry stands for a total, and then adds the measure's caption.
 * AxisVisibleLines runs it over every visible entry.
 */
#include "slice/tvxAxisPaths.h"

#include "slice/tvxSlice.h"

#include "engine/tvxRes.h"

namespace {
QString res(const char *AKey)
{
    return GetResources()->Get(QString::fromLatin1(AKey));
}
} // namespace

QString AgrFuncCaption(TtvxAgrFunc AFunc)
{
    static const char *const keys[] = {
        "sSumCaption", "sCountCaption", "sMinCaption", "sMaxCaption", "sAvgCaption", "sMulCaption",
        "sVarianceCaption", "sStdDevCaption", "sVarianceSCaption", "sStdDevSCaption", "sFuncCaption",
        "sCountOfUniqueCaption", "sFirstValue", "sListOfUniqueCaption", "sLastValue", "sFuncDetCaption"};
    // The table follows the enumerators af_Sum to af_FormulaDetail in order, so AFunc - af_Sum is
    // the row; a value outside that range gives an empty string.
    return AFunc >= af_Sum && AFunc <= af_FormulaDetail ? res(keys[AFunc - af_Sum]) : QString();
}

QString AxisNodeCaption(const TtvxAxisContainer *AAxis, int ALevel, int AIndex)
{
    if (ALevel < 0)
        return res("sGrandTotal");
    const TtvxAxisSourceTree *st = AAxis->AxisSourceTree();
    // AIndex is a display position, while keys and node types are stored per source node, so it is
    // mapped first.
    const qint32 src = AAxis->SourceNodeOf(ALevel, AIndex);
    const TtvxSourceTreeLevel &sl = st->Level(ALevel);
    const TtvxSliceField *f = AAxis->Fields()->GetItem(st->FieldIndexOfLevel(ALevel))->SliceField();
    const qint32 key = sl.Key[size_t(src)];
    // An empty member gets an empty caption; plain values fall through to the field's caption for
    // their key.
    switch (sl.NodeType[size_t(src)]) {
    case tvATNT_GroupValue:
        return f->GetGroupCaption(key);
    case tvATNT_OtherValue:
        return res("sOther");
    case tvATNT_EmptyValue:
        return {};
    default:
        return f->GetUVCaption(key);
    }
}

QString AxisTotalCaption(const TtvxAxisContainer *AAxis, int ALevel, int AIndex)
{
    if (ALevel < 0)
        return res("sGrandTotal");
    const QString total = res("STotal");
    if (AAxis->ShowTotalAs() == sta_AsTotal)
        return total;
    // An empty member's total is its parent's, and so is the caption.
    if (AAxis->IsEmptyMember(ALevel, AIndex))
        return AxisTotalCaption(AAxis, ALevel - 1, AAxis->AxisTreeLevel(ALevel).Nodes[size_t(AIndex)].IndParent);
    const QString node = AxisNodeCaption(AAxis, ALevel, AIndex);
    return AAxis->ShowTotalAs() == sta_AsParentValue ? node : total + QLatin1Char(' ') + node;
}

QString AxisCellPath(const TtvxAxisContainer *AAxis, int AVisIndex)
{
    const TtvxVisibleAxisNodes *vis = AAxis->VisibleAxisNodes();
    const qint32 cell = vis->Index(AVisIndex);
    if (cell < 0)
        return {};
    const int level = AAxis->LevelOfCell(cell);
    const qint32 index = AAxis->IndexInLevelOfCell(cell);
    QStringList parts;
    // The loop stops at cell 0 and never adds its caption, so the path lists the cell and its
    // ancestors above cell 0, top level first.
    for (qint32 c = cell; c > 0; c = AAxis->IndexOfParent(c))
        parts.prepend(AxisNodeCaption(AAxis, AAxis->LevelOfCell(c), AAxis->IndexInLevelOfCell(c)));
    // A cell above the last level stands for its total unless it stands for the node itself, as its
    // header does: the node folds as a leaf (in the copy of its measure below the measures level),
    // has no children, or its measure cell is folded.
    const bool aboveLast = level < AAxis->LevelCount() - 1;
    // Without measures on the axis the measure is -1, which the state lookups read as list 0 for
    // self bytes and as no measure cell at all.
    const int measure = AAxis->MeasuresLevel() >= 0 ? vis->MeasureIndex(AVisIndex) : -1;
    const bool collapsed = level >= 0 && (AAxis->NodeIsCollapsedLeafLike(level, index, measure) ||
                                          AAxis->AxisTreeLevel(level).Nodes[size_t(index)].IndFirst < 0 ||
                                          (level == AAxis->MeasuresLevel() - 1 &&
                                           (AAxis->MeasureCellState(level, index, measure) & tvxprop::Collapsed)));
    QString last;
    if (level < 0)
        last = res("sGrandTotal");
    else if (aboveLast && !collapsed)
        last = AxisTotalCaption(AAxis, level, index);
    // An additional-total entry always closes with a total caption followed by the aggregate's
    // name, using the node's total caption when none was chosen above.
    const qint16 at = vis->AdditionalTotalIndex(AVisIndex);
    if (at >= 0) {
        if (last.isEmpty())
            last = AxisTotalCaption(AAxis, level, index);
        last += QLatin1Char(' ') + AgrFuncCaption(AAxis->GetAdditionalTotalFunctionInLevel(level, at));
    }
    if (!last.isEmpty())
        parts.append(last);
    // MeasureIndex gives 0 when fewer than two measures exist, so a single measure still adds its
    // caption.
    if (AAxis->MeasuresLevel() >= 0) {
        const TtvxMeasuresContainer *mc = AAxis->Slice()->MeasuresContainer();
        const int m = vis->MeasureIndex(AVisIndex);
        if (m >= 0 && m < mc->Count())
            parts.append(mc->GetMeasure(m)->Caption());
    }
    return parts.join(QStringLiteral(" | "));
}

QStringList AxisVisibleLines(const TtvxAxisContainer *AAxis)
{
    QStringList lines;
    for (int i = 0; i < AAxis->VisibleNodeCount(); ++i) {
        const qint32 cell = AAxis->VisibleAxisNodes()->Index(i);
        lines << QString::number(AAxis->LevelOfCell(cell)) + QLatin1Char('\t') + AxisCellPath(AAxis, i);
    }
    return lines;
}
