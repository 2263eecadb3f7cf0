/*
 * Files a band's kind, row count and dataset name through the property filer, and lists the views
 * placed on it. A kind read from a file is range-checked and then goes through SetKind, so loading
 * obeys the same rule as editing: a page may hold only one page header and one page footer.
 */
#include "platform/report/Band.h"

#include "platform/report/ReportPage.h"

TrpxBand::TrpxBand(TComponent *AOwner, TrpxBandKind AKind) : TrpxView(AOwner), FKind(AKind) {}

void TrpxBand::DefineProperties(TrpxPropFiler &AFiler)
{
    TrpxView::DefineProperties(AFiler);
    AFiler.Integer(QStringLiteral("Kind"), [this] { return int(FKind); }, [this](int v) {
        // The stored number is checked against bkReportTitle..bkNull before it is cast, so the
        // cast never sees a value outside the enum.
        TrpxRange{bkReportTitle, bkNull}.Check(QStringLiteral("Kind"), v);
        SetKind(TrpxBandKind(v));
    });
    AFiler.Integer(QStringLiteral("RowCount"), [this] { return FRowCount; }, [this](int v) { SetRowCount(v); });
    AFiler.Prop(QStringLiteral("DataSet"), FDataSet);
}

void TrpxBand::SetKind(TrpxBandKind Value)
{
    // Only page headers and footers are unique. A band whose parent is not a TrpxReportPage takes
    // any kind. The band itself is skipped, so giving it the kind it already has passes.
    if (Value == bkPageHeader || Value == bkPageFooter)
        if (const auto *page = dynamic_cast<const TrpxReportPage *>(Parent()))
            for (const TrpxBand *other : page->Bands())
                if (other != this && other->Kind() == Value)
                    throw ERpxError(QStringLiteral("La propiedad Kind no acepta %1: la página %2 ya tiene %3 (%4), y "
                                                   "una página imprime uno solo.")
                                        .arg(QString::number(Value), page->Name(),
                                             Value == bkPageHeader ? QStringLiteral("un encabezado de página")
                                                                   : QStringLiteral("un pie de página"),
                                             other->Name()));
    // Reached only when no other band on the page has the kind; after a throw, FKind is unchanged.
    FKind = Value;
}

std::vector<TrpxView *> TrpxBand::Views() const
{
    std::vector<TrpxView *> out;
    // Owned objects that are not views are skipped; the order is that of Object(i).
    for (int i = 0; i < ObjectCount(); ++i)
        if (auto *v = dynamic_cast<TrpxView *>(Object(i)))
            out.push_back(v);
    return out;
}
