#include "views/tvxChartDataManager.h"

#include "engine/tvxRes.h"
#include "platform/vcl/Dialogs.h"

TtvxChartDataManager::TtvxChartDataManager(QWidget *AParent) : QDialog(AParent)
{
    setWindowTitle(GetResources()->Get(QStringLiteral("sChartDataManagerCaption")));
    setSizeGripEnabled(true);
    resize(688, 480);
}

int TtvxChartDataManager::Execute(bool)
{
    return ExecModal(this);
}
