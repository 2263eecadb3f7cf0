#pragma once

#include "app/ReportPreviewForm.h"
#include "app/rpxFIBComponents.h"

#include "report/tvxpProviders.h"

#include "platform/report/Report.h"

class TPrinting;
class TtvxChart;
class TtvxSliceGrid;

// The main window's report components: the report the print buttons load their
// templates into, its preview, and the two providers through which the templates
// reach the window's pivot grid and chart, under the names "tvxpSliceGridProvider1"
// and "tvxpChartProvider1"; their queries read the own tables. While it lives, the
// print commands show reports.
class TForm1Reports : public ItvxpSliceGrid {
public:
    TForm1Reports(TPrinting &printing, TUiPort &ui, TtvxSliceGrid *grid, TtvxChart *chart);
    ~TForm1Reports() override;

    TrpxReport rpxReport1;
    TtvxpSliceGridProvider tvxpSliceGridProvider1;
    TtvxpChartProvider tvxpChartProvider1;
    // Templates read the own tables through it (TrpxFIBQuery objects), under
    // the login its owner gives.
    TrpxFIBComponents rpxFIBComponents1;
    TReportPreview &Preview() { return preview_; }

    // Loads the template, sets CUBO to the quoted cube name, prepares the report and
    // shows the preview. A template the report layer cannot read raises its error.
    void ShowReport(const QString &templateFile, const QString &cuboValue);

    // --- the pivot grid, as the grid provider offers it ---
    TtvxSlice *GridSlice() const override;
    const TtvxSliceGridStyles *GridStyles() const override;

private:
    TPrinting &printing_;
    TUiPort &ui_;
    TtvxSliceGrid *grid_; // the window's; lives longer than this
    TReportPreview preview_;
};
