#include "custom/CubosPer.h"

#include "custom/CubosDis.h"
#include "custom/CustomSql.h"
#include "custom/Parametros.h"

#include "app/Form1.h"

const QString kEsquemasPersonalizados = QStringLiteral("/EsquemasPersonalizados/");

TfmCubosPer::TfmCubosPer(TForm1 &form1)
    : TAppForm(QStringLiteral("fmCubosPer"), QStringLiteral("Cubos Personalizados")), trTrans(&form1.IBDatabase1),
      trConsulta(&form1.IBDatabase2), dsCubos(&form1.IBDatabase1, &trTrans), IBQuery1(&form1.IBDatabase1, &trTrans),
      form1_(form1)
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
    if (form1_.dsDataset.Transaction() == &trConsulta) {
        form1_.dsDataset.Close();
        form1_.dsDataset.SetTransaction(&form1_.trTrans2);
    }
}

TfmCubosPerDet::TfmCubosPerDet()
    : TAppForm(QStringLiteral("fmCubosPerDet"), QStringLiteral("Cubos Personalizados Detalle"))
{
}

// --- showing ---

void TfmCubosPer::FormShow()
{
    if (!form1_.IBDatabase1.Connected()) {
        Close();
        return;
    }
    // A catalogue command leaves the engine as the catalogue's picker chose it.
    if (TIPO_CONN == QLatin1String("CAT"))
        MOTOR = form1_.CatalogueLogin.MOTOR;
    if (!trTrans.Active())
        trTrans.StartTransaction();
    OpenList();
}

void TfmCubosPer::OpenList()
{
    dsCubos.Close();
    dsCubos.Params().ByName(QStringLiteral("USUARIO_ID")).SetAsInteger(form1_.G_UsuarioId);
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
    fmCubosPerDet->ShowModal(form1_.Ui());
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
    fmCubosDis->ShowModal(form1_.Ui());
    OpenList();
}

// --- running a cube ---

void TfmCubosPer::tbAbrirClick()
{
    if (CurrentCuboId() <= 0) {
        form1_.Ui().Information(QStringLiteral("Seleccione un Cubo Personalizado antes de continuar."));
        return;
    }
    const QString nombre = dsCubos.AsString(QStringLiteral("NOMBRE"));
    const QString consulta = dsCubos.AsString(QStringLiteral("CONSULTA"));
    // Stored behind the designer's back, or before it checked as it does now.
    if (!ConsultaPermitida(consulta)) {
        form1_.Ui().Information(kSoloConsultas);
        return;
    }
    CloseCube();
    if (consulta.isEmpty()) {
        form1_.Ui().Information(QStringLiteral("Su consulta está vacía. No es posible continuar."));
        return;
    }
    if (MOTOR.isEmpty() || MOTOR == QLatin1String("FB"))
        RunFirebird(nombre, consulta);
    else
        RunSqlServer(nombre, consulta);
}

void TfmCubosPer::CloseCube()
{
    form1_.tvCube1.SetActive(false);
    form1_.tvCube1.Close();
    form1_.dsDataset.Close();
    form1_.dsoConsulta.DeleteFields();
    form1_.MSQuery1.Close();
}

void TfmCubosPer::RunFirebird(const QString &nombre, const QString &consulta)
{
    form1_.tvxDBDataSet1.SetDataSet(&form1_.dsDataset);
    // A fresh read-only transaction for each run; the modules' queries go
    // back to the cube connection's own transaction (TForm1::LoadQueryCube).
    trConsulta.Rollback();
    trConsulta.StartTransaction();
    form1_.dsDataset.SetTransaction(&trConsulta);
    form1_.dsDataset.SetSelectSQL(consulta);
    form1_.dsDataset.Prepare(); // a text the server refuses reaches the error box here
    if (!form1_.dsDataset.Prepared())
        return;
    // The text check reads the text as this program does; the server says
    // what kind of statement it really is.
    if (!form1_.dsDataset.Query().IsSelect()) {
        form1_.Ui().Information(kSoloConsultas);
        return;
    }
    // An empty engine runs here as Firebird, so the dialog fills dsDataset too.
    if (!AskParameters(nombre, consulta, QStringLiteral("FB")))
        return;
    form1_.dsDataset.Open();
    OpenCube(nombre);
}

void TfmCubosPer::RunSqlServer(const QString &nombre, const QString &consulta)
{
    form1_.MSQuery1.SetSQL(consulta);
    form1_.MSQuery1.ReadOnly = true;
    if (!AskParameters(nombre, consulta, MOTOR))
        return;
    form1_.MSQuery1.Open();
    // Only while this cube is loaded: the next query cube binds dsDataset again.
    form1_.tvxDBDataSet1.SetDataSet(&form1_.MSQuery1);
    OpenCube(nombre);
}

bool TfmCubosPer::AskParameters(const QString &nombre, const QString &consulta, const QString &motor)
{
    if (!fmParametros)
        return false;
    fmParametros->Label2 = nombre;
    fmParametros->Memo1 = MemoLines(consulta);
    fmParametros->MOTOR = motor;
    fmParametros->ShowModal(form1_.Ui());
    return fmParametros->EJECUTAR;
}

void TfmCubosPer::OpenCube(const QString &nombre)
{
    form1_.CUBO = nombre;
    form1_.tvCube1.Close();
    form1_.tvCube1.SetCubeSource(tvcs_DataSource);
    form1_.tvCube1.SetDataSource(&form1_.dsoConsulta);
    form1_.tvCube1.Open();
    form1_.CargaEsquema(kEsquemasPersonalizados);
    ModalResult = mrOk;
}
