#pragma once
// The HTML exporter: the pivot of a slice, or the raw records of a cube, as one
// HTML table with a CSS class per theme style; its Excel dialect adds what lets
// Excel open the page as a worksheet.

#include "export/tvxExportFilter.h"
#include "export/tvxExportTarget.h"

#include "slice/tvxSliceTypes.h"

#include "platform/rtl/FormatSettings.h"

#include <QStringList>

struct TtvxSliceDrawHeader;

enum TtvxHTMLFormat { hfHTML, hfExcel };

struct TtvxHTMLExportOptions {
    TtvxHTMLFormat HTMLFormat = hfHTML;
    bool RepeatValues = false, OpenAfterExport = false;
};

class TtvxHTMLExport : public TtvxCustomExportFilter {
public:
    explicit TtvxHTMLExport(TComponent *AOwner = nullptr);
    explicit TtvxHTMLExport(TtvxNoRegister);

    QString GetDescription() const override;

    TtvxHTMLFormat HTMLFormat() const { return FExportFormat; }
    void SetHTMLFormat(TtvxHTMLFormat Value) { FExportFormat = Value; }
    bool RepeatValues() const { return FRepeatValues; }
    void SetRepeatValues(bool Value) { FRepeatValues = Value; }
    bool OpenAfterExport() const { return FOpenAfterExport; }
    void SetOpenAfterExport(bool Value) { FOpenAfterExport = Value; }

    // Shows the options dialog; tests and the program's own dialog replace it.
    static std::function<int(TtvxHTMLExport *, TtvxHTMLExportOptions &)> OptionsDialog;

protected:
    int ShowModal() override;
    bool Start() override;
    void Run() override;
    void Finish() override;

private:
    void Init();
    void WriteLine(const QString &AText);
    // A caption, marked for spreadsheets as a text.
    QString HeaderCell(int ARowSpan, int AColSpan, TAlignment AAlignment, int AStyleIndex, const QString &AText) const;
    // AAsText marks the cell's text for spreadsheets as a text, not a number or a formula to read.
    QString DataCell(const QString &AText, int AStyleIndex, TAlignment AAlignment, bool AAsText = false) const;
    void TableRow(const QString &ACells);
    void WriteHead();
    void WriteStyles();
    void WriteFoot();
    void PerformExportSlice();
    void PerformExportCube();
    // Appends a cell to a row of ATempArray.
    void AppendCell(int ARow, const QString &ACell);
    bool HTMLColumnHeader(const TtvxSliceDrawHeader &AHeader);
    bool HTMLRowHeader(const TtvxSliceDrawHeader &AHeader);
    // A raw number of the page for spreadsheets: an integer with all its digits at any
    // size; a float in the general form with the locale's separator, or all the digits
    // of a whole number a double holds exactly.
    QString NumberText(const Variant &AValue) const;
    // An integer beyond 2^53, whose digits a spreadsheet's number (a double) does not
    // all hold: its cell goes as text so that the digits stay.
    static bool BeyondDouble(const Variant &AValue);
    // The data cell of a raw number of the page for spreadsheets.
    QString NumberCell(const Variant &AValue, int AStyleIndex, TAlignment AAlignment) const;

    TtvxHTMLFormat FExportFormat = hfHTML;
    QStringList ATempArray;            // the table rows being assembled, cells joined by CR LF
    bool FRepeatValues = false;
    bool FOpenAfterExport = false;
    TFormatSettings FNumberSettings;   // the locale's decimal separator, for numbers of this export only
    TtvxExportTarget FTarget;          // the page, UTF-8, written as it is made
};

// "&", "<" and ">" as character references, and without the control characters a
// page cannot hold: exported texts come from the data.
QString HTMLEscape(const QString &AText);
