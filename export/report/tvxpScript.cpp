/*
 * Answers report scripts' calls on cross-tab and chart views by upper-case member name. Each
 * module is one instance, made on the first call of its accessor and returned on every later call.
 * A CallMethod returns false, leaving AResult as it was, when the object is not of its view type
 * or the class name differs. Otherwise it sets AResult to 0 first, so an unknown member still
 * returns true with 0.
 */
#include "export/report/tvxpScript.h"

#include "export/report/tvxpChartView.h"
#include "export/report/tvxpCrossView.h"

Variant tvxpObjectRef(const void *AObject)
{
    // The address goes through an unsigned integer into a 64-bit value; a null pointer gives 0,
    // the scripts' "none".
    return qint64(reinterpret_cast<quintptr>(AObject));
}

TtvxpCrossScriptModule &tvxpCrossScriptModule()
{
    static auto *module = new TtvxpCrossScriptModule;
    return *module;
}

bool TtvxpCrossScriptModule::CallMethod(TrpxComponent *AObject, const QString &AClassName, const QString &AMember,
                                        const std::vector<Variant> &, Variant &AResult)
{
    auto *cross = dynamic_cast<TtvxpCrossView *>(AObject);
    if (!cross || AClassName != QLatin1String("TtvxpCrossView"))
        return false;
    AResult = 0;
    if (AMember == QLatin1String("UPDATE"))
        cross->Update();
    else if (AMember == QLatin1String("SLICE"))
        AResult = tvxpObjectRef(cross->OwnSlice());
    else if (AMember == QLatin1String("SLICEGRIDPROVIDER"))
        AResult = tvxpObjectRef(cross->SliceGridProvider());
    return true;
}

TtvxpChartScriptModule &tvxpChartScriptModule()
{
    static auto *module = new TtvxpChartScriptModule;
    return *module;
}

bool TtvxpChartScriptModule::CallMethod(TrpxComponent *AObject, const QString &AClassName, const QString &AMember,
                                        const std::vector<Variant> &, Variant &AResult)
{
    auto *chart = dynamic_cast<TtvxpChartView *>(AObject);
    if (!chart || AClassName != QLatin1String("TtvxpChartView"))
        return false;
    AResult = 0;
    if (AMember == QLatin1String("CHART"))
        AResult = tvxpObjectRef(chart->Chart());
    else if (AMember == QLatin1String("TVXPCHARTPROVIDER"))
        AResult = tvxpObjectRef(chart->tvxpChartProvider());
    return true;
}
