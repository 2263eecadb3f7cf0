/*
 * Tests the script object model that exposes a pivot slice to interpreted formulas as Measures,
 * Dimensions, SliceFields, CustomObject and the rf_ constants. A fake slice answers every query
 * with a number or string built from its arguments, so each expected value shows which position,
 * level and measure the model passed on. The fixture ties the model to an interpreter through
 * OnInitVariables, sets one cell position, and Run wraps a statement in a procedure, compiles it
 * and returns what it leaves in Result. The remaining tests cover item caching and Reset, nil
 * lookups, a missing slice, and whether every listed class member reads the same in all four
 * script languages.
 */
#include "slice/tvxInterpreter.h"
#include "slice/tvxScriptModel.h"

#include "platform/script/Script.h"

#include "ScriptInFourLanguages.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// A small slice: the page holds Zona; the rows a group level of Grupo, its
// member level and Producto; the columns Anio. Values are made from the
// position so that each read shows where it came from.
class FakeSlice : public TtvxScriptSliceAccess {
public:
    int PageFieldCount() const override { return 1; }
    // One page field, one column level and three row levels. Dimensions.Count is therefore 5,
    // listed page first, then rows, then columns: Zona, Grupo, Grupo, Producto, Anio.
    int AxisLevelCount(bool AXAxis) const override { return AXAxis ? 1 : 3; }
    QString DimensionName(const TtvxScriptDimensionRef &d) const override
    {
        if (d.Region == rf_Page)
            return "Zona";
        if (d.Region == rf_CapXAx)
            return "Anio";
        // Row levels 0 and 1 both report Grupo. A lookup by name lands on level 0, as
        // ItemByName("Grupo") equals Items(1), and level 1 is reached through SubGroup or
        // YAxisItems[1]. Level 2 is Producto.
        return d.Index < 2 ? "Grupo" : "Producto";
    }
    QString DimensionCaption(const TtvxScriptDimensionRef &d) const override { return "Cap " + DimensionName(d); }
    bool DimensionHasGroup(const TtvxScriptDimensionRef &d) const override
    {
        // Only the first row level is a group, which matches the snippets: Grupo has a SubGroup
        // and Producto's SubGroup is nil.
        return d.Region == rf_CapYAx && d.Index == 0;
    }
    Variant AxisNodeValue(bool AXAxis, int ALevel, int AIndex, int ATargetLevel, bool ACaption) const override
    {
        // Encodes the axis, the current level, the index in that level and the target level. A
        // column read at level 0, index 2, target 0 gives X0:2@0, and a caption gets a leading c,
        // as in cX0:2@0.
        const QString v = QStringLiteral("%1%2:%3@%4").arg(AXAxis ? "X" : "Y").arg(ALevel).arg(AIndex).arg(ATargetLevel);
        return Variant(ACaption ? "c" + v : v);
    }
    int MeasureCount() const override { return 2; }
    QString MeasureName(int m) const override { return m == 0 ? "Ventas" : "Costo"; }
    QString MeasureCaption(int m) const override { return m == 0 ? "Ventas netas" : "Costo total"; }
    Variant CellValue(int m, const TCommonScriptItems &p) const override
    {
        // At the fixture position (column index 2, row index 3), Costo (m = 1) reads 2*1000 + 2*10
        // + 3 = 2023 and Ventas reads 1023. Their sum of 3046 is checked by both the snippets and
        // the language rows.
        return Variant((m + 1) * 1000 + p.FIndexInXLevel * 10 + p.FIndexInYLevel);
    }
    QString CellCaption(int m, const TCommonScriptItems &p) const override
    {
        // The caption is the value with a leading $, so Costo's CurrentCaption is $2023.
        return "$" + VarToStr(CellValue(m, p));
    }
    Variant OffsetValue(int m, const TCommonScriptItems &, int c, int r, int lc, int lr) const override
    {
        // Echoes the measure, the column and row offsets and their two levels. The snippets show
        // -2 arriving for each level the script leaves out, e.g. ColOffsetValue[-1] on Ventas
        // gives 0:-1,0,-2,-2.
        return Variant(QStringLiteral("%1:%2,%3,%4,%5").arg(m).arg(c).arg(r).arg(lc).arg(lr));
    }
    Variant SiblingValue(int m, const TCommonScriptItems &, bool x, const Variant &v) const override
    {
        // The X or Y tells whether the script asked along columns or rows, and the value is echoed
        // as the script gave it.
        return Variant(QStringLiteral("%1%2=%3").arg(m).arg(x ? "X" : "Y").arg(VarToStr(v)));
    }
    Variant PathValue(int m, const TCommonScriptItems &, bool x, const std::vector<Variant> &path) const override
    {
        QStringList parts;
        for (const Variant &v : path)
            parts << VarToStr(v);
        // The path is joined with slashes, so [2020, 'Q1'] on columns for Ventas gives 0X/2020/Q1.
        return Variant(QStringLiteral("%1%2/%3").arg(m).arg(x ? "X" : "Y").arg(parts.join('/')));
    }
    Variant TotalValueForDims(int m, const TCommonScriptItems &, const QStringList &names) const override
    {
        // The names arrive already split and trimmed by the model: ' Anio , Producto' shows up as
        // Anio|Producto, and an empty string gives no names at all.
        return Variant(QStringLiteral("%1[%2]").arg(m).arg(names.join('|')));
    }
    // Any cell has three detail records, yet DetailValue[3, 'Zona'] reads Empty in the snippets,
    // so an index past the count never reaches this method with a value.
    int RecordCount(const TCommonScriptItems &) const override { return 3; }
    Variant DetailValue(const TCommonScriptItems &, int i, const QString &name) const override
    {
        return Variant(name + QString::number(i));
    }
    int SliceFieldCount() const override { return 2; }
    QString SliceFieldName(int f) const override { return f == 0 ? "Zona" : "Producto"; }
    QString SliceFieldCaption(int f) const override { return f == 0 ? "Zona de venta" : "Producto vendido"; }
    Variant SliceFieldValue(int f, int rec, bool caption) const override
    {
        // A negative record, such as the -1 that Reset leaves in SliceFields.FRow, has no value.
        if (rec < 0)
            return {};
        // The value is record*10 + field. With FRow 4, Zona reads 40 and Producto 41, whose sum of
        // 81 the language rows check. The caption for Producto is r4f1.
        return caption ? Variant(QStringLiteral("r%1f%2").arg(rec).arg(f)) : Variant(rec * 10 + f);
    }
    // Only Zona has filters, so it alone reports IsFiltered, and its FilterCount is 2.
    int SliceFieldFilterCount(int f) const override { return f == 0 ? 2 : 0; }
};

// An empty concrete TtvxComponent to hand to the interpreter as its owner.
class Owner : public TtvxComponent {};

class ScriptModelTest : public ::testing::Test {
protected:
    // objects is built over slice, which is declared before it and so already constructed.
    ScriptModelTest() : objects(&slice)
    {
        in = CreateInterpreter(&owner);
        // Through this hook the model declares its script objects into the interpreter whenever
        // the interpreter initializes its variables.
        static_cast<TtvxFSInterpreter &>(*in).OnInitVariables = [this](ItvInterpreter *i) {
            objects.DeclareVariables(*i);
        };
        // The position that every expected value below derives from: column level 0 at index 2,
        // row level 2 at index 3, no totals, and Costo (index 1) as the current measure.
        TCommonScriptItems pos(&slice);
        pos.FXLevel = 0;
        pos.FIndexInXLevel = 2;
        pos.FYLevel = 2;
        pos.FIndexInYLevel = 3;
        pos.FTotalOnX = false;
        pos.FTotalOnY = false;
        pos.FCurrentMeasureIndex = 1;
        objects.SetPosition(pos);
        // Slice-field reads come from record 4.
        objects.SliceFields->FRow = 4;
    }

    Variant Run(const QString &body)
    {
        TStringList text;
        // The body goes inside a procedure T with a var Result, followed by an empty main block,
        // so each snippet can be plain Pascal statements.
        text.SetText("procedure T(var Result: Variant);\nbegin\n  " + body + "\nend;\n\nbegin\n\nend.");
        in->SetScript(&text);
        // A compile failure becomes an EScriptError that carries the interpreter's message.
        if (!in->Compile())
            throw EScriptError(in->GetErrorMsg());
        Variant result;
        // T takes one Variant, passed in Empty. The value the procedure leaves in it comes back in
        // result.
        const Variant params[] = {Variant()};
        in->CallFunction(in->GetFunctionPointer("T"), params, result);
        return result;
    }

    FakeSlice slice;
    TtvxScriptObjects objects;
    Owner owner;
    ItvInterpreterPtr in;
};

} // namespace

TEST_F(ScriptModelTest, Snippets)
{
    struct Case {
        const char *Body;
        Variant Expected;
    } cases[] = {
        {"Result := Measures['Ventas'].Value", Variant(1023)},
        {"Result := Measures.ItemByName['costo'].CurrentValue", Variant(2023)},
        {"Result := Measures['Ventas'].Value + Measures['Costo'].Value", Variant(3046)},
        {"Result := Measures['Costo'].CurrentCaption", Variant("$2023")},
        {"Result := Measures.Items[1].FieldName", Variant("Costo")},
        {"Result := Measures.ItemByCaption['ventas NETAS'].FieldName", Variant("Ventas")},
        {"Result := Measures['Ventas'].Caption", Variant("Ventas netas")},
        {"Result := Measures.Count", Variant(2)},
        {"Result := Measures.Items[2] = nil", Variant(true)},
        {"Result := Measures['Nada'] = nil", Variant(true)},
        {"Result := Measures.CurrentMeasureName", Variant("Costo")},
        {"Result := Measures.CurrentMeasureIndex", Variant(1)},
        {"Result := Measures.XLevel * 10 + Measures.YLevel", Variant(2)},
        {"Result := Measures['Ventas'].ColOffsetValue[-1]", Variant("0:-1,0,-2,-2")},
        {"Result := Measures['Costo'].RowOffsetValue[2]", Variant("1:0,2,-2,-2")},
        {"Result := Measures['Ventas'].ColRowOffsetValue[1, -1]", Variant("0:1,-1,-2,-2")},
        {"Result := Measures['Ventas'].ColRowOffsetValueWLevel[1, 2, 0, 1]", Variant("0:1,2,0,1")},
        {"Result := Measures['Ventas'].ColOffsetValueWithDimValue[2020]", Variant("0X=2020")},
        {"Result := Measures['Ventas'].RowOffsetValueWithDimValue['A']", Variant("0Y=A")},
        {"Result := Measures['Ventas'].GetValueWithColDimValues([2020, 'Q1'])", Variant("0X/2020/Q1")},
        {"Result := Measures['Costo'].GetValueWithRowDimValues(VarArrayOf(['G']))", Variant("1Y/G")},
        {"Result := Measures['Ventas'].TotalValueForDims[' Anio , Producto']", Variant("0[Anio|Producto]")},
        {"Result := Measures['Ventas'].TotalValueForDims['']", Variant("0[]")},
        {"Result := Measures.RecordCount", Variant(3)},
        {"Result := Measures.DetailValue[1, 'Zona']", Variant("Zona1")},
        {"Result := VarIsEmpty(Measures.DetailValue[3, 'Zona'])", Variant(true)},
        {"Measures.PrepareDetailInfo; Result := 1", Variant(1)},
        {"Result := Dimensions.Count", Variant(5)},
        {"Result := Dimensions.Items[0].FieldName + Dimensions.Items[1].FieldName + Dimensions.Items[3].FieldName + "
         "Dimensions.Items[4].FieldName",
         Variant("ZonaGrupoProductoAnio")},
        {"Result := Dimensions.Items[5] = nil", Variant(true)},
        {"Result := Dimensions['anio'].CurrentValue", Variant("X0:2@0")},
        {"Result := Dimensions['Anio'].Value", Variant("X0:2@0")},
        {"Result := Dimensions['Anio'].CurrentCaption", Variant("cX0:2@0")},
        {"Result := Dimensions['Grupo'].CurrentValue", Variant("Y2:3@0")},
        {"Result := Dimensions['Grupo'].SubGroup.CurrentValue", Variant("Y2:3@1")},
        {"Result := Dimensions.YAxisItems[1].CurrentValue", Variant("Y2:3@1")},
        {"Result := Dimensions.YAxisItems[2].FieldName", Variant("Producto")},
        {"Result := Dimensions.XAxisItems[0].Caption", Variant("Cap Anio")},
        {"Result := Dimensions.XAxisItems[1] = nil", Variant(true)},
        {"Result := Dimensions['Producto'].SubGroup = nil", Variant(true)},
        {"Result := VarIsEmpty(Dimensions['Zona'].CurrentValue)", Variant(true)},
        {"Result := Dimensions.ItemByCaption['cap producto'].FieldName", Variant("Producto")},
        {"Result := Dimensions.XAxisLevelsCount * 10 + Dimensions.YAxisLevelsCount", Variant(13)},
        {"Result := Dimensions.IsTotalByCol or Dimensions.IsTotalByRow", Variant(false)},
        {"Result := Dimensions.Row + Dimensions.Col", Variant(0)},
        {"Result := SliceFields['Zona'].CurrentValue", Variant(40)},
        {"Result := SliceFields.Items[1].CurrentCaption", Variant("r4f1")},
        {"Result := SliceFields.ItemByCaption['Producto vendido'].FieldName", Variant("Producto")},
        {"Result := SliceFields['zona'].FilterCount", Variant(2)},
        {"Result := SliceFields['Zona'].IsFiltered and not SliceFields['Producto'].IsFiltered", Variant(true)},
        {"Result := SliceFields.Count", Variant(2)},
        {"Result := CustomObject.ValueIsNil", Variant(true)},
        {"CustomObject.Value := 12; Result := CustomObject.Value + 1", Variant::FromInt64(13)},
        {"Result := rf_Page + rf_CapYAx * 10 + rf_None * 100", Variant(420)},
    };
    // Each snippet is compiled and run on its own. A thrown Exception is reported against that
    // snippet, and the loop then goes on to the next one.
    for (const Case &c : cases) {
        try {
            const Variant r = Run(QString::fromUtf8(c.Body));
            EXPECT_EQ(r, c.Expected) << c.Body << " gave " << VarToStr(r).toStdString();
            // Comparing the types as well keeps an Integer from passing for an Int64: the
            // CustomObject snippet must give Int64 13, not Integer 13.
            EXPECT_EQ(r.VarType(), c.Expected.VarType()) << c.Body;
        } catch (const Exception &e) {
            ADD_FAILURE() << c.Body << ": " << e.Message.toStdString();
        }
        // CustomObject.Value outlives a run, so it is cleared before the next snippet, or the
        // assignment of 12 would leak into later cases.
        objects.CustomObject->FValue = 0;
    }
}

TEST_F(ScriptModelTest, ItemsAreCachedUntilReset)
{
    TMeasure *a = objects.Measures->ItemByName("Ventas");
    // Lookups ignore case and hand back the same cached object, not a new one.
    EXPECT_EQ(objects.Measures->ItemByName("VENTAS"), a);
    EXPECT_EQ(objects.Measures->Items(0), a);
    EXPECT_EQ(objects.Measures->IndexOfItem("ventas"), 0);
    TDimension *g = objects.Dimensions->ItemByName("Grupo");
    EXPECT_EQ(objects.Dimensions->Items(1), g);
    // The second row level reached by axis index is the very object that Grupo exposes as its
    // SubGroup.
    EXPECT_EQ(objects.Dimensions->AxisItems(false, 1), g->SubGroup());
    objects.CustomObject->FValue = 7;
    // Reset drops the cached items, so IndexOfItem falls to -1. It also clears the custom value
    // and sets the slice-field row to -1.
    objects.Reset();
    EXPECT_EQ(objects.Measures->IndexOfItem("Ventas"), -1);
    EXPECT_EQ(objects.CustomObject->FValue, 0);
    EXPECT_EQ(objects.SliceFields->FRow, -1);
}

TEST_F(ScriptModelTest, NilObjectsFailInTheScript)
{
    // Reading a member of the nil that an unknown name gives stops the run with EScriptError. The
    // next Run shows the interpreter is still usable.
    EXPECT_THROW(Run("Result := Measures['Nada'].Value"), EScriptError);
    EXPECT_EQ(Run("Result := Measures['Ventas'].Value"), Variant(1023)); // usable again
}

TEST_F(ScriptModelTest, WithoutSliceTheObjectsAreEmpty)
{
    // With no slice, every collection counts 0 and every name lookup is nil.
    objects.SetSlice(nullptr);
    EXPECT_EQ(Run("Result := Measures.Count + Dimensions.Count + SliceFields.Count"), Variant(0));
    EXPECT_EQ(Run("Result := Measures['Ventas'] = nil"), Variant(true));
}

// Every member of every class the formula editor lists, read once in each of
// the four languages.
TEST_F(ScriptModelTest, EveryClassMemberReadsAlikeInTheFourLanguages)
{
    // One read: statements run first, then Result is evaluated. Expected is the value's type name
    // and text, or the compile or run-time error text.
    struct Read {
        const char *Class;   // the class whose members the row reads
        QStringList Statements;
        const char *Result;
        const char *Expected;
    };
    // The CustomObject row traces as follows: ValueIsNil is true at first, so i = 1; then Value =
    // 12, so the result is 12 + 1 + 0 = 13, typed Int64. The row with an empty class only checks
    // the rf_ constants and adds no member names.
    static const Read reads[] = {
        {"TMeasures", {}, "Measures.ItemByName[\"costo\"].CurrentValue", "Integer 2023"},
        {"TMeasures", {}, "Measures.ItemByCaption[\"ventas NETAS\"].FieldName + Measures.Items[1].FieldName",
         "OleStr VentasCosto"},
        {"TMeasures", {}, "Measures.DetailValue[1, \"Zona\"] + IntToStr(Measures.RecordCount)", "OleStr Zona13"},
        {"TMeasures", {"Measures.PrepareDetailInfo()"}, "Measures.Count", "Integer 2"},
        {"TMeasures", {}, "Measures.XLevel * 10 + Measures.YLevel + Measures.Row * 100 + Measures.Col * 1000", "Integer 2"},
        {"TMeasures", {}, "Measures.CurrentMeasureName + IntToStr(Measures.CurrentMeasureIndex)", "OleStr Costo1"},
        {"TMeasure", {}, "Measures[\"Ventas\"].FieldName + Measures[\"Ventas\"].Caption + Measures[\"Costo\"].CurrentCaption",
         "OleStr VentasVentas netas$2023"},
        {"TMeasure", {}, "Measures[\"Ventas\"].Value + Measures[\"Costo\"].CurrentValue", "Integer 3046"},
        {"TMeasure", {}, "Measures[\"Ventas\"].ColOffsetValue[-1] + \" \" + Measures[\"Costo\"].RowOffsetValue[2]",
         "OleStr 0:-1,0,-2,-2 1:0,2,-2,-2"},
        {"TMeasure", {},
         "Measures[\"Ventas\"].ColRowOffsetValue[1, -1] + \" \" + Measures[\"Ventas\"].ColRowOffsetValueWLevel[1, 2, 0, 1]",
         "OleStr 0:1,-1,-2,-2 0:1,2,0,1"},
        {"TMeasure", {},
         "Measures[\"Ventas\"].ColOffsetValueWithDimValue[2020] + Measures[\"Ventas\"].RowOffsetValueWithDimValue[\"A\"]",
         "OleStr 0X=20200Y=A"},
        {"TMeasure", {},
         "Measures[\"Ventas\"].GetValueWithColDimValues([2020, \"Q1\"]) + Measures[\"Costo\"].GetValueWithRowDimValues([\"G\"])",
         "OleStr 0X/2020/Q11Y/G"},
        {"TMeasure", {}, "Measures[\"Ventas\"].TotalValueForDims[\" Anio , Producto\"]", "OleStr 0[Anio|Producto]"},
        {"TDimensions", {}, "Dimensions.Count", "Integer 5"},
        {"TDimensions", {}, "Dimensions.Items[0].FieldName + Dimensions.Items[4].FieldName", "OleStr ZonaAnio"},
        {"TDimensions", {}, "Dimensions.ItemByName[\"anio\"].FieldName + Dimensions.ItemByCaption[\"cap producto\"].FieldName",
         "OleStr AnioProducto"},
        {"TDimensions", {}, "Dimensions.XAxisItems[0].Caption + Dimensions.YAxisItems[1].CurrentValue",
         "OleStr Cap AnioY2:3@1"},
        {"TDimensions", {}, "IIF(Dimensions.IsTotalByCol, 1, 0) + IIF(Dimensions.IsTotalByRow, 10, 0)", "Integer 0"},
        {"TDimensions", {}, "Dimensions.XLevel * 10 + Dimensions.YLevel + Dimensions.Row * 100 + Dimensions.Col * 1000",
         "Integer 2"},
        {"TDimensions", {}, "Dimensions.XAxisLevelsCount * 10 + Dimensions.YAxisLevelsCount", "Integer 13"},
        {"TDimension", {}, "Dimensions[\"Anio\"].FieldName + Dimensions[\"Anio\"].Caption", "OleStr AnioCap Anio"},
        {"TDimension", {}, "Dimensions[\"Anio\"].CurrentValue + Dimensions[\"Anio\"].Value + Dimensions[\"Anio\"].CurrentCaption",
         "OleStr X0:2@0X0:2@0cX0:2@0"},
        {"TDimension", {}, "Dimensions[\"Grupo\"].SubGroup.CurrentValue", "OleStr Y2:3@1"},
        {"TtvxSliceFields", {}, "SliceFields.ItemByName[\"Zona\"].FieldName + SliceFields.Items[1].FieldName", "OleStr ZonaProducto"},
        {"TtvxSliceFields", {}, "SliceFields.ItemByCaption[\"Producto vendido\"].FieldName + IntToStr(SliceFields.Count)",
         "OleStr Producto2"},
        {"TtvxSliceField", {}, "SliceFields[\"Zona\"].CurrentValue + SliceFields[\"Producto\"].Value", "Integer 81"},
        {"TtvxSliceField", {}, "SliceFields[\"Zona\"].FieldName + SliceFields[\"Zona\"].Caption + SliceFields[\"Producto\"].CurrentCaption",
         "OleStr ZonaZona de ventar4f1"},
        {"TtvxSliceField", {},
         "SliceFields[\"zona\"].FilterCount * 10 + IIF(SliceFields[\"Zona\"].IsFiltered, 1, 0) + IIF(SliceFields[\"Producto\"].IsFiltered, 100, 0)",
         "Integer 21"},
        {"TtvxCustomObject", {"i = IIF(CustomObject.ValueIsNil, 1, 0)", "CustomObject.Value = 12"},
         "CustomObject.Value + i + IIF(CustomObject.ValueIsNil, 100, 0)", "Int64 13"},
        {"", {}, "rf_Page + rf_CapYAx * 10 + rf_None * 100", "Integer 420"},
    };
    std::map<QString, std::set<QString>> read;   // class -> the members its rows name
    // Captures each identifier that follows a dot, i.e. each member access, whatever object it is
    // on. All of them are credited to the row's class.
    static const QRegularExpression name(QStringLiteral("\\.([A-Za-z_][A-Za-z_0-9]*)"));
    for (const Read &r : reads) {
        const QString result = QString::fromUtf8(r.Result);
        for (int l = 0; l < ScriptText::LanguageCount; ++l) {
            in->SetScriptLanguage(QString::fromLatin1(ScriptText::kLanguageNames[l]));
            TStringList text;
            // Handler writes a handler named Calc in language l, declaring variable i, with the
            // row's statements and its result expression.
            text.SetText(ScriptText::Handler(l, {"i"}, r.Statements, result));
            in->SetScript(&text);
            std::string got;
            if (!in->Compile()) {
                // Compile and run-time failures become the got text, so the mismatch message shows
                // which one happened, in which language and on what script.
                got = "compile error " + in->GetErrorMsg().toStdString();
            } else {
                Variant value;
                const Variant params[] = {Variant()};
                try {
                    in->CallFunction(in->GetFunctionPointer("Calc"), params, value);
                    // Type name and text are joined by a space, e.g. Integer 2023 or OleStr
                    // VentasCosto.
                    got = (VarTypeName(value.VarType()) + u' ' + VarToStr(value)).toStdString();
                } catch (const Exception &e) {
                    got = "run-time error " + e.Message.toStdString();
                }
            }
            EXPECT_EQ(got, r.Expected) << ScriptText::kLanguageNames[l] << ":\n" << text.Text().toStdString();
            // The CustomObject row sets Value to 12, and each language must start again from 0.
            objects.CustomObject->FValue = 0;
        }
        // Statements are scanned along with the result, so a call such as PrepareDetailInfo counts
        // as read.
        const QStringList parts = QStringList(r.Statements) << result;
        for (const QString &part : parts)
            for (auto it = name.globalMatch(part); it.hasNext();)
                read[QString::fromLatin1(r.Class)].insert(it.next().captured(1).toLower());
    }
    // Every member of every class listed; a default property also reads through [ ].
    const TScriptDescItem description = in->GetObject()->Description();
    // The interpreter's object description lists each class under Classes. If the list is missing,
    // the test stops here.
    const TScriptDescItem *classes = description.Find(QStringLiteral("Classes"));
    ASSERT_NE(classes, nullptr);
    for (const TScriptDescItem &c : classes->Items) {
        // The class name is the first word of its entry.
        const QString cls = c.Text.section(u' ', 0, 0);
        for (const TScriptDescItem &member : c.Items) {
            // The member name is the second word, cut before any [, : or (. This reduces indexed
            // properties, typed properties and methods to the bare name.
            const QString m = member.Text.section(u' ', 1, 1).section(u'[', 0, 0).section(u':', 0, 0).section(u'(', 0, 0);
            // Names were stored in lower case, so ItemByName in the description matches itembyname
            // from the rows.
            EXPECT_TRUE(read[cls].count(m.toLower())) << cls.toStdString() << "." << m.toStdString() << " is not read";
        }
    }
}
