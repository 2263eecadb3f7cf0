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

// Six sales records over three regions, North and South grouped as "Grp", East in no group;
// East's Plum sells nothing.
//   r  region  product  amount  qty
//   0  North   Apple    10      1
//   1  North   Pear     20      2
//   2  South   Apple    30      3
//   3  East    Apple     5      1
//   4  East    Plum      0      0
//   5  South   Pear     15      2
class TSixGroupedSalesSource : public TArraySource {
public:
    TSixGroupedSalesSource()
        : TArraySource({{"Region", {"East", "North", "South"}, {1, 1, 2, 0, 0, 2}, {-1, 0, 0}, {"Grp"}},
                        {"Product", {"Apple", "Pear", "Plum"}, {0, 1, 0, 0, 2, 1}, {}, {}}},
                       6)
    {
    }
    void AddSliceFields(TtvxSlice *ASlice, TtvxSliceFields *AFields) override
    {
        TArraySource::AddSliceFields(ASlice, AFields);
        AFields->AddField(std::make_unique<TNumberField>(ASlice, "Amount", std::vector<Variant>{10, 20, 30, 5, 0, 15}));
        AFields->AddField(std::make_unique<TNumberField>(ASlice, "Qty", std::vector<Variant>{1, 2, 3, 1, 0, 2}));
    }
};

// The same six sales over East, North and South, with Region's "Grp" (North and South) or
// Product's "Fruit" (Apple), or both; beside "Fruit" Product's "Soft" (Plum) when asked.
//   r  region  product  amount  qty
//   0  North   Apple    10      1
//   1  North   Pear     20      2
//   2  South   Apple    30      3
//   3  East    Apple     5      1
//   4  East    Plum      0      0
//   5  South   Pear     15      2
class TSixSource : public TArraySource {
public:
    TSixSource(bool ARegionGroup, bool AFruit, bool ASoft = false)
        : TArraySource({{"Region",
                         {"East", "North", "South"},
                         {1, 1, 2, 0, 0, 2},
                         ARegionGroup ? std::vector<int>{-1, 0, 0} : std::vector<int>{},
                         ARegionGroup ? QStringList{"Grp"} : QStringList{}},
                        Products(AFruit, ASoft)},
                       6)
    {
    }
    static TArrayFieldData Products(bool AFruit, bool ASoft)
    {
        TArrayFieldData products{"Product", {"Apple", "Pear", "Plum"}, {0, 1, 0, 0, 2, 1}, {}, {}};
        if (AFruit) {
            products.GroupOf = {0, -1, ASoft ? 1 : -1};
            products.GroupCaptions = ASoft ? QStringList{"Fruit", "Soft"} : QStringList{"Fruit"};
        }
        return products;
    }
    void AddSliceFields(TtvxSlice *ASlice, TtvxSliceFields *AFields) override
    {
        TArraySource::AddSliceFields(ASlice, AFields);
        AFields->AddField(std::make_unique<TNumberField>(ASlice, "Amount", std::vector<Variant>{10, 20, 30, 5, 0, 15}));
        AFields->AddField(std::make_unique<TNumberField>(ASlice, "Qty", std::vector<Variant>{1, 2, 3, 1, 0, 2}));
    }
};

// Expands or folds the group "Grp" wherever its field lies on the axis, through its copy under
// measure AMeasure when the measures lie above it.
inline void SetGrpExpanded(TtvxAxisContainer *AAxis, bool AValue, int AMeasure = -1)
{
    for (int t = 0; t < AAxis->LevelCount(); ++t)
        for (qint32 i = 0; AAxis->AxisTreeLevel(t).LevelType == tvATLT_HasGroup && i < AAxis->AxisTreeLevel(t).Count();
             ++i)
            if (AxisNodeCaption(AAxis, t, i) == QLatin1String("Grp")) {
                const int m = AAxis->MeasuresLevel();
                AAxis->SetExpandedGroup(qint16(m >= 0 && t >= m ? t + 1 : t), i, qint16(AMeasure), AValue);
                return;
            }
}

// The group node whose captions from the top of the axis, empty members left out, are APath:
// its tree level and index, or -1 and -1.
inline std::pair<int, qint32> GroupNode(const TtvxAxisContainer *AAxis, const QStringList &APath)
{
    for (int t = 0; t < AAxis->LevelCount(); ++t) {
        if (AAxis->AxisTreeLevel(t).LevelType != tvATLT_HasGroup)
            continue;
        for (qint32 i = 0; i < AAxis->AxisTreeLevel(t).Count(); ++i) {
            QStringList path;
            for (int l = t, n = i; l >= 0; n = AAxis->AxisTreeLevel(l).Nodes[size_t(n)].IndParent, --l)
                if (const QString c = AxisNodeCaption(AAxis, l, n); !c.isEmpty())
                    path.prepend(c);
            if (path == APath)
                return {t, i};
        }
    }
    return {-1, -1};
}

// Opens or folds the group at APath through the copy under measure AMeasure; false when there is
// no such group.
inline bool SetGroup(TtvxAxisContainer *AAxis, const QStringList &APath, bool AValue, int AMeasure = -1)
{
    const auto [t, i] = GroupNode(AAxis, APath);
    if (t < 0)
        return false;
    const int m = AAxis->MeasuresLevel();
    AAxis->SetExpandedGroup(qint16(m >= 0 && t >= m ? t + 1 : t), i, qint16(AMeasure), AValue);
    return true;
}

// A slice over six records of ASource, nothing laid out yet.
template <class TSource>
struct TSixSalesSliceOf : ::testing::Test, TFieldByName<TSixSalesSliceOf<TSource>> {
    TSixSalesSliceOf()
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

    TSource Source;
    TtvxSlice Slice;
    TtvxMeasuresContainer *const MC = Slice.MeasuresContainer();
};
using TSixSalesSlice = TSixSalesSliceOf<TSixSalesSource>;
using TSixGroupedSalesSlice = TSixSalesSliceOf<TSixGroupedSalesSource>;
