// The plain text of a range of the grid: column header lines, then one line
// per row with its row headers and the cell texts, tab-separated. The axes'
// text builders give the headers from the header traversal, so they are the
// ones the grid draws; built as Unicode text, so every character of a caption
// survives.
#include "slice/tvxSlice.h"

#include "slice/tvxAxisTextBuilder.h"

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
        text += corner + line.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    const QStringList data = FMeasuresContainer->GetAsPlainText(AStartRow, AStopRow, AStartCol, AStopCol)
                           .split(QStringLiteral("\r\n"));
    for (int r = 0; r <= AStopRow - AStartRow; ++r) {
        const QString headers =
            size_t(r) < rowPlaces.size() ? rowPlaces[size_t(r)].join(QLatin1Char('\t')) + QLatin1Char('\t') : QString();
        text += headers + data.value(r) + QStringLiteral("\r\n");
    }
    return text;
}
