/*
 * Plans the page bands of a cross-tab's rows. The constructor sorts each header memo into a
 * one-row header of its row or a multi-row span, noting the rows where a cut would go through it.
 * Cut walks the rows in order, ending a band before a row that does not fit, or splitting a row
 * taller than a later page into parts from PlanParts and growing it to their sum. PlaceHeaders
 * then moves the memos to the grown rows, so it belongs after Cut.
 */
#include "report/tvxpCrossRowCuts.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Prefix sums plus the table's end: heights {18, 30, 12} give tops {0, 18, 48, 60}.
std::vector<double> topsOf(const std::vector<double> &AHeights)
{
    std::vector<double> tops(AHeights.size() + 1, 0);
    for (size_t i = 0; i < AHeights.size(); ++i)
        tops[i + 1] = tops[i] + AHeights[i];
    return tops;
}

} // namespace

TtvxpCrossRowCuts::TtvxpCrossRowCuts(std::vector<double> AHeights, std::vector<TrpxMemoView *> AHeaders,
                                     bool ABreakWords, std::function<Cells(int)> ARowCells)
    : FHeights(std::move(AHeights)), FOldTops(topsOf(FHeights)), FTops(FOldTops), FHeaders(std::move(AHeaders)),
      FOwnHeaders(FHeights.size()), FBreakWords(ABreakWords), FRowCells(std::move(ARowCells))
{
    FCrossing.resize(FHeights.size());
    for (const TrpxMemoView *m : FHeaders) {
        // A header at top 18, height 42 over those tops gives first 1 and end 3: a span over rows
        // 1 and 2, listed in FCrossing[2].
        const int first = RowAt(m->Top()), end = RowAt(m->Top() + m->Height());
        if (end - first == 1) {
            FOwnHeaders[size_t(first)].push_back(m);
        } else if (end - first > 1 && !m->Text().isEmpty()) {
            for (int row = first + 1; row < end; ++row)
                FCrossing[size_t(row)].push_back(int(FSpans.size()));
            FSpans.push_back({first, end - 1, m});
        }
    }
}

int TtvxpCrossRowCuts::RowAt(double AY) const
{
    // The 0.01 allowance takes a top just above a row's start as that row; positions past the
    // table's end clamp to the row count.
    const auto at = std::lower_bound(FOldTops.begin(), FOldTops.end(), AY - 0.01);
    return std::min(int(at - FOldTops.begin()), int(FHeights.size()));
}

// --- texts over parts ---

std::vector<QString> TtvxpCrossRowCuts::FlowText(const TrpxMemoView &AMemo, const std::vector<double> &AParts,
                                                 bool ARepeat)
{
    std::vector<QString> texts;
    QString rest = AMemo.Text();
    for (const double part : AParts) {
        QString after;
        texts.push_back(AMemo.SplitText(rest, part, after));
        if (!after.isEmpty())
            rest = after;
        else if (!ARepeat)
            rest.clear();
    }
    return texts;
}

bool TtvxpCrossRowCuts::ShowsWhole(const TrpxMemoView &AMemo, double AHeight, bool ABreakWords)
{
    if (!AMemo.ShowsWhole(AMemo.Text(), AHeight))
        return false;
    if (ABreakWords)
        return true;
    // Otherwise a word wider than the memo is cut short.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const double room = AMemo.Width() - 2 * AMemo.GapX() + 0.5;
    const QStringList words = AMemo.Text().split(blanks, Qt::SkipEmptyParts);
    return std::all_of(words.begin(), words.end(),
                       [&](const QString &w) { return rpxTextSize(w, AMemo.Font(), 0).width() <= room; });
}

// --- rows that continue ---

std::vector<TtvxpCrossRowCuts::Flow> TtvxpCrossRowCuts::Flows(int ARow, Cells &AOwned) const
{
    std::vector<Flow> flows;
    for (const TrpxMemoView *h : FOwnHeaders[size_t(ARow)])
        flows.push_back({h, h->Text(), true});
    // The flows point into the cells AOwned now holds, so the caller keeps AOwned alive while it
    // uses them.
    AOwned = FRowCells(ARow);
    for (const auto &c : AOwned)
        flows.push_back({c.get(), c->Text(), false});
    return flows;
}

double TtvxpCrossRowCuts::FirstPartMinimum(const std::vector<Flow> &AFlows, double ALaterRoom)
{
    double least = 0;
    for (const Flow &f : AFlows) {
        if (f.Rest.isEmpty())
            continue;
        const double whole = f.Memo->TextHeight(f.Rest);
        // A caption that fits a later page needs its whole height, anything else one line; a
        // 30-high caption beside a cell of 14-high lines needs 30.
        least = std::max(least, f.Repeat && whole <= ALaterRoom ? whole : f.Memo->TextHeight(QStringLiteral("0")));
    }
    return least;
}

std::vector<double> TtvxpCrossRowCuts::PlanParts(std::vector<Flow> AFlows, double AFirst, double ALater, double AHeight)
{
    std::vector<double> parts;
    // E.g. AFirst 50.7, ALater 100, AHeight 230 and one cell whose splits leave 180, then 80 high:
    // parts 50 and 100 fill, then 80 shows whole and last = max(80, min(100, 80)), giving {50,
    // 100, 80}.
    double room = std::floor(AFirst), total = 0;
    for (;;) {
        double need = 0;
        bool shown = true;
        for (const Flow &f : AFlows) {
            need = std::max(need, f.Memo->TextHeight(f.Rest));
            shown = shown && f.Memo->ShowsWhole(f.Rest, room);
        }
        if (shown) {
            // The row keeps at least its measured height: a header over it and other rows
            // may need it.
            const double last = std::max(std::ceil(need), std::min(room, AHeight - total));
            // A zero last part is dropped unless it is the only one, so the result is never empty.
            if (last > 0 || parts.empty())
                parts.push_back(last);
            // Leftover measured height follows in parts of at most a later page, until the sum is
            // within half a unit of AHeight.
            for (total += last; total < AHeight - 0.5; total += parts.back())
                parts.push_back(std::min(std::floor(ALater), std::ceil(AHeight - total)));
            return parts;
        }
        parts.push_back(room);
        total += room;
        bool moved = false;
        for (Flow &f : AFlows) {
            QString after;
            const QString shown = f.Memo->SplitText(f.Rest, room, after);
            if (!after.isEmpty()) {
                moved |= !shown.isEmpty();
                f.Rest = after;
            } else if (!f.Repeat) {
                f.Rest.clear();
            }
        }
        // A line higher than a whole page can go nowhere: the row ends there.
        if (!moved && room >= std::floor(ALater))
            return parts;
        room = std::floor(ALater);
    }
}

double TtvxpCrossRowCuts::Top(int ARow) const
{
    return FOldTops[size_t(ARow)] + FGrowth;
}

void TtvxpCrossRowCuts::SetHeight(int ARow, double AHeight)
{
    FGrowth += AHeight - FHeights[size_t(ARow)];
    FHeights[size_t(ARow)] = AHeight;
}

// --- cutting ---

bool TtvxpCrossRowCuts::FirstRowFits(double ARoom, double ALaterRoom)
{
    // Otherwise false when a later page would hold the row whole, or when there is no later room
    // (under 1) to continue in; else only the row's first part must fit.
    if (FHeights.empty() || FHeights[0] <= ARoom)
        return true;
    if (FHeights[0] <= ALaterRoom || ALaterRoom < 1)
        return false;
    Cells owned;
    return FirstPartMinimum(Flows(0, owned), ALaterRoom) <= ARoom;
}

int TtvxpCrossRowCuts::CutBeforeCaptions(int ARow, int AFirst) const
{
    // Moving the cut back to a header's first row may leave an enclosing header too small
    // a part in turn: look again until nothing moves.
    int row = ARow;
    // Each move restarts the scan at the new row; row only falls and stays above AFirst, so the
    // loop ends and the band keeps at least one row.
    for (bool moved = true; moved;) {
        moved = false;
        for (const int crossed : FCrossing[size_t(row)]) {
            const Span &span = FSpans[size_t(crossed)];
            if (span.First <= AFirst)
                continue;
            // For a span over rows 3 to 5 cut before row 5, above covers rows 3 and 4, and below
            // covers row 5.
            const double above = Top(row) - Top(span.First);
            const double below = Top(span.Last + 1) - Top(row);
            if (!ShowsWhole(*span.Memo, above, FBreakWords) || !ShowsWhole(*span.Memo, below, FBreakWords)) {
                row = span.First;
                moved = true;
                break;
            }
        }
    }
    return row;
}

std::vector<TtvxpRowCut> TtvxpCrossRowCuts::Cut(double ARoom, double AOffset, double ALaterRoom, double ALaterOffset)
{
    const int rows = int(FHeights.size());
    std::vector<TtvxpRowCut> cuts;
    TtvxpRowCut band{0, rows - 1, -1, -1, AOffset, 0, 1e12};
    double room = ARoom;
    // Ends the band before table position AAt, with row ALast (its part AToPart); the next
    // starts there with row ANext (its part AFromPart).
    auto cutAt = [&](int ALast, int AToPart, double AAt, int ANext, int AFromPart) {
        band.Last = ALast;
        band.ToPart = AToPart;
        band.Cut = AAt;
        cuts.push_back(band);
        band = {ANext, rows - 1, AFromPart, -1, ALaterOffset, AAt, 1e12};
        room = ALaterRoom;
    };
    for (int i = 0; i < rows;) {
        const double bottom = Top(i) + FHeights[size_t(i)] - band.Shift;
        if (bottom <= room) {
            ++i;
        } else if (FHeights[size_t(i)] > ALaterRoom && ALaterRoom >= 1) {
            // Taller than any page: the row continues over pages, from here when its first
            // part has room here.
            Cells owned;
            const std::vector<Flow> flows = Flows(i, owned);
            double at = Top(i);
            // What the band leaves for the first part: Shift 0, room 500 and a row at 420 leave
            // 80.
            double first = band.Shift + room - at;
            // A row that is the band's first begins here whatever is left; otherwise a remainder
            // below FirstPartMinimum moves the row to a fresh band of full later room.
            if (i > band.First && first < FirstPartMinimum(flows, ALaterRoom)) {
                cutAt(i - 1, -1, at, i, -1);
                first = room;
            }
            const std::vector<double> parts = PlanParts(flows, first, ALaterRoom, FHeights[size_t(i)]);
            SetHeight(i, std::accumulate(parts.begin(), parts.end(), 0.0));
            FParts[i] = parts;
            // Each part but the last ends a band inside the row with ToPart k, and the next band
            // starts with FromPart k+1 where part k ends.
            for (size_t k = 0; k + 1 < parts.size(); ++k) {
                at += parts[k];
                cutAt(i, int(k), at, i, int(k) + 1);
            }
            ++i;
        } else if (i > band.First) {
            const int row = CutBeforeCaptions(i, band.First);
            cutAt(row - 1, -1, Top(row), row, -1);
            i = row;
        } else {
            // The first row of a band has a page of its own.
            ++i;
        }
    }
    cuts.push_back(band);
    FTops = topsOf(FHeights);
    return cuts;
}

void TtvxpCrossRowCuts::PlaceHeaders() const
{
    if (FParts.empty())
        return;
    for (TrpxMemoView *m : FHeaders) {
        // Rows come from the memo's old place in FOldTops: a header over rows 1 and 2 whose row 1
        // grows from 30 to 230 goes from top 18, height 42 to top 18, height 242.
        const int first = RowAt(m->Top()), end = RowAt(m->Top() + m->Height());
        m->SetTop(FTops[size_t(first)]);
        m->SetHeight(FTops[size_t(end)] - FTops[size_t(first)]);
    }
}
