#pragma once
// The size settings of a cross-tab (a slice-grid provider keeps one too): how
// column widths and row heights are found, and the defaults, in report units.

#include "platform/report/PropFiler.h"
#include "platform/rtl/Object.h"

class TtvxpCrossView;

enum TtvxpCrossAutoSizeStyle : quint8 {
    ssDefault, ssBySlice, ssAutoColWidth, ssAutoColWidthRestrict, ssAutoRowHeight, ssByMemoSize
};

// The styles by ordinal, and the sizes in report units, the settings take.
constexpr TrpxRange tvxpAutoSizeStyles{ssDefault, ssByMemoSize};
constexpr TrpxRange tvxpCrossSizes{1, 10000};

class TtvxpCrossPaintSizes : public TPersistent {
public:
    explicit TtvxpCrossPaintSizes(TtvxpCrossView *ACross = nullptr) : FCross(ACross) {}

    // Copies the four values; whether they count as set stays as it was.
    void Assign(const TPersistent *Source) override;

    TtvxpCrossAutoSizeStyle AutoSizeStyle() const { return FAutoSizeStyle; }
    void SetAutoSizeStyle(TtvxpCrossAutoSizeStyle Value);
    // The sizes: each writer refuses a value outside tvxpCrossSizes with ERpxError and
    // keeps the one it has.
    qint32 MaxColWidth() const { return FMaxColWidth; }
    void SetMaxColWidth(qint32 Value);
    qint32 DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(qint32 Value);
    qint32 DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(qint32 Value);

    // Whether a value was changed (by a report file, code or the editor), rather than left
    // at its default or copied from a provider; a writer given the value it holds changes nothing.
    bool IsSet() const { return FSet; }

    // Stored as "PaintSizes.AutoSizeStyle" and so on, when they are set.
    void DefineProperties(TrpxPropFiler &AFiler, const QString &APrefix);

private:
    // A size setting changed: the owning cross-tab lays its templates out again.
    void Changed(TtvxpCrossAutoSizeStyle AStyle);

    TtvxpCrossView *FCross; // the owning cross-tab, or none
    TtvxpCrossAutoSizeStyle FAutoSizeStyle = ssDefault;
    qint32 FMaxColWidth = 80, FDefaultRowHeight = 18, FDefaultColWidth = 80;
    bool FSet = false;
};
