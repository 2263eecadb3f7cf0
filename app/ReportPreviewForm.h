#pragma once

#include "app/UiPort.h"

#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportOutput.h"

#include <vector>

class QWidget;
class TrpxComponent;
class TrpxReport;

// The preview of a prepared report as the program shows it: its pages, and the
// commands that export them to a PDF document or to JPEG pictures, print them, edit
// the report's objects and close the preview. The files are chosen through the UI port.
class TReportPreview : public TAppForm {
public:
    TReportPreview(TUiPort &ui, TrpxReport &report);

    TrpxReport &Report() const { return report_; }
    // What the PDF export writes into the document's information.
    TrpxPdfOptions PdfOptions;
    // The quality of the JPEG pictures.
    int JpegQuality = 95;

    void ExportPdfClick();
    void ExportJpegClick();
    // The report's objects that have an editor (its cross-tabs and charts), in page order.
    std::vector<TrpxComponent *> EditableObjects() const;
    // Opens the object's editor in a window owned by AOwner, then prepares the report anew,
    // so that the pages shown and printed hold the change. True when the editor took OK.
    bool EditClick(TrpxComponent *object, QWidget *owner = nullptr);
    // The edit button: the report designer on the report (owned by AOwner), then the report
    // prepared anew. True when the designer changed the report.
    bool DesignClick(QWidget *owner = nullptr);
    // The designer behind the edit button, in the main window's settings.
    TrpxDesigner rpxDesigner1;
    void CloseClick() { ModalResult = mrOk; }

private:
    // The save dialog; false when the user cancelled.
    bool ChooseFile(const QString &filter, const QString &extension, QString &fileName);

    TUiPort &ui_;
    TrpxReport &report_;
};
