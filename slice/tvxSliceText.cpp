// The plain text of a range of the grid: column header lines, then one line
// per row with its row headers and the cell texts, tab-separated. Built as
// Unicode text, so every character of a caption survives.
#include "slice/tvxSlice.h"

#include "slice/tvxAxisPaths.h"

#include <QStringList>

namespace {

// The header captions of one visible cell, one per header level from the top.
struct HeaderColumn {
    QStringList Parts; // the caption path: parent members, then the cell's own caption
};

HeaderColumn HeaderOf(const TtvxAxisContainer *AAxis, int AVisIndex)
{
    const QString path = AxisCellPath(AAxis, AVisIndex);
    return {path.isEmpty() ? QStringList() : path.split(QStringLiteral(" | "))};
}

// The caption of visible cell AVis on header level ALevel, or empty where a merged header goes on
// and the caption is not repeated. APrev is the cell before it in the range (nullptr for the first).
QString HeaderText(const HeaderColumn &ACell, const HeaderColumn *APrev, int ALevel, bool AClone)
{
    const int n = int(ACell.Parts.size());
    if (n == 0)
        return {};
    if (ALevel >= n) // the cell's own header reaches down to the innermost level
        return AClone ? ACell.Parts.last() : QString();
    if (ALevel < n - 1 && APrev && ALevel < int(APrev->Parts.size()) - 1) {
        bool same = true;
        for (int k = 0; k <= ALevel && same; ++k)
            same = APrev->Parts[k] == ACell.Parts[k];
        if (same) // the same parent header as the cell before: one merged header
            return AClone ? ACell.Parts[ALevel] : QString();
    }
    return ACell.Parts[ALevel];
}

} // namespace

QString TtvxSlice::GetAsPlainText(int AStartRow, int AStopRow, int AStartCol, int AStopCol, bool ACloneHeaders) const
{
    const TtvxAxisContainer *x = FXAxisContainer.get(), *y = FYAxisContainer.get();
    AStartCol = std::max(AStartCol, 0);
    AStartRow = std::max(AStartRow, 0);
    AStopCol = std::min(AStopCol, ColCount() - 1);
    AStopRow = std::min(AStopRow, RowCount() - 1);
    const int xLevels = x->VisibleLevelCount(), yLevels = y->VisibleLevelCount();

    std::vector<HeaderColumn> cols, rows;
    for (int c = AStartCol; c <= AStopCol; ++c)
        cols.push_back(HeaderOf(x, c));
    for (int r = AStartRow; r <= AStopRow; ++r)
        rows.push_back(HeaderOf(y, r));

    QStringList lines;
    for (int level = 0; level < xLevels; ++level) {
        QStringList pieces;
        for (size_t c = 0; c < cols.size(); ++c)
            pieces.append(HeaderText(cols[c], c ? &cols[c - 1] : nullptr, level, ACloneHeaders));
        lines.append(QString(yLevels, QLatin1Char('\t')) + pieces.join(QLatin1Char('\t')));
    }
    const QString cells = FMeasuresContainer->GetAsPlainText(AStartRow, AStopRow, AStartCol, AStopCol);
    QStringList dataLines = cells.split(QStringLiteral("\r\n"));
    dataLines.removeLast(); // after the last line break
    for (size_t r = 0; r < rows.size(); ++r) {
        QStringList pieces;
        for (int level = 0; level < yLevels; ++level)
            pieces.append(HeaderText(rows[r], r ? &rows[r - 1] : nullptr, level, ACloneHeaders));
        const QString data = int(r) < dataLines.size() ? dataLines[int(r)] : QString();
        lines.append(yLevels > 0 ? pieces.join(QLatin1Char('\t')) + QLatin1Char('\t') + data : data);
    }
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    return text;
}
