#include "report/tvxpCrossPaintSizes.h"

#include "report/tvxpCrossView.h"

void TtvxpCrossPaintSizes::Assign(const TPersistent *Source)
{
    const auto *src = dynamic_cast<const TtvxpCrossPaintSizes *>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    const bool set = FSet;
    SetAutoSizeStyle(src->FAutoSizeStyle);
    SetMaxColWidth(src->FMaxColWidth);
    SetDefaultRowHeight(src->FDefaultRowHeight);
    SetDefaultColWidth(src->FDefaultColWidth);
    FSet = set;
}

void TtvxpCrossPaintSizes::SetAutoSizeStyle(TtvxpCrossAutoSizeStyle Value)
{
    FSet = FSet || Value != FAutoSizeStyle;
    FAutoSizeStyle = Value;
    Changed(Value);
}

void TtvxpCrossPaintSizes::SetMaxColWidth(qint32 Value)
{
    FSet = FSet || Value != FMaxColWidth;
    FMaxColWidth = Value;
}

void TtvxpCrossPaintSizes::SetDefaultRowHeight(qint32 Value)
{
    FSet = FSet || Value != FDefaultRowHeight;
    FDefaultRowHeight = Value;
    Changed(FAutoSizeStyle);
}

void TtvxpCrossPaintSizes::SetDefaultColWidth(qint32 Value)
{
    FSet = FSet || Value != FDefaultColWidth;
    FDefaultColWidth = Value;
    Changed(FAutoSizeStyle);
}

void TtvxpCrossPaintSizes::Changed(TtvxpCrossAutoSizeStyle AStyle)
{
    if (FCross && AStyle != ssByMemoSize)
        FCross->ResetDesignSizes();
}

void TtvxpCrossPaintSizes::DefineProperties(TrpxPropFiler &AFiler, const QString &APrefix)
{
    // Sizes never set are not written: a template saved after printing a provider's grid
    // keeps no copy of the provider's sizes.
    if (!AFiler.Reading() && !FSet)
        return;
    AFiler.Integer(APrefix + QStringLiteral(".AutoSizeStyle"), [this] { return int(FAutoSizeStyle); },
                   [this](int v) {
                       if (v < ssDefault || v > ssByMemoSize)
                           throw ERpxError(QStringLiteral("Invalid AutoSizeStyle %1").arg(v));
                       SetAutoSizeStyle(TtvxpCrossAutoSizeStyle(v));
                   });
    auto size = [&](const QString &AName, qint32 &AField, auto ASetter) {
        AFiler.Integer(APrefix + AName, [&AField] { return AField; }, [&, ASetter](int v) {
            if (v < 1 || v > 10000)
                throw ERpxError(QStringLiteral("Invalid size %1 for %2").arg(v).arg(AName));
            (this->*ASetter)(v);
        });
    };
    size(QStringLiteral(".MaxColWidth"), FMaxColWidth, &TtvxpCrossPaintSizes::SetMaxColWidth);
    size(QStringLiteral(".DefaultRowHeight"), FDefaultRowHeight, &TtvxpCrossPaintSizes::SetDefaultRowHeight);
    size(QStringLiteral(".DefaultColWidth"), FDefaultColWidth, &TtvxpCrossPaintSizes::SetDefaultColWidth);
}
