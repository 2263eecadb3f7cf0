#pragma once

#include "app/UiPort.h"

#include "platform/firebird/FbEditDataSet.h"
#include "platform/firebird/FbQuery.h"
#include "platform/firebird/FbTransaction.h"

class TAppState;
class TCubeService;
class TfmParametros;
class TfmCubosDis;
class TfmCubosPerDet;

// The layout folder a custom cube offers once it ran.
extern const QString kEsquemasPersonalizados;

// "Cubos Personalizados": the custom cubes of one connection kind that the
// user's cube types allow. Users run them from here; administrators also
// reach the designer.
class TfmCubosPer : public TAppForm {
public:
    explicit TfmCubosPer(TAppState &state, TCubeService &cubes);
    ~TfmCubosPer() override;

    QString TIPO_CONN; // "MSP" or "CAT": whose cubes are listed
    QString MOTOR;     // "FB" Firebird (also when empty) or "MS" SQL Server: where the cube query runs
    TFbTransaction trTrans;
    // The cube connection's read-only transaction in which a Firebird cube's
    // query runs: whatever its text calls may read, never write.
    TFbTransaction trConsulta;
    TFbEditDataSet dsCubos; // read only
    TFbQuery IBQuery1;      // lent to the parameter dialog
    QString Label1;
    bool tbNuevoVisible = false, tbModificarVisible = false;

    // The dialogs it opens (set when the program puts the custom cubes together).
    TfmParametros *fmParametros = nullptr;
    TfmCubosDis *fmCubosDis = nullptr;
    TfmCubosPerDet *fmCubosPerDet = nullptr;

    // The current row's cube; 0 when the list is empty.
    qint32 CurrentCuboId() const;

    void tbAbrirClick();
    void tbNuevoClick();
    void tbModificarClick();
    void ToolButton1Click() { Close(); }
    void dbCubosDblClick();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void OpenList();
    void ShowDesigner(qint32 cuboId);
    void CloseCube();
    void RunFirebird(const QString &nombre, const QString &consulta);
    void RunSqlServer(const QString &nombre, const QString &consulta);
    bool AskParameters(const QString &nombre, const QString &consulta, const QString &motor);
    void OpenCube(const QString &nombre);

    TAppState &state_;
    TCubeService &cubes_;
};

// "Cubos Personalizados Detalle": the SQL of the list's current cube, read only.
class TfmCubosPerDet : public TAppForm {
public:
    TfmCubosPerDet();
    QString Memo1;
    void btnAceptarClick() { Close(); }
};
