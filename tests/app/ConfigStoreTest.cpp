#include "app/ConfigStore.h"

#include "app/AppCipher.h"

#include "DamagedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

const QString kQuelva = QStringLiteral("\\SOFTWARE\\Quelva\\");
const QString kEntry = QStringLiteral("\\SOFTWARE\\Microsip\\Conexiones\\");

// One step of a table: write (when value is set) or read a registry value.
struct Step {
    enum Kind { Write, Read } kind;
    QString path;
    QString name;
    Variant value;    // written, or expected
};

class ConfigStoreFile : public ::testing::Test {
protected:
    QString fileText() const
    {
        QFile f(store.FileName());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void run(const std::vector<Step> &steps)
    {
        for (const Step &s : steps) {
            if (s.kind == Step::Write) {
                EXPECT_TRUE(store.SetRegistryData(TRootKey::LocalMachine, s.path, s.name, rdString, s.value))
                    << s.name.toStdString();
            } else {
                const Variant got = store.GetRegistryData(TRootKey::LocalMachine, s.path, s.name);
                EXPECT_EQ(got.VarType(), s.value.VarType()) << s.path.toStdString() << " " << s.name.toStdString();
                EXPECT_EQ(VarToStr(got), VarToStr(s.value)) << s.path.toStdString() << " " << s.name.toStdString();
            }
        }
    }
    int count(const QString &element) const { return int(fileText().count(QLatin1Char('<') + element + QLatin1Char('>'))); }

    QTemporaryDir dir;
    TConfigStore store{dir.path()};
};

} // namespace

TEST_F(ConfigStoreFile, EdgeCases)
{
    struct Case {
        const char *what;
        std::vector<Step> steps;
        std::vector<std::pair<QString, int>> elementCounts; // in the file afterwards
    };
    const Case cases[] = {
        {"a missing file reads empty texts and a zero type",
         {{Step::Read, kQuelva, QStringLiteral("FB_SERVIDOR"), Variant(QString())},
          {Step::Read, kEntry + QStringLiteral("Local"), QStringLiteral("Tipo de acceso"), Variant(0)},
          {Step::Read, kEntry + QStringLiteral("Local"), QStringLiteral("Protocolo"), Variant(0)}},
         {}},
        {"writing FB_BD twice updates one Parametro",
         {{Step::Write, kQuelva, QStringLiteral("FB_BD"), Variant(QStringLiteral("uno.fdb"))},
          {Step::Write, kQuelva, QStringLiteral("FB_BD"), Variant(QStringLiteral("dos.fdb"))},
          {Step::Read, QStringLiteral("\\software\\quelva\\"), QStringLiteral("fb_bd"), Variant(QStringLiteral("dos.fdb"))}},
         {{QStringLiteral("Parametro"), 1}, {QStringLiteral("Ruta>\\SOFTWARE\\Quelva\\\\</Ruta"), 1}}},
        {"the four values of a new entry make one Conexion",
         {{Step::Write, kEntry + QStringLiteral("Local"), QStringLiteral("Tipo de acceso"), Variant(1)},
          {Step::Write, kEntry + QStringLiteral("Local"), QStringLiteral("Protocolo"), Variant(0)},
          {Step::Write, kEntry + QStringLiteral("Local"), QStringLiteral("Directorio de datos"),
           Variant(QStringLiteral("C:\\Microsip datos\\"))},
          {Step::Write, kEntry + QStringLiteral("Local"), QStringLiteral("Nombre del servidor"), Variant(QString())},
          {Step::Read, kEntry + QStringLiteral("local"), QStringLiteral("Tipo de acceso"), Variant(1)},
          {Step::Read, kEntry + QStringLiteral("Local"), QStringLiteral("Directorio de datos"),
           Variant(QStringLiteral("C:\\Microsip datos\\"))}},
         {{QStringLiteral("Conexion"), 1}, {QStringLiteral("Tipo"), 1}, {QStringLiteral("Protocolo"), 1},
          {QStringLiteral("CarpetaDatos"), 1}, {QStringLiteral("Nombre"), 1}}},
        {"an entry written as LOCAL is read as Local but written apart",
         {{Step::Write, kEntry + QStringLiteral("LOCAL"), QStringLiteral("Tipo de acceso"), Variant(0)},
          {Step::Read, kEntry + QStringLiteral("Local"), QStringLiteral("Tipo de acceso"), Variant(0)},
          {Step::Write, kEntry + QStringLiteral("Local"), QStringLiteral("Tipo de acceso"), Variant(1)}},
         {{QStringLiteral("Conexion"), 2}}},
        {"numbers read as integers, other texts as texts",
         {{Step::Write, kQuelva, QStringLiteral("FB_USER"), Variant(QStringLiteral("0012"))},
          {Step::Read, kQuelva, QStringLiteral("FB_USER"), Variant(12)},
          {Step::Write, kQuelva, QStringLiteral("FB_DATOS"), Variant(QStringLiteral("C:\\Microsip datos\\"))},
          {Step::Read, kQuelva, QStringLiteral("FB_DATOS"), Variant(QStringLiteral("C:\\Microsip datos\\"))},
          {Step::Read, kQuelva, QStringLiteral("NO_ESTA"), Variant(QString())}},
         {}},
        {"blanks around a mapped value name",
         {{Step::Write, kEntry + QStringLiteral("Norte"), QStringLiteral("  Tipo de acceso "), Variant(0)},
          {Step::Read, kEntry + QStringLiteral("Norte"), QStringLiteral("Tipo de acceso"), Variant(0)}},
         {{QStringLiteral("Tipo"), 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(store.FileName());
        run(c.steps);
        for (const auto &[element, n] : c.elementCounts)
            EXPECT_EQ(int(fileText().count(element.contains(QLatin1Char('>')) ? element : QLatin1Char('<') + element + QLatin1Char('>'))), n)
                << element.toStdString() << "\n" << fileText().toStdString();
    }
}

TEST_F(ConfigStoreFile, NewFileHoldsOnlyTheRootAndIsOwnerOnly)
{
    store.CrearArchivo();
    QFile f(store.FileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    int elements = 0;
    QString root;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && elements++ == 0)
            root = xml.name().toString();
    EXPECT_FALSE(xml.hasError());
    EXPECT_EQ(root, QStringLiteral("DatosAplicacion"));
    EXPECT_EQ(elements, 1);
    f.seek(0);
    EXPECT_TRUE(f.readLine().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    // The main connection's password is kept enciphered, in a file only its owner reads.
    ASSERT_TRUE(store.SetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_PASS"), rdString,
                                      Variant(CifrarTexto(QStringLiteral("masterkey")))));
    EXPECT_EQ(QFileInfo(store.FileName()).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(DescifrarTexto(VarToStr(store.GetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_PASS")))),
              QStringLiteral("masterkey"));
}

TEST_F(ConfigStoreFile, AnUnreadableFileGivesDefaultsAndRefusesWrites)
{
    {
        QFile f(store.FileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<DatosAplicacion><Parametros><Parametro>");
    }
    EXPECT_EQ(store.GetRegistryData(TRootKey::LocalMachine, kEntry + QStringLiteral("X"), QStringLiteral("Tipo de acceso")).AsInteger(), 0);
    EXPECT_EQ(VarToStr(store.GetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"))), QString());
    QString shown;
    store.OnError = [&](const QString &m) { shown = m; };
    EXPECT_FALSE(store.SetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"), rdString,
                                       Variant(QStringLiteral("x.fdb"))));
    EXPECT_TRUE(shown.startsWith(QLatin1String("Error:"))) << shown.toStdString();
    EXPECT_EQ(fileText(), QStringLiteral("<DatosAplicacion><Parametros><Parametro>"));
}

namespace {

// A settings file whose one extra section holds elements nested `levels` deep.
QByteArray nestedSettings(int levels)
{
    return "<DatosAplicacion><Extra>" + QByteArray("<n>").repeated(levels) + QByteArray("</n>").repeated(levels)
           + "</Extra></DatosAplicacion>";
}

} // namespace

TEST_F(ConfigStoreFile, AFileThatCannotBeUsedIsToldOnceAndNeverWrittenOver)
{
    const TDamagedFile cases[] = {
        {"cut short", "<DatosAplicacion><Parametros><Parametro>", "no es un XML válido"},
        {"another root", "<Ajustes><Parametros/></Ajustes>", "su elemento principal es \"Ajustes\""},
        {"nested 100,000 deep", nestedSettings(100000), "más de 32 niveles"},
        {"a folder", QByteArray(), "es una carpeta"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(PutDamagedFile(store.FileName(), c.content));
        TConfigStore fresh{dir.path()}; // the program starts anew
        std::vector<QString> shown;
        fresh.OnError = [&](const QString &m) { shown.push_back(m); };
        EXPECT_EQ(VarToStr(fresh.GetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"))), QString());
        EXPECT_EQ(fresh.GetRegistryData(TRootKey::LocalMachine, kEntry + QStringLiteral("X"), QStringLiteral("Tipo de acceso"))
                      .AsInteger(),
                  0);
        ASSERT_EQ(shown.size(), 1u) << "told once";
        const QString named = QStringLiteral("archivo de configuración \"%1\"").arg(store.FileName());
        EXPECT_TRUE(shown[0].contains(named)) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(QString::fromUtf8(c.fault))) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(QStringLiteral("se deja como está"))) << shown[0].toStdString();
        EXPECT_EQ(fresh.CheckFile(), shown[0]);

        EXPECT_FALSE(fresh.SetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"), rdString,
                                           Variant(QStringLiteral("x.fdb"))));
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_TRUE(shown[1].startsWith(QStringLiteral("Error:"))) << shown[1].toStdString();
        EXPECT_TRUE(shown[1].contains(named)) << shown[1].toStdString();
        EXPECT_TRUE(StillAsPut(store.FileName(), c.content));
    }
    // Mended, the file is used again; a new fault is told again.
    QDir(store.FileName()).removeRecursively();
    std::vector<QString> shown;
    store.OnError = [&](const QString &m) { shown.push_back(m); };
    ASSERT_TRUE(store.SetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"), rdString,
                                      Variant(QStringLiteral("x.fdb"))));
    EXPECT_EQ(VarToStr(store.GetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"))), QStringLiteral("x.fdb"));
    EXPECT_EQ(store.CheckFile(), QString());
    QFile::remove(store.FileName());
    QDir().mkdir(store.FileName());
    store.GetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"));
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(ConfigStoreFile, ElementsAsDeepAsTheFileAllowsAreKeptAndWrittenCompactly)
{
    const QByteArray deepest = nestedSettings(30); // with the root and its section: 32 levels
    {
        QFile f(store.FileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(deepest);
    }
    EXPECT_EQ(store.CheckFile(), QString());
    ASSERT_TRUE(store.SetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"), rdString,
                                      Variant(QStringLiteral("x.fdb"))));
    EXPECT_EQ(VarToStr(store.GetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"))), QStringLiteral("x.fdb"));
    EXPECT_EQ(fileText().count(QStringLiteral("<n")), 30) << fileText().toStdString();
    // Only the first levels are laid out on lines of their own: the file
    // keeps about its size (the new value and the indent of those levels).
    EXPECT_LT(fileText().size(), deepest.size() + 400) << fileText().toStdString();
}
