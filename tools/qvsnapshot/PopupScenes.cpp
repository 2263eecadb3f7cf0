// Scenes of the grid's drop-downs over a real cube of twelve sales records: the value
// filter of a field, the measures list, the field list window, a header's context menu
// and the list of top-N rules.

#include "tools/qvsnapshot/Scenes.h"
#include "tools/qvsnapshot/SalesCube.h"

#include "views/tvxFieldEditor.h"
#include "views/tvxFilterPopups.h"
#include "views/tvxSliceGrid.h"
#include "views/tvxSliceStatusZone.h"

#include "slice/tvxTopNs.h"

#include <QCoreApplication>
#include <QMenu>

namespace {

// Products on the rows, years on the columns, the sum and the count of the amounts,
// shown in a grid.
struct TSalesGrid : TSalesCube {
    TtvxSliceGrid grid;

    TSalesGrid()
    {
        slice.BeginUpdate();
        slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Product")), 0);
        slice.XAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Year")), 0);
        slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Amount")),
                                              QStringLiteral("Amount"), af_Sum, QStringLiteral("Importe"));
        slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Amount")),
                                              QStringLiteral("Count"), af_Count, QStringLiteral("Cuenta"));
        slice.XAxisContainer()->InsertMeasuresFieldAtPos(1);
        slice.EndUpdate();
        slice.GetSliceFieldByName(QStringLiteral("Product"))->SetUVFilterOf(2, false);
        slice.MeasuresContainer()->GetMeasure(1)->SetVisible(false);
        grid.resize(560, 300);
        grid.SetSlice(&slice);
        grid.show();
    }
    ~TSalesGrid() { grid.SetSlice(nullptr); }

    // Opens a strip button's drop-down and renders it.
    QImage DropDown(TtvxSliceCustomItemsZone *zone, int index)
    {
        zone->DropDown(index);
        QCoreApplication::processEvents();
        TtvxPopupWindow *popup = zone->PopupWindow();
        if (!popup)
            return QImage();
        const QImage img = RenderWidget(popup);
        popup->CloseUp(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return img;
    }
};

QImage FilterPopupScene()
{
    TSalesGrid g;
    return g.DropDown(g.grid.YDimsZone(), 0);
}

QImage MeasuresPopupScene()
{
    TSalesGrid g;
    TtvxSliceItemsZone *cols = g.grid.XDimsZone();
    for (int i = 0; i < cols->ItemCount(); ++i)
        if (dynamic_cast<TtvxMeasuresContainer *>(cols->GetItem(i)))
            return g.DropDown(cols, i);
    return QImage();
}

QImage FieldListScene()
{
    TSalesGrid g;
    g.grid.ShowFieldsEditor();
    TtvxFieldForm *form = g.grid.FieldsEditor()->Form();
    const QImage img = RenderWidget(form);
    g.grid.HideFieldsEditor();
    return img;
}

// The row headers' menu over the first product, as Qt draws it.
QImage HeaderMenuScene()
{
    TSalesGrid g;
    TtvxSliceYAxisZone *rows = g.grid.YAxisZone();
    rows->EnsureLayout();
    TtvxCellInfo *cell = rows->Cells().Count() > 0 ? rows->Cells()[0] : nullptr;
    rows->PreparePopupMenu(cell);
    QMenu menu;
    rows->GetPopupMenu()->Fill(&menu);
    menu.adjustSize();
    return RenderWidget(&menu);
}

// The top-N list of the status bar with the products' rule: the two best by the sum.
QImage TopNPopupScene()
{
    TSalesGrid g;
    TtvxAxisField *product = g.slice.YAxisContainer()->Fields()->GetItem(0);
    g.slice.TopNs()->SetTopN(product, g.slice.MeasuresContainer()->GetMeasure(0), true, 2, ttMax);
    TtvxSliceStatusZone *status = g.grid.StatusZone();
    status->ShowTopNPopup();
    QCoreApplication::processEvents();
    TtvxPopupWindow *popup = status->PopupWindow();
    if (!popup)
        return QImage();
    const QImage img = RenderWidget(popup);
    popup->CloseUp(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return img;
}

TSceneRegistrar filterPopup("filter-popup", FilterPopupScene);
TSceneRegistrar topNPopup("topn-popup", TopNPopupScene);
TSceneRegistrar measuresPopup("measures-popup", MeasuresPopupScene);
TSceneRegistrar fieldList("field-list", FieldListScene);
TSceneRegistrar headerMenu("header-menu", HeaderMenuScene);

} // namespace
