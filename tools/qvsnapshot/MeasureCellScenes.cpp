// The pivot grid with the measures between the two row fields, one region's first measure
// folded into a single cell: the other measure still lists that region's products.

#include "tools/qvsnapshot/Scenes.h"
#include "tools/qvsnapshot/SalesCube.h"

namespace {

QImage FoldedMeasureCellScene()
{
    TSalesCube sales;
    TtvxSlice &slice = sales.slice;
    TtvxAxisContainer *rows = slice.YAxisContainer();
    TtvxMeasuresContainer *measures = slice.MeasuresContainer();
    slice.BeginUpdate();
    slice.SetHideTotalForSingleValue(false);
    rows->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Region")), 0);
    rows->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Product")), 1);
    slice.XAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Year")), 0);
    measures->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Amount")), QStringLiteral("Importe"), af_Sum,
                         QStringLiteral("Importe"));
    measures->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Amount")), QStringLiteral("Ventas"), af_Count,
                         QStringLiteral("Ventas"));
    rows->InsertMeasuresField(1);
    slice.EndUpdate();
    // North (the second region, after the empty one) folds its Importe cell.
    rows->SetExpanded(rows->MeasuresLevel(), 1, 0, false);
    return sales.RenderGrid(640, 760);
}

TSceneRegistrar foldedMeasureCell("slice-grid-folded-measure", FoldedMeasureCellScene);

} // namespace
