#include "tools/qvpivot/qvpivot_cells.h"

#include "slice/tvxAxisPaths.h"
#include "slice/tvxSlice.h"

#include <QLocale>
#include <QStringList>
#include <QTextStream>

namespace {

// The member captions of an axis node from the top level down; empty for the grand total.
QString NodePath(const TtvxAxisContainer *AAxis, qint32 ACell)
{
    QStringList parts;
    for (qint32 c = ACell; c > 0; c = AAxis->IndexOfParent(c))
        parts.prepend(AxisNodeCaption(AAxis, AAxis->LevelOfCell(c), AAxis->IndexInLevelOfCell(c)));
    return parts.join(QStringLiteral(" | "));
}

void ExpandEverything(TtvxSlice &ASlice)
{
    ASlice.BeginUpdate();
    ASlice.SetHideTotalForSingleValue(false);
    for (TtvxAxisContainer *axis : {ASlice.XAxisContainer(), ASlice.YAxisContainer()})
        for (int l = 0; l < axis->RealLevelCount(); ++l)
            axis->SetExpandedLevel(qint16(l), true);
    ASlice.EndUpdate();
}

} // namespace

QString CellValueText(const Variant &AValue)
{
    if (AValue.IsEmpty())
        return {};
    if (AValue.IsNull())
        return QStringLiteral("NULL");
    if (AValue.IsOrdinal() && AValue.VarType() != varBoolean)
        return QString::number(AValue.AsInt64());
    if (AValue.IsFloat() || AValue.VarType() == varDate)
        return QString::number(AValue.AsDouble(), 'g', QLocale::FloatingPointShortest);
    return VarToStr(AValue);
}

void PrintSliceCells(TtvxSlice &ASlice, QTextStream &AOut)
{
    ExpandEverything(ASlice);
    const TtvxMeasuresContainer *mc = ASlice.MeasuresContainer();
    const TtvxAxisContainer *x = ASlice.XAxisContainer(), *y = ASlice.YAxisContainer();
    for (int r = 0; r < ASlice.RowCount(); ++r) {
        const QString rowPath = NodePath(y, y->VisibleAxisNodes()->Index(r));
        for (int c = 0; c < ASlice.ColCount(); ++c) {
            const QString colPath = NodePath(x, x->VisibleAxisNodes()->Index(c));
            qint16 b, s, m, bat, sat;
            qint32 bi, si;
            if (mc->InAxis()) {
                Variant v;
                if (!ASlice.ColRowToDataCellPos(c, r, b, s, bi, si, m, bat, sat) || bat != -1 || sat != -1
                    || !mc->Cells().GetCell(b, s, bi, si, m, v))
                    continue; // an additional total, or no record behind the cell
                AOut << rowPath << '\t' << colPath << '\t' << mc->GetMeasure(m)->Caption() << '\t'
                     << CellValueText(v) << '\n';
                continue;
            }
            if (!ASlice.ColRowToDataCellPos(c, r, b, s, bi, si))
                continue;
            for (int k = 0; k < mc->Count(); ++k) {
                Variant v;
                if (!mc->Cells().GetCell(b, s, bi, si, k, v))
                    continue; // no record behind the cell
                AOut << rowPath << '\t' << colPath << '\t' << mc->GetMeasure(k)->Caption() << '\t'
                     << CellValueText(v) << '\n';
            }
        }
    }
}

void PrintSlicePlain(TtvxSlice &ASlice, QTextStream &AOut, bool ARepeatHeaders)
{
    // The grid shows no values while the measures sit on the filter page: they go after the
    // column fields, as --measures-at cols puts them.
    TtvxMeasuresContainer *mc = ASlice.MeasuresContainer();
    if (mc->Count() > 0 && !mc->InAxis()) {
        TtvxAxisContainer *x = ASlice.XAxisContainer();
        x->InsertMeasuresFieldAtPos(x->Fields()->Count());
    }
    AOut << ASlice.GetAsPlainText(0, ASlice.RowCount() - 1, 0, ASlice.ColCount() - 1, ARepeatHeaders);
}
