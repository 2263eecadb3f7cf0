/*
 * Generates the walk's sales data as CSV text and builds the named starts the walk runs from, each
 * a record count for that data, a function that lays fields and measures onto a fresh slice, and,
 * for some, a flag and the formulas of calculated measures. The helpers look fields up by name and
 * throw an Exception when a field or a value is missing, so a bad start fails as it is laid rather
 * than later. WalkStarts builds the list once, on its first call, and hands back the same vector
 * on every later call. The flag is set true only by the two starts that hide zero rows.
 */
#include "GridWalkStarts.h"

#include "ScriptInFourLanguages.h"

#include "slice/tvxContinuousHighlight.h"
#include "slice/tvxHighlights.h"
#include "slice/tvxMeasureField.h"
#include "slice/tvxSlice.h"
#include "slice/tvxSliceScript.h"
#include "slice/tvxTopNs.h"

#include "engine/tvxGroups.h"
#include "engine/tvxRange.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

#include <iterator>
#include <tuple>
#include <utility>

namespace {

// The amount and the units of each record, as sales data holds them: repeated prices, amounts
// finer than any format shows, returns below zero (Ciruela of Sur and Pera of Oeste net to zero,
// and the empty region's total is negative); record 20 has no amount, beside amounts above zero
// only in its Norte of 2023 and its Manzana of Norte, and every product of every region has one.
struct TWalkSale {
    // Kept as text so it goes into the CSV as written, with digits beyond what any format shows.
    const char *Amount;
    int Units;
};
// Indexed by record % 24 for both amount and units, so with 24 records each entry is used once;
// AmountOf may replace the amount, but Units always comes from here.
const TWalkSale kSales[] = {{"12.684", 2},   {"37.25", 1},   {"-74.5", -2}, {"11.75", 3},  {"48.126", 4},
                            {"18.5", 5},     {"22.5", 1},    {"59.736", 2}, {"96.07", 3},  {"33.25", 4},
                            {"-70.504", -1}, {"7.75", 5},    {"44.009", 1}, {"81.25", 1},  {"22.5", 2},
                            {"55.75", 3},    {"92.5", 4},    {"29.25", 5},  {"66.5", 3},   {"3.75", 1},
                            {"", 2},         {"-37.25", -1}, {"-14.5", -2}, {"-11.75", -3}};

// With every amount of Sur 0, those of Oeste: returns that net to zero in its one year.
const char *const kOesteNettingToZero[] = {"11.75", "-11.75", "7.75", "-7.75", "3.75", "-3.75"};

// Days around the turn of a year: the first of January 2023 lies in the last ISO week of 2022,
// the second in week 1; the last days of 2024 lie in week 1 of 2025.
const std::pair<int, const char *> kYearTurns[] = {{0, "2023-01-01"}, {1, "2024-12-31"}, {2, "2023-12-31"},
                                                   {3, "2024-01-01"}, {4, "2023-01-02"}, {7, "2024-12-30"}};

// Records listed in kYearTurns take their fixed day; any other record gets year offset record % 2,
// month 1 + (record * 5) % 12 and day 1 + (record * 3) % 28, so the day never passes 28 and fits
// every month. Record 5 gives the second year, month 2, day 16.
QString DayOf(int record)
{
    // The first pair whose index matches the record wins; a record not listed falls through to the
    // formula.
    for (const auto &[i, day] : kYearTurns)
        if (i == record)
            return QString::fromLatin1(day);
    return QStringLiteral("%1-%2-%3")
        .arg(2023 + record % 2)
        .arg(1 + (record * 5) % 12, 2, 10, QLatin1Char('0'))
        .arg(1 + (record * 3) % 28, 2, 10, QLatin1Char('0'));
}

// With zeroSouthAndWest, records at 1 mod 4 (Sur in WalkSalesCsv) get 0 and records at 3 mod 4
// (Oeste) take kOesteNettingToZero in turn; every other case takes the kSales amount at record %
// 24.
QString AmountOf(int record, bool zeroSouthAndWest)
{
    if (zeroSouthAndWest && record % 4 == 1)
        return QStringLiteral("0");
    if (zeroSouthAndWest && record % 4 == 3)
        return QString::fromLatin1(kOesteNettingToZero[record / 4 % std::size(kOesteNettingToZero)]);
    return QString::fromLatin1(kSales[record % std::size(kSales)].Amount);
}

} // namespace

// Writes a typed header line and then one line per record; region cycles by i % 4 and product by
// (i * 7) % 5, so record 1 is Sur with Ciruela (7 % 5 = 2). Zero or fewer records give the header
// line alone.
QString WalkSalesCsv(int records, bool zeroSouthAndWest)
{
    static const char *const kRegions[] = {"Norte", "Sur", "", "Oeste"};
    static const char *const kProducts[] = {"Manzana", "Pera", "Ciruela", "Kiwi", "Higo"};
    QString csv = QStringLiteral("Region:string,Product:string,Fecha:datetime,Amount:float,Units:integer\n");
    for (int i = 0; i < records; ++i) {
        // Only kUndatedRecord has an empty Fecha; any other record gets DayOf with hour (i * 7) %
        // 24 and minute (i * 13) % 60, seconds always zero, so record 5 gets 11:05.
        const QString date = i == kUndatedRecord ? QString()
                                                 : QStringLiteral("%1 %2:%3:00")
                                                       .arg(DayOf(i))
                                                       .arg((i * 7) % 24, 2, 10, QLatin1Char('0'))
                                                       .arg((i * 13) % 60, 2, 10, QLatin1Char('0'));
        // The first arg fills the four text placeholders at once and the second fills %5; units
        // come from kSales even when AmountOf replaced the amount.
        csv += QStringLiteral("%1,%2,%3,%4,%5\n")
                   .arg(QLatin1String(kRegions[i % 4]), QLatin1String(kProducts[(i * 7) % 5]), date,
                        AmountOf(i, zeroSouthAndWest))
                   .arg(kSales[i % std::size(kSales)].Units);
    }
    return csv;
}

namespace {

// --- the pieces of a layout ---

TtvxSliceField *FieldNamed(TtvxSlice &slice, const char *name)
{
    // Throws instead of returning null, so every caller may use the result at once.
    TtvxSliceField *f = slice.GetSliceFieldByName(QString::fromLatin1(name));
    if (!f)
        throw Exception(QStringLiteral("the walk's cube has no field %1").arg(QLatin1String(name)));
    return f;
}

// Each field is inserted at the axis's current field count, read anew before each insert, so the
// fields end up on the axis in the list's order after any already there.
void AddFields(TtvxSlice &slice, TtvxFieldsContainer *axis, QStringList names)
{
    for (const QString &n : names)
        axis->InsertFieldAtPos(FieldNamed(slice, qPrintable(n)), qint16(axis->Fields()->Count()));
}

// Every measure sums its field and takes the field's name, the name Margen's formula reads it by.
void AddMeasures(TtvxSlice &slice, QStringList names)
{
    for (const QString &n : names)
        slice.MeasuresContainer()->AddMeasure(FieldNamed(slice, qPrintable(n)), n, af_Sum);
}

// Product in a group "Frutas de hueso" (Ciruela) and the rest in the Other group.
void GroupProducts(TtvxSlice &slice)
{
    // SetCanGroup comes before GroupManager is used; the named group takes the value at dictionary
    // index 0, and CreateOtherGroup then gathers the values left over.
    TtvxSliceField *product = FieldNamed(slice, "Product");
    product->SetCanGroup(true);
    TtvxCommonGroupManager *groups = product->GroupManager();
    const int g = groups->CreateGroup(QStringLiteral("Frutas de hueso"))->Index;
    groups->AddUVInGroup(0, g);
    groups->CreateOtherGroup();
}

// The value of dictionary index INDEX of FIELD left out by its value filter.
void FilterOut(TtvxSlice &slice, const char *field, int index)
{
    // Clears the value's filter flag, which leaves the value out of the slice; the index counts in
    // the field's dictionary of values.
    FieldNamed(slice, field)->SetUVFilterOf(index, false);
}

// The value of FIELD captioned CAPTION left out by its value filter.
void FilterOutCaption(TtvxSlice &slice, const char *field, const char *caption)
{
    TtvxSliceField *f = FieldNamed(slice, field);
    // Returns at the first value whose caption matches, so a caption held twice leaves only its
    // first value out; no match throws.
    for (int uv = 0; uv < f->UVCount(); ++uv)
        if (f->GetUVCaption(uv) == QLatin1String(caption))
            return f->SetUVFilterOf(uv, false);
    throw Exception(
        QStringLiteral("the walk's field %1 has no value %2").arg(QLatin1String(field), QLatin1String(caption)));
}

// A measure "Margen" computed by the handler Calc in LANGUAGE from the sums of Amount and Units.
void AddCalculatedMeasure(TtvxSlice &slice, int language)
{
    // The handler text and its language are set before AddCalcMeasureFromText binds Margen to
    // Calc; both come from the same LANGUAGE index, so the text and the language name agree.
    TtvxSliceScript *script = slice.MeasuresContainer()->SliceScript();
    TStringList text;
    text.SetText(ScriptText::Handler(language, {}, {},
                                     QStringLiteral("Measures[\"Amount\"].Value * 2 - Measures[\"Units\"].Value")));
    script->SetScriptLanguage(QString::fromLatin1(ScriptText::kLanguageNames[language]));
    script->SetScript(&text);
    script->AddCalcMeasureFromText(QStringLiteral("Margen=Calc"));
}

// What Calc gives at a cell: twice Amount less Units.
TWalkFormula Margen()
{
    // The walk's own model of Calc: read holds Amount then Units in the listed order, so a cell
    // with Amount 10 and Units 3 gives 10 * 2 - 3 = 17.
    return {QStringLiteral("Calc"),
            {QStringLiteral("Amount"), QStringLiteral("Units")},
            [](const std::vector<double> &read) { return read[0] * 2 - read[1]; }};
}

TWalkStart CalculatedMeasureStart(int language)
{
    // Indexed by LANGUAGE in the order of ScriptText's languages, the same order kLanguageNames
    // follows.
    static const char *const kNames[] = {"a calculated measure in PascalScript", "a calculated measure in C++Script",
                                         "a calculated measure in BasicScript", "a calculated measure in JScript"};
    return {kNames[language],
            24,
            [language](TtvxSlice &s) {
                AddFields(s, s.YAxisContainer(), {"Region"});
                AddFields(s, s.XAxisContainer(), {"#Year_Fecha"});
                AddMeasures(s, {"Amount", "Units"});
                AddCalculatedMeasure(s, language);
                // Position 1 puts the measures after the one column field.
                s.XAxisContainer()->InsertMeasuresFieldAtPos(1);
            },
            false,
            {Margen()}};
}

// Amount once per aggregate computed from the records, the products and the record counter counted
// as distinct values: each cell holds several records, some of one amount or product, and Norte's
// of 2023 one without an amount beside amounts above zero only.
void AddEveryAggregate(TtvxSlice &slice)
{
    // The measure's name is Amount followed by the aggregate's enum value, so the fourteen names
    // differ from each other; the caption is what the grid shows.
    static const std::pair<TtvxAgrFunc, const char *> kAggregates[] = {{af_Sum, "Suma"},
                                                                       {af_Count, "Cuenta"},
                                                                       {af_Min, "Mínimo"},
                                                                       {af_Max, "Máximo"},
                                                                       {af_Avg, "Media"},
                                                                       {af_Mul, "Producto"},
                                                                       {af_Variance, "Varianza"},
                                                                       {af_StdDev, "Desviación"},
                                                                       {af_VarianceS, "Varianza S"},
                                                                       {af_StdDevS, "Desviación S"},
                                                                       {af_CountOfUnique, "Distintos"},
                                                                       {af_FirstValue, "Primero"},
                                                                       {af_LastValue, "Último"},
                                                                       {af_ListOfUnique, "Lista"}};
    TtvxMeasuresContainer *measures = slice.MeasuresContainer();
    for (const auto &[function, caption] : kAggregates)
        measures->AddMeasure(FieldNamed(slice, "Amount"), QStringLiteral("Amount%1").arg(int(function)), function,
                             QString::fromUtf8(caption));
    measures->AddMeasure(FieldNamed(slice, "Product"), QStringLiteral("Productos"), af_CountOfUnique,
                         QStringLiteral("Productos"));
    // With no field, the count of distinct values is taken over the records themselves.
    measures->AddMeasure(nullptr, QStringLiteral("Registros"), af_CountOfUnique, QStringLiteral("Registros"));
}

// The sum of Amount shown as each percentage; its count, whose siblings tie, ranked in the row, and
// its sum, below zero in places, ranked in the column.
void AddEveryShowing(TtvxSlice &slice)
{
    static const std::tuple<TtvxDisplayAs, TtvxAgrFunc, const char *> kShowings[] = {
        {da_RowPercentTotal, af_Sum, "% de la fila"},
        {da_ColPercentTotal, af_Sum, "% de la columna"},
        {da_RowPercentLevel, af_Sum, "% del nivel de la fila"},
        {da_ColPercentLevel, af_Sum, "% del nivel de la columna"},
        {da_GrandTotalPercent, af_Sum, "% del total"},
        {da_RowRank, af_Count, "Rango en la fila"},
        {da_ColRank, af_Sum, "Rango en la columna"}};
    TtvxMeasuresContainer *measures = slice.MeasuresContainer();
    for (const auto &[showing, function, caption] : kShowings) {
        // AddMeasure returns the new measure's index, used to set its showing; names carry the
        // showing's enum value, so none repeats within the start.
        const int m = measures->AddMeasure(FieldNamed(slice, "Amount"), QStringLiteral("Amount%1").arg(int(showing)),
                                           function, QString::fromUtf8(caption));
        measures->GetMeasure(m)->SetDisplayAs(showing);
    }
}

// Amount: cells of 50 or more in bold colours, and a three-colour scale; Units: bars.
void AddHighlights(TtvxSlice &slice)
{
    TtvxMeasuresContainer *measures = slice.MeasuresContainer();
    // Measure 0 is Amount and measure 1 is Units only because AddMeasures added them in that order
    // before this runs.
    auto *range = measures->GetMeasure(0)->Highlights()->Add<TtvxRangeHighlight>();
    range->Range()->SetValueCondition(rvcGreaterOrEqual);
    range->Range()->SetLowRange(50);
    range->Style()->SetFillColor(TColor(0x00CCFF));
    auto *scale = measures->GetMeasure(0)->Highlights()->Add<TtvxContinuousHighlight>();
    scale->SetKind(chkThreeColorScale);
    auto *bars = measures->GetMeasure(1)->Highlights()->Add<TtvxContinuousHighlight>();
    bars->SetKind(chkBarChart);
    // The bars are drawn on totals as well as on cells.
    bars->SetApplyTo({hatCells, hatTotals});
}

// --- the starts ---

std::vector<TWalkStart> MakeStarts()
{
    // Each entry is a name, the number of CSV records, and the function that lays the slice;
    // starts after the brace list add the flag and formulas where they need them.
    std::vector<TWalkStart> starts = {
        {"measures last on the columns", 24,
         [](TtvxSlice &s) {
             AddFields(s, s.YAxisContainer(), {"Region", "Product"});
             AddFields(s, s.XAxisContainer(), {"#Year_Fecha"});
             AddMeasures(s, {"Amount", "Units"});
             // Inserting at the field count puts the measures after the last column field.
             s.XAxisContainer()->InsertMeasuresFieldAtPos(qint16(s.XAxisContainer()->Fields()->Count()));
         }},
        {"measures first on the rows", 24,
         [](TtvxSlice &s) {
             AddFields(s, s.YAxisContainer(), {"Region"});
             AddFields(s, s.XAxisContainer(), {"Product"});
             AddMeasures(s, {"Amount", "Units"});
             // Position 0 puts the measures before Region on the rows.
             s.YAxisContainer()->InsertMeasuresFieldAtPos(0);
         }},
        {"measures between two column fields", 24,
         [](TtvxSlice &s) {
             AddFields(s, s.YAxisContainer(), {"#Year_Fecha"});
             AddFields(s, s.XAxisContainer(), {"Region", "Product"});
             AddMeasures(s, {"Amount"});
             s.XAxisContainer()->InsertMeasuresFieldAtPos(1);
             s.PageContainer()->AddFilterField(FieldNamed(s, "#Quarter_Fecha"));
         }},
        {"groups and Other", 24,
         [](TtvxSlice &s) {
             GroupProducts(s);
             AddFields(s, s.YAxisContainer(), {"Product", "Region"});
             AddMeasures(s, {"Amount", "Units"});
             s.XAxisContainer()->InsertMeasuresFieldAtPos(0);
         }},
        {"top-N with others", 24,
         [](TtvxSlice &s) {
             AddFields(s, s.YAxisContainer(), {"Region", "Product"});
             AddFields(s, s.XAxisContainer(), {"#Year_Fecha"});
             AddMeasures(s, {"Amount"});
             s.XAxisContainer()->InsertMeasuresFieldAtPos(1);
             // GetItem(1) is Product, the second row field; the top-N keeps 2 of its values ranked
             // by measure 0 (Amount) with ttMax.
             s.TopNs()->SetTopN(s.YAxisContainer()->Fields()->GetItem(1), s.MeasuresContainer()->GetMeasure(0), true, 2,
                                ttMax);
         }},
        {"the rows as a tree", 24,
         [](TtvxSlice &s) {
             AddFields(s, s.YAxisContainer(), {"Region", "Product"});
             AddFields(s, s.XAxisContainer(), {"#Quarter_Fecha"});
             AddMeasures(s, {"Amount", "Units"});
             s.XAxisContainer()->InsertMeasuresFieldAtPos(0);
             s.YAxisContainer()->SetAxisType(at_Tree);
         }},
        {"date parts", 24,
         [](TtvxSlice &s) {
             AddFields(s, s.YAxisContainer(), {"#Year_Fecha", "#Month_Fecha"});
             AddFields(s, s.XAxisContainer(), {"#Quarter_Fecha"});
             AddMeasures(s, {"Units"});
             s.YAxisContainer()->InsertMeasuresFieldAtPos(2);
         }},
        {"an empty cube", 0,
         [](TtvxSlice &s) {
             AddFields(s, s.YAxisContainer(), {"Region"});
             AddFields(s, s.XAxisContainer(), {"Product"});
             AddMeasures(s, {"Amount"});
             s.XAxisContainer()->InsertMeasuresFieldAtPos(1);
         }},
        {"a one-record cube", 1,
         [](TtvxSlice &s) {
             // The one record is record 0, which takes its day from kYearTurns.
             AddFields(s, s.YAxisContainer(), {"Region", "#Year_Fecha"});
             AddMeasures(s, {"Amount", "Units"});
             s.YAxisContainer()->InsertMeasuresFieldAtPos(1);
         }},
    };
    // One calculated-measure start per script language, after the fixed ones.
    for (int language = 0; language < ScriptText::LanguageCount; ++language)
        starts.push_back(CalculatedMeasureStart(language));
    starts.push_back({"a value filter with highlights", 24, [](TtvxSlice &s) {
                          AddFields(s, s.YAxisContainer(), {"Product"});
                          AddFields(s, s.XAxisContainer(), {"Region"});
                          AddMeasures(s, {"Amount", "Units"});
                          s.XAxisContainer()->InsertMeasuresFieldAtPos(1);
                          // Product's value is left out by dictionary index, while Oeste is found
                          // by caption since its index is not fixed here.
                          FilterOut(s, "Product", 1);
                          // The empty region stays: its returns give bars below zero.
                          FilterOutCaption(s, "Region", "Oeste");
                          AddHighlights(s);
                      }});
    starts.push_back({"zero rows hidden", 24,
                      [](TtvxSlice &s) {
                          AddFields(s, s.YAxisContainer(), {"Region"});
                          AddFields(s, s.XAxisContainer(), {"#Year_Fecha"});
                          AddMeasures(s, {"Amount"});
                          s.XAxisContainer()->InsertMeasuresFieldAtPos(1);
                          // Hides zero rows from the start, which the flag passed after the layout
                          // goes with.
                          s.SetHideRowZeros(true);
                      },
                      true});
    starts.push_back({"a filtered page strip", 24, [](TtvxSlice &s) {
                          s.PageContainer()->AddFilterField(FieldNamed(s, "Region"));
                          s.PageContainer()->AddFilterField(FieldNamed(s, "#Year_Fecha"));
                          AddFields(s, s.YAxisContainer(), {"Product"});
                          AddFields(s, s.XAxisContainer(), {"#Quarter_Fecha"});
                          AddMeasures(s, {"Amount"});
                          s.YAxisContainer()->InsertMeasuresFieldAtPos(1);
                          // Page fields filter the whole grid: index 1 of Region and index 0 of
                          // the year are left out.
                          FilterOut(s, "Region", 1);
                          FilterOut(s, "#Year_Fecha", 0);
                      }});
    starts.push_back({"every aggregate", 24, [](TtvxSlice &s) {
                          AddFields(s, s.YAxisContainer(), {"Region"});
                          AddFields(s, s.XAxisContainer(), {"#Year_Fecha"});
                          AddEveryAggregate(s);
                          s.XAxisContainer()->InsertMeasuresFieldAtPos(1);
                      }});
    starts.push_back({"percentages and ranks", 24, [](TtvxSlice &s) {
                          AddFields(s, s.YAxisContainer(), {"Region", "Product"});
                          AddFields(s, s.XAxisContainer(), {"#Year_Fecha", "#Quarter_Fecha"});
                          AddEveryShowing(s);
                          s.XAxisContainer()->InsertMeasuresFieldAtPos(2);
                      }});
    starts.push_back({"zero amounts hidden beside units", 24,
                      [](TtvxSlice &s) {
                          AddFields(s, s.YAxisContainer(), {"Region"});
                          AddFields(s, s.XAxisContainer(), {"#Year_Fecha"});
                          AddMeasures(s, {"Amount", "Units"});
                          s.XAxisContainer()->InsertMeasuresFieldAtPos(1);
                          // Amount and Units side by side with zero rows hidden, so a row shows
                          // while either measure has a value.
                          s.SetHideRowZeros(true);
                      },
                      true});
    starts.push_back({"additional totals beside single values", 24, [](TtvxSlice &s) {
                          AddFields(s, s.YAxisContainer(), {"Region", "#Year_Fecha"});
                          AddFields(s, s.XAxisContainer(), {"Product"});
                          AddMeasures(s, {"Amount"});
                          s.XAxisContainer()->InsertMeasuresFieldAtPos(1);
                          // Avg and Count are added as additional totals of Region, the outer row
                          // field.
                          TtvxSetAgrFunc extra;
                          extra.Include(af_Avg);
                          extra.Include(af_Count);
                          s.YAxisContainer()->Fields()->GetItem(0)->SetAdditionalTotalFunctions(extra);
                          // A Region with one year under it then shows no total, additional ones
                          // included.
                          s.SetHideTotalForSingleValue(true);
                      }});
    starts.push_back({"a calculated measure for every cell",
                      24,
                      [](TtvxSlice &s) {
                          // Lays the PascalScript start and then marks measure 2, Margen, after
                          // Amount and Units, to be calculated for every cell.
                          CalculatedMeasureStart(0).Lay(s);
                          s.MeasuresContainer()->GetMeasure(2)->SetCalcAllCells(true);
                      },
                      false,
                      {Margen()}});
    starts.push_back({"date and time parts", 24, [](TtvxSlice &s) {
                          s.PageContainer()->AddFilterField(FieldNamed(s, "#Day_Fecha"));
                          s.PageContainer()->AddFilterField(FieldNamed(s, "#Minute_Fecha"));
                          // Three row levels and two column levels of parts of the same date
                          // field.
                          AddFields(s, s.YAxisContainer(), {"#Quarter_Fecha", "#WeekNumber_Fecha", "#DayOfYear_Fecha"});
                          AddFields(s, s.XAxisContainer(), {"#DayOfWeeek_Fecha", "#Hour_Fecha"});
                          AddMeasures(s, {"Units"});
                          s.XAxisContainer()->InsertMeasuresFieldAtPos(2);
                          // A day of no year's turn: those days stay in their weeks.
                          FilterOutCaption(s, "#Day_Fecha", "16");
                          // Leaves out the minute at dictionary index 2.
                          FilterOut(s, "#Minute_Fecha", 2);
                      }});
    return starts;
}

} // namespace

const std::vector<TWalkStart> &WalkStarts()
{
    // A function-local static, built once on the first call and returned by reference on every
    // call.
    static const std::vector<TWalkStart> kStarts = MakeStarts();
    return kStarts;
}
