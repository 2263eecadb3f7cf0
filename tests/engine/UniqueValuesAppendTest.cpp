// Values an append brings are placed together: the same dictionaries, parts,
// groups, captions and attribute links as one insert after another gives.
#include "engine/tvxUniqueValue.h"

#include "CubeTestCubes.h"
#include "engine/tvxAttributes.h"
#include "engine/tvxGroups.h"
#include "engine/tvxSplitPaths.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <random>
#include <tuple>

namespace {

Variant at(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0, int ASecond = 0)
{
    return Variant::FromDateTime(EncodeDate(AYear, AMonth, ADay) + EncodeTime(AHour, AMinute, ASecond, 0));
}

// Sales of two years: a text S with an empty value and a null, grouped (Frutas
// and the Other group Resto) and captioned; a date-time D with a null, its date
// and time parts (the years grouped) and its date as an attribute; a whole
// number K without null.
std::unique_ptr<TestCube> groupedSales()
{
    auto t = std::make_unique<TestCube>();
    t->Data->AddField(QStringLiteral("S"), ftString, 20);
    t->Data->AddField(QStringLiteral("D"), ftDateTime);
    t->Data->AddField(QStringLiteral("K"), ftInteger);
    const struct {
        const char *S;
        Variant D;
        int K;
    } rows[] = {{"pera", at(2022, 3, 1, 9, 30, 5), 3},
                {"manzana", at(2022, 7, 9, 12), 1},
                {"uva", at(2023, 1, 15, 18, 45, 59), 20},
                {"", at(2023, 6, 30, 8, 0, 1), 3},
                {nullptr, Variant::Null(), 9},
                {"pera", at(2023, 12, 31, 23, 59, 59), 50}};
    for (const auto &r : rows)
        t->Data->AppendRecord({r.S ? Variant(QString::fromLatin1(r.S)) : Variant::Null(), r.D, Variant(r.K)});
    t->Source->SetDefaultDateSplitPaths({odt_Year, odt_Month, odt_Day, odt_WeekNumber});
    t->Source->SetDefaultTimeSplitPaths({ott_Hour, ott_Minute});
    t->Open();
    TtvxCommonField *s = t->Cube->Fields()->Items(0);
    s->SetCanGroup(true);
    TtvxCommonGroupManager *g = s->GroupManager();
    auto *sv = static_cast<TtvxCommonUVField *>(s)->UniqueValues();
    const int frutas = g->CreateGroup(QStringLiteral("Frutas"))->Index;
    for (const char *v : {"manzana", "uva"})
        g->AddUVInGroup(sv->GetUVIndex(Variant(QString::fromLatin1(v))), frutas);
    g->CreateOtherGroup();
    g->SetOtherCaption(QStringLiteral("Resto"));
    sv->SetWithCustomCaption(true);
    sv->SetCaption(sv->GetUVIndex(Variant(QStringLiteral("pera"))), QStringLiteral("Pera de agua"));
    TtvxCommonField *year = t->Cube->Fields()->Items(1)->Fields()->Items(0);
    year->SetCanGroup(true);
    year->GroupManager()->AddUVInGroup(1, year->GroupManager()->CreateGroup(QStringLiteral("Antes"))->Index); // 2022
    static_cast<TtvxCommonUVField *>(t->Cube->Fields()->Items(1))
        ->UniqueValues()
        ->SplitManager()
        ->AttributesManager()
        ->SetExistsDateAttribute(true);
    return t;
}

// What the append brings to each field: values before, among and after the
// cube's own, values it holds, a value twice, nulls.
const std::vector<Variant> &brought(int AField)
{
    static const std::vector<Variant> kBrought[] = {
        {Variant(QStringLiteral("naranja")), Variant(QStringLiteral("aaa")), Variant(QStringLiteral("zzz")),
         Variant(QStringLiteral("manzana")), Variant(QStringLiteral("kiwi")), Variant(QStringLiteral("")),
         Variant(QStringLiteral("kiwi")), Variant::Null(), Variant(QStringLiteral("Kiwi"))},
        {at(2024, 2, 29, 10, 0, 1), at(2019, 5, 5, 5, 5, 5), at(2023, 1, 15, 18, 45, 59), at(2022, 7, 9, 12, 0, 1),
         at(2030, 1, 1), Variant::Null(), at(2024, 2, 29, 10, 0, 1), at(2022, 11, 2, 7, 7, 7)},
        {Variant(7), Variant(-5), Variant(100), Variant(3), Variant::Null(), Variant(7), Variant(21)}};
    return kBrought[AField];
}

enum TBringing { bOneByOne, bTogether, bTogetherInValueOrder };

// Adds what the append brings to every field, one value after another or
// together as an append does (finding the values a dictionary holds by a hash
// or by a search onwards, as for values in value order, which these are not);
// the entries each value resolved to.
std::vector<PtvxCommonUV> bring(TtvxCube *ACube, TBringing ABringing)
{
    std::vector<PtvxCommonUV> entries;
    for (int f = 0; f < 3; ++f) {
        TtvxBaseUniqueValues *d = ACube->Fields()->Field(f)->UniqueValues();
        if (ABringing != bOneByOne)
            d->BeginAppend(ABringing == bTogetherInValueOrder);
        for (const Variant &v : brought(f)) {
            PtvxCommonUV e = nullptr;
            d->AddNewVarValue(v, e);
            entries.push_back(e);
        }
        if (ABringing != bOneByOne)
            d->EndAppend();
    }
    return entries;
}

// Everything a field shows by value position that a cube file does not hold:
// positions, captions, groups, attribute links, the date and time parts.
QStringList shown(const TtvxCommonUVField *AField)
{
    QStringList l;
    const TtvxBaseUniqueValues *d = AField->UniqueValues();
    for (int i = 0; i < d->Count(); ++i) {
        QString line = QStringLiteral("%1 %2 %3 g%4")
                           .arg(i)
                           .arg(d->GetUValue(i)->Index)
                           .arg(d->GetCaption(i))
                           .arg(d->GetGroupIndexOfUV(i));
        const TtvxAttributesManager *am = d->SplitManager()->AttributesManager();
        for (int k = 0; k < am->AttributesCount(); ++k)
            line += QStringLiteral(" a%1").arg(am->GetAttributeUVIndex(k, i));
        for (int p = 0; AField->Fields() && p < AField->Fields()->Count(); ++p)
            if (const auto *part = dynamic_cast<const TtvxCommonStdPathField *>(AField->Fields()->Items(p))) {
                const int at = part->PathProcessor()->GetIndexAtBaseUVIndex(i);
                line += QStringLiteral(" p%1:%2:g%3")
                            .arg(part->PathProcessor()->GetValueAtBaseUVIndex(i))
                            .arg(at)
                            .arg(part->StdPathUniqueValues()->GetGroupIndexOfUV(at));
            }
        l << line;
    }
    return l;
}

} // namespace

TEST(TtvxBaseUniqueValuesAppend, ValuesPlacedTogetherMatchOneInsertAfterAnother)
{
    FixedClock clock;
    for (const bool valueOrderIndex : {false, true})
        for (const TBringing bringing : {bTogether, bTogetherInValueOrder}) {
            SCOPED_TRACE(valueOrderIndex ? "list with a value-order index" : "list in value order");
            SCOPED_TRACE(bringing == bTogether ? "found by a hash" : "found by a search");
            auto one = groupedSales(), together = groupedSales();
            for (TestCube *t : {one.get(), together.get()})
                if (valueOrderIndex)
                    for (int f = 0; f < 3; ++f)
                        t->Cube->Fields()->Field(f)->UniqueValues()->BuildIndexList();
            const std::vector<PtvxCommonUV> a = bring(one->Cube.get(), bOneByOne),
                                            b = bring(together->Cube.get(), bringing);
            ASSERT_EQ(a.size(), b.size());
            for (size_t i = 0; i < a.size(); ++i)
                EXPECT_EQ(a[i]->Index, b[i]->Index) << i;
            for (int f = 0; f < 3; ++f) {
                const TtvxCommonUVField *fa = one->Cube->Fields()->Field(f), *fb = together->Cube->Fields()->Field(f);
                EXPECT_EQ(shown(fa), shown(fb)) << f;
                EXPECT_TRUE(fb->UniqueValues()->AddedUValues());
            }
            EXPECT_EQ(saved(one->Cube.get(), TCompressionLevel::clNone),
                      saved(together->Cube.get(), TCompressionLevel::clNone));
        }
    // Not merely alike: in value order, the null first, each value once.
    auto t = groupedSales();
    bring(t->Cube.get(), bTogether);
    QStringList k;
    TtvxBaseUniqueValues *d = t->Cube->Fields()->Field(2)->UniqueValues();
    for (int i = 0; i < d->Count(); ++i)
        k << d->GetCaption(i);
    EXPECT_EQ(k, QStringList({"Null", "-5", "1", "3", "7", "9", "20", "21", "50", "100"}));
}

namespace {

// Sales records from a seed: a customer of 40 (none in one record of 20), a
// time stamp to the second within AYears years from 2022 (none in one of 30)
// and an amount.
void addSales(TMemDataSet &AData, int ARecords, unsigned ASeed, int AYears)
{
    std::mt19937 rng(ASeed);
    for (int r = 0; r < ARecords; ++r) {
        const Variant cliente =
            rng() % 20 == 0 ? Variant::Null() : Variant(QStringLiteral("Cliente %1").arg(rng() % 40));
        const Variant fecha = rng() % 30 == 0
                                  ? Variant::Null()
                                  : Variant::FromDateTime(EncodeDate(2022, 1, 1) + double(rng() % (365 * AYears)) +
                                                          double(rng() % 86400) / 86400.0);
        AData.AppendRecord({cliente, fecha, Variant(int(rng() % 1000))});
    }
}

std::unique_ptr<TestCube> salesCube(std::initializer_list<std::tuple<int, unsigned, int>> AParts)
{
    auto t = std::make_unique<TestCube>();
    t->Data->AddField(QStringLiteral("Cliente"), ftWideString, 20);
    t->Data->AddField(QStringLiteral("Fecha"), ftDateTime);
    t->Data->AddField(QStringLiteral("Importe"), ftInteger);
    for (const auto &[records, seed, years] : AParts)
        addSales(*t->Data, records, seed, years);
    t->Source->SetDefaultDateSplitPaths(
        {odt_Year, odt_Month, odt_Day, odt_DayOfWeek, odt_Quarter, odt_WeekNumber, odt_DayOfYear});
    t->Source->SetDefaultTimeSplitPaths({ott_Hour, ott_Minute});
    t->Open();
    return t;
}

} // namespace

// Appended records whose values come before, among and after the cube's own
// give the cube a load of all records gives, byte for byte, from a cube file
// as from the data source.
TEST(TtvxBaseUniqueValuesAppend, AnAppendGivesTheCubeOfAllRecords)
{
    FixedClock clock;
    const QByteArray all = saved(salesCube({{300, 1, 1}, {200, 2, 3}})->Cube.get(), TCompressionLevel::clNone);
    const QByteArray added = saved(salesCube({{200, 2, 3}})->Cube.get(), TCompressionLevel::clMax);
    for (const bool fromFile : {true, false}) {
        auto t = salesCube({{300, 1, 1}});
        if (fromFile) {
            TBytesStream s(added);
            ASSERT_TRUE(t->Cube->AppendFromStream(&s));
        } else {
            auto more = std::make_unique<TMemDataSet>();
            more->AddField(QStringLiteral("Cliente"), ftWideString, 20);
            more->AddField(QStringLiteral("Fecha"), ftDateTime);
            more->AddField(QStringLiteral("Importe"), ftInteger);
            addSales(*more, 200, 2, 3);
            t->Rows->SetDataSet(more.get());
            t->Source->DeleteFields();
            ASSERT_TRUE(t->Cube->AppendData());
            t->Data = std::move(more);
        }
        EXPECT_EQ(t->Cube->SourceHolder()->RecordsCount(), 500);
        EXPECT_TRUE(saved(t->Cube.get(), TCompressionLevel::clNone) == all) << (fromFile ? "file" : "data source");
    }
}
