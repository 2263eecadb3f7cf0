// The predefined modules: their dialogs, fixed queries and cubes.
#include "app/ModuleDialog.h"

namespace {

TModuleOption tipoVenta(const char *caption, const char *neta)
{
    return {QStringLiteral("rgTipoVenta"), QString::fromUtf8(caption), QStringLiteral("TIPO_VENTA"),
            {QString::fromUtf8(neta), QStringLiteral("Bruta")}, {QStringLiteral("N"), QStringLiteral("B")}, true};
}

TModuleOption tipoDesglose(const char *mensual, bool resetOnShow)
{
    return {QStringLiteral("rgTipoDesglose"), QStringLiteral("Tipo de Desglose:"), QStringLiteral("DESGLOSE"),
            {QString::fromUtf8(mensual), QStringLiteral("Diario, Semanal, Mensual, Trimestral, Anual")},
            {QStringLiteral("M"), QStringLiteral("D")}, resetOnShow};
}

QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '));
}

TModuleDefinition ventas()
{
    return {
        QStringLiteral("110"),
        QStringLiteral("fmVentas1"),
        QStringLiteral("Módulo de Ventas"),
        QStringLiteral("Módulo de Ventas"),
        QStringLiteral(
            "SELECT C.NOMBRE ARTICULO, D.NOMBRE LINEA_ARTICULO, E.NOMBRE GRUPO_LINEA, A.NOMBRE CLIENTE,F.NOMBRE "
            "ZONA_CLIENTE, G.NOMBRE TIPO_CLIENTE, H.NOMBRE VENDEDOR, B.UNIDAD_VENTA UNIDAD, B.VENTA_UNID VENTA_VE_UNID, "
            "B.VENTA_IMPORTE VENTA_VE_IMPORTE, B.FECHA FECHA, I.NOMBRE MONEDA, J.CLAVE_CLIENTE, K.CLAVE_ARTICULO FROM "
            "CLIENTES A LEFT JOIN ORSP_VE_VENTAS_CLI(A.CLIENTE_ID, :FECHA_INICIAL, :FECHA_FINAL, :TIPO_VENTA, 'A', "
            ":DESGLOSE) B ON (A.CLIENTE_ID = B.CLIENTE_ID) INNER JOIN ARTICULOS C ON (B.ARTICULO_ID = C.ARTICULO_ID) "
            "LEFT JOIN LINEAS_ARTICULOS D ON (C.LINEA_ARTICULO_ID = D.LINEA_ARTICULO_ID) LEFT JOIN GRUPOS_LINEAS E ON "
            "(D.GRUPO_LINEA_ID = E.GRUPO_LINEA_ID) LEFT JOIN ZONAS_CLIENTES F ON (A.ZONA_CLIENTE_ID = "
            "F.ZONA_CLIENTE_ID) LEFT JOIN TIPOS_CLIENTES G ON (A.TIPO_CLIENTE_ID = G.TIPO_CLIENTE_ID) LEFT JOIN "
            "VENDEDORES H ON (A.VENDEDOR_ID = H.VENDEDOR_ID) LEFT JOIN MONEDAS I ON (I.MONEDA_ID = A.MONEDA_ID) LEFT "
            "JOIN GET_CLAVE_CLI(A.CLIENTE_ID) J ON (A.CLIENTE_ID = J.CLIENTE_ID) LEFT JOIN "
            "GET_CLAVE_ART(C.ARTICULO_ID) K ON (C.ARTICULO_ID = K.ARTICULO_ID) WHERE B.ARTICULO_ID <> 0 "),
        false,
        {tipoVenta("Tipo de Venta:", "Neta"), tipoDesglose("Mensual, Trimestral, Anual", false)},
        words("ARTICULO CLAVE_ARTICULO CLAVE_CLIENTE CLIENTE GRUPO_LINEA LINEA_ARTICULO MONEDA TIPO_CLIENTE UNIDAD "
              "VENDEDOR VENTA_VE_IMPORTE VENTA_VE_UNID ZONA_CLIENTE"),
        words("ARTICULO CLIENTE FECHA MONEDA VENDEDOR"),
        false,
        nullptr,
    };
}

} // namespace

const std::vector<TModuleDefinition> &ModuleDefinitions()
{
    static const std::vector<TModuleDefinition> modules = {ventas()};
    return modules;
}
