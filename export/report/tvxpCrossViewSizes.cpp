// The sizes of a printed cross-tab: column widths, row heights and header level
// sizes, by the size style of its settings.
#include "export/report/tvxpCrossView.h"

#include "slice/tvxHeaders.h"
#include "slice/tvxSlice.h"

namespace {

// These are the three styles that size by measuring text in the templates; CalcSizes marks what
// they measure with -1 and then measures it.
bool measuredStyle(TtvxpCrossAutoSizeStyle AStyle)
{
    return AStyle == ssAutoColWidth || AStyle == ssAutoColWidthRestrict || AStyle == ssAutoRowHeight;
}

// An out-of-range index, a negative one included, reads as 0 instead of failing, so a query before
// CalcSizes or past an array's end gives 0.
double at(const std::vector<double> &AArray, int AIndex)
{
    return AIndex >= 0 && size_t(AIndex) < AArray.size() ? AArray[size_t(AIndex)] : 0;
}

} // namespace

// --- defaults ---

double TtvxpCrossView::DefaultColWidthInternal() const
{
    // Under ssBySlice the slice's default is used when there is a slice; without one, or under any
    // other style, the paint settings' default applies.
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

// --- layout sizes ---

double TtvxpCrossView::LayoutColWidth(int ACol)
{
    // Any style other than ssDefault and ssBySlice, ssByMemoSize included, reads the computed
    // FCrossColWidth rounded to a whole value; an index outside it gives 0.
    switch (FPaintSizes->AutoSizeStyle()) {
    case ssDefault:
        return FPaintSizes->DefaultColWidth();
    case ssBySlice:
        return FSlice->XAxisContainer()->GetCellSize(ACol);
    default:
        return qRound(at(FCrossColWidth, ACol));
    }
}

double TtvxpCrossView::LayoutRowHeight(int ARow)
{
    switch (FPaintSizes->AutoSizeStyle()) {
    case ssDefault:
        return FPaintSizes->DefaultRowHeight();
    case ssBySlice:
        return FSlice->YAxisContainer()->GetCellSize(ARow);
    default:
        return qRound(at(FCrossRowHeight, ARow));
    }
}

double TtvxpCrossView::LayoutHeadLevelHeight(int ALevel)
{
    switch (FPaintSizes->AutoSizeStyle()) {
    case ssDefault:
        return FPaintSizes->DefaultRowHeight();
    case ssBySlice: {
        const TtvxAxisContainer *x = FSlice->XAxisContainer();
        const double size = x->GetLevelSize(GetIndexOfVisibleLevel(x, qint16(ALevel)));
        // The last level grows so that the row names above the row headers have room.
        if (ALevel == ColumnLevels() - 1) {
            const double withoutLast = ColumnHeaderHeightWOLast();
            // Example: names 20 and levels above 30 make withoutLast 50; with its own size 5 and
            // FMinYNamesHeight 40, 40 > 50 + 5 - 20 = 35, so the level gets trunc(20 + 40 - 50) =
            // 10, and the column levels then add up to exactly 40.
            if (FMinYNamesHeight > withoutLast + size - NamesHeight())
                return std::trunc(NamesHeight() + FMinYNamesHeight - withoutLast);
        }
        return size;
    }
    default:
        // Slot 0 of FCrossHeadColHeight is the names row, so column level ALevel is kept at ALevel
        // + 1.
        return qRound(at(FCrossHeadColHeight, ALevel + 1));
    }
}

double TtvxpCrossView::LayoutHeadLevelWidth(int ALevel)
{
    switch (FPaintSizes->AutoSizeStyle()) {
    case ssDefault:
        return FPaintSizes->DefaultColWidth();
    case ssBySlice: {
        const TtvxAxisContainer *y = FSlice->YAxisContainer();
        return y->GetLevelSize(GetIndexOfVisibleLevel(y, qint16(ALevel)));
    }
    default:
        return qRound(at(FCrossHeadRowWidth, ALevel));
    }
}

// ColumnKind is clamped into the template's columns and picks that memo of the first template row;
// an index past FCellMemos falls back to the default width.
double TtvxpCrossView::ByMemoColWidth(int ACol)
{
    const size_t i = size_t(std::clamp(ColumnKind(ACol), 0, TemplateColumns() - 1));
    return i < FCellMemos.size() ? FCellMemos[i]->Width() : DefaultColWidthInternal();
}

double TtvxpCrossView::ByMemoRowHeight(int ARow)
{
    // The memo that starts the row's line of the template matrix.
    const size_t i = FMeasurePlace < 0 ? 0 : size_t(std::clamp(RowKind(ARow), 0, TemplateRows() - 1) * TemplateColumns());
    // Example: RowKind 2 with 3 template columns picks memo 6; with FMeasurePlace negative, memo 0
    // serves every row.
    return i < FCellMemos.size() ? FCellMemos[i]->Height() : DefaultRowHeightInternal();
}

// Unlike LayoutColWidth, ssBySlice falls back to the default when there is no slice, and
// ssByMemoSize asks the memos; ssDefault and any other style give the paint settings' default.
double TtvxpCrossView::GetColWidth(int AIndex)
{
    switch (FPaintSizes->AutoSizeStyle()) {
    case ssBySlice:
        return FSlice ? FSlice->XAxisContainer()->GetCellSize(AIndex) : DefaultColWidthInternal();
    case ssAutoColWidth:
    case ssAutoColWidthRestrict:
    case ssAutoRowHeight:
        return qRound(at(FCrossColWidth, AIndex));
    case ssByMemoSize:
        return ByMemoColWidth(AIndex);
    default:
        return FPaintSizes->DefaultColWidth();
    }
}

// The same choice as GetColWidth, made for rows.
double TtvxpCrossView::GetRowHeight(int AIndex)
{
    switch (FPaintSizes->AutoSizeStyle()) {
    case ssBySlice:
        return FSlice ? FSlice->YAxisContainer()->GetCellSize(AIndex) : DefaultRowHeightInternal();
    case ssAutoColWidth:
    case ssAutoColWidthRestrict:
    case ssAutoRowHeight:
        return qRound(at(FCrossRowHeight, AIndex));
    case ssByMemoSize:
        return ByMemoRowHeight(AIndex);
    default:
        return FPaintSizes->DefaultRowHeight();
    }
}

double TtvxpCrossView::NamesHeight() const
{
    // The names row counts only when names and the column header are both shown.
    return FShowNames && FShowColumnHeader ? at(FCrossHeadColHeight, 0) : 0;
}

double TtvxpCrossView::ColumnHeaderHeight()
{
    if (!FShowColumnHeader)
        return 0;
    double h = NamesHeight();
    for (int i = 0; i < ColumnLevels(); ++i)
        h += LayoutHeadLevelHeight(i);
    // With no column levels, one default-height row still stands for the header.
    if (ColumnLevels() == 0)
        h += DefaultRowHeightInternal();
    return h;
}

double TtvxpCrossView::ColumnHeaderHeightWOLast()
{
    if (!FShowColumnHeader)
        return 0;
    double h = NamesHeight();
    // The levels above the last one; the last one asks for this, so it must not be asked again.
    const TtvxAxisContainer *x = FSlice->XAxisContainer();
    for (int i = 0; i + 1 < ColumnLevels(); ++i)
        h += FPaintSizes->AutoSizeStyle() == ssBySlice ? x->GetLevelSize(GetIndexOfVisibleLevel(x, qint16(i)))
                                                       : LayoutHeadLevelHeight(i);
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
    // FCalcMemo is one shared measuring memo; each measurement first copies a template's settings
    // and then sets the text, so it starts from that template.
    FCalcMemo->Assign(&ATemplate);
    FCalcMemo->SetText(AText);
}

// Measures the height with word wrap set to AWrap for this call only; the previous wrap setting is
// put back afterwards.
double TtvxpCrossView::MeasureNoWrap(bool AWrap)
{
    const bool wrap = FCalcMemo->WordWrap();
    FCalcMemo->SetWordWrap(AWrap);
    const double h = FCalcMemo->CalcHeight();
    FCalcMemo->SetWordWrap(wrap);
    return h;
}

// The argument is not used; the result is FCalcMemo's CalcWidth for the current text.
double TtvxpCrossView::MeasureWidth(double)
{
    return FCalcMemo->CalcWidth();
}

// Width and wrap are set only for the call and restored afterwards, so the result is the height of
// the text wrapped into AWidth.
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

// A header spanning several columns widens them only when it needs more than they have together,
// and then shares the shortfall equally, with unmeasured columns (-1) counted as 0; columns 30 and
// -1 given 50 have a sum of 30, each gains 10, and they become 40 and 10.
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

// Rows follow the same rule as SpreadColumnWidth, a single row just taking the larger value.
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

// A header without a template is skipped. The column-width styles measure the text unwrapped; the
// restricted one caps the width at MaxColWidth plus the layout widths of the other cells or levels
// the header spans and then measures the height wrapped to that width. Every other style wraps the
// text to the full width the header spans.
void TtvxpCrossView::MeasureHeader(const TtvxSliceDrawHeader &AHeader, bool AColumns)
{
    const TtvxpMemoView *tmpl = HeaderTemplate(AHeader, AColumns);
    if (!tmpl)
        return;
    TakeTemplate(*tmpl, AHeader.Text);
    const TtvxpCrossAutoSizeStyle style = FPaintSizes->AutoSizeStyle();
    const TtvxCellRect &tr = AHeader.TreeRect;
    double w = 0, h = 0;
    if (style == ssAutoColWidth || style == ssAutoColWidthRestrict) {
        h = MeasureNoWrap(false);
        w = MeasureWidth(h);
        if (style == ssAutoColWidthRestrict) {
            double limit = FPaintSizes->MaxColWidth();
            if (AColumns)
                for (int c = tr.Cell + 1; c < tr.Cell + tr.SizeCell; ++c)
                    limit += LayoutColWidth(c);
            else
                for (int l = tr.Level + 1; l < tr.Level + tr.SizeLevel; ++l)
                    limit += LayoutHeadLevelWidth(l);
            w = std::min(w, limit);
            h = MeasureWrapped(w);
        }
    } else {
        w = 0;
        if (AColumns)
            for (int c = tr.Cell; c < tr.Cell + tr.SizeCell; ++c)
                w += LayoutColWidth(c);
        else
            for (int l = tr.Level; l < tr.Level + tr.SizeLevel; ++l)
                w += LayoutHeadLevelWidth(l);
        h = MeasureWrapped(w);
    }
    // Under ssAutoRowHeight the widths stay as CalcSizes set them and only heights grow.
    const bool widths = style != ssAutoRowHeight;
    if (AColumns) {
        // A column header raises its level's slot (Level + 1, clamped into the array) and spreads
        // its width over the columns it spans, cut at the array's end; a row header raises its
        // level's width and spreads its height over its rows.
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

// Each cell with a template is measured with its text, and with the grid style's font when
// GetCellGridStyle gives one. Under ssAutoRowHeight the text wraps into the column's current
// width; otherwise the column widens to fit, the restricted style capping it at MaxColWidth and
// measuring the height again wrapped. Each row grows to its tallest cell.
void TtvxpCrossView::MeasureCells()
{
    const TtvxpCrossAutoSizeStyle style = FPaintSizes->AutoSizeStyle();
    TtvxMeasureCell cell;
    for (int c = 0; c < FSlice->ColCount(); ++c)
        for (int r = 0; r < FSlice->RowCount(); ++r) {
            const TtvxpMemoView *tmpl = CellTemplate(c, r);
            if (!tmpl)
                continue;
            FSlice->GetMeasureCell(c, r, cell);
            TakeTemplate(*tmpl, cell.StrValue);
            if (GetCellGridStyle(cell, *FCalcStyle))
                FCalcMemo->SetFont(*FCalcStyle->Font());
            double w = 0, h = 0;
            if (style == ssAutoRowHeight) {
                h = MeasureWrapped(FCrossColWidth[size_t(c)]);
            } else {
                w = MeasureWidth(0);
                h = MeasureNoWrap(false);
                if (style == ssAutoColWidthRestrict) {
                    w = std::min<double>(w, FPaintSizes->MaxColWidth());
                    h = MeasureWrapped(w);
                }
                FCrossColWidth[size_t(c)] = std::max(FCrossColWidth[size_t(c)], w);
            }
            FCrossRowHeight[size_t(r)] = std::max(FCrossRowHeight[size_t(r)], h);
        }
}

// The arrays are first sized from the slice's current counts, then filled with -1 wherever a style
// measures and with defaults elsewhere, so measuring can tell an unmeasured entry from a measured
// one.
void TtvxpCrossView::CalcSizes()
{
    const TtvxpCrossAutoSizeStyle style = FPaintSizes->AutoSizeStyle();
    const int cols = FSlice->ColCount(), rows = FSlice->RowCount();
    FCrossHeadColHeight.assign(size_t(ColumnLevels() + 1), 0);
    FCrossHeadRowWidth.assign(size_t(RowLevels()), 0);
    FCrossTraversRowBottom.assign(size_t(RowLevels() + 1), 0);
    FCrossColWidth.assign(size_t(cols), 0);
    FCrossRowHeight.assign(size_t(rows), 0);
    const double defW = DefaultColWidthInternal(), defH = DefaultRowHeightInternal();
    if (style == ssAutoColWidth || style == ssAutoColWidthRestrict) {
        for (auto *a : {&FCrossHeadColHeight, &FCrossHeadRowWidth, &FCrossColWidth, &FCrossRowHeight})
            std::fill(a->begin(), a->end(), -1.0);
    } else if (style == ssAutoRowHeight) {
        std::fill(FCrossHeadColHeight.begin(), FCrossHeadColHeight.end(), -1.0);
        std::fill(FCrossRowHeight.begin(), FCrossRowHeight.end(), -1.0);
        std::fill(FCrossHeadRowWidth.begin(), FCrossHeadRowWidth.end(), defW);
        std::fill(FCrossColWidth.begin(), FCrossColWidth.end(), defW);
    } else {
        std::fill(FCrossHeadColHeight.begin(), FCrossHeadColHeight.end(), defH);
        std::fill(FCrossRowHeight.begin(), FCrossRowHeight.end(), defH);
        std::fill(FCrossHeadRowWidth.begin(), FCrossHeadRowWidth.end(), defW);
        std::fill(FCrossColWidth.begin(), FCrossColWidth.end(), defW);
    }
    if (measuredStyle(style)) {
        TakeTemplate(*FCornerMemos[1], FCornerMemos[1]->Text());
        // The names row takes corner memo 1's text measured unwrapped, and is never lower than the
        // default height.
        FCrossHeadColHeight[0] = std::max({FCrossHeadColHeight[0], MeasureNoWrap(false), defH});
    }
    if (style == ssBySlice) {
        // FMinYNamesHeight becomes the tallest of the default height and each corner memo from
        // index 2 on, wrapped to the width of row level k - 2; LayoutHeadLevelHeight stretches the
        // last column level to it.
        FMinYNamesHeight = defH;
        for (size_t k = 2; k < FCornerMemos.size(); ++k) {
            TakeTemplate(*FCornerMemos[k], FCornerMemos[k]->Text());
            FMinYNamesHeight = std::max(FMinYNamesHeight, MeasureWrapped(LayoutHeadLevelWidth(int(k) - 2)));
        }
    }
    if (measuredStyle(style)) {
        const auto traverse = [&](TtvxAxisContainer *AAxis, bool AColumns) {
            // Traversal covers levels 0 to the last real level, always including level 0 even when
            // the axis reports none; the callback returns false for every header.
            const int last = std::max<int>(AAxis->RealLevelCount(), 1) - 1;
            TraverseAxis(AAxis, 0, qint16(last), 0, [&](const TtvxAxisContainer *, const TtvxSliceDrawHeader &h) {
                MeasureHeader(h, AColumns);
                return false;
            });
        };
        traverse(FSlice->XAxisContainer(), true);
        traverse(FSlice->YAxisContainer(), false);
        // Cells are measured only when FMeasurePlace is not negative, and after the headers, so
        // they see the widths the headers have already set.
        if (FMeasurePlace >= 0)
            MeasureCells();
        // Whatever nothing measured (no template) falls back to the defaults.
        for (double &v : FCrossColWidth)
            if (v < 0)
                v = defW;
        for (double &v : FCrossRowHeight)
            if (v < 0)
                v = defH;
        for (double &v : FCrossHeadColHeight)
            if (v < 0)
                v = defH;
        for (double &v : FCrossHeadRowWidth)
            if (v < 0)
                v = defW;
    }
    // ssByMemoSize copies sizes from the memos instead of measuring: columns and rows through
    // GetColWidth and GetRowHeight, and the names row from corner memo 1.
    if (style == ssByMemoSize) {
        for (int c = 0; c < cols; ++c)
            FCrossColWidth[size_t(c)] = GetColWidth(c);
        for (int r = 0; r < rows; ++r)
            FCrossRowHeight[size_t(r)] = GetRowHeight(r);
        FCrossHeadColHeight[0] = FCornerMemos[1]->Height();
        for (int i = 0; i < ColumnLevels(); ++i) {
            double h = defH;
            // On the column axis (FMeasurePlace 0), level FMeasureIndex takes the cell-header
            // memo's height and later levels read the column memos shifted down by one, so with
            // FMeasureIndex 1, level 2 reads FColumnMemos[1]; a level past the memo count keeps
            // defH.
            if (FMeasurePlace == 0 && i == FMeasureIndex)
                h = FCellHeaderMemos.empty() ? defH : FCellHeaderMemos[0]->Height();
            else if (const int m = FMeasurePlace == 0 && i > FMeasureIndex ? i - 1 : i; m < ColumnMemoCount())
                h = FColumnMemos[size_t(m)]->Height();
            FCrossHeadColHeight[size_t(i + 1)] = h;
        }
        for (int i = 0; i < RowLevels(); ++i) {
            double w = defW;
            // Row levels work the same way when FMeasurePlace is 1, using memo widths and defW.
            if (FMeasurePlace == 1 && i == FMeasureIndex)
                w = FCellHeaderMemos.empty() ? defW : FCellHeaderMemos[0]->Width();
            else if (const int m = FMeasurePlace == 1 && i > FMeasureIndex ? i - 1 : i; m < RowMemoCount())
                w = FRowMemos[size_t(m)]->Width();
            FCrossHeadRowWidth[size_t(i)] = w;
        }
    }
}
