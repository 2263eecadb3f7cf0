// The pivot grid with North and South grouped as "Norte y Sur" beside the region left empty, in
// no group: the group folded, then unfolded by a click on its group button as a user would; and
// with two measures on the rows before the regions, unfolded from the group's second copy. And a
// group of products unfolded under a top-N Other node, before and after the rule keeps every region.

#include "tools/qvsnapshot/Scenes.h"
#include "tools/qvsnapshot/SalesCube.h"

#include "slice/tvxTopNs.h"

#include "engine/tvxGroups.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

void GroupRegions(TtvxSlice &slice)
{
    TtvxSliceField *region = slice.GetSliceFieldByName(QStringLiteral("Region"));
    region->SetCanGroup(true);
    TtvxCommonGroupManager *groups = region->GroupManager();
    const int group = groups->CreateGroup(QStringLiteral("Norte y Sur"))->Index;
    for (int v = 0; v < region->UVCount(); ++v)
        if (region->GetUVCaption(v) == QLatin1String("North") || region->GetUVCaption(v) == QLatin1String("South"))
            groups->AddUVInGroup(v, group);
}

// A left click on the group button of the row header with that caption (its copy-th one).
void ClickGroupButton(TtvxSliceGrid &grid, const QString &caption, int copy = 0)
{
    TtvxSliceYAxisZone *zone = grid.YAxisZone();
    zone->EnsureLayout();
    for (int i = 0; i < zone->Cells().Count(); ++i) {
        const TtvxCellInfo *cell = zone->Cells()[i];
        if (cell->Data().Text != caption || cell->HierButtonPos().X < 0 || copy-- > 0)
            continue;
        const TRect cb = zone->ClientBounds();
        const QPointF at(cb.Left + cell->HierButtonPos().X + 4, cb.Top + cell->HierButtonPos().Y + 4);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, grid.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&grid, &e);
        }
        return;
    }
}

QImage GroupScene(bool unfold, bool measuresFirst = false)
{
    TSalesCube sales;
    TtvxSlice &slice = sales.slice;
    slice.BeginUpdate();
    slice.SetHideTotalForSingleValue(false);
    GroupRegions(slice);
    TtvxAxisContainer *rows = slice.YAxisContainer();
    rows->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Region")), 0);
    rows->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Product")), 1);
    slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Amount")),
                                          QStringLiteral("Importe"), af_Sum, QStringLiteral("Importe"));
    if (measuresFirst) {
        slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Amount")),
                                              QStringLiteral("Ventas"), af_Count, QStringLiteral("Ventas"));
        rows->InsertMeasuresField(0);
    } else {
        slice.XAxisContainer()->AddMeasuresField();
    }
    slice.EndUpdate();
    TtvxSliceGrid grid;
    grid.resize(520, measuresFirst ? 900 : 560);
    grid.SetSlice(&slice);
    RenderWidget(&grid);
    if (unfold)
        ClickGroupButton(grid, QStringLiteral("Norte y Sur"), measuresFirst ? 1 : 0);
    const QImage img = RenderWidget(&grid);
    grid.SetSlice(nullptr);
    return img;
}

// Product's "Fruit" (Apple) and "Soft" (Kiwi, Plum) below the regions, a top-1 rule with Others on
// Region, and Fruit unfolded under Other by a click on its group button; then, when widened, the
// rule keeps five regions, so that no Other is left and Product shows one level again.
QImage GroupUnderOtherScene(bool widened)
{
    TSalesCube sales;
    TtvxSlice &slice = sales.slice;
    slice.BeginUpdate();
    slice.SetHideTotalForSingleValue(false);
    TtvxSliceField *product = slice.GetSliceFieldByName(QStringLiteral("Product"));
    product->SetCanGroup(true);
    TtvxCommonGroupManager *groups = product->GroupManager();
    const int fruit = groups->CreateGroup(QStringLiteral("Fruit"))->Index;
    const int soft = groups->CreateGroup(QStringLiteral("Soft"))->Index;
    for (int v = 0; v < product->UVCount(); ++v) {
        const QString caption = product->GetUVCaption(v);
        if (caption == QLatin1String("Apple"))
            groups->AddUVInGroup(v, fruit);
        else if (caption == QLatin1String("Kiwi") || caption == QLatin1String("Plum"))
            groups->AddUVInGroup(v, soft);
    }
    TtvxAxisContainer *rows = slice.YAxisContainer();
    rows->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Region")), 0);
    rows->InsertFieldAtPos(product, 1);
    slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Amount")),
                                          QStringLiteral("Importe"), af_Sum, QStringLiteral("Importe"));
    slice.XAxisContainer()->AddMeasuresField();
    slice.EndUpdate();
    TtvxMeasureField *amount = slice.MeasuresContainer()->GetMeasure(0);
    slice.TopNs()->SetTopN(rows->Fields()->GetItem(0), amount, true, 1, ttMax);
    TtvxSliceGrid grid;
    grid.resize(520, 420);
    grid.SetSlice(&slice);
    RenderWidget(&grid);
    ClickGroupButton(grid, QStringLiteral("Fruit"), 1); // the copy under Other
    if (widened)
        slice.TopNs()->SetTopN(rows->Fields()->GetItem(0), amount, true, 5, ttMax);
    const QImage img = RenderWidget(&grid);
    grid.SetSlice(nullptr);
    return img;
}

TSceneRegistrar groupFolded("slice-grid-group-folded", [] { return GroupScene(false); });
TSceneRegistrar groupUnfolded("slice-grid-group-unfolded", [] { return GroupScene(true); });
TSceneRegistrar groupBelowMeasures("slice-grid-group-below-measures", [] { return GroupScene(true, true); });
TSceneRegistrar groupUnderOther("slice-grid-group-under-other", [] { return GroupUnderOtherScene(false); });
TSceneRegistrar groupUnderOtherWidened("slice-grid-group-under-other-widened",
                                       [] { return GroupUnderOtherScene(true); });

} // namespace
