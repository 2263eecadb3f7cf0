#pragma once
// The Excel 97-2003 workbook exporter: one worksheet with the pivot of a slice as
// the grid shows it, or with the raw records of a cube; optionally encrypted.

#include "export/tvxBiffStyleCache.h"
#include "export/tvxExportFilter.h"
#include "export/tvxExportTarget.h"

#include "engine/tvxTypes.h"

#include <memory>

class TBiffSheet;
class TBiffWorkbook;
class TtvxCommonField;
class TtvxFormat;
struct TtvxRawCell;
struct TtvxSliceDrawHeader;

// The document properties and options the options dialog edits.
struct TtvxBIFFExportOptions {
    bool RepeatValues = false, GridLines = true, OpenAfterExport = false, UseDefPalette = false;
    bool AutoCreateFile = false;
    QString Title, Author, Keywords, Revision, AppName, Subject, Category, Company, Manager, Comment;
    QString Password, PasswordConfirmation;
};

class TtvxBIFFExport : public TtvxCustomExportFilter {
public:
    explicit TtvxBIFFExport(TComponent *AOwner = nullptr);
    explicit TtvxBIFFExport(TtvxNoRegister);
    ~TtvxBIFFExport() override;

    QString GetDescription() const override;

    bool RepeatValues() const { return FRepeatValues; }
    void SetRepeatValues(bool Value) { FRepeatValues = Value; }
    bool UseDefPalette() const { return FUseDefPalette; }
    void SetUseDefPalette(bool Value) { FUseDefPalette = Value; }
    bool OpenAfterExport() const { return FOpenAfterExport; }
    void SetOpenAfterExport(bool Value) { FOpenAfterExport = Value; }
    bool GridLines() const { return FGridLines; }
    void SetGridLines(bool Value) { FGridLines = Value; }
    const QString &Password() const { return FPassword; }
    // Raises the key-9180 message for 256 characters or more.
    void SetPassword(const QString &Value);

    QString Author, Comment, Keywords, Revision, AppName, Subject, Category, Company, Title, Manager;

    // The options as the dialog shows them, and taking them back after OK; a
    // confirmation that differs from the password is refused with the key-9179 message.
    TtvxBIFFExportOptions Options() const;
    bool ApplyOptions(const TtvxBIFFExportOptions &AOptions);

    // Shows the options dialog; tests and the program's own dialog replace it.
    static std::function<int(TtvxBIFFExport *, TtvxBIFFExportOptions &)> OptionsDialog;

    // The sheet name Excel accepts for a title: no ": \ / ? * [ ]", at most 31 characters.
    static QString SheetName(const QString &ATitle);

    // The most characters (UTF-16 units) a cell's text holds in the file format.
    static constexpr int MaxCellText = 32767;
    // How many texts the last export cut to MaxCellText; the export tells the user
    // when it shows dialogs.
    int CutTexts() const { return FCutTexts; }

protected:
    int ShowModal() override;
    bool Start() override;
    void Run() override;
    void Finish() override;

private:
    void Init();
    // The sheet the export fills, named by its title, as FCurrentSheet.
    std::unique_ptr<TBiffSheet> NewSheet(TBiffWorkbook &AWorkbook);
    std::unique_ptr<TBiffSheet> ExportSlice(TBiffWorkbook &AWorkbook);
    std::unique_ptr<TBiffSheet> ExportCube(TBiffWorkbook &AWorkbook);
    void ExportSliceData();
    void ExportRecordCell(int ACol, int ARow, const TtvxRawCell &ACell, const TtvxCommonField *AField);
    bool ExportColumnHeader(const TtvxSliceDrawHeader &AHeader);
    bool ExportRowHeader(const TtvxSliceDrawHeader &AHeader);
    void WriteHeaderCell(int ACol, int ARow, int AXF, int AStringIndex, int ARowCount, int AColCount);
    void WriteTextCell(int ACol, int ARow, int AXF, const QString &AText);
    // The text a cell holds: a longer one is cut to MaxCellText, never inside a
    // surrogate pair, and counted.
    QString CellText(const QString &AText);
    // A date with its time as a number in a date format (AFormat when it formats dates,
    // else the built-in date and time). A date before 1 March 1900, which no date number
    // of the sheet holds, goes as the text of the whole value. Only a time field's value
    // (AType tvdt_Time) may be a bare time of day.
    void WriteDateCell(int ACol, int ARow, const TtvxCustomThemeStyle *AStyle, TAlignment AAlignment,
                       const TtvxFormat *AFormat, double ADate, TtvxDataType AType);
    const TtvxCustomThemeStyle *Style(int AIndex) const;
    // Refuses a sheet beyond the 65536 rows and 256 columns of the file format.
    static void CheckLimits(qint64 ARows, qint64 ACols);

    bool FOpenAfterExport = false;
    bool FGridLines = true;
    std::unique_ptr<TBiffWorkbook> FWB;  // from Start to Finish
    TBiffSheet *FCurrentSheet = nullptr; // the sheet the header routines write to
    int FStartCol = 0, FStartRow = 0;    // offsets added to the header coordinates
    std::unique_ptr<TtvxBiffStyleCache> FStyleCache;
    std::unique_ptr<TtvxFormat> FDateTimeFormat; // for dates whose own format is none or no date format
    int FAccess = 0;                     // document security value
    QString FPassword;                   // empty: no encryption
    bool FRepeatValues = false;
    bool FUseDefPalette = false;
    bool FAutoCreateFile = false;
    int FCutTexts = 0;                   // texts cut to MaxCellText by the last export
    TtvxExportTarget FTarget;
};
