#include "export/BiffCell.h"

#include "export/BiffStream.h"

#include <algorithm>

static TBiffRecord cellRecord(TBiffStream &stream, quint16 id, const TBiffCell &c)
{
    TBiffRecord r = stream.Add(id);
    r.WriteConst(quint32(c.Row), 2);
    r.WriteConst(quint32(c.Col), 2);
    r.WriteConst(quint32(c.XF), 2);
    return r;
}

void TBiffCell::Flush(TBiffStream &stream)
{
    cellRecord(stream, biff::BLANK, *this);
}

void TBiffTextCell::Flush(TBiffStream &stream)
{
    cellRecord(stream, biff::LABELSST, *this).WriteConst(quint32(SstIndex), 4);
}

void TBiffNumberCell::Flush(TBiffStream &stream)
{
    cellRecord(stream, biff::NUMBER, *this).WriteDouble(Value);
}

void TBiffBoolCell::Flush(TBiffStream &stream)
{
    TBiffRecord r = cellRecord(stream, biff::BOOLERR, *this);
    r.WriteConst(Value ? 1 : 0, 1);
    r.WriteConst(0, 1); // a Boolean, not an error code
}

int TBiffRow::SortCells()
{
    int droppedTexts = 0;
    std::stable_sort(Cells.begin(), Cells.end(), [](const auto &a, const auto &b) { return a->Col < b->Col; });
    // Of cells sharing a column, the one added last wins.
    std::vector<std::unique_ptr<TBiffCell>> kept;
    kept.reserve(Cells.size());
    for (auto &c : Cells) {
        if (!kept.empty() && kept.back()->Col == c->Col) {
            droppedTexts += kept.back()->IsText();
            kept.back() = std::move(c);
        }
        else
            kept.push_back(std::move(c));
    }
    Cells = std::move(kept);
    return droppedTexts;
}
