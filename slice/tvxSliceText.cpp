// The plain text of a range of the grid: column header lines, then one line
// per row with its row headers and the cell texts, tab-separated. The axes'
// text builders give the headers from the header traversal, so they are the
// ones the grid draws; built as Unicode text, so every character of a caption
// survives. Each line is put together from its cells, never split from a
// block of text, and a cell holding a tab or a line break is quoted
// (tvxPlainTextCells.h): a spreadsheet that reads the text gets one row per
// grid row and one cell per grid cell.
#include "slice/tvxSlice.h"

#include "slice/tvxAxisTextBuilder.h"
#include "slice/tvxPlainTextCells.h"

#include <QStringList>

QString TtvxSlice::GetAsPlainText(int AStartRow, int AStopRow, int AStartCol, int AStopCol, bool ACloneHeaders) const
{
    AStartCol = std::max(AStartCol, 0);
    AStartRow = std::max(AStartRow, 0);
    AStopCol = std::min(AStopCol, ColCount() - 1);
    AStopRow = std::min(AStopRow, RowCount() - 1);
    TXAxisPlainTextBuilder colHeaders(FXAxisContainer.get(), AStartCol, AStopCol, ACloneHeaders);
    colHeaders.BuildText();
    TYAxisPlainTextBuilder rowHeaders(FYAxisContainer.get(), AStartRow, AStopRow, ACloneHeaders);
    rowHeaders.BuildText();
    const std::vector<QStringList> &rowPlaces = rowHeaders.Places();
    const QString corner(qsizetype(TCustomAxisTextBuilder::HeaderDepth(FYAxisContainer.get())), QLatin1Char('\t'));

    QString text;
    for (const QStringList &line : colHeaders.Places())
        text += corner + PlainTextLine(line) + QStringLiteral("\r\n");
    for (int r = AStartRow; r <= AStopRow; ++r) {
        const size_t place = size_t(r - AStartRow);
        const QString headers =
            place < rowPlaces.size() ? PlainTextLine(rowPlaces[place]) + QLatin1Char('\t') : QString();
        text += headers + PlainTextLine(FMeasuresContainer->GetRowCaptions(r, AStartCol, AStopCol)) +
                QStringLiteral("\r\n");
    }
    return text;
}
