// The values a layout keeps of its filters and groups, and its texts, come
// back from the file as they went in.
#include "CsvSlice.h"
#include "LayoutFixture.h"

#include "slice/tvxSlice.h"
#include "slice/tvxSliceField.h"

#include "engine/tvxCube.h"
#include "engine/tvxDataSource.h"
#include "engine/tvxFilters.h"
#include "engine/tvxGroups.h"
#include "platform/data/CsvDataSet.h"
#include "platform/rtl/Stream.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// The records of K, one a line, with values of a large integer or a decimal
// field V that no double holds exactly (and two that every one does).
QByteArray Records(const char *AType, std::initializer_list<const char *> AValues)
{
    QByteArray csv = QByteArray("K:integer,V:") + AType + "\n";
    int k = 0;
    for (const char *v : AValues)
        csv += QByteArray::number(++k) + ',' + v + '\n';
    return csv;
}

const QByteArray LargeIntegers = Records("largeint", {"5", "10995116277770", "8796093022209", "-10995116277771",
                                                      "9223372036854775807", "-9223372036854775808",
                                                      "1234567890123456789", "0"});
const QByteArray Decimals = Records("bcd", {"5", "1.234567890123456", "0.1000000000000001", "12345678901234.56",
                                            "-9.876543210987654", "3.141592653589793238", "99999999999999.99",
                                            "123456789012345678", "0"});

} // namespace

// Every value but 5 filtered out, and every value but 5 in one group: the
// reloaded layout filters and groups the very same values.
TEST(LayoutValues, FiltersAndGroupsOfLargeAndDecimalValuesReloadExactly)
{
    for (const QByteArray &csv : {LargeIntegers, Decimals}) {
        TCsvSlice t(csv);
        ASSERT_TRUE(t.Cube.Active());
        TtvxSliceField *v = t.Slice.GetSliceFieldByName(QStringLiteral("V"));
        const int count = v->UVCount();
        ASSERT_EQ(count, t.Cube.SourceHolder()->RecordsCount()) << csv.constData();
        auto *uv = static_cast<TtvxCommonUVField *>(t.Cube.Fields()->Items(1))->UniqueValues();
        const int five = uv->GetUVIndex(Variant(5));
        ASSERT_GE(five, 0);
        v->SetCanGroup(true);
        TtvxCommonGroupManager *groups = v->GroupManager();
        const int g = groups->CreateGroup(QStringLiteral("G"))->Index;
        TtvxFilterManager *fm = t.Slice.FilterManager();
        fm->StartChange();
        for (int i = 0; i < count; ++i)
            if (i != five) {
                v->SetUVFilterOf(i, false);
                groups->AddUVInGroup(i, g);
            }
        fm->EndChange({chf_ActivedFilterChanged});
        ASSERT_EQ(fm->GoodRecCount(), 1);
        const QByteArray layout = t.Layout();
        const QString layoutText = TLayoutSlice::LayoutText(t.Slice, {tvxiss_Groups, tvxiss_Filters});

        ASSERT_TRUE(t.Load(layout));
        EXPECT_EQ(fm->GoodRecCount(), 1) << csv.constData();
        EXPECT_EQ(t.Cube.SourceHolder()->GetUniqueValueIndex(fm->GetAbsIndex(0), t.Cube.Fields()->Items(1)), five);
        groups = t.Slice.GetSliceFieldByName(QStringLiteral("V"))->GroupManager();
        ASSERT_NE(groups, nullptr);
        EXPECT_EQ(groups->GetCountInGroup(0), count - 1) << csv.constData();
        EXPECT_EQ(groups->GroupOfUV(five), -1);
        EXPECT_EQ(TLayoutSlice::LayoutText(t.Slice, {tvxiss_Groups, tvxiss_Filters}), layoutText);
    }
}

// Over the values 0.50 .. 4.50 of a float field, a layout whose filter leaves out only NAN and
// whose group "G" holds only NAN names no value the cube holds: every record passes and G stays
// empty (a lookup that took NaN for any number left out and grouped 2.50).
TEST(LayoutValues, AFilterOrGroupOfNaNTouchesNothingWithoutNaN)
{
    const QByteArray csv = Records("float", {"0.50", "1.50", "2.50", "3.50", "4.50"});
    TCsvSlice t(csv);
    ASSERT_TRUE(t.Cube.Active());
    TtvxSliceField *v = t.Slice.GetSliceFieldByName(QStringLiteral("V"));
    const int middle =
        static_cast<TtvxCommonUVField *>(t.Cube.Fields()->Items(1))->UniqueValues()->GetUVIndex(Variant(2.5));
    ASSERT_EQ(middle, 2);
    v->SetCanGroup(true);
    v->GroupManager()->AddUVInGroup(middle, v->GroupManager()->CreateGroup(QStringLiteral("G"))->Index);
    v->SetUVFilterOf(middle, false);
    ASSERT_EQ(t.Slice.FilterManager()->GoodRecCount(), 4);
    QString layout = QString::fromUtf8(t.Layout());
    ASSERT_EQ(layout.count(QStringLiteral("value=\"2.5\"")), 2) << qPrintable(layout); // the filter's and the group's
    layout.replace(QStringLiteral("value=\"2.5\""), QStringLiteral("value=\"NAN\""));

    TCsvSlice fresh(csv);
    ASSERT_TRUE(fresh.Load(layout.toUtf8()));
    EXPECT_EQ(fresh.Slice.FilterManager()->GoodRecCount(), 5);
    TtvxCommonGroupManager *groups = fresh.Slice.GetSliceFieldByName(QStringLiteral("V"))->GroupManager();
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(groups->GroupCount(), 1);
    EXPECT_EQ(groups->GetCountInGroup(0), 0);
}

TEST(LayoutValues, TextsComeBackAsTheyWere)
{
    const QString text = QStringLiteral("a &quot;b&quot; \"c\" &amp;");
    TCsvSlice t(Records("integer", {"1", "2"}));
    ASSERT_TRUE(t.Cube.Active());
    TtvxSliceField *v = t.Slice.GetSliceFieldByName(QStringLiteral("V"));
    v->SetCaption(text);
    v->SetCanGroup(true);
    v->GroupManager()->AddUVInGroup(0, v->GroupManager()->CreateGroup(text)->Index);
    const QByteArray layout = t.Layout();
    v->SetCaption(QStringLiteral("otro"));

    ASSERT_TRUE(t.Load(layout));
    v = t.Slice.GetSliceFieldByName(QStringLiteral("V"));
    EXPECT_EQ(v->Caption(), text);
    ASSERT_NE(v->GroupManager(), nullptr);
    EXPECT_EQ(v->GroupManager()->GetCaption(0), text);
}
