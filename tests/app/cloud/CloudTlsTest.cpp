// The cloud connection over TLS, against the private server given a
// certificate that openssl makes here: the upload goes encrypted, a server
// whose certificate another CA signed is refused unless the check is off, and
// a server that wants TLS refuses a connection without it.
#include "app/AppServices.h"
#include "app/QuelvaNube.h"

#include "platform/data/MemDataSet.h"

#include "AppTestSupport.h"
#include "CloudTestSupport.h"

#include <QProcess>

namespace {

// Runs openssl with the arguments in the folder; false when it failed.
bool openssl(const QString &folder, const QStringList &arguments)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("openssl"), arguments);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A CA (NAME.pem, NAME.key) of its own.
bool makeCa(const QString &folder, const QString &name)
{
    return openssl(folder, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                            QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                            QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + name,
                            QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                            name + QStringLiteral(".pem")});
}

// The server's key and its certificate for 127.0.0.1, signed by the CA "ca".
bool makeServerCertificate(const QString &folder)
{
    QFile extensions(folder + QStringLiteral("/server.ext"));
    if (!extensions.open(QIODevice::WriteOnly))
        return false;
    extensions.write("subjectAltName = IP:127.0.0.1\n");
    extensions.close();
    return openssl(folder, {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                            QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                            QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                            QStringLiteral("server.csr")}) &&
           openssl(folder, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                            QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                            QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                            QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                            QStringLiteral("server.ext"), QStringLiteral("-out"), QStringLiteral("server.pem")});
}

class CloudTls : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(makeCa(certificates.path(), QStringLiteral("ca")));
        ASSERT_TRUE(makeCa(certificates.path(), QStringLiteral("otra")));
        ASSERT_TRUE(makeServerCertificate(certificates.path()));
        ASSERT_TRUE(server.Start({QStringLiteral("--tls"), file(QStringLiteral("server.pem")),
                                  file(QStringLiteral("server.key"))}))
            << "scripts/mariadb-server did not start with TLS";
        cloud.UseTls = true;
        cloud.TlsCa = file(QStringLiteral("ca.pem"));
        ConnectToTestServer(cloud, server);
        CreateCloudTables(cloud, kCloudKey);
        WriteCloudSettings(server);
        form.State().G_NomUsuario = QStringLiteral("SYSDBA");
        query.AddField(QStringLiteral("FOLIO"), ftString);
        query.AddField(QStringLiteral("CONCEPTO_CC"), ftString);
        query.AppendRecord({Variant(QStringLiteral("A1")), Variant(QStringLiteral("Factura"))});
        query.Open();
        form.State().tvxDBDataSet1.SetDataSet(&query);
        form.State().gEnvDatos = QStringLiteral("S");
        form.State().gCampoLlave = CloudTables()[1].KeyColumns;
        form.State().gTablaAmazon = QStringLiteral("QVX_DATOS_EMPRESA") + CloudTables()[1].Suffix;
    }
    void TearDown() override { form.State().tvxDBDataSet1.SetDataSet(nullptr); }
    QString file(const QString &name) const { return certificates.filePath(name); }

    TEmptyHome home;
    QTemporaryDir certificates;
    TMariaDbTestServer server;
    TMySqlConnection cloud;
    TScriptedUi ui;
    TAppServices form{ui};
    TMemDataSet query;
};

const QString kConnectionRefused = QStringLiteral("Error al conectar al servicio de Quelva en la Nube.\r");
const QString kUploaded = QStringLiteral("El proceso de sincronización al servicio AWS término correctamente.\r"
                                         "Datos sincronizados: 1");

TEST_F(CloudTls, TheConnectionIsEncryptedAndTheServerChecked)
{
    EXPECT_FALSE(cloud.TlsCipher().isEmpty()) << "the tests' own connection";

    const struct {
        const char *ssl, *ca, *verify;
        bool uploads;
    } cases[] = {
        {"S", "ca.pem", "", true},       // the server's CA: checked and encrypted
        {"S", "", "", false},            // the system's CAs know nothing of it
        {"S", "otra.pem", "", false},    // another CA signed the server's certificate
        {"S", "otra.pem", "N", true},    // unchecked, still encrypted
        {"", "ca.pem", "", false},       // without TLS the server lets nobody in
        {"S", "falta.pem", "", false},   // a CA file that is not there
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.ssl) + " " + c.ca + " " + c.verify);
        WriteCloudSetting(kNubeSsl, QString::fromLatin1(c.ssl));
        WriteCloudSetting(kNubeSslCa, file(QString::fromLatin1(c.ca)));
        WriteCloudSetting(kNubeSslVerificar, QString::fromLatin1(c.verify));
        ExecCloudSql(cloud, QStringLiteral("DELETE FROM QVX_K1_DOCTOS_CC"));
        ui.Messages.clear();
        ui.Confirmations.clear();
        PressUpload(form, ui);
        ASSERT_FALSE(ui.Messages.empty());
        if (c.uploads) {
            EXPECT_EQ(ui.Messages.back().Text, kUploaded);
            EXPECT_EQ(CloudRows(cloud, QStringLiteral("QVX_K1_DOCTOS_CC")), 1);
        } else {
            EXPECT_TRUE(ui.Messages.front().Text.startsWith(kConnectionRefused)) << ui.Messages.front().Text.toStdString();
            EXPECT_EQ(CloudRows(cloud, QStringLiteral("QVX_K1_DOCTOS_CC")), 0);
        }
    }
}

// A server that lets the user in over TLS only refuses a plain login as it
// refuses a wrong password; the message names the setting that asks for TLS,
// and no second login goes to the server with a weaker check than the
// settings ask.
TEST_F(CloudTls, AServerThatRequiresTlsSaysSo)
{
    const QString hint = QStringLiteral("\rSi el servidor exige una conexión cifrada (TLS), indique S en NUBE_SSL de "
                                        "Quelva_Params.xml.");
    WriteCloudSetting(kNubeSsl, QStringLiteral("N"));
    PressUpload(form, ui);
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_TRUE(ui.Messages.front().Text.startsWith(kConnectionRefused + QStringLiteral("Access denied")))
        << ui.Messages.front().Text.toStdString();
    EXPECT_TRUE(ui.Messages.front().Text.endsWith(hint)) << ui.Messages.front().Text.toStdString();
    EXPECT_EQ(CloudRows(cloud, QStringLiteral("QVX_K1_DOCTOS_CC")), 0);

    // Over TLS a refusal is the server's own: a wrong password is told as it
    // tells it, with no hint.
    WriteCloudSetting(kNubeSsl, QStringLiteral("S"));
    WriteCloudSetting(kNubeSslCa, file(QStringLiteral("ca.pem")));
    WriteCloudSetting(kNubePassword, CifrarTexto(QStringLiteral("otra")));
    ui.Messages.clear();
    PressUpload(form, ui);
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_TRUE(ui.Messages.front().Text.startsWith(kConnectionRefused + QStringLiteral("Access denied")))
        << ui.Messages.front().Text.toStdString();
    EXPECT_FALSE(ui.Messages.front().Text.contains(QStringLiteral("NUBE_SSL")));
    EXPECT_EQ(CloudRows(cloud, QStringLiteral("QVX_K1_DOCTOS_CC")), 0);
}

} // namespace
