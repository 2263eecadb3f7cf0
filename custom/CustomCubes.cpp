#include "custom/CustomCubes.h"

#include "custom/CubosDis.h"
#include "custom/CubosPer.h"
#include "custom/CustomViews.h"
#include "custom/Parametros.h"
#include "custom/TiposCubos.h"

#include "app/CubeCommands.h"
#include "app/Form1.h"

#include "platform/rtl/ProcessObjects.h"

namespace {

template <class Form>
Form &addForm(TForm1 &form1, std::unique_ptr<Form> form)
{
    return static_cast<Form &>(form1.AddForm(std::move(form)));
}

// The custom cubes' windows among the form views, added once per process objects' owner.
struct TCustomCubeViewsRegistration {
    TCustomCubeViewsRegistration()
    {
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
    TProcessObjects::Get<TCustomCubeViewsRegistration>();
}

// What each menu command that opens the list sets before the list shows.
struct TListCommand {
    const char *Handler;
    const char *TipoConn;
    bool Design; // the New and Modify buttons
};

const TListCommand kListCommands[] = {
    {"ConsultaPersonalizada1Click", "MSP", false},
    {"CubosPersonalizadorMSSQL1Click", "CAT", false},
    {"DiseodeCubos1Click", "MSP", true},
    {"DiseodeCubosPersonalizadosMSSQL1Click", "CAT", true},
};

} // namespace

void InstallCustomCubes(TForm1 &form1)
{
    registerViews();
    TfmCubosPer &list = addForm(form1, std::make_unique<TfmCubosPer>(form1));
    list.fmCubosPerDet = &addForm(form1, std::make_unique<TfmCubosPerDet>());
    list.fmParametros = &addForm(form1, std::make_unique<TfmParametros>(form1, list));
    list.fmCubosDis = &addForm(form1, std::make_unique<TfmCubosDis>(form1));
    addForm(form1, std::make_unique<TfmTiposCubos>(form1));

    for (const TListCommand &c : kListCommands) {
        const TCubeCommand *command = FindCubeCommand(QLatin1String(c.Handler));
        if (!command)
            continue;
        // The list offers the layout folder itself once a cube ran.
        TCubeCommand run = *command;
        run.LayoutFolder.clear();
        form1.SetHandler(run.Handler, [&form1, &list, run, c] {
            list.TIPO_CONN = QLatin1String(c.TipoConn);
            if (list.TIPO_CONN == QLatin1String("MSP"))
                list.MOTOR = QStringLiteral("FB");
            list.tbNuevoVisible = list.tbModificarVisible = c.Design;
            form1.RunCubeCommand(run);
        });
    }
}
