// The main connection and the catalogue of connections on the demo: the
// settings, the picker with a Firebird entry (the marketing database) and a
// SQL Server one (a fake server, and one real refusal through FreeTDS).
#include "app/AppCipher.h"
#include "app/AppServices.h"
#include "app/Catalogue.h"
#include "app/CatalogueEditor.h"
#include "app/CompanyPicker.h"
#include "app/CubeCommands.h"
#include "app/LoginForm.h"
#include "app/ModuleDialog.h"
#include "app/QtUiPort.h"
#include "app/RightsCommands.h"

#include "AppTestSupport.h"
#include "SaveTurns.h"
#include "ScriptedUi.h"
#include "platform/firebird/FbTestSupport.h"
#include "platform/sqlserver/FakeMsDriver.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QXmlStreamReader>
#include <QToolButton>

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

namespace {

// The settings key that every main-connection value is read from and written to; mainValuesInFile
// compares each Ruta against it with one more trailing backslash.
const QString kQuelvaKey = QStringLiteral("\\SOFTWARE\\Quelva\\");

// Each test gets its own demo copy with three catalogue rows: a Firebird entry for the marketing
// database, an SQL Server entry whose password holds ";", and an SQL Server entry aimed at a port
// where nothing answers.
class Catalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
        // The chained arg calls fill %1 to %6 in order; the text values are quoted in the
        // statement itself.
        const QString insert = QStringLiteral("INSERT INTO QVX_CONEXIONES (CONEXION_ID, NOMBRE, USUARIO, PASSWD, "
                                              "STRING_CONN, MOTOR) VALUES (%1, '%2', '%3', '%4', '%5', '%6')");
        // The services connect once so the own tables exist, then disconnect, so that each test
        // starts without a main connection open.
        TAppServices form(ui);
        ASSERT_TRUE(form.Connections().Conectar_Base_FireBird_Principal()); // makes the own tables
        form.Connections().Desconectar();
        // Row 1 stores its password enciphered with CifrarTexto, which the connection later
        // deciphers.
        ExecSql(demo.Company(), insert.arg(1).arg(QStringLiteral("Mercadotecnia"), QStringLiteral("SYSDBA"),
                                                  CifrarTexto(QStringLiteral("masterkey")), demo.Marketing(),
                                                  QStringLiteral("FB")));
        // A password with a ";" that would add a key to a joined string.
        ExecSql(demo.Company(), insert.arg(2).arg(QStringLiteral("Ventas SQL"), QStringLiteral("sa"),
                                                  CifrarTexto(QStringLiteral("x;Initial Catalog=master")),
                                                  QStringLiteral("Data Source = SERVIDOR; Initial Catalog= NOMBREBD"),
                                                  QStringLiteral("MS")));
        // Row 3 has no password and a three-second connect timeout against FbDeadPort, so the
        // refusal arrives quickly.
        ExecSql(demo.Company(), insert.arg(3).arg(QStringLiteral("Sin servidor"), QStringLiteral("sa"), QString(),
                                                  QStringLiteral("Data Source=127.0.0.1,%1; Connect Timeout=3")
                                                      .arg(FbDeadPort()),
                                                  QStringLiteral("MS")));
        // Messages shown while the fixture was being built are dropped, so each test sees only its
        // own.
        ui.Messages.clear();
    }
    // The picker's next showing takes the entry of that name.
    void pick(const QString &name, bool expectClosed = true)
    {
        ui.OnForm<TfmConexionCat>(QStringLiteral("fmConexionCat"), [this, name, expectClosed](TfmConexionCat &p) {
            // Every showing of the picker must list exactly the three fixture rows and show the
            // main database file in Edit7.
            EXPECT_EQ(p.Entries.size(), 3u);
            EXPECT_EQ(p.Edit7, QStringLiteral("EMPRESA_DEMO.fdb"));
            // Row becomes the last entry whose NOMBRE matches; with no match it keeps whatever it
            // held before.
            for (size_t i = 0; i < p.Entries.size(); ++i)
                if (p.Entries[i].NOMBRE == name)
                    p.Row = int(i);
            ui.Press([&] { p.btnAceptarClick(); });
            EXPECT_EQ(p.ModalResult == mrOk, expectClosed);
            // When the pick is expected to fail, the picker is cancelled so that its modal call
            // still returns.
            if (!expectClosed)
                p.btnCancelarClick();
        });
    }

    // demo is declared before ui, so it is built first and destroyed after ui.
    TDemoCopy demo{true};
    TScriptedUi ui;
};

} // namespace

TEST(MainConnection, DatabaseNames)
{
    // With a server the name is server, a colon, then folder and file; with an empty server it is
    // just the folder and the file, each separator kept as given.
    EXPECT_EQ(MainDatabaseName(QStringLiteral("srv"), QStringLiteral("C:\\Datos\\"), QStringLiteral("EMP1.FDB")),
              QStringLiteral("srv:C:\\Datos\\EMP1.FDB"));
    EXPECT_EQ(MainDatabaseName(QString(), QStringLiteral("/datos/"), QStringLiteral("E.fdb")), QStringLiteral("/datos/E.fdb"));
}

TEST(MainConnection, WithoutSettingsTheCatalogueCommandsSaySo)
{
    // With no settings at all the catalogue command cannot open the main connection: it shows this
    // single message and leaves TIPO_CONN empty.
    TEmptyHome home;
    TScriptedUi ui;
    TAppServices form(ui);
    form.Commands().Click(QStringLiteral("ConectarseaMSSQL1Click"));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], (TShownMessage{mtInformation,
                                             QStringLiteral("Error al conectarse con la conexión principal. \rPara "
                                                            "utilizar esta función tiene que \"Asignar una Conexión "
                                                            "Principal\", esta opción la encontrará en el Menú "
                                                            "Herramientas. ")}));
    EXPECT_TRUE(form.State().TIPO_CONN.isEmpty());

    // The settings dialog stores the password enciphered, or nothing at all;
    // once defined, the stored password is asked before it is emptied.
    for (const QString &password : {QStringLiteral("contraseña"), QString()}) {
        // The prompt is needed only on the second pass, when emptying a password that the first
        // pass stored.
        if (password.isEmpty())
            ui.OnForm<TfmPasswdPpal>(QStringLiteral("fmPasswdPpal"), [](TfmPasswdPpal &p) {
                p.Edit1 = QStringLiteral("contraseña");
                p.AceptarClick();
            });
        ui.OnForm<TfmConexionPpal>(QStringLiteral("fmConexionPpal"), [&](TfmConexionPpal &d) {
            // In an empty home the dialog proposes SYSDBA as the user.
            EXPECT_EQ(d.Edit8, QStringLiteral("SYSDBA"));
            d.Edit5 = QStringLiteral("srv");
            d.Edit6 = QStringLiteral("C:\\Datos\\");
            d.Edit7 = QStringLiteral("EMP1.FDB");
            d.Edit9 = password;
            d.btnAceptarClick();
        });
        // The command shows the dialog, and the handler registered above runs inside this Click.
        form.Commands().Click(QStringLiteral("DefinicindeConexinMicrosipPrincipal1Click"));
        const QString stored =
            form.State()
                .ConfigStore.GetRegistryData(TRootKey::LocalMachine, kQuelvaKey, QStringLiteral("FB_PASS"))
                .AsString();
        // An empty password is stored as empty text, not as the cipher of an empty string.
        EXPECT_EQ(stored, password.isEmpty() ? QString() : CifrarTexto(password));
        EXPECT_EQ(form.State()
                      .ConfigStore.GetRegistryData(TRootKey::LocalMachine, kQuelvaKey, QStringLiteral("FB_DATOS"))
                      .AsString(),
                  QStringLiteral("C:\\Datos\\"));
    }
}

namespace {

// The main connection's values as the settings file holds them, read with
// Qt's own XML reader: value name -> text.
std::map<QString, QString> mainValuesInFile(const QString &file)
{
    // If the file cannot be opened, the result is an empty map.
    std::map<QString, QString> values;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return values;
    QXmlStreamReader xml(&f);
    QString ruta, nombre;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        // A Parametro start clears the path, so a Valor is taken only after a Ruta inside the same
        // Parametro; the name used is the last Nombre read, and a repeated name overwrites the
        // earlier value.
        if (name == QLatin1String("Parametro"))
            ruta.clear();
        else if (name == QLatin1String("Ruta"))
            ruta = xml.readElementText();
        else if (name == QLatin1String("Nombre"))
            nombre = xml.readElementText();
        else if (name == QLatin1String("Valor") && ruta == kQuelvaKey + QLatin1Char('\\'))
            values[nombre] = xml.readElementText();
    }
    return values;
}

} // namespace

// The dialog saves its five values in one turn at the settings file: while
// another program holds the file they are all refused, the file stays as it
// was and the message says the values were not saved; once the turn is let
// go, all five are saved.
TEST(MainConnection, TheFiveValuesAreSavedInOneTurnOrNotAtAll)
{
    TEmptyHome home;
    TScriptedUi ui;
    TAppServices form(ui);
    const QString file = form.State().ConfigStore.FileName();
    // Fills the place and password, presses Aceptar, then runs then inside the dialog; then is
    // copied into the handler, while place and password are taken by reference, which holds
    // because Click runs the handler before accept returns.
    auto accept = [&](const QStringList &place, const QString &password, std::function<void(TfmConexionPpal &)> then) {
        ui.OnForm<TfmConexionPpal>(QStringLiteral("fmConexionPpal"), [&, then](TfmConexionPpal &d) {
            d.Edit5 = place[0];
            d.Edit6 = place[1];
            d.Edit7 = place[2];
            d.Edit9 = password;
            ui.Press([&] { d.btnAceptarClick(); });
            then(d);
        });
        form.Commands().Click(QStringLiteral("DefinicindeConexinMicrosipPrincipal1Click"));
    };
    // Defined without a password, so that changing it asks for none.
    const QStringList oldPlace = {QStringLiteral("srv"), QStringLiteral("/datos/"), QStringLiteral("EMP1.FDB")};
    // With no password defined, the later change of place asks for no stored password, so the only
    // obstacle is the held file.
    accept(oldPlace, QString(), [](TfmConexionPpal &d) { EXPECT_EQ(d.ModalResult, mrOk); });
    const std::map<QString, QString> oldValues = {{QStringLiteral("FB_SERVIDOR"), oldPlace[0]},
                                                  {QStringLiteral("FB_DATOS"), oldPlace[1]},
                                                  {QStringLiteral("FB_BD"), oldPlace[2]},
                                                  {QStringLiteral("FB_USER"), QStringLiteral("SYSDBA")},
                                                  {QStringLiteral("FB_PASS"), QString()}};
    // After the first save the file holds exactly these five values under the key.
    ASSERT_EQ(mainValuesInFile(file), oldValues);
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // The raw bytes are kept so the refused save can be shown to leave the file byte for byte as
    // it was.
    const QByteArray oldBytes = before.readAll();

    const QStringList newPlace = {QStringLiteral("otro"), QStringLiteral("/nuevos/"), QStringLiteral("EMP2.FDB")};
    // Each later Turns() call is read as the count of turns since the previous call, so a call
    // that discards its result clears the count before the step being measured.
    TSaveTurnCounter turns(file);
    ASSERT_TRUE(turns.Watching());
    // The holder keeps the file as another program would, so the dialog's save must wait and then
    // give up.
    TLockHolder holder(file, TChildAccount::Same);
    ASSERT_TRUE(holder.Holding());
    turns.Turns(); // the holder's
    ui.Messages.clear();
    // While the file is held, the new place and password are refused as a whole: the dialog stays
    // open, one error names the file and the five-second wait, and the bytes are unchanged.
    accept(newPlace, QStringLiteral("nueva"), [&](TfmConexionPpal &d) {
        EXPECT_EQ(d.ModalResult, mrNone) << "the dialog stays open";
        EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{
                                   {mtError, QStringLiteral("Error: Otro programa está guardando el archivo \"%1\"; se "
                                                            "esperó 5 segundos a que terminara. Los valores no se "
                                                            "guardaron; el archivo se deja como estaba.")
                                                 .arg(file)}}));
        // One attempted turn covers all five values, not one turn per value.
        EXPECT_EQ(turns.Turns(), 1);
        QFile after(file);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), oldBytes);
        // Let go, the same Aceptar saves all five in one turn.
        holder.Release();
        // The turn count is cleared so that the next count covers only the second Aceptar.
        turns.Turns();
        ui.Press([&] { d.btnAceptarClick(); });
        EXPECT_EQ(d.ModalResult, mrOk);
        EXPECT_EQ(turns.Turns(), 1);
    });
    // The refusal's message is the only one; the successful save adds none.
    EXPECT_EQ(ui.Messages.size(), 1u);
    const std::map<QString, QString> stored = mainValuesInFile(file);
    // FB_PASS is taken from the file into the expected map, so only the other four are compared as
    // text; the next line checks what it deciphers to.
    EXPECT_EQ(stored, (std::map<QString, QString>{{QStringLiteral("FB_SERVIDOR"), newPlace[0]},
                                                  {QStringLiteral("FB_DATOS"), newPlace[1]},
                                                  {QStringLiteral("FB_BD"), newPlace[2]},
                                                  {QStringLiteral("FB_USER"), QStringLiteral("SYSDBA")},
                                                  {QStringLiteral("FB_PASS"), stored.at(QStringLiteral("FB_PASS"))}}));
    EXPECT_EQ(DescifrarTexto(stored.at(QStringLiteral("FB_PASS"))), QStringLiteral("nueva"));
}

// The stored password is offered for the stored place only: moved to another
// server, folder or database, the dialog asks for it to be typed again, and
// the move itself wants the stored SYSDBA password.
TEST_F(Catalogue, TheStoredPasswordGoesToNoOtherPlace)
{
    TAppServices form(ui);
    auto stored = [&](const char *name) {
        return form.State()
            .ConfigStore.GetRegistryData(TRootKey::LocalMachine, kQuelvaKey, QLatin1String(name))
            .AsString();
    };
    // The stored folder is kept to show that none of the refused moves below writes a new one.
    const QString folder = stored("FB_DATOS");
    const QString moved = QStringLiteral("El servidor o la base de datos cambiaron: escriba la contraseña de SYSDBA "
                                         "de la nueva conexión principal.");
    const struct {
        const char *server, *folder, *database;
    } places[] = {{"127.0.0.1/3051", nullptr, nullptr}, {nullptr, "/otra/", nullptr}, {nullptr, nullptr, "OTRA.fdb"}};
    for (const auto &place : places) {
        ui.Messages.clear();
        ui.OnForm<TfmConexionPpal>(QStringLiteral("fmConexionPpal"), [&](TfmConexionPpal &d) {
            // The stored password is offered deciphered while the place is unchanged.
            EXPECT_EQ(d.Edit9, QStringLiteral("masterkey"));
            if (place.server)
                d.Edit5 = QLatin1String(place.server);
            if (place.folder)
                d.Edit6 = QLatin1String(place.folder);
            if (place.database)
                d.Edit7 = QLatin1String(place.database);
            d.btnAceptarClick();
            // After a move, Aceptar keeps the dialog open, empties the password box, gives it the
            // focus and shows the message; Cancel then closes it without storing anything.
            EXPECT_EQ(d.ModalResult, mrNone);
            EXPECT_TRUE(d.Edit9.isEmpty());
            EXPECT_EQ(d.ActiveControl, QStringLiteral("Edit9"));
            d.btnCancelarClick();
        });
        form.Commands().Click(QStringLiteral("DefinicindeConexinMicrosipPrincipal1Click"));
        EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtInformation, moved}}));
        EXPECT_EQ(stored("FB_DATOS"), folder);
        EXPECT_EQ(stored("FB_BD"), QStringLiteral("EMPRESA_DEMO.fdb"));
    }

    // Typed again, it goes to the new place only for who knows the stored
    // one: a wrong or cancelled answer to "Indique el password de SYSDBA:"
    // moves nothing.
    auto prompt = [&](const char *password, bool accept) {
        ui.OnForm<TfmPasswdPpal>(QStringLiteral("fmPasswdPpal"), [=](TfmPasswdPpal &p) {
            p.Edit1 = QLatin1String(password);
            accept ? p.AceptarClick() : p.CancelarClick();
        });
    };
    prompt("otraclave", true);
    prompt("masterkey", false);
    prompt("masterkey", true);
    ui.Messages.clear();
    ui.OnForm<TfmConexionPpal>(QStringLiteral("fmConexionPpal"), [&](TfmConexionPpal &d) {
        d.Edit7 = QStringLiteral("OTRA.fdb");
        // This first Aceptar empties Edit9, since the place moved, so the password is typed again
        // before the three Aceptar clicks that meet the three prompts.
        d.btnAceptarClick();
        d.Edit9 = QStringLiteral("masterkey");
        for (int answer = 0; answer < 3; ++answer) {
            d.btnAceptarClick();
            // The first two answers leave the dialog open and FB_BD as stored; only the third
            // stores the move and closes.
            EXPECT_EQ(d.ModalResult, answer < 2 ? mrNone : mrOk) << answer;
            if (answer < 2) {
                EXPECT_EQ(stored("FB_BD"), QStringLiteral("EMPRESA_DEMO.fdb")) << answer;
            }
        }
    });
    form.Commands().Click(QStringLiteral("DefinicindeConexinMicrosipPrincipal1Click"));
    // Only two messages: the one about the move and the one for the wrong password; the cancelled
    // prompt adds none.
    EXPECT_EQ(ui.Texts(), (std::vector<QString>{moved, QStringLiteral("El password de SYSDBA de la conexión principal "
                                                                      "es inválido. Se cancela la operación. ")}));
    EXPECT_EQ(stored("FB_BD"), QStringLiteral("OTRA.fdb"));
    EXPECT_EQ(stored("FB_PASS"), CifrarTexto(QStringLiteral("masterkey")));

    // The same place keeps the offered password.
    ui.OnForm<TfmConexionPpal>(QStringLiteral("fmConexionPpal"), [&](TfmConexionPpal &d) {
        d.btnAceptarClick();
        // At the same place Aceptar stores at once: no prompt and no new message, so the count
        // stays at two.
        EXPECT_EQ(d.ModalResult, mrOk);
    });
    form.Commands().Click(QStringLiteral("DefinicindeConexinMicrosipPrincipal1Click"));
    EXPECT_EQ(ui.Messages.size(), 2u);
    EXPECT_EQ(stored("FB_PASS"), CifrarTexto(QStringLiteral("masterkey")));
}

// Emptying the stored password, or putting one of the user's choosing or
// another user, wants the stored SYSDBA password first: changed without it,
// the password would open the move of the main connection to anyone.
TEST_F(Catalogue, TheLoginOfTheMainConnectionChangesOnlyWithTheStoredPassword)
{
    TAppServices form(ui);
    auto stored = [&](const char *name) {
        return form.State()
            .ConfigStore.GetRegistryData(TRootKey::LocalMachine, kQuelvaKey, QLatin1String(name))
            .AsString();
    };
    // The stored password and user are kept so each refused change can be compared against them.
    const QString password = stored("FB_PASS");
    const QString user = stored("FB_USER");
    ASSERT_FALSE(password.isEmpty());
    const struct {
        const char *user, *password;
    } changes[] = {{"SYSDBA", ""}, {"SYSDBA", "mia"}, {"OTRO", "masterkey"}};
    for (const auto &change : changes) {
        // accept false cancels the prompt; accept true answers it with a wrong password, which the
        // trace labels "wrong".
        for (const bool accept : {false, true}) {
            SCOPED_TRACE(std::string(change.user) + " " + change.password + (accept ? " wrong" : " cancelled"));
            ui.OnForm<TfmPasswdPpal>(QStringLiteral("fmPasswdPpal"), [=](TfmPasswdPpal &p) {
                p.Edit1 = QStringLiteral("otraclave");
                accept ? p.AceptarClick() : p.CancelarClick();
            });
            ui.OnForm<TfmConexionPpal>(QStringLiteral("fmConexionPpal"), [&](TfmConexionPpal &d) {
                d.Edit8 = QLatin1String(change.user);
                d.Edit9 = QLatin1String(change.password);
                d.btnAceptarClick();
                EXPECT_EQ(d.ModalResult, mrNone);
                d.btnCancelarClick();
            });
            form.Commands().Click(QStringLiteral("DefinicindeConexinMicrosipPrincipal1Click"));
            // The prompt is the last form shown, so it came after the dialog's Aceptar, and
            // neither answer let the change through.
            EXPECT_EQ(ui.FormsShown.back(), QStringLiteral("fmPasswdPpal"));
            EXPECT_EQ(stored("FB_PASS"), password);
            EXPECT_EQ(stored("FB_USER"), user);
        }
    }

    // With the stored password typed, the new one is stored.
    ui.OnForm<TfmPasswdPpal>(QStringLiteral("fmPasswdPpal"), [](TfmPasswdPpal &p) {
        p.Edit1 = QStringLiteral("masterkey");
        p.AceptarClick();
    });
    ui.OnForm<TfmConexionPpal>(QStringLiteral("fmConexionPpal"), [&](TfmConexionPpal &d) {
        d.Edit9 = QStringLiteral("mia");
        d.btnAceptarClick();
        EXPECT_EQ(d.ModalResult, mrOk);
    });
    form.Commands().Click(QStringLiteral("DefinicindeConexinMicrosipPrincipal1Click"));
    EXPECT_EQ(stored("FB_PASS"), CifrarTexto(QStringLiteral("mia")));
}

// An "Aceptar" that changed nothing keeps what is stored: a password that
// does not decipher (the box shows none) stays, so that moving the main
// connection still wants the stored SYSDBA password; and a value of digits
// stays the text it is.
TEST_F(Catalogue, AnAcceptThatChangedNothingKeepsTheStoredValues)
{
    TAppServices form(ui);
    auto stored = [&](const char *name) {
        // GetRegistryText reads the value as text, which is how the digit-only server must come
        // back.
        return form.State().ConfigStore.GetRegistryText(kQuelvaKey, QLatin1String(name));
    };
    auto store = [&](const char *name, const QString &value) {
        ASSERT_TRUE(form.State().ConfigStore.SetRegistryData(TRootKey::LocalMachine, kQuelvaKey, QLatin1String(name),
                                                             rdString, Variant(value)));
    };
    const QString damaged = QStringLiteral("mia"); // typed into the file in plain: too short to decipher
    store("FB_PASS", damaged);
    // A server made only of digits must stay "0012" as text, keeping its leading zeros.
    store("FB_SERVIDOR", QStringLiteral("0012"));
    const QString folder = stored("FB_DATOS");
    ui.OnForm<TfmConexionPpal>(QStringLiteral("fmConexionPpal"), [&](TfmConexionPpal &d) {
        EXPECT_EQ(d.Edit5, QStringLiteral("0012"));
        // The stored password does not decipher, so the box shows none.
        EXPECT_TRUE(d.Edit9.isEmpty());
        // Aceptar with nothing changed stores nothing: no message, the unreadable password kept,
        // and server and folder unchanged.
        d.btnAceptarClick();
        EXPECT_EQ(d.ModalResult, mrOk);
    });
    form.Commands().Click(QStringLiteral("DefinicindeConexinMicrosipPrincipal1Click"));
    // front() is read only when the expectation fails, which means the list is not empty.
    EXPECT_TRUE(ui.Messages.empty()) << ui.Messages.front().Text.toStdString();
    EXPECT_EQ(stored("FB_PASS"), damaged);
    EXPECT_EQ(stored("FB_SERVIDOR"), QStringLiteral("0012"));
    EXPECT_EQ(stored("FB_DATOS"), folder);

    // Moving it still asks for the stored password, which no typed one matches.
    ui.OnForm<TfmPasswdPpal>(QStringLiteral("fmPasswdPpal"), [](TfmPasswdPpal &p) {
        // The answer cannot match a stored value that does not decipher, so the move to another
        // folder is refused.
        p.Edit1 = QStringLiteral("masterkey");
        p.AceptarClick();
    });
    ui.OnForm<TfmConexionPpal>(QStringLiteral("fmConexionPpal"), [&](TfmConexionPpal &d) {
        d.Edit6 = QStringLiteral("/otra/");
        d.btnAceptarClick();
        EXPECT_EQ(d.ModalResult, mrNone);
        d.btnCancelarClick();
    });
    form.Commands().Click(QStringLiteral("DefinicindeConexinMicrosipPrincipal1Click"));
    EXPECT_EQ(ui.FormsShown.back(), QStringLiteral("fmPasswdPpal"));
    EXPECT_EQ(stored("FB_DATOS"), folder);
    EXPECT_EQ(stored("FB_PASS"), damaged);
}

TEST_F(Catalogue, AFirebirdEntryRunsTheMarketingModules)
{
    TAppServices form(ui);
    // The session is user 0, SYSDBA, signed in on the main ERP.
    SignInOnTheMainErp(form.State(), 0, QStringLiteral("SYSDBA"));
    pick(QStringLiteral("Mercadotecnia"));
    ui.OnForm<TModuleDialog>(QStringLiteral("fmVelmoFO1"), [&](TModuleDialog &d) { ui.Press([&] { d.BitBtn2Click(); }); });
    // The command connects through the queued pick, then opens the cube after the module dialog is
    // answered.
    form.Commands().Click(QStringLiteral("Oportunidades1Click"));
    // The catalogue connection opens the marketing database as IBDatabase2 while the company stays
    // on IBDatabase1, and the entry's login carries the deciphered password.
    EXPECT_EQ(form.State().TIPO_CONN, QStringLiteral("CAT"));
    ASSERT_TRUE(form.State().tvCube1.Active()) << (ui.Messages.empty() ? "" : ui.Messages[0].Text.toStdString());
    EXPECT_EQ(form.State().IBDatabase2.DatabaseName, demo.Marketing());
    EXPECT_EQ(form.State().IBDatabase1.DatabaseName, demo.Company());
    EXPECT_EQ(form.State().CatalogueLogin.MOTOR, QStringLiteral("FB"));
    EXPECT_EQ(form.State().CatalogueLogin.pass, QStringLiteral("masterkey"));

    // A cancelled pick leaves no catalogue connection, nor the main
    // connection opened for it.
    form.Connections().Desconectar();
    ui.Messages.clear();
    ui.OnForm<TfmConexionCat>(QStringLiteral("fmConexionCat"), [](TfmConexionCat &p) { p.btnCancelarClick(); });
    EXPECT_FALSE(form.Connections().Conectar_a_Base_Cat());
    EXPECT_TRUE(form.State().TIPO_CONN.isEmpty());
    EXPECT_FALSE(form.State().IBDatabase1.Connected());
}

TEST_F(Catalogue, TheRightsStayThoseOfTheErpUser)
{
    TAppServices form(ui);
    // The signed-in user is 2, VENDEDOR, who holds no right to the catalogue.
    SignInOnTheMainErp(form.State(), 2, QStringLiteral("VENDEDOR"));
    // The catalogue command is refused with the no-right message before any form is shown, and the
    // user's name is left as it was.
    form.Commands().Click(QStringLiteral("CatlogodeConexiones1Click"));
    EXPECT_EQ(form.State().G_NomUsuario, QStringLiteral("VENDEDOR"));
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.Messages.back().Text, gMensajeSinDerecho);
    EXPECT_TRUE(ui.FormsShown.empty());
}

TEST_F(Catalogue, AUserWithoutRightsOpensNoCatalogueOrCustomCubeCommand)
{
    TAppServices form(ui);
    // VENDEDOR logs in to the ERP; no row of QVX_DERECHOS_USUARIOS is his.
    ui.OnForm<TfmConfigConexion>(QStringLiteral("fmConfigConexion"), [&](TfmConfigConexion &login) {
        login.EditUsuario = QStringLiteral("VENDEDOR");
        login.ComBoxConexion = QStringLiteral("Demo");
        login.EditContrasenia = QStringLiteral("vendedor");
        ui.Press([&] { login.btnAceptarClick(); });
    });
    ui.OnForm<TfmEmpresas>(QStringLiteral("fmEmpresas"), [&](TfmEmpresas &picker) { ui.Press([&] { picker.btnAceptarClick(); }); });
    ASSERT_TRUE(form.Connections().Conectar_a_Base_Microsip());
    ASSERT_EQ(form.State().G_UsuarioId, 2);
    ASSERT_EQ(form.State().G_NomUsuario, QStringLiteral("VENDEDOR"));

    // Refused on the ERP company: the modules, the custom cubes, their designer and types.
    for (const TCubeCommand &c : CubeCommands()) {
        // Only the commands that run on the ERP connection are checked here; each must be refused
        // and leave TIPO_CONN as "MSP".
        if (c.Connection != TCommandConnection::Erp)
            continue;
        ui.Messages.clear();
        form.Commands().Click(c.Handler);
        EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtInformation, gMensajeSinDerecho}})) << c.Handler.toStdString();
        EXPECT_EQ(form.State().TIPO_CONN, QStringLiteral("MSP")) << c.Handler.toStdString();
    }

    // Refused on the main connection, before any entry of the catalogue is
    // offered; the main connection the command opened, with its stored
    // SYSDBA password, is closed again.
    const std::vector<QString> commands = MainConnectionCommands();
    // Each of the seven main-connection commands is refused; afterwards the main connection is
    // closed again and the status panel says so.
    ASSERT_EQ(commands.size(), 7u);
    for (const QString &handler : commands) {
        ui.Messages.clear();
        form.Commands().Click(handler);
        EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtInformation, gMensajeSinDerecho}})) << handler.toStdString();
        EXPECT_NE(form.State().TIPO_CONN, QStringLiteral("CAT")) << handler.toStdString();
        EXPECT_FALSE(form.State().IBDatabase1.Connected()) << handler.toStdString();
        EXPECT_EQ(form.State().StatusPanels[0], kSinConexionMicrosip) << handler.toStdString();
    }
    // Because a user is signed in, neither the picker nor the SYSDBA prompt is ever shown for
    // these refusals.
    EXPECT_EQ(std::count(ui.FormsShown.begin(), ui.FormsShown.end(), QStringLiteral("fmConexionCat")), 0);
    EXPECT_EQ(std::count(ui.FormsShown.begin(), ui.FormsShown.end(), QStringLiteral("fmPasswdPpal")), 0);

    // Connected through the catalogue (a connection needs no right) as the
    // entry's SYSDBA: the user stays VENDEDOR and is still refused.
    pick(QStringLiteral("Mercadotecnia"));
    // This command connects through the catalogue without needing a right, so TIPO_CONN becomes
    // "CAT" while the session stays user 2.
    form.Commands().Click(QStringLiteral("ConectarseaMSSQL1Click"));
    ASSERT_EQ(form.State().TIPO_CONN, QStringLiteral("CAT"));
    EXPECT_EQ(form.State().IBDatabase2.DatabaseName, demo.Marketing());
    EXPECT_EQ(form.State().G_UsuarioId, 2);
    EXPECT_EQ(form.State().G_NomUsuario, QStringLiteral("VENDEDOR"));
    for (const char *handler : {"Oportunidades1Click", "CubosPersonalizadorMSSQL1Click"}) {
        ui.Messages.clear();
        form.Commands().Click(QLatin1String(handler));
        EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtInformation, gMensajeSinDerecho}})) << handler;
    }
    // Both refused commands leave the cube inactive.
    EXPECT_FALSE(form.State().tvCube1.Active());
    // Not one command's window was shown.
    for (const TCubeCommand &c : CubeCommands()) {
        // Commands with no dialog of their own are skipped; no other command's dialog may appear
        // in FormsShown.
        if (c.Dialog.isEmpty())
            continue;
        EXPECT_EQ(std::count(ui.FormsShown.begin(), ui.FormsShown.end(), c.Dialog), 0) << c.Handler.toStdString();
    }
}

TEST_F(Catalogue, BeforeAnErpLoginTheAdministratorTypesTheMainConnectionsPassword)
{
    TAppServices form(ui);
    // No ERP user is signed in, so the main-connection commands ask for the SYSDBA password
    // instead.
    ASSERT_EQ(form.State().G_UsuarioId, TAppState::kNadieConectado);
    // The prompt cancelled: nobody holds a right.
    for (const QString &handler : MainConnectionCommands()) {
        ui.Messages.clear();
        form.Commands().Click(handler);
        EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtInformation, gMensajeSinDerecho}})) << handler.toStdString();
        // With no answer registered, each command shows the prompt last and then refuses.
        EXPECT_EQ(ui.FormsShown.back(), QStringLiteral("fmPasswdPpal")) << handler.toStdString();
    }
    // Each call registers an answer for the next showing of the password prompt.
    auto typed = [&](const char *password) {
        ui.OnForm<TfmPasswdPpal>(QStringLiteral("fmPasswdPpal"), [password](TfmPasswdPpal &p) {
            p.Edit1 = QString::fromLatin1(password);
            p.AceptarClick();
        });
    };
    // A wrong password shows the invalid-password message and leaves nobody signed in.
    typed("otra");
    ui.Messages.clear();
    form.Commands().Click(QStringLiteral("CatlogodeConexiones1Click"));
    EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtInformation, QStringLiteral(
                                                            "El password de SYSDBA de la conexión principal es "
                                                            "inválido. Se cancela la operación. ")}}));
    EXPECT_EQ(form.State().G_UsuarioId, TAppState::kNadieConectado);

    // The right password: the catalogue opens, and the session is SYSDBA's.
    typed("masterkey");
    // The editor is closed at once; only its showing is checked.
    ui.OnForm<TfmConexiones>(QStringLiteral("fmConexiones"), [&](TfmConexiones &d) { d.Close(); });
    form.Commands().Click(QStringLiteral("CatlogodeConexiones1Click"));
    EXPECT_EQ(ui.FormsShown.back(), QStringLiteral("fmConexiones"));
    // The right password makes the session SYSDBA's, user 0.
    EXPECT_EQ(form.State().G_UsuarioId, 0);
    EXPECT_EQ(form.State().G_NomUsuario, QStringLiteral("SYSDBA"));
    // Prompts shown so far are counted, so the later cube command can be shown to ask for none.
    const size_t prompts = std::count(ui.FormsShown.begin(), ui.FormsShown.end(), QStringLiteral("fmPasswdPpal"));
    pick(QStringLiteral("Mercadotecnia"));
    ui.OnForm<TModuleDialog>(QStringLiteral("fmVelmoFO1"), [&](TModuleDialog &d) { ui.Press([&] { d.BitBtn2Click(); }); });
    form.Commands().Click(QStringLiteral("Oportunidades1Click"));
    EXPECT_TRUE(form.State().tvCube1.Active());
    EXPECT_EQ(std::count(ui.FormsShown.begin(), ui.FormsShown.end(), QStringLiteral("fmPasswdPpal")), prompts);
}

TEST_F(Catalogue, SqlServerEntriesLogInWithUserAndPasswordApart)
{
    // The fake server accepts only the fixture's password that contains ";".
    TFakeMsDriver server;
    server.AcceptedPassword = QStringLiteral("x;Initial Catalog=master");
    TAppServices form(ui);
    form.State().MSConnection1.Driver = &server;
    pick(QStringLiteral("Ventas SQL"));
    // One login reaches the fake driver, with server and database read from the connection string
    // and user and password passed apart, so the ";" in the password adds no key.
    EXPECT_TRUE(form.Connections().Conectar_a_Base_Cat());
    ASSERT_EQ(server.Logins.size(), 1u);
    EXPECT_EQ(server.Logins[0].Server, QStringLiteral("SERVIDOR"));
    EXPECT_EQ(server.Logins[0].Database, QStringLiteral("NOMBREBD"));
    EXPECT_EQ(server.Logins[0].User, QStringLiteral("sa"));
    EXPECT_EQ(server.Logins[0].Password, QStringLiteral("x;Initial Catalog=master"));
    EXPECT_EQ(form.State().CatalogueLogin.MOTOR, QStringLiteral("MS"));
    // For an SQL Server entry the login's bd stays empty.
    EXPECT_TRUE(form.State().CatalogueLogin.bd.isEmpty());
    EXPECT_EQ(form.State().TIPO_CONN, QStringLiteral("CAT"));
}

TEST_F(Catalogue, AServerThatCannotBeReachedKeepsThePickerOpen)
{
    TAppServices form(ui); // FreeTDS itself
    // The unreachable server keeps the picker open, so the pick cancels it.
    pick(QStringLiteral("Sin servidor"), false);
    // The failed connection shows one error, leaves MSConnection1 closed and sets no TIPO_CONN.
    EXPECT_FALSE(form.Connections().Conectar_a_Base_Cat());
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Type, mtError);
    EXPECT_FALSE(form.State().MSConnection1.Connected());
    EXPECT_TRUE(form.State().TIPO_CONN.isEmpty());
}

TEST_F(Catalogue, TheEditorRefusesEmptyAndRepeatedNamesAndEnciphersThePassword)
{
    TAppServices form(ui);
    SignInOnTheMainErp(form.State(), 0, QStringLiteral("SYSDBA"));
    ui.OnForm<TfmConexiones>(QStringLiteral("fmConexiones"), [&](TfmConexiones &d) {
        TFbEditDataSet &data = d.dsConexiones;
        // The three fixture rows are loaded.
        EXPECT_EQ(data.RecordCount(), 3);
        const struct {
            const char *name, *motor, *message;
        } refusals[] = {
            {"", "FB", "Indique un nombre de tipo de cubo."},
            {"Nueva", "", "Indique un nombre motor para el cubo."},
            {"Mercadotecnia", "FB", "El nombre ya se encuentra registrado."},
        };
        // Each refused Post shows one message and keeps the row in editing; Cancel drops the
        // appended row before the next case.
        for (const auto &r : refusals) {
            data.Append();
            data.SetValue(QStringLiteral("NOMBRE"), QString::fromUtf8(r.name));
            data.SetValue(QStringLiteral("MOTOR"), QString::fromUtf8(r.motor));
            ui.Messages.clear();
            EXPECT_FALSE(data.Post()) << r.message;
            ASSERT_EQ(ui.Messages.size(), 1u);
            EXPECT_EQ(ui.Messages[0], (TShownMessage{mtInformation, QString::fromUtf8(r.message)}));
            EXPECT_TRUE(data.Editing());
            data.Cancel();
        }
        // A row keeps its own name.
        data.First();
        // Editing the first row and posting it must not count its own name as taken.
        data.Edit();
        data.SetValue(QStringLiteral("USUARIO"), QStringLiteral("SUPERVISOR"));
        EXPECT_TRUE(data.Post());

        data.Append();
        data.SetValue(QStringLiteral("NOMBRE"), QStringLiteral("Nueva"));
        data.SetValue(QStringLiteral("MOTOR"), QStringLiteral("FB"));
        data.SetValue(QStringLiteral("STRING_CONN"), QStringLiteral("servidor:C:\\Microsip datos\\Datos\\Datos.fdb"));
        // The prompt's answer is registered before PasswdClick shows it.
        ui.OnForm<TfmPasswd>(QStringLiteral("fmPasswd"), [](TfmPasswd &p) {
            p.Edit1 = QStringLiteral("clave;1");
            p.AceptarClick();
        });
        d.PasswdClick();
        // Saving and closing ends with mrCancel.
        ui.Press([&] { d.GuardarYCerrarClick(); });
        EXPECT_EQ(d.ModalResult, mrCancel);
    });
    form.Commands().Click(QStringLiteral("CatlogodeConexiones1Click"));
    EXPECT_EQ(SelectValue(demo.Company(), QStringLiteral("SELECT PASSWD FROM QVX_CONEXIONES WHERE NOMBRE = 'Nueva'")).toString(),
              CifrarTexto(QStringLiteral("clave;1")));
    // The new row gets an id above the fixture's ids 1 to 3.
    EXPECT_GT(SelectValue(demo.Company(), QStringLiteral("SELECT CONEXION_ID FROM QVX_CONEXIONES WHERE NOMBRE = 'Nueva'")).toInt(), 3);
    // The edit of the first row's USUARIO was stored once.
    EXPECT_EQ(SelectValue(demo.Company(), QStringLiteral("SELECT COUNT(*) FROM QVX_CONEXIONES WHERE USUARIO = 'SUPERVISOR'")).toInt(), 1);
}

namespace {

// Types a value into a cell of a grid window as the user does: the cell's
// editor, then Enter.
void typeInto(QTableWidget *grid, int row, int column, const QString &text)
{
    grid->setCurrentCell(row, column);
    // editItem opens the cell's editor, which indexWidget then returns; ASSERT_TRUE returns only
    // from this helper.
    grid->editItem(grid->item(row, column));
    QWidget *editor = grid->indexWidget(grid->model()->index(row, column));
    ASSERT_TRUE(editor) << row << "," << column;
    // Text is typed only into a line editor; in any other editor only Enter is pressed, which the
    // test uses to accept the engine column's only choice.
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->selectAll();
        QTest::keyClicks(line, text);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate hands the text over after the key
}

QToolButton *toolButton(QDialog *d, const char *name)
{
    // A missing button records a failure and returns null; callers hand the result straight to
    // mouseClick.
    auto *b = d->findChild<QToolButton *>(QString::fromLatin1(name));
    EXPECT_TRUE(b) << name;
    return b;
}

} // namespace

TEST_F(Catalogue, TheEditorWindowTypesSavesAndDeletesEntries)
{
    // The real Qt port shows real widgets, which the modal hook drives.
    TQtUiPort qt;
    TAppServices form(qt);
    SignInOnTheMainErp(form.State(), 0, QStringLiteral("SYSDBA"));
    QStringList boxes;
    // Every modal dialog goes through this hook: message boxes are recorded and answered OK, the
    // password dialog is typed into and accepted, and any other dialog but the editor is rejected.
    SetModalHook([&](QDialog *d) -> int {
        if (auto *box = qobject_cast<QMessageBox *>(d)) {
            boxes << box->text();
            return QMessageBox::Ok;
        }
        if (d->objectName() == QLatin1String("fmPasswd")) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Indique su password:"));
            QTest::keyClicks(d->findChild<QLineEdit *>(), QStringLiteral("clave;1"));
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text() == QLatin1String("Aceptar"))
                    QTest::mouseClick(b, Qt::LeftButton);
            return d->result();
        }
        if (d->objectName() != QLatin1String("fmConexiones"))
            return QDialog::Rejected;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Catálogo de Conexiones a BDs"));
        QStringList notes;
        for (QLabel *l : d->findChildren<QLabel *>())
            notes << l->text();
        EXPECT_TRUE(notes.contains(QStringLiteral("String de Conexión Ejemplo Firebird:  servidor:C:\\Microsip "
                                                  "datos\\Datos\\Datos.fdb  ")));
        auto *grid = d->findChild<QTableWidget *>(QStringLiteral("dbConexiones"));
        EXPECT_TRUE(grid);
        if (!grid)
            return QDialog::Rejected;
        QStringList titles;
        for (int c = 0; c < grid->columnCount(); ++c)
            titles << grid->horizontalHeaderItem(c)->text();
        // The grid shows these five columns in this order.
        EXPECT_EQ(titles, QStringList({QStringLiteral("Nombre"), QStringLiteral("String de Conexión"), QStringLiteral("Motor"),
                                       QStringLiteral("Usuario"), QStringLiteral("Contraseña")}));
        // The entries by name, then the blank row; a stored password shows as stars.
        EXPECT_EQ(grid->rowCount(), 4);
        EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Mercadotecnia"));
        // The engine FB is shown as "Firebird" while MS is shown as is, and a stored password
        // shows as stars.
        EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("Firebird"));
        EXPECT_EQ(grid->item(0, 4)->text(), QStringLiteral("********"));
        EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("MS"));
        EXPECT_EQ(grid->item(1, 4)->text(), QString());

        // A new row without engine, then with a name taken: refused on "Guardar"
        // and on leaving the row, the cursor staying on it.
        typeInto(grid, 3, 0, QStringLiteral("Mercadotecnia"));
        typeInto(grid, 3, 1, QStringLiteral("servidor:C:\\Microsip datos\\Datos\\Datos.fdb"));
        // The first Guardar is refused because the engine is missing.
        QTest::mouseClick(toolButton(d, "tbGuardar"), Qt::LeftButton);
        // Enter on the empty engine cell picks the only engine offered.
        typeInto(grid, 3, 2, QString()); // the only engine offered
        EXPECT_EQ(grid->item(3, 2)->text(), QStringLiteral("Firebird"));
        // Guardar is refused again, this time for the name, and moving up from the row is refused
        // the same way.
        QTest::mouseClick(toolButton(d, "tbGuardar"), Qt::LeftButton);
        QTest::keyClick(grid, Qt::Key_Up);
        EXPECT_EQ(boxes, QStringList({QStringLiteral("Indique un nombre motor para el cubo."),
                                      QStringLiteral("El nombre ya se encuentra registrado."),
                                      QStringLiteral("El nombre ya se encuentra registrado.")}));
        EXPECT_EQ(grid->currentRow(), 3);
        EXPECT_EQ(grid->rowCount(), 5) << "the new row and a blank one";

        // Renamed, the row can be saved; the password button inside the cell opens the password
        // dialog that the hook answers.
        typeInto(grid, 3, 0, QStringLiteral("Nueva"));
        typeInto(grid, 3, 3, QStringLiteral("SYSDBA"));
        auto *passwd = grid->cellWidget(3, 4)->findChild<QToolButton *>(QStringLiteral("PASSWD"));
        EXPECT_TRUE(passwd);
        if (passwd)
            QTest::mouseClick(passwd, Qt::LeftButton);
        EXPECT_EQ(grid->item(3, 4)->text(), QStringLiteral("********"));
        // Saved with no new message box, the rows are sorted again, so "Nueva" moves to row 1 and
        // "Sin servidor" to row 2.
        QTest::mouseClick(toolButton(d, "tbGuardar"), Qt::LeftButton);
        EXPECT_EQ(boxes.size(), 3);
        EXPECT_EQ(grid->rowCount(), 5) << "four entries and the blank row";
        EXPECT_EQ(grid->item(1, 0)->text(), QStringLiteral("Nueva"));

        // Control + Delete on "Sin servidor", then "Guardar y Cerrar".
        grid->setCurrentCell(2, 0);
        // Control+Delete removes "Sin servidor" from the grid, leaving three entries and the blank
        // row.
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(grid->rowCount(), 4);
        QTest::mouseClick(toolButton(d, "tbGuardarYCerrar"), Qt::LeftButton);
        return d->result();
    });
    form.Commands().Click(QStringLiteral("CatlogodeConexiones1Click"));
    // The hook is cleared so no later modal dialog runs this lambda, whose captures end with the
    // test.
    SetModalHook(nullptr);
    EXPECT_EQ(SelectValue(demo.Company(), QStringLiteral("SELECT PASSWD FROM QVX_CONEXIONES WHERE NOMBRE = 'Nueva'")).toString(),
              CifrarTexto(QStringLiteral("clave;1")));
    EXPECT_EQ(SelectValue(demo.Company(), QStringLiteral("SELECT MOTOR FROM QVX_CONEXIONES WHERE NOMBRE = 'Nueva'")).toString(),
              QStringLiteral("FB"));
    EXPECT_GT(SelectValue(demo.Company(), QStringLiteral("SELECT CONEXION_ID FROM QVX_CONEXIONES WHERE NOMBRE = 'Nueva'")).toInt(), 3);
    // The deleted entry is gone from the table after Guardar y Cerrar.
    EXPECT_EQ(SelectValue(demo.Company(), QStringLiteral("SELECT COUNT(*) FROM QVX_CONEXIONES WHERE NOMBRE = 'Sin servidor'")).toInt(), 0);
}
