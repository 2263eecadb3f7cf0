// The query builder on the demo: the program holds the company's database
// with the embedded engine while the builder, a second process, reads it.
// Both run as scripts/demo runs them, in the engine configuration of
// scripts/firebird-shared-engine and with one lock folder.
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class QueryBuilderSharedEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QProcess conf;
        conf.setProcessChannelMode(QProcess::ForwardedChannels);
        conf.start(QStringLiteral(QUELVA_SOURCE_DIR "/scripts/firebird-shared-engine"), {dir.filePath(QStringLiteral("firebird"))});
        ASSERT_TRUE(conf.waitForFinished(60000));
        ASSERT_EQ(conf.exitCode(), 0);
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("lock"))));
        file = dir.filePath(QStringLiteral("EMPRESA.fdb"));
    }
    // The environment of a process: the shared engine mode, or the system's.
    QProcessEnvironment environment(bool shared) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD_LOCK"), dir.filePath(QStringLiteral("lock")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (shared)
            env.insert(QStringLiteral("FIREBIRD"), dir.filePath(QStringLiteral("firebird")));
        else
            env.remove(QStringLiteral("FIREBIRD"));
        return env;
    }
    // The program's side: a process attached to the file until its input ends.
    void hold(QProcess &holder)
    {
        holder.setProcessEnvironment(environment(true));
        holder.setProcessChannelMode(QProcess::SeparateChannels);
        holder.start(QStringLiteral(BUILDER_PROBE), {QStringLiteral("hold"), file});
        ASSERT_TRUE(holder.waitForStarted(60000));
        while (!holder.canReadLine() && holder.state() == QProcess::Running)
            holder.waitForReadyRead(60000);
        ASSERT_EQ(holder.readLine().trimmed(), QByteArray("held")) << holder.readAllStandardError().constData();
    }
    // The builder's side: what it read of the file, and whether it could.
    std::pair<int, QString> read(bool shared) const
    {
        QProcess reader;
        reader.setProcessEnvironment(environment(shared));
        reader.start(QStringLiteral(BUILDER_PROBE), {QStringLiteral("read"), file});
        reader.waitForFinished(60000);
        return {reader.exitCode(), QString::fromUtf8(reader.readAllStandardOutput())};
    }

    QTemporaryDir dir;
    QString file;
};

TEST_F(QueryBuilderSharedEngine, ReadsTheDatabaseTheProgramHolds)
{
    QProcess holder;
    hold(holder);

    const auto [code, tables] = read(true);
    EXPECT_EQ(code, 0) << tables.toStdString();
    EXPECT_TRUE(tables.split(QLatin1Char('\n')).contains(QStringLiteral("CLIENTES"))) << tables.toStdString();

    // In the system's mode the second process is refused, as the builder was on the demo.
    const auto [refused, why] = read(false);
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(why.contains(QStringLiteral("incompatible"))) << why.toStdString();

    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(60000));
    EXPECT_EQ(holder.exitCode(), 0);
}

} // namespace
