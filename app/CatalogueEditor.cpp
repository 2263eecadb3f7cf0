/*
 * Edits the rows of QVX_CONEXIONES through one dataset and one transaction on the application
 * state's main database, and lets a password prompt write an enciphered password into the row
 * being edited. Showing the form starts the transaction if needed and re-runs the select. Every
 * post passes through BeforePost, which gives a new row its ID and refuses a row without a name or
 * engine, or with a name another row already has. Saving commits while keeping the transaction
 * open. Closing the form resets the statements and rolls back whatever was not saved.
 */
#include "app/CatalogueEditor.h"

#include "app/AppCipher.h"
#include "app/AppForms.h"
#include "app/AppState.h"

TfmConexiones::TfmConexiones(TAppState &state, TAppForms &forms)
    : TAppForm(QStringLiteral("fmConexiones"), QStringLiteral("Catálogo de Conexiones a BDs")),
      trTrans(&state.IBDatabase1), dsConexiones(&state.IBDatabase1, &trTrans), state_(state), forms_(forms),
      spGenId(&state.IBDatabase1, &trTrans), IBQuery1(&state.IBDatabase1, &trTrans)
{
    dsConexiones.SetSelectSQL(QStringLiteral("SELECT *\r\nFROM QVX_CONEXIONES\r\nORDER BY NOMBRE"));
    // The COALESCE calls fill the creator and last-change columns with the current user and
    // timestamp when the row leaves them null.
    dsConexiones.InsertSQL = QStringLiteral(
        "INSERT INTO QVX_CONEXIONES (CONEXION_ID, NOMBRE, USUARIO, PASSWD, STRING_CONN, MOTOR, USUARIO_CREADOR, "
        "FECHA_HORA_CREACION, USUARIO_ULT_MODIF, FECHA_HORA_ULT_MODIF) VALUES (:CONEXION_ID, :NOMBRE, :USUARIO, "
        ":PASSWD, :STRING_CONN, :MOTOR, COALESCE(CAST(:USUARIO_CREADOR AS VARCHAR(31)), CURRENT_USER), "
        "COALESCE(CAST(:FECHA_HORA_CREACION AS TIMESTAMP), CURRENT_TIMESTAMP), COALESCE(CAST(:USUARIO_ULT_MODIF AS "
        "VARCHAR(31)), CURRENT_USER), COALESCE(CAST(:FECHA_HORA_ULT_MODIF AS TIMESTAMP), CURRENT_TIMESTAMP))");
    // The row is found by OLD_CONEXION_ID, so an update still reaches it if CONEXION_ID itself was
    // changed.
    dsConexiones.UpdateSQL = QStringLiteral(
        "UPDATE QVX_CONEXIONES SET CONEXION_ID = :CONEXION_ID, NOMBRE = :NOMBRE, USUARIO = :USUARIO, PASSWD = "
        ":PASSWD, STRING_CONN = :STRING_CONN, MOTOR = :MOTOR, USUARIO_CREADOR = :USUARIO_CREADOR, "
        "FECHA_HORA_CREACION = :FECHA_HORA_CREACION, USUARIO_ULT_MODIF = :USUARIO_ULT_MODIF, FECHA_HORA_ULT_MODIF = "
        ":FECHA_HORA_ULT_MODIF WHERE CONEXION_ID = :OLD_CONEXION_ID");
    dsConexiones.DeleteSQL = QStringLiteral("DELETE FROM QVX_CONEXIONES WHERE CONEXION_ID = :OLD_CONEXION_ID");
    // The lambda captures this; the dataset is a member, so it cannot outlive the form.
    dsConexiones.BeforePost = [this](TFbEditDataSet &data) { return BeforePost(data); };
}

void TfmConexiones::FormShow()
{
    // The rollback in FormClose ends the transaction, so each later showing starts a new one here.
    if (!trTrans.Active())
        trTrans.StartTransaction();
    // Close before Open, so the select runs again and shows rows committed since the last showing.
    dsConexiones.Close();
    dsConexiones.Open();
}

bool TfmConexiones::BeforePost(TFbEditDataSet &data)
{
    // A new row has no ID yet; GEN_CATALOGO_ID runs in the same transaction and its CATALOGO_ID
    // becomes the key.
    if (data.IsNull(QStringLiteral("CONEXION_ID"))) {
        spGenId.Close();
        spGenId.SetSQL(QStringLiteral("EXECUTE PROCEDURE GEN_CATALOGO_ID"));
        spGenId.ExecQuery();
        data.SetValue(QStringLiteral("CONEXION_ID"), spGenId.FieldByName(QStringLiteral("CATALOGO_ID")));
    }
    TUiPort &ui = state_.Ui();
    if (data.AsString(QStringLiteral("NOMBRE")).isEmpty()) {
        ui.Information(QStringLiteral("Indique un nombre de tipo de cubo."));
        return false;
    }
    if (data.AsString(QStringLiteral("MOTOR")).isEmpty()) {
        ui.Information(QStringLiteral("Indique un nombre motor para el cubo."));
        return false;
    }
    // The row's own ID is excluded, so saving a row without changing its name passes. Example: row
    // 7 renamed to a name that row 12 holds; the query returns 12, which is > 0, so the post is
    // refused.
    IBQuery1.Close();
    IBQuery1.SetSQL(QStringLiteral(
        "SELECT CONEXION_ID FROM QVX_CONEXIONES WHERE NOMBRE = :NOMBRE AND CONEXION_ID <> :CONEXION_ID "));
    IBQuery1.Params.ByName(QStringLiteral("NOMBRE")).SetAsString(data.AsString(QStringLiteral("NOMBRE")));
    IBQuery1.Params.ByName(QStringLiteral("CONEXION_ID")).SetAsInteger(data.AsInteger(QStringLiteral("CONEXION_ID")));
    IBQuery1.ExecQuery();
    // With no matching row Next() is false, so the name counts as free.
    const bool taken = IBQuery1.Next() && IBQuery1.FieldByName(QStringLiteral("CONEXION_ID")).toInt() > 0;
    IBQuery1.Close();
    if (taken) {
        ui.Information(QStringLiteral("El nombre ya se encuentra registrado."));
        return false;
    }
    return true;
}

bool TfmConexiones::Post()
{
    // A dataset that is not editing has nothing to post, which counts as success.
    return !dsConexiones.Editing() || dsConexiones.Post();
}

void TfmConexiones::GuardarClick()
{
    if (!Post())
        return;
    // CommitRetaining keeps the transaction open, so the dataset stays usable after saving.
    trTrans.CommitRetaining();
    dsConexiones.Close();
    dsConexiones.Open();
}

void TfmConexiones::GuardarYCerrarClick()
{
    if (!Post())
        return;
    trTrans.CommitRetaining();
    Close();
}

void TfmConexiones::PasswdClick()
{
    // When no form of that name is registered, nothing happens.
    if (TAppForm *prompt = forms_.FindForm(QStringLiteral("fmPasswd")))
        prompt->ShowModal(state_.Ui());
}

TUiPort &TfmConexiones::Ui()
{
    return state_.Ui();
}

void TfmConexiones::FormClose()
{
    // Setting the select again drops its statement while the attachment is
    // still there: the next showing may come on another one.
    dsConexiones.SetSelectSQL(QStringLiteral("SELECT *\r\nFROM QVX_CONEXIONES\r\nORDER BY NOMBRE"));
    for (TFbQuery *q : {&spGenId, &IBQuery1}) {
        q->Close();
        q->SetSQL(q->SQL());
    }
    // Discards every change not committed by one of the two save buttons.
    trTrans.Rollback();
}

TfmPasswd::TfmPasswd(TfmConexiones &editor)
    : TAppForm(QStringLiteral("fmPasswd"), QStringLiteral("Indique su password:")), editor_(editor)
{
}

void TfmPasswd::FormShow()
{
    // Cleared on each showing, so a password typed earlier never shows again.
    Edit1.clear();
    ActiveControl = QStringLiteral("Edit1");
}

// A password the column cannot hold is refused here, with the limit, and the
// prompt stays open: the database would refuse the whole row on saving.
void TfmPasswd::AceptarClick()
{
    const int limit = LongitudMaximaCifrable(kPasswdColumnLength);
    if (Edit1.size() > limit) {
        editor_.Ui().Information(QStringLiteral("La contraseña no puede tener más de %1 caracteres.").arg(limit));
        return;
    }
    QString stored;
    try {
        // A cipher failure shows its message and leaves the prompt open, as the length check does.
        stored = CifrarTexto(Edit1);
    } catch (const ECipherError &e) {
        editor_.Ui().Information(e.Message);
        return;
    }
    TFbEditDataSet &data = editor_.dsConexiones;
    // An edit already in progress is kept; otherwise the current row goes into edit so the value
    // lands on it.
    if (!data.Editing())
        data.Edit();
    data.SetValue(QStringLiteral("PASSWD"), stored);
    ModalResult = mrOk;
}
