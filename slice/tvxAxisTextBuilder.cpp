/*
 * Turns a range of an axis's headers into plain text. BuildText walks the axis once and hands each
 * header to the subclass's DrawCell. DrawCell calls Place, which clips the header to the range and
 * writes its caption into the FPlaces grid through a setter. The column builder's grid is level by
 * cell and the row builder's is cell by level, so the two differ only in how the setter indexes
 * FPlaces. The filled grid is then joined line by line.
 */
#include "slice/tvxAxisTextBuilder.h"

#include "slice/tvxAxisContainer.h"
#include "slice/tvxPlainTextCells.h"

#include <algorithm>

// --- the common builder ---

TCustomAxisTextBuilder::TCustomAxisTextBuilder(const TtvxAxisContainer *AxisContainer, int StartCell, int StopCell,
                                               bool ACloneHeaders)
    : FAxisContainer(AxisContainer), FStartCell(StartCell), FStopCell(StopCell),
      FDepth(HeaderDepth(AxisContainer)), FCloneHeaders(ACloneHeaders)
{
}

TCustomAxisTextBuilder::~TCustomAxisTextBuilder() = default;

int TCustomAxisTextBuilder::HeaderDepth(const TtvxAxisContainer *AAxis)
{
    if (AAxis->AxisType() != at_Tree)
        return AAxis->VisibleLevelCount();
    // For example, a tree with member levels and a measures level gives 2, and one with measures
    // alone gives 1.
    return (AAxis->LevelCount() > 0 ? 1 : 0) + (AAxis->MeasuresLevel() >= 0 ? 1 : 0);
}

int TCustomAxisTextBuilder::HeaderPlace(const TtvxAxisContainer *AAxis, const TtvxSliceDrawHeader &ARec)
{
    if (AAxis->AxisType() != at_Tree)
        return ARec.TreeRect.Level;
    // With a measures level but no member levels the depth is 1, so a measure cell falls at place
    // 0.
    return ARec.CellProperties.Contains(pca_TreeMeasureCell) ? HeaderDepth(AAxis) - 1 : 0;
}

QString TCustomAxisTextBuilder::BuildText()
{
    FPlainText.clear();
    // With no depth or a reversed range the walk is skipped, and the lines are only what the
    // constructor sized: blank or none.
    if (FDepth > 0 && FStopCell >= FStartCell)
        FAxisContainer->TraverseAxis(
            0, qint16(FAxisContainer->VisibleLevelCount() - 1),
            [this](const TtvxAxisContainer *Sender, const TtvxSliceDrawHeader &ARec) { return DrawCell(Sender, ARec); },
            FStartCell);
    // FPlainText is rebuilt in step with the returned text, one entry per line.
    QString text;
    for (const QStringList &places : FPlaces) {
        FPlainText.append(PlainTextLine(places));
        text += FPlainText.back() + QStringLiteral("\r\n");
    }
    return text;
}

bool TCustomAxisTextBuilder::PastTheRange(const TtvxSliceDrawHeader &ARec) const
{
    return FAxisContainer->AxisType() == at_Tree || ARec.TreeRect.Level == 0;
}

template <class TPut>
bool TCustomAxisTextBuilder::Place(const TtvxSliceDrawHeader &ARec, TPut APut) const
{
    const int first = ARec.TreeRect.Cell; // counted from FStartCell
    const int width = FStopCell - FStartCell + 1;
    if (first >= width)
        return false;
    const int level = HeaderPlace(FAxisContainer, ARec);
    const int levelCount = FAxisContainer->AxisType() == at_Tree ? 1 : ARec.TreeRect.SizeLevel;
    // The header is clipped to the range. For example, with range 3..7 the width is 5, and a
    // header at relative cell 3 spanning 4 cells gives last = min(7, 5) - 1 = 4, which fills
    // places 3 and 4.
    const int last = std::min(first + ARec.TreeRect.SizeCell, width) - 1;
    // Levels at or past FDepth are dropped, so a header reaching deeper than the text shows writes
    // only the lines that exist.
    for (int l = level; l < std::min(level + levelCount, FDepth); ++l)
        for (int c = first; c <= last; ++c)
            if (FCloneHeaders || (l == level && c == first))
                APut(l, c, ARec.Text);
    return true;
}

// --- column axis ---

TXAxisPlainTextBuilder::TXAxisPlainTextBuilder(const TtvxAxisContainer *AxisContainer, int StartCell, int StopCell,
                                               bool ACloneHeaders)
    : TCustomAxisTextBuilder(AxisContainer, StartCell, StopCell, ACloneHeaders)
{
    FPlaces.assign(size_t(std::max(FDepth, 0)), QStringList(std::max(FStopCell - FStartCell + 1, 0)));
}

bool TXAxisPlainTextBuilder::DrawCell(const TtvxAxisContainer *, const TtvxSliceDrawHeader &ARec)
{
    // This stops the walk only when the cell starts beyond the range and no later header can still
    // start inside it. Cells within the range always let the walk go on.
    return !Place(ARec, [this](int ALevel, int ACell, const QString &AText) { FPlaces[size_t(ALevel)][ACell] = AText; }) &&
           PastTheRange(ARec);
}

// --- row axis ---

TYAxisPlainTextBuilder::TYAxisPlainTextBuilder(const TtvxAxisContainer *AxisContainer, int StartCell, int StopCell,
                                               bool ACloneHeaders)
    : TCustomAxisTextBuilder(AxisContainer, StartCell, StopCell, ACloneHeaders)
{
    // With no depth the row builder keeps no lines at all, rather than width lines holding no
    // places.
    if (FDepth > 0)
        FPlaces.assign(size_t(std::max(FStopCell - FStartCell + 1, 0)), QStringList(FDepth));
}

bool TYAxisPlainTextBuilder::DrawCell(const TtvxAxisContainer *, const TtvxSliceDrawHeader &ARec)
{
    return !Place(ARec, [this](int ALevel, int ACell, const QString &AText) { FPlaces[size_t(ACell)][ALevel] = AText; }) &&
           PastTheRange(ARec);
}

// --- the axis's own text ---

QString TtvxAxisContainer::GetAsPlainText(int AStartCell, int AStopCell, bool ACloneHeaders) const
{
    // Only the column-caption region gets the column builder; every other region is treated as a
    // row axis.
    if (Region() == rf_CapXAx)
        return TXAxisPlainTextBuilder(this, AStartCell, AStopCell, ACloneHeaders).BuildText();
    return TYAxisPlainTextBuilder(this, AStartCell, AStopCell, ACloneHeaders).BuildText();
}
