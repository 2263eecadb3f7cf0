#pragma once

#include "app/UiPort.h"

#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPage.h"

#include <QStringList>

#include <vector>

class QWidget;
class TrpxComponent;
class TrpxReport;

// The preview of a prepared report as the program shows it: its pages, and the
// commands that export them to a PDF document or to JPEG pictures, print them, save
// and load them, find a text, set up the pages, edit the report's objects and close
// the preview. The files are chosen through the UI port.
class TReportPreview : public TAppForm {
public:
    TReportPreview(TUiPort &ui, TrpxReport &report);

    TrpxReport &Report() const { return report_; }
    // Prepares the report; what the print left out (a procedure or a data set the template
    // names and lacks) is told in a warning.
    void PrepareReport();
    // What the PDF export writes into the document's information.
    TrpxPdfOptions PdfOptions;
    // The quality of the JPEG pictures.
    int JpegQuality = 95;

    void ExportPdfClick();
    void ExportJpegClick();
    // The PDF export without choosing a kind: the file is proposed after the report's template.
    void QuickExportClick();
    // A prepared report kept in its file, and shown again from it.
    void SaveClick();
    void LoadClick();
    // The page holding the text from AFromPage on, or -1 after saying that it is not there.
    int FindClick(const QString &text, int fromPage);
    // The paper and margins of every page of the report, in millimetres; the report is
    // prepared again. A format the pages refuse (TrpxPageFormat::Fault) is refused with that
    // reason, and no page changes.
    using TPageSetup = TrpxPageFormat;
    TPageSetup PageSetup() const;
    void PageSetupClick(const TPageSetup &setup);
    // The outline: one entry a page.
    QStringList Outline() const;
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
    // The save dialog; false when the user cancelled. The exports write over a file of
    // the chosen name without asking.
    bool ChooseFile(const QString &filter, const QString &extension, QString &fileName,
                    bool askBeforeOverwrite = false);

    TUiPort &ui_;
    TrpxReport &report_;
};
