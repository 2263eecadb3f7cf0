/*
 * Edits the single QVX_CONFIG row through dsConfig, with trTrans open for as long as the form is
 * shown. FormShow reopens the row in a fresh transaction and gives it an id when it has none.
 * Guardar checks the address, writes it only if it changed, commits, and reopens in a new
 * transaction. tbVerTableroClick saves, then opens the address in the browser. FormClose rolls
 * back whatever was not saved.
 */
#include "app/Form33.h"

#include "app/AppState.h"

#include <QUrl>

namespace {

// Only a web address goes to the browser: a file or program name typed in
// the box is refused like an empty one.
QUrl dashboardUrl(const QString &text)
{
    const QUrl url = QUrl::fromUserInput(text.trimmed());
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

} // namespace

TForm33::TForm33(TAppState &state)
    : TAppForm(QStringLiteral("Form33"), QStringLiteral("Quelva Nube")), trTrans(&state.IBDatabase1),
      dsConfig(&state.IBDatabase1, &trTrans), spCatId(&state.IBDatabase1, &trTrans), state_(state)
{
    dsConfig.SetSelectSQL(QStringLiteral("SELECT *\r\nFROM QVX_CONFIG A"));
    dsConfig.InsertSQL = QStringLiteral("INSERT INTO QVX_CONFIG (CONFIG_ID, URL)\r\nVALUES (:CONFIG_ID, :URL)");
    dsConfig.UpdateSQL =
        QStringLiteral("UPDATE QVX_CONFIG SET CONFIG_ID = :CONFIG_ID, URL = :URL\r\nWHERE CONFIG_ID = :OLD_CONFIG_ID");
    dsConfig.DeleteSQL = QStringLiteral("DELETE FROM QVX_CONFIG\r\nWHERE CONFIG_ID = :OLD_CONFIG_ID");
    spCatId.StoredProcName = QStringLiteral("GEN_CATALOGO_ID");
}

QString TForm33::ExampleUrl()
{
    return QStringLiteral("Ejemplo: https://tablero.quelva.mx/empresa/MI_EMPRESA");
}

// --- showing and closing ---

void TForm33::FormShow()
{
    trTrans.Rollback();
    trTrans.StartTransaction();
    dsConfig.Close();
    dsConfig.Open();
    // A row without an id gets one from GEN_CATALOGO_ID and is posted. It lasts only if Guardar
    // commits; closing the form rolls it back.
    if (dsConfig.AsInteger(QStringLiteral("CONFIG_ID")) == 0) {
        dsConfig.Edit();
        dsConfig.SetValue(QStringLiteral("CONFIG_ID"), GenCatId());
        dsConfig.Post();
    }
    DBEdit1 = dsConfig.AsString(QStringLiteral("URL"));
    Changed();
}

void TForm33::FormClose()
{
    trTrans.Rollback();
    dsConfig.Close();
}

qint32 TForm33::GenCatId()
{
    spCatId.ExecProc();
    // The procedure's CATALOGO_ID output is narrowed to 32 bits.
    return qint32(spCatId.FieldByName(QStringLiteral("CATALOGO_ID")).toLongLong());
}

// --- commands ---

void TForm33::tbVerTableroClick()
{
    // An address that fails the check is reported by Guardar and nothing is opened, but the form
    // still closes.
    Guardar(QStringLiteral("S"));
    const QUrl url = dashboardUrl(DBEdit1);
    if (!url.isEmpty())
        state_.Ui().OpenUrl(url);
    Close();
}

void TForm33::Guardar(const QString &MostrarMsg)
{
    TUiPort &ui = state_.Ui();
    if (dashboardUrl(DBEdit1).isEmpty()) {
        ui.Information(QStringLiteral("URL incorrecta."));
        return;
    }
    try {
        if (dsConfig.AsString(QStringLiteral("URL")) != DBEdit1) {
            dsConfig.Edit();
            dsConfig.SetValue(QStringLiteral("URL"), DBEdit1);
        }
        if (dsConfig.Editing())
            dsConfig.Post();
        if (trTrans.Active())
            trTrans.Commit();
        // The form keeps a live transaction and a reread row, ready for the next save.
        trTrans.StartTransaction();
        dsConfig.Close();
        dsConfig.Open();
        if (MostrarMsg == QLatin1String("S")) {
            ui.Information(QStringLiteral("Los datos han sido guardados correctamente."));
            Close();
        }
    } catch (const std::exception &) {
        trTrans.Rollback();
        ui.Information(QStringLiteral("Ocurrió un error al guardar los datos, cierre la aplicación e intentelo "
                                      "nuevamente."));
    }
}
