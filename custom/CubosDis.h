#pragma once

#include "app/SessionDatabase.h"
#include "app/UiPort.h"

#include "platform/firebird/FbEditDataSet.h"
#include "platform/firebird/FbQuery.h"
#include "platform/firebird/FbStoredProc.h"
#include "platform/firebird/FbTransaction.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

class TAppForms;
class TAppState;
class TXMLCuboType;

// The environment variable through which the query builder gets the
// password: a command line is readable by every user of the machine.
extern const char *const kBuilderPasswordVariable;

// "Diseño de Cubos Personalizados": edits one custom cube (key, name, type,
// query and the lookup lists of its dynamic parameters), tests its queries,
// deletes it, exchanges it with a file, and hands its query to the external
// query builder.
class TfmCubosDis : public TAppForm {
public:
    TfmCubosDis(TAppState &state, TAppForms &forms);
    ~TfmCubosDis() override;

    qint32 CUBO_ID = 0; // 0 asks for a new cube
    QString TIPO_CONN;  // "MSP" or "CAT"
    QString MOTOR;      // "FB" or "MS"
    // Database, user and password handed to the query builder (a catalogue
    // connection's picker sets them).
    QString bd, user, pass;

    // --- what the window shows ---
    bool ToolButton1Visible = true; // the query builder, Firebird only
    // The first three tool buttons, off while the query builder runs.
    bool tbGuardarEnabled = true, ToolButton5Enabled = true, ToolButton1Enabled = true;
    bool LookupsVisible = true; // the lookup grid, its label and its test button
    QString dbTIPO_CONN;        // the connection combo's value: "MSP", "CAT" or empty
    static const QStringList TipoConnItems;  // "Clásica de Microsip", "Catálogo de Conexiones"
    static const QStringList TipoConnValues; // "MSP", "CAT"

    // --- components ---
    TFbTransaction trTrans;  // own tables
    TFbTransaction trTrans2; // cube connection, read only: the test runs
    TFbEditDataSet dsCubo, dsCuboDet, dsTiposCubos;
    TFbStoredProc spGenId;
    TFbQuery IBQuery2; // own tables: the key check and the import
    TFbQuery IBQuery1; // cube connection: the test runs
    QTimer Timer1;
    // The exchange file of the query builder, in a folder of this user's alone.
    QString LastSqlFile() const;

    // --- routines ---
    void Abrir();
    bool Post_Cubos(); // false when a post was refused
    bool Guardar();

    // --- handlers ---
    // Typing into a field of the cube; an empty form starts a new row.
    void SetCuboField(const QString &field, const QVariant &value);
    void dbTipoCuboCloseUp(int typeRow);
    void dbConsultaExit();
    // A new lookup row, typing into one of its fields, leaving the grid.
    void dbCubosDetAppend();
    void SetCuboDetField(const QString &field, const QVariant &value);
    void dbCubosDetExit();
    void SpeedButton2Click(); // tests the cube's query
    void SpeedButton1Click(); // tests the current lookup query
    void tbGuardarClick();
    void ToolButton5Click();
    void ToolButton1Click(); // the query builder
    void ToolButton2Click(); // delete
    void ToolButton3Click(); // export to a file
    void ToolButton4Click(); // import from a file
    void tbSalirClick();
    void Timer1Timer();
    // Asks what closing needs asked; false keeps the designer open.
    bool FormCloseQuery();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    bool BeforePostCubo(TFbEditDataSet &ds);
    bool BeforePostCuboDet(TFbEditDataSet &ds);
    void CuboDetRefused(const TFbEditDataSet &ds, const EFbError &error);
    void NewAuditedRow(TFbEditDataSet &ds);
    qint32 NewId();
    // Where a test runs a text: the cube connection (Firebird, or SQL
    // Server's query), or where the parameter dialog reads a lookup list.
    enum class TTestPlace { Cube, SqlServer, Lookups };
    // Runs a text where it will run; false, after the failure message
    // (followed by onFailure when given), when it fails.
    bool TestQuery(const QString &sql, TTestPlace place, const QString &onFailure = QString());
    // Runs a lookup query as the parameter dialog will: on the own tables'
    // database under the session user's own login, read only.
    void TestLookup(const QString &sql);
    void SetBuilderButtons(bool enabled);
    void ReleaseBuilder();
    void ReloadFromBuilder();
    void CloseDesigner();
    // The exchange file's import: the rows of a bound file, and taking them back.
    bool ImportFrom(const TXMLCuboType &cubo);
    void UndoImport();
    void RunOnCubes(const QString &sql); // a statement on the own tables, in trTrans

    TAppState &state_;
    TAppForms &forms_;
    std::unique_ptr<QTemporaryDir> exchangeDir_;
    std::unique_ptr<QProcess> builder_; // the running query builder, until released
    TSessionDatabase session_;          // where the lookup queries are tested, while the designer shows
};
