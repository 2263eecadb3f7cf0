// The plain text of a range of the grid: column header lines, then one line
// per row with its row headers and the cell texts, tab-separated. The headers
// come from the header traversal, so they are the ones the grid draws; built as
// Unicode text, so every character of a caption survives.
#include "slice/tvxSlice.h"

#include <QStringList>

namespace {

// How many header lines (column axis) or columns (row axis) the text gives an axis: one per
// level shown, or in the tree layout one for the members and one for the measures.
int HeaderDepth(const TtvxAxisContainer *AAxis)
{
    if (AAxis->AxisType() != at_Tree)
        return AAxis->VisibleLevelCount();
    return (AAxis->LevelCount() > 0 ? 1 : 0) + (AAxis->MeasuresLevel() >= 0 ? 1 : 0);
}

// The header captions over the visible cells AStartCell .. AStopCell of an axis: one list per
// header line, one caption per cell. A merged header's caption stands in the first place it
// covers, or with AClone in every place.
std::vector<QStringList> AxisHeaderCaptions(const TtvxAxisContainer *AAxis, int AStartCell, int AStopCell, bool AClone)
{
    const int depth = HeaderDepth(AAxis);
    const int width = AStopCell - AStartCell + 1;
    std::vector<QStringList> lines(size_t(std::max(depth, 0)), QStringList(std::max(width, 0)));
    if (depth == 0 || width <= 0)
        return lines;
    const bool tree = AAxis->AxisType() == at_Tree;
    AAxis->TraverseAxis(
        0, qint16(AAxis->VisibleLevelCount() - 1),
        [&](const TtvxAxisContainer *, const TtvxSliceDrawHeader &h) {
            const int first = h.TreeRect.Cell - AStartCell;
            // The walk reports a parent after its children: every header that starts in the range
            // has come once a top-level one starts beyond it.
            if (first >= width)
                return tree || h.TreeRect.Level == 0;
            int line = h.TreeRect.Level, lineCount = h.TreeRect.SizeLevel;
            if (tree) {
                line = h.CellProperties.Contains(pca_TreeMeasureCell) ? depth - 1 : 0;
                lineCount = 1;
            }
            const int last = std::min(first + h.TreeRect.SizeCell, width) - 1;
            for (int l = line; l < std::min(line + lineCount, depth); ++l)
                for (int c = first; c <= last; ++c)
                    if (AClone || (l == line && c == first))
                        lines[size_t(l)][c] = h.Text;
            return false;
        },
        AStartCell);
    return lines;
}

} // namespace

QString TtvxSlice::GetAsPlainText(int AStartRow, int AStopRow, int AStartCol, int AStopCol, bool ACloneHeaders) const
{
    AStartCol = std::max(AStartCol, 0);
    AStartRow = std::max(AStartRow, 0);
    AStopCol = std::min(AStopCol, ColCount() - 1);
    AStopRow = std::min(AStopRow, RowCount() - 1);
    const std::vector<QStringList> colHeaders =
        AxisHeaderCaptions(FXAxisContainer.get(), AStartCol, AStopCol, ACloneHeaders);
    const std::vector<QStringList> rowHeaders =
        AxisHeaderCaptions(FYAxisContainer.get(), AStartRow, AStopRow, ACloneHeaders);
    const QString corner(qsizetype(rowHeaders.size()), QLatin1Char('\t'));

    QString text;
    for (const QStringList &line : colHeaders)
        text += corner + line.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    const QStringList data = FMeasuresContainer->GetAsPlainText(AStartRow, AStopRow, AStartCol, AStopCol)
                           .split(QStringLiteral("\r\n"));
    for (int r = 0; r <= AStopRow - AStartRow; ++r) {
        QStringList pieces;
        for (const QStringList &level : rowHeaders)
            pieces.append(level[r]);
        pieces.append(data.value(r));
        text += pieces.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return text;
}
