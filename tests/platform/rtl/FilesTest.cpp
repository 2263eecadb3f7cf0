/*
 * Tests SaveFileThroughRename, which takes a path and a writer that fills a TStream, and replaces
 * the file only when the writer and every write succeed. The fixture first saves old contents.
 * Each test then checks the target's contents, and that the folder holds no extra entry
 * afterwards. Cases cover writer exceptions, a disk refusing writes under a size limit, modes and
 * owners, links, read-only and non-regular files, and a missing folder. ProgramFolder and
 * TempFolder are also checked.
 */
#include "platform/rtl/Files.h"

#include "FileSizeLimit.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that can't be opened reads as a marker text, so the comparison fails visibly.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class FilesSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        target = dir.filePath("cube.dat");
        SaveFileThroughRename(target, [](TStream &s) { s.WriteBytes("old contents"); });
    }
    // Hidden entries are listed too, so a leftover whose name starts with a dot is still counted.
    QStringList folderEntries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    // QTemporaryDir removes the folder and its contents when the fixture is destroyed.
    QTemporaryDir dir;
    QString target;
};

TEST_F(FilesSave, ReplacesTheFileWhenTheWriterSucceeds)
{
    SaveFileThroughRename(target, [](TStream &s) { s.WriteBytes("new"); });
    EXPECT_EQ(readAll(target), QByteArray("new"));
    EXPECT_EQ(folderEntries(), QStringList{"cube.dat"});
}

TEST_F(FilesSave, KeepsTheOldFileWhenTheWriterThrows)
{
    const struct {
        const char *what;
        std::function<void(TStream &)> writer;
    } cases[] = {
        {"stream error", [](TStream &s) { s.WriteBytes("half"); throw EStreamError("disk full"); }},
        {"other exception", [](TStream &s) { s.WriteBytes("half"); throw std::runtime_error("boom"); }},
    };
    for (const auto &c : cases) {
        // A stream error and an unrelated exception must both reach the caller, and the target
        // keeps its earlier contents.
        EXPECT_ANY_THROW(SaveFileThroughRename(target, c.writer)) << c.what;
        EXPECT_EQ(readAll(target), QByteArray("old contents")) << c.what;
        EXPECT_EQ(folderEntries(), QStringList{"cube.dat"}) << c.what;
    }
    // The EStreamError reaches the caller as that type.
    EXPECT_THROW(SaveFileThroughRename(target, [](TStream &) { throw EStreamError("x"); }), EStreamError);
}

// A disk that refuses the first or the last write: the save raises naming the file
// and the system's reason, in Spanish, and what was there stays as it was.
TEST_F(FilesSave, AWriteTheDiskRefusesKeepsTheOldFileAndSaysWhy)
{
    // 300 KiB in 64 KiB pieces is five writes, the last of 44 KiB. A limit of 1 byte refuses the
    // first write, and a limit of the size minus one refuses only the last.
    const QByteArray contents(300 * 1024, 'x'); // several writes of the caller
    const QString fresh = dir.filePath("nuevo.dat");
    const struct {
        const char *what;
        QString path;
        qint64 limit;
    } cases[] = {
        {"first write, over a file", target, 1},
        {"last write, over a file", target, contents.size() - 1},
        {"first write, a new file", fresh, 1},
    };
    for (const auto &c : cases) {
        // The expectations read the result as the message the save raised, built from the path and
        // SysErrorMessage(EFBIG).
        const std::optional<QString> said = RunWithFileSizeLimit(c.limit, [&] {
            SaveFileThroughRename(c.path, [&](TStream &s) {
                for (qsizetype at = 0; at < contents.size(); at += 64 * 1024)
                    s.WriteBuffer(contents.constData() + at, std::min<qsizetype>(64 * 1024, contents.size() - at));
            });
        });
        EXPECT_EQ(said,
                  QStringLiteral("No se pudo escribir el archivo \"%1\": %2.").arg(c.path, SysErrorMessage(EFBIG)))
            << c.what;
        EXPECT_EQ(readAll(target), QByteArray("old contents")) << c.what;
        // The new-file case must leave nothing at its path either.
        EXPECT_FALSE(QFileInfo::exists(fresh)) << c.what;
        EXPECT_EQ(folderEntries(), QStringList{"cube.dat"}) << c.what;
    }
    // Within the limit the same save goes through.
    EXPECT_EQ(RunWithFileSizeLimit(contents.size(),
                                   [&] { SaveFileThroughRename(target, [&](TStream &s) { s.WriteBytes(contents); }); }),
              QString());
    EXPECT_EQ(readAll(target), contents);
}

TEST_F(FilesSave, PermissionsOwnerOnlyOrKept)
{
    // The third argument gives mode 0600, read and write for the owner only.
    SaveFileThroughRename(target, [](TStream &s) { s.WriteBytes("secret"); }, 0600u);
    EXPECT_EQ(QFileInfo(target).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // A later save without a mode keeps the owner-only rights.
    SaveFileThroughRename(target, [](TStream &s) { s.WriteBytes("again"); });
    EXPECT_FALSE(QFileInfo(target).permissions() & QFile::ReadOther);
    EXPECT_FALSE(QFileInfo(target).permissions() & QFile::ReadGroup);
}

// A replaced file keeps its owner and group where this process may give
// them: as root, another user's file stays that user's.
TEST_F(FilesSave, AReplacedFileKeepsItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    // The file gets owner and group ids other than this process's own, and a mode that includes a
    // set-id bit.
    ASSERT_EQ(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 04644), 0);
    SaveFileThroughRename(target, [](TStream &s) { s.WriteBytes("kept"); });
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 04644u) << "the mode is given after the owner, which clears set-id bits";
    EXPECT_EQ(readAll(target), QByteArray("kept"));
}

// A link is written through and stays a link; a link to nothing, a
// read-only file or anything but a regular file is left alone.
TEST_F(FilesSave, LinksAreWrittenThroughAndReadOnlyOrOtherFilesLeftAlone)
{
    const QString link = dir.filePath("enlace.dat");
    ASSERT_TRUE(QFile::link("cube.dat", link)); // relative, as users make them
    // Saving through the link writes the file it points to, and the link stays a link.
    SaveFileThroughRename(link, [](TStream &s) { s.WriteBytes("through"); });
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(target), QByteArray("through"));
    const QString dangling = dir.filePath("nuevo.dat");
    // The link points at a file that doesn't exist. The save must refuse rather than create that
    // file, with a Spanish message.
    ASSERT_TRUE(QFile::link(dir.filePath("aun_no.dat"), dangling));
    try {
        SaveFileThroughRename(dangling, [](TStream &s) { s.WriteBytes("made"); });
        ADD_FAILURE() << "a file was made through a dangling link";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("que no existe"))) << e.Message.toStdString();
    }
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("aun_no.dat")));

    // Read-only for owner and group: the save through the link must refuse and leave both contents
    // and modes unchanged.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup));
    try {
        SaveFileThroughRename(link, [](TStream &s) { s.WriteBytes("new"); });
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("sólo lectura"))) << e.Message.toStdString();
    }
    EXPECT_EQ(readAll(target), QByteArray("through"));
    EXPECT_FALSE(QFileInfo(target).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));

    const QString fifo = dir.filePath("fifo.dat");
    // A FIFO is not a regular file: the save throws, the FIFO stays a FIFO, and no file entry
    // containing .fifo is left.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_THROW(SaveFileThroughRename(fifo, [](TStream &s) { s.WriteBytes("x"); }), EFileError);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(folderEntries().filter(QStringLiteral(".fifo")), QStringList());
}

TEST_F(FilesSave, MissingFolderRaisesNamingTheFile)
{
    // Two levels of folders are missing; the message must carry the full path given.
    const QString bad = dir.filePath("no/such/file.dat");
    try {
        SaveFileThroughRename(bad, [](TStream &s) { s.WriteBytes("x"); });
        ADD_FAILURE();
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message.contains(bad)) << e.Message.toStdString();
    }
}

TEST(Files, ProgramFolderFollowsQuelvaHome)
{
    // The variable is saved so the test can restore it afterwards.
    const QByteArray saved = qgetenv("QUELVA_HOME");
    qputenv("QUELVA_HOME", "/opt/quelva/");
    // The trailing slash is dropped from the folder.
    EXPECT_EQ(ProgramFolder(), "/opt/quelva");
    qunsetenv("QUELVA_HOME");
    // No application object in this test program: the executable's folder.
    EXPECT_EQ(ProgramFolder(), QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath());
    // qgetenv gives empty text for both unset and empty variables, so only a non-empty value is
    // put back.
    if (!saved.isEmpty())
        qputenv("QUELVA_HOME", saved);
    // TempFolder matches Qt's temporary path.
    EXPECT_EQ(TempFolder(), QDir::tempPath());
}
