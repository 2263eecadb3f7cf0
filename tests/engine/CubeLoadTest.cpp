#include "engine/tvxAttributes.h"
#include "engine/tvxCubeField.h"
#include "engine/tvxCube.h"
#include "engine/tvxDataSource.h"
#include "engine/tvxError.h"
#include "engine/tvxGroups.h"
#include "engine/tvxSplitPaths.h"
#include "engine/tvxXml.h"

#include "platform/data/MemDataSet.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/Stream.h"

#include "CubeTestCubes.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>
#include <QStringList>
#include <random>

namespace {

// Records what a cube tells its listeners and its events, in order.
class Recorder : public TtvxComponent {
public:
    QStringList log;
    bool ExecuteAction(TtvxAction *Action) override
    {
        auto *a = dynamic_cast<TtvxCubeChangeAlert *>(Action->ChangeAlert());
        if (!a)
            return false;
        QString s = QStringLiteral("alert %1 bits %2 field %3").arg(int(a->CubeChangeType())).arg(a->ChangesInCube().Bits()).arg(a->FieldIndex());
        if (auto *sa = dynamic_cast<TtvxCubeSplitsChangeAlert *>(a))
            s += QStringLiteral(" split %1").arg(sa->SplitFieldIndex());
        log << s;
        return true;
    }
};

QString alertText(TtvxCubeChangeType t, TtvxChangesInCube s, int field)
{
    return QStringLiteral("alert %1 bits %2 field %3").arg(int(t)).arg(s.Bits()).arg(field);
}

// A cube over a memory dataset with the program's default parts.
struct Fixture {
    std::unique_ptr<TMemDataSet> data = std::make_unique<TMemDataSet>();
    std::unique_ptr<TtvxDBDataSet> rows = std::make_unique<TtvxDBDataSet>();
    std::unique_ptr<TtvxDataSource> source = std::make_unique<TtvxDataSource>();
    std::unique_ptr<TtvxCube> cube = std::make_unique<TtvxCube>();
    std::unique_ptr<Recorder> recorder = std::make_unique<Recorder>();

    Fixture()
    {
        rows->SetName(QStringLiteral("Rows"));
        rows->SetDataSet(data.get());
        source->SetDataSet(rows.get());
        cube->SetDataSource(source.get());
        cube->SetCubeSource(tvcs_DataSource);
        cube->ListnersManager()->AddListner(recorder.get());
    }
    ~Fixture()
    {
        cube.reset(); // before the recorder it tells
    }
    TtvxCommonUVField *field(const QString &name) const
    {
        return static_cast<TtvxCommonUVField *>(cube->Fields()->ItemsAtName(name));
    }
    QStringList captions(const TtvxCommonField *f) const
    {
        QStringList l;
        for (int i = 0; i < f->UVCount(); ++i)
            l << f->GetCaptionValueAtIndex(i);
        return l;
    }
};

// Sales: region, amount and date.
void sixSales(Fixture &fx)
{
    fx.data->AddField(QStringLiteral("Region"), ftWideString);
    fx.data->AddField(QStringLiteral("Importe"), ftInteger);
    fx.data->AddField(QStringLiteral("Fecha"), ftDateTime);
    const TDateTime d = EncodeDate(2021, 1, 1);
    fx.data->AppendRecord({Variant(QStringLiteral("Norte")), Variant(10), Variant::FromDateTime(d + 0.5)});
    fx.data->AppendRecord({Variant(QStringLiteral("Sur")), Variant(20), Variant::FromDateTime(d)});
    fx.data->AppendRecord({Variant(QStringLiteral("Norte")), Variant(30), Variant::FromDateTime(EncodeDate(2024, 12, 31))});
    fx.data->AppendRecord({Variant::Null(), Variant(10), Variant::Null()});
    fx.data->AppendRecord({Variant(QStringLiteral("Este")), Variant::Null(), Variant::FromDateTime(EncodeDate(2021, 6, 15))});
    fx.data->AppendRecord({Variant(QStringLiteral("Sur")), Variant(40), Variant::FromDateTime(d)});
}

// A memory dataset whose cursor fails when it would move past a given row.
class FailingRows : public TMemDataSet {
public:
    int FailAfter = -1; // 0-based row whose Next raises; -1 never
protected:
    bool InternalNext() override
    {
        if (FailAfter >= 0 && CurrentRow() == FailAfter)
            throw EDatabaseError(QStringLiteral("Conexión perdida en la fila %1").arg(FailAfter + 1));
        return TMemDataSet::InternalNext();
    }
};

// Rows of a text, a number and a date, each row's values new to the cube from row `from` on.
void fillRows(TMemDataSet &data, int from, int count)
{
    for (int r = from; r < from + count; ++r)
        data.AppendRecord({Variant(QStringLiteral("Cliente %1").arg(r)), Variant(r),
                           Variant::FromDateTime(EncodeDate(2000, 1, 1) + r)});
}

// The fixture's rows go on with the given datasets, one after the other.
void chainTo(Fixture &fx, std::vector<TDataSet *> ANext)
{
    fx.rows->SetUseMultiLoad(true);
    fx.rows->OnGetNextDataset = [next = std::move(ANext)](TtvxDBDataSet *, TDataSet *&ds) mutable {
        if (next.empty())
            return false;
        ds = next.front();
        next.erase(next.begin());
        return true;
    };
}

} // namespace

TEST(TtvxCube, LoadsFieldsDictionariesAndRecords)
{
    Fixture fx;
    sixSales(fx);
    fx.cube->SetActive(true);
    ASSERT_TRUE(fx.cube->Active());
    ASSERT_EQ(fx.cube->Fields()->Count(), 3);
    EXPECT_EQ(fx.cube->SourceHolder()->RecordsCount(), 6);
    EXPECT_EQ(fx.captions(fx.field(QStringLiteral("Region"))),
              (QStringList{QStringLiteral("Null"), QStringLiteral("Este"), QStringLiteral("Norte"), QStringLiteral("Sur")}));
    EXPECT_EQ(fx.field(QStringLiteral("Importe"))->UVCount(), 5);
    // every record points at the value it was read from
    const TtvxCommonUVField *region = fx.field(QStringLiteral("Region"));
    const QStringList expected{QStringLiteral("Norte"), QStringLiteral("Sur"), QStringLiteral("Norte"), QString(),
                               QStringLiteral("Este"), QStringLiteral("Sur")};
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(VarToStr(fx.cube->SourceHolder()->GetUniqueValueAsVariant(r, region)), expected[r]) << r;
}

TEST(TtvxCube, OpenAndCloseTellInOrder)
{
    Fixture fx;
    sixSales(fx);
    QStringList &log = fx.recorder->log;
    fx.cube->BeforeOpen = [&](TObject *) { log << QStringLiteral("BeforeOpen"); };
    fx.cube->AfterOpen = [&](TObject *) { log << QStringLiteral("AfterOpen"); };
    fx.cube->BeforeClose = [&](TObject *) { log << QStringLiteral("BeforeClose active %1").arg(fx.cube->Active()); };
    fx.cube->AfterClose = [&](TObject *) { log << QStringLiteral("AfterClose fields %1").arg(fx.cube->Fields()->Count()); };
    fx.cube->OnStartChange = [&](TObject *) { log << QStringLiteral("start"); };
    fx.cube->SetActive(true);
    fx.cube->SetActive(true); // already open: nothing
    fx.cube->SetActive(false);
    EXPECT_EQ(log, (QStringList{QStringLiteral("BeforeOpen"), alertText(ccht_All, {chc_AfterOpen}, 0), QStringLiteral("AfterOpen"),
                                QStringLiteral("BeforeClose active 1"), alertText(ccht_All, {chc_AfterClose}, 0),
                                QStringLiteral("AfterClose fields 0")}));
}

TEST(TtvxCube, NothingOpensWithoutASource)
{
    Fixture fx;
    sixSales(fx);
    bool fired = false;
    fx.cube->BeforeOpen = [&](TObject *) { fired = true; };
    fx.cube->SetCubeSource(tvcs_None);
    fx.cube->Open();
    EXPECT_FALSE(fired);
    EXPECT_FALSE(fx.cube->Active());
    fx.cube->SetCaption(QStringLiteral("Ventas"));
    fx.cube->SetCaption(QStringLiteral("Ventas"));
    EXPECT_EQ(fx.recorder->log, QStringList{alertText(ccht_NeedRedraw, {chc_Caption}, 0)});
}

TEST(TtvxCube, ValidationMessages)
{
    Fixture fx;
    sixSales(fx);
    TtvxSourceFields *fields = fx.source->Fields();
    TtvxSourceField *a = fields->Add();
    a->SetSourceFieldType(tvxsft_Reference);
    static_cast<TtvxReferenceDataField *>(a->DataField())->SetDataFieldName(QStringLiteral("Region"));
    TtvxSourceField *b = fields->Add();
    b->SetSourceFieldType(tvxsft_Reference);
    static_cast<TtvxReferenceDataField *>(b->DataField())->SetDataFieldName(QStringLiteral("Importe"));
    b->DataField()->SetCubeFieldName(QStringLiteral("REGION"));
    b->DataField()->SetCubeFieldDisplayLabel(QStringLiteral("Region"));
    TtvxSourceField *c = fields->Add();
    c->SetSourceFieldType(tvxsft_Reference);
    try {
        fx.cube->SetActive(true);
        FAIL();
    } catch (const EtvError &e) {
        EXPECT_EQ(e.ErrorCode(), 0);
        EXPECT_EQ(e.Message, QStringLiteral("Duplicate Field Name: REGION;\r\nDuplicate Field Label: Region;\r\n"));
    }
    EXPECT_FALSE(fx.cube->Active());
    fields->Delete(1);
    QString message;
    EXPECT_FALSE(fx.source->Test(message, false));
    EXPECT_EQ(message, QStringLiteral("DataFieldName is empty;\r\nCubeFieldName is empty;\r\nField  not exists in DataSet Rows;\r\n"));
    // skipping faulty fields loads the others
    fx.cube->SetSkipFieldsWithError(true);
    fx.cube->SetActive(true);
    ASSERT_TRUE(fx.cube->Active());
    EXPECT_EQ(fx.cube->Fields()->Count(), 1);

    TtvxDataSource alone;
    EXPECT_FALSE(alone.Open());
    EXPECT_FALSE(alone.Test(message, false));
    EXPECT_EQ(message, QStringLiteral("Main DataSet is not assigned;\r\n"));
}

TEST(TtvxCube, DatePartsOfTheDefaultParts)
{
    Fixture fx;
    sixSales(fx);
    fx.source->SetDefaultDateSplitPaths({odt_None, odt_Year, odt_DayOfWeek, odt_WeekNumber});
    EXPECT_FALSE(fx.source->DefaultDateSplitPaths().Contains(odt_None));
    fx.source->SetDefaultTimeSplitPaths({ott_Hour});
    fx.cube->SetActive(true);
    TtvxCommonUVField *fecha = fx.field(QStringLiteral("Fecha"));
    ASSERT_EQ(fecha->Fields()->Count(), 4);
    const auto *week = static_cast<TtvxCommonStdPathField *>(fecha->GetAttribute(QStringLiteral("#WeekNumber_Fecha")));
    const auto *dow = static_cast<TtvxCommonStdPathField *>(fecha->GetAttribute(QStringLiteral("#DayOfWeeek_Fecha")));
    const auto *hour = static_cast<TtvxCommonStdPathField *>(fecha->GetAttribute(QStringLiteral("#Hour_Fecha")));
    ASSERT_TRUE(week && dow && hour);
    TtvxSourceHolder *h = fx.cube->SourceHolder();
    auto partOf = [&](int row, const TtvxCommonStdPathField *f) {
        return int(f->PathProcessor()->GetValueAtIndex(h->GetUniqueValueIndex(row, f)));
    };
    EXPECT_EQ(partOf(1, dow), 5);    // 2021-01-01, a Friday
    EXPECT_EQ(partOf(1, week), 53);  // week 53 of 2020
    EXPECT_EQ(partOf(2, week), 200); // 2024-12-31: week 1 of 2025
    EXPECT_EQ(partOf(4, week), 124); // 2021-06-15
    EXPECT_EQ(partOf(3, week), 0);   // null master: date parts 0
    EXPECT_EQ(partOf(3, hour), -1);  // time parts -1
    EXPECT_EQ(partOf(0, hour), 12);
}

// Many time stamps, most sharing their day and hour with others: the
// dictionary holds them in the order their comparison gives, and every date
// and time part of every entry is the one its stamp decodes to.
TEST(TtvxCube, ManyTimeStampsSortAndSplitAsEachOneAlone)
{
    Fixture fx;
    fx.data->AddField(QStringLiteral("Fecha"), ftTimeStamp);
    std::mt19937 rng(7);
    for (int r = 0; r < 90000; ++r) {
        if (r % 97 == 0) {
            fx.data->AppendRecord({Variant::Null()});
            continue;
        }
        TSQLTimeStamp s{};
        s.Year = quint16(2023 + rng() % 2);
        s.Month = quint16(1 + rng() % 12);
        s.Day = quint16(1 + rng() % 28);
        s.Hour = quint16(8 + rng() % 3);
        s.Minute = quint16(rng() % 60);
        s.Second = quint16(rng() % 60);
        s.Fractions = rng() % 4 == 0 ? quint32(rng() % 1000) : 0;
        fx.data->AppendRecord({Variant(s)});
    }
    fx.source->SetDefaultDateSplitPaths({odt_Year, odt_Month, odt_Day, odt_DayOfWeek, odt_Quarter, odt_WeekNumber,
                                         odt_DayOfYear});
    fx.source->SetDefaultTimeSplitPaths({ott_Hour, ott_Minute, ott_Second, ott_Millisecond});
    fx.cube->SetActive(true);
    TtvxBaseUniqueValues *d = fx.field(QStringLiteral("Fecha"))->UniqueValues();
    ASSERT_GT(d->Count(), 70000);
    ASSERT_TRUE(d->GetIsNull(0));
    auto stampAt = [&](int i) { return d->GetValueAsVariantByIndex(i).AsSQLTimeStamp(); };
    for (int i = 2; i < d->Count(); ++i)
        ASSERT_LT(d->DataTypeProcessor()->Compare(d->GetUValue(i - 1), d->GetUValue(i)), 0) << i;
    TtvxDatePathsManager *dates = d->SplitManager()->DatePathsManager();
    TtvxTimePathsManager *times = d->SplitManager()->TimePathsManager();
    for (int i = 0; i < d->Count(); ++i) {
        const bool null = i == 0;
        const TSQLTimeStamp s = null ? TSQLTimeStamp{} : stampAt(i);
        const qint64 day = null ? 0 : DateTimeToTimeStamp(EncodeDate(s.Year, s.Month, s.Day)).Date;
        const TtvxDateParts parts =
            tvxDecodeDateParts(day, fx.cube->DayOfWeekISO8601(), fx.cube->WeekNumberISO8601(), true);
        for (int p = odt_Year; p <= odt_DayOfYear; ++p)
            ASSERT_EQ(dates->PathField(p)->PathProcessor()->GetValueAtBaseUVIndex(i),
                      null ? 0 : tvxDatePartValue(parts, TtvxDateType(p)))
                << i << " date part " << p;
        const int timeParts[] = {0, s.Hour, s.Minute, s.Second, int(s.Fractions)};
        for (int p = ott_Hour; p <= ott_Millisecond; ++p)
            ASSERT_EQ(times->PathField(p)->PathProcessor()->GetValueAtBaseUVIndex(i), null ? -1 : timeParts[p])
                << i << " time part " << p;
    }
}

TEST(TtvxDateParts, IsoAndPlainRules)
{
    const struct {
        int y, m, d;
        bool isoDay, isoWeek;
        int dow, week;
    } cases[] = {
        {2021, 1, 1, true, true, 5, 53},    {2024, 12, 31, true, true, 2, 200}, {2021, 6, 15, true, true, 2, 124},
        {2021, 1, 1, false, false, 6, 101}, {2024, 12, 31, false, false, 3, 153}, {2020, 12, 31, true, true, 4, 153},
    };
    for (const auto &c : cases) {
        const qint64 n = DateTimeToTimeStamp(EncodeDate(c.y, c.m, c.d)).Date;
        const TtvxDateParts p = tvxDecodeDateParts(n, c.isoDay, c.isoWeek, true);
        EXPECT_EQ(p.DayOfWeek, c.dow) << c.y << c.m << c.d;
        EXPECT_EQ(p.Week, c.week) << c.y << c.m << c.d;
        EXPECT_EQ(p.Year, c.y);
        EXPECT_EQ(p.Month, c.m);
        EXPECT_EQ(p.Day, c.d);
    }
    EXPECT_EQ(tvxDecodeDateParts(0, true, true, true).Week, 100);
}

TEST(TtvxCube, AlertsOfFieldAndSplitOperations)
{
    Fixture fx;
    sixSales(fx);
    fx.source->SetDefaultDateSplitPaths({odt_Year});
    fx.cube->SetActive(true);
    QStringList &log = fx.recorder->log;
    log.clear();
    TtvxCommonUVField *fecha = fx.field(QStringLiteral("Fecha"));
    const int fi = fecha->Index();

    fx.cube->AddDatePath(fecha, odt_Month);
    fx.cube->AddDatePath(fecha, odt_Month); // present: nothing
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0], alertText(ccht_OneSplit, {chc_AddedOneSplit}, fi) + QStringLiteral(" split 1"));
    EXPECT_EQ(fecha->GetAttribute(QStringLiteral("#Month_Fecha"))->UVCount(), 4); // null, 1, 6, 12

    log.clear();
    fx.cube->RemoveDatePath(fecha, odt_Month);
    EXPECT_EQ(log, (QStringList{alertText(ccht_OneSplit, {chc_DeletingOneSplit}, fi) + QStringLiteral(" split 1"),
                                alertText(ccht_OneSplit, {chc_DeletedOneSplit}, fi) + QStringLiteral(" split 1")}));

    log.clear();
    fx.cube->SetDatePaths(fi, {odt_Quarter});
    EXPECT_EQ(log, QStringList{alertText(ccht_FieldList, {chc_ChangedSplits}, fi) + QStringLiteral(" split -1")});
    EXPECT_EQ(fecha->Fields()->Count(), 1);

    log.clear();
    TtvxCFieldProperties calc;
    calc.FieldProperties.CubeFieldName = QStringLiteral("Doble");
    calc.FieldProperties.DataType = tvdt_Integer;
    calc.CFieldType = tvft_Event;
    fx.cube->OnGetCalcValue = [](TtvxCube *, const QString &, TtvxSourceRecord *r, Variant &v) {
        const Variant x = r->Value(QStringLiteral("Importe"));
        if (x.IsNull())
            return false;
        v = Variant(x.AsInteger() * 2);
        return true;
    };
    fx.cube->AddCFields({calc});
    EXPECT_EQ(log, QStringList{alertText(ccht_FieldList, {chc_AddedFields}, -1)});
    EXPECT_EQ(fx.captions(fx.field(QStringLiteral("Doble"))).size(), 5);

    log.clear();
    fx.cube->DeleteFieldAt(0);
    fx.cube->DeleteFieldAt(99);
    EXPECT_EQ(log, QStringList{alertText(ccht_FieldList, {chc_DeletedField}, 0)});
    EXPECT_EQ(fx.cube->SourceHolder()->BaseFieldsCount(), fx.cube->Fields()->Count());
}

TEST(TtvxCube, CalculatedFieldsWithoutAValueHoldNull)
{
    Fixture fx;
    sixSales(fx);
    fx.cube->SetActive(true);
    TtvxCFieldProperties simple;
    simple.FieldProperties.CubeFieldName = QStringLiteral("S");
    simple.FieldProperties.DataType = tvdt_Integer;
    simple.CFieldType = tvft_Simple;
    TtvxCFieldProperties event = simple;
    event.FieldProperties.CubeFieldName = QStringLiteral("E");
    event.CFieldType = tvft_Event;
    QList<Variant> seen;
    fx.cube->OnGetCalcValue = [&](TtvxCube *, const QString &, TtvxSourceRecord *r, Variant &) {
        seen << r->Value(QStringLiteral("nada")) << r->ValueAt(99);
        return false;
    };
    fx.cube->AddCFields({simple, event});
    for (const char *name : {"S", "E"}) {
        const TtvxCommonUVField *f = fx.field(QString::fromLatin1(name));
        ASSERT_EQ(f->UVCount(), 1);
        EXPECT_TRUE(f->UniqueValues()->GetIsNull(0));
    }
    ASSERT_FALSE(seen.isEmpty());
    for (const Variant &v : seen)
        EXPECT_TRUE(v.IsNull());
}

TEST(TtvxCube, AttributesFromASecondDataset)
{
    Fixture fx;
    fx.data->AddField(QStringLiteral("Cliente"), ftInteger);
    for (int k : {1, 2, 3, 1})
        fx.data->AppendRecord({Variant(k)});
    TMemDataSet names;
    names.AddField(QStringLiteral("Id"), ftInteger);
    names.AddField(QStringLiteral("Nombre"), ftWideString);
    names.AppendRecord({Variant(1), Variant(QStringLiteral("Ana"))});
    names.AppendRecord({Variant(2), Variant(QStringLiteral("Beto"))});
    names.AppendRecord({Variant(1), Variant(QStringLiteral("Ana María"))}); // the later row wins
    names.AppendRecord({Variant(9), Variant(QStringLiteral("Nadie"))});
    TtvxDBDataSet nameRows;
    nameRows.SetDataSet(&names);
    TtvxSourceField *cliente = fx.source->Fields()->Add();
    cliente->SetSourceFieldType(tvxsft_Reference);
    static_cast<TtvxReferenceDataField *>(cliente->DataField())->SetDataFieldName(QStringLiteral("Cliente"));
    TtvxSourceField *nombre = cliente->SplitProperty()->Attributes()->Add();
    nombre->SetSourceFieldType(tvxsft_Reference);
    auto *props = static_cast<TtvxReferenceAttributeSFProperties *>(nombre->SourceFieldProperties());
    props->SetDataSet(&nameRows);
    props->DataField()->SetDataFieldName(QStringLiteral("Nombre"));
    props->IdField()->SetDataFieldName(QStringLiteral("Id"));
    fx.cube->SetActive(true);
    ASSERT_TRUE(fx.cube->Active());
    TtvxCommonUVField *c = fx.field(QStringLiteral("Cliente"));
    auto *n = static_cast<TtvxCommonUVField *>(c->GetAttribute(QStringLiteral("Nombre")));
    ASSERT_TRUE(n);
    TtvxSourceHolder *h = fx.cube->SourceHolder();
    auto nameOf = [&](int row) { return n->GetCaptionValueAtIndex(h->GetUniqueValueIndex(row, n)); };
    EXPECT_EQ(nameOf(0), QStringLiteral("Ana María"));
    EXPECT_EQ(nameOf(1), QStringLiteral("Beto"));
    EXPECT_EQ(nameOf(2), QStringLiteral("Null")); // no row for client 3
    // both spellings of client 1 are values of the attribute; Nadie is not (no LoadAllValues)
    EXPECT_EQ(fx.captions(n), (QStringList{QStringLiteral("Null"), QStringLiteral("Ana"), QStringLiteral("Ana María"),
                                           QStringLiteral("Beto")}));
    // recomputing the splits keeps the links read from the second dataset
    c->UniqueValues()->RefillSplitValues();
    EXPECT_EQ(nameOf(0), QStringLiteral("Ana María"));
    EXPECT_EQ(nameOf(1), QStringLiteral("Beto"));
}

namespace {

// A source field of the column AColumn whose attributes are the columns
// AAttributes of the same rows, ordered by the attribute AOrderBy.
TtvxSourceField *orderedByAttribute(Fixture &fx, const QString &AColumn, const QStringList &AAttributes,
                                    const QString &AOrderBy)
{
    TtvxSourceField *field = fx.source->Fields()->Add();
    field->SetSourceFieldType(tvxsft_Reference);
    static_cast<TtvxReferenceDataField *>(field->DataField())->SetDataFieldName(AColumn);
    for (const QString &name : AAttributes) {
        TtvxSourceField *a = field->SplitProperty()->Attributes()->Add();
        a->SetSourceFieldType(tvxsft_Reference);
        auto *props = static_cast<TtvxReferenceAttributeSFProperties *>(a->SourceFieldProperties());
        props->SetDataSet(fx.rows.get());
        props->DataField()->SetDataFieldName(name);
    }
    field->SourceFieldProperties()->OrderSourceAttribute = AOrderBy;
    return field;
}

} // namespace

TEST(TtvxCube, OrderByAnAttributeKeepsLookupsWorking)
{
    Fixture fx;
    fx.data->AddField(QStringLiteral("Mes"), ftWideString);
    fx.data->AddField(QStringLiteral("Num"), ftInteger);
    const QStringList meses{QStringLiteral("Enero"), QStringLiteral("Febrero"), QStringLiteral("Marzo"), QStringLiteral("Abril")};
    for (int i = 0; i < meses.size(); ++i)
        fx.data->AppendRecord({Variant(meses[i]), Variant(i + 1)});
    orderedByAttribute(fx, QStringLiteral("Mes"), {QStringLiteral("Num")}, QStringLiteral("num"));
    fx.cube->SetActive(true);
    TtvxCommonUVField *f = fx.field(QStringLiteral("Mes"));
    EXPECT_EQ(fx.captions(f), meses);
    for (int i = 0; i < meses.size(); ++i)
        EXPECT_EQ(f->UniqueValues()->GetUVIndex(Variant(meses[i])), i) << qPrintable(meses[i]);
}

// A field ordered by an attribute is stored in that order, not in value
// order: read back from a cube file, its attributes still give each record
// the values it had (the reader linked the attribute of the n-th value stored
// to the n-th value in value order).
TEST(TtvxCube, OrderByAnAttributeSurvivesACubeFile)
{
    Fixture fx;
    fx.data->AddField(QStringLiteral("Mes"), ftWideString);
    fx.data->AddField(QStringLiteral("Num"), ftInteger);
    fx.data->AddField(QStringLiteral("Trimestre"), ftString, 2);
    const QStringList meses{QStringLiteral("Enero"), QStringLiteral("Febrero"), QStringLiteral("Marzo"),
                            QStringLiteral("Abril")};
    for (int i = 0; i < meses.size(); ++i)
        fx.data->AppendRecord({Variant(meses[i]), Variant(i + 1), Variant(i < 3 ? "T1" : "T2")});
    // Mes ordered by its reference attribute Num; Trimestre another attribute of it.
    orderedByAttribute(fx, QStringLiteral("Mes"), {QStringLiteral("Num"), QStringLiteral("Trimestre")},
                       QStringLiteral("num"));
    fx.cube->SetActive(true);
    ASSERT_EQ(fx.captions(fx.field(QStringLiteral("Mes"))), meses);
    // Each record's captions of every field, as the rows give them.
    auto captionsOf = [](TtvxCube *ACube) {
        QStringList all;
        TtvxCommonField *mes = ACube->Fields()->ItemsAtName(QStringLiteral("Mes"));
        for (int r = 0; r < ACube->SourceHolder()->RecordsCount(); ++r)
            for (TtvxCommonField *f : {mes, mes->Fields()->Items(0), mes->Fields()->Items(1)})
                all << ACube->SourceHolder()->GetUniqueValueCaption(r, f);
        return all.join(QLatin1Char(' ')).toStdString();
    };
    const std::string expected = "Enero 1 T1 Febrero 2 T1 Marzo 3 T1 Abril 4 T2";
    ASSERT_EQ(captionsOf(fx.cube.get()), expected);
    for (const TCompressionLevel level : {TCompressionLevel::clNone, TCompressionLevel::clMax}) {
        TMemoryStream file;
        fx.cube->SaveToStream(file, level);
        file.SetPosition(0);
        TtvxCube back;
        ASSERT_TRUE(back.LoadFromStream(&file));
        EXPECT_EQ(captionsOf(&back), expected);
    }
}

namespace {

// A row of a date-time and the place its date is ordered at (an invalid day
// is a null date, which takes no place).
struct TDatedRow {
    QDate Day;
    QTime Time;
    int Orden;
};

// Rows of "Fecha" and "Orden" into the fixture's dataset (the columns made
// when it has none), and, unless the source has its fields, "Fecha" split
// into every date and time part and ordered by its attribute "Orden".
void datedRows(Fixture &fx, const std::vector<TDatedRow> &ARows)
{
    if (fx.data->FieldCount() == 0) {
        fx.data->AddField(QStringLiteral("Fecha"), ftDateTime);
        fx.data->AddField(QStringLiteral("Orden"), ftInteger);
    }
    for (const TDatedRow &r : ARows) {
        const QDate d = r.Day;
        const QTime t = r.Time;
        if (d.isValid())
            fx.data->AppendRecord({Variant::FromDateTime(EncodeDateTime(d.year(), d.month(), d.day(), t.hour(),
                                                                        t.minute(), t.second(), t.msec())),
                                   Variant(r.Orden)});
        else
            fx.data->AppendRecord({Variant::Null(), Variant::Null()});
    }
    if (fx.source->Fields()->Count() > 0)
        return;
    TtvxSourceField *fecha =
        orderedByAttribute(fx, QStringLiteral("Fecha"), {QStringLiteral("Orden")}, QStringLiteral("Orden"));
    fecha->SplitProperty()->SetDateSplitPaths(
        {odt_Year, odt_Month, odt_Day, odt_DayOfWeek, odt_Quarter, odt_WeekNumber, odt_DayOfYear});
    fecha->SplitProperty()->SetTimeSplitPaths({ott_Hour, ott_Minute, ott_Second, ott_Millisecond});
}

// A row as its parts should be, worked out from the row's day and time with
// QDate and QTime (ISO weekdays and weeks, the cube's defaults): year, month, day,
// weekday, quarter, week (100 + week, the week alone when it belongs to the
// year before, 200 when to the year after), day of the year, hour, minute,
// second, millisecond; then the order. A null date has date parts 0 and time
// parts -1.
QString expectedRow(const TDatedRow &ARow)
{
    if (!ARow.Day.isValid())
        return QStringLiteral("0 0 0 0 0 0 0 -1 -1 -1 -1 | Null");
    const QDate d = ARow.Day;
    const QTime t = ARow.Time;
    int weekYear = 0;
    const int week = d.weekNumber(&weekYear);
    const int weekCode = weekYear == d.year() ? 100 + week : weekYear < d.year() ? week : 200;
    QStringList parts;
    for (const int v : {d.year(), d.month(), d.day(), d.dayOfWeek(), (d.month() - 1) / 3 + 1, weekCode, d.dayOfYear(),
                        t.hour(), t.minute(), t.second(), t.msec()})
        parts << QString::number(v);
    return parts.join(QLatin1Char(' ')) + QStringLiteral(" | ") + QString::number(ARow.Orden);
}

// Each record of a cube as expectedRow writes it, a line each, from the cube:
// its date and time parts as a record reads them and as a slice reads a whole
// column, which must agree, then its "Orden".
std::string cubeRows(TtvxCube *ACube)
{
    auto *fecha = static_cast<TtvxCommonUVField *>(ACube->Fields()->ItemsAtName(QStringLiteral("Fecha")));
    TtvxSplitManager *sm = fecha->UniqueValues()->SplitManager();
    std::vector<const TtvxCommonStdPathField *> parts;
    for (int p = odt_Year; p <= odt_DayOfYear; ++p)
        parts.push_back(sm->DatePathsManager()->PathField(p));
    for (int p = ott_Hour; p <= ott_Millisecond; ++p)
        parts.push_back(sm->TimePathsManager()->PathField(p));
    const TtvxSourceHolder *h = ACube->SourceHolder();
    const int records = h->RecordsCount();
    QStringList rows(records);
    for (const TtvxCommonStdPathField *part : parts) {
        std::vector<qint32> column(static_cast<size_t>(records));
        h->FillUniqueValueIndexes(part, records, column.data());
        for (int r = 0; r < records; ++r) {
            const int i = h->GetUniqueValueIndex(r, part);
            rows[r] += (i == column[size_t(r)] ? QString::number(part->PathProcessor()->GetValueAtIndex(i))
                                               : QStringLiteral("(%1 or %2)").arg(i).arg(column[size_t(r)])) +
                       QLatin1Char(' ');
        }
    }
    const TtvxCommonField *orden = fecha->GetAttribute(QStringLiteral("Orden"));
    for (int r = 0; r < records; ++r)
        rows[r] += QStringLiteral("| ") + h->GetUniqueValueCaption(r, orden);
    return rows.join(QLatin1Char('\n')).toStdString();
}

std::string expectedRows(const std::vector<TDatedRow> &ARows)
{
    QStringList rows;
    for (const TDatedRow &r : ARows)
        rows << expectedRow(r);
    return rows.join(QLatin1Char('\n')).toStdString();
}

TDatedRow dated(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond, int AMSec, int AOrden)
{
    return {QDate(AYear, AMonth, ADay), QTime(AHour, AMinute, ASecond, AMSec), AOrden};
}

} // namespace

// A date-time field ordered by an attribute keeps its values in that order,
// not in value order. Every record still reads the date and time parts of its
// own date-time: after loading, after a save and a reload (the parts worked out
// again, or read from the file), and after appending rows or a cube file.
TEST(TtvxCube, PartsOfAFieldOrderedByAnAttributeAreThoseOfEachRecord)
{
    // Ordered by Orden the dates run 15 Jun, 15 Apr, 31 Dec 2024, 31 Dec 2020,
    // 1 Jan 2021; in value order 31 Dec 2020 comes first.
    const std::vector<TDatedRow> rows{
        dated(2021, 1, 1, 10, 30, 15, 500, 4),
        dated(2021, 4, 15, 8, 5, 0, 0, 1),
        dated(2020, 12, 31, 23, 59, 59, 0, 3),
        dated(2021, 1, 1, 10, 30, 15, 500, 4),
        {QDate(), QTime(), 0},
        dated(2024, 12, 31, 6, 0, 0, 0, 2),
        dated(2021, 6, 15, 12, 0, 0, 0, 0),
    };
    FixedClock clock; // the saves below compare byte for byte, timestamps included
    Fixture fx;
    datedRows(fx, rows);
    fx.cube->SetActive(true);
    ASSERT_TRUE(fx.cube->Active());
    TtvxCommonUVField *fecha = fx.field(QStringLiteral("Fecha"));
    ASSERT_EQ(fx.captions(fecha->GetAttribute(QStringLiteral("Orden"))).join(QLatin1Char(' ')),
              QStringLiteral("Null 0 1 2 3 4"));
    // The values stand in the order of their attribute: the n-th value has the n-th Orden.
    for (int i = 0; i < fecha->UVCount(); ++i)
        ASSERT_EQ(fecha->UniqueValues()->SplitManager()->AttributesManager()->GetAttributeUVIndex(0, i), i);
    EXPECT_EQ(cubeRows(fx.cube.get()), expectedRows(rows));

    // Saved and read back, the parts worked out again from the values read.
    auto roundTrip = [&](const std::vector<TDatedRow> &AExpected, const char *AWhat) {
        TMemoryStream file;
        fx.cube->SaveToStream(file, TCompressionLevel::clMax);
        file.SetPosition(0);
        TtvxCube back;
        ASSERT_TRUE(back.LoadFromStream(&file)) << AWhat;
        EXPECT_EQ(cubeRows(&back), expectedRows(AExpected)) << AWhat;
        TMemoryStream again;
        back.SaveToStream(again, TCompressionLevel::clMax);
        EXPECT_EQ(again.Bytes(), file.Bytes()) << AWhat;
    };
    roundTrip(rows, "parts worked out");

    // A group and a caption of a value, which go with it as values come in.
    TtvxBaseUniqueValues *values = fecha->UniqueValues();
    const Variant closing = Variant::FromDateTime(EncodeDateTime(2020, 12, 31, 23, 59, 59, 0));
    const Variant april = Variant::FromDateTime(EncodeDateTime(2021, 4, 15, 8, 5, 0, 0));
    fecha->SetCanGroup(true);
    fecha->GroupManager()->AddUVInGroup(values->GetUVIndex(closing),
                                        fecha->GroupManager()->CreateGroup(QStringLiteral("Cierre"))->Index);
    values->SetWithCustomCaption(true);
    values->SetCaption(values->GetUVIndex(april), QStringLiteral("Abril"));
    // Each value in a group or captioned "Abril": its Orden, its group, its caption.
    const TtvxCommonField *orden = fecha->GetAttribute(QStringLiteral("Orden"));
    auto groupedAndCaptioned = [&] {
        QStringList l;
        for (int i = 0; i < values->Count(); ++i) {
            const int group = fecha->GroupManager()->GroupOfUV(i);
            const bool captioned = values->GetCaption(i) == QStringLiteral("Abril");
            if (group >= 0 || captioned)
                l << QStringLiteral("%1 %2 %3")
                         .arg(orden->GetCaptionValueAtIndex(
                             values->SplitManager()->AttributesManager()->GetAttributeUVIndex(0, i)))
                         .arg(group)
                         .arg(captioned ? QStringLiteral("Abril") : QStringLiteral("-"));
        }
        return l.join(QLatin1Char(',')).toStdString();
    };
    ASSERT_EQ(groupedAndCaptioned(), "1 -1 Abril,3 0 -");

    // Rows appended from the source: new dates before, between and after the
    // others, and one the cube holds.
    const std::vector<TDatedRow> more{dated(2019, 7, 7, 7, 7, 7, 7, 6), dated(2021, 3, 1, 0, 0, 0, 0, 5),
                                      dated(2021, 1, 1, 10, 30, 15, 500, 4), dated(2030, 2, 28, 18, 45, 0, 0, -1)};
    fx.data = std::make_unique<TMemDataSet>();
    fx.rows->SetDataSet(fx.data.get());
    datedRows(fx, more);
    ASSERT_TRUE(fx.cube->AppendData());
    std::vector<TDatedRow> all = rows;
    all.insert(all.end(), more.begin(), more.end());
    EXPECT_EQ(cubeRows(fx.cube.get()), expectedRows(all));

    // A cube file of the same fields appended.
    const std::vector<TDatedRow> filed{dated(2022, 8, 31, 9, 9, 0, 0, 7), dated(2020, 12, 31, 23, 59, 59, 0, 3),
                                       dated(2018, 1, 1, 1, 1, 0, 0, -2)};
    Fixture other;
    datedRows(other, filed);
    other.cube->SetActive(true);
    ASSERT_TRUE(other.cube->Active());
    TMemoryStream file;
    other.cube->SaveToStream(file, TCompressionLevel::clNone);
    file.SetPosition(0);
    ASSERT_TRUE(fx.cube->AppendFromStream(&file));
    all.insert(all.end(), filed.begin(), filed.end());
    EXPECT_EQ(cubeRows(fx.cube.get()), expectedRows(all));
    EXPECT_EQ(groupedAndCaptioned(), "1 -1 Abril,3 0 -");

    // The parts kept in the file, in the order of their values there.
    for (int i = 0; i < fecha->Fields()->Count(); ++i)
        if (dynamic_cast<TtvxCommonStdPathField *>(fecha->Fields()->Items(i)))
            fecha->Fields()->Items(i)->SetSaved(true);
    roundTrip(all, "parts in the file");
}

TEST(TtvxCube, GroupsOrderAndOtherGroup)
{
    Fixture fx;
    sixSales(fx);
    fx.cube->SetActive(true);
    TtvxCommonUVField *region = fx.field(QStringLiteral("Region"));
    region->SetCanGroup(true);
    TtvxCommonGroupManager *g = region->GroupManager();
    EXPECT_EQ(g->CountInNonGroups(), 4);
    g->CreateGroup(QStringLiteral("A"));
    g->CreateOtherGroup();
    g->CreateGroup(QStringLiteral("B"));
    ASSERT_EQ(region->GroupCount(), 3);
    EXPECT_EQ(region->GetGroupCaption(0), QStringLiteral("A"));
    EXPECT_EQ(region->GetGroupCaption(1), QStringLiteral("B"));
    EXPECT_EQ(region->GetGroupCaption(2), QStringLiteral("Other"));
    g->AddUVInGroup(2, 1); // Norte into B
    g->AddUVInGroup(3, 1); // Sur into B
    g->AddUVInGroup(1, 2); // already in the Other group: nothing
    try {
        g->AddUVInGroup(2, 2);
        FAIL();
    } catch (const EtvError &e) {
        EXPECT_EQ(e.ErrorCode(), 3);
    }
    g->DeleteGroup(1);
    EXPECT_EQ(g->OtherGroupIndex(), 1);
    EXPECT_EQ(g->GetCountInGroup(1), 4);
    g->DeleteGroup(1); // the Other group is only hidden
    EXPECT_FALSE(g->ExistsOther());
    EXPECT_EQ(g->OtherGroupIndex(), -1);
    EXPECT_EQ(g->CountInNonGroups(), 4);
}

TEST(TtvxCube, GroupsXmlRoundTrip)
{
    Fixture fx;
    sixSales(fx);
    fx.source->SetDefaultDateSplitPaths({odt_Month});
    fx.cube->SetActive(true);
    TtvxCommonUVField *region = fx.field(QStringLiteral("Region"));
    region->SetCanGroup(true);
    TtvxCommonGroupManager *g = region->GroupManager();
    g->CreateGroup(QStringLiteral("Costa"));
    g->CreateOtherGroup();
    g->SetOtherCaption(QStringLiteral("Resto"));
    g->AddUVInGroup(0, 0); // null
    g->AddUVInGroup(3, 0); // Sur
    auto *month = static_cast<TtvxCommonStdPathField *>(fx.field(QStringLiteral("Fecha"))->Fields()->Items(0));
    month->SetCanGroup(true);
    month->GroupManager()->CreateGroup(QStringLiteral("Invierno"));
    month->GroupManager()->AddUVInGroup(1, 0); // January

    TMemoryStream ms;
    fx.cube->SaveGroupsToStream(ms);
    const QByteArray xml = ms.Bytes();
    EXPECT_TRUE(xml.contains("DateType=\"odt_Month\""));
    fx.cube->ClearGroups();
    EXPECT_FALSE(region->CanGroup());
    ms.SetPosition(0);
    ASSERT_TRUE(fx.cube->LoadGroupsFromStream(ms));
    ASSERT_TRUE(region->CanGroup());
    g = region->GroupManager();
    EXPECT_EQ(region->GroupCount(), 2);
    EXPECT_TRUE(g->ExistsOther());
    EXPECT_EQ(g->OtherCaption(), QStringLiteral("Resto"));
    EXPECT_EQ(g->GetCountInGroup(0), 2);
    EXPECT_EQ(region->GetUVCaptionInGroup(0, 1), QStringLiteral("Sur"));
    ASSERT_TRUE(month->CanGroup());
    EXPECT_EQ(month->GroupManager()->GetCountInGroup(0), 1);

    TMemoryStream notXml;
    notXml.Write("ab", 2);
    notXml.SetPosition(0);
    EXPECT_FALSE(fx.cube->LoadGroupsFromStream(notXml));
}

// Two groups renamed to one caption read back as the two groups they were.
TEST(TtvxCube, GroupStreamsKeepEveryStoredGroup)
{
    Fixture fx;
    sixSales(fx);
    fx.cube->SetActive(true);
    TtvxCommonUVField *region = fx.field(QStringLiteral("Region"));
    region->SetCanGroup(true);
    TtvxCommonGroupManager *g = region->GroupManager();
    g->CreateGroup(QStringLiteral("A"));
    g->CreateGroup(QStringLiteral("B"));
    g->AddUVInGroup(1, 0);
    g->AddUVInGroup(3, 1);
    g->SetCaption(1, QStringLiteral("A"));
    TMemoryStream ms;
    g->SaveToStream(ms);
    region->SetCanGroup(false);
    region->SetCanGroup(true);
    ms.SetPosition(0);
    region->GroupManager()->LoadFromStream(ms);
    g = region->GroupManager();
    ASSERT_EQ(g->GroupCount(), 2);
    EXPECT_EQ(g->GetCaption(0), QStringLiteral("A"));
    EXPECT_EQ(g->GetCaption(1), QStringLiteral("A"));
    EXPECT_EQ(g->GetCountInGroup(0), 1);
    EXPECT_EQ(g->GroupOfUV(1), 0);
    EXPECT_EQ(g->GroupOfUV(3), 1);
}

TEST(TtvxCube, DateAttributeOnAndOff)
{
    Fixture fx;
    sixSales(fx);
    fx.cube->SetActive(true);
    TtvxCommonUVField *fecha = fx.field(QStringLiteral("Fecha"));
    TtvxAttributesManager *am = fecha->UniqueValues()->SplitManager()->AttributesManager();
    fx.recorder->log.clear();
    am->SetExistsDateAttribute(true);
    auto *date = static_cast<TtvxCommonUVField *>(fecha->GetAttribute(QStringLiteral("#date_fecha")));
    ASSERT_TRUE(date);
    EXPECT_EQ(date->UVCount(), 4); // null and three days
    EXPECT_EQ(fx.cube->SourceHolder()->GetUniqueValueAsVariant(0, date).AsDateTime(), EncodeDate(2021, 1, 1));
    am->SetExistsDateAttribute(false);
    EXPECT_EQ(fecha->Fields()->Count(), 0);
    ASSERT_EQ(fx.recorder->log.size(), 3) << qPrintable(fx.recorder->log.join(QLatin1Char('|')));
    EXPECT_TRUE(fx.recorder->log[1].startsWith(alertText(ccht_OneSplit, {chc_DeletingOneSplit}, fecha->Index())));
}

TEST(TtvxCube, AddingAttributesAnnouncesOnlyWhatItAdds)
{
    Fixture fx;
    sixSales(fx);
    fx.cube->SetActive(true);
    TtvxCommonUVField *region = fx.field(QStringLiteral("Region"));
    fx.cube->OnGetCustomAttributeValue = [](TObject *, const QString &, const QString &, const Variant &m, Variant &out) {
        out = Variant(VarToStr(m).left(1));
        return true;
    };
    TtvxFieldProperties p;
    p.CubeFieldName = QStringLiteral("Inicial");
    p.DataType = tvdt_WideString;
    p.CaseSensitive = true;
    fx.recorder->log.clear();
    EXPECT_FALSE(fx.cube->AddAttribute(region, p, tvxsft_Reference));
    EXPECT_TRUE(fx.recorder->log.isEmpty());
    EXPECT_TRUE(fx.cube->AddAttribute(region, p, tvxsft_Custom));
    ASSERT_EQ(fx.recorder->log.size(), 1);
    auto *ini = static_cast<TtvxCommonUVField *>(region->GetAttribute(QStringLiteral("Inicial")));
    ASSERT_TRUE(ini);
    EXPECT_EQ(fx.captions(ini), (QStringList{QStringLiteral("Null"), QStringLiteral("E"), QStringLiteral("N"), QStringLiteral("S")}));
}

TEST(TtvxCube, AppendingFromTheDataSource)
{
    Fixture fx;
    sixSales(fx);
    fx.cube->SetActive(true);
    TtvxCFieldProperties calc;
    calc.FieldProperties.CubeFieldName = QStringLiteral("C");
    calc.FieldProperties.DataType = tvdt_Integer;
    calc.CFieldType = tvft_Script;
    fx.cube->AddCFields({calc});
    fx.recorder->log.clear();

    // rows of one column only: the other fields get null, never an empty slot
    fx.data = std::make_unique<TMemDataSet>();
    fx.data->AddField(QStringLiteral("Region"), ftWideString);
    fx.data->AppendRecord({Variant(QStringLiteral("Oeste"))});
    fx.data->AppendRecord({Variant(QStringLiteral("Norte"))});
    fx.data->AppendRecord({Variant(QStringLiteral("Oeste"))});
    fx.rows->SetDataSet(fx.data.get());
    fx.source->DeleteFields();
    EXPECT_TRUE(fx.cube->AppendData());
    EXPECT_TRUE(fx.cube->Active());
    EXPECT_EQ(fx.cube->SourceHolder()->RecordsCount(), 9);
    EXPECT_EQ(fx.captions(fx.field(QStringLiteral("Region"))),
              (QStringList{QStringLiteral("Null"), QStringLiteral("Este"), QStringLiteral("Norte"), QStringLiteral("Oeste"),
                           QStringLiteral("Sur")}));
    EXPECT_EQ(fx.cube->SourceHolder()->GetUniqueValueCaption(7, fx.field(QStringLiteral("Region"))), QStringLiteral("Norte"));
    EXPECT_EQ(fx.cube->SourceHolder()->GetUniqueValueCaption(0, fx.field(QStringLiteral("Region"))), QStringLiteral("Norte"));
    EXPECT_EQ(fx.recorder->log, QStringList{alertText(ccht_ChangesInData, {chc_AppendedData}, 0)});
    for (int i = 0; i < fx.cube->Fields()->Count(); ++i)
        EXPECT_NE(fx.cube->SourceHolder()->GetUniqueValueIndex(6, fx.cube->Fields()->Items(i)), -1) << i;
    EXPECT_EQ(fx.cube->SourceHolder()->GetUniqueValueCaption(6, fx.field(QStringLiteral("Region"))), QStringLiteral("Oeste"));
    EXPECT_TRUE(fx.cube->SourceHolder()->GetUniqueValueAsVariant(6, fx.field(QStringLiteral("Importe"))).IsNull());

    // an append that adds nothing keeps the cube and its data
    fx.recorder->log.clear();
    fx.data->ClearRecords();
    EXPECT_FALSE(fx.cube->AppendData());
    EXPECT_TRUE(fx.cube->Active());
    EXPECT_EQ(fx.cube->SourceHolder()->RecordsCount(), 9);
    EXPECT_TRUE(fx.recorder->log.isEmpty());
}

// The columns of each chained dataset are read by name, whatever their position.
TEST(TtvxDBDataSet, ChainedDatasetsAreReadByName)
{
    Fixture fx;
    fx.data->AddField(QStringLiteral("A"), ftInteger);
    fx.data->AddField(QStringLiteral("B"), ftWideString);
    fx.data->AppendRecord({Variant(1), Variant(QStringLiteral("uno"))});
    TMemDataSet second;
    second.AddField(QStringLiteral("B"), ftWideString);
    second.AddField(QStringLiteral("A"), ftInteger);
    second.AppendRecord({Variant(QStringLiteral("dos")), Variant(2)});
    TMemDataSet third;
    third.AddField(QStringLiteral("A"), ftInteger);
    third.AddField(QStringLiteral("B"), ftWideString);
    third.AppendRecord({Variant(3), Variant(QStringLiteral("tres"))});
    chainTo(fx, {&second, &third});
    fx.cube->SetActive(true);
    ASSERT_EQ(fx.cube->SourceHolder()->RecordsCount(), 3);
    EXPECT_EQ(fx.captions(fx.field(QStringLiteral("B"))),
              (QStringList{QStringLiteral("dos"), QStringLiteral("tres"), QStringLiteral("uno")}));
    const TtvxCommonUVField *a = fx.field(QStringLiteral("A"));
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(fx.cube->SourceHolder()->GetUniqueValueAsVariant(r, a).AsInteger(), r + 1);
    EXPECT_EQ(fx.rows->DataSet(), fx.data.get());
}

TEST(TtvxMasterFields, SchemaXmlRoundTripAndUnknownNames)
{
    Fixture fx;
    sixSales(fx);
    fx.source->SetDefaultDateSplitPaths({odt_Year});
    fx.cube->SetActive(true);
    TtvxXMLDocument doc;
    fx.cube->Fields()->WriteSchemaXML(doc);
    TtvxXMLItem *fields = doc.Root()->Items(0);
    ASSERT_EQ(fields->Count(), 3);
    EXPECT_EQ(fields->Items(0)->Count(), 0); // no sub-fields: no "Fields"
    EXPECT_EQ(fields->Items(2)->Items(0)->Items(0)->GetProp(QStringLiteral("DateType")), QStringLiteral("odt_Year"));
    TtvxMasterFields back(nullptr);
    back.LoadSchemaXML(doc);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.Items(2)->Fields()->Count(), 1);
    EXPECT_EQ(back.Items(1)->DataType(), tvdt_Integer);

    fields->Items(1)->SetProp(QStringLiteral("DataType"), QStringLiteral("tvdt_Quaternion"));
    TtvxMasterFields bad(nullptr);
    EXPECT_THROW(bad.LoadSchemaXML(doc), EtvError);
}

TEST(TtvxCubeDataColumns, BaseFieldsThenTheirSubFields)
{
    Fixture fx;
    sixSales(fx);
    fx.source->SetDefaultDateSplitPaths({odt_Year, odt_Month});
    fx.cube->SetActive(true);
    TtvxCubeDataColumns cols;
    cols.Update(fx.cube.get());
    ASSERT_EQ(cols.Count(), 5);
    EXPECT_EQ(cols.GetAbsItem(3)->Field->CubeFieldName(), QStringLiteral("#Year_Fecha"));
    cols.GetAbsItem(0)->Visible = false;
    EXPECT_EQ(cols.VisibleCount(), 4);
    EXPECT_EQ(cols.GetVisItem(4), nullptr);
    cols.Update(nullptr);
    EXPECT_EQ(cols.Count(), 0);
}

// A dataset that fails in the middle of a batch of rows: the error comes out as
// raised; a failed load leaves the cube closed and empty, a failed append
// leaves it as it was (records, values, their order and Index numbers).
TEST(TtvxCube, DatasetFailingMidBatch)
{
    struct Case {
        int rows;
        int failAfter;
    };
    // The last case fails while earlier blocks of rows are with the worker threads.
    for (const Case c : {Case{200, 0}, Case{200, 100}, Case{200, 198}, Case{20000, 17000}}) {
        SCOPED_TRACE(c.failAfter);
        Fixture fx;
        auto failing = std::make_unique<FailingRows>();
        failing->AddField(QStringLiteral("Cliente"), ftWideString);
        failing->AddField(QStringLiteral("Numero"), ftInteger);
        failing->AddField(QStringLiteral("Fecha"), ftDateTime);
        fillRows(*failing, 0, c.rows);
        fx.rows->SetDataSet(failing.get());

        // the load
        failing->FailAfter = c.failAfter;
        QString message;
        try {
            fx.cube->SetActive(true);
        } catch (const Exception &e) {
            message = e.Message;
        }
        EXPECT_EQ(message, QStringLiteral("Conexión perdida en la fila %1").arg(c.failAfter + 1));
        EXPECT_FALSE(fx.cube->Active());
        EXPECT_EQ(fx.cube->CubeState(), tvst_NotActive);
        EXPECT_EQ(fx.cube->Fields()->Count(), 0);
        EXPECT_EQ(fx.cube->SourceHolder()->RecordsCount(), 0);
        EXPECT_FALSE(failing->Active()); // the source was closed

        // the same rows load once the dataset reads through
        failing->FailAfter = -1;
        fx.cube->SetActive(true);
        ASSERT_TRUE(fx.cube->Active());
        auto snapshot = [&] {
            QStringList s;
            s << QString::number(fx.cube->SourceHolder()->RecordsCount());
            for (int i = 0; i < fx.cube->Fields()->Count(); ++i) {
                const TtvxCommonField *f = fx.cube->Fields()->Items(i);
                s << f->CubeFieldName() + QLatin1Char(':') + fx.captions(f).join(QLatin1Char('|'));
            }
            for (int r = 0; r < fx.cube->SourceHolder()->RecordsCount(); ++r)
                for (int i = 0; i < fx.cube->Fields()->Count(); ++i)
                    s << QString::number(fx.cube->SourceHolder()->GetUniqueValueIndex(r, fx.cube->Fields()->Items(i)));
            return s;
        };
        const QStringList loaded = snapshot();

        // an append of rows with new values that fails part way
        fx.recorder->log.clear();
        failing->ClearRecords();
        fillRows(*failing, c.rows, c.rows);
        failing->FailAfter = c.failAfter;
        message.clear();
        try {
            fx.cube->AppendData();
        } catch (const Exception &e) {
            message = e.Message;
        }
        EXPECT_EQ(message, QStringLiteral("Conexión perdida en la fila %1").arg(c.failAfter + 1));
        EXPECT_TRUE(fx.cube->Active());
        EXPECT_EQ(snapshot(), loaded);
        EXPECT_TRUE(fx.recorder->log.isEmpty());

        // and the append goes through once the dataset does
        failing->FailAfter = -1;
        EXPECT_TRUE(fx.cube->AppendData());
        EXPECT_EQ(fx.cube->SourceHolder()->RecordsCount(), 2 * c.rows);
        EXPECT_EQ(fx.field(QStringLiteral("Numero"))->UVCount(), 2 * c.rows);
    }
}

// A failed append takes back every value it brought and what came with them:
// the cube's file is the same to the byte, with groups on a field and on a
// saved part (which holds its own values), captions, and a null and a year
// new to the cube among the values taken back.
TEST(TtvxCube, AFailedAppendLeavesTheCubeFileAsItWas)
{
    FixedClock clock;
    Fixture fx;
    auto failing = std::make_unique<FailingRows>();
    failing->AddField(QStringLiteral("Cliente"), ftWideString);
    failing->AddField(QStringLiteral("Numero"), ftInteger);
    failing->AddField(QStringLiteral("Fecha"), ftDateTime);
    fillRows(*failing, 0, 200); // the year 2000
    fx.rows->SetDataSet(failing.get());
    fx.source->SetDefaultDateSplitPaths({odt_Year, odt_Month});
    fx.cube->SetActive(true);
    ASSERT_TRUE(fx.cube->Active());

    TtvxCommonUVField *cliente = fx.field(QStringLiteral("Cliente"));
    cliente->SetCanGroup(true);
    TtvxCommonGroupManager *groups = cliente->GroupManager();
    groups->AddUVInGroup(3, groups->CreateGroup(QStringLiteral("Primeros"))->Index);
    groups->AddUVInGroup(150, groups->CreateGroup(QStringLiteral("Otros"))->Index);
    groups->CreateOtherGroup();
    cliente->UniqueValues()->SetWithCustomCaption(true);
    cliente->UniqueValues()->SetCaption(7, QStringLiteral("Séptimo"));
    cliente->UniqueValues()->SetCaption(190, QStringLiteral("Último"));
    for (const int part : {0, 1}) { // the year, saved, and the month
        auto *f = static_cast<TtvxCommonStdPathField *>(fx.field(QStringLiteral("Fecha"))->Fields()->Items(part));
        f->SetSaved(part == 0);
        f->SetCanGroup(true);
        f->GroupManager()->AddUVInGroup(0, f->GroupManager()->CreateGroup(QStringLiteral("Primero"))->Index);
    }
    const Variant grouped = cliente->UniqueValues()->GetValueAsVariantByIndex(3);
    const QByteArray before = saved(fx.cube.get(), TCompressionLevel::clNone);

    // New clients, numbers and dates (into 2001), a row of nulls, and a failure at the last row.
    failing->ClearRecords();
    fillRows(*failing, 200, 300);
    failing->AppendRecord({Variant::Null(), Variant::Null(), Variant::Null()});
    fillRows(*failing, 500, 1);
    failing->FailAfter = 301; // the last of the 302 rows
    EXPECT_THROW(fx.cube->AppendData(), Exception);
    const QByteArray after = saved(fx.cube.get(), TCompressionLevel::clNone);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_TRUE(after == before);

    // and the append goes through once the dataset does
    failing->FailAfter = -1;
    EXPECT_TRUE(fx.cube->AppendData());
    EXPECT_EQ(fx.cube->SourceHolder()->RecordsCount(), 502);
    EXPECT_EQ(groups->GetCaption(groups->GroupOfUV(cliente->UniqueValues()->GetUVIndex(grouped))),
              QStringLiteral("Primeros"));
}

// Enough rows for the dictionaries to take several blocks on worker
// threads: every record keeps its own values.
TEST(TtvxCube, ALoadOfManyRowsGivesEachRecordItsValues)
{
    Fixture fx;
    fx.data->AddField(QStringLiteral("Region"), ftWideString);
    fx.data->AddField(QStringLiteral("Importe"), ftFloat);
    fx.data->AddField(QStringLiteral("Fecha"), ftDateTime);
    fx.data->AddField(QStringLiteral("Numero"), ftInteger);
    constexpr int kRows = 30000;
    auto region = [](int r) { return r % 13 == 0 ? QString() : QStringLiteral("Región %1").arg(r * 7 % 101); };
    auto amount = [](int r) { return double(r * 37 % 9973) / 4; };
    for (int r = 0; r < kRows; ++r)
        fx.data->AppendRecord({region(r).isNull() ? Variant::Null() : Variant(region(r)), Variant(amount(r)),
                               Variant::FromDateTime(EncodeDate(2020, 1, 1) + r % 900), Variant(r)});
    fx.cube->SetActive(true);
    ASSERT_TRUE(fx.cube->Active());
    ASSERT_EQ(fx.cube->SourceHolder()->RecordsCount(), kRows);
    EXPECT_EQ(fx.field(QStringLiteral("Region"))->UVCount(), 102);
    EXPECT_EQ(fx.field(QStringLiteral("Importe"))->UVCount(), 9973);
    EXPECT_EQ(fx.field(QStringLiteral("Numero"))->UVCount(), kRows);
    const TtvxCommonUVField *fields[] = {fx.field(QStringLiteral("Region")), fx.field(QStringLiteral("Importe")),
                                         fx.field(QStringLiteral("Fecha")), fx.field(QStringLiteral("Numero"))};
    for (int r = 0; r < kRows; ++r) {
        const TtvxSourceHolder *h = fx.cube->SourceHolder();
        ASSERT_EQ(VarToStr(h->GetUniqueValueAsVariant(r, fields[0])), region(r)) << r;
        ASSERT_EQ(h->GetUniqueValueAsVariant(r, fields[1]).AsDouble(), amount(r)) << r;
        ASSERT_EQ(h->GetUniqueValueAsVariant(r, fields[2]).AsDouble(), EncodeDate(2020, 1, 1) + r % 900) << r;
        ASSERT_EQ(h->GetUniqueValueAsVariant(r, fields[3]).AsInt64(), r) << r;
    }
}

// A memory dataset is read a column at a time, each column on a thread of
// its own; the same rows read through the cursor (a chain that ends at once,
// or a cube whose progress someone follows row by row) give the same cube,
// id for id, and the same saved file.
TEST(TtvxCube, ColumnsReadAtOnceGiveTheCubeOfTheRowLoop)
{
    struct FixedNow {
        FixedNow() { SetFixedNow(EncodeDate(2024, 3, 5)); } // the saved files' date
        ~FixedNow() { SetFixedNow(std::nullopt); }
    } fixedNow;
    // A chained source and a progress listener both keep the row loop.
    Fixture byColumn, byRow, listened;
    chainTo(byRow, {});
    int progressCalls = 0;
    listened.cube->OnProgress = [&](TtvxCube *, TtvxProgressType, int) { ++progressCalls; };
    constexpr int kRows = 20000; // past the size at which a dictionary sizes itself for the rows to come
    const char *const regions[] = {"Norte", "NORTE", "", "Sur", "Región Ñ"};
    for (Fixture *fx : {&byColumn, &byRow, &listened}) {
        fx->data->AddField(QStringLiteral("Region"), ftString);
        fx->data->AddField(QStringLiteral("Ancho"), ftWideString, 4);
        fx->data->AddField(QStringLiteral("Numero"), ftInteger);
        fx->data->AddField(QStringLiteral("Importe"), ftFloat);
        fx->data->AddField(QStringLiteral("Fecha"), ftDate);
        fx->data->AddField(QStringLiteral("Momento"), ftDateTime);
        fx->data->AddField(QStringLiteral("Decimal"), ftBCD);
        for (int r = 0; r < kRows; ++r) {
            const bool nulls = r % 17 == 3;
            auto orNull = [nulls](Variant v) { return nulls ? Variant::Null() : v; };
            fx->data->AppendRecord(
                {orNull(Variant(QString::fromUtf8(regions[r % 5]))),
                 orNull(Variant(QStringLiteral("Texto %1").arg(r % 300))), orNull(Variant(r * 7 % 19001)),
                 orNull(Variant(r % 2 ? -0.0 : double(r % 5000) / 8)), orNull(Variant::FromDateTime(EncodeDate(2020, 1, 1) + r % 800)),
                 orNull(Variant::FromDateTime(EncodeDate(2023, 1, 1) + double(r) / 96)),
                 orNull(Variant(StrToBcd(QString::number(r % 1000) + QStringLiteral(".25"))))});
        }
        fx->cube->SetActive(true);
        ASSERT_TRUE(fx->cube->Active());
    }
    EXPECT_EQ(progressCalls, kRows);
    const TtvxSourceHolder *row = byRow.cube->SourceHolder();
    ASSERT_EQ(row->RecordsCount(), kRows);
    TMemoryStream rowFile;
    byRow.cube->SaveToStream(rowFile, TCompressionLevel::clNone);
    for (Fixture *fx : {&byColumn, &listened}) {
        const TtvxSourceHolder *other = fx->cube->SourceHolder();
        ASSERT_EQ(other->RecordsCount(), kRows);
        for (int f = 0; f < byRow.cube->Fields()->Count(); ++f) {
            SCOPED_TRACE(qPrintable(byRow.cube->Fields()->Items(f)->CubeFieldName()));
            EXPECT_EQ(fx->captions(fx->cube->Fields()->Items(f)), byRow.captions(byRow.cube->Fields()->Items(f)));
            for (int r = 0; r < kRows; ++r)
                ASSERT_EQ(other->SlotValue(r, f), row->SlotValue(r, f)) << r;
        }
        TMemoryStream file;
        fx->cube->SaveToStream(file, TCompressionLevel::clNone);
        EXPECT_EQ(file.Bytes(), rowFile.Bytes());
    }
}

// A dataset in a chain that holds no row is passed over, not taken for the end.
TEST(TtvxDBDataSet, AnEmptyDatasetInAChainIsPassedOver)
{
    Fixture fx;
    fx.data->AddField(QStringLiteral("A"), ftInteger);
    fx.data->AppendRecord({Variant(1)});
    TMemDataSet empty, third;
    for (TMemDataSet *d : {&empty, &third})
        d->AddField(QStringLiteral("A"), ftInteger);
    third.AppendRecord({Variant(3)});
    chainTo(fx, {&empty, &third});
    fx.cube->SetActive(true);
    ASSERT_EQ(fx.cube->SourceHolder()->RecordsCount(), 2);
    EXPECT_EQ(fx.cube->SourceHolder()->GetUniqueValueAsVariant(1, fx.field(QStringLiteral("A"))).AsInteger(), 3);
}

// A value outside the dates the parts can hold (years 1 to 9999) loads as a
// value that failed its conversion: null, with null parts.
TEST(TtvxCube, DatesBeyondTheRangeLoadAsNull)
{
    TSQLTimeStamp hour40;
    hour40.Year = 2024;
    hour40.Month = 3;
    hour40.Day = 5;
    hour40.Hour = 40;
    const struct {
        TFieldType Type;
        Variant Value;
        bool Convert; // the column is read as a date-time
    } cases[] = {
        {ftDateTime, Variant::FromDateTime(2990000.0), false},
        {ftFloat, Variant(2990000.0), true},
        {ftFloat, Variant(1e158), true},
        {ftTimeStamp, Variant(hour40), false},
    };
    for (const auto &c : cases) {
        Fixture fx;
        fx.source->SetDefaultDateSplitPaths({odt_Year, odt_Month});
        fx.source->SetDefaultTimeSplitPaths({ott_Hour});
        fx.data->AddField(QStringLiteral("F"), c.Type);
        fx.data->AppendRecord({c.Value});
        fx.data->AppendRecord({Variant::FromDateTime(EncodeDate(2024, 3, 5))});
        if (c.Convert) {
            TtvxSourceField *f = fx.source->Fields()->Add();
            f->SetSourceFieldType(tvxsft_Reference);
            auto *df = static_cast<TtvxReferenceDataField *>(f->DataField());
            df->SetDataFieldName(QStringLiteral("F"));
            df->SetConvert(true);
            df->SetCubeFieldType(tvdt_DateTime);
        }
        fx.cube->SetActive(true);
        ASSERT_TRUE(fx.cube->Active()) << int(c.Type);
        const TtvxCommonUVField *f = fx.field(QStringLiteral("F"));
        TtvxSourceHolder *h = fx.cube->SourceHolder();
        EXPECT_TRUE(h->GetUniqueValueAsVariant(0, f).IsNull()) << int(c.Type);
        ASSERT_EQ(f->Fields()->Count(), 3); // year, month, hour
        for (int i = 0; i < f->Fields()->Count(); ++i) {
            const TtvxCommonField *part = f->Fields()->Items(i);
            EXPECT_EQ(h->GetUniqueValueCaption(0, part), QStringLiteral("Null")) << part->CubeFieldName().toStdString();
            EXPECT_LT(h->GetUniqueValueIndex(1, part), part->UVCount());
        }
    }
}

// Groups of a date part keep their members by value when a new part value arrives.
TEST(TtvxCube, GroupsOfADatePartFollowTheirValues)
{
    Fixture fx;
    fx.source->SetDefaultDateSplitPaths({odt_Year});
    fx.data->AddField(QStringLiteral("Fecha"), ftDateTime);
    fx.data->AppendRecord({Variant::FromDateTime(EncodeDate(2023, 5, 1))});
    fx.data->AppendRecord({Variant::FromDateTime(EncodeDate(2024, 5, 1))});
    fx.cube->SetActive(true);
    TtvxCommonField *year = fx.field(QStringLiteral("Fecha"))->Fields()->Items(0);
    year->SetCanGroup(true);
    TtvxCommonGroupManager *g = year->GroupManager();
    g->AddUVInGroup(0, g->CreateGroup(QStringLiteral("Y2023"))->Index);

    fx.data = std::make_unique<TMemDataSet>();
    fx.data->AddField(QStringLiteral("Fecha"), ftDateTime);
    fx.data->AppendRecord({Variant::FromDateTime(EncodeDate(2022, 5, 1))});
    fx.rows->SetDataSet(fx.data.get());
    ASSERT_TRUE(fx.cube->AppendData());
    ASSERT_EQ(year->UVCount(), 3);
    EXPECT_EQ(year->GetCaptionValueAtIndex(1), QStringLiteral("2023"));
    EXPECT_EQ(g->GroupOfUV(0), -1); // 2022
    EXPECT_EQ(g->GroupOfUV(1), 0);  // 2023
    EXPECT_EQ(g->GroupOfUV(2), -1); // 2024
    EXPECT_EQ(g->GetCountInGroup(0), 1);
    EXPECT_EQ(g->GetUVIndexInGroup(0, 0), 1);
}
