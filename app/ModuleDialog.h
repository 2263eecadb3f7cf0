#pragma once

#include "app/UiPort.h"

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <vector>

class TAppState;
class TCubeService;
class TModuleDialog;
class TFbParams;

// An option group of a module's dialog: its items and the texts the module's
// query receives for them.
struct TModuleOption {
    QString Component; // "rgTipoVenta"
    QString Caption;   // "Tipo de Venta:"
    QString Param;     // the query parameter it sets
    QStringList Items;
    QStringList Values; // one per item
    bool ResetOnShow;   // back to the first item whenever the dialog is shown
};

// A predefined analysis module: its dialog, its fixed query and the cube it fills.
struct TModuleDefinition {
    QString Key;      // right key
    QString FormName; // component name of its dialog
    QString Caption;
    QString CubeName; // what CUBO becomes
    QString Sql;      // sent exactly as it stands
    bool CutOff;      // only a cut-off date; FECHA_INICIAL gets the text "01/01/1000"
    std::vector<TModuleOption> Options;
    QStringList FieldList;  // "Lista de Campos del Cubo:"
    QStringList UploadKeys; // "AWS-Llave:"
    bool UploadKeysVisible;
    // Prepares the upload of an uploadable module once its query opened.
    std::function<void(const TModuleDialog &dialog, TAppState &state)> PrepareUpload;
    // The parameters the two date pickers fill; the marketing modules name their own.
    QString DateFromParam = QStringLiteral("FECHA_INICIAL");
    QString DateToParam = QStringLiteral("FECHA_FINAL");
    QString Note; // a note under the period (the marketing dialogs)
};

// The predefined modules the program offers, in the order of their keys.
const std::vector<TModuleDefinition> &ModuleDefinitions();
// The three marketing modules, run on a database of the catalogue.
const std::vector<TModuleDefinition> &MarketingModuleDefinitions();
// A module of either list by its key; nullptr for an unknown key.
const TModuleDefinition *FindModuleDefinition(const QString &key);

// The parameter dialog of a module. Accepting it refills the main window's
// cube from the module's query; the dialog then ends with OK even when the
// query failed, so that the command still offers the layout folder.
class TModuleDialog : public TAppForm {
public:
    TModuleDialog(TAppState &state, TCubeService &cubes, const TModuleDefinition &definition);

    const TModuleDefinition &Definition() const { return definition_; }

    QDateTime dbFechaIni, dbFechaFin;
    std::vector<int> OptionIndex; // the chosen item of each option group
    QString FEmpresa;             // the company placeholder of the cloud table

    // The text the query receives for an option group's choice.
    QString OptionValue(const QString &param) const;
    // Sets the query's parameters from the dialog.
    void SetParams(TFbParams &params) const;

    void BitBtn2Click(); // Aceptar
    void BitBtn1Click(); // Cancelar

protected:
    void FormShow() override;

private:
    TAppState &state_;
    TCubeService &cubes_;
    const TModuleDefinition &definition_;
};
