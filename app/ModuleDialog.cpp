/*
 * Holds the state of one module's parameter dialog and turns it into a run of the module's query.
 * FormShow sets both dates to today, resets the flagged option groups and calls Changed. The view
 * writes the picked dates and option indexes back into dbFechaIni, dbFechaFin and OptionIndex.
 * Accepting hands SetParams to the cube service, which fills the query's parameters from those
 * fields.
 */
#include "app/ModuleDialog.h"

#include "app/AppState.h"
#include "app/CubeService.h"

#include "platform/firebird/FbQuery.h"
#include "platform/rtl/Clock.h"

namespace {

// Now() counts days from 1899-12-30, with the fraction as the time of day. It is rounded to whole
// milliseconds; for example, 1.5 days gives 1899-12-31 12:00.
QDateTime now()
{
    const TDateTime days = Now();
    const qint64 msecs = qint64(std::llround(days * 86400000.0));
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(msecs);
}

} // namespace

TModuleDialog::TModuleDialog(TAppState &state, TCubeService &cubes, const TModuleDefinition &definition)
    : TAppForm(definition.FormName, definition.Caption), OptionIndex(definition.Options.size(), 0), state_(state),
      cubes_(cubes), definition_(definition)
{
}

void TModuleDialog::FormShow()
{
    dbFechaIni = dbFechaFin = now();
    // Groups without ResetOnShow keep the index picked at the last showing.
    for (size_t i = 0; i < definition_.Options.size(); ++i)
        if (definition_.Options[i].ResetOnShow)
            OptionIndex[i] = 0;
    Changed();
}

QString TModuleDialog::OptionValue(const QString &param) const
{
    for (size_t i = 0; i < definition_.Options.size(); ++i)
        if (definition_.Options[i].Param == param)
            return definition_.Options[i].Values.value(OptionIndex[i]);
    return QString();
}

void TModuleDialog::SetParams(TFbParams &params) const
{
    // In a cut-off module the start picker is hidden, so its date is replaced by a fixed text.
    if (definition_.CutOff)
        params.ByName(definition_.DateFromParam).SetAsString(QStringLiteral("01/01/1000"));
    else
        params.ByName(definition_.DateFromParam).SetAsDate(dbFechaIni.date());
    params.ByName(definition_.DateToParam).SetAsDate(dbFechaFin.date());
    // An index outside Values yields an empty string, because QList::value gives a default value
    // in that case.
    for (size_t i = 0; i < definition_.Options.size(); ++i)
        params.ByName(definition_.Options[i].Param).SetAsString(definition_.Options[i].Values.value(OptionIndex[i]));
}

void TModuleDialog::BitBtn2Click()
{
    // The button carries OK before its handler runs.
    ModalResult = mrOk;
    // The query, the parameter filler and the callback that records the cube name are all handed
    // to the cube service through the UI port.
    state_.Ui().Run([this] {
        cubes_.LoadQueryCube(
            definition_.Sql, [this](TFbParams &params) { SetParams(params); },
            [this] {
                state_.CUBO = definition_.CubeName;
                if (definition_.PrepareUpload)
                    definition_.PrepareUpload(*this, state_);
            });
    });
}

void TModuleDialog::BitBtn1Click()
{
    ModalResult = mrCancel;
}
