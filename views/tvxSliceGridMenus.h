#pragma once
// The context menus of the slice grid's zones share these: the dialogs the menus open
// (the standard ones unless replaced, as tests do), and the captions of the aggregate
// functions.

#include <QString>
#include <functional>

class TtvxAxisContainer;
class TtvxAxisField;
class TtvxMeasureField;
class TtvxRanges;
class TtvxSlice;
class TtvxSliceGrid;

struct TtvxSliceGridDialogs {
    // The measure editor on a page; True on OK.
    std::function<bool(TtvxSliceGrid *AGrid, TtvxSlice *ASlice, TtvxMeasureField *AMeasure, int APage)> MeasureEditor;
    // The dimension editor of an axis field on a page; True on OK.
    std::function<bool(TtvxSliceGrid *AGrid, TtvxSlice *ASlice, TtvxAxisField *AField, int APage)> DimensionEditor;
    // The range editor; True on OK with the edited ranges.
    std::function<bool(TtvxSliceGrid *AGrid, TtvxRanges *ARanges)> RangesEditor;
    // The top-N dialog for a field of an axis; it applies its answer itself.
    std::function<void(TtvxSliceGrid *AGrid, TtvxAxisContainer *AAxis, TtvxAxisField *AField)> TopNDialog;
};
TtvxSliceGridDialogs &SliceGridDialogs();
// The measure, dimension, ranges and top-N dialogs of the views.
TtvxSliceGridDialogs StandardSliceGridDialogs();

// "Suma" … "Calculation (detail)" for aggregate functions 1 to 16.
QString AgrFuncCaption(int AFunction);
