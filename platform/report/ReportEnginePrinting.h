#pragma once
// The views of one band while the engine prints it (ReportEngine.h): each is fitted to the
// paper as it is taken into the print, and gets its design back when the print ends.

#include "platform/report/ReportEngine.h"

#include <QRectF>

#include <vector>

class TrpxBand;
class TrpxMemoView;

// The height a memo prints at: never below one line of its font, so that a text whose
// font has taller lines than the one the memo was sized for still shows whole.
double rpxPrintedMemoHeight(const TrpxMemoView &AMemo);

// The height a band takes on the page before its memos stretch: AHeight (its own, or as
// much as a page holds), or more where the line of a memo with text reaches lower. A memo
// below a table does not count: it prints below what the table printed, wherever that
// ends, and the table's box (which the designer sizes to the table's miniature) tells
// nothing of that.
double rpxPrintedBandHeight(const TrpxBand &ABand, double AHeight);

// The views that calculated their values for one print of a band. They get their
// template values back when the print ends, also when a script, a calculation or
// the prepared pages stop it with an exception: the designer must not keep (and
// save) what was printed in place of what was designed. For the print, a view
// anchored to its band's right edge follows the page's width; one that reaches past the
// printed width is cut to it, and one wholly beyond it is left out (said in the
// report's notices); a chart taller than a page prints as tall as the page holds, so
// that it calculates (a chart draws its picture) at the size it prints.
class TrpxEngine::TPrintingViews {
public:
    TPrintingViews(TrpxEngine &AEngine, const TrpxBand &ABand);
    TPrintingViews(const TPrintingViews &) = delete;
    TPrintingViews &operator=(const TPrintingViews &) = delete;
    ~TPrintingViews();

    // Takes AView into the print: anchored to the band's right edge it follows the page;
    // not printing through the engine, it is cut to the printed width where it reaches past
    // it, and hidden where it lies wholly beyond it.
    void Take(TrpxView *AView);
    // A memo cut at the right edge of the paper, its text calculated: it keeps the lines of
    // its own width, which the edge cuts, rather than wrap again in the part the paper holds.
    void KeepLines(TrpxMemoView &AMemo);
    // AView prints AHeight high (a chart or picture as tall as the page holds).
    void SetHeight(TrpxView &AView, double AHeight);
    // AView is left out of this print.
    void Hide(TrpxView &AView);
    // The views beside ATable (printing through the engine): right of its left edge and
    // sharing some of its box's height in the design, each with its box as designed.
    std::vector<std::pair<const TrpxView *, QRectF>> Beside(const TrpxView &ATable) const;
    // The right edge that ATable keeps its first page clear of: where the nearest view
    // beside it prints (RoomRight).
    double RoomBeside(const TrpxView &ATable) const;

private:
    struct TDesigned {
        TrpxView *View;
        QRectF Bounds; // as designed
        bool Fitted;   // moved, stretched, cut or shortened for the print
        bool Hidden;   // left out of the print
        bool CutRight = false;  // cut at the right edge of the paper
        double Across = 0;      // its width across the band (anchors followed) before the cut
        bool Unwrapped = false; // a memo printing the lines of its own width, without wrapping again
    };
    TDesigned *Find(const TrpxView &AView);
    const TDesigned *Find(const TrpxView &AView) const;
    // Where AView's box lies across its band for the print, anchors followed: AView's own
    // while it is in the print, else as it will be.
    QRectF Across(const TrpxView &AView) const;
    // What the notices say of AView's place: its Left and Width, and what moved it (its band's
    // Left, the right edge it is anchored to), each as the user set it.
    QString DesignedPlace(const TrpxView &AView) const;
    // Cuts AView to the printed width, or hides it where it lies wholly beyond it.
    void FitToPaper(TDesigned &ADesigned, QRectF AAcross);

    TrpxEngine &FEngine;
    const TrpxBand &FBand;
    const double FDelta; // how much wider the page prints than the band was designed
    std::vector<TDesigned> FViews;
};
