#include "platform/report/Band.h"

TrpxBand::TrpxBand(TComponent *AOwner, TrpxBandKind AKind) : TrpxView(AOwner), FKind(AKind) {}

void TrpxBand::DefineProperties(TrpxPropFiler &AFiler)
{
    TrpxView::DefineProperties(AFiler);
    AFiler.Enum(QStringLiteral("Kind"), FKind, bkNull);
    AFiler.Prop(QStringLiteral("RowCount"), FRowCount);
    AFiler.Prop(QStringLiteral("DataSet"), FDataSet);
    if (AFiler.Reading() && (FRowCount < 0 || FRowCount > 10000))
        throw ERpxError(QStringLiteral("Invalid band row count %1").arg(FRowCount));
}

std::vector<TrpxView *> TrpxBand::Views() const
{
    std::vector<TrpxView *> out;
    for (int i = 0; i < ObjectCount(); ++i)
        if (auto *v = dynamic_cast<TrpxView *>(Object(i)))
            out.push_back(v);
    return out;
}
