// The elements of a version-2 layout that the slice's parts write and read
// themselves: slice fields, regions, region fields and measures.
#include "slice/tvxSlice.h"

#include "slice/tvxHighlights.h"
#include "slice/tvxSliceLayout.h"

#include "engine/tvxFormats.h"
#include "engine/tvxXml.h"

using namespace tvx_layout;

namespace {

// Names shared by the writers and the readers below. Each reader looks up the same string its
// writer set, so changing a name on one side alone leaves that value unread.
const QString sName = QStringLiteral("name");
const QString sCaption = QStringLiteral("caption");
const QString sAlignment = QStringLiteral("alignment");
const QString sFieldName = QStringLiteral("field_name");
const QString sFields = QStringLiteral("fields");
const QString sField = QStringLiteral("field");
const QString sDisplayFormat = QStringLiteral("display_format");
const QString sTotal = QStringLiteral("Total");
const QString sAgrFunc = QStringLiteral("AgrFunc");

// The first child of that exact name, nullptr when there is none.
TtvxXMLItem *Child(TtvxXMLItem *AItem, const QString &AName)
{
    // Children are scanned in order, so when several share the name the earliest wins and the
    // later ones are never seen by callers of this helper.
    for (int i = 0; i < AItem->Count(); ++i)
        if (AItem->Items(i)->Name() == AName)
            return AItem->Items(i);
    return nullptr;
}

// An additional-totals element: its script function and one "Total" per aggregate of the set.
void WriteTotals(TtvxXMLItem *AItem, const QString &AFunctionAttr, const QString &AFunction, TtvxSetAgrFunc ASet)
{
    // The script function goes on the totals element itself, beside its "Total" children.
    AItem->SetProp(AFunctionAttr, AFunction);
    // Tries each aggregate ordinal from 0 through 16 and writes one "Total" child per member of
    // the set. The children therefore come out in ordinal order, and an empty set writes only the
    // function attribute.
    for (int f = 0; f < 17; ++f)
        if (ASet.Contains(TtvxAgrFunc(f)))
            WriteEnum(AItem->Add(sTotal), sAgrFunc, TtvxAgrFunc(f), AgrFuncNames);
}

// Rebuilds the set that WriteTotals wrote, starting from an empty set and looking only at direct
// children of the element.
TtvxSetAgrFunc ReadTotals(const TtvxXMLItem *AItem)
{
    TtvxSetAgrFunc set;
    for (int i = 0; i < AItem->Count(); ++i) {
        const TtvxXMLItem *total = AItem->Items(i);
        // A negative index means the name is not in AgrFuncNames. Such a child adds nothing, and
        // neither does a child not named "Total". A repeated aggregate is included once, since the
        // set holds each member only once.
        const int f = NameIndex(total->GetProp(sAgrFunc), AgrFuncNames);
        if (total->Name() == sTotal && f >= 0)
            set.Include(TtvxAgrFunc(f));
    }
    return set;
}

// Only the sign of the search result matters here; the region it reports is thrown away.
bool PlacedAnywhere(const TtvxSlice *ASlice, const TtvxSliceField *AField)
{
    TtvxRegionOfField region;
    return ASlice->FindSliceFieldInRegions(AField, region) >= 0;
}

} // namespace

// --- slice fields ---

void TtvxSliceField::SaveToXML(TtvxXMLItem *AItem) const
{
    // The element is renamed to "field" whatever the caller added it as, so containers can add
    // anonymous children and let each field name its own.
    AItem->SetName(sField);
    // The name attribute is the key that TtvxSliceFields::LoadFromXML uses to find this field
    // again. The rest are geometry and collapse flags.
    AItem->SetProp(sName, FieldName());
    AItem->SetProp(sCaption, Caption());
    AItem->SetIntProp(QStringLiteral("Width"), FWidth);
    AItem->SetIntProp(QStringLiteral("Height"), FHeight);
    AItem->SetIntProp(QStringLiteral("PopupWidth"), FPopUpWidth);
    AItem->SetBoolProp(QStringLiteral("PopupShowAvailable"), FPopupShowAvailable);
    AItem->SetBoolProp(QStringLiteral("Collapsed"), FCollapsed);
    AItem->SetBoolProp(QStringLiteral("CollapsedSubGroup"), FCollapsedSubGroup);
}

void TtvxSliceField::LoadFromXML(TtvxXMLItem *AItem)
{
    // A caption equal to the shown one stays unset, so that it keeps following the cube field.
    const QString caption = AItem->GetProp(sCaption);
    if (caption != Caption())
        SetCaption(caption);
    // Integer properties are narrowed to qint16 before they are set. A stored value outside that
    // range wraps rather than being rejected.
    SetWidth(qint16(AItem->GetIntProp(QStringLiteral("Width"))));
    SetHeight(qint16(AItem->GetIntProp(QStringLiteral("Height"))));
    SetPopupWidth(qint16(AItem->GetIntProp(QStringLiteral("PopupWidth"))));
    SetPopupShowAvailable(AItem->GetBoolProp(QStringLiteral("PopupShowAvailable")));
    // Collapse state is applied only when the element carries "Collapsed". A layout without it
    // leaves the current state untouched. "CollapsedSubGroup" is read only together with
    // "Collapsed", never on its own.
    if (AItem->PropExists(QStringLiteral("Collapsed"))) {
        SetCollapsed(AItem->GetBoolProp(QStringLiteral("Collapsed")));
        SetCollapsedSubGroup(AItem->GetBoolProp(QStringLiteral("CollapsedSubGroup")));
    }
}

void TtvxSliceFields::SaveToXML(TtvxXMLItem *AItem) const
{
    // The element is renamed, then gets one anonymous child per field in list order; each child
    // renames itself to "field".
    AItem->SetName(sFields);
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->SaveToXML(AItem->Add());
}

void TtvxSliceFields::LoadFromXML(TtvxXMLItem *AItem)
{
    // Fields are matched by the name attribute, not by position, so the order in the file does not
    // matter. A child naming no slice field, or with another element name, is skipped. Fields
    // absent from the file keep their current state, and a name that appears twice is loaded
    // twice, so the last one wins.
    for (int i = 0; i < AItem->Count(); ++i) {
        TtvxXMLItem *child = AItem->Items(i);
        TtvxSliceField *field = GetItemByName(child->GetProp(sName));
        if (field && child->Name() == sField)
            field->LoadFromXML(child);
    }
}

// --- region fields ---

void TtvxCommonFieldOfRegion::SaveToXML(TtvxXMLItem *AItem) const
{
    // This is the part shared by axis fields and measures. Both subclasses call it first and then
    // add their own attributes and children to the same element.
    AItem->SetName(sField);
    AItem->SetProp(sName, FName);
    AItem->SetProp(sCaption, Caption());
    // The alignment is stored by its name in AlignmentNames rather than by number.
    WriteEnum(AItem, sAlignment, FAlignment, AlignmentNames);
    AItem->SetIntProp(QStringLiteral("captionwidth"), CaptionWidth());
}

void TtvxCommonFieldOfRegion::LoadFromXML(TtvxXMLItem *AItem)
{
    const QString caption = AItem->GetProp(sCaption);
    const QString name = AItem->GetProp(sName);
    // An element with an empty name attribute takes its caption as its name.
    SetName(name.isEmpty() ? caption : name);
    SetCaption(caption);
    // The current alignment is passed to ReadEnum as its fallback.
    SetAlignment(ReadEnum(AItem, sAlignment, FAlignment, AlignmentNames));
    SetCaptionWidth(qint16(AItem->GetIntProp(QStringLiteral("captionwidth"))));
    // Every display_format child is applied in turn. Each one is read by FromXML into a copy of
    // the current format rather than a blank one, and the merged result is then set. With several
    // such children, the last one applied is the one set last.
    for (int i = 0; i < AItem->Count(); ++i) {
        if (AItem->Items(i)->Name() != sDisplayFormat)
            continue;
        TtvxFormat format;
        if (const TtvxFormat *current = DisplayFormat())
            format.Assign(current);
        format.FromXML(AItem->Items(i));
        SetDisplayFormat(&format);
    }
}

void TtvxAxisField::SaveToXML(TtvxXMLItem *AItem) const
{
    // The base attributes come first, then the axis-specific attributes and children.
    TtvxCommonFieldOfRegion::SaveToXML(AItem);
    // An empty field_name is written when there is no slice field. The fields container finds the
    // slice field again through this attribute, not through name.
    AItem->SetProp(sFieldName, FSliceField ? FSliceField->FieldName() : QString());
    WriteEnum(AItem, QStringLiteral("SortDirection"), FSortDirection, SortDirectionNames);
    WriteEnum(AItem, QStringLiteral("TotalPosition"), FTotalPosition, TotalPositionNames);
    AItem->SetBoolProp(QStringLiteral("UseTotalPositionFromMeasure"), FUseTotalPositionFromMeasure);
    // A display_format child is written only when the field has a format; the base loader merges
    // it back.
    if (const TtvxFormat *format = DisplayFormat())
        format->ToXML(AItem->Add(sDisplayFormat));
    // The AdditionalTotals child is written even for an empty set, carrying the script function
    // and one "Total" per aggregate.
    WriteTotals(AItem->Add(QStringLiteral("AdditionalTotals")), QStringLiteral("AdditionalTotalScriptFunction"),
                FAdditionalTotalScriptFunction, FAdditionalTotalFunctions);
}

// The slice field is picked by the container, which made the field on it.
void TtvxAxisField::LoadFromXML(TtvxXMLItem *AItem)
{
    TtvxCommonFieldOfRegion::LoadFromXML(AItem);
    SetSortDirection(ReadEnum(AItem, QStringLiteral("SortDirection"), FSortDirection, SortDirectionNames));
    SetTotalPosition(ReadEnum(AItem, QStringLiteral("TotalPosition"), FTotalPosition, TotalPositionNames));
    SetUseTotalPositionFromMeasure(AItem->GetBoolProp(QStringLiteral("UseTotalPositionFromMeasure")));
    // Without an AdditionalTotals child, both the script function and the set keep their values.
    // For a field just created by the fields container, those are the values it was constructed
    // with.
    if (TtvxXMLItem *totals = Child(AItem, QStringLiteral("AdditionalTotals"))) {
        SetAdditionalTotalScriptFunction(totals->GetProp(QStringLiteral("AdditionalTotalScriptFunction")));
        SetAdditionalTotalFunctions(ReadTotals(totals));
    }
}

void TtvxMeasureField::SaveToXML(TtvxXMLItem *AItem) const
{
    TtvxCommonFieldOfRegion::SaveToXML(AItem);
    // As for axis fields, the slice field is written by its field name, empty when there is none.
    AItem->SetProp(sFieldName, FSliceField ? FSliceField->FieldName() : QString());
    WriteEnum(AItem, sAgrFunc, FAgrFunc, AgrFuncNames);
    AItem->SetBoolProp(QStringLiteral("Visible"), FVisible);
    WriteEnum(AItem, QStringLiteral("DisplayAs"), FDisplayAs, DisplayAsNames);
    AItem->SetProp(QStringLiteral("ScriptFunction"), FScriptFunction);
    AItem->SetIntProp(QStringLiteral("ScriptOrder"), FScriptOrder);
    AItem->SetProp(QStringLiteral("FilterScriptFunction"), FFilterScriptFunction);
    AItem->SetProp(QStringLiteral("ScriptFunctionForTotals"), FScriptFunctionForTotals);
    AItem->SetIntProp(QStringLiteral("ScriptOrderForTotals"), FScriptOrderForTotals);
    AItem->SetBoolProp(QStringLiteral("CalcAllCells"), FCalcAllCells);
    AItem->SetBoolProp(QStringLiteral("CalcAllCellsForTotals"), FCalcAllCellsForTotals);
    WriteEnum(AItem, QStringLiteral("DefaultTotalPosition"), FTotalPosition, TotalPositionNames);
    AItem->SetBoolProp(QStringLiteral("UseDifferentAggForTotals"), FUseDifferentAggForTotals);
    WriteEnum(AItem, QStringLiteral("AgrFuncForTotals"), FAgrFuncForTotals, AgrFuncNames);
    AItem->SetBoolProp(QStringLiteral("CalcTotalsOnTotals"), FCalcTotalsOnTotals);
    AItem->SetBoolProp(QStringLiteral("UseXAxisTotalsAsBase"), FUseXAxisTotalsAsBase);
    WriteEnum(AItem, QStringLiteral("ConflictResolve"), FConflictResolve, ConflictResolveNames);
    // A display_format child is written only when a format is set. Highlights follow, written into
    // the same element.
    if (FDisplayFormat)
        FDisplayFormat->ToXML(AItem->Add(sDisplayFormat));
    // The loader reads highlights back from children named "HIGHLIGHTS".
    FHighlights->SaveToXML(AItem);
}

// The slice field is picked by the measures container, which made the measure on it.
void TtvxMeasureField::LoadFromXML(TtvxXMLItem *AItem)
{
    TtvxCommonFieldOfRegion::LoadFromXML(AItem);
    SetAgrFunc(ReadEnum(AItem, sAgrFunc, FAgrFunc, AgrFuncNames));
    SetCalcAllCells(AItem->GetBoolProp(QStringLiteral("CalcAllCells")));
    SetVisible(AItem->GetBoolProp(QStringLiteral("Visible")));
    SetDisplayAs(ReadEnum(AItem, QStringLiteral("DisplayAs"), FDisplayAs, DisplayAsNames));
    SetScriptFunction(AItem->GetProp(QStringLiteral("ScriptFunction")));
    SetScriptOrder(AItem->GetIntProp(QStringLiteral("ScriptOrder")));
    SetFilterScriptFunction(AItem->GetProp(QStringLiteral("FilterScriptFunction")));
    // The "DefaultTotalPosition" attribute pairs with FTotalPosition, both in the writer and as
    // ReadEnum's fallback here.
    SetDefaultTotalPosition(
        ReadEnum(AItem, QStringLiteral("DefaultTotalPosition"), FTotalPosition, TotalPositionNames));
    SetUseDifferentAggForTotals(AItem->GetBoolProp(QStringLiteral("UseDifferentAggForTotals")));
    SetAgrFuncForTotals(ReadEnum(AItem, QStringLiteral("AgrFuncForTotals"), FAgrFuncForTotals, AgrFuncNames));
    SetCalcAllCellsForTotals(AItem->GetBoolProp(QStringLiteral("CalcAllCellsForTotals")));
    SetScriptFunctionForTotals(AItem->GetProp(QStringLiteral("ScriptFunctionForTotals")));
    SetScriptOrderForTotals(AItem->GetIntProp(QStringLiteral("ScriptOrderForTotals")));
    SetCalcTotalsOnTotals(AItem->GetBoolProp(QStringLiteral("CalcTotalsOnTotals")));
    SetUseXAxisTotalsAsBase(AItem->GetBoolProp(QStringLiteral("UseXAxisTotalsAsBase")));
    SetConflictResolve(
        ReadEnum(AItem, QStringLiteral("ConflictResolve"), FConflictResolve, ConflictResolveNames));
    // Every HIGHLIGHTS child is loaded in turn into the same highlights object.
    for (int i = 0; i < AItem->Count(); ++i)
        if (AItem->Items(i)->Name() == QLatin1String("HIGHLIGHTS"))
            FHighlights->LoadFromXML(AItem->Items(i));
}

// --- regions ---

namespace {

// Only page, X-axis and Y-axis caption regions have their own element names. Every other region
// value is written as "measure_fields".
QString RegionElementName(TtvxRegionOfField ARegion)
{
    switch (ARegion) {
    case rf_Page:
        return QStringLiteral("page_fields");
    case rf_CapXAx:
        return QStringLiteral("xaxis_fields");
    case rf_CapYAx:
        return QStringLiteral("yaxis_fields");
    default:
        return QStringLiteral("measure_fields");
    }
}

// Adds one "fields" child and under it one anonymous child per axis field. Each child renames
// itself to "field".
void WriteRegionFields(const TtvxAxisFields *AFields, TtvxXMLItem *AItem)
{
    TtvxXMLItem *fields = AItem->Add(sFields);
    for (int i = 0; i < AFields->Count(); ++i)
        AFields->GetItem(i)->SaveToXML(fields->Add());
}

} // namespace

void TtvxSliceContainer::SaveToXML(TtvxXMLItem *AItem) const
{
    // The element is renamed after the container's region, so the caller's element name is
    // replaced.
    AItem->SetName(RegionElementName(FRegion));
    WriteEnum(AItem, sAlignment, FAlignment, AlignmentNames);
}

void TtvxSliceContainer::LoadFromXML(TtvxXMLItem *AItem)
{
    // Unlike the field loaders, a missing or unknown alignment falls back to left justification,
    // not to the current value.
    SetAlignment(ReadEnum(AItem, sAlignment, taLeftJustify, AlignmentNames));
}

// The axes put their own attributes between the alignment and the fields.
void TtvxFieldsContainer::SaveToXML(TtvxXMLItem *AItem) const
{
    TtvxSliceContainer::SaveToXML(AItem);
    WriteRegionFields(FFields.get(), AItem);
}

void TtvxFieldsContainer::LoadFromXML(TtvxXMLItem *AItem)
{
    TtvxSliceContainer::LoadFromXML(AItem);
    // Existing fields are dropped before reading. The region ends up holding only fields from this
    // element, and a missing "fields" child leaves it empty.
    FFields->Clear();
    TtvxXMLItem *fields = Child(AItem, sFields);
    if (!fields)
        return;
    for (int i = 0; i < fields->Count(); ++i) {
        TtvxXMLItem *child = fields->Items(i);
        // The slice field is looked up by field_name, not by name. A child whose field_name
        // matches no slice field is skipped.
        TtvxSliceField *sliceField = FSlice->GetSliceFieldByName(child->GetProp(sFieldName));
        // A field stands in one place only; a second mention of it is skipped.
        if (!sliceField || PlacedAnywhere(FSlice, sliceField))
            continue;
        // The field starts with the slice field's name and caption. It is appended, and only then
        // loaded, so a name or caption in the element replaces these.
        auto *field = new TtvxAxisField(FFields.get(), sliceField, sliceField->FieldName(), sliceField->Caption());
        FFields->Append(field);
        field->LoadFromXML(child);
    }
}

void TtvxAxisContainer::SaveToXML(TtvxXMLItem *AItem) const
{
    // Axis attributes go between the alignment and the fields, as the fields container's comment
    // describes.
    TtvxSliceContainer::SaveToXML(AItem);
    WriteEnum(AItem, QStringLiteral("GrandTotalPosition"), FGrandTotalPosition, TotalPositionNames);
    AItem->SetBoolProp(QStringLiteral("UseGrandTotalPositionFromMeasure"), FUseGrandTotalPositionFromMeasure);
    WriteEnum(AItem, QStringLiteral("DefaultTypeSort"), FDefaultTypeSort, TypeSortAxisNames);
    WriteEnum(AItem, QStringLiteral("AxisType"), FAxisType, AxisTypeNames);
    // The fields are written here directly rather than through TtvxFieldsContainer::SaveToXML,
    // which would put them right after the alignment.
    WriteRegionFields(FFields.get(), AItem);
    // The AdditionalGrandTotals child is always written, even when the set is empty.
    WriteTotals(AItem->Add(QStringLiteral("AdditionalGrandTotals")),
                QStringLiteral("AdditionalGrandTotalScriptFunction"), FAdditionalGrandTotalScriptFunction,
                FAdditionalGrandTotalFunctions);
}

void TtvxAxisContainer::LoadFromXML(TtvxXMLItem *AItem)
{
    // The base loader reads the alignment and rebuilds the fields before the axis attributes are
    // read.
    TtvxFieldsContainer::LoadFromXML(AItem);
    SetGrandTotalPosition(
        ReadEnum(AItem, QStringLiteral("GrandTotalPosition"), FGrandTotalPosition, TotalPositionNames));
    SetUseGrandTotalPositionFromMeasure(AItem->GetBoolProp(QStringLiteral("UseGrandTotalPositionFromMeasure")));
    SetDefaultTypeSort(ReadEnum(AItem, QStringLiteral("DefaultTypeSort"), FDefaultTypeSort, TypeSortAxisNames));
    SetAxisType(ReadEnum(AItem, QStringLiteral("AxisType"), FAxisType, AxisTypeNames));
    // Both grand-total values are reset first. A layout without AdditionalGrandTotals therefore
    // leaves none, unlike an axis field's additional totals, which keep their values.
    SetAdditionalGrandTotalFunctions({});
    SetAdditionalGrandTotalScriptFunction({});
    if (TtvxXMLItem *totals = Child(AItem, QStringLiteral("AdditionalGrandTotals"))) {
        SetAdditionalGrandTotalScriptFunction(totals->GetProp(QStringLiteral("AdditionalGrandTotalScriptFunction")));
        SetAdditionalGrandTotalFunctions(ReadTotals(totals));
    }
}

void TtvxMeasuresContainer::SaveToXML(TtvxXMLItem *AItem) const
{
    TtvxSliceContainer::SaveToXML(AItem);
    AItem->SetProp(sCaption, FCaption);
    AItem->SetIntProp(QStringLiteral("CaptionWidth"), CaptionWidth());
    // "X" or "Y" when the measures stand in that axis container. Otherwise the value is empty,
    // both with no container and with any other region.
    QString region;
    if (FContainer && FContainer->Region() == rf_CapXAx)
        region = QStringLiteral("X");
    else if (FContainer && FContainer->Region() == rf_CapYAx)
        region = QStringLiteral("Y");
    AItem->SetProp(QStringLiteral("Region"), region);
    AItem->SetIntProp(QStringLiteral("Position"), FPosition);
    // Each measure is written under a "fields" child and renames itself to "field".
    TtvxXMLItem *fields = AItem->Add(sFields);
    for (int i = 0; i < Count(); ++i)
        GetMeasure(i)->SaveToXML(fields->Add());
}

void TtvxMeasuresContainer::LoadFromXML(TtvxXMLItem *AItem)
{
    TtvxSliceContainer::LoadFromXML(AItem);
    SetCaption(AItem->GetProp(sCaption));
    SetCaptionWidth(qint16(AItem->GetIntProp(QStringLiteral("CaptionWidth"))));
    // Measures read here are added to those already in the container; no clearing happens in this
    // method.
    if (TtvxXMLItem *fields = Child(AItem, sFields)) {
        for (int i = 0; i < fields->Count(); ++i) {
            TtvxXMLItem *child = fields->Items(i);
            const QString fieldName = child->GetProp(sFieldName);
            TtvxSliceField *sliceField = FSlice->GetSliceFieldByName(fieldName);
            // Without its field a measure would count records under its own caption.
            if (!sliceField && !fieldName.isEmpty()) {
                LeaveOutMeasure(*FSlice, child->GetProp(sCaption), fieldName);
                continue;
            }
            // The measure is created with an empty name and caption and with af_Sum, added, and
            // then loaded. Every attribute in the element overrides those starting values.
            const int index = AddMeasure(new TtvxMeasureField(FMeasureFields.get(), sliceField, QString(),
                                                              QString(), af_Sum));
            GetMeasure(index)->LoadFromXML(child);
        }
    }
    // The move happens after the measures are loaded. A Region value other than "X" or "Y",
    // including an empty one, leaves the container where it is.
    const QString region = AItem->GetProp(QStringLiteral("Region"));
    if (region == QLatin1String("X"))
        MoveToContainer(FSlice->XAxisContainer());
    else if (region == QLatin1String("Y"))
        MoveToContainer(FSlice->YAxisContainer());
    // The position is set after any move.
    SetPosition(qint16(AItem->GetIntProp(QStringLiteral("Position"))));
}
