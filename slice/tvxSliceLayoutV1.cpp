// Layouts of the first XML generation (read only): regions as lists of named
// entries, calculated measures as procedure bodies, value filters kept per field.
#include "slice/tvxSliceLayout.h"

#include "slice/tvxSlice.h"

#include "engine/tvxCubeField.h"
#include "engine/tvxFormats.h"
#include "engine/tvxValueXml.h"
#include "engine/tvxXml.h"

using namespace tvx_layout;

namespace {

// Compared case-sensitively against field_name, unlike the enumeration names.
const QString sMeasures = QStringLiteral("#MEASURES");

// An entry of a region list: the measures pseudo-field takes position AIndex; a slice field is
// appended. Returns the appended field, nullptr for the measures or an unknown name.
TtvxAxisField *ReadRegionEntry(TtvxSlice &ASlice, TtvxFieldsContainer *AContainer, TtvxXMLItem *AEntry, int AIndex)
{
    const QString fieldName = AEntry->GetProp(QStringLiteral("field_name"));
    // The measures pseudo-field keeps its alignment when the attribute is absent or unknown.
    if (fieldName == sMeasures) {
        TtvxMeasuresContainer *measures = ASlice.MeasuresContainer();
        measures->MoveToContainer(AContainer);
        measures->SetPosition(qint16(AIndex));
        measures->SetAlignment(ReadEnum(AEntry, QStringLiteral("alignment"), measures->Alignment(), AlignmentNames));
        return nullptr;
    }
    TtvxSliceField *sliceField = ASlice.GetSliceFieldByName(fieldName);
    TtvxRegionOfField placed;
    // An unknown name, or a field already placed in some region, adds nothing; the first placement
    // wins.
    if (!sliceField || ASlice.FindSliceFieldInRegions(sliceField, placed) >= 0)
        return nullptr;
    const QString caption = AEntry->GetProp(QStringLiteral("caption"));
    // rfname, when present, names the axis field; otherwise its caption is used as the name.
    const QString name = AEntry->PropExists(QStringLiteral("rfname")) ? AEntry->GetProp(QStringLiteral("rfname"))
                                                                      : caption;
    auto *field = new TtvxAxisField(AContainer->Fields(), sliceField, name, caption);
    AContainer->Fields()->Append(field);
    return field;
}

void ReadPage(TtvxSlice &ASlice, TtvxXMLItem *AItem)
{
    // Positions count every listed entry, including skipped ones, so the measures take the index
    // they were given in the list.
    for (int i = 0; i < AItem->Count(); ++i)
        ReadRegionEntry(ASlice, ASlice.PageContainer(), AItem->Items(i), i);
}

void ReadAxis(TtvxSlice &ASlice, TtvxAxisContainer *AAxis, TtvxXMLItem *AItem)
{
    for (int i = 0; i < AItem->Count(); ++i) {
        TtvxXMLItem *entry = AItem->Items(i);
        TtvxAxisField *field = ReadRegionEntry(ASlice, AAxis, entry, i);
        if (!field)
            continue;
        // An order of 1 is ascending; any other value or an absent one is descending.
        field->SetSortDirection(entry->GetIntProp(QStringLiteral("order")) == 1 ? tvsd_Asc : tvsd_Desc);
        field->SetTotalPosition(entry->GetBoolProp(QStringLiteral("make_total")) ? tvtp_After : tvtp_Hide);
        // A missing or false expanded collapses the field, but true does not expand an already
        // collapsed one.
        if (!entry->GetBoolProp(QStringLiteral("expanded")))
            field->SliceField()->SetCollapsed(true);
        field->SetAlignment(ReadEnum(entry, QStringLiteral("alignment"), field->Alignment(), AlignmentNames));
    }
    // These layouts store no axis type or extra grand totals, so the axis gets the standard type
    // and an empty list.
    AAxis->SetAxisType(at_Standard);
    AAxis->SetAdditionalGrandTotalFunctions({});
}

void ReadMeasure(TtvxSlice &ASlice, TtvxXMLItem *AEntry)
{
    // An absent or unknown aggregate name gives af_Sum.
    const TtvxAgrFunc aggregate = ReadEnum(AEntry, QStringLiteral("aggregate"), af_Sum, AgrFuncNames);
    const bool calculated = AEntry->GetBoolProp(QStringLiteral("calculated"));
    const QString caption = AEntry->GetProp(QStringLiteral("caption"));
    const QString name = AEntry->PropExists(QStringLiteral("rfname")) ? AEntry->GetProp(QStringLiteral("rfname"))
                                                                      : caption;
    const QString fieldName = AEntry->GetProp(QStringLiteral("field_name"));
    TtvxSliceField *sliceField = ASlice.GetSliceFieldByName(fieldName);
    // Only a plain measure whose named field is missing is left out; a calculated one, or one with
    // no field name, is added with no slice field.
    if (!sliceField && !fieldName.isEmpty() && !calculated) {
        LeaveOutMeasure(ASlice, caption, fieldName);
        return;
    }
    TtvxMeasuresContainer *measures = ASlice.MeasuresContainer();
    const int i = measures->AddMeasure(sliceField, name, calculated ? af_Func : aggregate, caption);
    TtvxMeasureField *measure = measures->GetMeasure(i);
    if (calculated) {
        const QString procedure = QStringLiteral("func_%1").arg(i);
        measure->SetScriptFunction(procedure);
        measure->SetScriptOrder(AEntry->GetIntProp(QStringLiteral("calculation_order")));
        // For a calculated measure, an aggregate other than af_Func becomes the aggregate used for
        // totals. Example: calculated, aggregate af_Avg, index 2 gives func_2 with averages in
        // totals.
        if (aggregate != af_Func) {
            measure->SetUseDifferentAggForTotals(true);
            measure->SetAgrFuncForTotals(aggregate);
        }
        InsertGeneratedProcedure(ASlice, procedure, AEntry->GetProp(QStringLiteral("formula")));
    }
    const QString filter = AEntry->GetProp(QStringLiteral("filter"));
    if (!filter.isEmpty()) {
        // The filter procedure is named after the same index, e.g. func_f2.
        const QString procedure = QStringLiteral("func_f%1").arg(i);
        measure->SetFilterScriptFunction(procedure);
        InsertGeneratedProcedure(ASlice, procedure, filter);
    }
    measure->SetDisplayAs(ReadEnum(AEntry, QStringLiteral("display"), measure->DisplayAs(), DisplayAsNames));
    measure->SetVisible(AEntry->GetBoolProp(QStringLiteral("visible")));
    measure->SetAlignment(ReadEnum(AEntry, QStringLiteral("alignment"), measure->Alignment(), AlignmentNames));
    if (TtvxXMLItem *format = ChildAnyCase(AEntry, QStringLiteral("display_format"))) {
        TtvxFormat read;
        // The current format is copied first, so any setting that the XML does not carry keeps its
        // value.
        read.Assign(measure->DisplayFormat());
        read.FromXML(format);
        measure->SetDisplayFormat(&read);
    }
    ReadVersion1Ranges(*measure, ChildAnyCase(AEntry, QStringLiteral("ranges")));
}

// The saved value filter of a field: the listed values (by index or by value) take the state
// "SaveFiltersEnabledValues", after the whole filter was inverted when that state passes.
void ReadFieldFilter(TtvxSliceField *AField, TtvxXMLItem *AItem)
{
    // With the state false and no listed values there is nothing to change, so the filter is left
    // untouched.
    const bool enabled = AItem->GetBoolProp(QStringLiteral("SaveFiltersEnabledValues"));
    if (!enabled && AItem->Count() == 0)
        return;
    const bool byValue = AItem->GetBoolProp(QStringLiteral("SaveFiltersByValue"));
    TtvxVarType type = tvvtString;
    // The saved type starts as string and may be set from the tvVarType attribute; by-value
    // entries are converted from that type to the field's data type.
    tvxVarTypeFromIdent(AItem->GetProp(QStringLiteral("tvVarType")), type);
    AField->BeginUpdateFieldFilter();
    // When the listed state is true, the whole filter is inverted first, then each listed value is
    // set to true.
    if (enabled)
        AField->InverseFilter();
    for (int i = 0; i < AItem->Count(); ++i) {
        const TtvxXMLItem *value = AItem->Items(i);
        if (!byValue) {
            const int index = value->GetIntProp(QStringLiteral("id"));
            // Indexes outside the field's unique values are ignored.
            if (index >= 0 && index < AField->UVCount())
                AField->SetUVFilterOf(index, enabled);
            continue;
        }
        AField->SetUVFilterOfValue(tvxValueFromXML(value->GetProp(QStringLiteral("value")), type, AField->DataType()),
                                   enabled);
    }
    AField->EndUpdateFieldFilter();
}

void ReadFields(TtvxSlice &ASlice, TtvxXMLItem *AItem)
{
    for (int i = 0; i < AItem->Count(); ++i) {
        TtvxXMLItem *entry = AItem->Items(i);
        TtvxSliceField *field = ASlice.GetSliceFieldByName(entry->GetProp(QStringLiteral("name")));
        // Only elements named field that name a known slice field are applied; the size attributes
        // are set only when present and are narrowed to 16 bits.
        if (entry->Name() != QLatin1String("field") || !field)
            continue;
        field->SetCaption(entry->GetProp(QStringLiteral("caption")));
        if (entry->PropExists(QStringLiteral("Width")))
            field->SetWidth(qint16(entry->GetIntProp(QStringLiteral("Width"))));
        if (entry->PropExists(QStringLiteral("Height")))
            field->SetHeight(qint16(entry->GetIntProp(QStringLiteral("Height"))));
        if (entry->PropExists(QStringLiteral("PopupWidth")))
            field->SetPopupWidth(qint16(entry->GetIntProp(QStringLiteral("PopupWidth"))));
        if (entry->PropExists(QStringLiteral("PopupShowAvailable")))
            field->SetPopupShowAvailable(entry->GetBoolProp(QStringLiteral("PopupShowAvailable")));
        ReadFieldFilter(field, entry);
    }
}

void ReadOptions(TtvxSlice &ASlice, TtvxXMLItem *AItem)
{
    TtvxAxisContainer *x = ASlice.XAxisContainer();
    TtvxAxisContainer *y = ASlice.YAxisContainer();
    // Absent or unknown sort names keep each axis's current default.
    x->SetDefaultTypeSort(ReadEnum(AItem, QStringLiteral("sort_x"), x->DefaultTypeSort(), TypeSortAxisNames));
    y->SetDefaultTypeSort(ReadEnum(AItem, QStringLiteral("sort_y"), y->DefaultTypeSort(), TypeSortAxisNames));
    ASlice.SetHideColZeros(AItem->GetBoolProp(QStringLiteral("hide_col_zeros")));
    ASlice.SetHideRowZeros(AItem->GetBoolProp(QStringLiteral("hide_row_zeros")));
}

} // namespace

namespace tvx_layout {

bool LoadVersion1(TtvxSlice &ASlice, TtvxXMLItem *ARoot)
{
    // The script becomes Pascal before any measure inserts its generated procedures.
    UsePascalScript(ASlice);
    // Children are handled in document order, and elements with other names are ignored.
    for (int i = 0; i < ARoot->Count(); ++i) {
        TtvxXMLItem *item = ARoot->Items(i);
        const QString &name = item->Name();
        if (name == QLatin1String("selection")) {
            ASlice.InternalSetSelected(item->GetIntProp(QStringLiteral("measure")),
                                       item->GetIntProp(QStringLiteral("col")),
                                       item->GetIntProp(QStringLiteral("row")), -1, -1);
        } else if (name == QLatin1String("page_fields")) {
            ReadPage(ASlice, item);
        } else if (name == QLatin1String("xaxis_fields")) {
            ReadAxis(ASlice, ASlice.XAxisContainer(), item);
        } else if (name == QLatin1String("yaxis_fields")) {
            ReadAxis(ASlice, ASlice.YAxisContainer(), item);
        } else if (name == QLatin1String("measure_fields")) {
            for (int m = 0; m < item->Count(); ++m)
                ReadMeasure(ASlice, item->Items(m));
        } else if (name == QLatin1String("fields")) {
            ReadFields(ASlice, item);
        } else if (name == QLatin1String("options")) {
            ReadOptions(ASlice, item);
        } else if (name == QLatin1String("charts")) {
            ASlice.ChartsManager()->LoadFromXML(item);
        }
    }
    // Errors from the readers are thrown rather than returned, so the result is always true.
    return true;
}

} // namespace tvx_layout
