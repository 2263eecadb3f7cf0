/*
 * Builds the program's services and wires the menu's commands to them. The members are made in
 * declaration order (state, dialogs, commands, connections, cubes, printing), each taking only
 * ones made before it. Then the dialogs are added, the handlers named here are set, the rights and
 * catalogue commands add theirs, and the cloud part comes last. On destruction the cube is
 * deactivated before the connections drop, and an Exception from either is swallowed so closing
 * goes on.
 */
#include "app/AppServices.h"

#include "app/AboutForm.h"
#include "app/Catalogue.h"
#include "app/CompanyPicker.h"
#include "app/ConnectionEntryEditor.h"
#include "app/CubeCommands.h"
#include "app/LoginForm.h"
#include "app/ModuleDialog.h"
#include "app/QuelvaNube.h"
#include "app/RightsCommands.h"

#include "platform/rtl/Exception.h"

#include <QUrl>

// --- life ---

TAppServices::TAppServices(TUiPort &ui)
    : state_(ui), commands_(ui), connections_(state_, forms_), cubes_(state_, forms_, connections_), printing_(state_)
{
    AddDialogs();
    RegisterHandlers();
    AddRightsCommands(state_, forms_, connections_, cubes_, commands_);
    AddCatalogueCommands(state_, forms_, connections_, cubes_, commands_);
    nube_ = std::make_unique<TQuelvaNube>(state_, forms_, connections_, cubes_, commands_);
}

TAppServices::~TAppServices()
{
    // FormDestroy: the cube goes first, then every connection.
    try {
        state_.tvCube1.SetActive(false);
        connections_.Desconectar();
    } catch (const Exception &) {
        // A lost server cannot be detached cleanly; closing goes on.
    }
}

// The dialogs, in the order the program has always created them: later ones
// reach earlier ones.
void TAppServices::AddDialogs()
{
    forms_.AddForm(std::make_unique<TfmConfigConexion>(state_, connections_, forms_));
    forms_.AddForm(std::make_unique<TfmConexion>(state_, forms_));
    forms_.AddForm(std::make_unique<TfmEmpresas>(forms_));
    // Each module definition, the regular ones and then the marketing ones, becomes its own dialog
    // over the cube service.
    for (const auto *modules : {&ModuleDefinitions(), &MarketingModuleDefinitions()})
        for (const TModuleDefinition &m : *modules)
            forms_.AddForm(std::make_unique<TModuleDialog>(state_, cubes_, m));
    forms_.AddForm(std::make_unique<TForm2>());
}

// --- handlers ---

void TAppServices::RegisterHandlers()
{
    for (const TCubeCommand &c : CubeCommands()) {
        // Each handler keeps the address of its command, so the list CubeCommands returns must
        // stay in place as long as the table.
        const TCubeCommand *command = &c;
        commands_.SetHandler(c.Handler, [this, command] { cubes_.RunCubeCommand(*command); });
    }
    // Connecting and changing company act only while the cube is closed; a change drops every
    // connection first and then connects again.
    commands_.SetHandler(QStringLiteral("ConectarseaMicrosip1Click"), [this] {
        if (cubes_.Esta_el_Cubo_cerrado())
            connections_.Conectar_a_Base_Microsip();
    });
    commands_.SetHandler(QStringLiteral("Cambiarempresa1Click"), [this] {
        if (!cubes_.Esta_el_Cubo_cerrado())
            return;
        connections_.Desconectar();
        connections_.Conectar_a_Base_Microsip();
    });
    commands_.SetHandler(QStringLiteral("AcercadeQuelva1Click"), [this] {
        // Found by the name TForm2 gives itself; nothing happens when no such form exists.
        if (TAppForm *about = forms_.FindForm(QStringLiteral("Form2")))
            about->ShowModal(state_.Ui());
    });
    commands_.SetHandler(QStringLiteral("Ayuda1Click"),
                         [this] { state_.Ui().OpenUrl(QUrl(QStringLiteral("https://quelva.mx/ayuda"))); });
    commands_.SetHandler(QStringLiteral("ToolButton1Click"),
                         [this] { printing_.Imprimir(QStringLiteral("RepGrid.rp3")); });
    commands_.SetHandler(QStringLiteral("ToolButton4Click"),
                         [this] { printing_.Imprimir(QStringLiteral("RepGrafica.rp3")); });
    commands_.SetHandler(QStringLiteral("ToolButton6Click"),
                         [this] { printing_.Imprimir(QStringLiteral("RepGridGrafica.rp3")); });
}
