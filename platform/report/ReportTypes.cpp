#include "platform/report/ReportTypes.h"

#include "platform/report/PropFiler.h"

void TrpxRange::Check(const QString &AProperty, double AValue) const
{
    if (!Holds(AValue))
        throw ERpxError(QStringLiteral("La propiedad %2 no acepta %1: el valor debe estar entre %3 y %4.")
                            .arg(TrpxPropFiler::FloatText(AValue), AProperty, TrpxPropFiler::FloatText(Min),
                                 TrpxPropFiler::FloatText(Max)));
}

void TrpxFrame::Check(const QString &APrefix) const
{
    rpxFrameSides.Check(APrefix + QStringLiteral(".Typ"), Typ);
    rpxFrameWidths.Check(APrefix + QStringLiteral(".Width"), Width);
    rpxFrameStyles.Check(APrefix + QStringLiteral(".Style"), Style);
}
