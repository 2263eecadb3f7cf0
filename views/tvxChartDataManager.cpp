/*
 * Wraps a TtvxSliceGrid in a resizable modal dialog with no margins around the grid. Slice and
 * SetSlice pass straight through to the grid, and Execute shows the dialog through ExecModal.
 */
#include "views/tvxChartDataManager.h"

#include "views/tvxSliceGrid.h"

#include "engine/tvxRes.h"
#include "platform/widgets/Dialogs.h"

#include <QVBoxLayout>

TtvxChartDataManager::TtvxChartDataManager(QWidget *AParent) : QDialog(AParent), Grid(new TtvxSliceGrid(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Grid);
    setWindowTitle(GetResources()->Get(QStringLiteral("sChartDataManagerCaption")));
    setSizeGripEnabled(true);
    resize(688, 480);
}

TtvxSlice *TtvxChartDataManager::Slice() const
{
    return Grid->Slice();
}

void TtvxChartDataManager::SetSlice(TtvxSlice *Value)
{
    Grid->SetSlice(Value);
}

int TtvxChartDataManager::Execute(bool)
{
    return ExecModal(this);
}
