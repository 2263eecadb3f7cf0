#pragma once
// What report scripts reach of the cross-tab: calls by upper-case member name
// ("UPDATE", "SLICE", "SLICEGRIDPROVIDER").

#include "platform/report/ReportRegistry.h"

// An object reference as report scripts get it: the object's address; 0 is none.
Variant tvxpObjectRef(const void *AObject);

class TtvxpCrossScriptModule : public TrpxScriptModule {
public:
    bool CallMethod(TrpxComponent *AObject, const QString &AClassName, const QString &AMember,
                    const std::vector<Variant> &AArgs, Variant &AResult) override;
};

TtvxpCrossScriptModule &tvxpCrossScriptModule();

// What report scripts reach of the chart object: its inner chart ("CHART") and its
// provider ("TVXPCHARTPROVIDER").
class TtvxpChartScriptModule : public TrpxScriptModule {
public:
    bool CallMethod(TrpxComponent *AObject, const QString &AClassName, const QString &AMember,
                    const std::vector<Variant> &AArgs, Variant &AResult) override;
};

TtvxpChartScriptModule &tvxpChartScriptModule();
// Registers the cross-tab's component editor (tvxpCrossEditor.cpp).
void tvxpRegisterCrossEditor();
// Registers the chart object's component editor (tvxpChartEditor.cpp).
void tvxpRegisterChartEditor();
