#include "GridWalkDetail.h"

#include "GridWalk.h"
#include "GridWalkAxisView.h"
#include "GridWalkOracle.h"

#include "views/tvxDetailGrid.h"

#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSlice.h"

#include "engine/tvxCube.h"
#include "engine/tvxCubeField.h"

#include <QDialog>

namespace {

// A row of the window as the user reads it: the texts of its columns.
QString RowText(const TtvxDetailDataZone &zone, int row)
{
    QStringList texts;
    for (int c = 0; c < zone.GetColCount(); ++c)
        texts << zone.GetCellText(c, row);
    return texts.join(QStringLiteral(" | "));
}

// A record of the cube as the window's columns show it.
QString RecordText(const TtvxDetailDataZone &zone, const TtvxCube &cube, int record)
{
    QStringList texts;
    for (int c = 0; c < zone.GetColCount(); ++c)
        texts << cube.SourceHolder()->GetUniqueValueCaption(record, zone.ColumnAt(c)->Field);
    return texts.join(QStringLiteral(" | "));
}

// The first text of A that B lacks (each counted as often as it stands), empty when none.
QString FirstNotIn(QStringList a, QStringList b)
{
    for (const QString &t : a) {
        const qsizetype i = b.indexOf(t);
        if (i < 0)
            return t;
        b.removeAt(i);
    }
    return {};
}

} // namespace

// The class has no meta-object of its own, so a cast on its Qt class would take any grid.
const TtvxDetailGrid *DetailGridOf(const QDialog &dialog)
{
    for (const QWidget *w : dialog.findChildren<QWidget *>())
        if (const auto *grid = dynamic_cast<const TtvxDetailGrid *>(w))
            return grid;
    return nullptr;
}

QString CheckDetailWindow(QDialog &dialog, const TtvxSlice &slice, TtvxCube &cube, QPoint cell, TGridWalkResult &result)
{
    const TtvxDetailGrid *grid = DetailGridOf(dialog);
    if (!grid)
        return {};
    const TPoint listed = grid->Position();
    if (cell.x() < 0)
        cell = QPoint(listed.X, listed.Y);
    else if (listed.ToQPoint() != cell)
        return QStringLiteral("the cell at column %1 and row %2 was double-clicked, its window lists the cell at "
                              "column %3 and row %4")
            .arg(cell.x())
            .arg(cell.y())
            .arg(listed.X)
            .arg(listed.Y);
    const TtvxDetailDataZone &zone = *grid->DetailZone();
    QStringList rows;
    for (int r = 0; r < zone.GetRowCount(); ++r)
        rows << RowText(zone, r);
    const TAxisView x(slice, true), y(slice, false);
    // A point past the visible cells lists no record.
    const bool inside = cell.x() >= 0 && cell.x() < x.CellCount() && cell.y() >= 0 && cell.y() < y.CellCount();
    QStringList records;
    if (inside) {
        if (slice.MeasuresContainer()->IsCleared()) {
            result.NotComputed(QStringLiteral("windows of a cell's records"),
                               QStringLiteral("a slice without measures"));
            return {};
        }
        const TRecordOracle oracle(slice, cube);
        TRecordSet set;
        QString whyNot;
        if (!oracle.CellRecords(x, cell.x(), y, cell.y(), set, whyNot)) {
            result.NotComputed(QStringLiteral("windows of a cell's records"), whyNot);
            return {};
        }
        for (int r = 0; r < int(set.size()); ++r)
            if (set[size_t(r)])
                records << RecordText(zone, cube, r);
    }
    ++result.DetailWindows;
    const QString more = FirstNotIn(rows, records), missing = FirstNotIn(records, rows);
    if (more.isEmpty() && missing.isEmpty())
        return {};
    const QString where =
        inside ? QStringLiteral("column \"%1\" and row \"%2\"").arg(x.CellId(cell.x()), y.CellId(cell.y()))
               : QStringLiteral("column %1 and row %2 (no cell)").arg(cell.x()).arg(cell.y());
    return QStringLiteral("the window of the records of the cell of %1 lists %2 rows, the cell has %3 records: %4")
        .arg(where)
        .arg(rows.size())
        .arg(records.size())
        .arg(more.isEmpty() ? QStringLiteral("\"%1\" is not listed").arg(missing)
                            : QStringLiteral("\"%1\" is none of them").arg(more));
}
