// The ERP connection entry editor over the configuration file and the
// registry file.
#include "app/ConnectionEntryEditor.h"
#include "app/AppServices.h"
#include "app/LoginForm.h"

#include "AppTestSupport.h"
#include "SaveTurns.h"
#include "ScriptedUi.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Key path under LocalMachine that each entry's name is appended to as it stands. This is why a
// name holding "\" or "/" would address some other key, as the separator test below shows.
const QString kKey = QStringLiteral("\\SOFTWARE\\Microsip\\Conexiones\\");

// A file's bytes; nullopt when there is none.
std::optional<QByteArray> bytesOf(const QString &path)
{
    // A file that cannot be opened gives nullopt rather than empty bytes. The before/after
    // comparisons can therefore tell "no file" apart from "an empty file", and two nullopts
    // compare equal.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// Holds one scripted UI for the whole test, so every TAppServices built in a test shows its forms
// and messages through the same `ui`.
class EntryEditor : public ::testing::Test {
public:
    // Reads an entry's value through the free registry function on the registry store. fromFile
    // has the same signature, so tests can loop over both readers through member pointers.
    Variant fromRegistry(TAppServices &form, const QString &entry, const char *value)
    {
        return GetRegistryData(form.State().Registry, TRootKey::LocalMachine, kKey + entry, QString::fromLatin1(value));
    }
    // Reads the same value through the configuration store's own lookup, so a test can check that
    // both stores agree.
    Variant fromFile(TAppServices &form, const QString &entry, const char *value)
    {
        return form.State().ConfigStore.GetRegistryData(TRootKey::LocalMachine, kKey + entry,
                                                        QString::fromLatin1(value));
    }
    // Shows the editor as the login's menu does, running `script` on it.
    void edit(TAppServices &form, const char *mode, const QString &entry, std::function<void(TfmConexion &)> script)
    {
        // The script is registered before the click because the click is what shows the editor.
        // Registering it afterwards would leave the shown form with nothing to run.
        ui.OnForm<TfmConexion>(QStringLiteral("fmConexion"), std::move(script));
        // Only the open path ("A") uses the selected name. The new-entry path gets an empty string
        // here.
        form.Forms().fmConfigConexion().ComBoxConexion = entry;
        // "A" opens the entry chosen in the combo; any other mode, "I" in these tests, starts a
        // new entry.
        if (QByteArray(mode) == "A")
            form.Forms().fmConfigConexion().AbrirConexionClick();
        else
            form.Forms().fmConfigConexion().NuevaConexionClick();
    }

    // New entries of these names, each accepted.
    void addEntries(TAppServices &form, std::initializer_list<const char *> names)
    {
        // Each name gets its own new-entry editor, accepted with only the name changed, so the
        // other fields keep their defaults.
        for (const char *name : names) {
            edit(form, "I", QString(), [&](TfmConexion &e) {
                e.EditNombre = QString::fromLatin1(name);
                ui.Press([&] { e.btnAceptarClick(); });
            });
        }
    }

    // The test's home directory; the registry-refusal test makes its own per case instead.
    TEmptyHome home;
    TScriptedUi ui;
};

TEST_F(EntryEditor, ANewEntryWithItsDefaultsReachesBothStoresAndTheLogin)
{
    TAppServices form(ui);
    // Checks the defaults a new entry opens with: name "Local", both combos at index 0, the
    // default data folder, and the server field disabled while the name field is enabled.
    edit(form, "I", QString(), [&](TfmConexion &e) {
        EXPECT_EQ(e.Caption, QStringLiteral("Nueva conexión"));
        EXPECT_EQ(e.EditNombre, QStringLiteral("Local"));
        EXPECT_EQ(e.cbTipoConexion, 0);
        EXPECT_EQ(e.cbProtocolo, 0);
        EXPECT_EQ(e.EditCarpetaDatos, TfmConexion::DefaultDataFolder());
        EXPECT_FALSE(e.EditServidorEnabled);
        EXPECT_TRUE(e.EditNombreEnabled);
        ui.Press([&] { e.btnAceptarClick(); });
    });
    const QString local = QStringLiteral("Local");
    // Runs the same expectations against the registry and the configuration file through the
    // fixture's member pointers.
    for (auto read : {&EntryEditor::fromRegistry, &EntryEditor::fromFile}) {
        // Combo index 0 is stored as "Tipo de acceso" 1, so the stored type is not the combo index
        // itself.
        EXPECT_EQ((this->*read)(form, local, "Tipo de acceso").AsInteger(), 1);
        EXPECT_EQ((this->*read)(form, local, "Protocolo").AsInteger(), 0);
        EXPECT_EQ(VarToStr((this->*read)(form, local, "Directorio de datos")), TfmConexion::DefaultDataFolder());
        // The server name is still written, as an empty string, even though its field was
        // disabled.
        EXPECT_EQ(VarToStr((this->*read)(form, local, "Nombre del servidor")), QString());
    }
    // Accepting also refreshes the login's list, which then holds just the new name.
    EXPECT_EQ(form.Forms().fmConfigConexion().ComBoxConexionItems, QStringList{local});
}

TEST_F(EntryEditor, AnEntryOpensFromTheConfigurationFileAndKeepsItsName)
{
    TAppServices form(ui);
    edit(form, "I", QString(), [&](TfmConexion &e) {
        e.EditNombre = QStringLiteral("Oficina");
        e.cbTipoConexionClick(1);
        e.EditServidor = QStringLiteral("srv");
        e.cbProtocolo = 2;
        e.EditCarpetaDatos = QStringLiteral("/datos/");
        ui.Press([&] { e.btnAceptarClick(); });
    });
    // The reopened editor is filled from the configuration file, so every value set above must
    // come back unchanged.
    edit(form, "A", QStringLiteral("Oficina"), [&](TfmConexion &e) {
        EXPECT_EQ(e.Caption, QStringLiteral("Abrir conexión"));
        EXPECT_FALSE(e.EditNombreEnabled);
        EXPECT_TRUE(e.EditServidorEnabled);
        EXPECT_EQ(e.cbTipoConexion, 1);
        EXPECT_EQ(e.EditServidor, QStringLiteral("srv"));
        EXPECT_EQ(e.cbProtocolo, 2);
        EXPECT_EQ(e.EditCarpetaDatos, QStringLiteral("/datos/"));
        // The name field is disabled when opening an entry. Changing it anyway must not rename the
        // entry, so the save lands under "Oficina" and no "Otra" key appears.
        e.EditNombre = QStringLiteral("Otra"); // cannot change: the entry keeps its name
        e.EditCarpetaDatos = QStringLiteral("/nuevos/");
        ui.Press([&] { e.btnAceptarClick(); });
    });
    EXPECT_EQ(VarToStr(fromRegistry(form, QStringLiteral("Oficina"), "Directorio de datos")), QStringLiteral("/nuevos/"));
    EXPECT_FALSE(form.State().Registry.KeyExists(kKey + QStringLiteral("Otra")));
    // Neither the save nor the reopening shows any message.
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(EntryEditor, AnEntryTheFileLacks)
{
    TAppServices form(ui);
    // Made by the ERP itself: in the registry only.
    SetRegistryData(form.State().Registry, TRootKey::LocalMachine, kKey + QStringLiteral("DelErp"), Variant(qint32(1)),
                    rdInteger, QStringLiteral("Tipo de acceso"));
    // No configuration file at all: it opens as a remote entry with empty fields.
    edit(form, "A", QStringLiteral("DelErp"), [&](TfmConexion &e) {
        EXPECT_EQ(e.cbTipoConexion, 1);
        EXPECT_TRUE(e.EditServidor.isEmpty());
        // Closed without accepting, so nothing is written and the next steps start from the
        // registry-only entry.
        e.Close();
    });
    EXPECT_TRUE(ui.Messages.empty());
    // With a file that lacks it, or holds a type or protocol outside their
    // lists, the error box says which value, and the editor does not open.
    TConfigStore &store = form.State().ConfigStore;
    // From here on the configuration file exists, and a value it lacks is an error instead of a
    // default.
    store.CrearArchivo();
    const QString opening = QStringLiteral("No se puede abrir la conexión \"DelErp\": ");
    // The cases share one file that is never cleared, so their values pile up in order. "a missing
    // protocol" leaves Tipo de acceso 0 over the earlier 2, and "a protocol out of its list"
    // relies on that 0 still being there. Reordering the cases changes which error shows.
    const struct {
        const char *what;
        std::vector<TRegistryValue> stored; // into the file before opening
        QString told;
    } cases[] = {
        {"an entry the file lacks",
         {},
         opening + QStringLiteral("el archivo de configuración \"%1\" no tiene su valor \"Tipo de acceso\". Guárdela "
                                  "como conexión nueva con el mismo nombre para abrirla.")
                       .arg(store.FileName())},
        {"a type that is no number",
         {{QStringLiteral("Tipo de acceso"), rdString, Variant(QStringLiteral("local"))}},
         opening + QStringLiteral("su valor \"Tipo de acceso\" en el archivo de configuración \"%1\" no es válido: "
                                  "\"local\".")
                       .arg(store.FileName())},
        {"a type out of its list",
         {{QStringLiteral("Tipo de acceso"), rdInteger, Variant(qint32(2))}},
         opening + QStringLiteral("su valor \"Tipo de acceso\" en el archivo de configuración \"%1\" no es válido: "
                                  "\"2\".")
                       .arg(store.FileName())},
        {"a missing protocol",
         {{QStringLiteral("Tipo de acceso"), rdInteger, Variant(qint32(0))}},
         opening + QStringLiteral("el archivo de configuración \"%1\" no tiene su valor \"Protocolo\". Guárdela como "
                                  "conexión nueva con el mismo nombre para abrirla.")
                       .arg(store.FileName())},
        {"a protocol out of its list",
         {{QStringLiteral("Protocolo"), rdInteger, Variant(qint32(3))}},
         opening + QStringLiteral("su valor \"Protocolo\" en el archivo de configuración \"%1\" no es válido: \"3\".")
                       .arg(store.FileName())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.stored.empty()) {
            // An ASSERT here ends the whole test, since later cases depend on this write.
            ASSERT_TRUE(store.SetRegistryValues(TRootKey::LocalMachine, kKey + QStringLiteral("DelErp"), c.stored));
        }
        // Cleared each pass, so the comparison below sees only this case's message.
        ui.Messages.clear();
        ui.FormsShown.clear();
        form.Forms().fmConfigConexion().ComBoxConexion = QStringLiteral("DelErp");
        form.Forms().fmConfigConexion().AbrirConexionClick();
        // Exactly one error box, with the text naming the file and the offending value.
        EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtError, c.told}}));
        // No form was shown at all, so the refusal comes before the editor appears.
        EXPECT_TRUE(ui.FormsShown.empty()) << "the editor opened";
    }
    // Saved as a new entry of the same name, it opens.
    edit(form, "I", QString(), [&](TfmConexion &e) {
        e.EditNombre = QStringLiteral("DelErp");
        e.cbTipoConexionClick(1);
        // The leading zeros check that the server comes back as the same text and is not turned
        // into a number.
        e.EditServidor = QStringLiteral("0012");
        ui.Press([&] { e.btnAceptarClick(); });
    });
    ui.Messages.clear();
    edit(form, "A", QStringLiteral("DelErp"), [&](TfmConexion &e) {
        EXPECT_EQ(e.cbTipoConexion, 1);
        EXPECT_EQ(e.EditServidor, QStringLiteral("0012"));
        e.Close();
    });
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(EntryEditor, DeletingRemovesTheRegistryKeyOnly)
{
    TAppServices form(ui);
    addEntries(form, {"Uno", "Dos"});
    // Answered No, nothing goes; answered Yes, the entry's key goes.
    for (const bool yes : {false, true}) {
        // One scripted answer for the single confirmation box each pass raises.
        ui.Confirmations = {yes};
        edit(form, "A", QStringLiteral("Uno"), [&](TfmConexion &e) { ui.Press([&] { e.btnEliminarClick(); }); });
        EXPECT_EQ(ui.Messages.back(), (TShownMessage{mtConfirmation, QStringLiteral("¿Está seguro de eliminar la "
                                                                                    "conexión \"Uno\"?")}));
        // The key survives when the answer is No and is gone when it is Yes, so false and then
        // true cover both branches.
        EXPECT_EQ(form.State().Registry.KeyExists(kKey + QStringLiteral("Uno")), !yes);
    }
    EXPECT_FALSE(form.State().Registry.KeyExists(kKey + QStringLiteral("Uno")));
    // The login's list drops the deleted entry.
    EXPECT_EQ(form.Forms().fmConfigConexion().ComBoxConexionItems, QStringList{QStringLiteral("Dos")});
    // The configuration file still holds the deleted entry's values; deleting touches only the
    // registry key.
    EXPECT_EQ(VarToStr(fromFile(form, QStringLiteral("Uno"), "Directorio de datos")), TfmConexion::DefaultDataFolder());
}

TEST_F(EntryEditor, AnEmptyNameIsRefusedAndTheListStays)
{
    TAppServices form(ui);
    // Creates "Local" first, so there is a key the refused attempts must leave alone.
    edit(form, "I", QString(), [&](TfmConexion &e) { ui.Press([&] { e.btnAceptarClick(); }); });
    for (const bool deleting : {false, true}) {
        ui.Messages.clear();
        edit(form, "I", QString(), [&](TfmConexion &e) {
            // A name of spaces only is refused as empty, just as a truly empty one would be.
            e.EditNombre = QStringLiteral("  ");
            ui.Press([&] { deleting ? e.btnEliminarClick() : e.btnAceptarClick(); });
            // mrNone means the editor stays open after the refusal, so the script closes it
            // itself.
            EXPECT_EQ(e.ModalResult, mrNone);
            e.Close();
        });
        // The only message is the request for a name, so no deletion was confirmed.
        EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtInformation, QStringLiteral("Indique el nombre de la conexión.")}}));
        // "Local" survives both the refused save and the refused delete.
        EXPECT_TRUE(form.State().Registry.KeyExists(kKey + QStringLiteral("Local")));
    }
}

// A name with a path separator would address another key: "\" alone the
// whole list of connections. It is refused for saving and for deleting.
TEST_F(EntryEditor, ANameWithAPathSeparatorIsRefused)
{
    TAppServices form(ui);
    addEntries(form, {"Uno", "Dos"});
    for (const char *name : {"\\", "Uno\\Sub", "/", "a/b", "\\Uno"}) {
        for (const bool deleting : {false, true}) {
            ui.Messages.clear();
            // A Yes is queued so that a delete would go ahead if the name passed. Because only the
            // information message is expected, the name is refused before any confirmation is
            // asked.
            ui.Confirmations = {true};
            edit(form, "I", QString(), [&](TfmConexion &e) {
                e.EditNombre = QString::fromLatin1(name);
                ui.Press([&] { deleting ? e.btnEliminarClick() : e.btnAceptarClick(); });
                EXPECT_EQ(e.ModalResult, mrNone);
                e.Close();
            });
            EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtInformation, QStringLiteral(
                                        "El nombre de la conexión no puede llevar \"\\\" ni \"/\".")}}))
                << name;
        }
    }
    // The list keeps exactly the two entries made above, so no attempt added or removed one.
    EXPECT_EQ(form.Forms().fmConfigConexion().ComBoxConexionItems,
              (QStringList{QStringLiteral("Uno"), QStringLiteral("Dos")}));
    // The nested name did not make a sub-key under "Uno".
    EXPECT_FALSE(form.State().Registry.KeyExists(kKey + QStringLiteral("Uno\\Sub")));
}

// Another program holds the configuration file's turn: Aceptar is refused,
// saying so, writes neither file and leaves the editor open; once the turn
// is let go, Aceptar again saves the entry into both.
TEST_F(EntryEditor, AnAcceptThatGetsNoTurnChangesNeitherFileAndStaysOpen)
{
    TAppServices form(ui);
    addEntries(form, {"Oficina"});
    // Both files are read before the lock is taken, to prove afterwards that the refused save left
    // them byte for byte as they were.
    const QString settings = form.State().ConfigStore.FileName();
    const QString registry = form.State().Registry.FileName();
    const std::optional<QByteArray> settingsBefore = bytesOf(settings);
    const std::optional<QByteArray> registryBefore = bytesOf(registry);
    // Holds the configuration file's turn until Release below; the test stops early if the hold
    // was not obtained.
    TLockHolder holder(settings, TChildAccount::Same);
    ASSERT_TRUE(holder.Holding());
    edit(form, "A", QStringLiteral("Oficina"), [&](TfmConexion &e) {
        e.cbProtocolo = 2;
        ui.Press([&] { e.btnAceptarClick(); });
        EXPECT_EQ(e.ModalResult, mrNone);
        // The error names the held file and the wait, and the editor stays open with mrNone.
        EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{
                                   {mtError, QStringLiteral("Error: Otro programa está guardando el archivo \"%1\"; se "
                                                            "esperó 5 segundos a que terminara. Los valores no se "
                                                            "guardaron; el archivo se deja como estaba.")
                                                 .arg(settings)}}));
        EXPECT_EQ(bytesOf(settings), settingsBefore);
        EXPECT_EQ(bytesOf(registry), registryBefore);
        // Once the turn is let go, the same editor accepts again and closes with mrOk.
        holder.Release();
        ui.Press([&] { e.btnAceptarClick(); });
        EXPECT_EQ(e.ModalResult, mrOk);
    });
    for (auto read : {&EntryEditor::fromRegistry, &EntryEditor::fromFile})
        EXPECT_EQ((this->*read)(form, QStringLiteral("Oficina"), "Protocolo").AsInteger(), 2);
    // Only the first refusal was shown; the successful save adds no message.
    EXPECT_EQ(ui.Messages.size(), 1u);
}

// The registry refuses the entry (it can never be written, or another
// program holds its turn): its error is shown, the editor stays open, and
// the configuration file stays as it was, or is not made when there was none.
TEST_F(EntryEditor, AnEntryTheRegistryRefusesIsNotSavedInTheFileEither)
{
    const struct {
        const char *what;
        // registryHeld false makes the registry unwritable by placing its path below a plain file.
        // Setting it true holds the registry's turn instead.
        bool registryHeld; // else below a plain file, where not even root can write it
        bool fileBefore;   // a configuration file holding the entry already
    } cases[] = {
        {"a registry below a plain file, no configuration file", false, false},
        {"a registry below a plain file", false, true},
        {"another program holding the registry's turn", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh home per case, so no case sees the previous case's files.
        TEmptyHome caseHome;
        // The plain file "archivo" stands where the registry's directory would have to be. This
        // makes "archivo/registro.xml" impossible to create.
        const QString blocker = caseHome.Path() + QStringLiteral("/archivo");
        if (!c.registryHeld) {
            QFile plain(blocker);
            ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
            qputenv("QUELVA_REGISTRY", (blocker + QStringLiteral("/registro.xml")).toUtf8());
        }
        TAppServices form(ui);
        TConfigStore &store = form.State().ConfigStore;
        // Stores Protocolo 1 in advance, so the last check can tell a kept file, still 1, from a
        // missing one that reads 0.
        if (c.fileBefore) {
            ASSERT_TRUE(store.SetRegistryValues(TRootKey::LocalMachine, kKey + QStringLiteral("Local"),
                                                {{QStringLiteral("Tipo de acceso"), rdInteger, Variant(qint32(0))},
                                                 {QStringLiteral("Protocolo"), rdInteger, Variant(qint32(1))}}));
        }
        // Writes an entry first, so the registry file exists and has bytes before its turn is
        // taken.
        if (c.registryHeld)
            SetRegistryData(form.State().Registry, TRootKey::LocalMachine, kKey + QStringLiteral("Otra"),
                            Variant(qint32(1)), rdInteger, QStringLiteral("Tipo de acceso"));
        const std::optional<QByteArray> settingsBefore = bytesOf(store.FileName());
        const std::optional<QByteArray> registryBefore = bytesOf(form.State().Registry.FileName());
        // The holder is made only in the held case and is released when it leaves scope at the end
        // of the iteration.
        std::optional<TLockHolder> holder;
        if (c.registryHeld) {
            holder.emplace(form.State().Registry.FileName(), TChildAccount::Same);
            ASSERT_TRUE(holder->Holding());
        }
        ui.Messages.clear();
        // Accepts the default new entry "Local", which the refused registry write must keep out of
        // both stores.
        edit(form, "I", QString(), [&](TfmConexion &e) {
            ui.Press([&] { e.btnAceptarClick(); });
            EXPECT_EQ(e.ModalResult, mrNone);
            e.Close();
        });
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.Messages[0].Type, mtError);
        // Told as a refusal of the settings file is: why, and what was left.
        EXPECT_TRUE(ui.Messages[0].Text.startsWith(QStringLiteral("Error: No se puede escribir en el registro \"%1\": ")
                                                       .arg(form.State().Registry.FileName())))
            << ui.Messages[0].Text.toStdString();
        EXPECT_TRUE(ui.Messages[0].Text.endsWith(
            QStringLiteral(". La conexión \"Local\" no se guardó; el archivo de configuración se deja como estaba.")))
            << ui.Messages[0].Text.toStdString();
        EXPECT_EQ(bytesOf(store.FileName()), settingsBefore);
        EXPECT_EQ(bytesOf(form.State().Registry.FileName()), registryBefore);
        // In the cases without a file, the missing value reads as 0; otherwise the earlier 1 is
        // still there.
        EXPECT_EQ(
            store.GetRegistryData(TRootKey::LocalMachine, kKey + QStringLiteral("Local"), QStringLiteral("Protocolo"))
                .AsInteger(),
            c.fileBefore ? 1 : 0);
    }
}

// Another program holds the registry's turn: Eliminar is refused, saying
// that the entry was not deleted and why, as a refused save of the settings
// file says it; the registry stays as it was and the editor open. Once the
// turn is let go, Eliminar deletes it.
TEST_F(EntryEditor, ADeletionThatGetsNoTurnSaysSoAndStaysOpen)
{
    TAppServices form(ui);
    addEntries(form, {"Uno", "Dos"});
    const QString registry = form.State().Registry.FileName();
    const std::optional<QByteArray> registryBefore = bytesOf(registry);
    TLockHolder holder(registry, TChildAccount::Same);
    ASSERT_TRUE(holder.Holding());
    ui.Messages.clear();
    // Two Yes answers, one for each Eliminar press below.
    ui.Confirmations = {true, true};
    edit(form, "A", QStringLiteral("Uno"), [&](TfmConexion &e) {
        ui.Press([&] { e.btnEliminarClick(); });
        EXPECT_EQ(e.ModalResult, mrNone);
        // Two messages: the confirmation first, then the refusal.
        ASSERT_EQ(ui.Messages.size(), 2u);
        EXPECT_EQ(ui.Messages[1],
                  (TShownMessage{mtError, QStringLiteral("Error: No se puede escribir en el registro \"%1\": Otro "
                                                         "programa está guardando el archivo \"%1\"; se esperó 5 "
                                                         "segundos a que terminara. No se guardó el cambio: el archivo "
                                                         "se deja como está. La conexión \"Uno\" no se eliminó.")
                                              .arg(registry)}));
        EXPECT_EQ(bytesOf(registry), registryBefore);
        holder.Release();
        ui.Press([&] { e.btnEliminarClick(); });
        // A successful deletion closes the editor with mrCancel, not mrOk.
        EXPECT_EQ(e.ModalResult, mrCancel);
    });
    // A second confirmation was asked; the successful deletion shows no further box.
    EXPECT_EQ(ui.Messages.size(), 3u);
    EXPECT_FALSE(form.State().Registry.KeyExists(kKey + QStringLiteral("Uno")));
    // The list drops "Uno" only after the deletion that went through.
    EXPECT_EQ(form.Forms().fmConfigConexion().ComBoxConexionItems, QStringList{QStringLiteral("Dos")});
}

} // namespace
