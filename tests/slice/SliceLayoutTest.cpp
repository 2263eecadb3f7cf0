#include "LayoutFixture.h"

#include "slice/tvxAxisPaths.h"
#include "slice/tvxContinuousHighlight.h"
#include "slice/tvxMeasureField.h"
#include "slice/tvxSliceScript.h"
#include "slice/tvxTopNs.h"

#include "engine/tvxError.h"
#include "engine/tvxFilters.h"
#include "engine/tvxFormats.h"
#include "engine/tvxGroups.h"
#include "engine/tvxRange.h"
#include "engine/tvxXml.h"
#include "platform/rtl/Files.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A range rule and an icon set with its own thresholds on one measure, a three-colour scale on
// totals of the other.
void AddHighlights(TtvxMeasureField *AFirst, TtvxMeasureField *ASecond)
{
    auto *range = AFirst->Highlights()->Add<TtvxRangeHighlight>();
    range->Range()->SetValueCondition(rvcBeyond);
    range->Range()->SetLowRange(5);
    range->Range()->SetHighRange(12.5);
    range->Style()->SetFillColor(clYellow);
    range->Style()->Font()->SetStyle(fsBold);
    auto *icons = AFirst->Highlights()->Add<TtvxContinuousHighlight>();
    icons->SetKind(chkIconSet);
    icons->SetIconSet(17);
    icons->SetImageValue(3, 72.25);
    icons->SetImageValueGE(3, false);
    icons->SetImageValueType(4, chvPercentileByCol);
    icons->SetShowCellValue(false);
    auto *scale = ASecond->Highlights()->Add<TtvxContinuousHighlight>();
    scale->SetKind(chkThreeColorScale);
    scale->SetApplyTo({hatTotals, hatGrandTotal});
    scale->SetMinValueType(chvNumber);
    scale->SetMinValue(-2.5);
    scale->SetMidValueColor(clSilver);
    scale->SetFrameColor(clNone);
}

struct SliceLayout : ::testing::Test, TLayoutSlice {
    // A layout that uses every part of the format: renamed and resized fields, a page field,
    // both axes with their settings and extra totals, the measures among the columns, three
    // measures (one calculated, one with a record filter) with highlight rules of both kinds, a
    // top-N rule with an Others member, a selection, zero hiding, a group and a value filter.
    void BuildEveryFeature()
    {
        TtvxSliceScript *script = Slice.MeasuresContainer()->SliceScript();
        Slice.BeginUpdate();
        F("Region")->SetCaption(QStringLiteral("Zona"));
        F("Region")->SetWidth(120);
        F("Region")->SetPopupWidth(200);
        F("Region")->SetPopupShowAvailable(true);
        F("Product")->SetCanGroup(true);
        TtvxCommonGroupManager *groups = F("Product")->GroupManager();
        const int soft = groups->CreateGroup(QStringLiteral("Soft"))->Index;
        groups->AddUVInGroup(1, soft);
        groups->AddUVInGroup(3, soft);

        TtvxAxisContainer *x = Slice.XAxisContainer();
        TtvxAxisContainer *y = Slice.YAxisContainer();
        Slice.PageContainer()->AddFilterField(F("Year"));
        x->InsertFieldAtPos(F("Product"), 0);
        y->InsertFieldAtPos(F("Region"), 0);
        x->InsertMeasuresFieldAtPos(1);
        y->SetGrandTotalPosition(tvtp_After);
        y->SetAxisType(at_Tree);
        y->SetAdditionalGrandTotalFunctions({af_Min, af_Max});
        x->SetDefaultTypeSort(md_tsa_ByTotalValue);
        TtvxAxisField *region = y->Fields()->GetItem(0);
        region->SetSortDirection(tvsd_Desc);
        region->SetTotalPosition(tvtp_Before);
        region->SetAdditionalTotalFunctions({af_Count});
        region->SetAdditionalTotalScriptFunction(QStringLiteral("Extra"));
        region->SetAlignment(taCenter);

        TtvxMeasuresContainer *mc = Slice.MeasuresContainer();
        mc->SetCaption(QStringLiteral("Medidas"));
        mc->AddMeasure(F("Amount"), QStringLiteral("Importe"), af_Sum, QStringLiteral("Importe total"));
        TtvxFormat format;
        format.TypeFormat()->SetKind(fkNumeric);
        format.TypeFormat()->SetFormatStr(QStringLiteral("%.2f"));
        mc->GetMeasure(0)->SetDisplayFormat(&format);
        mc->AddMeasure(F("Amount"), QStringLiteral("Promedio"), af_Avg);
        TtvxMeasureField *avg = mc->GetMeasure(1);
        avg->SetUseDifferentAggForTotals(true);
        avg->SetAgrFuncForTotals(af_Max);
        avg->SetConflictResolve(tcrUseYAxis);
        avg->SetCalcTotalsOnTotals(true);
        avg->SetDisplayAs(da_ColPercentTotal);
        avg->SetCaptionWidth(77);
        script->AddCalcMeasure(QStringLiteral("Doble"), QStringLiteral("Doble"), af_Func, QStringLiteral("Doble"),
                               QString(), QStringLiteral("  Result := Measures['Importe'].Value * 2;"));
        script->AddCalculationScript(cst_MeasureFilter, QStringLiteral("Grandes"), QString(),
                                     QStringLiteral("  Result := SliceFields['Amount'].CurrentValue > 4;"));
        avg->SetFilterScriptFunction(QStringLiteral("Grandes"));
        Slice.SetHideRowZeros(true);
        AddHighlights(mc->GetMeasure(0), mc->GetMeasure(1));
        Slice.EndUpdate();
        Slice.TopNs()->SetTopN(region, mc->GetMeasure(0), true, 2, ttMin);

        TtvxFilterManager *fm = Slice.FilterManager();
        fm->StartChange();
        F("Region")->SetUVFilterOf(1, false); // North
        fm->EndChange({chf_ActivedFilterChanged});
        Slice.InternalSetSelected(1, 2, 1, -1, -1);
    }
};

std::string Lines(const QString &AText, int AFirst, int AStop)
{
    return AText.split(QStringLiteral("\r\n")).mid(AFirst, AStop - AFirst).join(u'|').toStdString();
}

} // namespace

TEST_F(SliceLayout, SaveLoadSaveGivesTheSameLayoutAndCells)
{
    BuildEveryFeature();
    const QString layout = LayoutText();
    const QString cells = Cells();
    ASSERT_GT(Slice.RowCount(), 2);

    // A second slice on the same cube takes the whole layout.
    TtvxSlice other;
    ASSERT_TRUE(LoadInto(other, layout));
    EXPECT_EQ(LayoutText(other), layout);
    EXPECT_EQ(Cells(other), cells);
    EXPECT_EQ(other.XAxisContainer()->Fields()->GetItem(0)->SliceField()->FieldName(), "Product");
    EXPECT_EQ(other.MeasuresContainer()->Container(), other.XAxisContainer());
    EXPECT_EQ(other.YAxisContainer()->Fields()->GetItem(0)->AdditionalTotalScriptFunction(), "Extra");
    EXPECT_EQ(other.SelectedMeasure(), 1);
    // Top-N and the highlight rules came along.
    ASSERT_EQ(other.TopNs()->ActiveCount(), 1);
    const TtvxTopNProcessor *rule = other.YAxisContainer()->Fields()->GetItem(0)->TopNProcessor();
    EXPECT_TRUE(rule->Active());
    EXPECT_EQ(rule->TopType(), ttMin);
    EXPECT_EQ(rule->Measure(), other.MeasuresContainer()->GetMeasure(0));
    EXPECT_EQ(rule->AsString(), Slice.YAxisContainer()->Fields()->GetItem(0)->TopNProcessor()->AsString());
    EXPECT_EQ(other.MeasuresContainer()->GetMeasure(0)->Highlights()->Count(), 2);
    EXPECT_EQ(other.MeasuresContainer()->GetMeasure(1)->Highlights()->Count(), 1);

    // And the slice itself reads back what it wrote.
    ASSERT_TRUE(Load(layout.toUtf8()));
    EXPECT_EQ(LayoutText(), layout);
    EXPECT_EQ(Cells(), cells);
}

// Region folded, then a top-1 rule with Others on it: Other is folded as every region is, so the
// layout keeps Region folded; read back, it shows Other folded again, and saved again it is the
// same layout.
TEST_F(SliceLayout, AFoldedFieldFoldsTheOtherNodeOfItsRule)
{
    LayOut(
        Slice,
        {.Rows = {"Region", "Product"}, .Measures = {{"Amount", "Amount", af_Sum, "Amount"}}, .MeasuresOnCols = true});
    TtvxAxisContainer *y = Slice.YAxisContainer();
    y->SetExpandedLevel(0, false);
    Slice.TopNs()->SetTopN(y->Fields()->GetItem(0), Slice.MeasuresContainer()->GetMeasure(0), true, 1, ttMax);
    const auto rows = [](const TtvxSlice &ASlice) {
        QStringList out;
        for (int r = 0; r < ASlice.RowCount(); ++r)
            out << AxisCellPath(ASlice.YAxisContainer(), r);
        return out;
    };
    const QStringList folded{"Grand total", "North", "Other"};
    EXPECT_EQ(rows(Slice), folded);
    const QString layout = LayoutText();
    EXPECT_TRUE(layout.contains(QRegularExpression(R"(<field name="Region"[^>]* Collapsed="-1")")))
        << qPrintable(layout);

    TtvxSlice other;
    ASSERT_TRUE(LoadInto(other, layout));
    EXPECT_EQ(rows(other), folded);
    EXPECT_EQ(Cells(other), Cells());
    EXPECT_EQ(LayoutText(other), layout);
}

// A measure left without a name, as the measure editor may leave it: read back, a layout names
// it by its caption, and the top-N rule that ranks by it must come back too. North's amounts
// add up to 34.75, more than South's 22 and the 22 of the records without a region.
TEST_F(SliceLayout, ATopNRuleByAMeasureWithoutANameComesBackWithIt)
{
    LayOut(Slice, {.Rows = {"Region"}, .Measures = {{"Amount", "", af_Sum, "Importe"}}, .MeasuresOnCols = true});
    Slice.TopNs()->SetTopN(Slice.YAxisContainer()->Fields()->GetItem(0), Slice.MeasuresContainer()->GetMeasure(0),
                           false, 1, ttMax);
    ASSERT_EQ(Lines(Cells(), 1, 3), "North\t34.75|") << qPrintable(Cells());

    TtvxSlice other;
    ASSERT_TRUE(LoadInto(other, LayoutText()));
    EXPECT_EQ(other.TopNs()->ActiveCount(), 1);
    EXPECT_EQ(Cells(other), Cells());
}

// A measure without a name is known by its caption, as a layout reads it back: the formula
// that reads it by that name finds it in the slice laid out here as in one opened from its
// layout, and both write the same layout. Each way a measure comes to have no name: added so,
// its name cleared (one whose caption is its name keeps it), or a new measure given a caption
// but no name, as the grid's "add a measure" makes one. North's amounts add up to 34.75: its
// "Doble" reads 69.50.
TEST_F(SliceLayout, AMeasureWithoutANameIsKnownByItsCaptionLiveInItsFormulasAndInItsLayout)
{
    const struct {
        const char *Way;
        std::function<void(TtvxSlice &, TtvxSliceField *)> Add;
    } kCases[] = {
        {"added without a name",
         [](TtvxSlice &s, TtvxSliceField *f) {
             s.MeasuresContainer()->AddMeasure(f, QString(), af_Sum, QStringLiteral("Importe"));
         }},
        {"its name cleared",
         [](TtvxSlice &s, TtvxSliceField *f) {
             s.MeasuresContainer()->AddMeasure(f, QStringLiteral("Amount"), af_Sum);
             s.MeasuresContainer()->GetMeasure(0)->SetName(QString());
         }},
        {"a new measure given a caption but no name",
         [](TtvxSlice &s, TtvxSliceField *f) {
             auto m = std::make_unique<TtvxMeasureField>(s.MeasuresContainer()->MeasureFields(), nullptr, QString(),
                                                         QString(), af_None);
             m->SetName(QString());
             m->SetCaption(QStringLiteral("Importe"));
             m->SetAgrFunc(af_Sum);
             m->SetSliceField(f);
             s.MeasuresContainer()->AddMeasure(m.release());
         }},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.Way);
        TtvxSlice slice;
        slice.SetCube(&Cube);
        LayOut(slice, {.Rows = {"Region"}});
        c.Add(slice, slice.GetSliceFieldByName(QStringLiteral("Amount")));
        slice.XAxisContainer()->AddMeasuresField();
        TtvxMeasureField *amount = slice.MeasuresContainer()->GetMeasure(0);
        const QString name = amount->Caption();
        EXPECT_EQ(amount->Name(), name);
        ASSERT_GE(slice.MeasuresContainer()->SliceScript()->AddCalcMeasure(
                      QStringLiteral("Doble"), QStringLiteral("Doble"), af_Func, QStringLiteral("Doble"), QString(),
                      QStringLiteral("  Result := Measures['%1'].Value * 2;").arg(name)),
                  0);
        EXPECT_EQ(Lines(Cells(slice), 3, 4), "North\t34.75\t69.50") << qPrintable(Cells(slice));

        TtvxSlice other;
        ASSERT_TRUE(LoadInto(other, LayoutText(slice)));
        EXPECT_EQ(other.MeasuresContainer()->GetMeasure(0)->Name(), name);
        EXPECT_EQ(Cells(other), Cells(slice));
        EXPECT_EQ(LayoutText(other), LayoutText(slice));
    }
}

TEST_F(SliceLayout, TheFileIsWellFormedXmlInTheWritingOrder)
{
    BuildEveryFeature();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ventas.mds"));
    Slice.SaveToFile(path, {tvxiss_Groups, tvxiss_Filters, tvxiss_Charts});
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();

    TtvxXMLDocument doc;
    doc.LoadFromFile(path);
    QStringList order;
    for (int i = 0; i < doc.Root()->Count(); ++i)
        order << doc.Root()->Items(i)->Name();
    EXPECT_EQ(order.join(u','), "Script,fields,page_fields,xaxis_fields,yaxis_fields,measure_fields,topn,selection,"
                                "options,groups,filters,charts");
    const QString text = LayoutText();
    EXPECT_TRUE(text.contains(QStringLiteral("HideRowZeros=\"-1\""))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("AgrFunc=\"af_Formula\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("Region=\"X\"")));

    ASSERT_TRUE(Slice.LoadFromFile(path));
    EXPECT_EQ(Slice.MeasuresContainer()->Count(), 3);
}

TEST_F(SliceLayout, OptionalItemsAreWrittenOnlyWhenAsked)
{
    BuildEveryFeature();
    const QString bare = LayoutText(Slice, {});
    EXPECT_FALSE(bare.contains(QStringLiteral("<groups")));
    EXPECT_FALSE(bare.contains(QStringLiteral("<filters")));
    EXPECT_FALSE(bare.contains(QStringLiteral("<charts")));

    // Loaded without them, the cube's groups and the filters stay as they are.
    TtvxFilterManager *fm = Slice.FilterManager();
    ASSERT_TRUE(Load(bare.toUtf8()));
    EXPECT_EQ(F("Product")->GroupCount(), 1);
    EXPECT_FALSE(F("Region")->GetUVFilterOf(1));
    EXPECT_EQ(Slice.FilterManager(), fm);

    // With them, the groups are replaced.
    TtvxSlice plain;
    plain.SetCube(&Cube);
    ASSERT_EQ(F("Product")->GroupCount(), 1);
    const QString noGroups = [&] {
        Cube.ClearGroups();
        return LayoutText(plain);
    }();
    F("Product")->SetCanGroup(true);
    TtvxCommonGroupManager *g = F("Product")->GroupManager();
    g->CreateGroup(QStringLiteral("Other"));
    ASSERT_TRUE(Load(noGroups.toUtf8()));
    EXPECT_EQ(F("Product")->GroupCount(), 0);
}

TEST_F(SliceLayout, ShortStreamsAndOtherRootsChangeNothing)
{
    BuildEveryFeature();
    const QString before = LayoutText();
    EXPECT_FALSE(Load(QByteArray()));
    EXPECT_FALSE(Load(QByteArray("<")));
    EXPECT_FALSE(Load(QByteArray("<?xml version=\"1.0\"?>\n<chart version=\"2\"/>")));
    EXPECT_EQ(LayoutText(), before);
}

TEST_F(SliceLayout, UnknownNamesAreSkipped)
{
    const QByteArray layout = R"(<?xml version="1.0" encoding="utf-8"?>
<slice version="2">
  <mystery a="1"/>
  <yaxis_fields alignment="taCenter" AxisType="at_Nothing">
    <fields>
      <field name="Nowhere" field_name="Nowhere"/>
      <field name="Zona" caption="Zona" field_name="Region" SortDirection="tvsd_Desc"/>
    </fields>
  </yaxis_fields>
  <measure_fields Region="X" Position="0">
    <fields>
      <field name="Registros" caption="Registros" field_name="" AgrFunc="af_Count" Visible="-1"/>
      <field name="Costo" caption="Costo" field_name="Nada" AgrFunc="af_Sum" Visible="-1"/>
      <field name="Importe" caption="Importe" field_name="Amount" AgrFunc="af_Sum" Visible="-1"/>
    </fields>
  </measure_fields>
</slice>)";
    QStringList warnings;
    Slice.OnLayoutWarning = [&](TtvxSlice *, const QString &AMessage) { warnings << AMessage; };
    ASSERT_TRUE(Load(layout));
    // A measure whose cube field is missing is left out and said so: it would count records
    // under its caption.
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Se omitió la medida \"Costo\": el cubo no tiene el campo \"Nada\".")});
    TtvxAxisContainer *y = Slice.YAxisContainer();
    ASSERT_EQ(y->Fields()->Count(), 1);
    EXPECT_EQ(y->Fields()->GetItem(0)->Name(), "Zona");
    EXPECT_EQ(y->Fields()->GetItem(0)->SortDirection(), tvsd_Desc);
    EXPECT_EQ(y->Alignment(), taCenter);
    EXPECT_EQ(y->AxisType(), at_Standard); // an unknown name keeps the value
    TtvxMeasuresContainer *mc = Slice.MeasuresContainer();
    ASSERT_EQ(mc->Count(), 2);
    EXPECT_EQ(mc->GetMeasure(0)->SliceField(), nullptr); // a measure without field
    EXPECT_EQ(mc->Container(), Slice.XAxisContainer());
    // Registros counts the records, Importe sums them; the regions run downwards.
    EXPECT_EQ(Lines(Cells(), 1, 3), "Grand total\t12\t78.75|South\t4\t22.00");
}

TEST_F(SliceLayout, TopNRulesNameTheirFieldAndMeasureAndAFilterRuleStandsAlone)
{
    const QByteArray layout = R"(<?xml version="1.0" encoding="utf-8"?>
<slice version="2">
  <xaxis_fields><fields><field name="Producto" field_name="Product"/></fields></xaxis_fields>
  <yaxis_fields><fields><field name="Zona" field_name="Region"/></fields></yaxis_fields>
  <measure_fields><fields>
    <field name="Importe" caption="Importe" field_name="Amount" AgrFunc="af_Sum" Visible="-1"/>
  </fields></measure_fields>
  <topn>
    <topnprocessor dimension="Nowhere" measure="Importe" topcount="1" createother="-1" toptype="ttMax"/>
    <topnprocessor dimension="Zona" measure="Nothing" topcount="1" createother="-1" toptype="ttMax"/>
    <topnprocessor dimension="Zona" measure="Importe" topcount="2" createother="-1" toptype="ttMin"/>
    <topnprocessor dimension="Producto" measure="Importe" topcount="1" createother="0" toptype="ttMax"/>
  </topn>
</slice>)";
    ASSERT_TRUE(Load(layout));
    // The filtering rule, read last, clears the Others rule before it.
    ASSERT_EQ(Slice.TopNs()->ActiveCount(), 1);
    EXPECT_TRUE(Slice.TopNs()->AsFilter());
    EXPECT_EQ(Slice.TopNs()->FilterTopN(), Slice.XAxisContainer()->Fields()->GetItem(0)->TopNProcessor());
    EXPECT_FALSE(Slice.YAxisContainer()->Fields()->GetItem(0)->TopNProcessor()->Active());
    // Only the active rule is written back.
    const QString text = LayoutText();
    EXPECT_EQ(text.count(QStringLiteral("<topnprocessor")), 1) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("dimension=\"Producto\" measure=\"Importe\" topcount=\"1\" "
                                             "createother=\"0\" toptype=\"ttMax\"")))
        << qPrintable(text);
}

TEST_F(SliceLayout, DamagedLayoutsRaiseAndLeaveTheSliceAsItWas)
{
    BuildEveryFeature();
    const QString before = LayoutText();
    const QString cells = Cells();
    const QByteArray good = before.toUtf8();
    std::vector<qsizetype> cuts{qsizetype(10), good.size() / 2, good.size() - 20};
    // Cut between two tags the XML still reads: before the top-N rule, the groups and the
    // filters, or before the end tag of the root alone.
    for (const char *tag : {"<topn", "<groups", "<filters", "</slice>"})
        cuts.push_back(good.indexOf(tag));
    for (const qsizetype cut : cuts) {
        SCOPED_TRACE(cut);
        ASSERT_GT(cut, 0);
        try {
            Load(good.left(cut));
            ADD_FAILURE() << "loaded";
        } catch (const EtvError &e) {
            EXPECT_TRUE(e.Message.startsWith(QStringLiteral("El esquema no es válido"))) << qPrintable(e.Message);
        }
        EXPECT_EQ(LayoutText(), before);
        EXPECT_EQ(Cells(), cells);
        EXPECT_FALSE(Slice.Loading());
    }
    // A bad icon set, a short icon list or an image the icon list lacks: a clear error, and
    // the slice as it was.
    const QString icons = QStringLiteral("<ICON ImageIndex=\"22\"");
    ASSERT_TRUE(before.contains(QStringLiteral("<ICONSET Value=\"17\"")) && before.contains(icons));
    const QString shortList = QString(before).replace(QRegularExpression(QStringLiteral("<ICON [^>]*>")), QString());
    for (const QString &bad : {QString(before).replace(QStringLiteral("<ICONSET Value=\"17\""),
                                                       QStringLiteral("<ICONSET Value=\"25\"")),
                               shortList, QString(before).replace(icons, QStringLiteral("<ICON ImageIndex=\"99\""))}) {
        try {
            Load(bad.toUtf8());
            ADD_FAILURE() << "loaded";
        } catch (const EtvError &e) {
            EXPECT_TRUE(e.Message.contains(QStringLiteral("icon"))) << qPrintable(e.Message);
        }
        EXPECT_EQ(LayoutText(), before);
    }
    // The slice still takes changes afterwards.
    Slice.SetHideRowZeros(false);
    EXPECT_FALSE(Slice.HideRowZeros());
}

TEST_F(SliceLayout, AScriptThatNeverEndsIsStoppedByItsBudget)
{
    const QByteArray layout = R"(<?xml version="1.0" encoding="utf-8"?>
<slice version="2">
  <Script ScriptLanguage="PascalScript" Code="procedure Loop(var Result: Variant);&#13;&#10;begin&#13;&#10;  while True do Result := 1;&#13;&#10;end;&#13;&#10;&#13;&#10;begin&#13;&#10;end.&#13;&#10;"/>
  <yaxis_fields><fields><field name="Region" field_name="Region"/></fields></yaxis_fields>
  <measure_fields><fields>
    <field name="Loop" caption="Loop" field_name="" AgrFunc="af_Formula" ScriptFunction="Loop" Visible="-1"/>
  </fields></measure_fields>
</slice>)";
    std::vector<QString> errors;
    Slice.SetOnScriptError([&](TtvxCalcScriptType, const QString &AMessage) { errors.push_back(AMessage); });
    ASSERT_TRUE(Load(layout));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(Slice.MeasuresContainer()->Count(), 1);
    EXPECT_EQ(Slice.YAxisContainer()->Fields()->Count(), 1);
}
