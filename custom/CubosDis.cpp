/*
 * Drives the cube designer window. It loads one QVX_CUBOS row and its QVX_CUBO_DET lookup rows
 * into editable datasets under trTrans, checks and test-runs their query texts, and commits or
 * rolls back on save, delete or close. FormShow starts both transactions, settles the cube id and
 * calls Abrir, which reopens the master, the type list and the detail for that id. Edits arrive
 * through the field setters and exit handlers, and their posts pass through BeforePostCubo and
 * BeforePostCuboDet. Guardar commits only after every post, a chosen connection and a passing test
 * run.
 */
#include "custom/CubosDis.h"

#include "custom/CustomSql.h"
#include "custom/ParameterTypes.h"

#include "app/AppState.h"

#include "platform/rtl/Clock.h"

// Display texts of the connection combo, matched by index to TipoConnValues, so "Catálogo de
// Conexiones" stores "CAT"; both lists must keep the same order and length.
const QStringList TfmCubosDis::TipoConnItems = {QStringLiteral("Clásica de Microsip"),
                                                QStringLiteral("Catálogo de Conexiones")};
const QStringList TfmCubosDis::TipoConnValues = {QStringLiteral("MSP"), QStringLiteral("CAT")};

namespace {

// Converts Now(), taken as days with the time of day as a fraction, into a QDateTime by adding
// milliseconds to the base day built on the next line.
QDateTime now()
{
    // 1.5 days gives 129,600,000 ms, one day and twelve hours past the base; rounding keeps a
    // fraction's binary error from losing a millisecond.
    const qint64 msecs = qint64(std::llround(Now() * 86400000.0));
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(msecs);
}

} // namespace

// Every own-table component runs on IBDatabase1 under trTrans, so one Commit or Rollback of
// trTrans settles the cube, its lookup rows, the key check and the import's savepoint together;
// only IBQuery1 uses the cube connection and trTrans2.
TfmCubosDis::TfmCubosDis(TAppState &state, TAppForms &forms)
    : TAppForm(QStringLiteral("fmCubosDis"), QStringLiteral("Diseño de Cubos Personalizados")),
      trTrans(&state.IBDatabase1), trTrans2(&state.IBDatabase2), dsCubo(&state.IBDatabase1, &trTrans),
      dsCuboDet(&state.IBDatabase1, &trTrans), dsTiposCubos(&state.IBDatabase1, &trTrans),
      spGenId(&state.IBDatabase1, &trTrans), IBQuery2(&state.IBDatabase1, &trTrans),
      IBQuery1(&state.IBDatabase2, &trTrans2), state_(state), forms_(forms), session_(state)
{
    // The test runs execute the user's text: they may read only.
    trTrans2.ReadOnly = true;
    // Generator behind NewId, used for both cube ids and lookup row ids; it must return a
    // CATALOGO_ID field.
    spGenId.StoredProcName = QStringLiteral("GEN_CATALOGO_ID");

    dsCubo.SetSelectSQL(QStringLiteral("SELECT A.*, B.NOMBRE AS TIPO_CUBO FROM QVX_CUBOS A\r\n"
                                       "LEFT JOIN QVX_TIPOS_CUBOS B ON B.TIPO_CUBO_ID = A.TIPO_CUBO_ID\r\n"
                                       "WHERE A.CUBO_ID = :CUBO_ID"));
    dsCubo.InsertSQL = QStringLiteral(
        "INSERT INTO QVX_CUBOS (CUBO_ID, CLAVE, NOMBRE, CONSULTA, TIPO_CUBO_ID, FECHA_HORA_CREACION, USUARIO_CREADOR,\r\n"
        "  USUARIO_ULT_MODIF, FECHA_HORA_ULT_MODIF, TIPO_CONN)\r\n"
        "VALUES (:CUBO_ID, :CLAVE, :NOMBRE, :CONSULTA, :TIPO_CUBO_ID, :FECHA_HORA_CREACION, :USUARIO_CREADOR,\r\n"
        "  :USUARIO_ULT_MODIF, :FECHA_HORA_ULT_MODIF, :TIPO_CONN)");
    // CUBO_ID is also written, and the row is found by OLD_CUBO_ID, so the row stored before the
    // edit is still matched if the id changes.
    dsCubo.UpdateSQL = QStringLiteral(
        "UPDATE QVX_CUBOS SET CUBO_ID = :CUBO_ID, CLAVE = :CLAVE, NOMBRE = :NOMBRE, CONSULTA = :CONSULTA,\r\n"
        "  TIPO_CUBO_ID = :TIPO_CUBO_ID, FECHA_HORA_CREACION = :FECHA_HORA_CREACION, USUARIO_CREADOR = :USUARIO_CREADOR,\r\n"
        "  USUARIO_ULT_MODIF = :USUARIO_ULT_MODIF, FECHA_HORA_ULT_MODIF = :FECHA_HORA_ULT_MODIF, TIPO_CONN = :TIPO_CONN\r\n"
        "WHERE CUBO_ID = :OLD_CUBO_ID");
    dsCubo.DeleteSQL = QStringLiteral("DELETE FROM QVX_CUBOS WHERE CUBO_ID = :OLD_CUBO_ID");
    // BeforePostCubo fills a null CUBO_ID first, so in practice only CLAVE and NOMBRE can be
    // missing, and those it reports itself.
    dsCubo.RequiredFields = {QStringLiteral("CUBO_ID"), QStringLiteral("CLAVE"), QStringLiteral("NOMBRE")};
    // A new cube row starts with creation and last-change stamps and users set to the same instant
    // and user.
    dsCubo.OnNewRecord = [this](TFbEditDataSet &ds) { NewAuditedRow(ds); };
    dsCubo.BeforePost = [this](TFbEditDataSet &ds) { return BeforePostCubo(ds); };

    dsCuboDet.SetSelectSQL(QStringLiteral("SELECT * FROM QVX_CUBO_DET WHERE CUBO_ID = :CUBO_ID"));
    dsCuboDet.InsertSQL = QStringLiteral("INSERT INTO QVX_CUBO_DET (CUBO_DET_ID, CUBO_ID, CAMPO, CONSULTA, PARAMETRO)\r\n"
                                         "VALUES (:CUBO_DET_ID, :CUBO_ID, :CAMPO, :CONSULTA, :PARAMETRO)");
    dsCuboDet.UpdateSQL = QStringLiteral("UPDATE QVX_CUBO_DET SET CUBO_DET_ID = :CUBO_DET_ID, CUBO_ID = :CUBO_ID,\r\n"
                                         "  CAMPO = :CAMPO, CONSULTA = :CONSULTA, PARAMETRO = :PARAMETRO\r\n"
                                         "WHERE CUBO_DET_ID = :OLD_CUBO_DET_ID");
    dsCuboDet.DeleteSQL = QStringLiteral("DELETE FROM QVX_CUBO_DET WHERE CUBO_DET_ID = :OLD_CUBO_DET_ID");
    // BeforePostCuboDet fills both ids before this check applies, leaving only the three texts to
    // the user.
    dsCuboDet.RequiredFields = {QStringLiteral("CUBO_DET_ID"), QStringLiteral("CUBO_ID"), QStringLiteral("CAMPO"),
                                QStringLiteral("CONSULTA"), QStringLiteral("PARAMETRO")};
    dsCuboDet.BeforePost = [this](TFbEditDataSet &ds) { return BeforePostCuboDet(ds); };
    // A post the database refuses is reported by its row and parameter instead of a bare error.
    dsCuboDet.OnPostError = [this](TFbEditDataSet &ds, const EFbError &e) { CuboDetRefused(ds, e); };

    dsTiposCubos.SetSelectSQL(QStringLiteral("SELECT * FROM QVX_TIPOS_CUBOS ORDER BY NOMBRE"));

    Timer1.setInterval(200);
    // Single shot: Timer1Timer restarts it only while the builder still runs, so ticks never pile
    // up.
    Timer1.setSingleShot(true);
    QObject::connect(&Timer1, &QTimer::timeout, [this] { state_.Ui().Run([this] { Timer1Timer(); }); });
}

TfmCubosDis::~TfmCubosDis()
{
    // Stopped first so no tick reaches a form being destroyed; a running builder is then killed.
    Timer1.stop();
    if (builder_)
        ReleaseBuilder();
}

// --- showing and closing ---

void TfmCubosDis::FormShow()
{
    SetBuilderButtons(true);
    if (!trTrans.Active())
        trTrans.StartTransaction();
    // trTrans2 starts only when the cube database is connected; otherwise it stays inactive.
    if (!trTrans2.Active() && state_.IBDatabase2.Connected())
        trTrans2.StartTransaction();
    // A 0 id means a new cube: a generator id is taken before loading, so the select finds no row
    // and new lookup rows already have a master id to carry.
    if (CUBO_ID == 0)
        CUBO_ID = NewId(); // used up even when nothing is saved
    Abrir();
    ActiveControl = QStringLiteral("dbClave");
    // SQL Server cubes have no lookup lists, so the grid, its label and its test button are
    // hidden.
    LookupsVisible = MOTOR != QLatin1String("MS");
    // An unknown TIPO_CONN leaves the combo empty, which Guardar refuses until a connection is
    // chosen.
    dbTIPO_CONN = TipoConnValues.contains(TIPO_CONN) ? TIPO_CONN : QString();
    Changed();
}

void TfmCubosDis::Abrir()
{
    dsCubo.Close();
    // The parameter is set while closed, and Open re-runs the select for the current CUBO_ID.
    dsCubo.Params().ByName(QStringLiteral("CUBO_ID")).SetAsInteger(CUBO_ID);
    dsCubo.Open();
    dsTiposCubos.Close();
    dsTiposCubos.Open();
    // The detail follows its master, whose id is the designer's.
    dsCuboDet.Close();
    dsCuboDet.Params().ByName(QStringLiteral("CUBO_ID")).SetAsInteger(CUBO_ID);
    dsCuboDet.Open();
    Changed();
}

bool TfmCubosDis::FormCloseQuery()
{
    // Stopped so that no reload from the builder happens while the question is open.
    Timer1.stop();
    if (builder_ && builder_->state() != QProcess::NotRunning) {
        const int answer = state_.Ui().MessageDlg(
            QStringLiteral("El Constructor de consultas está abierto.\r\r¿Deseas terminar la aplicación.?"),
            mtConfirmation, mbYes | mbNo);
        if (answer != mrYes) {
            // The designer stays open and keeps waiting for the builder.
            Timer1.start();
            return false;
        }
    }
    // Reached on Yes or when the builder has already ended; either way the process handle is
    // dropped and the buttons come back.
    if (builder_)
        ReleaseBuilder();
    return true;
}

void TfmCubosDis::CloseDesigner()
{
    if (FormCloseQuery())
        Close();
}

void TfmCubosDis::FormClose()
{
    Timer1.stop();
    if (builder_)
        ReleaseBuilder();
    // Rolls back anything Guardar or the delete did not commit, including lookup rows posted by
    // the test buttons or an import.
    trTrans.Rollback();
    trTrans2.Rollback();
    dsCubo.Close();
    dsCuboDet.Close();
    dsTiposCubos.Close();
    IBQuery1.Close();
    IBQuery2.Close();
    // Any exception from closing the lookup session is swallowed, so closing always finishes.
    try {
        session_.Close();
    } catch (const Exception &) {
        // A lost server cannot be detached cleanly; the attachment goes either way.
    }
}

void TfmCubosDis::tbSalirClick()
{
    CloseDesigner();
}

// --- rows ---

qint32 TfmCubosDis::NewId()
{
    // Each call consumes one generator value, even when the row that gets it is never saved; the
    // id is cut to 32 bits.
    spGenId.ExecProc();
    return qint32(spGenId.FieldByName(QStringLiteral("CATALOGO_ID")).toLongLong());
}

void TfmCubosDis::NewAuditedRow(TFbEditDataSet &ds)
{
    const QDateTime stamp = now();
    ds.SetValue(QStringLiteral("FECHA_HORA_CREACION"), stamp);
    ds.SetValue(QStringLiteral("FECHA_HORA_ULT_MODIF"), stamp);
    ds.SetValue(QStringLiteral("USUARIO_CREADOR"), state_.G_NomUsuario);
    ds.SetValue(QStringLiteral("USUARIO_ULT_MODIF"), state_.G_NomUsuario);
}

// Refusing here leaves the row unposted with the user's text in place.
bool TfmCubosDis::BeforePostCubo(TFbEditDataSet &ds)
{
    // Said here in words, before the data layer refuses the row in its own.
    if (ds.AsString(QStringLiteral("CLAVE")).isEmpty() || ds.AsString(QStringLiteral("NOMBRE")).isEmpty()) {
        state_.Ui().Information(QStringLiteral("Indique la clave y el nombre del cubo."));
        return false;
    }
    if (ds.IsNull(QStringLiteral("CUBO_ID")))
        ds.SetValue(QStringLiteral("CUBO_ID"), CUBO_ID);
    // TIPO_CONN is copied from the combo on every post, so the stored value follows the combo even
    // when no field changed.
    ds.SetValue(QStringLiteral("TIPO_CONN"), dbTIPO_CONN);
    IBQuery2.Close();
    // The cube's own id is excluded so that its own stored key does not count: cube 7 posting
    // CLAVE "VTA" is refused only if another row, say cube 9, already has "VTA". The query runs in
    // trTrans, so it also sees rows this transaction posted.
    IBQuery2.SetSQL(QStringLiteral("SELECT CUBO_ID FROM QVX_CUBOS WHERE CLAVE = :CLAVE AND CUBO_ID <> :CUBO_ID"));
    IBQuery2.Params.ByName(QStringLiteral("CLAVE")).Value = ds.Value(QStringLiteral("CLAVE"));
    IBQuery2.Params.ByName(QStringLiteral("CUBO_ID")).Value = ds.Value(QStringLiteral("CUBO_ID"));
    IBQuery2.ExecQuery();
    const bool taken = IBQuery2.Next() && IBQuery2.Value(0).toLongLong() > 0;
    IBQuery2.Close();
    if (taken) {
        state_.Ui().Information(
            QStringLiteral("La clave del cubo ya se encuentra registrada, puede cambiar la clave del cubo."));
        return false;
    }
    return true;
}

bool TfmCubosDis::BeforePostCuboDet(TFbEditDataSet &ds)
{
    // The id is taken before the checks, so a refused new row still consumes a generator value.
    if (ds.IsNull(QStringLiteral("CUBO_DET_ID")))
        ds.SetValue(QStringLiteral("CUBO_DET_ID"), NewId());
    // Every lookup row is forced onto the designer's cube, whatever the grid held.
    ds.SetValue(QStringLiteral("CUBO_ID"), CUBO_ID);
    for (const char *field : {"CAMPO", "CONSULTA", "PARAMETRO"}) {
        if (ds.AsString(QLatin1String(field)).isEmpty()) {
            state_.Ui().Information(QStringLiteral("Falta un parámetro por registrar."));
            return false;
        }
    }
    // A lookup row posts only if its text runs on the lookup session, as the parameter dialog will
    // run it.
    return TestQuery(ds.AsString(QStringLiteral("CONSULTA")), TTestPlace::Lookups);
}

// Several lookup rows may be typed before a save: the one the database
// refuses is named by its place in the grid and its parameter.
void TfmCubosDis::CuboDetRefused(const TFbEditDataSet &ds, const EFbError &error)
{
    // While inserting, the new row counts after the stored ones: with 3 rows stored it is reported
    // as row 4; an edited row is reported as RecNo plus one.
    const int row = (ds.State() == dsInsert ? ds.RecordCount() : ds.RecNo()) + 1;
    state_.Ui().Error(QStringLiteral("El renglón %1 de los parámetros dinámicos (%2) no se pudo guardar.\r\rError:  %3")
                          .arg(row)
                          .arg(ds.AsString(QStringLiteral("PARAMETRO")), error.Message));
}

bool TfmCubosDis::Post_Cubos()
{
    // The master posts before the detail, and the first refusal stops the rest, so a refused cube
    // leaves its lookup edits pending.
    if (dsCubo.Editing() && !dsCubo.Post())
        return false;
    if (dsCuboDet.Editing() && !dsCuboDet.Post())
        return false;
    Changed();
    return true;
}

void TfmCubosDis::SetCuboField(const QString &field, const QVariant &value)
{
    dsCubo.Edit();
    dsCubo.SetValue(field, value);
}

void TfmCubosDis::dbTipoCuboCloseUp(int typeRow)
{
    // -1 and any index beyond the type list mean no choice and change nothing.
    if (typeRow < 0 || typeRow >= dsTiposCubos.RecordCount())
        return;
    dsTiposCubos.SetRecNo(typeRow);
    dsCubo.Edit();
    dsCubo.SetValue(QStringLiteral("TIPO_CUBO_ID"), dsTiposCubos.Value(QStringLiteral("TIPO_CUBO_ID")));
    // TIPO_CUBO is the joined name, set so the shown type follows without reopening; the insert
    // and update SQL never write it.
    dsCubo.SetValue(QStringLiteral("TIPO_CUBO"), dsTiposCubos.Value(QStringLiteral("NOMBRE")));
    Changed();
}

void TfmCubosDis::dbConsultaExit()
{
    // Only edits of a stored row post here; a new cube in insert state waits for Guardar.
    if (dsCubo.State() == dsEdit)
        dsCubo.Post();
    Changed();
}

void TfmCubosDis::dbCubosDetAppend()
{
    dsCuboDet.Append();
    Changed();
}

void TfmCubosDis::SetCuboDetField(const QString &field, const QVariant &value)
{
    dsCuboDet.Edit();
    dsCuboDet.SetValue(field, value);
}

void TfmCubosDis::dbCubosDetExit()
{
    if (dsCuboDet.State() == dsEdit)
        dsCuboDet.Post();
    Changed();
}

// --- saving and deleting ---

bool TfmCubosDis::Guardar()
{
    // Posts first, so the text tested below is the one that was posted.
    if (!Post_Cubos())
        return false;
    if (dbTIPO_CONN.isEmpty()) {
        state_.Ui().Information(QStringLiteral("Seleccione la Conexión para el Cubo de Información."));
        return false;
    }
    // A text the check lets through may still be one the server refuses: the
    // cube is saved only when its test run works, and a failed run says why.
    const QString consulta = dsCubo.AsString(QStringLiteral("CONSULTA"));
    // SQL Server cubes are tested through the shared SQL Server query, all others on the cube
    // connection.
    if (!TestQuery(consulta, MOTOR == QLatin1String("MS") ? TTestPlace::SqlServer : TTestPlace::Cube,
                   QStringLiteral("El cubo no se guardó.")))
        return false;
    // trTrans2 holds only read-only test runs; committing ends it along with the save.
    trTrans.Commit();
    trTrans2.Commit();
    return true;
}

void TfmCubosDis::tbGuardarClick()
{
    // Save and close; ToolButton5 saves and reloads, keeping the window open.
    if (Guardar())
        CloseDesigner();
}

void TfmCubosDis::ToolButton5Click()
{
    // Abrir reopens the datasets after the commit, showing what was stored.
    if (Guardar())
        Abrir();
}

void TfmCubosDis::ToolButton2Click()
{
    // A cube never saved has no row to delete; what was typed stays on screen.
    if (dsCubo.RecordCount() == 0) {
        state_.Ui().Information(QStringLiteral("El cubo no se ha guardado: no hay nada que eliminar."));
        return;
    }
    if (!state_.Ui().ConfirmYesNo(QStringLiteral("¿Está seguro de eliminar el Cubo?")))
        return;
    // The id is read before Delete moves the cursor off the row.
    const QVariant id = dsCubo.Value(QStringLiteral("CUBO_ID"));
    dsCubo.Delete();
    // The cube's lookup lists go with it; left behind they would be read by
    // any later cube that got the same id.
    IBQuery2.Close();
    IBQuery2.SetSQL(QStringLiteral("DELETE FROM QVX_CUBO_DET WHERE CUBO_ID = :CUBO_ID"));
    IBQuery2.Params.ByName(QStringLiteral("CUBO_ID")).Value = id;
    IBQuery2.ExecQuery();
    // The delete and the lookup rows' removal are committed together, since both ran in trTrans.
    trTrans.Commit();
    trTrans2.Commit();
    CloseDesigner();
}

// --- test runs ---

bool TfmCubosDis::TestQuery(const QString &sql, TTestPlace place, const QString &onFailure)
{
    // Three gates in order: an empty text, a text refused by ConsultaRechazada, then the run
    // itself.
    if (ConsultaVacia(sql)) {
        state_.Ui().Information(kConsultaVacia);
        return false;
    }
    // Only what a cube may hold runs, and only to read.
    if (const QString refused = ConsultaRechazada(sql); !refused.isEmpty()) {
        state_.Ui().Information(refused);
        return false;
    }
    // onFailure goes after a blank line, and only when a failure is reported.
    const QString then = onFailure.isEmpty() ? QString() : QStringLiteral("\r\r") + onFailure;
    try {
        if (place == TTestPlace::Lookups) {
            TestLookup(sql);
        } else if (place == TTestPlace::SqlServer) {
            TMSQuery &query = state_.MSQuery1;
            query.Close();
            query.SetSQL(sql);
            // Set on the shared query so that this text runs only to read.
            query.ReadOnly = true;
            query.Open();
        } else {
            IBQuery1.Close();
            IBQuery1.SetSQL(sql);
            // Its parameters null, each in the type of its letter, as a run checks the text.
            TypeParametersByLetter(IBQuery1.Params, IBQuery1.Database->DefaultCharacterSet());
            IBQuery1.ExecQuery();
            IBQuery1.Next(); // some failures show only when a row is read
            IBQuery1.Close();
        }
        return true;
    } catch (const EFbError &e) {
        state_.Ui().Error(ConsultaFallida(e.Message) + then);
        return false;
    } catch (const Exception &e) {
        // No session to run it under: said as such, not as a fault of the text.
        const QString reason = place == TTestPlace::Lookups && !session_.Database().Connected()
                                   ? QStringLiteral("La consulta no se ejecuta: ") + e.Message
                                   : ConsultaFallida(e.Message);
        state_.Ui().Error(reason + then);
        return false;
    }
}

void TfmCubosDis::TestLookup(const QString &sql)
{
    // The lookup session is opened here; if that fails, the outer catch reports it as having no
    // connection.
    TFbDatabase &database = session_.Open();
    TFbTransaction transaction(&database);
    transaction.ReadOnly = true;
    TFbQuery query(&database, &transaction);
    query.SetSQL(sql);
    query.ExecQuery();
    query.Next(); // some failures show only when a row is read
    query.Close();
    // Rolled back after the read, so nothing the lookup text touched is kept.
    transaction.Rollback();
}

void TfmCubosDis::SpeedButton2Click()
{
    // Pending edits are posted first so the tested text is the posted one; before Abrir has opened
    // the detail, nothing happens.
    if (!dsCuboDet.Active() || !Post_Cubos())
        return;
    if (TestQuery(dsCubo.AsString(QStringLiteral("CONSULTA")),
                  MOTOR == QLatin1String("MS") ? TTestPlace::SqlServer : TTestPlace::Cube))
        state_.Ui().Information(kConsultaCorrecta);
}

void TfmCubosDis::SpeedButton1Click()
{
    if (!dsCuboDet.Active() || !Post_Cubos())
        return;
    // Tests the lookup row under the grid's cursor.
    if (TestQuery(dsCuboDet.AsString(QStringLiteral("CONSULTA")), TTestPlace::Lookups))
        state_.Ui().Information(kConsultaCorrecta);
}
