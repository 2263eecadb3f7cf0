/*
 * Exercises TRegistry, which keeps registry-style keys and values in an XML file, by building it
 * on a file in a temporary folder and writing through SetRegistryData or WriteValues. Results are
 * read back through GetRegistryData or a second TRegistry opened on the same file. The tests check
 * that key and value names match without regard to case, and that missing data or unusable kinds
 * throw ERegistryException with Spanish messages naming the key. A refused save leaves the file
 * byte for byte as before. A damaged, oversized, too-deep, linked, read-only or FIFO file is
 * reported through LoadError instead of a constructor exception. Other cases cover comments kept
 * through saves, rereading only on change, and saves by two processes or against a held lock,
 * using helpers from the included test headers.
 */
#include "platform/registry/Registry.h"

#include "platform/rtl/Variant.h"

#include "DamagedFile.h"
#include "SaveTurns.h"
#include "TwoProcesses.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The path is spelled "\SOFTWARE" here but "\Software" in some writes below, so tests using both
// rely on keys being matched without regard to case.
const QString kConexiones = QStringLiteral("\\SOFTWARE\\Microsip\\Conexiones");

// Each test gets a fresh QTemporaryDir, which is removed when the test ends, so no registry file
// carries over from one test to the next.
class RegistryFile : public ::testing::Test {
protected:
    // Always the same file name inside dir, so every TRegistry built in one test works on one
    // shared file.
    QString path() const { return dir.filePath(QStringLiteral("Quelva_Registro.xml")); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(RegistryFile, ConnectionEntriesAsTheEditorWritesAndTheLoginReadsThem)
{
    {
        TRegistry reg(path());
        const QString key = QStringLiteral("\\Software\\Microsip\\Conexiones\\Local");
        SetRegistryData(reg, TRootKey::LocalMachine, key, Variant(1), rdInteger, QStringLiteral("Tipo de acceso"));
        SetRegistryData(reg, TRootKey::LocalMachine, key, Variant(0), rdInteger, QStringLiteral("Protocolo"));
        SetRegistryData(reg, TRootKey::LocalMachine, key, Variant(QStringLiteral("C:\\Microsip datos\\")), rdString,
                        QStringLiteral("Directorio de datos"));
        SetRegistryData(reg, TRootKey::LocalMachine, key, Variant(QString()), rdString, QStringLiteral("Nombre del servidor"));
        SetRegistryData(reg, TRootKey::LocalMachine, QStringLiteral("\\SOFTWARE\\Microsip\\Conexiones\\Servidor Norte"),
                        Variant(QStringLiteral("0")), rdString, QStringLiteral("Tipo de Acceso"));
    }
    // The writer was destroyed at the closing brace, so this object can only see the values
    // through what was saved to the file.
    TRegistry reg(path()); // a new reader sees what was saved
    ASSERT_TRUE(reg.OpenKeyReadOnly(kConexiones));
    // Both keys are listed under one parent, with the spelling they were written with, even though
    // one was written under "\Software" and the other under "\SOFTWARE".
    EXPECT_EQ(reg.GetKeyNames(), (QStringList{QStringLiteral("Local"), QStringLiteral("Servidor Norte")}));
    reg.CloseKey();
    // Value names and key names are matched without regard to case.
    const QString local = kConexiones + QStringLiteral("\\LOCAL");
    // A value written as rdInteger comes back as varInteger, found here by an all-capitals name.
    EXPECT_EQ(GetRegistryData(reg, TRootKey::LocalMachine, local, QStringLiteral("TIPO DE ACCESO")).VarType(), varInteger);
    EXPECT_EQ(GetRegistryData(reg, TRootKey::LocalMachine, local, QStringLiteral("Tipo de Acceso")).AsInteger(), 1);
    EXPECT_EQ(GetRegistryData(reg, TRootKey::LocalMachine, local, QStringLiteral("Directorio de Datos")).AsString(),
              QStringLiteral("C:\\Microsip datos\\"));
    const Variant remote = GetRegistryData(reg, TRootKey::LocalMachine, kConexiones + QStringLiteral("\\servidor norte"),
                                           QStringLiteral("Tipo de acceso"));
    // The "0" written as rdString stays a string (varOleStr); it is not turned into the integer 0.
    EXPECT_EQ(remote.VarType(), varOleStr);
    EXPECT_EQ(remote.AsString(), QStringLiteral("0"));
}

TEST_F(RegistryFile, MissingKeysAndValuesRaiseClearErrors)
{
    TRegistry reg(path());
    // A table of missing-key cases, each with the Spanish text its error must contain.
    const struct {
        QString key, value;
        const char *expected;
    } cases[] = {
        {kConexiones + QStringLiteral("\\Nada"), QStringLiteral("Protocolo"), "No existe la clave del registro"},
    };
    for (const auto &c : cases) {
        try {
            GetRegistryData(reg, TRootKey::LocalMachine, c.key, c.value);
            FAIL() << "no error";
        } catch (const ERegistryException &e) {
            EXPECT_TRUE(e.Message.contains(QString::fromUtf8(c.expected))) << e.Message.toStdString();
            // The message must also name the full key path, so the user can tell which key is
            // missing.
            EXPECT_TRUE(e.Message.contains(c.key)) << e.Message.toStdString();
        }
    }
    SetRegistryData(reg, TRootKey::LocalMachine, kConexiones + QStringLiteral("\\A"), Variant(3), rdInteger,
                    QStringLiteral("Protocolo"));
    // The key exists now, but the value "Otro" does not, and that also throws.
    EXPECT_THROW(GetRegistryData(reg, TRootKey::LocalMachine, kConexiones + QStringLiteral("\\A"), QStringLiteral("Otro")),
                 ERegistryException);
    ASSERT_TRUE(reg.OpenKey(kConexiones + QStringLiteral("\\A"), false));
    // "Protocolo" holds an integer, so reading it as a string is refused instead of converted.
    EXPECT_THROW(reg.ReadString(QStringLiteral("Protocolo")), ERegistryException);
    reg.CloseKey();
    // A new value given rdUnknown has no existing kind to keep, so the write is refused.
    EXPECT_THROW(SetRegistryData(reg, TRootKey::LocalMachine, kConexiones + QStringLiteral("\\A"), Variant(1), rdUnknown,
                                 QStringLiteral("Nuevo")),
                 ERegistryException);
}

TEST_F(RegistryFile, KeepingTheExistingKindAndDeletingKeys)
{
    TRegistry reg(path());
    const QString key = kConexiones + QStringLiteral("\\B");
    SetRegistryData(reg, TRootKey::LocalMachine, key, Variant(1), rdInteger, QStringLiteral("Tipo de acceso"));
    // rdUnknown on a value that already exists, named in other case, keeps its integer kind, so
    // the string "0" is stored as an integer.
    SetRegistryData(reg, TRootKey::LocalMachine, key, Variant(QStringLiteral("0")), rdUnknown, QStringLiteral("tipo de acceso"));
    EXPECT_EQ(GetRegistryData(reg, TRootKey::LocalMachine, key, QStringLiteral("Tipo de acceso")).VarType(), varInteger);
    // Deleting by an all-lowercase path still finds the key and returns true.
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("\\software\\microsip\\conexiones\\b")));
    EXPECT_FALSE(reg.KeyExists(key));
    // A second delete of the same key returns false instead of throwing.
    EXPECT_FALSE(reg.DeleteKey(key));
}

TEST_F(RegistryFile, AFailedWriteRaisesAndKeepsTheFile)
{
    TRegistry reg(path());
    SetRegistryData(reg, TRootKey::LocalMachine, kConexiones + QStringLiteral("\\C"), Variant(1), rdInteger,
                    QStringLiteral("Protocolo"));
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // The folder becomes read and search only, so the save, which is expected to need a writable
    // folder, must fail.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Root ignores these permissions, so a path under /proc, where no folder can be made, stands
    // in as the failing target.
    if (QFileInfo(dir.path()).isWritable()) { // running as root: permissions do not stop us
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        TRegistry elsewhere(QStringLiteral("/proc/quelva-no-such-dir/Quelva_Registro.xml"));
        EXPECT_THROW(SetRegistryData(elsewhere, TRootKey::LocalMachine, kConexiones + QStringLiteral("\\C"), Variant(2),
                                     rdInteger, QStringLiteral("Protocolo")),
                     ERegistryException);
        return;
    }
    EXPECT_THROW(SetRegistryData(reg, TRootKey::LocalMachine, kConexiones + QStringLiteral("\\C"), Variant(2), rdInteger,
                                 QStringLiteral("Protocolo")),
                 ERegistryException);
    // Write permission is given back so the file can be reread and QTemporaryDir can remove the
    // folder.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The refused save left the earlier bytes in place.
    EXPECT_EQ(f.readAll(), before);
}

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened yields an empty array, so comparisons with an earlier snapshot
    // still work.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A registry file whose keys nest `levels` deep, each named "k".
QByteArray nestedKeys(int levels)
{
    // For example, nestedKeys(2) gives <Registro><Clave Nombre="k"><Clave
    // Nombre="k"></Clave></Clave></Registro>.
    return "<Registro>" + QByteArray("<Clave Nombre=\"k\">").repeated(levels) + QByteArray("</Clave>").repeated(levels)
           + "</Registro>";
}

} // namespace

// The values of one key written together: in one save, every one of them
// or, when the save or one value's kind is refused, none, the key included.
TEST_F(RegistryFile, ValuesWrittenTogetherAreAllKeptOrNone)
{
    const QString key = kConexiones + QStringLiteral("\\Oficina");
    // Four values of two kinds, written to one key in a single WriteValues call.
    const std::vector<TRegistryValue> entry = {
        {QStringLiteral("Tipo de acceso"), rdInteger, Variant(qint32(0))},
        {QStringLiteral("Protocolo"), rdInteger, Variant(qint32(2))},
        {QStringLiteral("Directorio de datos"), rdString, Variant(QStringLiteral("/datos/"))},
        {QStringLiteral("Nombre del servidor"), rdString, Variant(QStringLiteral("srv"))},
    };
    TRegistry reg(path());
    reg.WriteValues(key, entry);
    TRegistry reader(path());
    for (const TRegistryValue &v : entry) {
        const Variant read = GetRegistryData(reader, TRootKey::LocalMachine, key, v.Name);
        // rdInteger values are expected back as varInteger and rdString values as varOleStr.
        EXPECT_EQ(read.VarType(), v.Type == rdInteger ? varInteger : varOleStr) << v.Name.toStdString();
        // Comparing as strings checks both kinds of data with one expression.
        EXPECT_EQ(read.AsString(), v.Data.AsString()) << v.Name.toStdString();
    }

    const QString other = kConexiones + QStringLiteral("\\Otra");
    std::vector<TRegistryValue> unknownKind = entry;
    // Only the last value has an unusable kind, yet the whole key must be refused.
    unknownKind.back().Type = rdUnknown;
    // Owner read and write give a known starting state before the snapshot.
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QByteArray before = readAll(path());
    EXPECT_THROW(reg.WriteValues(other, unknownKind), ERegistryException);
    // None of the three valid values created the key "Otra".
    EXPECT_FALSE(reg.KeyExists(other));
    // With the file read-only, a write whose values are all valid is still refused, because the
    // file cannot be saved.
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner));
    EXPECT_THROW(reg.WriteValues(other, entry), ERegistryException);
    ASSERT_TRUE(reg.OpenKeyReadOnly(kConexiones));
    // The refused key is not kept in memory either, so later reads through reg still see only
    // "Oficina".
    EXPECT_EQ(reg.GetKeyNames(), QStringList{QStringLiteral("Oficina")}) << "the refused key is not kept either";
    reg.CloseKey();
    EXPECT_EQ(readAll(path()), before);
}

TEST_F(RegistryFile, AFileThatCannotBeUsedIsReportedAndNeverWrittenOver)
{
    // Each case gives a name, the content put in place and the fault text LoadError must contain.
    // The oversized one is "<Registro>" (10 bytes), 1048556 spaces and "</Registro>" (11 bytes),
    // 1048577 bytes in all, one over the 1048576 limit.
    const TDamagedFile cases[] = {
        {"cut short", "<Registro><Clave Nombre=\"SOFTWARE\">", "no es un XML válido"},
        {"another root", "<Otro><Clave Nombre=\"SOFTWARE\"/></Otro>", "su elemento principal es \"Otro\""},
        {"only a blank", " ", "no es un XML válido"},
        {"nested 30,000 deep", nestedKeys(30000), "más de 32 niveles"}, // as deep as 1 MB holds
        {"a folder", QByteArray(), "es una carpeta"},
        // Well formed, but a byte larger than a file of settings may be.
        {"larger than 1 MB", "<Registro>" + QByteArray(int(TSettingsXmlReader::kMaxFileSize) - 20, ' ') + "</Registro>",
         "no puede pasar de 1048576 bytes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(PutDamagedFile(path(), c.content));
        // The constructor does not throw; the fault is only recorded in LoadError.
        TRegistry reg(path()); // the program starts: no exception, the fault kept
        EXPECT_TRUE(reg.LoadError().contains(path())) << reg.LoadError().toStdString();
        EXPECT_TRUE(reg.LoadError().contains(QString::fromUtf8(c.fault))) << reg.LoadError().toStdString();
        // KeyExists answers false here instead of throwing.
        EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\SOFTWARE")));
        try {
            reg.OpenKeyReadOnly(kConexiones);
            FAIL() << "read a file that cannot be used";
        } catch (const ERegistryException &e) {
            // Reading an unusable file throws exactly the text LoadError gives.
            EXPECT_EQ(e.Message, reg.LoadError());
        }
        EXPECT_THROW(SetRegistryData(reg, TRootKey::LocalMachine, kConexiones + QStringLiteral("\\Nueva"), Variant(1),
                                     rdInteger, QStringLiteral("Protocolo")),
                     ERegistryException);
        // Writes and deletes are refused too, so the damaged content is never overwritten.
        EXPECT_THROW(reg.DeleteKey(kConexiones), ERegistryException);
        EXPECT_TRUE(StillAsPut(path(), c.content));
    }
}

// Comments written into the file by hand stay through the program's saves.
TEST_F(RegistryFile, CommentsStayThroughASave)
{
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Comments sit before the root, inside it, inside a key and after the root, so each
        // position is checked separately.
        f.write("<?xml version=\"1.0\"?>\n<!-- antes -->\n<Registro>\n  <!-- dentro -->\n"
                "  <Clave Nombre=\"SOFTWARE\">\n    <!-- en la clave -->\n  </Clave>\n</Registro>\n<!-- despues -->\n");
    }
    TRegistry reg(path());
    SetRegistryData(reg, TRootKey::LocalMachine, kConexiones + QStringLiteral("\\A"), Variant(1), rdInteger,
                    QStringLiteral("Protocolo"));
    const QByteArray text = readAll(path());
    for (const char *comment : {"<!-- antes -->", "<!-- dentro -->", "<!-- en la clave -->", "<!-- despues -->"})
        EXPECT_TRUE(text.contains(comment)) << comment << "\n" << text.toStdString();
    // The comments before and after the root must keep their places, not just remain somewhere in
    // the file.
    EXPECT_LT(text.indexOf("antes"), text.indexOf("<Registro>"));
    EXPECT_GT(text.indexOf("despues"), text.indexOf("</Registro>"));
    TRegistry again(path());
    // The saved file, comments included, still loads without a fault.
    EXPECT_EQ(again.LoadError(), QString());
    EXPECT_EQ(GetRegistryData(again, TRootKey::LocalMachine, kConexiones + QStringLiteral("\\A"),
                              QStringLiteral("Protocolo"))
                  .AsInteger(),
              1);
}

// Each opening reads the file only when it changed since: a large file is
// read once, and a change made by another program is still seen.
TEST_F(RegistryFile, TheFileIsReadAgainOnlyWhenItChanged)
{
    {
        TRegistry reg(path());
        SetRegistryData(reg, TRootKey::LocalMachine, kConexiones + QStringLiteral("\\A"), Variant(1), rdInteger,
                        QStringLiteral("Protocolo"));
    }
    TRegistry reg(path());
    // Constructing the object reads the file once.
    EXPECT_EQ(reg.FileReads(), 1);
    // Twenty reads in a row must not reread the unchanged file; the count is checked after the
    // save below.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(GetRegistryData(reg, TRootKey::LocalMachine, kConexiones + QStringLiteral("\\A"),
                                  QStringLiteral("Protocolo"))
                      .AsInteger(),
                  1);
    SetRegistryData(reg, TRootKey::LocalMachine, kConexiones + QStringLiteral("\\A"), Variant(2), rdInteger,
                    QStringLiteral("Protocolo"));
    // The object's own save leaves the count at one, because it already holds what it wrote.
    EXPECT_EQ(reg.FileReads(), 1) << "its own save needs no reading";
    TRegistry other(path());
    // A second object changes the file behind reg's back.
    SetRegistryData(other, TRootKey::LocalMachine, kConexiones + QStringLiteral("\\A"), Variant(3), rdInteger,
                    QStringLiteral("Protocolo"));
    EXPECT_EQ(GetRegistryData(reg, TRootKey::LocalMachine, kConexiones + QStringLiteral("\\A"),
                              QStringLiteral("Protocolo"))
                  .AsInteger(),
              3);
    // The outside change made reg read the file again: 3 is seen and the count becomes 2.
    EXPECT_EQ(reg.FileReads(), 2);
}

// A read-only registry file is not replaced; a linked one is written
// through; a FIFO is refused at once, not waited on.
TEST_F(RegistryFile, ReadOnlyLinkedAndFifoFiles)
{
    const QString real = dir.filePath(QStringLiteral("real.xml"));
    {
        TRegistry reg(real);
        SetRegistryData(reg, TRootKey::LocalMachine, kConexiones + QStringLiteral("\\C"), Variant(0), rdInteger,
                        QStringLiteral("Previo"));
    }
    // path() becomes a symbolic link to real, and the registry is then opened through the link.
    ASSERT_TRUE(QFile::link(real, path()));
    {
        TRegistry reg(path());
        SetRegistryData(reg, TRootKey::LocalMachine, kConexiones + QStringLiteral("\\C"), Variant(1), rdInteger,
                        QStringLiteral("Protocolo"));
    }
    // The save went through to real, and the link was not replaced by a regular file.
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_TRUE(readAll(real).contains("Protocolo"));

    ASSERT_TRUE(QFile::setPermissions(real, QFileDevice::ReadOwner));
    const QByteArray before = readAll(real);
    TRegistry reg(path());
    // A read-only file still loads without a fault; only the save is refused.
    EXPECT_EQ(reg.LoadError(), QString());
    try {
        SetRegistryData(reg, TRootKey::LocalMachine, kConexiones + QStringLiteral("\\C"), Variant(2), rdInteger,
                        QStringLiteral("Protocolo"));
        FAIL() << "a read-only registry file was replaced";
    } catch (const ERegistryException &e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("sólo lectura"))) << e.Message.toStdString();
    }
    EXPECT_EQ(readAll(real), before);

    ASSERT_TRUE(QFile::remove(path()));
    // A FIFO with mode 0600 takes the link's place; opening it for reading would wait for a
    // writer, so it must be refused before that.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    TRegistry fifo(path());
    EXPECT_TRUE(fifo.LoadError().contains(QStringLiteral("no es un archivo regular"))) << fifo.LoadError().toStdString();
    EXPECT_THROW(SetRegistryData(fifo, TRootKey::LocalMachine, kConexiones + QStringLiteral("\\N"), Variant(1),
                                 rdInteger, QStringLiteral("Protocolo")),
                 ERegistryException);
    struct stat st {};
    // lstat looks at the path itself, showing the refused save did not replace the FIFO.
    ASSERT_EQ(::lstat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(RegistryFile, KeysAsDeepAsTheFileAllowsAreKeptAndNoDeeper)
{
    // The root and a value take two of the 32 levels.
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Thirty nested keys under the root make 31 levels, and a value in the deepest key makes
        // 32.
        f.write(nestedKeys(30));
    }
    TRegistry reg(path());
    EXPECT_EQ(reg.LoadError(), QString());
    // "\k" repeated 30 times names the deepest existing key.
    const QString deepest = QStringLiteral("\\k").repeated(30);
    SetRegistryData(reg, TRootKey::LocalMachine, deepest, Variant(7), rdInteger, QStringLiteral("Protocolo"));
    TRegistry again(path());
    EXPECT_EQ(again.LoadError(), QString());
    EXPECT_EQ(GetRegistryData(again, TRootKey::LocalMachine, deepest, QStringLiteral("Protocolo")).AsInteger(), 7);
    // One level more could not be read back: it is refused, and the file stays as it was.
    const QByteArray before = readAll(path());
    try {
        // A 31st key would put its value at level 33, so the save is refused with "más de 30
        // niveles" and the file is left as it was.
        SetRegistryData(again, TRootKey::LocalMachine, deepest + QStringLiteral("\\k"), Variant(8), rdInteger,
                        QStringLiteral("Protocolo"));
        FAIL() << "a key deeper than the file allows was written";
    } catch (const ERegistryException &e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("más de 30 niveles"))) << e.Message.toStdString();
    }
    EXPECT_EQ(readAll(path()), before);
}

// Two programs writing the registry file at once: each value goes on top of
// the file as the other left it, so both programs' values are all kept.
TEST_F(RegistryFile, TwoProgramsWritingAtOnceKeepEveryValue)
{
    // 300 values per process, with names V0 to V299.
    constexpr int kWrites = 300;
    // Each process writes only its own key, Programa0 or Programa1, so any value missing
    // afterwards was lost to the other's save.
    auto key = [](int which) { return QStringLiteral("\\SOFTWARE\\Quelva\\Programa%1").arg(which); };
    ASSERT_TRUE(RunInTwoProcesses([&](int which) {
        TRegistry own(path());
        for (int i = 0; i < kWrites; ++i)
            SetRegistryData(own, TRootKey::LocalMachine, key(which), Variant(qint32(i)), rdInteger,
                            QStringLiteral("V%1").arg(i));
        return true;
    }));
    TRegistry reader(path());
    int kept = 0;
    for (int which = 0; which < 2; ++which)
        for (int i = 0; i < kWrites; ++i)
            kept += GetRegistryData(reader, TRootKey::LocalMachine, key(which), QStringLiteral("V%1").arg(i))
                        .AsInteger() == i;
    // 2 × 300 = 600 means neither process's save dropped a value of the other.
    EXPECT_EQ(kept, 2 * kWrites);
}

// Another program keeps the file's lock (any account that may read the lock
// file can take it): a save waits a few seconds, then is refused, saying so,
// while the other still holds it, and the file stays as it was; once the
// lock is let go the program saves again, and nothing else is lost.
TEST_F(RegistryFile, ASaveThatGetsNoTurnIsRefusedAndTheNextGoesOn)
{
    const QString key = QStringLiteral("\\SOFTWARE\\Quelva");
    auto write = [&](TRegistry &reg, const QString &name, const QString &value) {
        SetRegistryData(reg, TRootKey::LocalMachine, key, Variant(value), rdString, name);
    };
    TRegistry reg(path());
    write(reg, QStringLiteral("Otro"), QStringLiteral("se queda"));
    // "Otro" is never changed again, so it shows later whether any save lost other values.
    write(reg, QStringLiteral("Nota"), QStringLiteral("antes"));
    const QByteArray before = readAll(path());
    ASSERT_TRUE(GiveToUnprivileged(dir.path()));
    // The lock is held by a holder running as TChildAccount::Unprivileged, which needs the folder
    // given over first.
    TLockHolder holder(path(), TChildAccount::Unprivileged);
    // The lock must really be held, or the refusal below would prove nothing.
    ASSERT_TRUE(holder.Holding());
    try {
        write(reg, QStringLiteral("Nota"), QStringLiteral("durante"));
        FAIL() << "saved while another program held the lock";
    } catch (const ERegistryException &e) {
        // The whole message is compared: the file path appears in it twice, along with the
        // five-second wait and the note that the change was not saved.
        EXPECT_EQ(e.Message, QStringLiteral("No se puede escribir en el registro \"%1\": Otro programa está guardando "
                                            "el archivo \"%1\"; se esperó 5 segundos a que terminara. No se guardó "
                                            "el cambio: el archivo se deja como está.")
                                 .arg(path()));
    }
    // The refused save did not take the lock from its holder.
    EXPECT_TRUE(holder.Holding());
    EXPECT_EQ(readAll(path()), before);

    holder.Release();
    // Once the lock is released, the same object saves again without being rebuilt.
    write(reg, QStringLiteral("Nota"), QStringLiteral("después"));
    TRegistry reader(path());
    EXPECT_EQ(GetRegistryData(reader, TRootKey::LocalMachine, key, QStringLiteral("Nota")).AsString(),
              QStringLiteral("después"));
    // The earlier value survived both the refused save and the one that went through.
    EXPECT_EQ(GetRegistryData(reader, TRootKey::LocalMachine, key, QStringLiteral("Otro")).AsString(),
              QStringLiteral("se queda"));
}

// A lock file nobody but its maker may open (a user who may write the folder
// made it with mode 000): no save goes on without the lock, so two programs
// saving at once are each refused and the file stays as it was.
TEST_F(RegistryFile, AnUnopenableLockFileLetsNoSaveGoOnUnlocked)
{
    const QString key = QStringLiteral("\\SOFTWARE\\Quelva");
    {
        TRegistry reg(path());
        SetRegistryData(reg, TRootKey::LocalMachine, key, Variant(QStringLiteral("antes")), rdString,
                        QStringLiteral("Nota"));
    }
    const QByteArray before = readAll(path());
    // The callback returns the refusal message, or an empty string when a save went through, so
    // the helper can check each save with its message.
    EXPECT_TRUE(EverySaveRefusedBesideAnUnopenableLock(path(), [&](int which, int i) {
        TRegistry own(path());
        try {
            SetRegistryData(own, TRootKey::LocalMachine, key, Variant(qint32(i)), rdInteger,
                            QStringLiteral("P%1_%2").arg(which).arg(i));
        } catch (const ERegistryException &e) {
            return e.Message;
        }
        return QString();
    }));
    // Every save was refused, so the file still holds only the seeded "Nota".
    EXPECT_EQ(readAll(path()), before);
}
