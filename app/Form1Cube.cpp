// The cube filled from a select on the cube connection.
#include "app/Form1.h"

void TForm1::LoadQueryCube(const QString &sql, const std::function<void(TFbParams &)> &setParams,
                           const std::function<void()> &afterOpen)
{
    tvCube1.SetActive(false);
    // A SQL Server custom cube may have left the adapter on its own query.
    tvxDBDataSet1.SetDataSet(&dsDataset);
    dsDataset.Close();
    // A Firebird custom cube may have left the query on its read-only transaction.
    dsDataset.SetTransaction(&trTrans2);
    // The cube takes its fields afresh from the new query.
    dsoConsulta.DeleteFields();
    dsDataset.SetSelectSQL(sql);
    if (setParams)
        setParams(dsDataset.Params());
    // Opened here, not by the cube, so that a database error reaches the user:
    // the cube's own opening swallows it.
    dsDataset.Open();
    if (afterOpen)
        afterOpen();
    tvCube1.Close();
    tvCube1.SetCubeSource(tvcs_DataSource);
    tvCube1.SetDataSource(&dsoConsulta);
    tvCube1.Open();
}
