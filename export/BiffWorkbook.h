#pragma once

#include "export/BiffFont.h"
#include "export/BiffRC4.h"
#include "export/BiffSheet.h"
#include "export/BiffUCS.h"
#include "export/BiffXF.h"
#include "export/ListHashTable.h"

#include "platform/rtl/OwnedList.h"

#include <QString>

#include <array>
#include <memory>
#include <mutex>

// A cell style entry (STYLE).
class TBiffStyle : public TBiffObject {
public:
    void Flush(TBiffStream &stream) override;

    int XF = 0;
    int StyleId = 0;
    int Level = -1;
    QString Name; // empty: a built-in style
};

// WINDOW1: the workbook window.
class TBiffWindow : public TBiffObject {
public:
    void Flush(TBiffStream &stream) override;

    quint16 HPos = 0, VPos = 0, Width = 15600, Height = 8190;
    quint16 ActiveSheet = 0, FirstTab = 0, SelSheet = 1, TabWidth = 400;
    bool Visible = true, Open = true, HSBVisible = true, VSBVisible = true, TabVisible = true;
};

// An Excel 97-2003 workbook in memory, written as the BIFF8 records of the
// "Workbook" stream. Fonts, XFs and strings are shared: adding an equal one
// returns the index of the one already there.
class TBiffWorkbook : public TBiffObject {
public:
    TBiffWorkbook();
    ~TBiffWorkbook() override;

    // A non-empty password encrypts the workbook; an empty one removes the encryption.
    void SetPassword(const QString &password);
    bool Encrypted() const { return FCipher != nullptr; }

    // Takes ownership of the sheet.
    void AddSheet(std::unique_ptr<TBiffSheet> sheet);
    int AddXF(std::unique_ptr<TBiffXF> xf);
    int AddFont(std::unique_ptr<TBiffFont> font);
    int AddString(const QString &text);
    int AddString(std::unique_ptr<TBiffUCS> ucs);
    // Index of a number format; a negative FormatIndex picks the next free one from 164.
    int AddFormat(const QString &formatStr, int formatIndex = -1);
    void AddStyle(std::unique_ptr<TBiffStyle> style);
    // Palette index for an RGB colour (0x00BBGGRR; callers resolve system colours).
    // ANotFind appends without searching while there is room.
    int AddColor(quint32 color, bool aNotFind);
    void AddDefPalette(bool aNotFind);

    TBiffFont *GetFont(int index);
    TBiffSheet *GetSheet(int index);
    TBiffXF *GetXF(int index);
    const TBiffUCS *GetString(int index);
    int GetFontsCount();
    int GetSheetsCount();
    int GetXFsCount();
    int GetStringsCount();
    int StringsCount(); // text cells of all sheets
    int PalUsed() const { return FPalUsed; }
    quint32 PaletteEntry(int i) const { return FPalette[size_t(i)]; }

    void Flush(TBiffStream &stream) override;

    TBiffWindow Win;

private:
    template <class T>
    int addShared(TOwnedList<T> &list, TListHashTable &table, std::unique_ptr<T> obj, quint32 hash);
    void flushGlobals(TBiffStream &stream);

    TOwnedList<TBiffUCS> FStrings;   // shared strings
    TListHashTable SSTHash;
    TOwnedList<TBiffSheet> Sheets;
    TOwnedList<TBiffStyle> Styles;
    TOwnedList<TBiffUCS> FFormats;   // custom number formats; Tag is the format index
    TOwnedList<TBiffFont> Fonts;
    TListHashTable FontHash;
    TOwnedList<TBiffXF> XFs;
    TListHashTable XFHash;
    std::array<quint32, 64> FPalette{}; // 0x00BBGGRR
    int FPalUsed = 0;                   // entries in use
    std::unique_ptr<TBiffRC4> FCipher;  // set while a password is given
    std::mutex FCsStrings, FCsFonts, FCsXFs, FCsSheets, FCsStyles, FCsColors, FCsFormats;
};
