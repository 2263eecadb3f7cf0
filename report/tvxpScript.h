#pragma once
// What report scripts reach of the report objects: the classes each module makes
// known to a report's script, and the calls they answer by upper-case member name.

#include "platform/report/ReportRegistry.h"
#include "platform/report/ReportScript.h"

// An object reference as report scripts get it: the object's address; 0 is none. A
// report object is referred to by its address as a report object.
Variant tvxpObjectRef(const void *AObject);
Variant tvxpObjectRef(const TrpxComponent *AObject);

class TChartSeries;
class TtvxCustomChart;

// A chart as a script procedure's parameter: an object of its own class (TtvxChart or
// TtvxCustomChart), at the address the chart object's "CHART" gives, so the two compare equal.
TrpxScriptParam tvxpChartParam(TtvxCustomChart *AChart);
// A chart series as a script procedure's parameter.
TrpxScriptParam tvxpSeriesParam(TChartSeries *ASeries);

// The cross-tab, its slice and sources: "UPDATE", "SLICE" and "SLICEGRIDPROVIDER" on a
// cross-tab, "FIELDSOFREGION.GET" on a slice, "COUNT" on the fields of a region.
class TtvxpCrossScriptModule : public TrpxScriptModule {
public:
    void RegisterScript(TScript &AScript) override;
    bool CallMethod(void *AObject, const QString &AClassName, const QString &AMember,
                    const std::vector<Variant> &AArgs, Variant &AResult) override;
};

TtvxpCrossScriptModule &tvxpCrossScriptModule();

// The chart object: its inner chart ("CHART") and its provider ("TVXPCHARTPROVIDER").
class TtvxpChartScriptModule : public TrpxScriptModule {
public:
    void RegisterScript(TScript &AScript) override;
    bool CallMethod(void *AObject, const QString &AClassName, const QString &AMember,
                    const std::vector<Variant> &AArgs, Variant &AResult) override;
};

TtvxpChartScriptModule &tvxpChartScriptModule();
// Registers the cross-tab's component editor (tvxpCrossEditor.cpp).
void tvxpRegisterCrossEditor();
// Registers the chart object's component editor (tvxpChartEditor.cpp).
void tvxpRegisterChartEditor();
