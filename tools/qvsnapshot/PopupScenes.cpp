// Scenes of the grid's drop-downs over a real cube of twelve sales records: the value
// filter of a field, the measures list, the field list window, the context menus of the
// headers, the data cells and a field button, the boxes that name a new group, and the list
// of top-N rules.

#include "tools/qvsnapshot/Scenes.h"
#include "tools/qvsnapshot/SalesCube.h"

#include "views/tvxFieldEditor.h"
#include "views/tvxFilterPopups.h"
#include "views/tvxSliceGrid.h"
#include "views/tvxSliceStatusZone.h"

#include "slice/tvxTopNs.h"

#include "engine/tvxRes.h"
#include "platform/widgets/Dialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace {

// An open popup as drawn, then closed and freed; no image when none opened.
QImage RenderAndClose(TtvxPopupWindow *popup)
{
    if (!popup)
        return QImage();
    const QImage img = RenderWidget(popup);
    popup->CloseUp(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return img;
}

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
        return RenderAndClose(zone->PopupWindow());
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

// A menu as Qt draws it, with the sub-menu of the item captioned subMenuCaption (when given)
// open beside it.
QImage MenuScene(TPopupMenu *popup, const QString &subMenuCaption = QString())
{
    QMenu menu;
    popup->Fill(&menu);
    menu.adjustSize();
    const QImage root = RenderWidget(&menu);
    QMenu *sub = nullptr;
    for (QAction *a : menu.actions())
        if (a->menu() && a->text() == subMenuCaption)
            sub = a->menu();
    if (!sub)
        return root;
    sub->adjustSize();
    const QImage side = RenderWidget(sub);
    QImage both(root.width() + side.width(), std::max(root.height(), side.height()), QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter p(&both);
    p.drawImage(0, 0, root);
    p.drawImage(root.width(), 0, side);
    return both;
}

// The row headers' menu over the first product, its axis types open.
QImage HeaderMenuScene()
{
    TSalesGrid g;
    TtvxSliceYAxisZone *rows = g.grid.YAxisZone();
    rows->EnsureLayout();
    TtvxCellInfo *cell = rows->Cells().Count() > 0 ? rows->Cells()[0] : nullptr;
    rows->PreparePopupMenu(cell);
    return MenuScene(rows->GetPopupMenu(), GetResources()->Get(QStringLiteral("sAxisType")));
}

// The data cells' menu over the first value, with its display choices and their images.
QImage DataMenuScene()
{
    TSalesGrid g;
    TtvxSliceDataZone *data = g.grid.DataZone();
    data->PreparePopupMenu(0, 0);
    return MenuScene(data->GetPopupMenu(), GetResources()->Get(QStringLiteral("sDisplayAs")));
}

// The menu of the Product button, with its alignments and their images.
QImage FieldButtonMenuScene()
{
    TSalesGrid g;
    TtvxSliceItemsZone *rows = g.grid.YDimsZone();
    rows->PreparePopupMenu(0);
    return MenuScene(rows->GetPopupMenu(), GetResources()->Get(QStringLiteral("sAlignment")));
}

// The grid after "Axis type" > "Tree like" is chosen in the row headers' menu, with regions
// and products on the rows: parents above their children, children indented.
QImage HeaderMenuTreeScene()
{
    TSalesGrid g;
    g.slice.YAxisContainer()->InsertFieldAtPos(g.slice.GetSliceFieldByName(QStringLiteral("Region")), 0);
    TtvxSliceYAxisZone *rows = g.grid.YAxisZone();
    rows->EnsureLayout();
    rows->PreparePopupMenu(rows->Cells().Count() > 0 ? rows->Cells()[0] : nullptr);
    TMenuItem &root = rows->GetPopupMenu()->Items();
    const QString axisType = GetResources()->Get(QStringLiteral("sAxisType"));
    const QString treeLike = GetResources()->Get(QStringLiteral("sTreeLike"));
    for (int i = 0; i < root.Count(); ++i)
        if (root.Items(i)->Caption == axisType)
            for (int k = 0; k < root.Items(i)->Count(); ++k)
                if (root.Items(i)->Items(k)->Caption == treeLike)
                    root.Items(i)->Items(k)->Click();
    return RenderWidget(&g.grid);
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
    return RenderAndClose(status->PopupWindow());
}

// The boxes of "Create new group..." and "Create <other> group..." on the Product button, one
// under the other, each under a title bar drawn as a window manager draws it (bold title after
// the window's icon, its buttons at the right end), so that a cut title shows.
QImage GroupBoxesScene()
{
    TSalesGrid g;
    std::vector<QImage> boxes;
    // As the program names itself; the title bar shows the name after the box's title.
    const QString program = QStringLiteral("Análisis Quelva");
    QGuiApplication::setApplicationDisplayName(program);
    SetModalHook([&](QDialog *dialog) {
        const QImage body = RenderWidget(dialog);
        QFont bold = dialog->font();
        bold.setBold(true);
        const int bar = QFontMetrics(bold).height() + 10;
        QImage framed(body.width(), bar + body.height(), QImage::Format_RGB32);
        framed.fill(QColor(60, 60, 70));
        QPainter p(&framed);
        p.drawImage(0, bar, body);
        p.setPen(Qt::white);
        p.setFont(bold);
        p.drawRect(6, 5, bar - 10, bar - 10); // the icon
        p.drawText(QRect(bar, 0, body.width() - 2 * bar, bar), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(bold).elidedText(dialog->windowTitle() + QStringLiteral(" \u2014 ") + program,
                                                 Qt::ElideMiddle, body.width() - 2 * bar));
        p.drawText(QRect(body.width() - bar, 0, bar, bar), Qt::AlignCenter, QStringLiteral("x"));
        boxes.push_back(framed);
        dialog->hide();
        return int(QDialog::Rejected);
    });
    TtvxSliceItemsZone *rows = g.grid.YDimsZone();
    rows->PreparePopupMenu(0);
    const QString create = GetResources()->Get(QStringLiteral("sCreateNewGroup"));
    const QString other = GetResources()->Get(QStringLiteral("sCreateOtherGroup"));
    TMenuItem &root = rows->GetPopupMenu()->Items();
    for (const QString &caption : {create, other})
        for (int i = 0; i < root.Count(); ++i)
            if (root.Items(i)->Caption == caption)
                root.Items(i)->Click();
    SetModalHook(nullptr);
    int width = 0, height = 0;
    for (const QImage &b : boxes) {
        width = std::max(width, b.width());
        height += b.height() + 8;
    }
    QImage all(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    all.fill(Qt::white);
    QPainter p(&all);
    int y = 0;
    for (const QImage &b : boxes) {
        p.drawImage(0, y, b);
        y += b.height() + 8;
    }
    return all;
}

TSceneRegistrar filterPopup("filter-popup", FilterPopupScene);
TSceneRegistrar topNPopup("topn-popup", TopNPopupScene);
TSceneRegistrar measuresPopup("measures-popup", MeasuresPopupScene);
TSceneRegistrar fieldList("field-list", FieldListScene);
TSceneRegistrar headerMenu("header-menu", HeaderMenuScene);
TSceneRegistrar headerMenuTree("header-menu-tree", HeaderMenuTreeScene);
TSceneRegistrar dataMenu("data-menu", DataMenuScene);
TSceneRegistrar fieldButtonMenu("field-button-menu", FieldButtonMenuScene);
TSceneRegistrar groupBoxes("group-boxes", GroupBoxesScene);

} // namespace
