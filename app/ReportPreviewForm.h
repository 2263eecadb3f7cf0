#pragma once

#include "app/UiPort.h"

#include "platform/report/ReportOutput.h"

class TrpxReport;

// The preview of a prepared report as the program shows it: its pages, and the
// commands that export them to a PDF document or to JPEG pictures, print them and
// close the preview. The files are chosen through the UI port.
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
    void CloseClick() { ModalResult = mrOk; }

private:
    // The save dialog; false when the user cancelled.
    bool ChooseFile(const QString &filter, const QString &extension, QString &fileName);

    TUiPort &ui_;
    TrpxReport &report_;
};
