#pragma once
// The pages a prepared report consists of: copies of the printed objects at their
// place on each page, in report units from the top-left corner of the printable area.

#include "platform/report/ReportComponent.h"

#include <memory>
#include <vector>

class QPainter;
class TrpxReportPage;

class TrpxPreparedPages {
public:
    struct Page {
        double PaperWidth = 210, PaperHeight = 297; // millimetres
        double LeftMargin = 10, TopMargin = 10;     // millimetres
        double ContentWidth = 0;                    // report units; grows on an endless-width page
        std::vector<std::unique_ptr<TrpxView>> Objects;
    };

    void Clear();
    // Takes these pages instead of its own (a prepared report read from its file).
    void Assign(std::vector<std::unique_ptr<Page>> APages);
    // The first page from AFromPage on with a visible memo whose text holds AText (without
    // regard to case), or -1.
    int FindText(const QString &AText, int AFromPage) const;
    // Where the memos of a page that hold AText (as FindText looks) lie, in report units
    // from the paper's top-left corner.
    std::vector<QRectF> TextRects(int APage, const QString &AText) const;
    int Count() const { return int(FPages.size()); }
    const Page &GetPage(int AIndex) const { return *FPages.at(size_t(AIndex)); }
    Page &GetPage(int AIndex) { return *FPages.at(size_t(AIndex)); }

    // The page objects are added to.
    int CurPage() const { return FCurPage; }
    void SetCurPage(int Value);
    TrpxAddPageAction AddPageAction() const { return FAddPageAction; }
    void SetAddPageAction(TrpxAddPageAction Value) { FAddPageAction = Value; }

    // Moves to the next page: with apWriteOver onto the page after the current one when it
    // exists, else a new page in AFormat is appended. True when a page was appended.
    bool AddPage(const TrpxReportPage &AFormat);
    // A copy of the object (and of the objects inside it) on the current page, at the given
    // place; returns the copy.
    TrpxView *AddObject(const TrpxView *AObject, double ALeft, double ATop);
    // Takes an object made for the current page.
    void AddOwnedObject(std::unique_ptr<TrpxView> AObject);

    // What the pages from AFrom on hold now: TakeBack removes what was added to them since,
    // and the pages appended since (an object the pages could not hold, left out).
    struct TMark {
        int From = 0, Count = 0, CurPage = -1;
        std::vector<size_t> Objects; // of each page from From on
        TrpxAddPageAction Action = apAdd;
    };
    TMark Mark(int AFrom) const;
    void TakeBack(const TMark &AMark);

    // Paints a page: AScale device units per report unit, with the paper's top-left at AOrigin.
    void PaintPage(int AIndex, QPainter &APainter, double AScale) const;

private:
    std::vector<std::unique_ptr<Page>> FPages;
    int FCurPage = -1;
    TrpxAddPageAction FAddPageAction = apAdd;
};
