#pragma once
// Where a printed cross-tab's rows are cut into page-high bands. A row taller than a
// page continues over as many pages as it needs: the texts of its cells flow from part
// to part, so that every character reaches the paper, and the captions of its own
// headers print whole on every part that holds them (as a header cut by a page does),
// flowing like the cells where no part does. A cut between rows falls before a header
// whose caption the part above or below the cut could not show whole.

#include "platform/report/MemoView.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

// A page-high band of rows: its first and last row, the part of a continued first (last)
// row it holds (-1: the whole row), its top on the page, where it starts in the table
// and where the next band starts.
struct TtvxpRowCut {
    int First = 0, Last = -1;
    int FromPart = -1, ToPart = -1;
    double Offset = 0, Shift = 0, Cut = 1e12;
};

class TtvxpCrossRowCuts {
public:
    using Cells = std::vector<std::unique_ptr<TrpxMemoView>>;

    // AHeights: the rows' measured heights; AHeaders: the row header memos laid out at those
    // heights from 0; ABreakWords: captions break inside words wider than their memo;
    // ARowCells: the data cells of a row as they print (asked only for rows that continue).
    TtvxpCrossRowCuts(std::vector<double> AHeights, std::vector<TrpxMemoView *> AHeaders, bool ABreakWords,
                      std::function<Cells(int)> ARowCells);

    // Whether the first row may start in ARoom: it fits, or it continues on later pages of
    // ALaterRoom and its first part fits.
    bool FirstRowFits(double ARoom, double ALaterRoom);
    // The bands: the first ARoom high below AOffset, the later ones ALaterRoom below ALaterOffset.
    std::vector<TtvxpRowCut> Cut(double ARoom, double AOffset, double ALaterRoom, double ALaterOffset);
    // The heights after the cut: a continued row is as high as its parts together.
    const std::vector<double> &Heights() const { return FHeights; }
    // The heights of the parts of each row that was planned to continue, by row.
    const std::map<int, std::vector<double>> &Parts() const { return FParts; }
    // Moves the header memos to the rows' tops after the cut.
    void PlaceHeaders() const;

    // The texts a memo shows in parts of the given heights, in order. A text that shows
    // whole prints there and, with ARepeat (a caption), in every later part too; a longer
    // one continues, each part taking the lines it holds.
    static std::vector<QString> FlowText(const TrpxMemoView &AMemo, const std::vector<double> &AParts, bool ARepeat);
    // Whether the memo's caption shows whole, as it is printed, in a part AHeight high.
    static bool ShowsWhole(const TrpxMemoView &AMemo, double AHeight, bool ABreakWords);

private:
    // A text on its way through the parts of a row.
    struct Flow {
        const TrpxMemoView *Memo;
        QString Rest;
        bool Repeat;
    };
    // A header over several rows.
    struct Span {
        int First, Last;
        const TrpxMemoView *Memo;
    };

    // The row whose top lies at AY before the cut (the row count at the bottom).
    int RowAt(double AY) const;
    std::vector<Flow> Flows(int ARow, Cells &AOwned) const;
    // The least room the first part of a row needs: every cell's first line, and every
    // caption whole where a page holds it.
    static double FirstPartMinimum(const std::vector<Flow> &AFlows, double ALaterRoom);
    // The heights of a row's parts: the first AFirst high, the others ALater at most, together
    // at least AHeight.
    static std::vector<double> PlanParts(std::vector<Flow> AFlows, double AFirst, double ALater, double AHeight);
    // Where a band that would end before ARow ends instead.
    int CutBeforeCaptions(int ARow, int AFirst) const;
    // While cutting, the top of a row not before the last one planned: the rows are planned
    // in order, so every row from there on has moved by what the planned ones grew.
    double Top(int ARow) const;
    void SetHeight(int ARow, double AHeight);

    std::vector<double> FHeights;
    std::vector<double> FOldTops, FTops;                        // each row's top and the end, before and after the cut
    double FGrowth = 0;                                         // what the rows planned so far grew
    std::vector<TrpxMemoView *> FHeaders;                       // not owned
    std::vector<std::vector<const TrpxMemoView *>> FOwnHeaders; // the headers of each row alone
    std::vector<Span> FSpans;
    std::vector<std::vector<int>> FCrossing; // the spans a cut before each row would go through
    bool FBreakWords;
    std::function<Cells(int)> FRowCells;
    std::map<int, std::vector<double>> FParts;
};
