#include "custom/CubosPer.h"

#include "custom/CubosDis.h"
#include "custom/CustomSql.h"
#include "custom/ParameterTypes.h"
#include "custom/Parametros.h"

#include "app/AppState.h"
#include "app/CubeService.h"

const QString kEsquemasPersonalizados = QStringLiteral("/EsquemasPersonalizados/");

TfmCubosPer::TfmCubosPer(TAppState &state, TCubeService &cubes)
    : TAppForm(QStringLiteral("fmCubosPer"), QStringLiteral("Cubos Personalizados")), trTrans(&state.IBDatabase1),
      trConsulta(&state.IBDatabase2), dsCubos(&state.IBDatabase1, &trTrans), IBQuery1(&state.IBDatabase1, &trTrans),
      state_(state), cubes_(cubes)
{
    trConsulta.ReadOnly = true;
    dsCubos.SetSelectSQL(QStringLiteral(
        "SELECT A.* FROM QVX_CUBOS A\r\n"
        "WHERE (A.TIPO_CUBO_ID IN (SELECT P.TIPO_CUBO_ID FROM QVX_PERMISOS_USUARIOS_TC P WHERE P.USUARIO_ID = :USUARIO_ID)\r\n"
        "   OR :USUARIO_ID = 0)\r\n"
        "  AND A.TIPO_CONN = :TIPO_CONN\r\n"
        "ORDER BY A.CLAVE"));
}

TfmCubosPer::~TfmCubosPer()
{
    // The main window's query outlives this transaction: it goes back to its own.
    if (state_.dsDataset.Transaction() == &trConsulta) {
        state_.dsDataset.Close();
        state_.dsDataset.SetTransaction(&state_.trTrans2);
    }
}

TfmCubosPerDet::TfmCubosPerDet()
    : TAppForm(QStringLiteral("fmCubosPerDet"), QStringLiteral("Cubos Personalizados Detalle"))
{
}

// --- showing ---

void TfmCubosPer::FormShow()
{
    if (!state_.IBDatabase1.Connected()) {
        Close();
        return;
    }
    // A catalogue command leaves the engine as the catalogue's picker chose it.
    if (TIPO_CONN == QLatin1String("CAT"))
        MOTOR = state_.CatalogueLogin.MOTOR;
    if (!trTrans.Active())
        trTrans.StartTransaction();
    OpenList();
}

void TfmCubosPer::OpenList()
{
    dsCubos.Close();
    dsCubos.Params().ByName(QStringLiteral("USUARIO_ID")).SetAsInteger(state_.G_UsuarioId);
    dsCubos.Params().ByName(QStringLiteral("TIPO_CONN")).SetAsString(TIPO_CONN);
    Label1 = QStringLiteral("Cubos para: ") + (TIPO_CONN == QLatin1String("MSP")
                                                   ? QStringLiteral("Conexión Clásica de Microsip ")
                                                   : QStringLiteral("Conexión vía Catálogo de Conexiones "));
    dsCubos.Open();
    Changed();
}

void TfmCubosPer::FormClose()
{
    dsCubos.Close();
    IBQuery1.Close();
    trTrans.Rollback(); // the list writes nothing
}

qint32 TfmCubosPer::CurrentCuboId() const
{
    return dsCubos.Active() ? dsCubos.AsInteger(QStringLiteral("CUBO_ID")) : 0;
}

void TfmCubosPer::dbCubosDblClick()
{
    if (!fmCubosPerDet)
        return;
    fmCubosPerDet->Memo1 = dsCubos.Active() ? dsCubos.AsString(QStringLiteral("CONSULTA")) : QString();
    fmCubosPerDet->ShowModal(state_.Ui());
}

// --- the designer ---

void TfmCubosPer::tbNuevoClick()
{
    ShowDesigner(0);
}

void TfmCubosPer::tbModificarClick()
{
    const qint32 id = CurrentCuboId();
    if (id > 0)
        ShowDesigner(id);
}

void TfmCubosPer::ShowDesigner(qint32 cuboId)
{
    if (!fmCubosDis)
        return;
    fmCubosDis->MOTOR = MOTOR;
    fmCubosDis->TIPO_CONN = TIPO_CONN;
    fmCubosDis->CUBO_ID = cuboId;
    fmCubosDis->ToolButton1Visible = MOTOR == QLatin1String("FB");
    fmCubosDis->ShowModal(state_.Ui());
    OpenList();
}

// --- running a cube ---

void TfmCubosPer::tbAbrirClick()
{
    if (CurrentCuboId() <= 0) {
        state_.Ui().Information(QStringLiteral("Seleccione un Cubo Personalizado antes de continuar."));
        return;
    }
    const QString nombre = dsCubos.AsString(QStringLiteral("NOMBRE"));
    const QString consulta = dsCubos.AsString(QStringLiteral("CONSULTA"));
    // Stored behind the designer's back, or before it checked as it does now.
    // An empty text is told as such below, once the cube is closed.
    const bool empty = ConsultaVacia(consulta);
    if (const QString refused = empty ? QString() : ConsultaRechazada(consulta); !refused.isEmpty()) {
        state_.Ui().Information(refused);
        return;
    }
    CloseCube();
    if (empty) {
        state_.Ui().Information(kConsultaVacia);
        return;
    }
    if (MOTOR.isEmpty() || MOTOR == QLatin1String("FB"))
        RunFirebird(nombre, consulta);
    else
        RunSqlServer(nombre, consulta);
}

void TfmCubosPer::CloseCube()
{
    state_.tvCube1.SetActive(false);
    state_.tvCube1.Close();
    state_.dsDataset.Close();
    state_.dsoConsulta.DeleteFields();
    state_.MSQuery1.Close();
}

void TfmCubosPer::RunFirebird(const QString &nombre, const QString &consulta)
{
    state_.tvxDBDataSet1.SetDataSet(&state_.dsDataset);
    // A fresh read-only transaction for each run; the modules' queries go
    // back to the cube connection's own transaction (TCubeService::LoadQueryCube).
    trConsulta.Rollback();
    trConsulta.StartTransaction();
    state_.dsDataset.SetTransaction(&trConsulta);
    state_.dsDataset.SetSelectSQL(consulta);
    // Checked as it runs: each parameter in the type of its letter.
    TypeParametersByLetter(state_.dsDataset.Params(), state_.IBDatabase2.DefaultCharacterSet());
    state_.dsDataset.Prepare(); // a text the server refuses reaches the error box here
    if (!state_.dsDataset.Prepared())
        return;
    // The text check reads the text as this program does; the server says
    // what kind of statement it really is.
    if (!state_.dsDataset.Query().IsSelect()) {
        state_.Ui().Information(kSoloConsultas);
        return;
    }
    // An empty engine runs here as Firebird, so the dialog fills dsDataset too.
    if (!AskParameters(nombre, consulta, QStringLiteral("FB")))
        return;
    try {
        state_.dsDataset.Open();
    } catch (const EFbError &e) {
        // A value typed that the query cannot take is told in Spanish, naming its line.
        const QString refused = fmParametros->RefusedValues(e);
        if (refused.isEmpty())
            throw;
        state_.Ui().Error(refused);
        return;
    }
    OpenCube(nombre);
}

void TfmCubosPer::RunSqlServer(const QString &nombre, const QString &consulta)
{
    state_.MSQuery1.SetSQL(consulta);
    state_.MSQuery1.ReadOnly = true;
    if (!AskParameters(nombre, consulta, MOTOR))
        return;
    state_.MSQuery1.Open();
    // Only while this cube is loaded: the next query cube binds dsDataset again.
    state_.tvxDBDataSet1.SetDataSet(&state_.MSQuery1);
    OpenCube(nombre);
}

bool TfmCubosPer::AskParameters(const QString &nombre, const QString &consulta, const QString &motor)
{
    if (!fmParametros)
        return false;
    fmParametros->Label2 = nombre;
    fmParametros->Memo1 = MemoLines(consulta);
    fmParametros->MOTOR = motor;
    fmParametros->ShowModal(state_.Ui());
    return fmParametros->EJECUTAR;
}

void TfmCubosPer::OpenCube(const QString &nombre)
{
    state_.CUBO = nombre;
    state_.tvCube1.Close();
    state_.tvCube1.SetCubeSource(tvcs_DataSource);
    state_.tvCube1.SetDataSource(&state_.dsoConsulta);
    state_.tvCube1.Open();
    cubes_.CargaEsquema(kEsquemasPersonalizados);
    ModalResult = mrOk;
}
