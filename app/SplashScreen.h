#pragma once

#include "app/UiPort.h"

#include <QTimer>

class TCloudUploadFile;
class TAppState;
class TQuelvaNube;

// The progress window of an upload: once shown and active it writes the open
// cube's rows into the upload file, has the server load it, and closes a
// second later. A new one is made for every upload.
class TfmSplashScreen : public TAppForm {
public:
    TfmSplashScreen(TAppState &state, TQuelvaNube &nube);

    int FTotalReg = 0;     // rows to send
    QString FTablaAmazon;  // the target table
    QString FUsuario;      // the login's user text, part of the file name

    // The vertical progress bar pbMetadatos.
    struct {
        int Min = 0, Max = 100, Position = 0, Step = 1;
    } pbMetadatos;
    // Closes the window a second after the upload; its window runs it.
    QTimer Timer1;

    // The upload, once the window is on the screen (its window calls it).
    void FormActivate();
    void Timer1Timer();
    void IncrementaBarra();
    // Writes the file of the table and loads it; false, after telling the
    // user, when anything failed. The file is removed either way.
    bool CrearTXT(const QString &Destino);
    // The name of a table's upload file: table + user + ".txt".
    QString FileName(const QString &Destino) const;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    QStringList WriteFile(const TCloudUploadFile &upload, int &lines);

    TAppState &state_;
    TQuelvaNube &nube_;
};
