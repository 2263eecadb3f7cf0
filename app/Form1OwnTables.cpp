// The own tables in the database of IBDatabase1: created when missing and
// brought up to the last step, one recorded step at a time.
#include "app/Form1.h"

#include "app/OwnTableSteps.h"

namespace {

// Sends one statement through the work query: the server runs it when the
// query is opened.
void send(TFbQuery &query, const TOwnTableStatement &lines)
{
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

// Any value other than "N" only makes sure trTrans is running and keeps its pending work; "N"
// rolls that work back and starts a fresh transaction.
void TForm1::Inicializar_Transacciones(const QString &SN_Rollback)
{
    if (!trTrans.Active())
        trTrans.StartTransaction();
    if (SN_Rollback == QLatin1String("N")) {
        trTrans.Rollback();
        trTrans.StartTransaction();
    }
}

bool TForm1::Verifica_Tabla()
{
    try {
        Inicializar_Transacciones(QStringLiteral("S"));
        try {
            // The select throws when QVX_VERSION is missing, and only then are the table's
            // statements run and committed. A failure there is reported, yet the steps are still
            // tried.
            send(dsWQuery1, {QStringLiteral("SELECT MAX(VERSION) FROM QVX_VERSION")});
        } catch (const Exception &) {
            for (const TOwnTableStatement &statement : OwnTablesVersionTable())
                send(dsWQuery1, statement);
            commitWhenActive(trTrans);
        }
    } catch (const Exception &) {
        Inicializar_Transacciones(QStringLiteral("N"));
        ui_.Error(QStringLiteral("Error al creal tabla V1.1. Verifique que no haya usuarios conectados y vuelva a "
                                 "intentarlo."));
    }
    // Drops the probe's transaction, so the first step begins on a fresh one.
    Inicializar_Transacciones(QStringLiteral("N"));

    const auto &steps = OwnTablesSteps();
    for (size_t i = 0; i < steps.size(); ++i) {
        const int step = int(i) + 1;
        try {
            Inicializar_Transacciones(QStringLiteral("S"));
            send(dsWQuery1, {QStringLiteral("SELECT MAX(VERSION) VER FROM QVX_VERSION")});
            const qint64 version = dsWQuery1.Next() ? dsWQuery1.FieldByName(QStringLiteral("VER")).toLongLong() : 0;
            // A step runs only when the recorded version is exactly one below it. With 2 recorded,
            // steps 1 and 2 are skipped, step 3 runs and records 3, and step 4 then runs in the
            // same call. After a failed step, every later step is skipped.
            if (version != step - 1)
                continue;
            for (const TOwnTableStatement &statement : steps[i])
                send(dsWQuery1, statement);
            // The record shares the step's transaction, so the commit keeps both, or a failure
            // rolls back both and the step is run again next time.
            send(dsWQuery1, {QStringLiteral("INSERT INTO QVX_VERSION(VERSION_ID, VERSION)"),
                             QStringLiteral("VALUES(-1, %1)").arg(step)});
            commitWhenActive(trTrans);
        } catch (const Exception &) {
            Inicializar_Transacciones(QStringLiteral("N"));
            ui_.Error(QStringLiteral("Error al actualizar al Paso %1. Verifique que no haya usuarios conectados y "
                                     "vuelva a intentarlo.")
                          .arg(step));
            Inicializar_Transacciones(QStringLiteral("N"));
        }
    }
    // Failures are only reported: the result is always true.
    return true;
}
