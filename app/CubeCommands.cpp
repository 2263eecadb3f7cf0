/*
 * Builds the table of the commands that fill the cube, once and in menu order, and looks a command
 * up by its handler name. Three helpers fill in the fields each group of commands shares, so each
 * table row names only what varies. The table is a function-local static, so FindCubeCommand hands
 * out pointers into it that stay valid for the rest of the program.
 */
#include "app/CubeCommands.h"

namespace {

using C = TCommandConnection;

// An ERP-connection command that always asks to close the open cube and reports a failed
// connection; only the upload reset and the placeholder company vary.
TCubeCommand module(const char *key, const char *handler, bool reset, bool placeholder, const char *dialog,
                    const char *folder)
{
    // The braces follow the field order of TCubeCommand: key, handler, connection, ClosesCube,
    // ResetsUpload, UploadPlaceholder, SilentConnection, dialog and folder.
    return {QString::fromLatin1(key), QString::fromLatin1(handler), C::Erp, true, reset, placeholder, false,
            QString::fromLatin1(dialog), QString::fromLatin1(folder)};
}

// A catalogue-connection command that closes the cube, resets no upload state, sets no placeholder
// and reports a failed connection.
TCubeCommand marketing(const char *key, const char *handler, const char *dialog, const char *folder)
{
    return {QString::fromLatin1(key), QString::fromLatin1(handler), C::Catalogue, true, false, false, false,
            QString::fromLatin1(dialog), QString::fromLatin1(folder)};
}

// The caller picks the connection and whether the cube is closed; these commands never reset the
// upload state or set the placeholder, and an omitted folder stays empty, so no layout is offered
// after the dialog.
TCubeCommand other(const char *key, const char *handler, C connection, bool closes, bool silent, const char *dialog,
                   const char *folder = "")
{
    return {QString::fromLatin1(key), QString::fromLatin1(handler), connection, closes, false, false, silent,
            QString::fromLatin1(dialog), QString::fromLatin1(folder)};
}

} // namespace

const std::vector<TCubeCommand> &CubeCommands()
{
    // Built on the first call; the language makes this initialization run once even with
    // concurrent callers.
    static const std::vector<TCubeCommand> commands = {
        module("110", "Cubo11Click", true, false, "fmVentas1", "/EsquemasVentas/"),
        module("111", "CuboVEPV11Click", true, false, "fmPDV1", "/EsquemasPuntoDeVenta/"),
        module("112", "ModulodeVentasyPuntodeVenta1Click", true, false, "fmVentaPdv1", "/EsquemasPuntoDeVenta_Ventas/"),
        module("113", "ModulodeVentasPDVeInventarios1Click", true, true, "fmVentaPdvInv1",
               "/EsquemasPuntoDeVenta_Ventas_Inventarios/"),
        module("114", "MdulodeCuentasporCobrarClientes1Click", false, false, "fmCxC1", "/EsquemasCxC_Clientes/"),
        module("115", "MdulodeCuentasporCobrarMovimientos1Click", true, true, "fmCxC2", "/EsquemasCxC_Documentos/"),
        module("121", "Cubo12Click", true, true, "fmCompras1", "/EsquemasCompras/"),
        module("122", "MdulodeComprasyCuentasporPagar1Click", false, false, "fmCXP1", "/EsquemasCxP_Proveedores/"),
        module("123", "MdulodeCuentasporPagarMovimientos1Click", true, true, "fmCXP2", "/EsquemasCxP_Documentos/"),
        module("131", "CuboIN11Click", false, false, "fmInvent1", "/EsquemasInventarios_articulos/"),
        module("132", "MdulodeInventariosDocumentos1Click", true, true, "fmInvent2", "/EsquemasInventarios_documentos/"),
        marketing("149", "Oportunidades1Click", "fmVelmoFO1", "/EsquemasVelmomarketing_Oportunidades/"),
        marketing("150", "Fidelizaciones1Click", "fmVelmoAcciones1", "/EsquemasVelmomarketing_Acciones/"),
        marketing("151", "Actividadesporusuario1Click", "fmVelmoActividades1", "/EsquemasVelmomarketing_Actividades/"),
        other("141", "ConsultaPersonalizada1Click", C::Erp, true, true, "fmCubosPer", "/EsquemasPersonalizados/"),
        other("141", "CubosPersonalizadorMSSQL1Click", C::Catalogue, true, true, "fmCubosPer", "/EsquemasPersonalizados/"),
        other("143", "DiseodeCubos1Click", C::Erp, true, true, "fmCubosPer"),
        other("146", "DiseodeCubosPersonalizadosMSSQL1Click", C::Catalogue, true, true, "fmCubosPer"),
        other("142", "iposdeCubos1Click", C::Erp, false, true, "fmTiposCubos"),
        other("145", "Catlogodetiposdecubospersonalizados1Click", C::Main, false, true, "fmTiposCubos"),
        other("147", "CatlogodeConexiones1Click", C::MainAlone, true, true, "fmConexiones"),
        other("148", "tbtnSincronizarQuelvaNubeClick", C::None, false, true, ""),
        other("148", "tbtnEnlaceQuelvaNubeClick", C::Erp, false, true, "Form33"),
    };
    return commands;
}

const TCubeCommand *FindCubeCommand(const QString &handler)
{
    // A linear search where the first match wins. Keys repeat ("141" and "148" each appear twice),
    // but the handlers differ, so the lookup goes by handler.
    for (const TCubeCommand &c : CubeCommands())
        if (c.Handler == handler)
            return &c;
    // Handlers that are not cube commands, an empty string among them, get nullptr.
    return nullptr;
}
