// The cube filled from a select on the cube connection.
#include "app/CubeService.h"

#include "app/AppState.h"

void TCubeService::LoadQueryCube(const QString &sql, const std::function<void(TFbParams &)> &setParams,
                                 const std::function<void()> &afterOpen)
{
    state_.tvCube1.SetActive(false);
    // A SQL Server custom cube may have left the adapter on its own query.
    state_.tvxDBDataSet1.SetDataSet(&state_.dsDataset);
    state_.dsDataset.Close();
    // A Firebird custom cube may have left the query on its read-only transaction.
    state_.dsDataset.SetTransaction(&state_.trTrans2);
    // The cube takes its fields afresh from the new query.
    state_.dsoConsulta.DeleteFields();
    state_.dsDataset.SetSelectSQL(sql);
    if (setParams)
        setParams(state_.dsDataset.Params());
    // Opened here, not by the cube, so that a database error reaches the user:
    // the cube's own opening swallows it.
    state_.dsDataset.Open();
    if (afterOpen)
        afterOpen();
    state_.tvCube1.Close();
    state_.tvCube1.SetCubeSource(tvcs_DataSource);
    state_.tvCube1.SetDataSource(&state_.dsoConsulta);
    state_.tvCube1.Open();
}
