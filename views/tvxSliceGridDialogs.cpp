// The dialogs the slice grid's context menus open, as they stand unless a caller (a test)
// puts its own in their place.
#include "views/tvxSliceGridMenus.h"

#include "views/tvxDimensionEditor.h"
#include "views/tvxMeasureEditor.h"
#include "views/tvxRangesEditor.h"
#include "views/tvxSliceGrid.h"
#include "views/tvxTopNDialog.h"

#include "slice/tvxAxisContainer.h"
#include "slice/tvxSlice.h"

TtvxSliceGridDialogs StandardSliceGridDialogs()
{
    TtvxSliceGridDialogs dialogs;
    // Both editors free themselves once they have closed.
    dialogs.MeasureEditor = [](TtvxSliceGrid *AGrid, TtvxSlice *ASlice, TtvxMeasureField *AMeasure, int APage) {
        return (new TtvxMeasureEditorForm(AGrid))->Execute(ASlice, AMeasure, APage);
    };
    dialogs.DimensionEditor = [](TtvxSliceGrid *AGrid, TtvxSlice *ASlice, TtvxAxisField *AField, int APage) {
        return (new TtvxDimensionEditorForm(AGrid))->Execute(ASlice, AField, APage);
    };
    dialogs.RangesEditor = [](TtvxSliceGrid *, TtvxRanges *ARanges) { return TtvxRangesEditor::Edit(ARanges); };
    dialogs.TopNDialog = [](TtvxSliceGrid *AGrid, TtvxAxisContainer *AAxis, TtvxAxisField *AField) {
        TtvxTopNDialogForm dialog(AGrid);
        if (dialog.Execute(AAxis, AField))
            AAxis->Slice()->TopNs()->SetTopN(dialog.Dimension(), dialog.Measure(), dialog.CreateOthers(),
                                             dialog.TopCount(), dialog.TopType());
    };
    return dialogs;
}
