// Without the cloud settings nothing is sent anywhere, and a company key that
// is not a plain name never reaches a table name.
#include "app/AppServices.h"
#include "app/QuelvaNube.h"

#include "app/FormView.h"
#include "app/SplashScreen.h"

#include "platform/data/MemDataSet.h"

#include <QElapsedTimer>
#include <QProgressBar>

#include "AppTestSupport.h"
#include "CloudTestSupport.h"
#include "DamagedFile.h"
#include "app/RightsCommands.h"

namespace {

// Fixture for the settings checks: an empty home folder, a scripted UI, and a one-row cube bound
// to the form and marked uploadable. The cube has the key list of a CC table, and its table name
// still holds the DATOS_EMPRESA placeholder. Each test adds only the settings it needs through
// set, so any setting it leaves out is absent.
class CloudSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A logged-in user name; the test without a login shows that the upload otherwise stops as
        // for a missing right.
        form.State().G_NomUsuario = QStringLiteral("SYSDBA");
        query.AddField(QStringLiteral("FOLIO"), ftString);
        query.AppendRecord({Variant(QStringLiteral("A1"))});
        query.Open();
        // The query is opened before it is bound. NothingHappensWithoutAnUploadableCube shows that
        // a closed cube gives no upload at all.
        form.State().tvxDBDataSet1.SetDataSet(&query);
        form.State().gEnvDatos = QStringLiteral("S");
        form.State().gCampoLlave = QStringLiteral("FOLIO, CONCEPTO_CC");
        // The placeholder name lets the tests see whether the company key was put into the table
        // name (QVX_K1_DOCTOS_CC) or refused before that step.
        form.State().gTablaAmazon = QStringLiteral("QVX_DATOS_EMPRESA_DOCTOS_CC");
    }
    // Unbinds the cube while query is still alive, so the form's state never keeps a pointer to a
    // destroyed data set.
    void TearDown() override { form.State().tvxDBDataSet1.SetDataSet(nullptr); }
    // Writes one text setting through the form's own store, under the LocalMachine root.
    // ASSERT_TRUE inside a void helper only leaves the helper, so the calling test carries on
    // after a failed write.
    void set(const QString &name, const QString &value)
    {
        ASSERT_TRUE(form.State().ConfigStore.SetRegistryData(
            TRootKey::LocalMachine, QStringLiteral("\\SOFTWARE\\Quelva\\"), name, rdString, Variant(value)));
    }

    // Declaration order is construction order: home and ui exist before form, which takes ui by
    // reference, and query is destroyed first.
    TEmptyHome home;
    TScriptedUi ui;
    TAppServices form{ui};
    TMemDataSet query;
};

// With a key but no server, and then with a server but no user, both presses end in the same two
// connection messages. The key is still resolved into the table name, and the button is enabled
// again.
TEST_F(CloudSettings, NoServerOrUserNoConnection)
{
    set(kNubeEmpresa, QStringLiteral("K1"));
    // The empty entry runs with no server setting. The second entry adds NUBE_SERVIDOR, which
    // stays set because nothing resets the store between passes.
    for (const char *configured : {"", "NUBE_SERVIDOR"}) {
        if (*configured)
            set(QString::fromLatin1(configured), QStringLiteral("127.0.0.1"));
        ui.Messages.clear();
        PressUpload(form, ui);
        const std::vector<TShownMessage> told = {
            {mtInformation, QStringLiteral("Error al conectar al servicio de Quelva en la Nube.")},
            {mtInformation,
             QStringLiteral("Conexión fallida, no es posible sincronizar información con el servicio AWS.")}};
        EXPECT_EQ(ui.Messages, told) << configured;
        EXPECT_EQ(form.State().gTablaAmazon, QStringLiteral("QVX_K1_DOCTOS_CC"));
        EXPECT_TRUE(form.State().tbtnSincronizarQuelvaNube.Enabled);
        // The flow stops before the question, so the Yes queued by PressUpload is unused. Clearing
        // it keeps exactly one answer queued for the next press.
        ui.Confirmations.clear();
    }
}

// An empty key, a hyphen, text with a backtick and SQL, and 41 letters are each refused with a
// single message. Neither gTablaAmazon nor FEmpresa is touched.
TEST_F(CloudSettings, AnInvalidCompanyKeyIsRefusedBeforeTheTableName)
{
    for (const QString &key : {QString(), QStringLiteral("K-1"), QStringLiteral("K1` ; DROP TABLE x; --"),
                               QString(41, QLatin1Char('a'))}) {
        set(kNubeEmpresa, key);
        ui.Messages.clear();
        PressUpload(form, ui);
        // Asserting the size first keeps the index below within range.
        ASSERT_EQ(ui.Messages.size(), 1u) << key.toStdString();
        EXPECT_TRUE(ui.Messages[0].Text.startsWith(
            QStringLiteral("La clave de empresa de Quelva en la Nube no está configurada o no es válida")));
        EXPECT_EQ(form.State().gTablaAmazon, QStringLiteral("QVX_DATOS_EMPRESA_DOCTOS_CC"));
        EXPECT_TRUE(form.State().FEmpresa.isEmpty());
        ui.Confirmations.clear();
    }
}

// A password typed into the file in plain, or damaged, is told as such
// instead of being sent deciphered into something else.
TEST_F(CloudSettings, AnUndecipherablePasswordIsToldAsSuch)
{
    set(kNubeEmpresa, QStringLiteral("K1"));
    set(kNubeServidor, QStringLiteral("127.0.0.1"));
    set(kNubeUsuario, QStringLiteral("quelva"));
    // A truly ciphered value. The cases are plain texts, that value shortened by eight characters,
    // with text appended, and with a non-ASCII letter in front. Each must give the same message.
    const QString stored = CifrarTexto(QStringLiteral("nube"));
    for (const QString &password : {QStringLiteral("nube"), QStringLiteral("secreto1"), stored.left(stored.size() - 8),
                                    stored + QStringLiteral("AAAA"), QStringLiteral("ñ") + stored}) {
        set(kNubePassword, password);
        ui.Messages.clear();
        PressUpload(form, ui);
        const std::vector<TShownMessage> told = {
            {mtInformation, QStringLiteral("No se puede descifrar la contraseña de Quelva en la Nube (NUBE_PASSWORD en "
                                           "Quelva_Params.xml): no está cifrada o está dañada.")}};
        EXPECT_EQ(ui.Messages, told) << password.toStdString();
        ui.Confirmations.clear();
    }
}

// "SI", "Sí" or "1" would once have meant no TLS without a word: the two
// TLS settings take S or N and nothing else.
TEST_F(CloudSettings, TheTlsSettingsTakeSOrNOnly)
{
    set(kNubeEmpresa, QStringLiteral("K1"));
    set(kNubeServidor, QStringLiteral("127.0.0.1"));
    set(kNubeUsuario, QStringLiteral("quelva"));
    const struct {
        QString name, value;
    } cases[] = {
        {kNubeSsl, QStringLiteral("SI")},          {kNubeSsl, QStringLiteral("Sí")},
        {kNubeSsl, QStringLiteral("1")},           {kNubeSsl, QStringLiteral("no")},
        {kNubeSslVerificar, QStringLiteral("NO")}, {kNubeSslVerificar, QStringLiteral("0")},
    };
    // Only one setting is wrong in each pass: NUBE_SSL gets the bad value or S, and the verify
    // setting gets the bad value or stays empty. The message names that setting and quotes the
    // value.
    for (const auto &c : cases) {
        set(kNubeSsl, c.name == kNubeSsl ? c.value : QStringLiteral("S"));
        set(kNubeSslVerificar, c.name == kNubeSslVerificar ? c.value : QString());
        ui.Messages.clear();
        PressUpload(form, ui);
        const std::vector<TShownMessage> told = {
            {mtInformation, QStringLiteral("El valor de %1 en Quelva_Params.xml debe ser S o N, no \"%2\". No se "
                                           "conectó a Quelva en la Nube.")
                                .arg(c.name, c.value)}};
        EXPECT_EQ(ui.Messages, told) << c.value.toStdString();
        ui.Confirmations.clear();
    }
}

// Before anyone logs in, with no own tables open and settings that cannot be
// read, the upload refuses as for a missing right instead of failing inside.
TEST(CloudUploadBeforeALogin, RefusesAsForAMissingRight)
{
    TEmptyHome home;
    // A params file whose elements are never closed, so the settings cannot be read.
    ASSERT_TRUE(PutDamagedFile(QDir(home.Path()).filePath(QStringLiteral("Quelva_Params.xml")),
                               "<DatosAplicacion><Parametros>"));
    TScriptedUi ui;
    TAppServices form{ui};
    // The command is clicked directly, with no answer queued and no splash handler, because the
    // refusal must come before any question.
    form.Commands().Click(QStringLiteral("tbtnSincronizarQuelvaNubeClick"));
    EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtInformation, gMensajeSinDerecho}}));
}

TEST_F(CloudSettings, NothingHappensWithoutAnUploadableCube)
{
    // First press: the cube is not marked uploadable. Second press: the cube is closed. Neither
    // may show a message or a form.
    form.State().gEnvDatos = QStringLiteral("N");
    PressUpload(form, ui);
    form.State().gEnvDatos = QStringLiteral("S");
    query.Close();
    PressUpload(form, ui);
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_TRUE(ui.FormsShown.empty());
}

// The progress window as the program shows it: once on the screen it runs
// the upload (here without a connection, which it reports), and it closes
// itself a second later.
TEST_F(CloudSettings, TheProgressWindowUploadsOnceAndClosesItself)
{
    TQuelvaNube &nube = form.Nube();
    TfmSplashScreen splash(form.State(), nube);
    // Seven records; the test expects the bar's maximum to be 8.
    splash.FTotalReg = 7;
    splash.FTablaAmazon = QStringLiteral("QVX_K1_DOCTOS_CC");
    // The window the program's port would make, shown by the scripted one.
    qint64 shownFor = 0;
    bool frameless = false;
    int barMaximum = 0;
    Qt::Orientation barOrientation = Qt::Horizontal;
    // The handler takes the place of PressUpload's direct calls. It builds the real view, runs it,
    // and records how long it stayed on screen and how it looked.
    ui.OnForm<TfmSplashScreen>(QStringLiteral("fmSplashScreen"), [&](TfmSplashScreen &shown) {
        std::unique_ptr<TFormView> view = CreateFormView(shown, ui, nullptr);
        ASSERT_TRUE(view);
        QElapsedTimer clock;
        clock.start();
        view->Run();
        shownFor = clock.elapsed();
        frameless = view->windowFlags() & Qt::FramelessWindowHint;
        if (const auto *bar = view->findChild<QProgressBar *>(QStringLiteral("pbMetadatos"))) {
            barMaximum = bar->maximum();
            barOrientation = bar->orientation();
        }
    });
    // ShowModal goes through the scripted UI, which calls the handler registered above.
    splash.ShowModal(ui);
    // At least 900 ms leaves room for timer slack around the one-second self-close.
    EXPECT_GE(shownFor, 900);
    EXPECT_TRUE(frameless);
    EXPECT_EQ(barOrientation, Qt::Vertical);
    EXPECT_EQ(barMaximum, 8);
    ASSERT_EQ(ui.Messages.size(), 1u);
    // This fixture has no server settings, so the upload reports that it is not connected. The two
    // parts of the message are joined by a carriage return.
    EXPECT_EQ(ui.Messages[0].Text, QStringLiteral("Error al sincronizar datos al servicio AWS.\r"
                                                  "Not connected to the MySQL server"));
    EXPECT_FALSE(nube.gMetadatosCorrecto);
}

} // namespace
