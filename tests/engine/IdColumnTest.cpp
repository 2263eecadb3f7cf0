#include "engine/tvxIdColumn.h"

#include "CubeTestCubes.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

constexpr int kRows = 70000;
constexpr int kAppended = 300;

// Fields of 10, 1,000 and about 70,000 values (past two bytes of ids), each null now and then. The
// records after the first kRows give "Diez" a new value each: more than a byte of ids.
Variant expected(int AField, int ARecord)
{
    if (ARecord % 101 == 5)
        return Variant::Null();
    if (AField == 0)
        return Variant(ARecord < kRows ? ARecord % 10 : ARecord);
    if (AField == 1)
        return Variant(QStringLiteral("Valor %1").arg(ARecord % 1000));
    return Variant(ARecord);
}

void addRecords(TMemDataSet &AData, int AFrom, int ATo)
{
    for (int r = AFrom; r < ATo; ++r)
        AData.AppendRecord({expected(0, r), expected(1, r), expected(2, r)});
}

std::vector<int> widths(const TtvxCube &ACube)
{
    std::vector<int> w;
    for (int b = 0; b < ACube.SourceHolder()->BaseFieldsCount(); ++b)
        w.push_back(ACube.SourceHolder()->Ids(b).Width());
    return w;
}

// Record r of the cube holds the values of record AFirstOf(r) of expected, read one record
// at a time and a whole field at a time.
template <class FirstOf>
void expectValues(TtvxCube &ACube, int ARecords, FirstOf AFirstOf)
{
    const TtvxSourceHolder *h = ACube.SourceHolder();
    ASSERT_EQ(h->RecordsCount(), ARecords);
    std::vector<qint32> indexes(static_cast<size_t>(ARecords));
    for (int f = 0; f < 3; ++f) {
        const TtvxCommonField *field = ACube.Fields()->Items(f);
        h->FillUniqueValueIndexes(field, ARecords, indexes.data());
        for (int r = 0; r < ARecords; ++r) {
            const Variant want = expected(f, AFirstOf(r));
            const Variant got = h->GetUniqueValueAsVariant(r, field);
            ASSERT_EQ(got.IsNull(), want.IsNull()) << f << " " << r;
            ASSERT_EQ(VarToStr(got), VarToStr(want)) << f << " " << r;
            ASSERT_EQ(indexes[size_t(r)], h->GetUniqueValueIndex(r, field)) << f << " " << r;
        }
    }
}

QByteArray saved(TtvxCube &ACube)
{
    TMemoryStream m;
    ACube.SaveToStream(m, TCompressionLevel::clNone);
    return m.Bytes();
}

} // namespace

// A cube keeps each record column in the width its ids need, widens it for more ids
// (appended from a source or from a cube file) and writes and reads the same file.
TEST(TtvxIdColumn, ColumnsKeepTheirValuesInEveryWidth)
{
    struct FixedNow {
        FixedNow() { SetFixedNow(EncodeDate(2024, 3, 5)); } // the saved files' date
        ~FixedNow() { SetFixedNow(std::nullopt); }
    } fixedNow;
    TestCube t;
    t.Data->AddField(QStringLiteral("Diez"), ftInteger);
    t.Data->AddField(QStringLiteral("Mil"), ftWideString);
    t.Data->AddField(QStringLiteral("Cien"), ftInteger);
    addRecords(*t.Data, 0, kRows);
    t.Open();
    ASSERT_TRUE(t.Cube->Active());
    EXPECT_EQ(widths(*t.Cube), (std::vector<int>{1, 2, 4}));
    expectValues(*t.Cube, kRows, [](int r) { return r; });

    auto more = std::make_unique<TMemDataSet>();
    more->AddField(QStringLiteral("Diez"), ftInteger);
    more->AddField(QStringLiteral("Mil"), ftWideString);
    more->AddField(QStringLiteral("Cien"), ftInteger);
    addRecords(*more, kRows, kRows + kAppended);
    t.Rows->SetDataSet(more.get());
    t.Source->DeleteFields();
    ASSERT_TRUE(t.Cube->AppendData());
    t.Data = std::move(more);
    const int records = kRows + kAppended;
    EXPECT_EQ(widths(*t.Cube), (std::vector<int>{2, 2, 4}));
    expectValues(*t.Cube, records, [](int r) { return r; });

    const QByteArray file = saved(*t.Cube);
    TtvxCube read;
    TBytesStream in(file);
    read.LoadFromStream(&in);
    ASSERT_TRUE(read.Active());
    EXPECT_EQ(widths(read), (std::vector<int>{2, 2, 4}));
    expectValues(read, records, [](int r) { return r; });
    EXPECT_EQ(saved(read), file);

    TBytesStream again(file);
    read.AppendFromStream(&again);
    EXPECT_EQ(widths(read), (std::vector<int>{2, 2, 4}));
    expectValues(read, 2 * records, [records](int r) { return r % records; });
}
