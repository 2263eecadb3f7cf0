#include "platform/report/Band.h"

TrpxBand::TrpxBand(TComponent *AOwner, TrpxBandKind AKind) : TrpxView(AOwner), FKind(AKind) {}

void TrpxBand::DefineProperties(TrpxPropFiler &AFiler)
{
    TrpxView::DefineProperties(AFiler);
    AFiler.Enum(QStringLiteral("Kind"), FKind, bkNull);
    AFiler.Integer(QStringLiteral("RowCount"), [this] { return FRowCount; }, [this](int v) { SetRowCount(v); });
    AFiler.Prop(QStringLiteral("DataSet"), FDataSet);
}

std::vector<TrpxView *> TrpxBand::Views() const
{
    std::vector<TrpxView *> out;
    for (int i = 0; i < ObjectCount(); ++i)
        if (auto *v = dynamic_cast<TrpxView *>(Object(i)))
            out.push_back(v);
    return out;
}
