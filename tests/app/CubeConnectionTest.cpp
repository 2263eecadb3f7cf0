// The cube connection and what the user reads when it fails.
#include "app/AppServices.h"

#include "platform/firebird/FbClient.h"

#include "AppTestSupport.h"
#include "platform/firebird/FbTestSupport.h"
#include "ScriptedUi.h"


#include <gtest/gtest.h>

namespace {

// Each test gets an empty home, a temporary folder for its databases and a scripted UI that
// records every message the code would show.
class CubeConnection : public ::testing::Test {
protected:
    TEmptyHome home;
    QTemporaryDir dir;
    TScriptedUi ui;
};

TEST_F(CubeConnection, OpensTheDatabaseAndShowsItsName)
{
    const QString file = CreateErpShell(dir.filePath(QStringLiteral("empresa.fdb")));
    TAppServices form(ui);
    form.State().G_UsuarioId = 7;
    form.State().G_NomUsuario = QStringLiteral("ANA");
    // An empty database name fails, and since the messages are checked as empty at the end, this
    // refusal shows the user nothing.
    EXPECT_FALSE(
        form.Connections().Conectar_Base_FireBird_Para_Cubo(QStringLiteral("sysdba"), QStringLiteral("x"), QString()));
    EXPECT_TRUE(
        form.Connections().Conectar_Base_FireBird_Para_Cubo(QStringLiteral("sysdba"), QStringLiteral("x"), file));
    // Success leaves the cube's transaction active and puts the database path in the second status
    // panel.
    EXPECT_TRUE(form.State().trTrans2.Active());
    EXPECT_EQ(form.State().StatusPanels[1], file);
    // SYSDBA is this connection's database login, not the user whose rights count.
    EXPECT_EQ(form.State().G_NomUsuario, QStringLiteral("ANA"));
    // The user id and name set before connecting are expected unchanged afterwards.
    EXPECT_EQ(form.State().G_UsuarioId, 7);
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(CubeConnection, FailuresAreToldInTheUsersWords)
{
    // A null library keeps the loaded client library; a name forces that library to be loaded, so
    // the failure comes from loading it.
    const struct {
        QString database;
        const char *library;
        const char *shown;
    } cases[] = {
        {dir.filePath(QStringLiteral("no-existe.fdb")), nullptr, "La carpeta de datos Microsip no es válida."},
        {QStringLiteral("127.0.0.1/%1:/datos/x.fdb").arg(FbDeadPort()), nullptr, "No se puede hacer contacto con el servidor."},
        {dir.filePath(QStringLiteral("x.fdb")), "libfbclient-no-existe.so",
         "No es posible cargar la librería fbclient.dll. \rIntente copiarla a la carpeta del programa e intente nuevamente."},
    };
    TAppServices form(ui);
    for (const auto &c : cases) {
        // Cleared per case so the check below sees only this case's messages.
        ui.Messages.clear();
        if (c.library)
            FbClient::SetLibraryName(QString::fromLatin1(c.library));
        EXPECT_FALSE(form.Connections().Conectar_Base_FireBird_Para_Cubo(QStringLiteral("SYSDBA"), QStringLiteral("x"),
                                                                         c.database));
        // The usual library is restored right after the call, before the checks, so a failed
        // expectation cannot leave later cases on the missing one.
        if (c.library)
            FbClient::SetLibraryName(QStringLiteral("libfbclient.so.2"));
        // Each failure shows exactly one error, in the user's words rather than the server's.
        EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtError, QString::fromUtf8(c.shown)}}));
        // After every failure the second status panel falls back to the no-connection text.
        EXPECT_EQ(form.State().StatusPanels[1], QStringLiteral("Sin Conexión para Cubo"));
    }
}

} // namespace
