// "Permisos de usuarios": the rights tree, the users' cube types and the
// database rights of a user.
#include "app/PermUsuarios.h"

#include "app/AppCipher.h"
#include "app/AppForms.h"
#include "app/AppState.h"
#include "app/LoginForm.h"
#include "app/RightsQuery.h"

#include "platform/firebird/FbConnectionError.h"

#include <QRegularExpression>

namespace {

// The rights objects as the dialog seeds them: key, name, position, parent.
const struct {
    // Parent "0" marks a top-level group; every other parent names the key of a group.
    const char *key, *name;
    int position;
    const char *parent;
} kObjetos[] = {
    {"100", "Cubos de Ventas", 1, "0"},
    {"110", "Módulo de Ventas(Artículos, Clientes)", 1, "100"},
    {"111", "Módulo de Punto de Venta(Arts, Cli)", 2, "100"},
    {"112", "Módulo de Ventas y Punto de Venta (Arts, Alm)", 3, "100"},
    {"113", "Modulo de Ventas, PDV e Invent(Arts,Cli,Movs,Util)", 4, "100"},
    {"115", "Módulo de Cuentas por Cobrar(Documentos)", 5, "100"},
    {"120", "Cubos de Compras", 1, "0"},
    {"121", "Módulo de Compras(Artículos,Proveedores)", 1, "120"},
    {"123", "Módulo de Cuentas por Pagar(Documentos)", 4, "120"},
    {"130", "Cubos de Inventarios", 1, "0"},
    {"132", "Módulo de Inventarios (Documentos)", 2, "130"},
    {"140", "Otros permisos", 1, "0"},
    {"141", "Cubos personalizados para conexión clásica", 1, "140"},
    {"142", "Catálogo Tipos de Cubos", 2, "140"},
    {"143", "Diseño de cubos para conexión clásica", 3, "140"},
    {"144", "Cubos personalizador para cat. de conexiones ", 4, "140"},
    {"145", "Catálogo Tipos de Cubos para cat. de conexiones", 5, "140"},
    {"146", "Diseño de cubos para cat. de conexiones", 6, "140"},
    {"147", "Definición de conexión principal y catálogo", 7, "140"},
    {"148", "Sincronizar Quelva en la Nube", 8, "140"},
    {"149", "Visualizar Quelva en la Nube ", 9, "140"},
};

// Wraps text as an SQL literal and doubles any single quotes inside; for example, O'X becomes
// 'O''X'.
QString sqlText(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Wraps an identifier in double quotes and doubles any quotes inside, so the exact name is used
// with its case kept.
QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Searches depth-first, checking the node before its children, and returns the first node whose
// key matches.
TPermNode *findNode(TPermNode &node, const QString &key)
{
    if (node.Key == key)
        return &node;
    for (TPermNode &child : node.Children)
        if (TPermNode *found = findNode(child, key))
            return found;
    return nullptr;
}

} // namespace

// IBQuery1 and IBQuery2 share trTrans on IBDatabase1, so Guardar commits or rolls back their
// writes together. IBQuery1Aux runs on its own transaction, and dsUsuarios reads through the login
// dialog's IBDatabase2.
TfmPermUsuarios::TfmPermUsuarios(TAppState &state, TAppForms &forms)
    : TAppForm(QStringLiteral("fmPermUsuarios"), QStringLiteral("Permisos de usuarios")), state_(state), forms_(forms),
      trTrans(&state.IBDatabase1), trTransAux(&state.IBDatabase1), trUsuarios(&forms.fmConfigConexion().IBDatabase2),
      IBQuery1(&state.IBDatabase1, &trTrans), IBQuery2(&state.IBDatabase1, &trTrans),
      IBQuery1Aux(&state.IBDatabase1, &trTransAux), dsUsuarios(&forms.fmConfigConexion().IBDatabase2, &trUsuarios)
{
}

// --- showing and closing ---

void TfmPermUsuarios::FormShow()
{
    // The system connection must be open before AbrirUsuarios, which leaves the user list empty if
    // it is not connected.
    OpenSystemConnection();
    if (!trTrans.Active())
        trTrans.StartTransaction();
    // Seeding comes before ConstruirArbol, which reads the rights objects back from the table.
    SembrarPermisos();
    AbrirUsuarios();
    // AbrirTipos and ConstruirArbol index Usuarios by UsuarioActual, so it is reset before they
    // run.
    UsuarioActual = 0;
    GroupBox1 = QStringLiteral("Permisos: ") + (Usuarios.empty() ? QString() : Usuarios[0].Nombre);
    AbrirTipos();
    ConstruirArbol();
    ProgressVisible = false;
    Changed();
}

// The users come from the ERP's system database through the login dialog's
// connection: the last login's for an ERP company, the main connection's
// server and folder for the catalogue.
void TfmPermUsuarios::OpenSystemConnection()
{
    TfmConfigConexion &login = forms_.fmConfigConexion();
    TFbDatabase &system = login.IBDatabase2;
    if (TIPO_CONN == QLatin1String("CAT")) {
        QString servidor, datos, user, password;
        try {
            const QString key = QStringLiteral("\\SOFTWARE\\Quelva\\");
            auto value = [&](const char *name) {
                return state_.ConfigStore.GetRegistryText(key, QString::fromLatin1(name));
            };
            servidor = value("FB_SERVIDOR");
            datos = value("FB_DATOS");
            user = value("FB_USER");
            // The stored password is deciphered before it is used as a login parameter.
            password = DescifrarTexto(value("FB_PASS"));
        } catch (const Exception &) {
            state_.Ui().Information(QStringLiteral("Para utilizar esta función tiene que \"Asignar una Conexión "
                                                   "Principal\", esta opción la encontrará en el Menú Herramientas. "));
            return;
        }
        // The database is closed before its name and login change, since those are then applied by
        // the Open below.
        if (system.Connected())
            system.Close();
        // Without a server the folder is opened by the embedded engine.
        system.DatabaseName = (servidor.isEmpty() ? QString() : servidor + QLatin1Char(':')) + datos
                              + QStringLiteral("/System/Config.fdb");
        system.SetLoginParams(user, password);
    } else if (system.Connected()) {
        return;
    }
    try {
        system.Open();
    } catch (const EFbError &e) {
        state_.Ui().Error(FbConnectionErrorText(e.Message));
    }
}

void TfmPermUsuarios::FormClose()
{
    TFbDatabase &system = forms_.fmConfigConexion().IBDatabase2;
    for (TFbQuery *q : {&IBQuery1, &IBQuery2, &IBQuery1Aux, &dsUsuarios}) {
        q->Close();
        q->SetSQL(q->SQL());
    }
    // Anything not committed by Guardar or AplicarDerechosClick is discarded here.
    trUsuarios.Rollback();
    trTrans.Rollback();
    trTransAux.Rollback();
    if (system.Connected())
        system.Close();
}

// Closes the query first, so a query left open by an earlier read can be reused.
void TfmPermUsuarios::Exec(TFbQuery &query, const QString &sql)
{
    query.Close();
    query.SetSQL(sql);
    query.ExecQuery();
}

// --- the rights objects ---

void TfmPermUsuarios::SembrarPermisos()
{
    // Counts how many of the 21 seeded keys are present.
    Exec(IBQuery1, QStringLiteral("SELECT COUNT(CLAVE_OBJETO) AS NREGS FROM QVX_PERMISOS_USUARIOS\r\n"
                                  "WHERE CLAVE_OBJETO IN('100','110','111','112','113',\r\n"
                                  "'115','120','121','123','130','132','140',\r\n"
                                  "'141','142','143','144','145','146','147','148','149')"));
    const qint64 present = IBQuery1.Next() ? IBQuery1.FieldByName(QStringLiteral("NREGS")).toLongLong() : 0;
    IBQuery1.Close();
    // Only exactly 21 rows skip the seeding. Any other count, including one raised by duplicates,
    // wipes the table and inserts every object again.
    if (present == 21)
        return;
    Exec(IBQuery1, QStringLiteral("DELETE FROM QVX_PERMISOS_USUARIOS"));
    for (const auto &o : kObjetos) {
        // Group rows are stored as having children and not authorisable; item rows get the
        // opposite.
        const bool group = QLatin1String(o.parent) == QLatin1String("0");
        Exec(IBQuery1, QStringLiteral("INSERT INTO QVX_PERMISOS_USUARIOS (CLAVE_OBJETO, NOMBRE, POSICION, TIENE_HIJOS, "
                                      "AUTORIZABLE, CLAVE_PADRE) VALUES ('%1', %2, %3, '%4', '%5', '%6')")
                           .arg(QString::fromLatin1(o.key), sqlText(QString::fromUtf8(o.name)))
                           .arg(o.position)
                           .arg(group ? 'S' : 'N')
                           .arg(group ? 'N' : 'S')
                           .arg(QString::fromLatin1(o.parent)));
    }
    // CommitRetaining keeps trTrans open, so the queries that follow in FormShow can still use it.
    if (trTrans.Active())
        trTrans.CommitRetaining();
}

void TfmPermUsuarios::AbrirUsuarios()
{
    Usuarios.clear();
    if (!forms_.fmConfigConexion().IBDatabase2.Connected())
        return;
    if (!trUsuarios.Active())
        trUsuarios.StartTransaction();
    Exec(dsUsuarios, QStringLiteral("SELECT A.USUARIO_ID,A.NOMBRE FROM USUARIOS A\r\nORDER BY A.NOMBRE"));
    while (dsUsuarios.Next())
        Usuarios.push_back({qint32(dsUsuarios.FieldByName(QStringLiteral("USUARIO_ID")).toInt()),
                            dsUsuarios.FieldByName(QStringLiteral("NOMBRE")).toString()});
    dsUsuarios.Close();
}

// IBQuery2 is closed after the count, so it is free for the writes in AplicarArbol.
qint32 TfmPermUsuarios::ContarDerechos(qint32 usuario, const QString &clave)
{
    const qint32 n = CountUserRights(IBQuery2, usuario, clave);
    IBQuery2.Close();
    return n;
}

// --- the tree ---

TPermNode *TfmPermUsuarios::Node(const QString &key)
{
    return findNode(Raiz, key);
}

// Rebuilds the tree for the current user: the groups come from rows with parent "0", and each item
// is ticked when the user has at least one rights row.
void TfmPermUsuarios::ConstruirArbol()
{
    // The root is reset first, so a call with no users leaves an empty tree rather than the
    // previous user's.
    Raiz = {QStringLiteral("Permisos"), QStringLiteral("0"), false, {}};
    if (Usuarios.empty())
        return;
    // Precondition: UsuarioActual indexes Usuarios.
    const qint32 usuario = Usuarios[size_t(UsuarioActual)].Id;
    struct Row {
        QString key, name, parent;
    };
    std::vector<Row> rows;
    Exec(IBQuery1, QStringLiteral("SELECT CLAVE_OBJETO,NOMBRE,POSICION,TIENE_HIJOS,AUTORIZABLE,CLAVE_PADRE\r\n"
                                  "FROM QVX_PERMISOS_USUARIOS\r\nORDER BY CLAVE_OBJETO,POSICION"));
    while (IBQuery1.Next())
        rows.push_back({IBQuery1.FieldByName(QStringLiteral("CLAVE_OBJETO")).toString().trimmed(),
                        IBQuery1.FieldByName(QStringLiteral("NOMBRE")).toString(),
                        IBQuery1.FieldByName(QStringLiteral("CLAVE_PADRE")).toString().trimmed()});
    IBQuery1.Close();
    for (const Row &r : rows) {
        if (r.parent == QLatin1String("0")) {
            // Group nodes are always left unticked; only their items carry a rights state.
            Raiz.Children.push_back({r.name, r.key, false, {}});
            continue;
        }
        // The first node after the root whose key is the parent's; a row
        // without one is left out.
        TPermNode *parent = nullptr;
        for (TPermNode &child : Raiz.Children)
            if ((parent = findNode(child, r.parent)))
                break;
        if (parent)
            parent->Children.push_back({r.name, r.key, ContarDerechos(usuario, r.key) > 0, {}});
    }
}

// An out-of-range row is ignored. A valid row switches the user and reloads both the user's types
// and the tree.
void TfmPermUsuarios::SeleccionarUsuario(int row)
{
    if (row < 0 || size_t(row) >= Usuarios.size())
        return;
    UsuarioActual = row;
    const QString &nombre = Usuarios[size_t(row)].Nombre;
    GroupBox1 = QStringLiteral("Permisos de usuario: ") + nombre;
    GroupBox2 = QStringLiteral("Tipos de cubos permitidos para: ") + nombre;
    AbrirTipos();
    ConstruirArbol();
    Changed();
}

// Each ticked node gets one row for the user, each unticked one loses all of them.
void TfmPermUsuarios::AplicarArbol()
{
    // Precondition: Usuarios is not empty, which Guardar checks before calling.
    const qint32 usuario = Usuarios[size_t(UsuarioActual)].Id;
    for (const TPermNode &group : Raiz.Children) {
        // Only two levels are walked, the groups and their direct items, matching the tree that
        // ConstruirArbol builds.
        for (const TPermNode &node : group.Children) {
            IBQuery1.Close();
            // The object key is looked up by the item's name together with its group's name. An
            // item with no such row is skipped.
            IBQuery1.SetSQL(QStringLiteral("SELECT A.CLAVE_OBJETO FROM QVX_PERMISOS_USUARIOS A\r\n"
                                           "WHERE A.NOMBRE =:NOMHIJO AND\r\n"
                                           "A.CLAVE_PADRE IN(SELECT B.CLAVE_OBJETO FROM QVX_PERMISOS_USUARIOS B WHERE "
                                           "B.NOMBRE =:NOMPADRE)"));
            IBQuery1.Params.ByName(QStringLiteral("NOMHIJO")).SetAsString(node.Name);
            IBQuery1.Params.ByName(QStringLiteral("NOMPADRE")).SetAsString(group.Name);
            IBQuery1.ExecQuery();
            if (!IBQuery1.Next())
                continue;
            const QString clave = IBQuery1.FieldByName(QStringLiteral("CLAVE_OBJETO")).toString().trimmed();
            IBQuery1.Close();
            const qint32 rows = ContarDerechos(usuario, clave);
            // Only differences are written. For example, a ticked item with 0 rows gets an INSERT,
            // and an unticked item with 2 rows gets a DELETE that removes both.
            if (node.Checked == (rows > 0))
                continue;
            IBQuery2.Close();
            IBQuery2.SetSQL(node.Checked ? QStringLiteral("INSERT INTO QVX_DERECHOS_USUARIOS (USUARIO_ID,CLAVE_OBJETO)\r\n"
                                                          "VALUES(:USUARIOID,:CLVOBJ)")
                                         : QStringLiteral("DELETE FROM QVX_DERECHOS_USUARIOS\r\n"
                                                          "WHERE USUARIO_ID =:USUARIOID AND CLAVE_OBJETO =:CLVOBJ"));
            IBQuery2.Params.ByName(QStringLiteral("USUARIOID")).SetAsInteger(usuario);
            IBQuery2.Params.ByName(QStringLiteral("CLVOBJ")).SetAsString(clave);
            IBQuery2.ExecQuery();
        }
    }
}

// --- the user's cube types ---

void TfmPermUsuarios::AbrirTipos()
{
    // TiposCubos lists the name of every cube type. TiposPermitidos holds the current user's rows,
    // with their row id, type id and type name.
    TiposCubos.clear();
    TiposPermitidos.clear();
    Exec(IBQuery1, QStringLiteral("SELECT *\r\nFROM QVX_TIPOS_CUBOS\r\nORDER BY NOMBRE"));
    while (IBQuery1.Next())
        TiposCubos << IBQuery1.FieldByName(QStringLiteral("NOMBRE")).toString();
    IBQuery1.Close();
    // With no users, only the list of all types is filled.
    if (Usuarios.empty())
        return;
    IBQuery1.SetSQL(QStringLiteral("SELECT A.*, B.NOMBRE TIPO_CUBO\r\nFROM QVX_PERMISOS_USUARIOS_TC A\r\n"
                                   "LEFT JOIN QVX_TIPOS_CUBOS B ON (A.TIPO_CUBO_ID = B.TIPO_CUBO_ID)\r\n"
                                   "WHERE USUARIO_ID = :USUARIO_ID"));
    IBQuery1.Params.ByName(QStringLiteral("USUARIO_ID")).SetAsInteger(Usuarios[size_t(UsuarioActual)].Id);
    IBQuery1.ExecQuery();
    while (IBQuery1.Next())
        TiposPermitidos.push_back({qint32(IBQuery1.FieldByName(QStringLiteral("PERMISO_USU_TC_ID")).toInt()),
                                   qint32(IBQuery1.FieldByName(QStringLiteral("TIPO_CUBO_ID")).toInt()),
                                   IBQuery1.FieldByName(QStringLiteral("TIPO_CUBO")).toString()});
    IBQuery1.Close();
}

// Returns false when there are no users, when the name matches no type, or when the user already
// has that type.
bool TfmPermUsuarios::AgregarTipo(const QString &nombre)
{
    if (Usuarios.empty())
        return false;
    const qint32 usuario = Usuarios[size_t(UsuarioActual)].Id;
    IBQuery1.Close();
    IBQuery1.SetSQL(QStringLiteral("SELECT TIPO_CUBO_ID FROM QVX_TIPOS_CUBOS WHERE NOMBRE = :NOMBRE"));
    IBQuery1.Params.ByName(QStringLiteral("NOMBRE")).SetAsString(nombre);
    IBQuery1.ExecQuery();
    if (!IBQuery1.Next())
        return false;
    const qint32 tipo = qint32(IBQuery1.FieldByName(QStringLiteral("TIPO_CUBO_ID")).toInt());
    // The new row's id is drawn from GEN_CATALOGO_ID before the insert.
    Exec(IBQuery1, QStringLiteral("EXECUTE PROCEDURE GEN_CATALOGO_ID"));
    const qint32 id = qint32(IBQuery1.FieldByName(QStringLiteral("CATALOGO_ID")).toInt());
    IBQuery1.Close();
    IBQuery1.SetSQL(QStringLiteral("SELECT PERMISO_USU_TC_ID FROM QVX_PERMISOS_USUARIOS_TC WHERE USUARIO_ID = "
                                   ":USUARIO_ID AND TIPO_CUBO_ID = :TIPO_CUBO_ID"));
    IBQuery1.Params.ByName(QStringLiteral("USUARIO_ID")).SetAsInteger(usuario);
    IBQuery1.Params.ByName(QStringLiteral("TIPO_CUBO_ID")).SetAsInteger(tipo);
    IBQuery1.ExecQuery();
    // The type counts as already granted when a row exists with a positive id.
    const bool repeated = IBQuery1.Next() && IBQuery1.FieldByName(QStringLiteral("PERMISO_USU_TC_ID")).toInt() > 0;
    IBQuery1.Close();
    if (repeated) {
        state_.Ui().Information(QStringLiteral("El tipo de cubo ya se encuentra registrado."));
        return false;
    }
    IBQuery1.SetSQL(QStringLiteral("INSERT INTO QVX_PERMISOS_USUARIOS_TC (PERMISO_USU_TC_ID, USUARIO_ID, TIPO_CUBO_ID) "
                                   "VALUES (:ID, :USUARIO_ID, :TIPO_CUBO_ID)"));
    IBQuery1.Params.ByName(QStringLiteral("ID")).SetAsInteger(id);
    IBQuery1.Params.ByName(QStringLiteral("USUARIO_ID")).SetAsInteger(usuario);
    IBQuery1.Params.ByName(QStringLiteral("TIPO_CUBO_ID")).SetAsInteger(tipo);
    IBQuery1.ExecQuery();
    // The local list is appended to, not reread, so it keeps the name that was passed in.
    TiposPermitidos.push_back({id, tipo, nombre});
    Changed();
    return true;
}

// An out-of-range row is ignored. The row is deleted by its own id and removed at the same
// position, which keeps the list aligned with the view's rows.
void TfmPermUsuarios::EliminarTipo(int row)
{
    if (row < 0 || size_t(row) >= TiposPermitidos.size())
        return;
    IBQuery1.Close();
    IBQuery1.SetSQL(QStringLiteral("DELETE FROM QVX_PERMISOS_USUARIOS_TC WHERE PERMISO_USU_TC_ID = :ID"));
    IBQuery1.Params.ByName(QStringLiteral("ID")).SetAsInteger(TiposPermitidos[size_t(row)].Id);
    IBQuery1.ExecQuery();
    TiposPermitidos.erase(TiposPermitidos.begin() + row);
    Changed();
}

// --- buttons ---

bool TfmPermUsuarios::Guardar()
{
    // The name is read before the try block, so both messages can show it, or an empty name when
    // there are no users.
    const QString nombre = Usuarios.empty() ? QString() : Usuarios[size_t(UsuarioActual)].Nombre;
    try {
        if (!Usuarios.empty())
            AplicarArbol();
        // Commit ends trTrans, so the tree changes and any type changes made through IBQuery1 are
        // saved together.
        trTrans.Commit();
        state_.Ui().Information(QStringLiteral("Los permisos del usuario: ") + nombre +
                                QStringLiteral(" han sido guardados correctamente."));
        return true;
    } catch (const Exception &) {
        // On failure, all uncommitted work on trTrans is rolled back, including the type changes.
        trTrans.Rollback();
        state_.Ui().Information(QStringLiteral("Ocurrió un error al guardar los permisos del usuario: ") + nombre +
                                QStringLiteral(" cierre la aplicación e intentelo nuevamente."));
        return false;
    }
}

void TfmPermUsuarios::GuardarClick()
{
    Guardar();
    // The form closes whether or not the save succeeded.
    Close();
}

void TfmPermUsuarios::GuardarYContinuarClick()
{
    if (!Guardar())
        return;
    // Guardar's Commit ended trTrans, so a new transaction is started before the types are reread.
    trTrans.StartTransaction();
    AbrirTipos();
    Changed();
}

void TfmPermUsuarios::SalirClick()
{
    // Discards the type changes and anything else still uncommitted on trTrans.
    trTrans.Rollback();
    Close();
}

void TfmPermUsuarios::AplicarDerechosClick()
{
    // Pending type changes are committed, and the transaction stays open for the rereads below.
    if (trTrans.Active())
        trTrans.CommitRetaining();
    if (!Usuarios.empty())
        OtorgarDerechos(Usuarios[size_t(UsuarioActual)].Nombre);
    AbrirUsuarios();
    // After the user list is reread, the selection goes back to the first user.
    UsuarioActual = 0;
    GroupBox1 = QStringLiteral("Permisos: ") + (Usuarios.empty() ? QString() : Usuarios[0].Nombre);
    ConstruirArbol();
    ProgressVisible = false;
    Changed();
}

// Read and write rights on every table and view and the right to run every
// procedure, for one user. The name goes into the statements, so it must be
// a plain ERP user name; names are quoted, system objects and packaged
// procedures are left alone, nothing is granted with the grant option, and
// the user gets the ERP role the program logs in with.
void TfmPermUsuarios::OtorgarDerechos(const QString &usuario)
{
    // Accepts 1 to 31 characters: an uppercase letter followed by uppercase letters, digits, "_"
    // or "$". For example, "VENTAS1" passes and "ventas" fails.
    static const QRegularExpression plainName(QStringLiteral("^[A-Z][A-Z0-9_$]{0,30}$"));
    if (!plainName.match(usuario).hasMatch()) {
        state_.Ui().Error(QStringLiteral("El nombre de usuario no es válido para otorgar derechos: ") + usuario);
        return;
    }
    // Reads the first column of each row, trimmed, because the system tables pad their names.
    auto names = [this](const QString &sql) {
        QStringList out;
        Exec(IBQuery1Aux, sql);
        while (IBQuery1Aux.Next())
            out << IBQuery1Aux.Value(0).toString().trimmed();
        IBQuery1Aux.Close();
        return out;
    };
    if (!trTransAux.Active())
        trTransAux.StartTransaction();
    ProgressVisible = true;
    // RDB$RELATIONS holds both tables and views, so views get the same grants; a null system flag
    // counts as a user object.
    const QStringList tables = names(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE "
                                                    "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$RELATION_NAME"));
    const QStringList procedures = names(QStringLiteral(
        "SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND "
        "RDB$PACKAGE_NAME IS NULL ORDER BY RDB$PROCEDURE_NAME"));
    for (const auto &[list, grant] : {std::pair{&tables, QStringLiteral("GRANT DELETE, INSERT, SELECT, UPDATE, "
                                                                         "REFERENCES ON %1 TO %2")},
                                      std::pair{&procedures, QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO %2")}}) {
        // The progress is reset for each pass. For example, 40 tables run from 0 to 40, then the
        // count starts again for the procedures.
        ProgressMax = int(list->size());
        ProgressPos = 0;
        for (const QString &name : *list) {
            Exec(IBQuery1Aux, grant.arg(quoted(name), quoted(usuario)));
            ++ProgressPos;
            // Changed after each grant lets the view show the progress while the loop runs.
            Changed();
        }
    }
    Exec(IBQuery1Aux, QStringLiteral("GRANT USUARIO_MICROSIP TO ") + quoted(usuario));
    // The grants, including the role grant, are committed on trTransAux, apart from the form's
    // other transaction.
    if (trTransAux.Active())
        trTransAux.Commit();
    ProgressVisible = false;
}
