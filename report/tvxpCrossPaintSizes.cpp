/*
 * Holds a cross-tab's four size settings; every writer sets the sticky FSet when its value moves,
 * and the style, row height and column width writers ask the owning cross-tab, if any, to reset
 * its design sizes. Assign and DefineProperties go through the same writers, so their checks and
 * resets run for them too.
 */
#include "report/tvxpCrossPaintSizes.h"

#include "report/tvxpCrossView.h"

void TtvxpCrossPaintSizes::Assign(const TPersistent *Source)
{
    const auto *src = dynamic_cast<const TtvxpCrossPaintSizes *>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    // FSet is put back after the copy, so values taken from another settings object do not count
    // as set here.
    const bool set = FSet;
    SetAutoSizeStyle(src->FAutoSizeStyle);
    SetMaxColWidth(src->FMaxColWidth);
    SetDefaultRowHeight(src->FDefaultRowHeight);
    SetDefaultColWidth(src->FDefaultColWidth);
    FSet = set;
}

void TtvxpCrossPaintSizes::SetAutoSizeStyle(TtvxpCrossAutoSizeStyle Value)
{
    // Once set it stays set: style 0, then 2, then 0 again leaves FSet true.
    FSet = FSet || Value != FAutoSizeStyle;
    FAutoSizeStyle = Value;
    Changed(Value);
}

void TtvxpCrossPaintSizes::SetMaxColWidth(qint32 Value)
{
    tvxpCrossSizes.Check(QStringLiteral("PaintSizes.MaxColWidth"), Value);
    FSet = FSet || Value != FMaxColWidth;
    FMaxColWidth = Value;
}

void TtvxpCrossPaintSizes::SetDefaultRowHeight(qint32 Value)
{
    tvxpCrossSizes.Check(QStringLiteral("PaintSizes.DefaultRowHeight"), Value);
    FSet = FSet || Value != FDefaultRowHeight;
    FDefaultRowHeight = Value;
    Changed(FAutoSizeStyle);
}

void TtvxpCrossPaintSizes::SetDefaultColWidth(qint32 Value)
{
    tvxpCrossSizes.Check(QStringLiteral("PaintSizes.DefaultColWidth"), Value);
    FSet = FSet || Value != FDefaultColWidth;
    FDefaultColWidth = Value;
    Changed(FAutoSizeStyle);
}

void TtvxpCrossPaintSizes::Changed(TtvxpCrossAutoSizeStyle AStyle)
{
    // No reset when the style in force, the new one or the kept one for a size change, is
    // ssByMemoSize.
    if (FCross && AStyle != ssByMemoSize)
        FCross->ResetDesignSizes();
}

void TtvxpCrossPaintSizes::DefineProperties(TrpxPropFiler &AFiler, const QString &APrefix)
{
    // Sizes never set are not written: a template saved after printing a provider's grid
    // keeps no copy of the provider's sizes. The inspector lists them all the same.
    if (!AFiler.Reading() && !AFiler.Listing() && !FSet)
        return;
    // Reading goes through the writers: a stored value equal to the current one, e.g. MaxColWidth
    // 80 on fresh settings, leaves FSet false, so it is not written next time.
    AFiler.Integer(APrefix + QStringLiteral(".AutoSizeStyle"), [this] { return int(FAutoSizeStyle); },
                   [&](int v) {
                       tvxpAutoSizeStyles.Check(APrefix + QStringLiteral(".AutoSizeStyle"), v);
                       SetAutoSizeStyle(TtvxpCrossAutoSizeStyle(v));
                   });
    AFiler.Integer(APrefix + QStringLiteral(".MaxColWidth"), [this] { return FMaxColWidth; },
                   [this](int v) { SetMaxColWidth(v); });
    AFiler.Integer(APrefix + QStringLiteral(".DefaultRowHeight"), [this] { return FDefaultRowHeight; },
                   [this](int v) { SetDefaultRowHeight(v); });
    AFiler.Integer(APrefix + QStringLiteral(".DefaultColWidth"), [this] { return FDefaultColWidth; },
                   [this](int v) { SetDefaultColWidth(v); });
}
