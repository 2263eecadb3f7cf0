// The pivot grid with its row headers in the tree-like axis type: one indented column of
// nodes, each parent's row before its children, one parent folded.

#include "tools/qvsnapshot/Scenes.h"
#include "tools/qvsnapshot/SalesCube.h"

namespace {

QImage TreeAxisScene()
{
    TSalesCube sales;
    TtvxSlice &slice = sales.slice;
    slice.BeginUpdate();
    TtvxAxisContainer *rows = slice.YAxisContainer();
    rows->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Region")), 0);
    rows->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Product")), 1);
    rows->SetAxisType(at_Tree);
    slice.XAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Year")), 0);
    slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Amount")),
                                          QStringLiteral("Importe"), af_Sum, QStringLiteral("Importe"));
    slice.XAxisContainer()->AddMeasuresField();
    slice.EndUpdate();
    rows->SetExpanded(0, rows->AxisTreeLevel(0).Count() - 1, 0, false); // the last region folds
    return sales.RenderGrid(620, 360);
}

TSceneRegistrar treeAxis("slice-grid-tree", TreeAxisScene);

} // namespace
