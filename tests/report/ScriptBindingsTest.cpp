// What report scripts reach of the report objects, run by the program's script
// engine: the cross-tab, its slice and the fields of its regions, its templates,
// and the chart object's script events.
#include "ReportTestSupport.h"

#include "report/tvxpChartView.h"
#include "report/tvxpProviders.h"

#include "views/tvxChart.h"

#include "slice/tvxRegionFields.h"

#include "platform/report/ReportRegistry.h"

#include <gtest/gtest.h>

namespace {

// A memo in its own band whose before-print procedure is AProcedure.
TrpxMemoView *scriptedMemo(TrpxReportPage *APage, TrpxBandKind AKind, const QString &AName, const QString &AProcedure)
{
    // Each memo gets its own band of the given kind, named after the memo with "Band" appended.
    auto *band = new TrpxBand(APage, AKind);
    band->SetName(AName + QStringLiteral("Band"));
    band->SetHeight(24);
    auto *memo = new TrpxMemoView(band);
    memo->SetName(AName);
    memo->SetBounds(0, 0, 600, 20);
    // The value is the name of a procedure that the report's script must define.
    memo->SetOnBeforePrint(AProcedure);
    return memo;
}

// Prepared copies are matched by width and before-print procedure rather than by name; only memos
// with a non-negative top count, and the first match across the pages wins.
QString printedText(const TrpxReport &AReport, const TrpxMemoView *AMemo)
{
    for (int p = 0; p < AReport.PreparedPages().Count(); ++p)
        for (const auto &o : AReport.PreparedPages().GetPage(p).Objects)
            if (auto *m = dynamic_cast<TrpxMemoView *>(o.get()); m && m->Top() >= 0 && m->Width() == AMemo->Width() &&
                                                                 m->OnBeforePrint() == AMemo->OnBeforePrint())
                return m->Text();
    // No matching memo gives an empty string.
    return QString();
}

// An application chart offered by a provider, and a report whose chart object "Grafica1"
// prints it with the script events ElegirSerie, Llena and Creada, and whose summary
// memo "Memo1" runs Resumen before it prints.
struct ScriptedChartReport {
    SalesSlice Sales{3, 4};
    TtvxChart Application;
    TtvxpChartProvider Provider;
    // R is declared before View and Memo because their initialisers use R.Data and R.Page; moving
    // it below them would use R before it is built.
    CrossReport R;
    TtvxpChartView *View = new TtvxpChartView(R.Data);
    TrpxMemoView *Memo = scriptedMemo(R.Page, bkReportSummary, QStringLiteral("Memo1"), QStringLiteral("Resumen"));

    ScriptedChartReport()
    {
        Sales.Layout({"Customer"}, {}, {"Amount"});
        Application.SetSlice(&Sales.Slice);
        // The application chart is active before the provider offers it to the report.
        Application.SetActive(true);
        Provider.SetName(QStringLiteral("AppChart"));
        Provider.SetChart(&Application);
        View->SetName(QStringLiteral("Grafica1"));
        View->SetBounds(0, 30, 400, 250);
        R.Data->SetHeight(300);
        // The view is linked to the provider object directly, not by name.
        View->SettvxpChartProvider(&Provider);
        // These three hold script procedure names, so each script that prepares this report must
        // define them.
        View->OnGetSeriesClass = QStringLiteral("ElegirSerie");
        View->OnChartFilled = QStringLiteral("Llena");
        View->OnSeriesCreated = QStringLiteral("Creada");
    }
};

} // namespace

TEST(ScriptBindings, FieldsOfRegionAndCountAnswerOnASlice)
{
    SalesSlice sales(2, 3);
    sales.Layout({"Customer"}, {"Year", "Product"}, {"Amount"}, "cols");
    // Passes the class and member names through to the script dispatcher, with optional arguments.
    auto call = [](void *AObject, const char *AClass, const char *AMember, std::vector<Variant> AArgs = {}) {
        return rpx::CallScriptMethod(AObject, QLatin1String(AClass), QLatin1String(AMember), AArgs);
    };
    // The region index is the argument; the result is the region's field-list pointer as a 64-bit
    // integer, compared with the slice's own list.
    const Variant rows = call(&sales.Slice, "TtvxSlice", "FieldsOfRegion.Get", {int(rf_CapYAx)});
    EXPECT_EQ(rows.AsInt64(), qint64(reinterpret_cast<quintptr>(sales.Slice.GetFieldsOfRegion(rf_CapYAx))));
    auto *fields = reinterpret_cast<void *>(quintptr(rows.AsInt64()));
    // Only Customer lies on the rows, so the row region counts 1.
    EXPECT_EQ(call(fields, "TtvxCommonFieldsOfRegion", "COUNT").AsInteger(), 1);
    // The same member in upper case must reach the same call.
    const Variant facts = call(&sales.Slice, "TtvxSlice", "FIELDSOFREGION.GET", {int(rf_CapFacts)});
    EXPECT_EQ(call(reinterpret_cast<void *>(quintptr(facts.AsInt64())), "TtvxCommonFieldsOfRegion", "COUNT").AsInteger(),
              1);
    // A region outside the enumeration, no region, or no object: 0.
    EXPECT_EQ(call(&sales.Slice, "TtvxSlice", "FIELDSOFREGION.GET", {int(rf_None)}).AsInteger(), 0);
    // Without the region argument the answer is 0.
    EXPECT_EQ(call(&sales.Slice, "TtvxSlice", "FIELDSOFREGION.GET").AsInteger(), 0);
    // A null object gives 0.
    EXPECT_EQ(call(nullptr, "TtvxSlice", "FIELDSOFREGION.GET", {int(rf_CapYAx)}).AsInteger(), 0);
    // An unknown member of the field list gives 0.
    EXPECT_EQ(call(fields, "TtvxCommonFieldsOfRegion", "NOTHING").AsInteger(), 0);
}

TEST(ScriptBindings, AReportScriptReachesTheCrossTabItsSliceAndItsTemplates)
{
    CrossReport r;
    SalesSlice sales(3, 4);
    // The own slice is pointed at the cube directly, without a report cube.
    r.Cross->OwnSlice()->SetCube(&sales.Cube);
    // Year and Product on the columns make the column region count 2.
    SalesSlice::LayOut(*r.Cross->OwnSlice(), {"Customer"}, {"Year", "Product"}, {"Amount"}, "cols");
    TrpxMemoView *memo = scriptedMemo(r.Page, bkReportSummary, QStringLiteral("Memo1"), QStringLiteral("Resumen"));
    // Cross1Corner1 is the corner memo named after the cross-tab; RowIndex and ColumnIndex are
    // read after the cross-tab has printed.
    r.Report.SetScriptText(QStringLiteral(
        "procedure Resumen(Sender: Variant);\n"
        "begin\n"
        "  Memo1.Text := IntToStr(Cross1.Slice.FieldsOfRegion[rf_CapYAx].Count) + '/' +\n"
        "    IntToStr(Cross1.Slice.FieldsOfRegion[rf_CapXAx].Count) + '/' +\n"
        "    IntToStr(Cross1.Slice.FieldsOfRegion[rf_CapFacts].Count) + ' ' + Cross1Corner1.Text;\n"
        "  if Cross1.SliceGridProvider = nil then\n"
        "    Memo1.Text := Memo1.Text + ' (propio)';\n"
        "  Memo1.Text := Memo1.Text + ', celda ' + IntToStr(RowIndex) + ':' + IntToStr(ColumnIndex);\n"
        "end;\n"));
    ASSERT_TRUE(r.Report.Prepare());
    TtvxSlice &slice = *r.Cross->OwnSlice();
    // The indexes of the last cell the cross-tab printed.
    const QString want = QStringLiteral("%1/%2/%3 %4 (propio), celda %5:%6")
                             .arg(slice.GetFieldsOfRegion(rf_CapYAx)->Count())
                             .arg(slice.GetFieldsOfRegion(rf_CapXAx)->Count())
                             .arg(slice.GetFieldsOfRegion(rf_CapFacts)->Count())
                             .arg(r.Cross->GetCornerMemos(1)->Text())
                             .arg(slice.RowCount() - 1)
                             .arg(slice.ColCount() - 1);
    EXPECT_EQ(printedText(r.Report, memo), want);
    // Fixes the derived counts: 1 row field, 2 column fields, 1 measure, and the corner reading
    // "Year, Product".
    EXPECT_TRUE(want.startsWith(QStringLiteral("1/2/1 Year, Product"))) << want.toStdString();
}

TEST(ScriptBindings, TheChartObjectsScriptEventsFire)
{
    ScriptedChartReport chart;
    CrossReport &r = chart.R;
    TtvxpChartView *view = chart.View;
    TrpxMemoView *memo = chart.Memo;
    // ElegirSerie forces pie series, and the two counters record how many times the chart was
    // filled and how many series were created.
    r.Report.SetScriptText(QStringLiteral(
        "var\n  Llenas, Creadas: Integer;\n"
        "procedure ElegirSerie(Sender: TtvxCustomChart; ASeriesIndex: integer; ASeriesTitle: string;\n"
        "  var ASeriesType: TtvxSeriesType);\n"
        "begin\n  ASeriesType := stTPieSeries;\nend;\n"
        "procedure Llena(Sender: TtvxCustomChart);\nbegin\n  Llenas := Llenas + 1;\nend;\n"
        "procedure Creada(Sender: TtvxCustomChart; AChartSeries: TChartSeries);\n"
        "begin\n  Creadas := Creadas + 1;\nend;\n"
        "procedure Resumen(Sender: Variant);\n"
        "begin\n  Memo1.Text := IntToStr(Llenas) + ' ' + IntToStr(Creadas);\nend;\n"));
    ASSERT_TRUE(r.Report.Prepare());
    ASSERT_GT(view->Chart()->SeriesCount(), 0);
    // The series class that the script chose is the one the chart builds.
    EXPECT_EQ(&view->Chart()->Series(0)->ClassType(), &TPieSeries::StaticClass());
    // Filled at least once, one series created each time.
    const QStringList counts = printedText(r.Report, memo).split(QLatin1Char(' '));
    ASSERT_EQ(counts.size(), 2);
    EXPECT_GE(counts[0].toInt(), 1);
    // Each fill creates every series once: filled twice with 3 series, Creadas must be 6.
    EXPECT_EQ(counts[1].toInt(), counts[0].toInt() * view->Chart()->SeriesCount());
}

TEST(ScriptBindings, TheChartEventsSenderIsTheChartObjectsChart)
{
    ScriptedChartReport chart;
    CrossReport &r = chart.R;
    TrpxMemoView *memo = chart.Memo;
    // Anota records each event's name, with a '?' when its sender is not Grafica1's chart.
    r.Report.SetScriptText(QStringLiteral(
        "var\n  Visto: string;\n"
        "procedure Anota(Evento: string; Mismo: Boolean);\n"
        "begin\n  if Mismo then Visto := Visto + Evento + ' ' else Visto := Visto + Evento + '? ';\nend;\n"
        "procedure ElegirSerie(Sender: TtvxCustomChart; ASeriesIndex: integer; ASeriesTitle: string;\n"
        "  var ASeriesType: TtvxSeriesType);\n"
        "begin\n  Anota('clase', Sender = Grafica1.Chart);\nend;\n"
        "procedure Llena(Sender: TtvxCustomChart);\n"
        "begin\n  Anota('llena', TtvxChart(Sender) = Grafica1.Chart);\nend;\n"
        "procedure Creada(Sender: TtvxCustomChart; AChartSeries: TChartSeries);\n"
        "begin\n  Anota('serie', (Sender = Grafica1.Chart) and (AChartSeries <> nil) and (AChartSeries <> Sender));\nend;\n"
        "procedure Resumen(Sender: TrpxComponent);\n"
        "begin\n  TrpxMemoView(Sender).Text := Visto;\nend;\n"));
    ASSERT_TRUE(r.Report.Prepare());
    const QString seen = printedText(r.Report, memo);
    EXPECT_TRUE(seen.contains(QStringLiteral("clase "))) << seen.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("llena "))) << seen.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("serie "))) << seen.toStdString();
    // No '?' means every event's sender was Grafica1.Chart, including the created series' sender.
    EXPECT_FALSE(seen.contains(QLatin1Char('?'))) << seen.toStdString();
}
