#include "app/ConfigStore.h"

#include "app/AppCipher.h"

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
