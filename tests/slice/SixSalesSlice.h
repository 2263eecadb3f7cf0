#pragma once

#include "SliceFixture.h"
#include "SliceLayoutBuilder.h"

#include "slice/tvxHeaders.h"

#include <gtest/gtest.h>

// Readable failure messages for lists of rows.
inline void PrintTo(const QStringList &AList, std::ostream *os)
{
    *os << "\n  " << AList.join(QStringLiteral("\n  ")).toStdString();
}

// Six sales records; South's Plum sells nothing.
//   r  region  product  amount  qty
//   0  North   Apple    10      1
//   1  North   Pear     20      2
//   2  South   Apple    30      3
//   3  South   Plum      0      0
//   4  North   Plum      5      1
//   5  South   Pear     15      2
class TSixSalesSource : public TArraySource {
public:
    TSixSalesSource()
        : TArraySource({{"Region", {"North", "South"}, {0, 0, 1, 1, 0, 1}, {}, {}},
                        {"Product", {"Apple", "Pear", "Plum"}, {0, 1, 0, 2, 2, 1}, {}, {}}},
                       6)
    {
    }
    void AddSliceFields(TtvxSlice *ASlice, TtvxSliceFields *AFields) override
    {
        TArraySource::AddSliceFields(ASlice, AFields);
        AFields->AddField(std::make_unique<TNumberField>(ASlice, "Amount", std::vector<Variant>{10, 20, 30, 0, 5, 15}));
        AFields->AddField(std::make_unique<TNumberField>(ASlice, "Qty", std::vector<Variant>{1, 2, 3, 0, 1, 2}));
    }
};

// A slice over the six records, nothing laid out yet.
struct TSixSalesSlice : ::testing::Test, TFieldByName<TSixSalesSlice> {
    TSixSalesSlice()
    {
        Slice.SetSource(&Source);
        Slice.SetHideTotalForSingleValue(false);
    }
    TtvxAxisContainer *Y() const { return Slice.YAxisContainer(); }
    TtvxAxisContainer *X() const { return Slice.XAxisContainer(); }
    // Rows Region, the measures Amount and Qty (sums), then Product.
    static TSliceLayout RegionMeasuresProduct()
    {
        return {.Rows = {"Region", "Product"},
                .Measures = {{"Amount", "Amount", af_Sum, "Amount"}, {"Qty", "Qty", af_Sum, "Qty"}},
                .MeasuresOnRowsAt = 1};
    }
    // The caption path of every visible row.
    QStringList Rows() const
    {
        QStringList out;
        for (int i = 0; i < Y()->VisibleNodeCount(); ++i)
            out << AxisCellPath(Y(), i);
        return out;
    }
    // The axis-tree index of the row node ACaption on tree level ALevel (under AParent when given).
    int Node(int ALevel, const char *ACaption, const char *AParent = nullptr) const
    {
        const TtvxAxisTreeLevel &level = Y()->AxisTreeLevel(ALevel);
        for (int i = 0; i < level.Count(); ++i)
            if (AxisNodeCaption(Y(), ALevel, i) == QLatin1String(ACaption) &&
                (!AParent ||
                 AxisNodeCaption(Y(), ALevel - 1, level.Nodes[size_t(i)].IndParent) == QLatin1String(AParent)))
                return i;
        return -1;
    }
    // The property bits of a header, as "3,6,18".
    static QString Bits(const TtvxPropertiesOfCellAxis &AProperties)
    {
        QStringList bits;
        for (int i = 0; i < 19; ++i)
            if (AProperties.Contains(TtvxPropertyOfCellAxis(i)))
                bits << QString::number(i);
        return bits.join(QLatin1Char(','));
    }

    TSixSalesSource Source;
    TtvxSlice Slice;
    TtvxMeasuresContainer *const MC = Slice.MeasuresContainer();
};
