/*
 * Tests a settings store that keeps registry-style values, addressed by path and name, in an XML
 * file inside a given folder. GetRegistryData reads them, SetRegistryData writes one value, and
 * SetRegistryValues writes several together with a callback whose exception rolls the file back.
 * Each test gets its own temporary folder; run replays tables of writes and reads, and fileText
 * and count inspect the raw file. Unusable files of several kinds are expected to give default
 * values, be reported once through OnError, refuse writes and stay as they are. Other tests cover
 * comments, reading the file once, mode and owner, and saves from two processes.
 */
#include "app/ConfigStore.h"

#include "app/AppCipher.h"

#include "DamagedFile.h"
#include "SaveTurns.h"
#include "TwoProcesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Values under this path become Parametro elements. The stored Ruta ends in a doubled backslash,
// one more than this constant, as the element count in EdgeCases expects.
const QString kQuelva = QStringLiteral("\\SOFTWARE\\Quelva\\");
// Connection entries are this prefix plus an entry name. Their four values become the Tipo,
// Protocolo, CarpetaDatos and Nombre children of one Conexion.
const QString kEntry = QStringLiteral("\\SOFTWARE\\Microsip\\Conexiones\\");

// One step of a table: write (when value is set) or read a registry value.
struct Step {
    enum Kind { Write, Read } kind;
    QString path;
    QString name;
    // For Write it is the value written. For Read both its VarType and its text must match what is
    // read.
    Variant value;    // written, or expected
};

class ConfigStoreFile : public ::testing::Test {
protected:
    // A missing or unopenable file gives an empty string, so before and after texts can be
    // compared even when no file exists.
    QString fileText() const
    {
        QFile f(store.FileName());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Every write passes rdString whatever the Variant holds. The integer type seen on reading
    // therefore comes from the store, not from the write.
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
    // Counts only exact opening tags such as <Conexion>, so a tag written with attributes would
    // not be counted.
    int count(const QString &element) const { return int(fileText().count(QLatin1Char('<') + element + QLatin1Char('>'))); }

    QTemporaryDir dir;
    // dir is declared before store, so the folder exists when the store is built from its path.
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
    // Each case starts with no file. An elementCounts entry containing '>' is counted as raw text,
    // and any other entry is counted as an opening tag.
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
    // A new file holds an XML declaration with UTF-8 encoding and only the empty DatosAplicacion
    // root.
    store.CrearArchivo();
    QFile f(store.FileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    int elements = 0;
    QString root;
    // Counts every start element and keeps the first one's name. A count of 1 means the root has
    // no children.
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
    // The comparison is exact, so any group or other bit would fail it.
    EXPECT_EQ(QFileInfo(store.FileName()).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    // CifrarTexto and DescifrarTexto round-trip through the store unchanged.
    EXPECT_EQ(DescifrarTexto(VarToStr(store.GetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_PASS")))),
              QStringLiteral("masterkey"));
}

TEST_F(ConfigStoreFile, AnUnreadableFileGivesDefaultsAndRefusesWrites)
{
    {
        QFile f(store.FileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed when f leaves this block, before the store reads it.
        f.write("<DatosAplicacion><Parametros><Parametro>");
    }
    EXPECT_EQ(store.GetRegistryData(TRootKey::LocalMachine, kEntry + QStringLiteral("X"), QStringLiteral("Tipo de acceso")).AsInteger(), 0);
    EXPECT_EQ(VarToStr(store.GetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"))), QString());
    QString shown;
    // OnError is set only after the two reads, and each message overwrites shown, so what is
    // checked is the refused write's message.
    store.OnError = [&](const QString &m) { shown = m; };
    EXPECT_FALSE(store.SetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"), rdString,
                                       Variant(QStringLiteral("x.fdb"))));
    EXPECT_TRUE(shown.startsWith(QLatin1String("Error:"))) << shown.toStdString();
    // The refused write leaves the cut-off file byte for byte.
    EXPECT_EQ(fileText(), QStringLiteral("<DatosAplicacion><Parametros><Parametro>"));
}

namespace {

// A settings file whose one extra section holds elements nested `levels` deep.
QByteArray nestedSettings(int levels)
{
    // The root and Extra add two levels, so the depth is levels + 2: 30 gives the 32 levels
    // allowed, and 100000 far more.
    return "<DatosAplicacion><Extra>" + QByteArray("<n>").repeated(levels) + QByteArray("</n>").repeated(levels)
           + "</Extra></DatosAplicacion>";
}

// A well-formed settings file of about `megabytes` MB, its bulk in comments.
QByteArray largeSettings(int megabytes)
{
    // Each comment line is 5 + 90 + 4 + 1 = 100 bytes. 54 MB gives 54 × 1048576 / 100 = 566231
    // lines, about 56.6 million bytes, far over the 1048576-byte limit.
    const QByteArray line = "<!-- " + QByteArray(90, 'x') + " -->\n";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DatosAplicacion><Parametros>\n" +
           line.repeated(megabytes * 1024 * 1024 / line.size()) + "</Parametros></DatosAplicacion>\n";
}

} // namespace

TEST_F(ConfigStoreFile, AFileThatCannotBeUsedIsToldOnceAndNeverWrittenOver)
{
    const TDamagedFile cases[] = {
        {"cut short", "<DatosAplicacion><Parametros><Parametro>", "no es un XML válido"},
        {"another root", "<Ajustes><Parametros/></Ajustes>", "su elemento principal es \"Ajustes\""},
        {"nested 100,000 deep", nestedSettings(100000), "más de 32 niveles"},
        // Well formed, but far beyond any real file: refused before it is read.
        {"54 MB", largeSettings(54), "no puede pasar de 1048576 bytes"},
        {"a folder", QByteArray(), "es una carpeta"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(PutDamagedFile(store.FileName(), c.content));
        // A new store for each case, so "told once" is measured from the first read.
        TConfigStore fresh{dir.path()}; // the program starts anew
        std::vector<QString> shown;
        fresh.OnError = [&](const QString &m) { shown.push_back(m); };
        EXPECT_EQ(VarToStr(fresh.GetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"))), QString());
        EXPECT_EQ(fresh.GetRegistryData(TRootKey::LocalMachine, kEntry + QStringLiteral("X"), QStringLiteral("Tipo de acceso"))
                      .AsInteger(),
                  0);
        // Two reads but a single message: the fault is remembered, not reported on every read.
        ASSERT_EQ(shown.size(), 1u) << "told once";
        const QString named = QStringLiteral("archivo de configuración \"%1\"").arg(store.FileName());
        EXPECT_TRUE(shown[0].contains(named)) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(QString::fromUtf8(c.fault))) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(QStringLiteral("se deja como está"))) << shown[0].toStdString();
        // CheckFile returns the same text that was reported.
        EXPECT_EQ(fresh.CheckFile(), shown[0]);

        EXPECT_FALSE(fresh.SetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"), rdString,
                                           Variant(QStringLiteral("x.fdb"))));
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_TRUE(shown[1].startsWith(QStringLiteral("Error:"))) << shown[1].toStdString();
        EXPECT_TRUE(shown[1].contains(named)) << shown[1].toStdString();
        // The refused write adds a second message, and the damaged content stays as placed.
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
    // A folder put back after a good save is a new fault, and it is reported again.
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
    // All 30 nested elements survive the rewrite.
    EXPECT_EQ(fileText().count(QStringLiteral("<n")), 30) << fileText().toStdString();
    // Only the first levels are laid out on lines of their own: the file
    // keeps about its size (the new value and the indent of those levels).
    EXPECT_LT(fileText().size(), deepest.size() + 400) << fileText().toStdString();
}

namespace {

// Comments placed before the root, inside it, inside a Valor's text and after the root.
const QByteArray kCommented = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<!-- Ajustes de la oficina -->\n"
                              "<DatosAplicacion>\n"
                              "  <!-- conexión principal -->\n"
                              "  <Parametros>\n"
                              "    <Parametro>\n"
                              "      <Ruta>\\SOFTWARE\\Quelva\\\\</Ruta>\n"
                              "      <Nombre>FB_BD</Nombre>\n"
                              "      <Valor>uno.fdb<!-- la de pruebas --></Valor>\n"
                              "    </Parametro>\n"
                              "  </Parametros>\n"
                              "</DatosAplicacion>\n"
                              "<!-- fin -->\n";

} // namespace

// What the user wrote as comments stays through the program's saves.
TEST_F(ConfigStoreFile, CommentsStayThroughASave)
{
    // PutDamagedFile is used here only to lay down these exact bytes.
    ASSERT_TRUE(PutDamagedFile(store.FileName(), kCommented));
    EXPECT_EQ(VarToStr(store.GetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"))),
              QStringLiteral("uno.fdb"));
    ASSERT_TRUE(store.SetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"), rdString,
                                      Variant(QStringLiteral("dos.fdb"))));
    ASSERT_TRUE(store.SetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_SERVIDOR"), rdString,
                                      Variant(QStringLiteral("srv"))));
    const QString text = fileText();
    for (const char *comment : {"<!-- Ajustes de la oficina -->", "<!-- conexión principal -->",
                                "<!-- la de pruebas -->", "<!-- fin -->"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(comment))) << comment << "\n" << text.toStdString();
    // The comment before the root stays before it, and the one after the root stays after its
    // closing tag.
    EXPECT_LT(text.indexOf(QStringLiteral("Ajustes")), text.indexOf(QStringLiteral("<DatosAplicacion>")));
    EXPECT_GT(text.indexOf(QStringLiteral("fin")), text.indexOf(QStringLiteral("</DatosAplicacion>")));
    // A new instance reads both saved values, so the rewritten file with its comments still
    // parses.
    TConfigStore again{dir.path()};
    EXPECT_EQ(VarToStr(again.GetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"))),
              QStringLiteral("dos.fdb"));
    EXPECT_EQ(VarToStr(again.GetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_SERVIDOR"))),
              QStringLiteral("srv"));
}

// A large file is read once, not once per value; a change made by someone
// else is read again.
// Values stored together with something that goes alongside them (the
// registry): when that raises, the file is put back as it was, or removed
// when this save made it, and the exception reaches the caller; when it goes
// through, every value is there.
TEST_F(ConfigStoreFile, ValuesStoredTogetherArePutBackWhenWhatGoesAlongsideFails)
{
    // The Oficina entry does not exist before, so a failed save must leave no trace of it.
    const QString key = kEntry + QStringLiteral("Oficina");
    const std::vector<TRegistryValue> entry = {
        {QStringLiteral("Tipo de acceso"), rdInteger, Variant(qint32(0))},
        {QStringLiteral("Nombre del servidor"), rdString, Variant(QStringLiteral("srv"))},
    };
    auto server = [&] {
        return VarToStr(store.GetRegistryData(TRootKey::LocalMachine, key, QStringLiteral("Nombre del servidor")));
    };
    std::vector<QString> shown;
    store.OnError = [&](const QString &m) { shown.push_back(m); };
    for (const bool fileBefore : {false, true}) {
        SCOPED_TRACE(fileBefore ? "a file before" : "no file before");
        if (fileBefore) {
            ASSERT_TRUE(store.SetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"), rdString,
                                              Variant(QStringLiteral("x.fdb"))));
        }
        // Without a file before, the throwing round must leave no file. With one, the file text
        // must match exactly.
        const QString before = fileText();
        // The exception from the callback reaches the caller unchanged, after the file has been
        // put back.
        EXPECT_THROW(store.SetRegistryValues(TRootKey::LocalMachine, key, entry,
                                             [] { throw Exception(QStringLiteral("rechazado")); }),
                     Exception);
        EXPECT_EQ(QFile::exists(store.FileName()), fileBefore);
        EXPECT_EQ(fileText(), before);
        EXPECT_EQ(server(), QString());
    }
    // A rolled-back save reports nothing through OnError.
    EXPECT_TRUE(shown.empty());
    bool ran = false;
    EXPECT_TRUE(store.SetRegistryValues(TRootKey::LocalMachine, key, entry, [&] { ran = true; }));
    EXPECT_TRUE(ran);
    // A successful save runs the callback and writes the two values as one Conexion.
    EXPECT_EQ(count(QStringLiteral("Conexion")), 1);
    EXPECT_EQ(server(), QStringLiteral("srv"));
}

TEST_F(ConfigStoreFile, TheFileIsReadOnceWhileItDoesNotChange)
{
    QByteArray big = "<DatosAplicacion><Parametros>";
    // Each Parametro is under 90 bytes, so 5000 of them stay below 450 KB, under the 1048576-byte
    // limit.
    for (int i = 0; i < 5000; ++i) // far more than a real file holds, and room to grow within 1 MB
        big += "<Parametro><Ruta>\\SOFTWARE\\Otro\\\\</Ruta><Nombre>V" + QByteArray::number(i) +
               "</Nombre><Valor>x</Valor></Parametro>";
    big += "</Parametros></DatosAplicacion>";
    ASSERT_TRUE(PutDamagedFile(store.FileName(), big));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(VarToStr(store.GetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"))), QString());
    EXPECT_EQ(store.CheckFile(), QString());
    // Fifty reads and a CheckFile read the file once between them.
    EXPECT_EQ(store.FileReads(), 1);
    // Its own write needs no reading either.
    ASSERT_TRUE(store.SetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"), rdString,
                                      Variant(QStringLiteral("uno.fdb"))));
    EXPECT_EQ(VarToStr(store.GetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"))),
              QStringLiteral("uno.fdb"));
    // The store's own write leaves its read count at one.
    EXPECT_EQ(store.FileReads(), 1);
    TConfigStore other{dir.path()};
    // A second store writes the file, so the first store's next read finds it changed and reads it
    // again.
    ASSERT_TRUE(other.SetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"), rdString,
                                      Variant(QStringLiteral("dos.fdb"))));
    EXPECT_EQ(VarToStr(store.GetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"))),
              QStringLiteral("dos.fdb"));
    EXPECT_EQ(store.FileReads(), 2);
}

// A read-only file is not replaced, a link is written through unless it
// points at nothing, and a FIFO is refused at once instead of waiting for a
// writer.
TEST_F(ConfigStoreFile, ReadOnlyLinkedAndFifoFiles)
{
    std::vector<QString> shown;
    store.OnError = [&](const QString &m) { shown.push_back(m); };
    auto write = [&](const char *value) {
        return store.SetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"), rdString,
                                     Variant(QString::fromLatin1(value)));
    };
    auto read = [&] { return VarToStr(store.GetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"))); };

    ASSERT_TRUE(write("uno.fdb"));
    // The file is made read-only for its owner so the next write must be refused.
    ASSERT_TRUE(QFile::setPermissions(store.FileName(), QFileDevice::ReadOwner | QFileDevice::ReadUser));
    const QString before = fileText();
    EXPECT_FALSE(write("dos.fdb"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Error: No se puede guardar el archivo de configuración")))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("es de sólo lectura"))) << shown[0].toStdString();
    EXPECT_EQ(fileText(), before);
    // The refused save does not widen the file's permissions to write it.
    EXPECT_FALSE(QFileInfo(store.FileName()).permissions() &
                 (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    // The value is kept in neither the file nor memory.
    EXPECT_EQ(read(), QStringLiteral("uno.fdb")) << "the refused value is not kept either";

    // The file kept elsewhere, named by a link in the folder.
    QTemporaryDir elsewhere;
    const QString real = elsewhere.filePath(QStringLiteral("ajustes.xml"));
    ASSERT_TRUE(QFile::rename(store.FileName(), real));
    // The real file is made writable by its owner so writes through the link can succeed.
    ASSERT_TRUE(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(QFile::link(real, store.FileName()));
    ASSERT_TRUE(write("tres.fdb"));
    // The save writes the target through the link, and the link stays a link after each save.
    EXPECT_TRUE(QFileInfo(store.FileName()).isSymLink());
    EXPECT_EQ(read(), QStringLiteral("tres.fdb"));
    EXPECT_TRUE(QFileInfo(real).isFile());
    ASSERT_TRUE(write("cuatro.fdb"));
    EXPECT_TRUE(QFileInfo(store.FileName()).isSymLink());
    {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains("cuatro.fdb"));
    }

    // A link to nothing: no file is made where it points.
    const QString nothing = elsewhere.filePath(QStringLiteral("nada.xml"));
    ASSERT_TRUE(QFile::remove(store.FileName()));
    // A link whose target does not exist: the write is refused, and no file is created at the
    // target.
    ASSERT_TRUE(QFile::link(nothing, store.FileName()));
    shown.clear();
    EXPECT_FALSE(write("cinco.fdb"));
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown.back().contains(QStringLiteral("que no existe"))) << shown.back().toStdString();
    EXPECT_FALSE(QFileInfo::exists(nothing));

    // A FIFO under the file's name.
    ASSERT_TRUE(QFile::remove(store.FileName()));
    // Mode 0600 makes a FIFO its owner can read and write, under the settings file's name.
    ASSERT_EQ(::mkfifo(QFile::encodeName(store.FileName()).constData(), 0600), 0);
    shown.clear();
    // A new store meets the FIFO on its first read, which must return at once with the default and
    // one message.
    TConfigStore fresh{dir.path()};
    fresh.OnError = [&](const QString &m) { shown.push_back(m); };
    EXPECT_EQ(VarToStr(fresh.GetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"))), QString());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("no es un archivo regular"))) << shown[0].toStdString();
    EXPECT_FALSE(fresh.SetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"), rdString,
                                       Variant(QStringLiteral("cinco.fdb"))));
    EXPECT_EQ(QFileInfo(store.FileName()).isFile(), false);
    // stat follows the name, and the FIFO is still there after the refused write.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(store.FileName()).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A save keeps the mode of the file it replaces, and its owner where the
// process may give it: a file the administrator shared among the machine's
// users stays readable by them, also when it is reached through a link.
TEST_F(ConfigStoreFile, ASaveKeepsTheModeAndOwnerOfTheFile)
{
    auto write = [&](const char *value) {
        return store.SetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"), rdString,
                                     Variant(QString::fromLatin1(value)));
    };
    auto status = [](const QString &path) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return st;
    };
    ASSERT_TRUE(write("uno.fdb"));
    // As root the file is given to another user, as when the administrator
    // made it for everyone; any other user keeps his own.
    const bool root = ::geteuid() == 0;
    // As root the file is handed to another uid and gid, which the saves must keep. Otherwise the
    // process's own ids are used, which chown accepts without privilege.
    const uid_t owner = root ? 65534 : ::geteuid();
    const gid_t group = root ? 65534 : ::getegid();

    QTemporaryDir elsewhere;
    const QString linked = elsewhere.filePath(QStringLiteral("Quelva_Params.xml"));
    const struct {
        const char *what;
        mode_t mode;
        bool throughLink;
    } cases[] = {{"shared", 0644, false},
                 {"group", 0640, false},
                 {"group writes", 0664, false},
                 {"shared, through a link", 0644, true}};
    for (const auto &c : cases) {
        const QString real = c.throughLink ? linked : store.FileName();
        if (c.throughLink) {
            ASSERT_TRUE(QFile::rename(store.FileName(), real));
            ASSERT_TRUE(QFile::link(real, store.FileName()));
        }
        // chmod and chown act on the real file, which for the last case is the link's target.
        ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), c.mode), 0);
        ASSERT_EQ(::chown(QFile::encodeName(real).constData(), owner, group), 0);
        ASSERT_TRUE(write(c.what)) << c.what;
        const struct stat st = status(real);
        // Masking with 07777 keeps the permission and special bits and drops the file type.
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.what;
        EXPECT_EQ(st.st_uid, owner) << c.what;
        EXPECT_EQ(st.st_gid, group) << c.what;
        EXPECT_EQ(VarToStr(store.GetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"))),
                  QString::fromLatin1(c.what));
    }
    EXPECT_TRUE(QFileInfo(store.FileName()).isSymLink());
}

// A change that would make the file larger than the program reads is
// refused, and the file stays as it was.
TEST_F(ConfigStoreFile, AValueThatWouldMakeTheFileTooLargeIsRefused)
{
    std::vector<QString> shown;
    store.OnError = [&](const QString &m) { shown.push_back(m); };
    ASSERT_TRUE(store.SetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"), rdString,
                                      Variant(QStringLiteral("x.fdb"))));
    const QString before = fileText();
    // A value of 1048576 characters alone reaches the limit, so with its markup the file would
    // exceed it.
    EXPECT_FALSE(store.SetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("NOTA"), rdString,
                                       Variant(QString(1024 * 1024, QLatin1Char('a')))));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("no puede pasar de 1048576 bytes"))) << shown[0].toStdString();
    EXPECT_EQ(fileText(), before);
    EXPECT_EQ(VarToStr(store.GetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("NOTA"))), QString());
}

// Two programs saving one file at once, as where the file is shared: each
// writes its value on top of the file as the other left it, so every value
// of both is there at the end, and the file keeps its mode.
TEST_F(ConfigStoreFile, TwoProgramsSavingAtOnceKeepEveryValue)
{
    // 300 saves in each process, 600 distinct names in all: P0_0 to P0_299 and P1_0 to P1_299.
    constexpr int kSaves = 300;
    store.CrearArchivo();
    // 0640 differs from the owner-only mode of a new file, so keeping the mode can be seen.
    ASSERT_EQ(::chmod(QFile::encodeName(store.FileName()).constData(), 0640), 0);
    auto name = [](int which, int i) { return QStringLiteral("P%1_%2").arg(which).arg(i); };
    // Each process builds its own store and stops at its first refused save.
    ASSERT_TRUE(RunInTwoProcesses([&](int which) {
        TConfigStore own{dir.path()};
        for (int i = 0; i < kSaves; ++i)
            if (!own.SetRegistryData(TRootKey::LocalMachine, kQuelva, name(which, i), rdString,
                                     Variant(QStringLiteral("v%1").arg(i))))
                return false;
        return true;
    }));
    TConfigStore reader{dir.path()};
    int kept = 0;
    for (int which = 0; which < 2; ++which)
        for (int i = 0; i < kSaves; ++i)
            kept += VarToStr(reader.GetRegistryData(TRootKey::LocalMachine, kQuelva, name(which, i))) ==
                    QStringLiteral("v%1").arg(i);
    EXPECT_EQ(kept, 2 * kSaves);
    // Exactly 600 Parametro elements: no value is lost and none is written twice.
    EXPECT_EQ(count(QStringLiteral("Parametro")), 2 * kSaves);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(store.FileName()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Another program keeps the file's lock (an account that may read the lock
// file, and not the owner-only file, can take it): a save waits a few
// seconds, then is refused, saying so, while the other still holds it, and
// the file stays as it was; once the lock is let go the program saves again,
// and nothing else is lost.
TEST_F(ConfigStoreFile, AValueThatGetsNoTurnIsRefusedAndTheNextGoesOn)
{
    std::vector<QString> shown;
    store.OnError = [&](const QString &m) { shown.push_back(m); };
    auto write = [&](const QString &name, const QString &value) {
        return store.SetRegistryData(TRootKey::LocalMachine, kQuelva, name, rdString, Variant(value));
    };
    ASSERT_TRUE(write(QStringLiteral("FB_SERVIDOR"), QStringLiteral("norte")));
    ASSERT_TRUE(write(QStringLiteral("FB_BD"), QStringLiteral("antes.fdb")));
    const QString before = fileText();
    // Called before the holder starts, so the unprivileged account can reach the folder.
    ASSERT_TRUE(GiveToUnprivileged(dir.path()));
    TLockHolder holder(store.FileName(), TChildAccount::Unprivileged);
    ASSERT_TRUE(holder.Holding());
    // The save waits for the lock and is then refused while the holder still has it.
    EXPECT_FALSE(write(QStringLiteral("FB_BD"), QStringLiteral("durante.fdb")));
    EXPECT_TRUE(holder.Holding());
    // The whole message is compared, including the file name and the five-second wait.
    EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("Error: Otro programa está guardando el archivo \"%1\"; se "
                                                         "esperó 5 segundos a que terminara. El valor no se "
                                                         "guardó; el archivo se deja como estaba.")
                                              .arg(store.FileName())});
    EXPECT_EQ(fileText(), before);

    holder.Release();
    // Once the lock is released the next save goes on, and a new reader finds the value saved
    // earlier under FB_SERVIDOR.
    EXPECT_TRUE(write(QStringLiteral("FB_BD"), QStringLiteral("después.fdb")));
    TConfigStore reader{dir.path()};
    EXPECT_EQ(VarToStr(reader.GetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"))),
              QStringLiteral("después.fdb"));
    EXPECT_EQ(VarToStr(reader.GetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_SERVIDOR"))),
              QStringLiteral("norte"));
}

// A lock file nobody but its maker may open (a user who may write the folder
// made it with mode 000): no save goes on without the lock, so two programs
// saving at once are each refused and the file stays as it was.
TEST_F(ConfigStoreFile, AnUnopenableLockFileLetsNoSaveGoOnUnlocked)
{
    ASSERT_TRUE(store.SetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("FB_BD"), rdString,
                                      Variant(QStringLiteral("antes.fdb"))));
    const QString before = fileText();
    // The helper runs these saves beside an unopenable lock file and is given back each OnError
    // message. No save may write the file.
    EXPECT_TRUE(EverySaveRefusedBesideAnUnopenableLock(store.FileName(), [&](int which, int i) {
        TConfigStore own{dir.path()};
        QString told;
        own.OnError = [&](const QString &m) { told = m; };
        own.SetRegistryData(TRootKey::LocalMachine, kQuelva, QStringLiteral("P%1_%2").arg(which).arg(i), rdString,
                            Variant(QStringLiteral("v%1").arg(i)));
        return told;
    }));
    EXPECT_EQ(fileText(), before);
}
