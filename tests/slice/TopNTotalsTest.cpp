#include "ReadsTestSupport.h"

#include "slice/tvxMeasureField.h"
#include "slice/tvxScriptTemplates.h"
#include "slice/tvxSliceScript.h"
#include "slice/tvxTopNs.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// A cell exactly: doubles with every digit.
QString CellText(const Variant &AValue)
{
    return AValue.VarType() == varDouble ? QString::number(AValue.RawDouble(), 'g', 17) : VarToStr(AValue);
}

// Everything a rule decides: its ranks, the records of both axes in tree order, every cell.
QString Outcome(TtvxSlice &ASlice, const TtvxTopNProcessor *ARule)
{
    QStringList out;
    for (qint32 rank : ARule->RankList())
        out << QString::number(rank);
    for (const TtvxAxisContainer *axis : {ASlice.XAxisContainer(), ASlice.YAxisContainer()}) {
        out << QStringLiteral("|");
        for (qint32 r : axis->AxisSourceTree()->Records())
            out << QString::number(r);
    }
    for (int r = 0; r < ASlice.RowCount(); ++r)
        for (int c = 0; c < ASlice.ColCount(); ++c)
            out << AxisCellPath(ASlice.YAxisContainer(), r) + QLatin1Char('/')
                       + AxisCellPath(ASlice.XAxisContainer(), c) + QLatin1Char('=')
                       + CellText(ASlice.GetMeasureValue(c, r));
    return out.join(QLatin1Char(' '));
}

enum class Amounts {
    OrderDependent, // doubles whose sums depend on the order of addition
    SignedZeros,    // -0, 0 and a few quarters: many equal sums, some of them -0
    WithNull,       // the same with one Null
    Integers,
};

std::vector<Variant> DrawAmounts(std::mt19937 &ARng, Amounts AKind, int ACount)
{
    std::vector<Variant> values;
    for (int r = 0; r < ACount; ++r) {
        const double d = double(ARng() % 100000) / 7.0 + 1e-3;
        const double zerosAndQuarters[] = {-0.0, 0.0, -0.0, 0.25, -0.25};
        if (AKind == Amounts::Integers)
            values.emplace_back(int(ARng() % 50));
        else if (AKind == Amounts::SignedZeros)
            values.emplace_back(zerosAndQuarters[ARng() % 5]);
        else
            values.emplace_back(AKind == Amounts::WithNull && r == ACount / 2 ? Variant::Null() : Variant(d));
    }
    return values;
}

struct TTotalsCase {
    const char *Name;
    TtvxAgrFunc Func;
    bool OverAmount; // else a measure without a field
    Amounts Values;
    std::function<void(TtvxSlice &, TtvxMeasureField *)> Setup;
    bool OnTotals; // the first pass ranks on totals from the records, else it builds the cells
};

// Where the rule stands: the axis, the field's position, Others or filter, most or least.
struct TRulePlace {
    bool OnColumns;
    int Field;
    bool Others;
    TtvxTopType Type;
};

// Rows F0, F1, F2, columns F3 and the measures; the rule's measure first.
void Layout(TtvxSlice &ASlice, const TTotalsCase &ACase)
{
    auto f = [&](const char *AName) { return ASlice.GetSliceFieldByName(QString::fromLatin1(AName)); };
    ASlice.BeginUpdate();
    for (int i = 0; i < 3; ++i)
        ASlice.YAxisContainer()->InsertFieldAtPos(f(qPrintable(QStringLiteral("F%1").arg(i))), qint16(i));
    ASlice.XAxisContainer()->InsertFieldAtPos(f("F3"), 0);
    ASlice.XAxisContainer()->AddMeasuresField();
    TtvxMeasuresContainer *mc = ASlice.MeasuresContainer();
    mc->AddMeasure(ACase.OverAmount ? f("Amount") : nullptr, "M", ACase.Func);
    if (ACase.Setup)
        ACase.Setup(ASlice, mc->GetMeasure(0));
    ASlice.EndUpdate();
}

TtvxTopNProcessor *PutRule(TtvxSlice &ASlice, const TRulePlace &APlace)
{
    TtvxAxisContainer *axis = APlace.OnColumns ? ASlice.XAxisContainer() : ASlice.YAxisContainer();
    TtvxAxisField *field = axis->Fields()->GetItem(APlace.Field);
    ASlice.TopNs()->SetTopN(field, ASlice.MeasuresContainer()->GetMeasure(0), APlace.Others, 2, APlace.Type);
    return field->TopNProcessor();
}

const std::vector<TTotalsCase> &TotalsCases()
{
    static const std::vector<TTotalsCase> cases{
        {"sum of doubles", af_Sum, true, Amounts::OrderDependent, {}, true},
        {"sum of signed zeros", af_Sum, true, Amounts::SignedZeros, {}, true},
        {"count of records", af_Count, false, Amounts::OrderDependent, {}, true},
        {"count of doubles", af_Count, true, Amounts::OrderDependent, {}, true},
        {"totals by the same sum", af_Sum, true, Amounts::OrderDependent,
         [](TtvxSlice &, TtvxMeasureField *m) {
             m->SetUseDifferentAggForTotals(true);
             m->SetAgrFuncForTotals(af_Sum);
         },
         true},
        {"sum with a Null", af_Sum, true, Amounts::WithNull, {}, false},
        {"count with a Null", af_Count, true, Amounts::WithNull, {}, false},
        {"sum of integers", af_Sum, true, Amounts::Integers, {}, false},
        {"average", af_Avg, true, Amounts::OrderDependent, {}, false},
        {"maximum for totals", af_Sum, true, Amounts::OrderDependent,
         [](TtvxSlice &, TtvxMeasureField *m) {
             m->SetUseDifferentAggForTotals(true);
             m->SetAgrFuncForTotals(af_Max);
         },
         false},
        {"totals on totals", af_Sum, true, Amounts::OrderDependent,
         [](TtvxSlice &, TtvxMeasureField *m) { m->SetCalcTotalsOnTotals(true); }, false},
        {"another measure filtered by script", af_Sum, true, Amounts::OrderDependent,
         [](TtvxSlice &s, TtvxMeasureField *) {
             TtvxMeasuresContainer *mc = s.MeasuresContainer();
             const int m = mc->AddMeasure(s.GetSliceFieldByName(QStringLiteral("Amount")), "Filtered", af_Sum);
             mc->GetMeasure(m)->SetFilterScriptFunction("OnlyV0");
             mc->SliceScript()->AddCalculationScript(cst_MeasureFilter, "OnlyV0", "",
                                                     "  Result := SliceFields['F0'].CurrentValue = 'v0';");
         },
         false},
    };
    return cases;
}

} // namespace

// Random records under every kind of rule: the first pass on totals from the records gives what
// the first pass on a full cell build gives, where the totals are plain; elsewhere it builds the
// cells. Checked on the first computation, a recomputation, and with part of the records filtered.
TEST(TopNTotals, RankingOnRecordTotalsEqualsRankingOnTheCells)
{
    const TRulePlace places[] = {
        {false, 1, true, ttMax}, {false, 2, true, ttMin}, {false, 1, false, ttMax}, {true, 0, true, ttMax}};
    const int n = 300;
    std::vector<bool> passing(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        passing[size_t(r)] = r % 5 != 1;
    std::mt19937 rng(3);
    for (const TTotalsCase &c : TotalsCases()) {
        TAmountSource source({RandomFieldData(rng, 0, 3, n), RandomFieldData(rng, 1, 9, n),
                              RandomFieldData(rng, 2, 4, n), RandomFieldData(rng, 3, 3, n)},
                             DrawAmounts(rng, c.Values, n));
        for (const TRulePlace &place : places) {
            const std::string what = std::string(c.Name) + (place.OnColumns ? ", columns" : ", rows") + ", field "
                                   + std::to_string(place.Field) + (place.Others ? "" : ", filter");
            TtvxSlice totals, cells;
            cells.TopNs()->SetRankFromTotals(false);
            totals.SetSource(&source);
            cells.SetSource(&source);
            Layout(totals, c);
            Layout(cells, c);
            const TtvxTopNProcessor *a = PutRule(totals, place), *b = PutRule(cells, place);
            auto check = [&](const char *AStep) {
                EXPECT_EQ(totals.TopNs()->RankedFromTotals(), c.OnTotals) << what << AStep;
                EXPECT_FALSE(cells.TopNs()->RankedFromTotals()) << what << AStep;
                EXPECT_EQ(Outcome(totals, a), Outcome(cells, b)) << what << AStep;
            };
            check(", first");
            totals.SourceChanged(true);
            cells.SourceChanged(true);
            check(", again");
            source.SetPassing(passing);
            totals.SourceChanged(true);
            cells.SourceChanged(true);
            check(", filtered");
            source.SetPassing(std::vector<bool>(size_t(n), true));
        }
    }
}

// The sums are added in record order as the cells add them: A's records give 0.1 + 0.2 + 0.3 =
// 0.6000000000000001 in that order, 0.6 in the order of its years; B holds 0.6. One kept member.
TEST(TopNTotals, SumsAddInRecordOrder)
{
    TAmountSource source({{"Zone", {"Z1"}, {0, 0, 0, 0}, {}, {}},
                          {"Vendor", {"A", "B"}, {0, 0, 0, 1}, {}, {}},
                          {"Year", {"2020", "2021"}, {1, 0, 0, 0}, {}, {}}},
                         {0.1, 0.2, 0.3, 0.6});
    for (bool onTotals : {true, false}) {
        TtvxSlice slice;
        slice.TopNs()->SetRankFromTotals(onTotals);
        slice.SetSource(&source);
        TtvxAxisContainer *y = slice.YAxisContainer();
        slice.BeginUpdate();
        y->InsertFieldAtPos(slice.GetSliceFieldByName("Zone"), 0);
        y->InsertFieldAtPos(slice.GetSliceFieldByName("Vendor"), 1);
        y->InsertFieldAtPos(slice.GetSliceFieldByName("Year"), 2);
        slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName("Amount"), "Amount", af_Sum);
        slice.EndUpdate();
        slice.TopNs()->SetTopN(y->Fields()->GetItem(1), slice.MeasuresContainer()->GetMeasure(0), true, 1, ttMax);
        EXPECT_EQ(slice.TopNs()->RankedFromTotals(), onTotals);
        EXPECT_EQ(y->Fields()->GetItem(1)->TopNProcessor()->RankList(), (std::vector<qint32>{1, 0}));
        const TNodePos a = NodeOfPath(y, {"Z1", "A"});
        Variant sum;
        ASSERT_TRUE(slice.MeasuresContainer()->GetCell(-1, a.Level, 0, a.Index, 0, sum));
        EXPECT_EQ(CellText(sum), "0.60000000000000009");
    }
}
