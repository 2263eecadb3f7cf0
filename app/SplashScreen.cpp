/*
 * Runs one upload while its window shows progress. FormShow resets the bar, FormActivate writes
 * and loads the file through CrearTXT and starts the one-second single-shot timer, and Timer1Timer
 * closes the window. The bar advances once for each row written and once after the server load.
 * CrearTXT's result is stored in nube_.gMetadatosCorrecto, and failures derived from
 * std::exception are reported there instead of escaping.
 */
#include "app/SplashScreen.h"

#include "app/AppState.h"
#include "app/CloudFile.h"
#include "app/QuelvaNube.h"

#include "platform/rtl/Exception.h"

#include <QFile>

TfmSplashScreen::TfmSplashScreen(TAppState &state, TQuelvaNube &nube)
    : TAppForm(QStringLiteral("fmSplashScreen")), state_(state), nube_(nube)
{
    Timer1.setInterval(1000);
    Timer1.setSingleShot(true);
}

// --- showing ---

void TfmSplashScreen::FormShow()
{
    pbMetadatos.Min = 0;
    pbMetadatos.Step = 1;
    // One step per row plus one for the load: 50 rows give a bar of 51 steps.
    pbMetadatos.Max = FTotalReg + 1;
    pbMetadatos.Position = 0;
    Changed();
}

void TfmSplashScreen::FormActivate()
{
    nube_.gMetadatosCorrecto = CrearTXT(FTablaAmazon);
    Timer1.start();
}

void TfmSplashScreen::Timer1Timer()
{
    Timer1.stop();
    Close();
}

void TfmSplashScreen::FormClose()
{
    Timer1.stop();
}

void TfmSplashScreen::IncrementaBarra()
{
    // Clamped at Max, so more rows than FTotalReg leave the bar full instead of overflowing.
    pbMetadatos.Position = std::min(pbMetadatos.Position + pbMetadatos.Step, pbMetadatos.Max);
    Changed();
}

// --- the upload ---

QString TfmSplashScreen::FileName(const QString &Destino) const
{
    // Destino "VENTAS" and FUsuario "u1" give "VENTASu1.txt".
    return Destino + FUsuario + QStringLiteral(".txt");
}

bool TfmSplashScreen::CrearTXT(const QString &Destino)
{
    TUiPort &ui = state_.Ui();
    try {
        if (!nube_.FConnection || !nube_.FDataset)
            throw EMySqlError(QStringLiteral("Not connected to the MySQL server"));
        const TCloudUploadFile upload(FileName(Destino));
        int lines = 0;
        const QStringList columns = WriteFile(upload, lines);
        const qint64 held = nube_.CargarArchivo(upload.Path(), Destino, columns, lines);
        IncrementaBarra();
        ui.Information(QStringLiteral("El proceso de sincronización al servicio AWS término correctamente.\r"
                                      "Datos sincronizados: ") +
                       QString::number(held));
        return true;
    } catch (const std::exception &e) {
        ui.Information(QStringLiteral("Error al sincronizar datos al servicio AWS.\r") +
                       QString::fromUtf8(e.what()));
        return false;
    }
}

// Writes every row of the cube's query and returns the column names.
QStringList TfmSplashScreen::WriteFile(const TCloudUploadFile &upload, int &lines)
{
    QFile file;
    upload.Open(file);
    TDataSet *query = state_.tvxDBDataSet1.DataSet();
    QStringList columns;
    // Without a dataset this returns before any row is written, with no columns.
    if (!query)
        return columns;
    query->First();
    while (!query->Eof()) {
        // Column names come from the first row, so an empty dataset yields an empty list.
        if (columns.isEmpty())
            for (int i = 0; i < query->FieldCount(); ++i)
                columns << query->Fields(i)->DisplayLabel();
        file.write(CloudFileLine(*query));
        file.write("\r\n", 2);
        ++lines;
        IncrementaBarra();
        query->Next();
    }
    // The flush is checked so that a failed write stops things before the server is asked to load
    // the file.
    if (!file.flush())
        throw EFileError(QStringLiteral("Cannot write file \"%1\". %2").arg(upload.Path(), file.errorString()));
    return columns;
}
