// The start of the program over files it cannot use: each is named with its
// fault, once, and the program goes on without its entries.
#include "app/StartupCheck.h"

#include "app/AppServices.h"

#include "AppTestSupport.h"
#include "DamagedFile.h"
#include "ScriptedUi.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(StartupCheck, EachFileThatCannotBeUsedIsNamedOnceAndTheProgramGoesOn)
{
    TEmptyHome home;
    const QString registry = QDir(home.Path()).filePath(QStringLiteral("Quelva_Registro.xml"));
    const QString settings = QDir(home.Path()).filePath(QStringLiteral("Quelva_Params.xml"));
    const QByteArray damaged = "<Registro><Clave Nombre=\"SOFTWARE\">";
    ASSERT_TRUE(PutDamagedFile(registry, damaged));
    ASSERT_TRUE(PutDamagedFile(settings, QByteArray())); // a folder

    TScriptedUi ui;
    TAppServices form(ui); // reading the registry file at start raises nothing
    ReportStartupFaults(form.State());
    ASSERT_EQ(ui.Messages.size(), 2u);
    EXPECT_EQ(ui.Messages[0].Type, mtError);
    EXPECT_TRUE(ui.Messages[0].Text.startsWith(QStringLiteral("El archivo del registro \"%1\" está dañado").arg(registry)))
        << ui.Messages[0].Text.toStdString();
    EXPECT_EQ(ui.Messages[1].Type, mtError);
    EXPECT_TRUE(ui.Messages[1].Text.startsWith(
        QStringLiteral("No se puede leer el archivo de configuración \"%1\": es una carpeta.").arg(settings)))
        << ui.Messages[1].Text.toStdString();

    // The settings were told about: reading them again says nothing more.
    form.State().ConfigStore.GetRegistryData(TRootKey::LocalMachine, QStringLiteral("\\SOFTWARE\\Quelva\\"),
                                             QStringLiteral("FB_BD"));
    EXPECT_EQ(ui.Messages.size(), 2u);
    // The login finds no connections, says why, and the file stays as it was.
    form.Commands().Click(QStringLiteral("ConectarseaMicrosip1Click"));
    ASSERT_EQ(ui.Messages.size(), 3u);
    EXPECT_TRUE(ui.Messages[2].Text.contains(registry)) << ui.Messages[2].Text.toStdString();
    EXPECT_FALSE(form.State().IBDatabase1.Connected());
    EXPECT_TRUE(StillAsPut(registry, damaged));
}

TEST(StartupCheck, SoundOrMissingFilesSayNothing)
{
    TEmptyHome home;
    TScriptedUi ui;
    TAppServices form(ui);
    ReportStartupFaults(form.State());
    form.State().ConfigStore.CrearArchivo();
    ReportStartupFaults(form.State());
    EXPECT_TRUE(ui.Messages.empty());
}
