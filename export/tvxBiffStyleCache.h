#pragma once
// Turns each distinct (theme style, alignment, display format) of an export into
// one extended format (XF) of the workbook, with its font, colours and number format.

#include "slice/tvxSliceTypes.h"

#include "platform/graphics/Color.h"

#include <QString>

#include <vector>

class TBiffWorkbook;
class TFont;
class TtvxCustomThemeStyle;
class TtvxFormat;
struct TFormatSettings;

struct TtvxBiffStyleRec {
    int ID = 15;                        // XF index
    TAlignment Alignment = taLeftJustify;
    const TtvxFormat *Format = nullptr; // not owned; nullptr for none
};
using TtvxBiffStyleArray = std::vector<TtvxBiffStyleRec>;

// A number format as the workbook takes it: a built-in index, or a format code to add.
struct TtvxExcelFormat {
    int BuiltIn = 0;  // used when Code is empty
    QString Code;
};

class TtvxBiffStyleCache {
public:
    TBiffWorkbook *WorkBook() const { return FWorkbook; }
    // A new workbook empties the cache.
    void SetWorkBook(TBiffWorkbook *Value);

    int GetStyleID(const TtvxCustomThemeStyle *AStyle, TAlignment AAlignment, const TtvxFormat *AFormat);
    int CreateStyle(const TtvxCustomThemeStyle *S, TAlignment Alignment, const TtvxFormat *AFormat);
    int FontToBiff(const TFont *Font, TColor Color);
    int FormatToExcel(const TtvxFormat *Format);
    // Palette index of a colour, system colours resolved to their RGB value first.
    int AddColor(TColor Color);

private:
    std::vector<TtvxBiffStyleArray> FStyles; // by theme-style index
    TBiffWorkbook *FWorkbook = nullptr;      // not owned
};

// The Excel number format of a display format's kind and text; the currency
// symbol and its place come from the given settings.
TtvxExcelFormat ExcelFormatOf(int AKind, const QString &AFormatStr, const TFormatSettings &ASettings);
// A date and time picture of the program ("dd/mm/yyyy hh:nn", "t", "ampm"...) as an
// Excel date code: minutes as "mm", milliseconds as "000", the named short and long
// formats of the settings spelt out, literal letters escaped.
QString ExcelDateCode(const QString &APicture, const TFormatSettings &ASettings);
