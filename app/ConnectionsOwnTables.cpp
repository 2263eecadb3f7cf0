// The own tables in the database of IBDatabase1: created when missing and
// brought up to the last step, one recorded step at a time.
#include "app/Connections.h"

#include "app/AppState.h"

#include "app/OwnTableSteps.h"

namespace {

// Sends one statement through the work query: the server runs it when the
// query is opened.
void send(TFbQuery &query, const TOwnTableStatement &lines)
{
    // Closing first drops whatever the previous statement left open before the text is replaced. A
    // multi-line statement is joined with CRLF.
    query.Close();
    query.SetSQL(lines.join(QStringLiteral("\r\n")));
    query.ExecQuery();
}

void commitWhenActive(TFbTransaction &transaction)
{
    if (transaction.Active())
        transaction.Commit();
}

} // namespace

// "S" only makes sure trTrans is active. "N" also rolls it back and starts anew, discarding
// anything not committed.
void TConnections::Inicializar_Transacciones(const QString &SN_Rollback)
{
    if (!state_.trTrans.Active())
        state_.trTrans.StartTransaction();
    if (SN_Rollback == QLatin1String("N")) {
        state_.trTrans.Rollback();
        state_.trTrans.StartTransaction();
    }
}

bool TConnections::Verifica_Tabla()
{
    try {
        Inicializar_Transacciones(QStringLiteral("S"));
        // A failing probe is taken as a missing version table. The table is then created and
        // committed.
        try {
            send(state_.dsWQuery1, {QStringLiteral("SELECT MAX(VERSION) FROM QVX_VERSION")});
        } catch (const Exception &) {
            for (const TOwnTableStatement &statement : OwnTablesVersionTable())
                send(state_.dsWQuery1, statement);
            commitWhenActive(state_.trTrans);
        }
    } catch (const Exception &) {
        // The error is shown, but the steps below still run.
        Inicializar_Transacciones(QStringLiteral("N"));
        state_.Ui().Error(
            QStringLiteral("Error al creal tabla V1.1. Verifique que no haya usuarios conectados y vuelva a "
                           "intentarlo."));
    }
    Inicializar_Transacciones(QStringLiteral("N"));

    const auto &steps = OwnTablesSteps();
    // Step i+1 runs only when the recorded maximum equals i. With version 3 stored, steps 1–3 are
    // skipped, step 4 runs and records 4, and step 5 then reads 4 and runs. A failed step records
    // nothing, so every later step is skipped as well.
    for (size_t i = 0; i < steps.size(); ++i) {
        const int step = int(i) + 1;
        try {
            Inicializar_Transacciones(QStringLiteral("S"));
            send(state_.dsWQuery1, {QStringLiteral("SELECT MAX(VERSION) VER FROM QVX_VERSION")});
            const qint64 version =
                state_.dsWQuery1.Next() ? state_.dsWQuery1.FieldByName(QStringLiteral("VER")).toLongLong() : 0;
            if (version != step - 1)
                continue;
            for (const TOwnTableStatement &statement : steps[i])
                send(state_.dsWQuery1, statement);
            send(state_.dsWQuery1, {QStringLiteral("INSERT INTO QVX_VERSION(VERSION_ID, VERSION)"),
                                    QStringLiteral("VALUES(-1, %1)").arg(step)});
            commitWhenActive(state_.trTrans);
        } catch (const Exception &) {
            Inicializar_Transacciones(QStringLiteral("N"));
            state_.Ui().Error(
                QStringLiteral("Error al actualizar al Paso %1. Verifique que no haya usuarios conectados y "
                               "vuelva a intentarlo.")
                    .arg(step));
            Inicializar_Transacciones(QStringLiteral("N"));
        }
    }
    // Returns true whatever happened; failures are reported only through the error box.
    return true;
}
