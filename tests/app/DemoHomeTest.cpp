// The program's folder that demo/make-demo writes.
#include "app/AppCipher.h"
#include "app/AppServices.h"
#include "app/CubeCommands.h"
#include "app/LoginForm.h"

#include "AppTestSupport.h"
#include "ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// The captions of a layout that are empty: its fields', its measures' and the
// measures button's; "unreadable" for a file that is no well-formed XML.
QStringList emptyCaptions(const QString &path)
{
    // A file that cannot be opened is reported as a single "unreadable" entry.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("unreadable")};
    QStringList empty;
    QXmlStreamReader xml(&f);
    // Only start elements are examined; text, end tags and other tokens are skipped.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        // A missing caption reads as empty, so it counts like a blank one; an entry reads, for
        // example, "field VENDEDOR".
        if ((xml.name() == u"field" || xml.name() == u"measure_fields") && a.value(QLatin1String("caption")).trimmed().isEmpty())
            empty << xml.name().toString() + QLatin1Char(' ') + a.value(QLatin1String("name")).toString();
    }
    // A parse error is appended after the entries already found, so a broken file yields
    // "unreadable" even when it has blank captions.
    if (xml.hasError())
        empty << QStringLiteral("unreadable");
    return empty;
}

TEST(DemoHome, HoldsTheDemoEntryTheMainConnectionAndTheLayoutFolders)
{
    TDemoCopy demo;
    ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
    TScriptedUi ui;
    TAppServices form(ui);
    // Loading the connections must find exactly the demo entry, whose prefix and folder are the
    // demo's data folder.
    form.Forms().fmConfigConexion().ObtenerConexiones();
    EXPECT_EQ(form.Forms().fmConfigConexion().ComBoxConexionItems, QStringList{QStringLiteral("Demo")});
    EXPECT_EQ(form.Forms().fmConfigConexion().DatabasePrefixAndFolder(QStringLiteral("Demo")), demo.Datos());

    const QString quelva = QStringLiteral("\\SOFTWARE\\Quelva\\");
    // Reads one value under the program's machine-wide registry key through the config store, as a
    // string.
    auto setting = [&](const char *name) {
        return VarToStr(
            form.State().ConfigStore.GetRegistryData(TRootKey::LocalMachine, quelva, QString::fromLatin1(name)));
    };
    EXPECT_EQ(setting("FB_SERVIDOR"), QString());
    EXPECT_EQ(setting("FB_DATOS"), demo.Datos());
    EXPECT_EQ(setting("FB_BD"), QStringLiteral("EMPRESA_DEMO.fdb"));
    EXPECT_EQ(setting("FB_USER"), QStringLiteral("SYSDBA"));
    // The password is stored enciphered and must decipher to the demo's password.
    EXPECT_EQ(DescifrarTexto(setting("FB_PASS")), QStringLiteral("masterkey"));
    // Masking the permissions with the group and other read bits must leave nothing, so only the
    // owner can read the file.
    EXPECT_EQ(QFileInfo(form.State().ConfigStore.FileName()).permissions() &
                  (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    // Every cube command with a layout folder needs that folder, at least one .mds layout in it,
    // and no blank caption in any layout.
    for (const TCubeCommand &c : CubeCommands()) {
        if (!c.LayoutFolder.isEmpty()) {
            EXPECT_TRUE(QFileInfo(demo.Home() + c.LayoutFolder).isDir()) << c.LayoutFolder.toStdString();
            const QFileInfoList layouts = QDir(demo.Home() + c.LayoutFolder).entryInfoList({QStringLiteral("*.mds")});
            EXPECT_FALSE(layouts.isEmpty()) << "no sample layout in " << c.LayoutFolder.toStdString();
            for (const QFileInfo &layout : layouts)
                EXPECT_EQ(emptyCaptions(layout.filePath()), QStringList()) << layout.fileName().toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo(form.State().PATH).isDir());
    // None of these checks may have shown the user a message.
    EXPECT_TRUE(ui.Messages.empty());
}

} // namespace
