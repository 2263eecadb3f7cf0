#include "SliceFixture.h"
#include "SliceLayoutBuilder.h"

#include "engine/tvxCube.h"
#include "engine/tvxDataSource.h"
#include "platform/data/CsvDataSet.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDate>
#include <map>
#include <numeric>
#include <optional>
#include <random>

namespace {

const char *const kZonas[] = {"Centro", "Norte", "Bajío"};
constexpr int kVendedores = 5;
constexpr int kRecords = 3000;

// One sale as the test draws it, with the date parts worked out plainly from its time stamp.
struct TStampedSale {
    QString Zona, Vendedor;
    std::optional<QDateTime> Fecha;
    std::optional<int> Cantidad;
    std::optional<double> Importe;

    // The key of the sale's value of a slice field; empty for null.
    QString Key(const QString &AField) const
    {
        if (AField == QLatin1String("Zona"))
            return Zona;
        if (AField == QLatin1String("Vendedor"))
            return Vendedor;
        if (!Fecha)
            return {};
        const QDate d = Fecha->date();
        if (AField == QLatin1String("#Year_Fecha"))
            return QString::number(d.year());
        if (AField == QLatin1String("#Quarter_Fecha"))
            return QString::number((d.month() - 1) / 3 + 1);
        if (AField == QLatin1String("#Month_Fecha"))
            return QString::number(d.month());
        if (AField == QLatin1String("#Day_Fecha"))
            return QString::number(d.day());
        if (AField == QLatin1String("#Hour_Fecha"))
            return QString::number(Fecha->time().hour());
        ADD_FAILURE() << "no key for " << AField.toStdString();
        return {};
    }
};

// Sales shaped like the ERP's: time stamps to the second over two years, some lines of a document
// sharing one, a few without any; amounts and quantities empty now and then. Amounts are quarters,
// so that every order of addition gives the same sums.
std::vector<TStampedSale> DrawSales()
{
    std::mt19937 rng(47);
    std::vector<TStampedSale> sales;
    QDateTime stamp;
    for (int r = 0; r < kRecords; ++r) {
        TStampedSale s;
        s.Zona = QString::fromUtf8(kZonas[rng() % 3]);
        s.Vendedor = QStringLiteral("Vendedor %1").arg(int(rng() % kVendedores) + 1);
        if (r == 0 || rng() % 3 != 0)
            stamp = QDateTime(QDate(2023, 1, 1).addDays(int(rng() % 731)),
                              QTime(0, 0).addSecs(int(rng() % 86400)));
        if (rng() % 60 != 0)
            s.Fecha = stamp;
        if (rng() % 20 != 0)
            s.Cantidad = int(rng() % 40) + 1;
        if (rng() % 15 != 0)
            s.Importe = double(int(rng() % 400001) - 100000) / 4.0;
        sales.push_back(s);
    }
    return sales;
}

QByteArray SalesCsv(const std::vector<TStampedSale> &ASales)
{
    QByteArray csv = "Zona:string,Vendedor:string,Fecha:timestamp,Cantidad:integer,Importe:float\n";
    for (const TStampedSale &s : ASales) {
        csv += s.Zona.toUtf8() + ',' + s.Vendedor.toUtf8() + ',';
        if (s.Fecha)
            csv += s.Fecha->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        csv += ',';
        if (s.Cantidad)
            csv += QByteArray::number(*s.Cantidad);
        csv += ',';
        if (s.Importe)
            csv += QByteArray::number(*s.Importe, 'f', 2);
        csv += '\n';
    }
    return csv;
}

// What a cell should hold, added up record by record.
struct TExpectedCell {
    int Records = 0, Quantities = 0;
    double Sum = 0;
    bool Summed = false;
};

// A cube of the drawn sales, with date and time parts of Fecha, and a slice on it.
struct StampedSalesCells : ::testing::Test, TFieldByName<StampedSalesCells> {
    std::vector<TStampedSale> Sales = DrawSales();
    std::vector<std::map<QString, QString>> Keys; // of each sale, by field name
    std::unique_ptr<TMemDataSet> Data;
    TtvxDBDataSet Rows;
    TtvxDataSource Source;
    TtvxCube Cube;
    TtvxSlice Slice;

    void SetUp() override
    {
        QByteArray csv = SalesCsv(Sales);
        QBuffer buffer(&csv);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        Data = LoadTypedCsv(buffer);
        Rows.SetDataSet(Data.get());
        Source.SetDefaultDateSplitPaths({odt_Year, odt_Month, odt_Day, odt_Quarter});
        Source.SetDefaultTimeSplitPaths({ott_Hour});
        Source.SetDataSet(&Rows);
        Cube.SetDataSource(&Source);
        Cube.SetCubeSource(tvcs_DataSource);
        Cube.SetActive(true);
        ASSERT_TRUE(Cube.Active());
        Slice.SetCube(&Cube);
        for (const TStampedSale &sale : Sales) {
            std::map<QString, QString> keys;
            for (const char *f : {"Zona", "Vendedor", "#Year_Fecha", "#Quarter_Fecha", "#Month_Fecha", "#Day_Fecha",
                                  "#Hour_Fecha"})
                keys[QString::fromLatin1(f)] = sale.Key(QString::fromLatin1(f));
            Keys.push_back(std::move(keys));
        }
    }
    void TearDown() override { Slice.SetCube(nullptr); }

    void ExpandAll()
    {
        Slice.BeginUpdate();
        Slice.SetHideTotalForSingleValue(false);
        for (TtvxAxisContainer *axis : {Slice.XAxisContainer(), Slice.YAxisContainer()})
            for (int l = 0; l < axis->RealLevelCount(); ++l)
                axis->SetExpandedLevel(qint16(l), true);
        Slice.EndUpdate();
    }

    // The keys of a visible header cell's members, top level first, by field name; each
    // member's caption is turned back into the key of its value through the field's dictionary.
    std::map<QString, QString> MembersOf(const TtvxAxisContainer *AAxis, int AVisIndex) const
    {
        std::map<QString, QString> members;
        for (qint32 c = AAxis->VisibleAxisNodes()->Index(AVisIndex); c > 0; c = AAxis->IndexOfParent(c)) {
            const int level = AAxis->LevelOfCell(c);
            const TtvxSliceField *f =
                AAxis->Fields()->GetItem(AAxis->AxisSourceTree()->FieldIndexOfLevel(level))->SliceField();
            const QString caption = AxisNodeCaption(AAxis, level, AAxis->IndexInLevelOfCell(c));
            QString key = QStringLiteral("?");
            for (int v = 0; v < f->UVCount(); ++v)
                if (f->GetUVCaption(v) == caption) {
                    const Variant value = f->GetUVValue(v);
                    key = value.IsNullOrEmpty() ? QString() : value.AsString();
                    // A part of a missing time stamp: 0 for a date part, -1 for the hour.
                    const bool hour = f->FieldName() == QLatin1String("#Hour_Fecha");
                    if (f->FieldName().startsWith(QLatin1Char('#')) && key == QLatin1String(hour ? "-1" : "0"))
                        key = QString();
                    break;
                }
            members[f->FieldName()] = key;
        }
        return members;
    }

    // The sales whose keys hold every member of AMembers, out of ACandidates.
    std::vector<int> SalesOf(const std::map<QString, QString> &AMembers, const std::vector<int> &ACandidates) const
    {
        std::vector<int> in;
        for (int r : ACandidates) {
            bool all = true;
            for (const auto &[field, key] : AMembers)
                all = all && Keys[size_t(r)].at(field) == key;
            if (all)
                in.push_back(r);
        }
        return in;
    }

    // Every visible cell against the sales added up one by one: SUM(Importe), COUNT(Cantidad)
    // and the count of records.
    void ExpectCellsOfTheSales()
    {
        ASSERT_GT(Slice.RowCount(), 1);
        ASSERT_GT(Slice.ColCount(), 1);
        std::vector<int> every(Sales.size());
        std::iota(every.begin(), every.end(), 0);
        std::vector<std::map<QString, QString>> colMembers;
        for (int col = 0; col < Slice.ColCount(); ++col)
            colMembers.push_back(MembersOf(Slice.XAxisContainer(), col));
        for (int row = 0; row < Slice.RowCount(); ++row) {
            const std::vector<int> ofRow = SalesOf(MembersOf(Slice.YAxisContainer(), row), every);
            for (int col = 0; col < Slice.ColCount(); ++col) {
                TExpectedCell want;
                for (int r : SalesOf(colMembers[size_t(col)], ofRow)) {
                    const TStampedSale &sale = Sales[size_t(r)];
                    ++want.Records;
                    want.Quantities += sale.Cantidad ? 1 : 0;
                    if (sale.Importe) {
                        want.Sum += *sale.Importe;
                        want.Summed = true;
                    }
                }
                SCOPED_TRACE(testing::Message() << "row " << row << " col " << col << " "
                                                << AxisCellPath(Slice.YAxisContainer(), row).toStdString() << " / "
                                                << AxisCellPath(Slice.XAxisContainer(), col).toStdString());
                qint16 b, s;
                qint32 bi, si;
                ASSERT_TRUE(Slice.ColRowToDataCellPos(col, row, b, s, bi, si));
                Variant sum, quantities, records;
                const bool held = Slice.MeasuresContainer()->Cells().GetCell(b, s, bi, si, 0, sum);
                EXPECT_EQ(held, want.Records > 0);
                if (!held)
                    continue;
                Slice.MeasuresContainer()->Cells().GetCell(b, s, bi, si, 1, quantities);
                Slice.MeasuresContainer()->Cells().GetCell(b, s, bi, si, 2, records);
                EXPECT_EQ(records, Variant(want.Records));
                EXPECT_EQ(quantities, Variant(want.Quantities));
                if (want.Summed)
                    EXPECT_EQ(sum.AsDouble(), want.Sum);
                else
                    EXPECT_TRUE(sum.IsNullOrEmpty());
            }
        }
    }
};

const std::vector<TLayoutMeasure> kMeasures = {
    {"Importe", "Importe", af_Sum}, {"Cantidad", "Cantidad", af_Count}, {nullptr, "Registros", af_Count}};

} // namespace

// Layouts over the parts of a time stamp, fields of text beside them, and empty values in both.
TEST_F(StampedSalesCells, EveryCellIsTheSumOfItsSales)
{
    const TSliceLayout layouts[] = {
        {{"Zona", "Vendedor"}, {"#Year_Fecha"}, kMeasures},
        {{"#Month_Fecha", "#Hour_Fecha"}, {"Zona"}, kMeasures},
        {{"#Year_Fecha", "#Quarter_Fecha"}, {"Vendedor", "#Day_Fecha"}, kMeasures},
    };
    for (const TSliceLayout &layout : layouts) {
        SCOPED_TRACE(testing::Message() << "rows from " << layout.Rows.front() << ", columns from "
                                        << layout.Cols.front());
        Slice.SetCube(nullptr);
        Slice.SetCube(&Cube);
        LayOut(Slice, layout);
        ExpandAll();
        ExpectCellsOfTheSales();
    }
}

// A field moved between axes on a laid-out slice, as a re-pivot does.
TEST_F(StampedSalesCells, AMovedFieldKeepsEveryCellTheSumOfItsSales)
{
    LayOut(Slice, {{"Zona", "Vendedor"}, {"#Year_Fecha"}, kMeasures});
    ExpandAll();
    Slice.BeginUpdate();
    Slice.XAxisContainer()->InsertFieldAtPos(F("Vendedor"), 1);
    Slice.EndUpdate();
    ExpandAll();
    ASSERT_EQ(Slice.XAxisContainer()->Fields()->Count(), 2);
    ExpectCellsOfTheSales();
}
