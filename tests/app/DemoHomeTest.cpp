// The program's folder that demo/make-demo writes.
#include "app/AppCipher.h"
#include "app/CubeCommands.h"
#include "app/Form1.h"
#include "app/LoginForm.h"

#include "AppTestSupport.h"
#include "ScriptedUi.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(DemoHome, HoldsTheDemoEntryTheMainConnectionAndTheLayoutFolders)
{
    TDemoCopy demo;
    ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
    TScriptedUi ui;
    TForm1 form(ui);
    form.fmConfigConexion().ObtenerConexiones();
    EXPECT_EQ(form.fmConfigConexion().ComBoxConexionItems, QStringList{QStringLiteral("Demo")});
    EXPECT_EQ(form.fmConfigConexion().DatabasePrefixAndFolder(QStringLiteral("Demo")), demo.Datos());

    const QString quelva = QStringLiteral("\\SOFTWARE\\Quelva\\");
    auto setting = [&](const char *name) {
        return VarToStr(form.ConfigStore.GetRegistryData(TRootKey::LocalMachine, quelva, QString::fromLatin1(name)));
    };
    EXPECT_EQ(setting("FB_SERVIDOR"), QString());
    EXPECT_EQ(setting("FB_DATOS"), demo.Datos());
    EXPECT_EQ(setting("FB_BD"), QStringLiteral("EMPRESA_DEMO.fdb"));
    EXPECT_EQ(setting("FB_USER"), QStringLiteral("SYSDBA"));
    EXPECT_EQ(DescifrarTexto(setting("FB_PASS")), QStringLiteral("masterkey"));
    EXPECT_EQ(QFileInfo(form.ConfigStore.FileName()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    for (const TCubeCommand &c : CubeCommands()) {
        if (!c.LayoutFolder.isEmpty()) {
            EXPECT_TRUE(QFileInfo(demo.Home() + c.LayoutFolder).isDir()) << c.LayoutFolder.toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo(form.PATH).isDir());
    EXPECT_TRUE(ui.Messages.empty());
}

} // namespace
