#pragma once

// The header text of a range of an axis's visible cells, as the slice copies it
// to the clipboard: the header traversal hands every header cell to the
// builder's callback, which puts its caption where the cell stands in the text.
// The column builder gives one line per header level, the row builder one line
// per visible row; the places of a line are tab-separated, a caption holding a tab
// or a line break quoted (tvxPlainTextCells.h).

#include "slice/tvxHeaders.h"

#include <QStringList>

#include <vector>

class TtvxAxisContainer;

class TCustomAxisTextBuilder {
public:
    TCustomAxisTextBuilder(const TtvxAxisContainer *AxisContainer, int StartCell, int StopCell, bool ACloneHeaders);
    virtual ~TCustomAxisTextBuilder();
    TCustomAxisTextBuilder(const TCustomAxisTextBuilder &) = delete;
    TCustomAxisTextBuilder &operator=(const TCustomAxisTextBuilder &) = delete;

    // Walks the axis and gives the lines, each followed by a carriage return and a line feed.
    QString BuildText();
    // After BuildText, the captions of each line place by place, as they stand: what a
    // caller that joins the headers with other cells reads.
    const std::vector<QStringList> &Places() const { return FPlaces; }

    // How many header lines (column axis) or places (row axis) the text gives the axis: one per
    // level shown, or in the tree layout one for the members and one for the measures.
    static int HeaderDepth(const TtvxAxisContainer *AAxis);
    // The header line (column axis) or place (row axis) where a header cell starts: its
    // level, or in the tree layout the members' place or, after it, the measures'.
    static int HeaderPlace(const TtvxAxisContainer *AAxis, const TtvxSliceDrawHeader &ARec);

protected:
    // The header-cell callback of the traversal; true stops the walk.
    virtual bool DrawCell(const TtvxAxisContainer *Sender, const TtvxSliceDrawHeader &ARec) = 0;
    // Puts a cell's caption at every (level, cell) place it covers within the range, through
    // APut(level, cell, text); false when the cell starts beyond the range. A merged header's
    // caption stands in its first place, or with FCloneHeaders in every place.
    template <class TPut>
    bool Place(const TtvxSliceDrawHeader &ARec, TPut APut) const;
    // Whether the walk may stop at a cell that starts beyond the range: only once no header
    // starting in it can come, as a parent is reported after its children.
    bool PastTheRange(const TtvxSliceDrawHeader &ARec) const;

    const TtvxAxisContainer *FAxisContainer;
    int FStartCell, FStopCell; // visible cells, inclusive
    int FDepth;                // header levels the text shows (HeaderDepth)
    // The places of the text, line by line, before they are joined into FPlainText.
    std::vector<QStringList> FPlaces;
    QStringList FPlainText;    // one line per header line
    bool FCloneHeaders;        // repeat a merged header's caption in every cell it covers
};

// Column axis: line i holds the captions of header level i over the columns of the range.
class TXAxisPlainTextBuilder : public TCustomAxisTextBuilder {
public:
    TXAxisPlainTextBuilder(const TtvxAxisContainer *AxisContainer, int StartCell, int StopCell, bool ACloneHeaders);

protected:
    bool DrawCell(const TtvxAxisContainer *Sender, const TtvxSliceDrawHeader &ARec) override;
};

// Row axis: line i holds the captions of the levels of the range's row i.
class TYAxisPlainTextBuilder : public TCustomAxisTextBuilder {
public:
    TYAxisPlainTextBuilder(const TtvxAxisContainer *AxisContainer, int StartCell, int StopCell, bool ACloneHeaders);

protected:
    bool DrawCell(const TtvxAxisContainer *Sender, const TtvxSliceDrawHeader &ARec) override;
};
