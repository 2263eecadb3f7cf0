// The sizes of a printed cross-tab: column widths, row heights and header level
// sizes, by the size style of its settings. A figure keeps its line whole: its column is
// at least as wide as the figure. A text wraps where its column is narrower: at the
// restricted width of ssAutoColWidthRestrict, and in every style where it would be wider
// than the page; its row grows to the wrapped height. A caption wraps between its words,
// in every style: its header level or column is at least as wide as its longest word
// (unless the page is narrower), and its rows or header level as high as its lines. No
// column and no row header level is wider than the page, so every character of a cell
// prints on the paper.
#include "report/tvxpCrossView.h"

#include "slice/tvxHeaders.h"
#include "slice/tvxSlice.h"

#include "platform/report/Report.h"
#include "platform/report/ReportPage.h"

#include <QRegularExpression>

#include <cmath>
#include <numeric>

namespace {

bool measuredStyle(TtvxpCrossAutoSizeStyle AStyle)
{
    return AStyle == ssAutoColWidth || AStyle == ssAutoColWidthRestrict || AStyle == ssAutoRowHeight;
}

// The styles that measure the widths too, and may narrow a table to its page.
bool measuredWidthStyle(TtvxpCrossAutoSizeStyle AStyle)
{
    return AStyle == ssAutoColWidth || AStyle == ssAutoColWidthRestrict;
}

double at(const std::vector<double> &AArray, int AIndex)
{
    return AIndex >= 0 && size_t(AIndex) < AArray.size() ? AArray[size_t(AIndex)] : 0;
}

bool has(const std::vector<double> &AArray, int AIndex)
{
    return AIndex >= 0 && size_t(AIndex) < AArray.size();
}

// Narrowed to the page, the row headers keep at least this part of its width.
constexpr double kRowHeaderPageShare = 3;

// Raises each of ACount entries from AFirst so that together they hold at least AValue.
void spreadMinimum(std::vector<double> &AArray, int AFirst, int ACount, double AValue)
{
    for (int i = AFirst; i < AFirst + ACount; ++i)
        if (has(AArray, i))
            AArray[size_t(i)] = std::max(AArray[size_t(i)], std::ceil(AValue / ACount));
}

} // namespace

// --- defaults ---

double TtvxpCrossView::DefaultColWidthInternal() const
{
    if (FPaintSizes->AutoSizeStyle() == ssBySlice && FSlice)
        return FSlice->DefaultColWidth();
    return FPaintSizes->DefaultColWidth();
}

double TtvxpCrossView::DefaultRowHeightInternal() const
{
    if (FPaintSizes->AutoSizeStyle() == ssBySlice && FSlice)
        return FSlice->DefaultRowHeight();
    return FPaintSizes->DefaultRowHeight();
}

// --- sizes ---
// Once CalcSizes has run for a print, every size comes from its arrays; before, from the
// settings, the slice or the templates as the style says.

double TtvxpCrossView::ByMemoColWidth(int ACol)
{
    const size_t i = size_t(std::clamp(ColumnKind(ACol), 0, TemplateColumns() - 1));
    return i < FCellMemos.size() ? FCellMemos[i]->Width() : DefaultColWidthInternal();
}

double TtvxpCrossView::ByMemoRowHeight(int ARow)
{
    // The memo that starts the row's line of the template matrix.
    const size_t i = FMeasurePlace < 0 ? 0 : size_t(std::clamp(RowKind(ARow), 0, TemplateRows() - 1) * TemplateColumns());
    return i < FCellMemos.size() ? FCellMemos[i]->Height() : DefaultRowHeightInternal();
}

double TtvxpCrossView::GetColWidth(int AIndex)
{
    if (has(FCrossColWidth, AIndex))
        return qRound(FCrossColWidth[size_t(AIndex)]);
    switch (FPaintSizes->AutoSizeStyle()) {
    case ssBySlice:
        return FSlice ? FSlice->XAxisContainer()->GetCellSize(AIndex) : DefaultColWidthInternal();
    case ssByMemoSize:
        return ByMemoColWidth(AIndex);
    default:
        return DefaultColWidthInternal();
    }
}

double TtvxpCrossView::GetRowHeight(int AIndex)
{
    if (has(FCrossRowHeight, AIndex))
        return qRound(FCrossRowHeight[size_t(AIndex)]);
    switch (FPaintSizes->AutoSizeStyle()) {
    case ssBySlice:
        return FSlice ? FSlice->YAxisContainer()->GetCellSize(AIndex) : DefaultRowHeightInternal();
    case ssByMemoSize:
        return ByMemoRowHeight(AIndex);
    default:
        return DefaultRowHeightInternal();
    }
}

double TtvxpCrossView::LayoutHeadLevelHeight(int ALevel)
{
    if (has(FCrossHeadColHeight, ALevel + 1))
        return qRound(FCrossHeadColHeight[size_t(ALevel + 1)]);
    if (FPaintSizes->AutoSizeStyle() == ssBySlice) {
        const TtvxAxisContainer *x = FSlice->XAxisContainer();
        return x->GetLevelSize(GetIndexOfVisibleLevel(x, qint16(ALevel)));
    }
    return DefaultRowHeightInternal();
}

double TtvxpCrossView::LayoutHeadLevelWidth(int ALevel)
{
    if (has(FCrossHeadRowWidth, ALevel))
        return qRound(FCrossHeadRowWidth[size_t(ALevel)]);
    if (FPaintSizes->AutoSizeStyle() == ssBySlice) {
        const TtvxAxisContainer *y = FSlice->YAxisContainer();
        return y->GetLevelSize(GetIndexOfVisibleLevel(y, qint16(ALevel)));
    }
    return DefaultColWidthInternal();
}

double TtvxpCrossView::NamesHeight() const
{
    return FShowNames && FShowColumnHeader ? at(FCrossHeadColHeight, 0) : 0;
}

double TtvxpCrossView::ColumnHeaderHeight()
{
    if (!FShowColumnHeader)
        return 0;
    double h = NamesHeight();
    for (int i = 0; i < ColumnLevels(); ++i)
        h += LayoutHeadLevelHeight(i);
    if (ColumnLevels() == 0)
        h += DefaultRowHeightInternal();
    return h;
}

double TtvxpCrossView::ColumnHeaderHeightWOLast()
{
    if (!FShowColumnHeader)
        return 0;
    double h = NamesHeight();
    for (int i = 0; i + 1 < ColumnLevels(); ++i)
        h += LayoutHeadLevelHeight(i);
    return h;
}

double TtvxpCrossView::RowHeaderWidth()
{
    if (!FShowRowHeader || RowLevels() == 0)
        return 0;
    double w = 0;
    for (int i = 0; i < RowLevels(); ++i)
        w += LayoutHeadLevelWidth(i);
    return w;
}

// --- measuring ---

void TtvxpCrossView::TakeTemplate(const TtvxpMemoView &ATemplate, const QString &AText)
{
    FCalcMemo->Assign(&ATemplate);
    FCalcMemo->SetText(AText);
}

double TtvxpCrossView::MeasureNoWrap(bool AWrap)
{
    const bool wrap = FCalcMemo->WordWrap();
    FCalcMemo->SetWordWrap(AWrap);
    const double h = FCalcMemo->CalcHeight();
    FCalcMemo->SetWordWrap(wrap);
    return h;
}

double TtvxpCrossView::MeasureWidth(double)
{
    return FCalcMemo->CalcWidth();
}

double TtvxpCrossView::MeasureWrapped(double AWidth)
{
    const double width = FCalcMemo->Width();
    const bool wrap = FCalcMemo->WordWrap();
    FCalcMemo->SetWidth(AWidth);
    FCalcMemo->SetWordWrap(true);
    const double h = FCalcMemo->CalcHeight();
    FCalcMemo->SetWidth(width);
    FCalcMemo->SetWordWrap(wrap);
    return h;
}

double TtvxpCrossView::MeasureLongestWord()
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const double gaps = 2 * FCalcMemo->GapX() + 1;
    double widest = 0;
    for (const QString &word : FCalcMemo->Text().split(blanks, Qt::SkipEmptyParts))
        widest = std::max(widest, rpxTextSize(word, FCalcMemo->Font(), 0).width() + gaps);
    return widest;
}

void TtvxpCrossView::SpreadColumnWidth(int AFirst, int ACount, double AWidth)
{
    if (ACount <= 0)
        return;
    if (ACount == 1) {
        if (AWidth > FCrossColWidth[size_t(AFirst)])
            FCrossColWidth[size_t(AFirst)] = AWidth;
        return;
    }
    double sum = 0;
    for (int i = AFirst; i < AFirst + ACount; ++i)
        sum += std::max(0.0, FCrossColWidth[size_t(i)]);
    if (AWidth > sum)
        for (int i = AFirst; i < AFirst + ACount; ++i)
            FCrossColWidth[size_t(i)] = std::max(0.0, FCrossColWidth[size_t(i)]) + (AWidth - sum) / ACount;
}

void TtvxpCrossView::SpreadRowHeight(int AFirst, int ACount, double AHeight)
{
    if (ACount <= 0)
        return;
    if (ACount == 1) {
        if (AHeight > FCrossRowHeight[size_t(AFirst)])
            FCrossRowHeight[size_t(AFirst)] = AHeight;
        return;
    }
    double sum = 0;
    for (int i = AFirst; i < AFirst + ACount; ++i)
        sum += std::max(0.0, FCrossRowHeight[size_t(i)]);
    if (AHeight > sum)
        for (int i = AFirst; i < AFirst + ACount; ++i)
            FCrossRowHeight[size_t(i)] = std::max(0.0, FCrossRowHeight[size_t(i)]) + (AHeight - sum) / ACount;
}

double TtvxpCrossView::HeaderSpanWidth(const TtvxCellRect &ARect, bool AColumns)
{
    double w = 0;
    if (AColumns)
        for (int c = ARect.Cell; c < ARect.Cell + ARect.SizeCell; ++c)
            w += GetColWidth(c);
    else
        for (int l = ARect.Level; l < ARect.Level + ARect.SizeLevel; ++l)
            w += LayoutHeadLevelWidth(l);
    return w;
}

void TtvxpCrossView::MeasureHeader(const TtvxSliceDrawHeader &AHeader, bool AColumns)
{
    const TtvxpMemoView *tmpl = HeaderTemplate(AHeader, AColumns);
    if (!tmpl)
        return;
    TakeTemplate(*tmpl, AHeader.Text);
    const TtvxpCrossAutoSizeStyle style = FPaintSizes->AutoSizeStyle();
    const TtvxCellRect &tr = AHeader.TreeRect;
    double w = 0, h = 0;
    if (measuredWidthStyle(style)) {
        double limit = -1;
        if (style == ssAutoColWidthRestrict) {
            limit = FPaintSizes->MaxColWidth();
            if (AColumns)
                for (int c = tr.Cell + 1; c < tr.Cell + tr.SizeCell; ++c)
                    limit += GetColWidth(c);
            else
                for (int l = tr.Level + 1; l < tr.Level + tr.SizeLevel; ++l)
                    limit += LayoutHeadLevelWidth(l);
        }
        // A caption wraps between words while its longest word fits the limit: its column
        // never gets narrower than that word. A word beyond the limit breaks inside.
        const double word = limit < 0 ? MeasureLongestWord() : std::min(MeasureLongestWord(), limit);
        if (AColumns)
            spreadMinimum(FMinColWidth, tr.Cell, tr.SizeCell, word);
        else
            spreadMinimum(FMinHeadRowWidth, tr.Level, std::max<int>(tr.SizeLevel, 1), word);
        h = MeasureNoWrap(false);
        w = MeasureWidth(h);
        if (limit >= 0) {
            w = std::min(w, limit);
            h = MeasureWrapped(w);
        }
    } else {
        w = HeaderSpanWidth(tr, AColumns);
        h = MeasureWrapped(w);
    }
    const bool widths = style != ssAutoRowHeight;
    if (AColumns) {
        double &levelHeight = FCrossHeadColHeight[size_t(std::clamp<int>(tr.Level + 1, 0, int(FCrossHeadColHeight.size()) - 1))];
        levelHeight = std::max(levelHeight, h);
        if (widths)
            SpreadColumnWidth(tr.Cell, std::min<int>(tr.SizeCell, int(FCrossColWidth.size()) - tr.Cell), w);
    } else {
        if (widths && tr.Level < int(FCrossHeadRowWidth.size()))
            FCrossHeadRowWidth[size_t(tr.Level)] = std::max(FCrossHeadRowWidth[size_t(tr.Level)], w);
        SpreadRowHeight(tr.Cell, std::min<int>(tr.SizeCell, int(FCrossRowHeight.size()) - tr.Cell), h);
    }
}

void TtvxpCrossView::MeasureHeaderHeight(const TtvxSliceDrawHeader &AHeader, bool AColumns)
{
    const TtvxpMemoView *tmpl = HeaderTemplate(AHeader, AColumns);
    if (!tmpl)
        return;
    TakeTemplate(*tmpl, AHeader.Text);
    const TtvxCellRect &tr = AHeader.TreeRect;
    const double width = HeaderSpanWidth(tr, AColumns);
    double &levelHeight = FCrossHeadColHeight[size_t(std::clamp<int>(tr.Level + 1, 0, int(FCrossHeadColHeight.size()) - 1))];
    const int rows = std::min<int>(tr.SizeCell, int(FCrossRowHeight.size()) - tr.Cell);
    if (!measuredStyle(FPaintSizes->AutoSizeStyle())) {
        // Sizes not measured from the texts stay where the caption shows whole in them.
        double room = levelHeight;
        if (!AColumns)
            room = std::accumulate(FCrossRowHeight.begin() + tr.Cell, FCrossRowHeight.begin() + tr.Cell + rows, 0.0);
        FCalcMemo->SetWidth(width);
        FCalcMemo->SetWordWrap(true);
        if (FCalcMemo->ShowsWhole(AHeader.Text, room))
            return;
    }
    const double h = MeasureWrapped(width);
    if (AColumns)
        levelHeight = std::max(levelHeight, h);
    else
        SpreadRowHeight(tr.Cell, rows, h);
}

void TtvxpCrossView::TraverseHeaders(void (TtvxpCrossView::*AMeasure)(const TtvxSliceDrawHeader &, bool))
{
    const auto traverse = [&](TtvxAxisContainer *AAxis, bool AColumns) {
        const int last = std::max<int>(AAxis->RealLevelCount(), 1) - 1;
        TraverseAxis(AAxis, 0, qint16(last), 0, [&](const TtvxAxisContainer *, const TtvxSliceDrawHeader &h) {
            (this->*AMeasure)(h, AColumns);
            return false;
        });
    };
    traverse(FSlice->XAxisContainer(), true);
    traverse(FSlice->YAxisContainer(), false);
}

void TtvxpCrossView::MeasureCells()
{
    // A figure stays on one line, in every style: its column is at least as wide as the
    // figure. A text does too, except under ssAutoColWidthRestrict, where a text wider than
    // MaxColWidth wraps at that width and its row grows to the wrapped height. The measured
    // styles make every row at least one line high as well.
    const TtvxpCrossAutoSizeStyle style = FPaintSizes->AutoSizeStyle();
    const bool heights = measuredStyle(style);
    const double limit = style == ssAutoColWidthRestrict ? FPaintSizes->MaxColWidth() : -1;
    const TtvxpMemoView *taken = nullptr;
    TtvxMeasureCell cell;
    for (int c = 0; c < FSlice->ColCount(); ++c)
        for (int r = 0; r < FSlice->RowCount(); ++r) {
            const TtvxpMemoView *tmpl = CellTemplate(c, r);
            if (!tmpl)
                continue;
            FSlice->GetMeasureCell(c, r, cell);
            // Cells of one kind share their template: it is taken once.
            if (tmpl != taken)
                TakeTemplate(*tmpl, cell.StrValue);
            else
                FCalcMemo->SetText(cell.StrValue);
            taken = tmpl;
            if (GetCellGridStyle(cell, *FCalcStyle))
                FCalcMemo->SetFont(*FCalcStyle->Font());
            const double room = CellExtrasWidth(cell);
            double w = MeasureWidth(0) + room;
            if (limit >= 0 && w > limit && !cell.Value.IsNumeric()) {
                w = std::max(limit, room + 1);
                FCrossRowHeight[size_t(r)] = std::max(FCrossRowHeight[size_t(r)], MeasureWrapped(w - room));
            }
            FCrossColWidth[size_t(c)] = std::max(FCrossColWidth[size_t(c)], w);
            FMinColWidth[size_t(c)] = std::max(FMinColWidth[size_t(c)], w);
            if (heights)
                FCrossRowHeight[size_t(r)] = std::max(FCrossRowHeight[size_t(r)], MeasureNoWrap(false));
        }
}

void TtvxpCrossView::MeasureCellHeights(const std::vector<bool> &AColumns)
{
    TtvxMeasureCell cell;
    for (int c = 0; c < FSlice->ColCount() && size_t(c) < AColumns.size(); ++c) {
        if (!AColumns[size_t(c)])
            continue;
        for (int r = 0; r < FSlice->RowCount(); ++r) {
            const TtvxpMemoView *tmpl = CellTemplate(c, r);
            if (!tmpl)
                continue;
            FSlice->GetMeasureCell(c, r, cell);
            TakeTemplate(*tmpl, cell.StrValue);
            if (GetCellGridStyle(cell, *FCalcStyle))
                FCalcMemo->SetFont(*FCalcStyle->Font());
            const double w = std::max(1.0, FCrossColWidth[size_t(c)] - CellExtrasWidth(cell));
            FCrossRowHeight[size_t(r)] = std::max(FCrossRowHeight[size_t(r)], MeasureWrapped(w));
        }
    }
}

// --- the steps of CalcSizes ---

void TtvxpCrossView::StartSizes()
{
    const TtvxpCrossAutoSizeStyle style = FPaintSizes->AutoSizeStyle();
    const int cols = FSlice->ColCount(), rows = FSlice->RowCount();
    FCrossHeadColHeight.assign(size_t(ColumnLevels() + 1), 0);
    FCrossHeadRowWidth.assign(size_t(RowLevels()), 0);
    FCrossColWidth.assign(size_t(cols), 0);
    FCrossRowHeight.assign(size_t(rows), 0);
    FMinColWidth.assign(size_t(cols), 0);
    FMinHeadRowWidth.assign(size_t(RowLevels()), 0);
    const double defW = DefaultColWidthInternal(), defH = DefaultRowHeightInternal();
    if (style == ssAutoColWidth || style == ssAutoColWidthRestrict) {
        for (auto *a : {&FCrossHeadColHeight, &FCrossHeadRowWidth, &FCrossColWidth, &FCrossRowHeight})
            std::fill(a->begin(), a->end(), -1.0);
    } else if (style == ssAutoRowHeight) {
        std::fill(FCrossHeadColHeight.begin(), FCrossHeadColHeight.end(), -1.0);
        std::fill(FCrossRowHeight.begin(), FCrossRowHeight.end(), -1.0);
        std::fill(FCrossHeadRowWidth.begin(), FCrossHeadRowWidth.end(), defW);
        std::fill(FCrossColWidth.begin(), FCrossColWidth.end(), defW);
    } else if (style == ssBySlice) {
        // The grid's own sizes, as its user left them.
        const TtvxAxisContainer *x = FSlice->XAxisContainer();
        const TtvxAxisContainer *y = FSlice->YAxisContainer();
        FCrossHeadColHeight[0] = defH;
        for (int i = 0; i < ColumnLevels(); ++i)
            FCrossHeadColHeight[size_t(i + 1)] = x->GetLevelSize(GetIndexOfVisibleLevel(x, qint16(i)));
        for (int i = 0; i < RowLevels(); ++i)
            FCrossHeadRowWidth[size_t(i)] = y->GetLevelSize(GetIndexOfVisibleLevel(y, qint16(i)));
        for (int c = 0; c < cols; ++c)
            FCrossColWidth[size_t(c)] = x->GetCellSize(c);
        for (int r = 0; r < rows; ++r)
            FCrossRowHeight[size_t(r)] = y->GetCellSize(r);
    } else {
        std::fill(FCrossHeadColHeight.begin(), FCrossHeadColHeight.end(), defH);
        std::fill(FCrossRowHeight.begin(), FCrossRowHeight.end(), defH);
        std::fill(FCrossHeadRowWidth.begin(), FCrossHeadRowWidth.end(), defW);
        std::fill(FCrossColWidth.begin(), FCrossColWidth.end(), defW);
    }
}

void TtvxpCrossView::TakeMemoSizes()
{
    const double defW = DefaultColWidthInternal(), defH = DefaultRowHeightInternal();
    for (int c = 0; c < FSlice->ColCount(); ++c)
        FCrossColWidth[size_t(c)] = ByMemoColWidth(c);
    for (int r = 0; r < FSlice->RowCount(); ++r)
        FCrossRowHeight[size_t(r)] = ByMemoRowHeight(r);
    FCrossHeadColHeight[0] = FCornerMemos[1]->Height();
    for (int i = 0; i < ColumnLevels(); ++i) {
        double h = defH;
        if (FMeasurePlace == 0 && i == FMeasureIndex)
            h = FCellHeaderMemos.empty() ? defH : FCellHeaderMemos[0]->Height();
        else if (const int m = FMeasurePlace == 0 && i > FMeasureIndex ? i - 1 : i; m < ColumnMemoCount())
            h = FColumnMemos[size_t(m)]->Height();
        FCrossHeadColHeight[size_t(i + 1)] = h;
    }
    for (int i = 0; i < RowLevels(); ++i) {
        double w = defW;
        if (FMeasurePlace == 1 && i == FMeasureIndex)
            w = FCellHeaderMemos.empty() ? defW : FCellHeaderMemos[0]->Width();
        else if (const int m = FMeasurePlace == 1 && i > FMeasureIndex ? i - 1 : i; m < RowMemoCount())
            w = FRowMemos[size_t(m)]->Width();
        FCrossHeadRowWidth[size_t(i)] = w;
    }
}

void TtvxpCrossView::FillUnmeasured()
{
    // Whatever nothing measured (no template) falls back to the defaults.
    const double defW = DefaultColWidthInternal(), defH = DefaultRowHeightInternal();
    for (auto *a : {&FCrossColWidth, &FCrossHeadRowWidth})
        for (double &v : *a)
            if (v < 0)
                v = defW;
    for (auto *a : {&FCrossRowHeight, &FCrossHeadColHeight})
        for (double &v : *a)
            if (v < 0)
                v = defH;
    if (!measuredWidthStyle(FPaintSizes->AutoSizeStyle()))
        return;
    // The row names take the words of their captions too.
    for (size_t k = 2; k < FCornerMemos.size() && k - 2 < FCrossHeadRowWidth.size(); ++k) {
        TakeTemplate(*FCornerMemos[k], FCornerMemos[k]->Text());
        const double word = MeasureLongestWord();
        FCrossHeadRowWidth[k - 2] = std::max(FCrossHeadRowWidth[k - 2], word);
        FMinHeadRowWidth[k - 2] = std::max(FMinHeadRowWidth[k - 2], word);
    }
    // The column names stand over all the columns, which together hold their longest word.
    const int cols = int(FCrossColWidth.size());
    if (FCornerMemos.size() > 1 && cols > 0 && !FCornerMemos[1]->Text().isEmpty()) {
        TakeTemplate(*FCornerMemos[1], FCornerMemos[1]->Text());
        const double word = MeasureLongestWord();
        SpreadColumnWidth(0, cols, word);
        spreadMinimum(FMinColWidth, 0, cols, word);
    }
}

void TtvxpCrossView::HoldWord(const TtvxSliceDrawHeader &AHeader, bool AColumns)
{
    const TtvxpMemoView *tmpl = HeaderTemplate(AHeader, AColumns);
    if (!tmpl || AHeader.Text.isEmpty())
        return;
    TakeTemplate(*tmpl, AHeader.Text);
    const double word = MeasureLongestWord();
    const TtvxCellRect &tr = AHeader.TreeRect;
    if (AColumns) {
        const int count = std::min<int>(tr.SizeCell, int(FCrossColWidth.size()) - tr.Cell);
        SpreadColumnWidth(tr.Cell, count, word);
        spreadMinimum(FMinColWidth, tr.Cell, count, word);
    } else {
        const int count = std::min<int>(std::max<int>(tr.SizeLevel, 1), int(FCrossHeadRowWidth.size()) - tr.Level);
        spreadMinimum(FCrossHeadRowWidth, tr.Level, count, word);
        spreadMinimum(FMinHeadRowWidth, tr.Level, count, word);
    }
}

void TtvxpCrossView::HoldLongestWords()
{
    TraverseHeaders(&TtvxpCrossView::HoldWord);
    for (size_t k = 2; k < FCornerMemos.size() && k - 2 < FCrossHeadRowWidth.size(); ++k) {
        TakeTemplate(*FCornerMemos[k], FCornerMemos[k]->Text());
        const double word = MeasureLongestWord();
        spreadMinimum(FCrossHeadRowWidth, int(k) - 2, 1, word);
        spreadMinimum(FMinHeadRowWidth, int(k) - 2, 1, word);
    }
}

bool TtvxpCrossView::CaptionsBreakInWords()
{
    bool broken = false;
    const auto traverse = [&](TtvxAxisContainer *AAxis, bool AColumns) {
        const int last = std::max<int>(AAxis->RealLevelCount(), 1) - 1;
        TraverseAxis(AAxis, 0, qint16(last), 0, [&](const TtvxAxisContainer *, const TtvxSliceDrawHeader &h) {
            const TtvxpMemoView *tmpl = HeaderTemplate(h, AColumns);
            if (tmpl && !h.Text.isEmpty()) {
                TakeTemplate(*tmpl, h.Text);
                broken = MeasureLongestWord() > HeaderSpanWidth(h.TreeRect, AColumns) + 0.5;
            }
            return broken;
        });
    };
    traverse(FSlice->XAxisContainer(), true);
    if (!broken)
        traverse(FSlice->YAxisContainer(), false);
    for (size_t k = 2; !broken && k < FCornerMemos.size() && int(k) - 2 < RowLevels(); ++k) {
        TakeTemplate(*FCornerMemos[k], FCornerMemos[k]->Text());
        broken = MeasureLongestWord() > LayoutHeadLevelWidth(int(k) - 2) + 0.5;
    }
    return broken;
}

bool TtvxpCrossView::BoundRowHeader()
{
    TrpxReport *report = Report();
    TrpxEngine *engine = report ? &report->Engine() : nullptr;
    if (!engine || !engine->Page() || engine->Page()->EndlessWidth() || !FShowRowHeader || RowLevels() == 0)
        return false;
    // The row headers give up width only when the table is wider than its page, and only
    // as much as the values beside them need, though never below a third of the page.
    const double page = std::floor(engine->PageWidth() - FPrintLeft);
    double total = 0, values = 0, least = 0;
    for (size_t i = 0; i < FCrossHeadRowWidth.size(); ++i) {
        total += FCrossHeadRowWidth[i];
        least += std::min(FMinHeadRowWidth[i], FCrossHeadRowWidth[i]);
    }
    for (double w : FCrossColWidth)
        values += w;
    const double room = std::max(page - values, std::floor(page / kRowHeaderPageShare));
    if (total + values <= page || total <= room || least >= total)
        return false;
    // Every level gives up the same share of what it holds beyond its longest word, and
    // none goes below that word: one wider than the page is left to BoundToPage.
    const double share = std::max(0.0, room - least) / (total - least);
    for (size_t i = 0; i < FCrossHeadRowWidth.size(); ++i) {
        double &w = FCrossHeadRowWidth[i];
        const double word = std::min(FMinHeadRowWidth[i], w);
        w = word + std::floor((w - word) * share);
    }
    return true;
}

bool TtvxpCrossView::BoundToPage()
{
    TrpxReport *report = Report();
    TrpxEngine *engine = report ? &report->Engine() : nullptr;
    if (!engine || !engine->Page() || engine->Page()->EndlessWidth())
        return false;
    const double page = std::floor(engine->PageWidth() - FPrintLeft);
    if (page < 3)
        return false;
    bool bounded = false;
    // Row header levels wider together than the page (hand-made template sizes) give up
    // their widths in proportion, leaving a third of the page to the values. Narrower, they
    // still leave the widest column room beside them, up to a third of the page: a header
    // and one column always share a page, the header's captions breaking inside their words
    // where they must, and no column is pushed off the paper.
    if (FShowRowHeader && RowLevels() > 0) {
        double total = 0, widest = 0;
        for (double w : FCrossHeadRowWidth)
            total += std::max(0.0, w);
        for (double w : FCrossColWidth)
            widest = std::max(widest, w);
        const double room = total > page ? std::floor(page * 2 / 3) : std::floor(page - std::min(widest, page / 3));
        if (total > room) {
            for (size_t i = 0; i < FCrossHeadRowWidth.size(); ++i) {
                FCrossHeadRowWidth[i] = std::max(1.0, std::floor(FCrossHeadRowWidth[i] * room / total));
                FMinHeadRowWidth[i] = std::min(FMinHeadRowWidth[i], FCrossHeadRowWidth[i]);
            }
            bounded = true;
        }
    }
    // A column fits beside the row headers on any page; its texts wrap inside it.
    const double cap = std::max(page - RowHeaderWidth(), std::floor(page / 3));
    std::vector<bool> narrowed(FCrossColWidth.size(), false);
    for (size_t c = 0; c < FCrossColWidth.size(); ++c) {
        FMinColWidth[c] = std::min(FMinColWidth[c], cap);
        if (FCrossColWidth[c] > cap) {
            FCrossColWidth[c] = cap;
            narrowed[c] = true;
            bounded = true;
        }
    }
    if (FMeasurePlace >= 0 && std::find(narrowed.begin(), narrowed.end(), true) != narrowed.end())
        MeasureCellHeights(narrowed);
    return bounded;
}

bool TtvxpCrossView::FitColumnsToPage()
{
    TrpxReport *report = Report();
    TrpxEngine *engine = report ? &report->Engine() : nullptr;
    if (!engine || !engine->Page() || engine->Page()->EndlessWidth())
        return false;
    // The widths on the first page: the row header levels, then the columns.
    std::vector<double *> widths;
    std::vector<double> minima;
    if (FShowRowHeader && RowLevels() > 0)
        for (size_t i = 0; i < FCrossHeadRowWidth.size(); ++i) {
            widths.push_back(&FCrossHeadRowWidth[i]);
            minima.push_back(FMinHeadRowWidth[i]);
        }
    for (size_t c = 0; c < FCrossColWidth.size(); ++c) {
        widths.push_back(&FCrossColWidth[c]);
        minima.push_back(FMinColWidth[c]);
    }
    double total = 0, need = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        *widths[i] = std::ceil(*widths[i]);
        minima[i] = std::min(std::ceil(minima[i]), *widths[i]);
        total += *widths[i];
        need += minima[i];
    }
    const double room = std::floor(engine->PageWidth() - FPrintLeft);
    if (total <= room || need > room)
        return false;
    // Every width gives up the same share of what it holds beyond its minimum.
    const double share = (room - need) / (total - need);
    for (size_t i = 0; i < widths.size(); ++i)
        *widths[i] = minima[i] + std::floor((*widths[i] - minima[i]) * share);
    return true;
}

void TtvxpCrossView::FitNames()
{
    const TtvxpCrossAutoSizeStyle style = FPaintSizes->AutoSizeStyle();
    // The row names stand beside the column header levels: the last level grows to hold them.
    if (style == ssBySlice || measuredStyle(style)) {
        FMinYNamesHeight = DefaultRowHeightInternal();
        for (size_t k = 2; k < FCornerMemos.size(); ++k) {
            TakeTemplate(*FCornerMemos[k], FCornerMemos[k]->Text());
            FMinYNamesHeight = std::max(FMinYNamesHeight, MeasureWrapped(LayoutHeadLevelWidth(int(k) - 2)));
        }
        const int last = ColumnLevels() - 1;
        if (last >= 0) {
            double above = 0;
            for (int i = 0; i < last; ++i)
                above += LayoutHeadLevelHeight(i);
            if (FMinYNamesHeight > above + LayoutHeadLevelHeight(last))
                FCrossHeadColHeight[size_t(last + 1)] = std::trunc(FMinYNamesHeight - above);
        }
    }
    // The column names are printed over each column band: when they wrap in the narrowest
    // one, the names row grows to hold every line.
    if (FCornerMemos.size() < 2 || FCornerMemos[1]->Text().isEmpty() || FCrossHeadColHeight.empty())
        return;
    TakeTemplate(*FCornerMemos[1], FCornerMemos[1]->Text());
    const double wrapped = MeasureWrapped(NarrowestColumnBand());
    if (wrapped > MeasureNoWrap(false))
        FCrossHeadColHeight[0] = std::max(FCrossHeadColHeight[0], wrapped);
}

double TtvxpCrossView::NarrowestColumnBand()
{
    std::vector<TtvxpColumnCut> cuts;
    if (TrpxReport *report = Report(); report && report->Engine().Page())
        cuts = ColumnCuts();
    else
        cuts.push_back({0, FSlice->ColCount() - 1});
    double narrowest = -1;
    for (const TtvxpColumnCut &cut : cuts) {
        double w = 0;
        for (int c = cut.First; c <= cut.Last; ++c)
            w += GetColWidth(c);
        narrowest = narrowest < 0 ? w : std::min(narrowest, w);
    }
    return narrowest > 0 ? narrowest : DefaultColWidthInternal();
}

void TtvxpCrossView::CalcSizes()
{
    const TtvxpCrossAutoSizeStyle style = FPaintSizes->AutoSizeStyle();
    StartSizes();
    if (measuredStyle(style)) {
        TakeTemplate(*FCornerMemos[1], FCornerMemos[1]->Text());
        FCrossHeadColHeight[0] = std::max({FCrossHeadColHeight[0], MeasureNoWrap(false), DefaultRowHeightInternal()});
        TraverseHeaders(&TtvxpCrossView::MeasureHeader);
    }
    if (style == ssByMemoSize)
        TakeMemoSizes();
    if (FMeasurePlace >= 0)
        MeasureCells();
    if (measuredStyle(style))
        FillUnmeasured();
    else
        HoldLongestWords();
    // Narrower row headers and columns wrap their captions into more lines.
    const bool boundRows = style != ssByMemoSize && BoundRowHeader();
    const bool bounded = BoundToPage();
    const bool fitColumns = measuredWidthStyle(style) && FitColumnsToPage();
    FBreakLongWords = measuredStyle(style) || boundRows || bounded;
    // The rows and column header levels hold every line of their captions, in every style:
    // where the sizes were not measured from the texts, they grow to them here.
    if (!measuredStyle(style) || boundRows || bounded || fitColumns)
        TraverseHeaders(&TtvxpCrossView::MeasureHeaderHeight);
    CollectColumnSpans();
    FitNames();
}
