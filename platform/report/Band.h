#pragma once
// A band: a horizontal strip of a page that the engine shows whole. The kinds are
// those the program's templates use; a null band is a free strip that report
// objects fill and show through the engine themselves.

#include "platform/report/ReportComponent.h"

enum TrpxBandKind : quint8 { bkReportTitle, bkPageHeader, bkMasterData, bkReportSummary, bkPageFooter, bkNull };

// How often a master-data band may be shown.
constexpr TrpxRange rpxBandRowCounts{0, 10000};

class TrpxBand : public TrpxView {
public:
    explicit TrpxBand(TComponent *AOwner = nullptr, TrpxBandKind AKind = bkNull);

    QString ClassName() const override { return QStringLiteral("TrpxBand"); }
    void DefineProperties(TrpxPropFiler &AFiler) override;

    TrpxBandKind Kind() const { return FKind; }
    // A page prints one page header and one page footer: a band made the second of either
    // on its page is refused with ERpxError, keeping the kind it has.
    void SetKind(TrpxBandKind Value);
    // How often a master-data band is shown (it has no dataset of its own).
    int RowCount() const { return FRowCount; }
    // Refuses a count outside rpxBandRowCounts with ERpxError, keeping the one it has.
    void SetRowCount(int Value) { rpxBandRowCounts.Store(QStringLiteral("RowCount"), FRowCount, Value); }
    // The name of the report object whose rows a master-data band prints, one band a
    // row (a TrpxDataSource); empty: RowCount times.
    QString DataSet() const { return FDataSet; }
    void SetDataSet(const QString &Value) { FDataSet = Value; }
    // Report views placed on the band, in order.
    std::vector<TrpxView *> Views() const;

private:
    TrpxBandKind FKind;
    int FRowCount = 1;
    QString FDataSet;
};
