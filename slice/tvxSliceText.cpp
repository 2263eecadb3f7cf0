// The plain text of a range of the grid: column header lines, then one line
// per row with its row headers and the cell texts, tab-separated. The axes'
// text builders give the headers from the header traversal, so they are the
// ones the grid draws; built as Unicode text, so every character of a caption
// survives.
#include "slice/tvxSlice.h"

#include "slice/tvxAxisTextBuilder.h"

#include <QStringList>

namespace {

// The lines of a text whose every line ends with a carriage return and a line feed.
QStringList LinesOf(const QString &AText)
{
    QStringList lines = AText.split(QStringLiteral("\r\n"));
    lines.removeLast(); // after the last line break
    return lines;
}

} // namespace

QString TtvxSlice::GetAsPlainText(int AStartRow, int AStopRow, int AStartCol, int AStopCol, bool ACloneHeaders) const
{
    AStartCol = std::max(AStartCol, 0);
    AStartRow = std::max(AStartRow, 0);
    AStopCol = std::min(AStopCol, ColCount() - 1);
    AStopRow = std::min(AStopRow, RowCount() - 1);
    const QStringList colHeaders = LinesOf(FXAxisContainer->GetAsPlainText(AStartCol, AStopCol, ACloneHeaders));
    const QStringList rowHeaders = LinesOf(FYAxisContainer->GetAsPlainText(AStartRow, AStopRow, ACloneHeaders));
    const QString corner(qsizetype(TCustomAxisTextBuilder::HeaderDepth(FYAxisContainer.get())), QLatin1Char('\t'));

    QString text;
    for (const QString &line : colHeaders)
        text += corner + line + QStringLiteral("\r\n");
    const QStringList data = FMeasuresContainer->GetAsPlainText(AStartRow, AStopRow, AStartCol, AStopCol)
                           .split(QStringLiteral("\r\n"));
    for (int r = 0; r <= AStopRow - AStartRow; ++r) {
        const QString headers = rowHeaders.isEmpty() ? QString() : rowHeaders.value(r) + QLatin1Char('\t');
        text += headers + data.value(r) + QStringLiteral("\r\n");
    }
    return text;
}
