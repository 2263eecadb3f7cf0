// The designer's exchange with the external query builder: the query goes to
// a file, the builder edits it, and the designer takes the file back once
// the builder has ended.
#include "custom/CubosDis.h"

#include "custom/CustomSql.h"

#include "app/AppForms.h"
#include "app/AppState.h"
#include "app/LoginForm.h"

#include "platform/rtl/Files.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

const char *const kBuilderPasswordVariable = "BROVEK_PASSWORD";

// Empty until the first builder launch creates the folder; ReloadFromBuilder then cannot open it
// and changes nothing.
QString TfmCubosDis::LastSqlFile() const
{
    return exchangeDir_ ? exchangeDir_->filePath(QStringLiteral("last_sql")) : QString();
}

void TfmCubosDis::SetBuilderButtons(bool enabled)
{
    tbGuardarEnabled = ToolButton5Enabled = ToolButton1Enabled = enabled;
    Changed();
}

void TfmCubosDis::ToolButton1Click()
{
    // A private folder (mode 0700): the query may name what others should not read.
    if (!exchangeDir_)
        exchangeDir_ = std::make_unique<QTemporaryDir>();
    {
        // QSaveFile writes to a temporary file and replaces the target on commit, so a failed
        // write leaves the previous file intact.
        QSaveFile file(LastSqlFile());
        if (!file.open(QIODevice::WriteOnly))
            throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(LastSqlFile(), file.errorString()));
        // One UTF-8 line per memo line, each ending in '\n'.
        for (const QString &line : MemoLines(dsCubo.AsString(QStringLiteral("CONSULTA"))))
            file.write((line + QLatin1Char('\n')).toUtf8());
        if (!file.commit())
            throw EFileError(QStringLiteral("Cannot write file \"%1\". %2").arg(LastSqlFile(), file.errorString()));
    }
    const QString program = QDir(ProgramFolder()).filePath(QStringLiteral("Brovek.exe"));
    if (!QFile::exists(program)) {
        state_.Ui().Information(QStringLiteral("No se encuentra el programa Brovek.exe. No es posible continuar."));
        return;
    }
    // Classic connections take the cube database and the connection form's login; any other value
    // takes the catalogue login.
    if (TIPO_CONN == QLatin1String("MSP")) {
        bd = state_.IBDatabase2.DatabaseName;
        user = forms_.fmConfigConexion().EditUsuario;
        pass = forms_.fmConfigConexion().EditContrasenia;
    } else {
        bd = state_.CatalogueLogin.bd;
        user = state_.CatalogueLogin.user;
        pass = state_.CatalogueLogin.pass;
    }
    builder_ = std::make_unique<QProcess>();
    builder_->setProgram(program);
    // The password is left out of the arguments and travels in the environment set below.
    builder_->setArguments({user, bd, LastSqlFile()});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kBuilderPasswordVariable), pass);
    builder_->setProcessEnvironment(environment);
    builder_->start();
    // On a failed start the handle is dropped, so polling and closing see no builder.
    if (!builder_->waitForStarted()) {
        builder_.reset();
        state_.Ui().MessageDlg(QStringLiteral("No se pudo iniciar el constructor de consultas. Aplicación"), mtWarning,
                               mbOK);
        return;
    }
    SetBuilderButtons(false);
    Timer1.start();
}

void TfmCubosDis::Timer1Timer()
{
    Timer1.stop();
    if (!builder_)
        return;
    // Still running: poll again in 200 ms.
    if (builder_->state() != QProcess::NotRunning) {
        Timer1.start();
        return;
    }
    // Released before the reload so the buttons come back even if reading the file throws.
    ReleaseBuilder();
    ReloadFromBuilder();
}

// Dereferences builder_: callers check it is set first.
void TfmCubosDis::ReleaseBuilder()
{
    if (builder_->state() != QProcess::NotRunning) {
        builder_->kill();
        builder_->waitForFinished();
    }
    builder_.reset();
    SetBuilderButtons(true);
}

void TfmCubosDis::ReloadFromBuilder()
{
    QFile file(LastSqlFile());
    // An unreadable or missing file leaves the query as it was.
    if (!file.open(QIODevice::ReadOnly))
        return;
    dsCubo.Edit();
    dsCubo.SetValue(QStringLiteral("CONSULTA"), MemoText(QString::fromUtf8(file.readAll())));
    // The builder's text posts through BeforePostCubo like a typed one.
    Post_Cubos();
}
