/*
 * Sets up the report side of the main window once, at construction. It registers the report and
 * FIB object classes and the preview's window maker, names the two providers, points the chart
 * provider at the chart and the grid provider at this object, and installs the print hook on
 * TPrinting. A print request then loads the template, sets CUBO, prepares the preview and shows it
 * modally.
 */
#include "app/Form1Reports.h"

#include "app/Printing.h"
#include "app/ReportPreviewView.h"

#include "report/tvxpRegistration.h"

#include "views/tvxChart.h"
#include "views/tvxSliceGrid.h"

#include "platform/rtl/ProcessObjects.h"

namespace {

// The preview's window among the form views, added once per process objects' owner.
struct TReportPreviewViewRegistration {
    TReportPreviewViewRegistration() { RegisterFormViewMaker(MakeReportPreviewView); }
};

} // namespace

TForm1Reports::TForm1Reports(TPrinting &printing, TUiPort &ui, TtvxSliceGrid *grid, TtvxChart *chart)
    : printing_(printing), ui_(ui), grid_(grid), preview_(ui, rpxReport1)
{
    tvxpRegisterReportObjects();
    rpxRegisterFIBComponents();
    TProcessObjects::Get<TReportPreviewViewRegistration>();
    tvxpSliceGridProvider1.SetName(QStringLiteral("tvxpSliceGridProvider1"));
    // The provider reaches the grid through this object's GridSlice and GridStyles, which forward
    // to grid_.
    tvxpSliceGridProvider1.SetSliceGrid(this);
    tvxpMeasureProviderSizes(tvxpSliceGridProvider1);
    tvxpChartProvider1.SetName(QStringLiteral("tvxpChartProvider1"));
    tvxpChartProvider1.SetChart(chart);
    rpxReport1.SetScriptLanguage(QStringLiteral("PascalScript"));
    printing_.ShowReport = [this](const QString &templateFile, const QString &cuboValue) {
        ShowReport(templateFile, cuboValue);
    };
}

TForm1Reports::~TForm1Reports()
{
    // Cleared so that the print hook never calls into a destroyed object.
    printing_.ShowReport = nullptr;
}

TtvxSlice *TForm1Reports::GridSlice() const
{
    return grid_->Slice();
}

const TtvxSliceGridStyles *TForm1Reports::GridStyles() const
{
    return grid_->SliceStyles();
}

void TForm1Reports::ShowReport(const QString &templateFile, const QString &cuboValue)
{
    rpxReport1.LoadFromFile(templateFile);
    rpxReport1.SetVariable(QStringLiteral("CUBO"), cuboValue);
    preview_.PrepareReport();
    preview_.ShowModal(ui_);
}
