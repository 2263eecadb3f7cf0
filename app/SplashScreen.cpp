#include "app/SplashScreen.h"

#include "app/CloudFile.h"
#include "app/Form1.h"
#include "app/QuelvaNube.h"

#include "platform/rtl/Files.h"

#include <QDir>
#include <QFile>

TfmSplashScreen::TfmSplashScreen(TForm1 &form1, TQuelvaNube &nube)
    : TAppForm(QStringLiteral("fmSplashScreen")), form1_(form1), nube_(nube)
{
    Timer1.setInterval(1000);
    Timer1.setSingleShot(true);
}

// --- showing ---

void TfmSplashScreen::FormShow()
{
    pbMetadatos.Min = 0;
    pbMetadatos.Step = 1;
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
    pbMetadatos.Position = std::min(pbMetadatos.Position + pbMetadatos.Step, pbMetadatos.Max);
    Changed();
}

// --- the upload ---

QString TfmSplashScreen::FileName(const QString &Destino) const
{
    return QDir(ProgramFolder()).filePath(Destino + FUsuario + QStringLiteral(".txt"));
}

bool TfmSplashScreen::CrearTXT(const QString &Destino)
{
    TUiPort &ui = form1_.Ui();
    const QString fileName = FileName(Destino);
    try {
        if (!nube_.FConnection || !nube_.FDataset)
            throw EMySqlError(QStringLiteral("Not connected to the MySQL server"));
        int lines = 0;
        const QStringList columns = WriteFile(fileName, lines);
        TMySqlConnection &connection = *nube_.FConnection;
        TMySqlQuery &load = *nube_.FDataset;
        load.Close();
        load.SQL = CloudLoadStatement(connection.EscapeString(fileName), Destino, columns);
        // The server may read this file and no other, and only during this load.
        connection.SetLocalInfile(fileName);
        struct Forget {
            TMySqlConnection &c;
            ~Forget() { c.SetLocalInfile(QString()); }
        } forget{connection};
        load.ExecSQL();
        QFile::remove(fileName);
        IncrementaBarra();
        ui.Information(QStringLiteral("El proceso de sincronización al servicio AWS término correctamente.\r"
                                      "Datos sincronizados: ") +
                       QString::number(lines));
        return true;
    } catch (const std::exception &e) {
        ui.Information(QStringLiteral("Error al sincronizar datos al servicio AWS.\r") +
                       QString::fromUtf8(e.what()));
        return false;
    }
}

// Writes every row of the cube's query and returns the column names.
QStringList TfmSplashScreen::WriteFile(const QString &fileName, int &lines)
{
    QFile::remove(fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    TDataSet *query = form1_.tvxDBDataSet1.DataSet();
    QStringList columns;
    if (!query)
        return columns;
    query->First();
    while (!query->Eof()) {
        if (columns.isEmpty())
            for (int i = 0; i < query->FieldCount(); ++i)
                columns << query->Fields(i)->DisplayLabel();
        file.write(CloudFileLine(*query));
        file.write("\r\n", 2);
        ++lines;
        IncrementaBarra();
        query->Next();
    }
    if (!file.flush())
        throw EFileError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
    return columns;
}
