// Chart data of a slice: the caption paths of categories and series, walked in
// each axis's display order down to a depth, with the cell values between them.
#include "slice/tvxSlice.h"

#include "slice/tvxAxisPaths.h"

namespace {

// Visits every node of tree level ADepth-1 in display order (sorted siblings, reversed for a
// descending field), with APath holding the captions from level 0 down to the node.
void WalkAxis(const TtvxAxisContainer *AAxis, int ADepth, QStringList &APath,
              const std::function<void(qint32 ANode)> &AAction, int ALevel = -1, qint32 ANode = 0)
{
    // The first call passes level -1 and node 0, the root. The walk stops where the child level
    // would reach ADepth or the axis's level count.
    if (ALevel + 1 >= ADepth || ALevel + 1 >= AAxis->LevelCount())
        return;
    const TtvxAxisTreeNode &n = AAxis->AxisTreeLevel(ALevel).Nodes[size_t(ANode)];
    // A node whose IndFirst is negative has no children, so nothing below it reaches AAction.
    if (n.IndFirst < 0)
        return;
    const int child = ALevel + 1;
    const int fi = AAxis->AxisSourceTree()->FieldIndexOfLevel(child);
    // A child level with no field, or with a field index outside the list, is walked in ascending
    // order.
    const bool desc = fi >= 0 && fi < AAxis->Fields()->Count()
                   && AAxis->Fields()->GetItem(fi)->SortDirection() == tvsd_Desc;
    const qint32 count = n.IndLast - n.IndFirst + 1;
    for (qint32 k = 0; k < count; ++k) {
        // Example: IndFirst 4 and IndLast 6 visit sort positions 6, 5, 4 for a descending field
        // and 4, 5, 6 otherwise; ChildAt turns each position into a node index.
        const qint32 pos = desc ? n.IndLast - k : n.IndFirst + k;
        const qint32 c = AAxis->AxisSortTree()->ChildAt(child, pos);
        // APath needs at least ADepth entries. Each sibling overwrites its slot, so when AAction
        // runs, slots 0 to ADepth-1 hold the current path.
        APath[child] = AxisNodeCaption(AAxis, child, c);
        if (child < ADepth - 1)
            WalkAxis(AAxis, ADepth, APath, AAction, child, c);
        else
            AAction(c);
    }
}

} // namespace

void TtvxSlice::GetChartData(const TtvxChartParam &AChartParam, const TtvxChartDataProc &ADataProc)
{
    const TtvxMeasuresContainer *mc = FMeasuresContainer.get();
    // Nothing is sent for an inactive slice, for no passing records, for no measures or cleared
    // measures, or for an empty callback.
    if (!Active() || FSource->GoodRecordCount() == 0 || mc->Count() == 0 || mc->IsCleared() || !ADataProc)
        return;
    auto axisOf = [this](TtvxAxisRegion ARegion) {
        return ARegion == ar_ColAxis ? FXAxisContainer.get() : FYAxisContainer.get();
    };
    // A value at (level, node) of one axis and (level, node) of the other.
    auto value = [&](const TtvxAxisContainer *AAxis, int ALevel, qint32 ANode, int AOtherLevel, qint32 AOtherNode,
                     int AMeasure) {
        // GetMeasureValueXY takes the column axis's level and node first, so the pairs are swapped
        // when AAxis is the row axis.
        return AAxis == FXAxisContainer.get()
                   ? GetMeasureValueXY(qint16(ALevel), qint16(AOtherLevel), ANode, AOtherNode, qint16(AMeasure), -1, -1)
                   : GetMeasureValueXY(qint16(AOtherLevel), qint16(ALevel), AOtherNode, ANode, qint16(AMeasure), -1, -1);
    };
    const QString total = QStringLiteral("Total");

    if (AChartParam.TypeChartData == tcd_ByAxisAxis) {
        // Series and categories must come from different axes, and the measure index must name a
        // visible measure.
        if (AChartParam.SeriesAxis == AChartParam.CategoriesAxis
            || AChartParam.MeasureFieldIndex >= mc->VisibleCount() || AChartParam.MeasureFieldIndex < 0)
            return;
        const TtvxAxisContainer *categories = axisOf(AChartParam.CategoriesAxis);
        const TtvxAxisContainer *series = categories == FXAxisContainer.get() ? FYAxisContainer.get()
                                                                               : FXAxisContainer.get();
        const int sn = AChartParam.SeriesFieldCount, cn = AChartParam.CategoriesFieldCount;
        if (series->LevelCount() < sn || categories->LevelCount() < cn)
            return;
        // The visible position is turned into the measure's position in the full measure list,
        // which is what the value lookup is given.
        const int measure = mc->MeasureFields()->GetIndexOf(mc->GetVisibleMeasures(AChartParam.MeasureFieldIndex));
        QStringList data1(std::max(cn, 1)), data2(std::max(sn, 1));
        std::vector<Variant> values(1);
        std::vector<qint32> seriesList;
        if (sn > 0) {
            // In the first pass each series leaf is announced with its path in data2, placeholder
            // values and index -1. Its node is kept so that later calls name the series only by
            // position.
            WalkAxis(series, sn, data2, [&](qint32 ANode) {
                seriesList.push_back(ANode);
                ADataProc(this, AChartParam.TypeChartData, data1, data2, values, -1);
            });
        } else {
            // With no series fields, a single Total series stands for the whole axis at level -1,
            // node 0.
            data2[0] = total;
            seriesList = {0};
            ADataProc(this, AChartParam.TypeChartData, data1, data2, values, -1);
        }
        // Category calls carry an empty series path; the series is given only by its index into
        // seriesList.
        data2.clear();
        auto sendRow = [&](int ALevel, qint32 ANode) {
            for (size_t i = 0; i < seriesList.size(); ++i) {
                // sn - 1 is the series level; with sn 0 it is -1, matching the total node 0 stored
                // above.
                values[0] = value(categories, ALevel, ANode, sn - 1, seriesList[i], measure);
                ADataProc(this, AChartParam.TypeChartData, data1, data2, values, int(i));
            }
        };
        if (cn > 0) {
            WalkAxis(categories, cn, data1, [&](qint32 ANode) { sendRow(cn - 1, ANode); });
        } else {
            data1[0] = total;
            sendRow(-1, 0);
        }
        return;
    }

    // The other modes put one axis against all visible measures. tcd_ByAxisMeasures sends the axis
    // path as categories and the measure captions as series; any other kind sends the reverse.
    const bool byAxisMeasures = AChartParam.TypeChartData == tcd_ByAxisMeasures;
    const TtvxAxisContainer *axis = axisOf(byAxisMeasures ? AChartParam.CategoriesAxis : AChartParam.SeriesAxis);
    const int n = byAxisMeasures ? AChartParam.CategoriesFieldCount : AChartParam.SeriesFieldCount;
    if (axis->LevelCount() < n)
        return;
    QStringList path(std::max(n, 1)), captions;
    std::vector<int> measures;
    for (int v = 0; v < mc->VisibleCount(); ++v) {
        captions.append(mc->GetVisibleMeasures(v)->Caption());
        measures.push_back(mc->MeasureFields()->GetIndexOf(mc->GetVisibleMeasures(v)));
    }
    std::vector<Variant> values(measures.size());
    auto send = [&](int ALevel, qint32 ANode) {
        for (size_t j = 0; j < measures.size(); ++j)
            values[j] = value(axis, ALevel, ANode, -1, 0, measures[j]);
        if (byAxisMeasures)
            ADataProc(this, AChartParam.TypeChartData, path, captions, values, -1);
        else
            ADataProc(this, AChartParam.TypeChartData, captions, path, values, -1);
    };
    if (n > 0) {
        WalkAxis(axis, n, path, [&](qint32 ANode) { send(n - 1, ANode); });
    } else {
        path[0] = total;
        send(-1, 0);
    }
}
