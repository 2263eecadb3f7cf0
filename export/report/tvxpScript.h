#pragma once
// What report scripts reach of the cross-tab: calls by upper-case member name
// ("UPDATE", "SLICE", "SLICEGRIDPROVIDER").

#include "platform/report/ReportRegistry.h"

class TtvxpCrossScriptModule : public TrpxScriptModule {
public:
    bool CallMethod(TrpxComponent *AObject, const QString &AClassName, const QString &AMember,
                    const std::vector<Variant> &AArgs, Variant &AResult) override;
};

TtvxpCrossScriptModule &tvxpCrossScriptModule();
// Registers the cross-tab's component editor (tvxpCrossEditor.cpp).
void tvxpRegisterCrossEditor();
