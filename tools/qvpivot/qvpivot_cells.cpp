/*
 * Prints a slice's data cells as tab-separated lines, or as the slice's own plain text.
 * PrintSliceCells first expands every level of both axes and shows every total, then walks each
 * visible row and column. It maps each pair to a data-cell position, reads the value from the
 * measures container's cells and formats it with CellValueText. Row and column paths come from
 * NodePath.
 */
#include "tools/qvpivot/qvpivot_cells.h"

#include "slice/tvxAxisPaths.h"
#include "slice/tvxSlice.h"

#include <QLocale>
#include <QStringList>
#include <QTextStream>

namespace {

// The member captions of an axis node from the top level down; empty for the grand total.
QString NodePath(const TtvxAxisContainer *axis, qint32 cell)
{
    QStringList parts;
    // Walks up through the parents until reaching cell 0. Prepending keeps the top level first in
    // the path.
    for (qint32 c = cell; c > 0; c = axis->IndexOfParent(c))
        parts.prepend(AxisNodeCaption(axis, axis->LevelOfCell(c), axis->IndexInLevelOfCell(c)));
    return parts.join(QStringLiteral(" | "));
}

void ExpandEverything(TtvxSlice &slice)
{
    slice.BeginUpdate();
    // Shows totals even where a level holds a single value, so every total gets a cell to print.
    slice.SetHideTotalForSingleValue(false);
    for (TtvxAxisContainer *axis : {slice.XAxisContainer(), slice.YAxisContainer()})
        for (int l = 0; l < axis->RealLevelCount(); ++l)
            axis->SetExpandedLevel(qint16(l), true);
    slice.EndUpdate();
}

} // namespace

QString CellValueText(const Variant &value)
{
    if (value.IsEmpty())
        return {};
    if (value.IsNull())
        return QStringLiteral("NULL");
    // Booleans are ordinal but skip this branch, so they go to VarToStr.
    if (value.IsOrdinal() && value.VarType() != varBoolean)
        return QString::number(value.AsInt64());
    // Dates print as their plain double value, not as date text.
    if (value.IsFloat() || value.VarType() == varDate)
        return QString::number(value.AsDouble(), 'g', QLocale::FloatingPointShortest);
    return VarToStr(value);
}

void PrintSliceCells(TtvxSlice &slice, QTextStream &out)
{
    // Changes the slice itself before the loops, so RowCount and ColCount count the fully expanded
    // grid.
    ExpandEverything(slice);
    const TtvxMeasuresContainer *mc = slice.MeasuresContainer();
    const TtvxAxisContainer *x = slice.XAxisContainer(), *y = slice.YAxisContainer();
    for (int r = 0; r < slice.RowCount(); ++r) {
        const QString rowPath = NodePath(y, y->VisibleAxisNodes()->Index(r));
        for (int c = 0; c < slice.ColCount(); ++c) {
            const QString colPath = NodePath(x, x->VisibleAxisNodes()->Index(c));
            qint16 b, s, m, bat, sat;
            qint32 bi, si;
            if (mc->InAxis()) {
                Variant v;
                if (!slice.ColRowToDataCellPos(c, r, b, s, bi, si, m, bat, sat) || bat != -1 || sat != -1
                    || !mc->Cells().GetCell(b, s, bi, si, m, v))
                    continue; // an additional total, or no record behind the cell
                out << rowPath << '\t' << colPath << '\t' << mc->GetMeasure(m)->Caption() << '\t'
                     << CellValueText(v) << '\n';
                continue;
            }
            // With the measures off the axes, the position carries no measure index, so every
            // measure is read at it.
            if (!slice.ColRowToDataCellPos(c, r, b, s, bi, si))
                continue;
            for (int k = 0; k < mc->Count(); ++k) {
                Variant v;
                if (!mc->Cells().GetCell(b, s, bi, si, k, v))
                    continue; // no record behind the cell
                out << rowPath << '\t' << colPath << '\t' << mc->GetMeasure(k)->Caption() << '\t'
                     << CellValueText(v) << '\n';
            }
        }
    }
}

void PrintSlicePlain(TtvxSlice &slice, QTextStream &out, bool repeatHeaders)
{
    // The bounds are inclusive, so the last row and column are RowCount()-1 and ColCount()-1.
    out << slice.GetAsPlainText(0, slice.RowCount() - 1, 0, slice.ColCount() - 1, repeatHeaders);
}
