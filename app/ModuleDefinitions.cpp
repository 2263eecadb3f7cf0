// The predefined and marketing modules: their dialogs, fixed queries, cubes
// and upload preparation.
#include "app/ModuleDialog.h"

#include "app/AppState.h"
#include "app/ModuleQueries.h"

namespace {

// Captions and cube names carry accented letters, so they are decoded as UTF-8; column names and
// keys use Latin-1.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QStringList words(const char *names)
{
    // SkipEmptyParts drops runs of spaces, so the modules that pass no names get an empty list.
    return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

TModuleOption tipoVenta(const char *caption, const char *param, const char *neta)
{
    // A two-choice option whose values pair by position with its captions: the first caption (Neta
    // or its variant) gives N, Bruta gives B. The last field, true here, is the one tipoDesglose
    // sets from resetOnShow.
    return {QStringLiteral("rgTipoVenta"), text(caption), QString::fromLatin1(param),
            {text(neta), QStringLiteral("Bruta")}, {QStringLiteral("N"), QStringLiteral("B")}, true};
}

TModuleOption tipoDesglose(const char *mensual, bool resetOnShow)
{
    // The first choice, the caller's monthly caption, gives M; the daily-to-yearly choice gives D.
    return {QStringLiteral("rgTipoDesglose"), QStringLiteral("Tipo de Desglose:"), QStringLiteral("DESGLOSE"),
            {text(mensual), QStringLiteral("Diario, Semanal, Mensual, Trimestral, Anual")},
            {QStringLiteral("M"), QStringLiteral("D")}, resetOnShow};
}

TModuleOption tipoDocumento(const char *cargos, const char *creditos, const char *cargo, const char *credito)
{
    // Three choices: all documents gives %, and the caller's two captions give its two codes, such
    // as C and R or E and S.
    return {QStringLiteral("rgTipoDocumento"), QStringLiteral("Tipo de Documentos:"), QStringLiteral("TIPO_DOCTO"),
            {QStringLiteral("Todos los documentos"), text(cargos), text(creditos)},
            {QStringLiteral("%"), QString::fromLatin1(cargo), QString::fromLatin1(credito)}, true};
}

// The upload of a module's rows: its key columns and its cloud table, named
// with the company placeholder the command gave the dialog.
std::function<void(const TModuleDialog &, TAppState &)> upload(const char *keys, const char *table,
                                                               std::function<bool(const TModuleDialog &)> when = {})
{
    // The closure captures the three arguments by value; every call here passes string literals.
    return [=](const TModuleDialog &dialog, TAppState &state) {
        // When a condition rejects the dialog's choices, the state is left as it was and nothing
        // is marked for upload.
        if (when && !when(dialog))
            return;
        state.gEnvDatos = QStringLiteral("S");
        // The key columns are stored verbatim, commas and all, unlike the space-separated
        // UploadKeys of the definition.
        state.gCampoLlave = QString::fromLatin1(keys);
        // For example, a dialog whose FEmpresa is EMP and the suffix _DOCTOS_CC give the table
        // QVX_EMP_DOCTOS_CC.
        state.gTablaAmazon = QStringLiteral("QVX_") + dialog.FEmpresa + QString::fromLatin1(table);
    };
}

TModuleDefinition module(const char *key, const char *form, const char *caption, const char *cube, bool cutOff,
                         std::vector<TModuleOption> options, const char *fields, const char *uploadKeys,
                         bool uploadKeysVisible)
{
    // Assembles a definition from literals: captions and cube names go through text, the field and
    // upload-key lists through words.
    TModuleDefinition m;
    m.Key = QString::fromLatin1(key);
    m.FormName = QString::fromLatin1(form);
    m.Caption = text(caption);
    m.CubeName = text(cube);
    // The query text comes from ModuleQuery by the module's key, so a definition and its SQL share
    // only that key.
    m.Sql = ModuleQuery(m.Key);
    m.CutOff = cutOff;
    m.Options = std::move(options);
    m.FieldList = words(fields);
    m.UploadKeys = words(uploadKeys);
    m.UploadKeysVisible = uploadKeysVisible;
    return m;
}

// Columns the sales (110) and point-of-sale (111) modules share; each appends its own amount and
// units columns and ZONA_CLIENTE.
const char *const kSalesFields = "ARTICULO CLAVE_ARTICULO CLAVE_CLIENTE CLIENTE GRUPO_LINEA LINEA_ARTICULO MONEDA "
                                 "TIPO_CLIENTE UNIDAD VENDEDOR";

std::vector<TModuleDefinition> predefined()
{
    std::vector<TModuleDefinition> all;
    // The concatenated QByteArray is a temporary that lives until the push_back statement ends,
    // and module splits it into FieldList before then.
    all.push_back(module("110", "fmVentas1", "Módulo de Ventas", "Módulo de Ventas", false,
                         {tipoVenta("Tipo de Venta:", "TIPO_VENTA", "Neta"),
                          tipoDesglose("Mensual, Trimestral, Anual", false)},
                         (QByteArray(kSalesFields) + " VENTA_VE_IMPORTE VENTA_VE_UNID ZONA_CLIENTE").constData(),
                         "ARTICULO CLIENTE FECHA MONEDA VENDEDOR", false));
    all.push_back(module("111", "fmPDV1", "Módulo de Punto de Venta", "Módulo de Punto de Venta", false,
                         {tipoVenta("Tipo de Venta:", "TIPO_VENTA", "Neta"),
                          tipoDesglose("Mensual, Trimestral, Anual", false)},
                         (QByteArray(kSalesFields) + " VENTA_PV_IMPORTE VENTA_PV_UNID ZONA_CLIENTE").constData(),
                         "ARTICULO CLIENTE FECHA MONEDA", false));
    all.push_back(module("112", "fmVentaPdv1", "Módulo de Ventas y Punto de Venta",
                         "Módulo de Ventas y Punto de Venta (Artículos, Almacenes)", false,
                         {tipoVenta("Tipo de Venta:", "TIPO_VENTA", "Neta")},
                         "ALMACEN ARTICULO CLAVE_ARTICULO FECHA GRUPO_LINEA LINEA_ARTICULO UNIDAD VENTA_IMPORTE "
                         "VENTA_UNID",
                         "ALMACEN ARTICULO FECHA", false));
    all.push_back(module("113", "fmVentaPdvInv1", "Módulo de Ventas, PDV e Inventarios",
                         "Módulo de Ventas, PDV e Inventarios", false,
                         {tipoVenta("Tipo de Compra:", "TIPO_VENTA", "Neta (AWS)")},
                         "ALMACEN ARTICULO CAJA CAJERO CLAVE_SIS CLIENTE COSTO_IMPORTE FECHA FOLIO_VE_PV GRUPO_LINEA "
                         "LINEA_ARTICULO MONEDA TIPO_CLIENTE UTILIDAD VENDEDOR VENTA_IMPORTE VENTA_UNID ZONA_CLIENTE",
                         "ARTICULO CLAVE_SIS FOLIO_VE_PV", true));
    // Applies to the definition just pushed: module 113 uploads only when the sale type is N, the
    // net choice.
    all.back().PrepareUpload = upload("CLAVE_SIS, FOLIO_VE_PV, ARTICULO", "_VE_PV_IN_NETAS", [](const TModuleDialog &d) {
        return d.OptionValue(QStringLiteral("TIPO_VENTA")) == QLatin1String("N");
    });
    // Modules 114, 122 and 131 have cutOff set, no options, no upload keys and no PrepareUpload.
    all.push_back(module("114", "fmCxC1", "Módulo de Cuentas por Cobrar (Clientes)",
                         "Módulo de Cuentas por Cobrar (Clientes)", true, {},
                         "CLAVE_CLIENTE CLIENTE COBRADOR COND_PAGO DIAS_RECUPERACION FECHA MONEDA ROTACION "
                         "SALDO_ANTICIPOS SALDO_CXC SALDO_PROMEDIO TIPO_CLIENTE VENDEDOR VENTAS_NETAS ZONA_CLIENTE",
                         "", false));
    all.push_back(module("115", "fmCxC2", "Módulo de Cuentas por Cobrar (Documentos)",
                         "Módulo Cuentas por Cobrar (Documentos)", false,
                         {tipoDocumento("Solo Cargos", "Solo Créditos", "C", "R")},
                         "CARGOCREDITO CLAVE_CLIENTE CLIENTE COBRADOR CONCEPTO_CC COND_PAGO FECHA FOLIO IMPORTE "
                         "MONEDA_CLIENTE SALDO TIPO_CLIENTE VENDEDOR ZONA_CLIENTE",
                         "CONCEPTO_CC FOLIO", true));
    // Module 115 uploads on every confirmation, with no condition.
    all.back().PrepareUpload = upload("FOLIO, CONCEPTO_CC", "_DOCTOS_CC");
    all.push_back(module("121", "fmCompras1", "Módulo de Compras", "Módulo de Compras", false,
                         {tipoVenta("Tipo de Compra:", "TIPO_COMPRA", "Neta (AWS)"),
                          tipoDesglose("Mensual, Trimestral, Anual (AWS)", true)},
                         "ARTICULO CLAVE_ARTICULO CLAVE_PROV COMPRA_IMPORTE COMPRA_UNID FECHA GRUPO_LINEA "
                         "LINEA_ARTICULO MONEDA PROVEEDOR TIPO_PROVEEDOR UNIDAD",
                         "ARTICULO FECHA PROVEEDOR", true));
    // Module 121 uploads only for net purchases broken down monthly, with TIPO_COMPRA N and
    // DESGLOSE M together.
    all.back().PrepareUpload = upload("PROVEEDOR, ARTICULO, FECHA", "_COMPRAS_NETAS_MENSUALES", [](const TModuleDialog &d) {
        return d.OptionValue(QStringLiteral("TIPO_COMPRA")) == QLatin1String("N")
               && d.OptionValue(QStringLiteral("DESGLOSE")) == QLatin1String("M");
    });
    all.push_back(module("122", "fmCXP1", "Módulo de Cuentas por Pagar (Proveedores)", "Módulo de Cuentas por Pagar",
                         true, {},
                         "CLAVE_PROV COMPRAS_NETAS DIAS_PLAZO FECHA MONEDA PROVEEDOR ROTACION SALDO_ANTICIPOS "
                         "SALDO_CXP SALDO_PROMEDIO TIPO_PROV",
                         "", false));
    all.push_back(module("123", "fmCXP2", "Módulo de Cuentas por Pagar (Documentos)",
                         "Módulo Cuentas por Pagar (Documentos)", false,
                         {tipoDocumento("Solo Cargos", "Solo Créditos", "C", "R")},
                         "CARGOCREDITO CLAVE_PROVEEDOR COD_PAGO CONCEPTO_CP FECHA FOLIO IMPORTE PROVEEDOR SALDO "
                         "TIPO_PROVEEDOR",
                         "CONCEPTO_CP FOLIO PROVEEDOR", true));
    // Like 115, modules 123 and 132 upload without a condition.
    all.back().PrepareUpload = upload("PROVEEDOR, FOLIO, CONCEPTO_CP ", "_DOCTOS_CP");
    all.push_back(module("131", "fmInvent1", "Módulo de Inventarios (Artículos)", "Módulo de Inventarios (Artículos)",
                         true, {},
                         "ALMACEN ARTICULO CLAVE_ARTICULO GRUPO_LINEA INV_PROMEDIO INV_UNIDADES INV_VALOR "
                         "LINEA_ARTICULO ROTACION",
                         "", false));
    all.push_back(module("132", "fmInvent2", "Módulo de Inventarios (Documentos)", "Módulo de Inventarios (Documentos)",
                         false, {tipoDocumento("Solo Entradas", "Solo Salidas", "E", "S")},
                         "ALMACEN ARTICULO CENTRO_COSTO CLAVE_ARTICULO CONCEPTO_IN COSTO_TOTAL COSTO_UNITARIO "
                         "ENTRADASALIDA FECHA FOLIO GRUPO_LINEA LINEA_ARTICULO UNIDAD UNIDADES",
                         "ARTICULO CONCEPTO_IN FOLIO", true));
    all.back().PrepareUpload = upload("CONCEPTO_IN, FOLIO, ARTICULO", "_DOCTOS_IN");
    return all;
}

// The columns every marketing cube shares, after its own ones.
const char *const kTaskFields = "ASUNTO AVANCE CALIFICACION CONCLUIDO ESTATUS FECHA_CONCLUIDA FECHA_CREACION FOLIO GIRO "
                                "HORA_CONCLUIDA NOMBRE_COMERCIAL NOMBRE_CONTACTO ORIGEN PRIORIDAD TIPO_CONTACTO "
                                "TIPO_TAREA USUARIO_CREADOR USUARIO_RESPONSABLE VALOR_ECONOMICO";

TModuleDefinition marketing(const char *key, const char *form, const char *caption, const char *cube,
                            const char *suffix, const QString &fields, const char *note)
{
    // Starts from a plain definition with no options, fields or upload keys, then replaces the
    // query and the fields.
    TModuleDefinition m = module(key, form, caption, cube, false, {}, "", "", false);
    // The key's raw query passes through QualifyTaskColumns before it is stored.
    m.Sql = QualifyTaskColumns(m.Sql);
    m.FieldList = fields.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The date parameters carry the module's suffix: ACCION gives F_FECHA_INICIAL_ACCION and
    // F_FECHA_FINAL_ACCION.
    m.DateFromParam = QStringLiteral("F_FECHA_INICIAL_") + QString::fromLatin1(suffix);
    m.DateToParam = QStringLiteral("F_FECHA_FINAL_") + QString::fromLatin1(suffix);
    // An empty note string gives an empty Note, as module 149 passes.
    m.Note = text(note);
    return m;
}

std::vector<TModuleDefinition> marketingModules()
{
    const QString task = QString::fromLatin1(kTaskFields);
    // The opportunities cube adds three start columns to the shared ones and sorts the whole list,
    // so its fields are alphabetical; the other two put their prefixed columns first.
    QStringList opportunities = words(kTaskFields) + words("FECHA_INICIO HORA_INICIO HORAS_ACCIONES");
    opportunities.sort();
    // The action and activity column strings end with a space, so joining them to the shared list
    // keeps their last name and its first name apart.
    return {
        marketing("149", "fmVelmoFO1", "Velmomarketing Oportunidades y Fidelizaciones",
                  "Velmomarketing Oportunidades y Fidelizaciones", "CREACION", opportunities.join(QLatin1Char(' ')), ""),
        marketing("150", "fmVelmoAcciones1", "Velmomarketing Acciones de Oportunidades y Fidelizaciones",
                  "Velmomarketing Acciones de Oportunidades y Fidelizaciones ", "ACCION",
                  QStringLiteral("ACCION_FECHA ACCION_FECHA_CREACION ACCION_HORA_FINAL ACCION_HORA_INICIAL "
                                 "ACCION_HORAS_TRABAJADAS ACCION_NOTA ACCION_USUARIO_CREADOR ")
                      + task,
                  "* Las variables sin prefijo ACCION pertenecen a la Oportunidad o a la Fidelización."),
        marketing("151", "fmVelmoActividades1", "Velmomarketing Actividades de Oportunidades y Fidelizaciones",
                  "Velmomarketing Actividades de Oportunidades y Fidelizaciones", "ACTIVIDAD",
                  QStringLiteral("ACTIV_ACTIVIDAD ACTIV_CONTACTO ACTIV_FECHA_CREACION ACTIV_FECHA_FINAL "
                                 "ACTIV_FECHA_INICIAL ACTIV_HORA_INICIAL ACTIV_NOTA ACTIV_USUARIO_CREADOR "
                                 "ACTIV_USUARIO_RESPONSABLE ")
                      + task,
                  "* Las variables sin prefijo ACTIV pertenecen a la Oportunidad o a la Fidelización."),
    };
}

} // namespace

const std::vector<TModuleDefinition> &ModuleDefinitions()
{
    // Built on the first call and kept for the program's life; C++ runs that first initialization
    // once even across threads, and the returned reference stays valid.
    static const std::vector<TModuleDefinition> modules = predefined();
    return modules;
}

const std::vector<TModuleDefinition> &MarketingModuleDefinitions()
{
    // The same one-time build as the predefined list.
    static const std::vector<TModuleDefinition> modules = marketingModules();
    return modules;
}

const TModuleDefinition *FindModuleDefinition(const QString &key)
{
    // Searches the predefined modules before the marketing ones and returns the first key that
    // matches; the pointer refers into the static lists, so it stays valid.
    for (const auto *list : {&ModuleDefinitions(), &MarketingModuleDefinitions()})
        for (const TModuleDefinition &m : *list)
            if (m.Key == key)
                return &m;
    // A key in neither list gives null.
    return nullptr;
}
