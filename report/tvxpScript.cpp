/*
 * Exposes the cross-tab, its slice and the chart object to report scripts. RegisterScript declares
 * the classes, enums, properties and methods each module adds to a script. CallMethod answers a
 * call by class name and upper-case member name and returns objects as address numbers made by
 * tvxpObjectRef, with 0 for none. Both modules are process objects reached through
 * tvxpCrossScriptModule and tvxpChartScriptModule, and each CallMethod returns false for a class
 * it does not serve.
 */
#include "report/tvxpScript.h"

#include "report/tvxpChartView.h"
#include "report/tvxpCrossView.h"

#include "views/tvxChart.h"

#include "slice/tvxRegionFields.h"
#include "slice/tvxSlice.h"

#include "platform/report/ReportScript.h"

#include "platform/script/Script.h"

#include "platform/rtl/ProcessObjects.h"

namespace {

// A report object of the class the call names, or nullptr.
template <class T>
T *reportObject(void *AObject, const QString &AClassName, const QString &AExpected)
{
    // The name check comes first; only then is AObject taken as a TrpxComponent and checked with
    // dynamic_cast, so an object of another class also gives nullptr.
    return AClassName == AExpected ? dynamic_cast<T *>(static_cast<TrpxComponent *>(AObject)) : nullptr;
}

// The region a script passes as a TtvxRegionOfField value, or rf_None.
TtvxRegionOfField region(const std::vector<Variant> &AArgs)
{
    // A missing or non-ordinal first argument gives rf_None.
    if (AArgs.empty() || !AArgs[0].IsOrdinal())
        return rf_None;
    const qint64 r = AArgs[0].AsInt64();
    // Only values from rf_Page up to but not including rf_None count; -1, rf_None itself or
    // anything larger all give rf_None.
    return r >= rf_Page && r < rf_None ? TtvxRegionOfField(r) : rf_None;
}

} // namespace

Variant tvxpObjectRef(const void *AObject)
{
    // The address becomes a 64-bit integer through quintptr; a null pointer gives 0.
    return qint64(reinterpret_cast<quintptr>(AObject));
}

Variant tvxpObjectRef(const TrpxComponent *AObject)
{
    // A component is referred to by the address of its TrpxComponent part, the same address
    // CallMethod receives for report objects.
    return tvxpObjectRef(static_cast<const void *>(AObject));
}

TrpxScriptParam tvxpChartParam(TtvxCustomChart *AChart)
{
    // A TtvxChart is passed under its own class name so scripts see its members; any other chart
    // passes as TtvxCustomChart.
    if (auto *chart = dynamic_cast<TtvxChart *>(AChart))
        return TrpxScriptParam::Of(static_cast<void *>(chart), QStringLiteral("TtvxChart"));
    return TrpxScriptParam::Of(static_cast<void *>(AChart), QStringLiteral("TtvxCustomChart"));
}

TrpxScriptParam tvxpSeriesParam(TChartSeries *ASeries)
{
    return TrpxScriptParam::Of(static_cast<void *>(ASeries), QStringLiteral("TChartSeries"));
}

// --- the cross-tab ---

TtvxpCrossScriptModule &tvxpCrossScriptModule()
{
    return TProcessObjects::Get<TtvxpCrossScriptModule>();
}

void TtvxpCrossScriptModule::RegisterScript(TScript &AScript)
{
    // Each class is added after the class it derives from; TtvxSliceGrid takes the grid's
    // registered name as its parent.
    TScriptClass *grid = AScript.AddClass(QStringLiteral("TtvxCustomGrid"), QStringLiteral("TCustomControl"));
    AScript.AddClass(QStringLiteral("TtvxSliceGrid"), grid->Name());
    AScript.AddClass(QStringLiteral("TtvxCube"), QStringLiteral("TComponent"));
    AScript.AddEnum(QStringLiteral("TtvxRegionOfField"),
                    {QStringLiteral("rf_Page"), QStringLiteral("rf_CapXAx"), QStringLiteral("rf_CapYAx"),
                     QStringLiteral("rf_CapFacts"), QStringLiteral("rf_None")});
    TScriptClass *fields = AScript.AddClass(QStringLiteral("TtvxCommonFieldsOfRegion"), QStringLiteral("TObject"));
    rpxAddScriptProperty(AScript, *fields, QStringLiteral("Count"), QStringLiteral("integer"));
    AScript.AddClass(QStringLiteral("TtvxComponent"), QStringLiteral("TComponent"));
    AScript.AddClass(QStringLiteral("TtvxAbstractSlice"), QStringLiteral("TtvxComponent"));
    TScriptClass *slice = AScript.AddClass(QStringLiteral("TtvxSlice"), QStringLiteral("TtvxAbstractSlice"));
    // FieldsOfRegion is indexed by a TtvxRegionOfField; its reads arrive in CallMethod as
    // "FIELDSOFREGION.GET" with the region as the first argument.
    rpxAddScriptProperty(AScript, *slice, QStringLiteral("FieldsOfRegion"), QStringLiteral("TtvxCommonFieldsOfRegion"),
                         {QStringLiteral("TtvxRegionOfField")});
    AScript.AddClass(QStringLiteral("TtvxpCube"), QStringLiteral("TrpxDialogComponent"));
    AScript.AddClass(QStringLiteral("TtvxpSliceGridProvider"), QStringLiteral("TrpxDialogComponent"));
    TScriptClass *cross = AScript.AddClass(QStringLiteral("TtvxpCrossView"), QStringLiteral("TrpxView"));
    rpxAddScriptMethod(AScript, *cross, QStringLiteral("Update"), QStringLiteral("procedure Update"));
    rpxAddScriptProperty(AScript, *cross, QStringLiteral("Slice"), QStringLiteral("TtvxSlice"));
    rpxAddScriptProperty(AScript, *cross, QStringLiteral("SliceGridProvider"), QStringLiteral("TtvxpSliceGridProvider"));
}

bool TtvxpCrossScriptModule::CallMethod(void *AObject, const QString &AClassName, const QString &AMember,
                                        const std::vector<Variant> &AArgs, Variant &AResult)
{
    // Slices and field lists are matched by class name only and cast with static_cast, without the
    // dynamic check report objects get.
    if (AClassName == QLatin1String("TtvxSlice")) {
        // Every answered call starts from 0, so an unknown member or an out-of-range region still
        // succeeds with no object.
        AResult = 0;
        if (AMember == QLatin1String("FIELDSOFREGION.GET") && region(AArgs) != rf_None)
            AResult = tvxpObjectRef(static_cast<TtvxSlice *>(AObject)->GetFieldsOfRegion(region(AArgs)));
        return true;
    }
    if (AClassName == QLatin1String("TtvxCommonFieldsOfRegion")) {
        AResult = 0;
        if (AMember == QLatin1String("COUNT"))
            AResult = int(static_cast<TtvxCommonFieldsOfRegion *>(AObject)->Count());
        return true;
    }
    // Anything that is not a slice, a field list or a cross-tab is left to other modules.
    auto *cross = reportObject<TtvxpCrossView>(AObject, AClassName, QStringLiteral("TtvxpCrossView"));
    if (!cross)
        return false;
    AResult = 0;
    // UPDATE returns 0; SLICE returns the cross-tab's own slice.
    if (AMember == QLatin1String("UPDATE"))
        cross->Update();
    else if (AMember == QLatin1String("SLICE"))
        AResult = tvxpObjectRef(cross->OwnSlice());
    else if (AMember == QLatin1String("SLICEGRIDPROVIDER"))
        AResult = tvxpObjectRef(cross->SliceGridProvider());
    return true;
}

// --- the chart object ---

TtvxpChartScriptModule &tvxpChartScriptModule()
{
    return TProcessObjects::Get<TtvxpChartScriptModule>();
}

void TtvxpChartScriptModule::RegisterScript(TScript &AScript)
{
    // The series types are given in this order, which fixes their ordinal values in scripts.
    AScript.AddEnum(QStringLiteral("TtvxSeriesType"),
                    {QStringLiteral("stTBarSeries"), QStringLiteral("stTLineSeries"), QStringLiteral("stTPointSeries"),
                     QStringLiteral("stTAreaSeries"), QStringLiteral("stTPieSeries"),
                     QStringLiteral("stTHorizBarSeries")});
    AScript.AddClass(QStringLiteral("TtvxCustomChart"), QStringLiteral("TCustomChart"));
    AScript.AddClass(QStringLiteral("TtvxChart"), QStringLiteral("TtvxCustomChart"));
    AScript.AddClass(QStringLiteral("TtvxpChartProvider"), QStringLiteral("TrpxDialogComponent"));
    TScriptClass *view = AScript.AddClass(QStringLiteral("TtvxpChartView"), QStringLiteral("TrpxChartView"));
    // Chart is typed TtvxChart, matching the class tvxpChartParam uses for such a chart.
    rpxAddScriptProperty(AScript, *view, QStringLiteral("Chart"), QStringLiteral("TtvxChart"));
    rpxAddScriptProperty(AScript, *view, QStringLiteral("tvxpChartProvider"), QStringLiteral("TtvxpChartProvider"));
}

bool TtvxpChartScriptModule::CallMethod(void *AObject, const QString &AClassName, const QString &AMember,
                                        const std::vector<Variant> &, Variant &AResult)
{
    // The arguments are ignored; both members are plain reads.
    auto *chart = reportObject<TtvxpChartView>(AObject, AClassName, QStringLiteral("TtvxpChartView"));
    if (!chart)
        return false;
    AResult = 0;
    if (AMember == QLatin1String("CHART"))
        AResult = tvxpObjectRef(chart->Chart());
    else if (AMember == QLatin1String("TVXPCHARTPROVIDER"))
        AResult = tvxpObjectRef(chart->tvxpChartProvider());
    // An unknown member of a chart object still answers true with 0.
    return true;
}
