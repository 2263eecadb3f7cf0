#pragma once

#include "slice/tvxSliceTypes.h"

#include "platform/rtl/Variant.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One data cell of a computed slice as views, exporters and reports read it.
struct TtvxMeasureCell {
    Variant Value;
    QString StrValue;     // the display text
    qint32 BaseIndex = 0;   // axis cell index on the base axis
    qint32 SecondIndex = 0; // axis cell index on the second axis
    qint16 MeasureIndex = 0; // -1: no computed cells, or the measures stand on the page
    TAlignment Alignment = taRightJustify;
    bool IsTotal = false, IsGrandTotal = false;
    qint32 Row = 0, Col = 0;
};

// Visible data columns and rows of the grid, as the views and the slice share them; -1: none.
struct TDataPoint {
    qint32 x = -1, y = -1;
    friend bool operator==(const TDataPoint &, const TDataPoint &) = default;
};
struct TDataRect {
    qint32 Left = -1, Top = -1, Right = -1, Bottom = -1; // inclusive
    TDataPoint LeftTop() const { return {Left, Top}; }
    TDataPoint BottomRight() const { return {Right, Bottom}; }
    friend bool operator==(const TDataRect &, const TDataRect &) = default;
};
// A selection of the grid's data area.
struct TtvxGridSelection {
    TDataRect Rect;     // the selected cells
    TDataPoint Start;   // the anchor and focused cell
    TDataPoint Last;    // the moving corner
    bool Fixed = true;  // not being extended by the mouse or Shift+keys
    bool IsEmpty() const { return Rect.Left < 0 || Start.x < 0; }
};

// The aggregates offered for a selection: af_None .. af_Avg.
using TtvxSelAgrFunc = TtvxAgrFunc;

enum TtvxTypeChartData : quint8 { tcd_ByAxisAxis, tcd_ByAxisMeasures, tcd_ByMeasuresAxis };
enum TtvxAxisRegion : quint8 { ar_ColAxis, ar_RowAxis };

// What a chart asks of a slice.
struct TtvxChartParam {
    TtvxTypeChartData TypeChartData = tcd_ByAxisAxis;
    TtvxAxisRegion SeriesAxis = ar_ColAxis;
    qint32 SeriesFieldCount = 0;     // levels of the series axis making up a series (0: its grand total)
    TtvxAxisRegion CategoriesAxis = ar_RowAxis;
    qint32 CategoriesFieldCount = 0; // levels of the categories axis making up a category
    qint32 MeasureFieldIndex = 0;    // a position among the visible measures
};

class TtvxSlice;
// One call per series announcement or data row; the lists live only during the call.
using TtvxChartDataProc = std::function<void(TtvxSlice *Sender, TtvxTypeChartData ATypeChartData,
                                             const QStringList &AData1, const QStringList &AData2,
                                             const std::vector<Variant> &AValues, int ASerIndex)>;
