/*
 * Finds a slice's charts among its listeners by the ItvxChart interface and writes their settings
 * to, or reads them from, a layout's "charts" element. When a layout holds more chart entries than
 * charts listen, it raises OnNeedChart so the application can add them. It then loads only as many
 * as exist.
 */
#include "slice/tvxChartsManager.h"

#include "slice/tvxSlice.h"

#include "engine/tvxXml.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Format.h"

#include <algorithm>

int TtvxChartsManager::Count() const
{
    return FSlice->ListnersManager()->GetListnerByClassCount<ItvxChart>();
}

ItvxChart *TtvxChartsManager::GetChart(int AIndex) const
{
    // A negative index gives nullptr without asking the listeners manager.
    return AIndex < 0 ? nullptr : FSlice->ListnersManager()->GetListnerByInterface<ItvxChart>(AIndex);
}

void TtvxChartsManager::NeedChart(int AIndex)
{
    if (OnNeedChart)
        OnNeedChart(this, AIndex);
}

void TtvxChartsManager::SaveToXML(TtvxXMLItem *AItem) const
{
    AItem->SetName(QStringLiteral("charts"));
    AItem->SetIntProp(QStringLiteral("version"), 2);
    AItem->SetProp(QStringLiteral("timestamp"), DateTimeToStr(Now()));
    for (int i = 0; i < Count(); ++i)
        GetChart(i)->SaveToXMLItem(AItem->Add(QStringLiteral("chart")));
}

void TtvxChartsManager::LoadFromXML(TtvxXMLItem *AItem)
{
    if (AItem->Name().compare(QLatin1String("charts"), Qt::CaseInsensitive) != 0)
        return;
    // In version 2, child i goes to chart i. A single request asks for all missing charts at once,
    // and children beyond the charts that then exist are skipped.
    if (AItem->GetIntProp(QStringLiteral("version")) == 2) {
        if (Count() < AItem->Count())
            NeedChart(AItem->Count());
        const int n = std::min(Count(), AItem->Count());
        for (int i = 0; i < n; ++i)
            GetChart(i)->LoadFromXMLItem(AItem->Items(i));
        return;
    }
    // Older layouts: every child named "chart..." goes to the next chart, made on demand.
    int chart = 0;
    for (int i = 0; i < AItem->Count(); ++i) {
        TtvxXMLItem *child = AItem->Items(i);
        if (!child->Name().startsWith(QLatin1String("chart"), Qt::CaseInsensitive))
            continue;
        // Asks for one more chart. If none appears, loading stops, since no later child would have
        // a chart to go to.
        if (chart >= Count())
            NeedChart(chart + 1);
        if (chart >= Count())
            return;
        GetChart(chart++)->LoadFromXMLItem(child);
    }
}
