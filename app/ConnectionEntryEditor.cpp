#include "app/ConnectionEntryEditor.h"

#include "app/AppForms.h"
#include "app/AppState.h"
#include "app/LoginForm.h"

#include "platform/rtl/Variant.h"

#include <QDir>

#include <algorithm>

namespace {

const QString kEntryKey = QStringLiteral("\\Software\\Microsip\\Conexiones\\");
const QString kTipo = QStringLiteral("Tipo de acceso");
const QString kProtocolo = QStringLiteral("Protocolo");
const QString kCarpeta = QStringLiteral("Directorio de datos");
const QString kServidor = QStringLiteral("Nombre del servidor");

} // namespace

TfmConexion::TfmConexion(TAppState &state, TAppForms &forms)
    : TAppForm(QStringLiteral("fmConexion")), state_(state), forms_(forms)
{
}

const QStringList &TfmConexion::TiposConexion()
{
    static const QStringList items = {QStringLiteral("Local"), QStringLiteral("Remota")};
    return items;
}

const QStringList &TfmConexion::Protocolos()
{
    static const QStringList items = {QStringLiteral("TCP/IP"), QStringLiteral("NetBeui"), QStringLiteral("SPX")};
    return items;
}

QString TfmConexion::DefaultDataFolder()
{
    // The ERP's own default folder has no meaning on this system; the user's
    // home holds the data folder instead.
    return QDir::homePath() + QStringLiteral("/Microsip datos/");
}

void TfmConexion::FormShow()
{
    if (Modo != QLatin1String("A")) {
        cbTipoConexion = 0;
        EditNombre = QStringLiteral("Local");
        EditServidor.clear();
        cbProtocolo = 0;
        EditCarpetaDatos = DefaultDataFolder();
        EditNombreEnabled = true;
        EditServidorEnabled = false;
        cbProtocoloEnabled = true;
        ActiveControl = QStringLiteral("cbTipoConexion");
        Changed();
        return;
    }
    EditNombreEnabled = false;
    Changed();
    const QString key = kEntryKey + NombreConexion;
    const TConfigStore &store = state_.ConfigStore;
    // An entry that the file lacks (the ERP made it in the registry alone),
    // or holds with a type or protocol outside its list, cannot be opened:
    // the fields would show another entry's values, which Aceptar would save.
    qint32 tipo = 0, protocolo = 0;
    if (!ReadChoice(kTipo, {0, 1}, tipo) || !ReadChoice(kProtocolo, {0, 1, 2}, protocolo)) {
        ModalResult = mrCancel;
        return;
    }
    cbTipoConexion = tipo == 1 ? 0 : 1;
    EditNombre = NombreConexion;
    EditServidor = tipo == 1 ? QString() : store.GetRegistryText(key, kServidor); // a server "0012" stays so
    cbProtocolo = protocolo;
    EditServidorEnabled = tipo == 0;
    cbProtocoloEnabled = true;
    EditCarpetaDatos = store.GetRegistryText(key, kCarpeta);
    Changed();
}

bool TfmConexion::ReadChoice(const QString &valueName, std::initializer_list<qint32> choices, qint32 &value)
{
    const TConfigStore &store = state_.ConfigStore;
    const Variant stored = store.GetRegistryData(TRootKey::LocalMachine, kEntryKey + NombreConexion, valueName);
    if (stored.IsOrdinal() && std::find(choices.begin(), choices.end(), stored.AsInteger()) != choices.end()) {
        value = stored.AsInteger();
        return true;
    }
    const QString text = VarToStr(stored);
    const QString opening = QStringLiteral("No se puede abrir la conexión \"%1\": ").arg(NombreConexion);
    if (text.isEmpty())
        state_.Ui().Error(opening + QStringLiteral("el archivo de configuración \"%1\" no tiene su valor \"%2\". "
                                                   "Guárdela como conexión nueva con el mismo nombre para abrirla.")
                                        .arg(store.FileName(), valueName));
    else
        state_.Ui().Error(opening + QStringLiteral("su valor \"%1\" en el archivo de configuración \"%2\" no es "
                                                   "válido: \"%3\".")
                                        .arg(valueName, store.FileName(), text));
    return false;
}

void TfmConexion::cbTipoConexionClick(int index)
{
    cbTipoConexion = index;
    EditServidorEnabled = index == 1;
    Changed();
}

bool TfmConexion::RefuseBadName(const QString &name)
{
    // An empty name would address the list of connections itself, and a
    // separator a key above or below the entry (a lone "\" names the whole list).
    if (name.trimmed().isEmpty()) {
        state_.Ui().Information(QStringLiteral("Indique el nombre de la conexión."));
        return true;
    }
    if (name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/'))) {
        state_.Ui().Information(QStringLiteral("El nombre de la conexión no puede llevar \"\\\" ni \"/\"."));
        return true;
    }
    return false;
}

void TfmConexion::btnAceptarClick()
{
    const QString name = Modo == QLatin1String("A") ? NombreConexion : EditNombre;
    if (RefuseBadName(name))
        return;
    if (!WriteEntry(name))
        return; // the store said why; the editor stays open for another try
    if (Modo != QLatin1String("A"))
        ReloadLoginList();
    ModalResult = mrOk;
}

bool TfmConexion::WriteEntry(const QString &name)
{
    const QString key = kEntryKey + name;
    const std::vector<TRegistryValue> values = {
        {kTipo, rdInteger, Variant(qint32(cbTipoConexion == 0 ? 1 : 0))},
        {kProtocolo, rdInteger, Variant(qint32(cbProtocolo))},
        {kCarpeta, rdString, Variant(EditCarpetaDatos)},
        {kServidor, rdString, Variant(EditServidor)},
    };
    // The login connects through the registry and the editor reads the
    // configuration file, so the entry goes into both or into neither: the
    // registry is written while the file's turn is still held, and when it
    // refuses the file is put back.
    try {
        return state_.ConfigStore.SetRegistryValues(TRootKey::LocalMachine, key, values,
                                                    [&] { state_.Registry.WriteValues(key, values); });
    } catch (const ERegistryException &e) {
        state_.Ui().Error(RefusedSaveText(
            e.Message,
            QStringLiteral("La conexión \"%1\" no se guardó; el archivo de configuración se deja como estaba.")
                .arg(name)));
        return false;
    }
}

void TfmConexion::btnEliminarClick()
{
    if (RefuseBadName(EditNombre))
        return;
    if (!state_.Ui().ConfirmYesNo(QStringLiteral("¿Está seguro de eliminar la conexión \"%1\"?").arg(EditNombre)))
        return;
    // A key that is not there leaves nothing to delete: the list shows what
    // is there. A registry that refuses the deletion keeps the entry, says
    // so, and the editor stays open for another try.
    try {
        state_.Registry.DeleteKey(kEntryKey + EditNombre);
    } catch (const Exception &e) {
        state_.Ui().Error(
            RefusedSaveText(e.Message, QStringLiteral("La conexión \"%1\" no se eliminó.").arg(EditNombre)));
        return;
    }
    ReloadLoginList();
    Close();
}

void TfmConexion::ReloadLoginList()
{
    forms_.fmConfigConexion().ObtenerConexiones();
}
