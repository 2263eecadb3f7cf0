#include "custom/TiposCubos.h"

#include "app/AppState.h"

TfmTiposCubos::TfmTiposCubos(TAppState &state)
    : TAppForm(QStringLiteral("fmTiposCubos"), QStringLiteral("Catálogo Tipos de Cubos")), trTrans(&state.IBDatabase1),
      dsTiposCubos(&state.IBDatabase1, &trTrans), state_(state), spGenId(&state.IBDatabase1, &trTrans),
      IBQuery1(&state.IBDatabase1, &trTrans)
{
    dsTiposCubos.SetSelectSQL(QStringLiteral("SELECT * FROM QVX_TIPOS_CUBOS ORDER BY NOMBRE"));
    const QString columns = QStringLiteral("TIPO_CUBO_ID, NOMBRE, USUARIO_CREADOR, FECHA_HORA_CREACION, "
                                           "USUARIO_ULT_MODIF, FECHA_HORA_ULT_MODIF");
    dsTiposCubos.InsertSQL = QStringLiteral("INSERT INTO QVX_TIPOS_CUBOS (") + columns
                             + QStringLiteral(") VALUES (:TIPO_CUBO_ID, :NOMBRE, COALESCE(CAST(:USUARIO_CREADOR AS "
                                              "VARCHAR(31)), CURRENT_USER), :FECHA_HORA_CREACION, COALESCE(CAST("
                                              ":USUARIO_ULT_MODIF AS VARCHAR(31)), CURRENT_USER), :FECHA_HORA_ULT_MODIF)");
    dsTiposCubos.UpdateSQL = QStringLiteral("UPDATE QVX_TIPOS_CUBOS SET TIPO_CUBO_ID = :TIPO_CUBO_ID, NOMBRE = :NOMBRE, "
                                            "USUARIO_CREADOR = :USUARIO_CREADOR, FECHA_HORA_CREACION = "
                                            ":FECHA_HORA_CREACION, USUARIO_ULT_MODIF = :USUARIO_ULT_MODIF, "
                                            "FECHA_HORA_ULT_MODIF = :FECHA_HORA_ULT_MODIF WHERE TIPO_CUBO_ID = "
                                            ":OLD_TIPO_CUBO_ID");
    dsTiposCubos.DeleteSQL = QStringLiteral("DELETE FROM QVX_TIPOS_CUBOS WHERE TIPO_CUBO_ID = :OLD_TIPO_CUBO_ID");
    // New rows take the time here and the user from the server.
    dsTiposCubos.OnNewRecord = [](TFbEditDataSet &data) {
        const QDateTime now = QDateTime::currentDateTime();
        data.SetValue(QStringLiteral("FECHA_HORA_CREACION"), now);
        data.SetValue(QStringLiteral("FECHA_HORA_ULT_MODIF"), now);
    };
    dsTiposCubos.BeforePost = [this](TFbEditDataSet &data) { return BeforePost(data); };
}

void TfmTiposCubos::FormShow()
{
    if (!trTrans.Active())
        trTrans.StartTransaction();
    dsTiposCubos.Close();
    dsTiposCubos.Open();
}

// A new type takes its id from the ERP; a name must be given and be new. The
// search finds the edited row itself, so a row posted with its own name is
// refused too.
bool TfmTiposCubos::BeforePost(TFbEditDataSet &data)
{
    if (data.IsNull(QStringLiteral("TIPO_CUBO_ID"))) {
        spGenId.Close();
        spGenId.SetSQL(QStringLiteral("EXECUTE PROCEDURE GEN_CATALOGO_ID"));
        spGenId.ExecQuery();
        data.SetValue(QStringLiteral("TIPO_CUBO_ID"), spGenId.FieldByName(QStringLiteral("CATALOGO_ID")));
    }
    const QString nombre = data.AsString(QStringLiteral("NOMBRE"));
    if (nombre.isEmpty()) {
        state_.Ui().Information(QStringLiteral("Indique un nombre de tipo de cubo."));
        return false;
    }
    IBQuery1.Close();
    IBQuery1.SetSQL(QStringLiteral("SELECT TIPO_CUBO_ID FROM QVX_TIPOS_CUBOS WHERE NOMBRE = :NOMBRE"));
    IBQuery1.Params.ByName(QStringLiteral("NOMBRE")).SetAsString(nombre);
    IBQuery1.ExecQuery();
    const bool taken = IBQuery1.Next() && IBQuery1.FieldByName(QStringLiteral("TIPO_CUBO_ID")).toInt() > 0;
    IBQuery1.Close();
    if (taken) {
        state_.Ui().Information(QStringLiteral("El nombre ya se encuentra registrado."));
        return false;
    }
    return true;
}

// A refused post stops the button that saves: the row stays in edit for the
// user to mend, instead of being dropped by the closing or the reloading.
bool TfmTiposCubos::Guardar()
{
    if (dsTiposCubos.Editing() && !dsTiposCubos.Post())
        return false;
    if (trTrans.Active())
        trTrans.CommitRetaining();
    return true;
}

void TfmTiposCubos::tbAbrirClick()
{
    if (Guardar())
        Close();
}

void TfmTiposCubos::ToolButton1Click()
{
    if (!Guardar())
        return;
    dsTiposCubos.Close();
    dsTiposCubos.Open();
}

void TfmTiposCubos::tbNuevoClick()
{
    Close();
}

void TfmTiposCubos::FormClose()
{
    // Setting the select again drops its statement while the attachment is
    // still there: the next showing may come on another one.
    dsTiposCubos.SetSelectSQL(QStringLiteral("SELECT * FROM QVX_TIPOS_CUBOS ORDER BY NOMBRE"));
    for (TFbQuery *q : {&spGenId, &IBQuery1}) {
        q->Close();
        q->SetSQL(q->SQL());
    }
    trTrans.Rollback();
}
