/*
 * Checks that older binary layouts and version-one XML layouts load into a slice and land where a
 * current layout would put them. TLegacyWriter appends little-endian fields to a memory stream,
 * writing only the fields the given version has. SalesLayout uses it to write one sales layout at
 * any version. The parameterised tests load that layout at versions 6, 7, 10 and 12 and check
 * axes, measures, filters, the generated procedures and the highlights. They also check that
 * damaged bytes raise EtvError and leave the slice as it was. The XML test covers renamed fields,
 * fields the cube lacks, range bounds and procedure order.
 */
#include "LayoutFixture.h"

#include "slice/tvxHighlights.h"
#include "slice/tvxMeasureField.h"
#include "slice/tvxSliceLayout.h"

#include "engine/tvxError.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/StreamIO.h"

#include <gtest/gtest.h>

namespace {

// Writes legacy binary layouts as the versions before the XML ones laid them out.
class TLegacyWriter {
public:
    // Starts every stream with the version as a 16-bit value and then eight zero bytes, so each
    // record method can rely on V alone to choose its fields.
    explicit TLegacyWriter(quint16 AVersion) : V(AVersion)
    {
        WriteLE<quint16>(S, V);
        S.WriteBytes(QByteArray(8, '\0'));
    }
    void Int(qint32 A) { WriteLE<qint32>(S, A); }
    void Bool(bool A) { WriteLE<quint8>(S, A ? 1 : 0); }
    void Byte(quint8 A) { WriteLE<quint8>(S, A); }
    void Double(double A) { WriteLE<double>(S, A); }
    void String(const QString &A)
    {
        // A string is its Cp1252 bytes after a 16-bit length. For example, "Año" is three bytes in
        // Cp1252, so its prefix is 3.
        const QByteArray b = UnicodeToCp1252(A);
        WriteLE<quint16>(S, quint16(b.size()));
        S.WriteBytes(b);
    }
    void AxisRecord(const QString &AName, const QString &ACaption, bool AMakeTotal, qint32 AOrder, bool AExpanded,
                    quint8 AAlignment)
    {
        String(AName);
        String(ACaption);
        Bool(AMakeTotal);
        Int(AOrder);
        Bool(AExpanded);
        // The alignment byte exists only from version 7. This is why the test expects the default
        // taLeftJustify for Product at version 6.
        if (V >= 7)
            Byte(AAlignment);
    }
    struct Measure {
        bool Calculated = false;
        QString Name, Caption;
        quint8 Aggregate = af_Sum;
        bool WithRange = false;
        QString Formula, Filter;
        qint32 Order = 0;
    };
    void MeasureRecord(const Measure &M)
    {
        // The calculated flag comes first, and only from version 9. Older records are always plain
        // measures.
        if (V >= 9)
            Bool(M.Calculated);
        String(M.Name);
        String(M.Caption);
        // Versions 3 and 4 write a string here, and versions 5 and later write an integer. None of
        // the checks below depend on either value.
        if (V >= 3 && V <= 4)
            String(QStringLiteral("skipped"));
        else if (V >= 5)
            Int(77);
        Byte(M.Aggregate);
        Byte(da_Value);
        Bool(true);
        // From version 4 a range count of 0 or 1 follows. A range gives low, high and text colour,
        // and from version 10 a fill colour. With no fill colour the test expects clNone.
        if (V >= 4) {
            Int(M.WithRange ? 1 : 0);
            if (M.WithRange) {
                Double(-1.7e308);
                Double(5);
                Int(0xFF);
                if (V >= 10)
                    Int(0xFF00);
            }
        }
        // Measure alignment appears from version 7. Without it the test expects taRightJustify for
        // Importe.
        if (V >= 7)
            Byte(taCenter);
        // A calculated record carries its formula and calculation order, and from version 12 a
        // filter. A plain record carries a filter only when it has a field name, so Registros
        // writes none at any version.
        if (M.Calculated) {
            String(M.Formula);
            Int(M.Order);
            if (V >= 12)
                String(M.Filter);
        } else if (!M.Name.isEmpty() && V >= 12) {
            String(M.Filter);
        }
    }
    // Copies the whole stream written so far, header included.
    QByteArray Bytes() { return QByteArray(static_cast<const char *>(S.Memory()), qsizetype(S.Size())); }

    // The version that decides which fields every record method writes.
    quint16 V;
    TMemoryStream S;
};

// A sales layout: Year on the page; the measures then Product on the columns; Region on the
// rows; Importe (with a range and, from version 12, a record filter), Doble (calculated, from
// version 9) and Registros (no field: a counter); Pear filtered out; zero rows hidden.
QByteArray SalesLayout(quint16 AVersion, qint32 AFilterFields = 4, qint32 AFilterEntry = 1)
{
    TLegacyWriter w(AVersion);
    // Only versions above 6 have these three integers. The test reads back a selected row of 2 for
    // them and -1 without them.
    if (AVersion > 6) {
        w.Int(1);
        w.Int(1);
        w.Int(2);
    }
    // One page field, written as a bare name and caption with no axis record.
    w.Int(1);
    w.String(QStringLiteral("Year"));
    w.String(QStringLiteral("Año"));
    // Two column records: the measures pseudo-field first, so MeasuresPosition is 0, then Product.
    // Product's false total becomes tvtp_Hide, its order 1 becomes tvsd_Asc, and its unexpanded
    // state makes the field collapsed.
    w.Int(2);
    w.AxisRecord(QStringLiteral("#MEASURES"), QString(), true, 1, true, 0);
    w.AxisRecord(QStringLiteral("Product"), QStringLiteral("Producto"), false, 1, false, taCenter);
    w.Int(1);
    // On the rows, Region's total becomes tvtp_After, its order 0 becomes tvsd_Desc, and its
    // expanded state leaves it open.
    w.AxisRecord(QStringLiteral("Region"), QStringLiteral("Zona"), true, 0, true, taRightJustify);
    std::vector<TLegacyWriter::Measure> measures;
    // The filter text ends in "END.". From version 12 the loader turns it into procedure func_f0,
    // with the ending rewritten as a procedure's "end;".
    measures.push_back({false, "Amount", "Importe", af_Sum, true, {}, "begin Result := True; END.", 0});
    if (AVersion >= 9)
        measures.push_back({true, "", "Doble", af_Max, false, "begin\r\n  Result := Measures['Importe'].Value * 2;\r\nEND.", "", 3});
    // No field name and no formula: the test expects the last measure to come back as af_Count.
    measures.push_back({false, "", "Registros", af_Sum, false, {}, {}, 0});
    w.Int(qint32(measures.size()));
    for (const auto &m : measures)
        w.MeasureRecord(m);
    // One record per filter field: a count of filtered values, then the values. Only field
    // AFilterEntry has one. Versions 6 and above 7 store the value index 2, and version 7 stores
    // the caption "Pear".
    w.Int(AFilterFields);
    for (int i = 0; i < AFilterFields; ++i) {
        if (i != AFilterEntry) {
            w.Int(0);
            continue;
        }
        w.Int(1);
        if (AVersion > 7 || AVersion == 6)
            w.Int(2); // Pear
        else
            w.String(QStringLiteral("Pear"));
    }
    // Two flags; the second one, true, comes back as HideRowZeros.
    w.Bool(false);
    w.Bool(true);
    // From version 2, two sort bytes. The first is read back as the column axis's DefaultTypeSort.
    if (AVersion >= 2) {
        w.Byte(md_tsa_ByTotalValue);
        w.Byte(md_tsa_ByAxisValue);
    }
    return w.Bytes();
}

// Each fixture gives a test a slice over the layout fixture's cube, with helpers such as Load, F
// and LayoutText.
struct OlderLayout : ::testing::TestWithParam<int>, TLayoutSlice {};
struct VersionOneLayout : ::testing::Test, TLayoutSlice {};

} // namespace

TEST(LayoutProcedures, TheProgramEndBecomesTheEndOfAProcedure)
{
    // Only a closing "end." that stands as its own word becomes "end;", and only the last one.
    // "Weekend." and the inner "end." stay as they are, and text with no dot or empty text comes
    // back unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"begin Result := 1; END.", "begin Result := 1; end;"},
        {"begin Legend.x := 1; end.", "begin Legend.x := 1; end;"},
        {"begin x := Weekend. end. end.", "begin x := Weekend. end; end."},
        {"begin end", "begin end"},
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(tvx_layout::ReplaceProgramEnd(QString::fromUtf8(in)).toStdString(), out) << in;
}

// Version 6 has no alignments, 7 adds them, 10 adds fill colours, and 12 adds measure filters.
// Calculated measures appear from 9, so 10 and 12 cover them.
INSTANTIATE_TEST_SUITE_P(Versions, OlderLayout, ::testing::Values(6, 7, 10, 12));

TEST_P(OlderLayout, LegacyLayoutsPlaceFieldsMeasuresAndFilters)
{
    const quint16 v = quint16(GetParam());
    // A non-Pascal language is set first so the test can see the load replace it with
    // PascalScript.
    Slice.SetScriptLanguage(QStringLiteral("BasicScript"));
    std::vector<QString> errors;
    // Collects script errors so that the final check can print the first one if any procedure
    // failed.
    Slice.SetOnScriptError([&](TtvxCalcScriptType, const QString &AMessage) { errors.push_back(AMessage); });
    ASSERT_TRUE(Load(SalesLayout(v)));

    EXPECT_EQ(Slice.SelectedRow(), v > 6 ? 2 : -1);
    ASSERT_EQ(Slice.PageContainer()->Fields()->Count(), 1);
    EXPECT_EQ(Slice.PageContainer()->Fields()->GetItem(0)->Caption(), "Año");
    TtvxAxisContainer *x = Slice.XAxisContainer();
    ASSERT_EQ(x->Fields()->Count(), 1);
    TtvxAxisField *product = x->Fields()->GetItem(0);
    EXPECT_EQ(product->Name(), "Product");
    EXPECT_EQ(product->Caption(), "Producto");
    EXPECT_EQ(product->TotalPosition(), tvtp_Hide);
    EXPECT_EQ(product->SortDirection(), tvsd_Asc);
    EXPECT_EQ(product->Alignment(), v >= 7 ? taCenter : taLeftJustify);
    EXPECT_TRUE(product->SliceField()->Collapsed());
    EXPECT_EQ(Slice.MeasuresContainer()->Container(), x);
    EXPECT_EQ(x->MeasuresPosition(), 0);
    EXPECT_EQ(x->DefaultTypeSort(), md_tsa_ByTotalValue);
    TtvxAxisField *region = Slice.YAxisContainer()->Fields()->GetItem(0);
    EXPECT_EQ(region->TotalPosition(), tvtp_After);
    EXPECT_EQ(region->SortDirection(), tvsd_Desc);
    EXPECT_FALSE(region->SliceField()->Collapsed());
    EXPECT_TRUE(Slice.HideRowZeros());
    EXPECT_FALSE(F("Product")->GetUVFilterOf(2)); // Pear
    EXPECT_TRUE(F("Product")->GetUVFilterOf(0));

    // The script is PascalScript whatever it was before: the generated procedures run.
    EXPECT_EQ(Slice.GetScriptLanguage(), "PascalScript");
    TtvxMeasuresContainer *mc = Slice.MeasuresContainer();
    const bool calculated = v >= 9;
    ASSERT_EQ(mc->Count(), calculated ? 3 : 2);
    EXPECT_EQ(mc->GetMeasure(0)->AgrFunc(), af_Sum);
    EXPECT_EQ(mc->GetMeasure(0)->Caption(), "Importe");
    EXPECT_EQ(mc->GetMeasure(0)->Alignment(), v >= 7 ? taCenter : taRightJustify);
    EXPECT_EQ(mc->GetMeasure(0)->FilterScriptFunction(), v >= 12 ? "func_f0" : "");
    EXPECT_EQ(mc->GetMeasure(mc->Count() - 1)->AgrFunc(), af_Count);
    const QString script = Slice.GetScript()->Text();
    if (calculated) {
        TtvxMeasureField *doble = mc->GetMeasure(1);
        EXPECT_EQ(doble->AgrFunc(), af_Func);
        EXPECT_EQ(doble->ScriptFunction(), "func_1");
        EXPECT_EQ(doble->ScriptOrder(), 3);
        EXPECT_TRUE(doble->UseDifferentAggForTotals());
        EXPECT_EQ(doble->AgrFuncForTotals(), af_Max);
        EXPECT_TRUE(script.startsWith(QStringLiteral("procedure func_1(var Result: Variant);\r\nbegin\r\n"
                                                     "  Result := Measures['Importe'].Value * 2;\r\nend;\r\n")))
            << qPrintable(script);
        // The totals take the maximum; as a plain formula the procedure doubles Importe.
        doble->SetUseDifferentAggForTotals(false);
        Variant importe, doble2;
        ASSERT_TRUE(mc->Cells().GetCell(-1, -1, 0, 0, 0, importe));
        ASSERT_TRUE(mc->Cells().GetCell(-1, -1, 0, 0, 1, doble2));
        EXPECT_DOUBLE_EQ(doble2.AsDouble(), importe.AsDouble() * 2);
    }
    if (v >= 12) {
        EXPECT_TRUE(script.contains(QStringLiteral("procedure func_f0(var Result: Variant);\r\nbegin Result := True; end;")));
    }
    // The range (open below, up to 5) is a range highlight with the record's colours.
    const TtvxMeasureHighlights *rules = mc->GetMeasure(0)->Highlights();
    ASSERT_EQ(rules->Count(), 1);
    // The single range must load as a range highlight; any other highlight type stops the test
    // here.
    const auto *range = dynamic_cast<const TtvxRangeHighlight *>(rules->Items(0));
    ASSERT_NE(range, nullptr);
    // The low bound of -1.7e308 leaves the range open below, so -1000 passes. The high bound 5 is
    // inclusive and 5.5 is outside.
    EXPECT_TRUE(range->AcceptValue(Variant(-1000.0)));
    EXPECT_TRUE(range->AcceptValue(Variant(5.0)));
    EXPECT_FALSE(range->AcceptValue(Variant(5.5)));
    EXPECT_EQ(range->Style()->TextColor(), TColor(0xFF));
    EXPECT_EQ(range->Style()->FillColor(), v >= 10 ? TColor(0xFF00) : clNone);
    EXPECT_TRUE(errors.empty()) << qPrintable(errors.front());
}

TEST_P(OlderLayout, DamagedLegacyLayoutsRaiseAndChangeNothing)
{
    const quint16 v = quint16(GetParam());
    // A non-empty layout is built first so that a failed load has something it could damage.
    Slice.BeginUpdate();
    Slice.YAxisContainer()->InsertFieldAtPos(F("Product"), 0);
    Slice.MeasuresContainer()->AddMeasure(F("Amount"), QStringLiteral("Amount"), af_Sum);
    Slice.EndUpdate();
    const QString before = LayoutText();
    const QByteArray good = SalesLayout(v);
    // Three damaged inputs: the good bytes cut short by three, the first 40 bytes only, and six
    // filter records with the entry on the sixth. Each must raise, and the saved layout text must
    // stay byte for byte as before.
    for (const QByteArray &bad : {good.left(good.size() - 3), good.left(40), SalesLayout(v, 6, 5)}) {
        EXPECT_THROW(Load(bad), EtvError);
        EXPECT_EQ(LayoutText(), before);
    }
}

TEST_F(VersionOneLayout, ProceduresRegionsAndFiltersAreMapped)
{
    // The "Unknown" row field and the measure on "Costo" name fields the cube does not have.
    // Product is renamed "Prod" through rfname. The Product filter lists value ids, and the Region
    // filter lists values to keep.
    const QByteArray layout = R"(<?xml version="1.0" encoding="utf-8"?>
<slice>
  <selection col="1" row="2" measure="1"/>
  <page_fields><field field_name="Year" caption="Año" alignment="taLeftJustify"/></page_fields>
  <xaxis_fields>
    <field field_name="#MEASURES" alignment="taCenter"/>
    <field field_name="Product" rfname="Prod" caption="Producto" order="1" make_total="0" expanded="0" alignment="taRightJustify"/>
  </xaxis_fields>
  <yaxis_fields>
    <field field_name="Region" caption="Zona" order="2" make_total="-1" expanded="-1"/>
    <field field_name="Unknown" caption="?" order="1"/>
  </yaxis_fields>
  <measure_fields>
    <measure field_name="Amount" caption="Importe" aggregate="af_Sum" calculated="0" display="da_Value" visible="-1" alignment="taRightJustify" filter="begin Result := SliceFields['Amount'].CurrentValue &gt; 4; END.">
      <RANGES>
        <range low="10" high="1.7e308" fill_color="65280" text_color="255"/>
        <range low="2.5" high="3"/>
        <range low="-1.7e308" high="1.7e308" fill_color="255"/>
      </RANGES>
    </measure>
    <measure field_name="" caption="Doble" aggregate="af_Max" calculated="-1" calculation_order="4" formula="begin Result := Measures['Importe'].Value * 2; END." visible="-1"/>
    <measure field_name="" caption="Vacia" aggregate="af_Formula" calculated="-1" visible="0"/>
    <measure field_name="Costo" caption="Costo" aggregate="af_Sum" calculated="0" visible="-1"/>
  </measure_fields>
  <fields>
    <field name="Product" caption="Productos" Width="90" SaveFiltersByValue="0" SaveFiltersEnabledValues="0" tvVarType="tvvtString"><value id="2"/><value id="99"/></field>
    <field name="Region" SaveFiltersByValue="-1" SaveFiltersEnabledValues="-1" tvVarType="tvvtString"><value value="North"/></field>
  </fields>
  <options sort_x="md_tsa_ByTotalValue" sort_y="md_tsa_ByAxisValue" hide_col_zeros="0" hide_row_zeros="-1"/>
  <sizes a="1"/>
</slice>)";
    Slice.SetScriptLanguage(QStringLiteral("JScript"));
    std::vector<QString> errors;
    Slice.SetOnScriptError([&](TtvxCalcScriptType, const QString &AMessage) { errors.push_back(AMessage); });
    QStringList warnings;
    // Collects layout warnings so the test can check that exactly one is raised, for the omitted
    // measure.
    Slice.OnLayoutWarning = [&](TtvxSlice *, const QString &AMessage) { warnings << AMessage; };
    ASSERT_TRUE(Load(layout));
    // A measure whose field the cube lacks is left out, and said so.
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Se omitió la medida \"Costo\": el cubo no tiene el campo \"Costo\".")});

    // The selection's measure="1" becomes the selected measure.
    EXPECT_EQ(Slice.SelectedMeasure(), 1);
    TtvxAxisContainer *x = Slice.XAxisContainer();
    EXPECT_EQ(x->MeasuresPosition(), 0);
    EXPECT_EQ(Slice.MeasuresContainer()->Alignment(), taCenter);
    TtvxAxisField *product = x->Fields()->GetItem(0);
    EXPECT_EQ(product->Name(), "Prod");
    EXPECT_EQ(product->SortDirection(), tvsd_Asc);
    EXPECT_EQ(product->TotalPosition(), tvtp_Hide);
    EXPECT_EQ(product->Alignment(), taRightJustify);
    EXPECT_TRUE(F("Product")->Collapsed());
    EXPECT_EQ(F("Product")->Caption(), "Productos");
    EXPECT_EQ(F("Product")->Width(), 90);
    // Region is the only row field left after the load, since the test finds just one.
    ASSERT_EQ(Slice.YAxisContainer()->Fields()->Count(), 1);
    EXPECT_EQ(Slice.YAxisContainer()->Fields()->GetItem(0)->SortDirection(), tvsd_Desc);
    EXPECT_EQ(Slice.YAxisContainer()->Fields()->GetItem(0)->TotalPosition(), tvtp_After);
    EXPECT_EQ(x->DefaultTypeSort(), md_tsa_ByTotalValue);
    EXPECT_TRUE(Slice.HideRowZeros());
    EXPECT_FALSE(F("Product")->GetUVFilterOf(2));
    // Region saves its filter by enabled value, so only North passes and every other value is
    // filtered out.
    EXPECT_TRUE(F("Region")->GetUVFilterOf(1));  // North: the only value that passes
    EXPECT_FALSE(F("Region")->GetUVFilterOf(2));

    TtvxMeasuresContainer *mc = Slice.MeasuresContainer();
    // Four measures are written and Costo is dropped, leaving Importe, Doble and Vacia.
    ASSERT_EQ(mc->Count(), 3);
    EXPECT_EQ(mc->GetMeasure(0)->FilterScriptFunction(), "func_f0");
    EXPECT_EQ(mc->GetMeasure(1)->ScriptFunction(), "func_1");
    EXPECT_EQ(mc->GetMeasure(1)->ScriptOrder(), 4);
    EXPECT_EQ(mc->GetMeasure(1)->AgrFuncForTotals(), af_Max);
    EXPECT_FALSE(mc->GetMeasure(2)->UseDifferentAggForTotals());
    EXPECT_FALSE(mc->GetMeasure(2)->Visible());
    EXPECT_EQ(Slice.GetScriptLanguage(), "PascalScript");
    const QStringList lines = Slice.GetScript()->Text().split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 6);
    // Vacia has no formula, so its procedure func_2 gets an empty body. The procedures come out as
    // func_2, then func_1, then func_f0.
    EXPECT_EQ(lines[0], "procedure func_2(var Result: Variant);");
    EXPECT_EQ(lines[1], "begin end;");
    EXPECT_EQ(lines[2], "procedure func_1(var Result: Variant);");
    EXPECT_EQ(lines[3], "begin Result := Measures['Importe'].Value * 2; end;");
    EXPECT_EQ(lines[4], "procedure func_f0(var Result: Variant);");
    // The ranges are range highlights: open bounds, and no colour where the file gives none.
    const TtvxMeasureHighlights *rules = mc->GetMeasure(0)->Highlights();
    ASSERT_EQ(rules->Count(), 3);
    // Each rule keeps its low bound inclusive. Rule 0 runs from 10 upward, so it takes 10 but not
    // 9.5. Rule 1 is 2.5 to 3, so it takes 2.5 but not 3.5. Rule 2 is open on both sides and takes
    // every value, even -1e300.
    const struct {
        double Value;
        bool Accepted[3];
    } values[] = {{10, {true, false, true}}, {9.5, {false, false, true}}, {2.5, {false, true, true}},
                  {3.5, {false, false, true}}, {-1e300, {false, false, true}}};
    for (const auto &c : values)
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(rules->Items(r)->AcceptValue(Variant(c.Value)), c.Accepted[r]) << c.Value << " rule " << r;
    // fill_color 65280 is 0xFF00 and text_color 255 is 0xFF. Rule 1 gives no colours, so both come
    // back as clNone.
    EXPECT_EQ(rules->Items(0)->Style()->FillColor(), TColor(0xFF00));
    EXPECT_EQ(rules->Items(0)->Style()->TextColor(), TColor(0xFF));
    EXPECT_EQ(rules->Items(1)->Style()->FillColor(), clNone);
    EXPECT_EQ(rules->Items(1)->Style()->TextColor(), clNone);
    EXPECT_TRUE(errors.empty()) << qPrintable(errors.front());
    // As in the binary test, turning the totals aggregate off lets the formula set the cell, so
    // Doble must equal twice Importe.
    mc->GetMeasure(1)->SetUseDifferentAggForTotals(false);
    Variant importe, doble;
    ASSERT_TRUE(mc->Cells().GetCell(-1, -1, 0, 0, 0, importe));
    ASSERT_TRUE(mc->Cells().GetCell(-1, -1, 0, 0, 1, doble));
    EXPECT_DOUBLE_EQ(doble.AsDouble(), importe.AsDouble() * 2);
}
