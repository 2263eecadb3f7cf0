/*
 * Installs the custom cubes into the program. It registers, once per process-objects owner, a view
 * maker that picks the window for each of the five custom forms by its type. It then adds those
 * forms to the form list and links the list to its viewer, parameter dialog and designer. Each of
 * the four list commands found among the cube commands gets a handler that sets the list's
 * connection kind, engine and design buttons, then runs the command with its layout folder
 * cleared.
 */
#include "custom/CustomCubes.h"
#include "custom/ReportQueryCheck.h"

#include "custom/CubosDis.h"
#include "custom/CubosPer.h"
#include "custom/CustomViews.h"
#include "custom/Parametros.h"
#include "custom/TiposCubos.h"

#include "app/AppForms.h"
#include "app/AppState.h"
#include "app/CommandTable.h"
#include "app/CubeCommands.h"
#include "app/CubeService.h"

#include "platform/rtl/ProcessObjects.h"

namespace {

// The custom cubes' windows among the form views, added once per process objects' owner.
struct TCustomCubeViewsRegistration {
    TCustomCubeViewsRegistration()
    {
        // Tried for every form; any form that is not one of these five types gets null.
        RegisterFormViewMaker([](TAppForm &form, TUiPort &ui, QWidget *parent) -> std::unique_ptr<TFormView> {
            if (auto *f = dynamic_cast<TfmCubosPer *>(&form))
                return MakeCubosPerView(*f, ui, parent);
            if (auto *f = dynamic_cast<TfmCubosPerDet *>(&form))
                return MakeCubosPerDetView(*f, ui, parent);
            if (auto *f = dynamic_cast<TfmParametros *>(&form))
                return MakeParametrosView(*f, ui, parent);
            if (auto *f = dynamic_cast<TfmCubosDis *>(&form))
                return MakeCubosDisView(*f, ui, parent);
            if (auto *f = dynamic_cast<TfmTiposCubos *>(&form))
                return MakeTiposCubosView(*f, ui, parent);
            return nullptr;
        });
    }
};

void registerViews()
{
    // Get builds the registration only the first time, so calling this again adds no second maker.
    TProcessObjects::Get<TCustomCubeViewsRegistration>();
}

// What each menu command that opens the list sets before the list shows.
struct TListCommand {
    const char *Handler;
    const char *TipoConn;
    bool Design; // the New and Modify buttons
};

// MSP lists the cubes of the classic connection and CAT those of the connection catalogue; Design
// shows the New and Modify buttons.
const TListCommand kListCommands[] = {
    {"ConsultaPersonalizada1Click", "MSP", false},
    {"CubosPersonalizadorMSSQL1Click", "CAT", false},
    {"DiseodeCubos1Click", "MSP", true},
    {"DiseodeCubosPersonalizadosMSSQL1Click", "CAT", true},
};

} // namespace

void InstallCustomCubes(TAppState &state, TAppForms &forms, TCubeService &cubes, TCommandTable &commands)
{
    registerViews();
    InstallReportQueryCheck();
    TfmCubosPer &list = forms.Add(std::make_unique<TfmCubosPer>(state, cubes));
    list.fmCubosPerDet = &forms.Add(std::make_unique<TfmCubosPerDet>());
    list.fmParametros = &forms.Add(std::make_unique<TfmParametros>(state, list));
    list.fmCubosDis = &forms.Add(std::make_unique<TfmCubosDis>(state, forms));
    forms.Add(std::make_unique<TfmTiposCubos>(state));

    for (const TListCommand &c : kListCommands) {
        const TCubeCommand *command = FindCubeCommand(QLatin1String(c.Handler));
        // A handler name with no matching cube command gets no handler.
        if (!command)
            continue;
        // The list offers the layout folder itself once a cube ran.
        TCubeCommand run = *command;
        run.LayoutFolder.clear();
        // The handler keeps its own copies of run and c, and refers to cubes and list by
        // reference.
        commands.SetHandler(run.Handler, [&cubes, &list, run, c] {
            list.TIPO_CONN = QLatin1String(c.TipoConn);
            // MSP always runs on Firebird; CAT keeps MOTOR, which FormShow takes from the
            // catalogue login.
            if (list.TIPO_CONN == QLatin1String("MSP"))
                list.MOTOR = QStringLiteral("FB");
            list.tbNuevoVisible = list.tbModificarVisible = c.Design;
            cubes.RunCubeCommand(run);
        });
    }
}
