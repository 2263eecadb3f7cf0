#include "export/report/tvxpScript.h"

#include "export/report/tvxpCrossView.h"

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
    // Object references travel to scripts as the object's address; 0 is none.
    if (AMember == QLatin1String("UPDATE"))
        cross->Update();
    else if (AMember == QLatin1String("SLICE"))
        AResult = qint64(reinterpret_cast<quintptr>(cross->OwnSlice()));
    else if (AMember == QLatin1String("SLICEGRIDPROVIDER"))
        AResult = qint64(reinterpret_cast<quintptr>(cross->SliceGridProvider()));
    return true;
}
