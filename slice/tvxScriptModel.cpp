/*
 * Builds the objects that scripts see over a TtvxScriptSliceAccess: Dimensions, Measures,
 * SliceFields and CustomObject. It also registers their script classes with TScript. The dimension
 * and measure collections create items on first lookup and keep them in FItems, keyed by a name
 * matched without regard to case. The cache is dropped when the slice access is replaced or on
 * Reset. An item holds the slice access and its collection. It asks the slice for names, captions
 * and values, and reads the current cell from the position fields that SetPosition copies into the
 * collection. So the position must be set before a script reads a current value. Each registered
 * property is a lambda that casts the engine's self pointer back to the C++ object.
 */
#include "slice/tvxScriptModel.h"

#include "slice/tvxInterpreter.h"

#include "platform/script/Script.h"

namespace {

// Names and captions from scripts match regardless of case.
bool SameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool SameRef(const TtvxScriptDimensionRef &a, const TtvxScriptDimensionRef &b)
{
    // A dimension is identified by region and level only. Levels of one group share a name, so the
    // name cannot tell them apart.
    return a.Region == b.Region && a.Index == b.Index;
}

} // namespace

// --- item cache ---

int TCommonScriptItems::IndexOfItem(const QString &AName) const
{
    // Linear search; the first entry whose key matches without regard to case wins.
    for (size_t i = 0; i < FItems.size(); ++i)
        if (SameText(FItems[i].first, AName))
            return int(i);
    return -1;
}

void TCommonScriptItems::ClearItems()
{
    FItems.clear();
}

void TCommonScriptItems::SetSlice(const TtvxScriptSliceAccess *Value)
{
    // The cached items were built over the old slice access, so they go before the new one is
    // stored.
    ClearItems();
    FSlice = Value;
}

void TCommonScriptItems::SetPosition(const TCommonScriptItems &AFrom)
{
    // Copies only the current cell's position, not the cache or the slice access.
    FTotalOnX = AFrom.FTotalOnX;
    FTotalOnY = AFrom.FTotalOnY;
    FBaseLevel = AFrom.FBaseLevel;
    FSecondLevel = AFrom.FSecondLevel;
    FXLevel = AFrom.FXLevel;
    FYLevel = AFrom.FYLevel;
    FIndexInBaseLevel = AFrom.FIndexInBaseLevel;
    FIndexInSecondLevel = AFrom.FIndexInSecondLevel;
    FIndexInXLevel = AFrom.FIndexInXLevel;
    FIndexInYLevel = AFrom.FIndexInYLevel;
    FBaseAdditionalTotalIndex = AFrom.FBaseAdditionalTotalIndex;
    FSecondAdditionalTotalIndex = AFrom.FSecondAdditionalTotalIndex;
    FRow = AFrom.FRow;
    FCol = AFrom.FCol;
    FCurrentMeasureIndex = AFrom.FCurrentMeasureIndex;
    FBaseAxisIsX = AFrom.FBaseAxisIsX;
}

TScriptItem *TCommonScriptItems::CachedItem(const QString &AName) const
{
    const int i = IndexOfItem(AName);
    // nullptr when nothing is cached under that name.
    return i < 0 ? nullptr : FItems[size_t(i)].second.get();
}

TScriptItem *TCommonScriptItems::Cache(const QString &AName, std::unique_ptr<TScriptItem> AItem)
{
    // Appends without checking for an entry of the same name; callers look the name up first.
    FItems.emplace_back(AName, std::move(AItem));
    return FItems.back().second.get();
}

// --- dimensions ---

TDimension::TDimension(TCommonScriptItems *AOwner, const TtvxScriptSliceAccess *ASlice, TtvxScriptDimensionRef ARef)
    : TRegionFieldItem(AOwner, ASlice), FLevelInfo(ARef)
{
}

QString TDimension::FieldName() const
{
    return FSlice->DimensionName(FLevelInfo);
}

QString TDimension::Caption() const
{
    return FSlice->DimensionCaption(FLevelInfo);
}

Variant TDimension::Current(bool ACaption) const
{
    // Only axis dimensions have a current value; a page dimension yields an empty Variant.
    const bool x = FLevelInfo.Region == rf_CapXAx;
    if (!x && FLevelInfo.Region != rf_CapYAx)
        return {};
    const int level = x ? FOwner->FXLevel : FOwner->FYLevel;
    const int index = x ? FOwner->FIndexInXLevel : FOwner->FIndexInYLevel;
    // The current cell sits at a level above this dimension's, so it has no node here. For
    // example, XLevel 1 with a dimension at index 2 gives empty.
    if (level < FLevelInfo.Index)
        return {};
    // Passes the current node, as a level and an index in that level, along with the level whose
    // value is wanted.
    return FSlice->AxisNodeValue(x, level, index, FLevelInfo.Index, ACaption);
}

QString TDimension::CurrentCaption() const
{
    return VarToStr(Current(true));
}

Variant TDimension::CurrentValue() const
{
    return Current(false);
}

TDimension *TDimension::SubGroup()
{
    // Built once and owned by this dimension, not by the collection's cache.
    if (FSubGroup)
        return FSubGroup.get();
    // Page dimensions have no subgroup, and neither does a dimension the slice reports as
    // ungrouped.
    if (FLevelInfo.Region == rf_Page || !FSlice->DimensionHasGroup(FLevelInfo))
        return nullptr;
    const TtvxScriptDimensionRef next{FLevelInfo.Region, FLevelInfo.Index + 1};
    // The member level must exist right below and carry the same field name. With Y levels "Date"
    // and "Date" at 0 and 1, level 0's SubGroup is level 1.
    if (next.Index >= FSlice->AxisLevelCount(next.Region == rf_CapXAx) ||
        !SameText(FSlice->DimensionName(next), FieldName()))
        return nullptr;
    FSubGroup = std::make_unique<TDimension>(FOwner, FSlice, next);
    return FSubGroup.get();
}

int TDimensions::Count() const
{
    if (!FSlice)
        return 0;
    // The flat index covers page fields, then Y-axis levels, then X-axis levels.
    return FSlice->PageFieldCount() + FSlice->AxisLevelCount(false) + FSlice->AxisLevelCount(true);
}

TtvxScriptDimensionRef TDimensions::RefOf(int AIndex) const
{
    if (!FSlice || AIndex < 0)
        return {};
    const int page = FSlice->PageFieldCount();
    const int rows = FSlice->AxisLevelCount(false);
    const int cols = FSlice->AxisLevelCount(true);
    // With 2 page fields, 3 row levels and 1 column level, index 1 gives {rf_Page, 1}, index 4
    // gives {rf_CapYAx, 2}, index 5 gives {rf_CapXAx, 0}, and index 6 falls through to the default
    // ref.
    if (AIndex < page)
        return {rf_Page, AIndex};
    if (AIndex < page + rows)
        return {rf_CapYAx, AIndex - page};
    if (AIndex < page + rows + cols)
        return {rf_CapXAx, AIndex - page - rows};
    return {};
}

TDimension *TDimensions::ItemOf(const TtvxScriptDimensionRef &ARef)
{
    // No dimension stands for rf_None.
    if (ARef.Region == rf_None)
        return nullptr;
    // Searches by ref rather than by name, because a group level and its member level share a
    // name.
    for (auto &[name, item] : FItems)
        if (SameRef(static_cast<TDimension *>(item.get())->Ref(), ARef))
            return static_cast<TDimension *>(item.get());
    // New items are cached under their dimension name, so a later ItemByName finds the first
    // cached item of that name.
    return static_cast<TDimension *>(
        Cache(FSlice->DimensionName(ARef), std::make_unique<TDimension>(this, FSlice, ARef)));
}

TDimension *TDimensions::ItemByName(const QString &AName)
{
    // On a cache miss, the first dimension in flat order with that name is used.
    if (TScriptItem *cached = CachedItem(AName))
        return static_cast<TDimension *>(cached);
    for (int i = 0, n = Count(); i < n; ++i) {
        const TtvxScriptDimensionRef ref = RefOf(i);
        if (SameText(FSlice->DimensionName(ref), AName))
            return ItemOf(ref);
    }
    return nullptr;
}

TDimension *TDimensions::ItemByCaption(const QString &ACaption)
{
    for (int i = 0, n = Count(); i < n; ++i) {
        const TtvxScriptDimensionRef ref = RefOf(i);
        // Resolves through ItemByName, so when names repeat, the item returned is the first one
        // with the matched dimension's name.
        if (SameText(FSlice->DimensionCaption(ref), ACaption))
            return ItemByName(FSlice->DimensionName(ref));
    }
    return nullptr;
}

TDimension *TDimensions::Items(int AIndex)
{
    return ItemOf(RefOf(AIndex));
}

TDimension *TDimensions::AxisItems(bool AXAxis, int ALevel)
{
    // Out-of-range levels, or no slice access, give nullptr.
    if (!FSlice || ALevel < 0 || ALevel >= FSlice->AxisLevelCount(AXAxis))
        return nullptr;
    const TtvxRegionOfField region = AXAxis ? rf_CapXAx : rf_CapYAx;
    // A group's member level is reached through the group level's SubGroup.
    const QString name = FSlice->DimensionName({region, ALevel});
    // Steps back to the first level of the run that shares the name, which is the group level.
    // With Y levels "Region", "Date" and "Date", ALevel 2 gives first = 1, then one SubGroup step
    // reaches index 2.
    int first = ALevel;
    while (first > 0 && SameText(FSlice->DimensionName({region, first - 1}), name))
        --first;
    TDimension *d = ItemOf({region, first});
    // Stops with nullptr when a SubGroup is missing on the way down.
    while (d && d->Ref().Index < ALevel)
        d = d->SubGroup();
    return d;
}

// --- measures ---

QString TMeasure::FieldName() const
{
    return FSlice->MeasureName(FMeasure);
}

QString TMeasure::Caption() const
{
    return FSlice->MeasureCaption(FMeasure);
}

QString TMeasure::CurrentCaption() const
{
    // The caption and value of this measure at the cell held in the owning collection's position.
    return FSlice->CellCaption(FMeasure, *FOwner);
}

Variant TMeasure::CurrentValue() const
{
    return FSlice->CellValue(FMeasure, *FOwner);
}

int TMeasures::Count() const
{
    // No slice access means no measures.
    return FSlice ? FSlice->MeasureCount() : 0;
}

TMeasure *TMeasures::ItemByName(const QString &AName)
{
    if (TScriptItem *cached = CachedItem(AName))
        return static_cast<TMeasure *>(cached);
    for (int i = 0, n = Count(); i < n; ++i)
        if (SameText(FSlice->MeasureName(i), AName))
            return static_cast<TMeasure *>(Cache(AName, std::make_unique<TMeasure>(this, FSlice, i)));
    return nullptr;
}

TMeasure *TMeasures::ItemByCaption(const QString &ACaption)
{
    // Goes through the name, so when names repeat, the first measure with that name is returned.
    for (int i = 0, n = Count(); i < n; ++i)
        if (SameText(FSlice->MeasureCaption(i), ACaption))
            return ItemByName(FSlice->MeasureName(i));
    return nullptr;
}

TMeasure *TMeasures::Items(int AIndex)
{
    // Out of range gives nullptr; otherwise the item is resolved and cached through its name.
    if (AIndex < 0 || AIndex >= Count())
        return nullptr;
    return ItemByName(FSlice->MeasureName(AIndex));
}

QString TMeasures::CurrentMeasureName() const
{
    // An index outside 0 .. Count-1 gives an empty string.
    if (FCurrentMeasureIndex < 0 || FCurrentMeasureIndex >= Count())
        return {};
    return FSlice->MeasureName(FCurrentMeasureIndex);
}

// --- slice fields ---

QString TtvxScriptSliceField::FieldName() const
{
    return FOwner->Slice()->SliceFieldName(FField);
}

QString TtvxScriptSliceField::Caption() const
{
    return FOwner->Slice()->SliceFieldCaption(FField);
}

Variant TtvxScriptSliceField::CurrentValue() const
{
    // Reads the slice field at the owner's current record row; Reset sets that row to -1.
    return FOwner->Slice()->SliceFieldValue(FField, FOwner->FRow, false);
}

QString TtvxScriptSliceField::CurrentCaption() const
{
    return VarToStr(FOwner->Slice()->SliceFieldValue(FField, FOwner->FRow, true));
}

int TtvxScriptSliceField::FilterCount() const
{
    return FOwner->Slice()->SliceFieldFilterCount(FField);
}

void TtvxScriptSliceFields::SetSlice(const TtvxScriptSliceAccess *Value)
{
    // The item slots are indexed by field position and built over the old access, so they are
    // dropped.
    FItems.clear();
    FSlice = Value;
}

TtvxScriptSliceField *TtvxScriptSliceFields::Items(int AIndex)
{
    if (AIndex < 0 || AIndex >= Count())
        return nullptr;
    // The index-keyed vector grows to Count on the first reach past its end. Each slot is filled
    // only when it is asked for.
    if (size_t(AIndex) >= FItems.size())
        FItems.resize(size_t(Count()));
    auto &item = FItems[size_t(AIndex)];
    if (!item)
        item = std::make_unique<TtvxScriptSliceField>(this, AIndex);
    return item.get();
}

TtvxScriptSliceField *TtvxScriptSliceFields::ItemByName(const QString &AName)
{
    // Name and caption lookups scan every field, case-insensitively, and return the first match
    // through Items.
    for (int i = 0, n = Count(); i < n; ++i)
        if (SameText(FSlice->SliceFieldName(i), AName))
            return Items(i);
    return nullptr;
}

TtvxScriptSliceField *TtvxScriptSliceFields::ItemByCaption(const QString &ACaption)
{
    for (int i = 0, n = Count(); i < n; ++i)
        if (SameText(FSlice->SliceFieldCaption(i), ACaption))
            return Items(i);
    return nullptr;
}

// --- the variables ---

TtvxScriptObjects::TtvxScriptObjects(const TtvxScriptSliceAccess *ASlice)
    : Dimensions(std::make_unique<TDimensions>(ASlice)), Measures(std::make_unique<TMeasures>(ASlice)),
      SliceFields(std::make_unique<TtvxScriptSliceFields>(ASlice)), CustomObject(std::make_unique<TtvxCustomObject>())
{
}

// The custom object holds no slice access and keeps its value.
void TtvxScriptObjects::SetSlice(const TtvxScriptSliceAccess *ASlice)
{
    Dimensions->SetSlice(ASlice);
    Measures->SetSlice(ASlice);
    SliceFields->SetSlice(ASlice);
}

void TtvxScriptObjects::Reset()
{
    Dimensions->ClearItems();
    Measures->ClearItems();
    SliceFields->ClearItems();
    // A row of -1 stands for no current record. CustomObject's value goes back to 0, which
    // ValueIsNil reports as true.
    SliceFields->FRow = -1;
    CustomObject->FValue = 0;
}

void TtvxScriptObjects::SetPosition(const TCommonScriptItems &APos)
{
    // Only dimensions and measures take the cell position; slice fields keep their own FRow.
    Dimensions->SetPosition(APos);
    Measures->SetPosition(APos);
}

static Variant Address(const void *p)
{
    // The interpreter receives each object as its address held in a 64-bit integer Variant.
    return Variant::FromInt64(qint64(reinterpret_cast<qintptr>(p)));
}

void TtvxScriptObjects::DeclareVariables(ItvInterpreter &AInterpreter)
{
    // The type names given here must match the class names registered by AddScriptModelClasses.
    AInterpreter.AddVariable(QStringLiteral("Dimensions"), QStringLiteral("TDimensions"), Address(Dimensions.get()));
    AInterpreter.AddVariable(QStringLiteral("Measures"), QStringLiteral("TMeasures"), Address(Measures.get()));
    AInterpreter.AddVariable(QStringLiteral("SliceFields"), QStringLiteral("TtvxSliceFields"),
                             Address(SliceFields.get()));
    AInterpreter.AddVariable(QStringLiteral("CustomObject"), QStringLiteral("TtvxCustomObject"),
                             Address(CustomObject.get()));
}

// --- registration ---

namespace {

using Index = std::span<const TScriptValue>;

QString Str(const TScriptValue &v)
{
    // Strings are taken as they are; any other Variant type goes through VarToStr.
    return v.V.VarType() == varOleStr ? v.V.RawString() : VarToStr(v.V);
}

int Int(const TScriptValue &v)
{
    return v.V.AsInteger();
}

template <class T>
T *Self(void *self)
{
    return static_cast<T *>(self);
}

// The members every region-field item publishes.
template <class T>
void AddRegionFieldMembers(TScriptClass *cls)
{
    // Value and CurrentValue share one getter.
    cls->AddProperty(QStringLiteral("FieldName"), QStringLiteral("String"),
                     [](void *self, Index, TScriptValue &r) { r.SetVariant(Variant(Self<T>(self)->FieldName())); });
    cls->AddProperty(QStringLiteral("Caption"), QStringLiteral("String"),
                     [](void *self, Index, TScriptValue &r) { r.SetVariant(Variant(Self<T>(self)->Caption())); });
    cls->AddProperty(QStringLiteral("CurrentValue"), QStringLiteral("Variant"),
                     [](void *self, Index, TScriptValue &r) { r.SetVariant(Self<T>(self)->CurrentValue()); });
    cls->AddProperty(QStringLiteral("Value"), QStringLiteral("Variant"),
                     [](void *self, Index, TScriptValue &r) { r.SetVariant(Self<T>(self)->CurrentValue()); });
    cls->AddProperty(QStringLiteral("CurrentCaption"), QStringLiteral("String"), [](void *self, Index, TScriptValue &r) {
        r.SetVariant(Variant(Self<T>(self)->CurrentCaption()));
    });
}

// Plain integer and Boolean properties over the position fields.
template <class T, class F>
void AddNumber(TScriptClass *cls, const char *name, F get)
{
    cls->AddProperty(QString::fromLatin1(name), QStringLiteral("Integer"),
                     [get](void *self, Index, TScriptValue &r) { r.SetVariant(Variant(get(*Self<T>(self)))); });
}

template <class T, class F>
void AddBool(TScriptClass *cls, const char *name, F get)
{
    cls->AddProperty(QString::fromLatin1(name), QStringLiteral("Boolean"),
                     [get](void *self, Index, TScriptValue &r) { r.SetVariant(Variant(bool(get(*Self<T>(self))))); });
}

std::vector<Variant> PathOf(const TScriptValue &a)
{
    // An array argument gives one path entry per element, and a single non-empty value gives a
    // one-entry path. A null or empty value gives an empty path.
    std::vector<Variant> path;
    if (a.IsArray()) {
        for (const TScriptValue &v : *a.Arr)
            path.push_back(v.V);
    } else if (!a.V.IsNullOrEmpty()) {
        path.push_back(a.V);
    }
    return path;
}

QStringList NamesOf(const QString &AList)
{
    // A blank list gives no names. Otherwise the list is split on commas and each part is trimmed,
    // so "a, b" gives ["a", "b"] and "a,,b" keeps an empty middle name.
    QStringList names;
    if (AList.trimmed().isEmpty())
        return names;
    for (const QString &n : AList.split(u','))
        names << n.trimmed();
    return names;
}

void AddDimensionClasses(TScript &s)
{
    // The element class is registered first so that its pointer can be captured by the properties
    // that return it.
    TScriptClass *dim = s.AddClass(QStringLiteral("TDimension"));
    AddRegionFieldMembers<TDimension>(dim);
    const TScriptClass *dimCls = dim;
    dim->AddProperty(QStringLiteral("SubGroup"), QStringLiteral("TDimension"),
                     [dimCls](void *self, Index, TScriptValue &r) {
                         r = TScriptValue::Object(Self<TDimension>(self)->SubGroup(), dimCls);
                     });
    s.AddEnum(QStringLiteral("TtvxRegionOfField"),
              {QStringLiteral("rf_Page"), QStringLiteral("rf_CapXAx"), QStringLiteral("rf_CapYAx"),
               QStringLiteral("rf_CapFacts"), QStringLiteral("rf_None")});

    TScriptClass *dims = s.AddClass(QStringLiteral("TDimensions"));
    const QStringList str{QStringLiteral("String")};
    const QStringList integer{QStringLiteral("Integer")};
    dims->AddDefaultProperty(QStringLiteral("ItemByName"), str, QStringLiteral("TDimension"),
                             [dimCls](void *self, Index i, TScriptValue &r) {
                                 r = TScriptValue::Object(Self<TDimensions>(self)->ItemByName(Str(i[0])), dimCls);
                             });
    dims->AddIndexedProperty(QStringLiteral("ItemByCaption"), str, QStringLiteral("TDimension"),
                             [dimCls](void *self, Index i, TScriptValue &r) {
                                 r = TScriptValue::Object(Self<TDimensions>(self)->ItemByCaption(Str(i[0])), dimCls);
                             });
    dims->AddIndexedProperty(QStringLiteral("Items"), integer, QStringLiteral("TDimension"),
                             [dimCls](void *self, Index i, TScriptValue &r) {
                                 r = TScriptValue::Object(Self<TDimensions>(self)->Items(Int(i[0])), dimCls);
                             });
    dims->AddIndexedProperty(QStringLiteral("XAxisItems"), integer, QStringLiteral("TDimension"),
                             [dimCls](void *self, Index i, TScriptValue &r) {
                                 r = TScriptValue::Object(Self<TDimensions>(self)->AxisItems(true, Int(i[0])), dimCls);
                             });
    dims->AddIndexedProperty(QStringLiteral("YAxisItems"), integer, QStringLiteral("TDimension"),
                             [dimCls](void *self, Index i, TScriptValue &r) {
                                 r = TScriptValue::Object(Self<TDimensions>(self)->AxisItems(false, Int(i[0])), dimCls);
                             });
    using D = TDimensions;
    AddNumber<D>(dims, "Count", [](const D &d) { return d.Count(); });
    // Col maps to the X axis and Row to the Y axis.
    AddBool<D>(dims, "IsTotalByCol", [](const D &d) { return d.FTotalOnX; });
    AddBool<D>(dims, "IsTotalByRow", [](const D &d) { return d.FTotalOnY; });
    AddNumber<D>(dims, "XLevel", [](const D &d) { return int(d.FXLevel); });
    AddNumber<D>(dims, "YLevel", [](const D &d) { return int(d.FYLevel); });
    AddNumber<D>(dims, "XAxisLevelsCount", [](const D &d) { return d.Slice() ? d.Slice()->AxisLevelCount(true) : 0; });
    AddNumber<D>(dims, "YAxisLevelsCount", [](const D &d) { return d.Slice() ? d.Slice()->AxisLevelCount(false) : 0; });
    AddNumber<D>(dims, "Row", [](const D &d) { return d.FRow; });
    AddNumber<D>(dims, "Col", [](const D &d) { return d.FCol; });
}

void AddMeasureClasses(TScript &s)
{
    TScriptClass *measure = s.AddClass(QStringLiteral("TMeasure"));
    const QStringList integer{QStringLiteral("Integer")};
    const QStringList variant{QStringLiteral("Variant")};
    const QStringList str{QStringLiteral("String")};
    // Reads this measure at an offset from the owner's current cell. The plain offset properties
    // pass -2 for both levels; only ColRowOffsetValueWLevel passes levels given by the script.
    auto offset = [](int col, int row, int colLevel, int rowLevel, void *self) {
        TMeasure *m = Self<TMeasure>(self);
        return m->Owner()->Slice()->OffsetValue(m->Index(), *m->Owner(), col, row, colLevel, rowLevel);
    };
    measure->AddIndexedProperty(QStringLiteral("ColOffsetValue"), integer, QStringLiteral("Variant"),
                                [offset](void *self, Index i, TScriptValue &r) {
                                    // A column offset alone; the row offset stays 0.
                                    r.SetVariant(offset(Int(i[0]), 0, -2, -2, self));
                                });
    measure->AddIndexedProperty(QStringLiteral("RowOffsetValue"), integer, QStringLiteral("Variant"),
                                [offset](void *self, Index i, TScriptValue &r) {
                                    r.SetVariant(offset(0, Int(i[0]), -2, -2, self));
                                });
    // Builds the getter for the X axis (true) or the Y axis (false). The raw Variant argument is
    // handed to the slice.
    auto sibling = [](bool x) {
        return [x](void *self, Index i, TScriptValue &r) {
            TMeasure *m = Self<TMeasure>(self);
            r.SetVariant(m->Owner()->Slice()->SiblingValue(m->Index(), *m->Owner(), x, i[0].V));
        };
    };
    measure->AddIndexedProperty(QStringLiteral("ColOffsetValueWithDimValue"), variant, QStringLiteral("Variant"),
                                sibling(true));
    measure->AddIndexedProperty(QStringLiteral("RowOffsetValueWithDimValue"), variant, QStringLiteral("Variant"),
                                sibling(false));
    measure->AddIndexedProperty(QStringLiteral("TotalValueForDims"), str, QStringLiteral("Variant"),
                                [](void *self, Index i, TScriptValue &r) {
                                    TMeasure *m = Self<TMeasure>(self);
                                    // The script passes the dimension names as one comma-separated
                                    // string, which NamesOf splits.
                                    r.SetVariant(m->Owner()->Slice()->TotalValueForDims(m->Index(), *m->Owner(),
                                                                                        NamesOf(Str(i[0]))));
                                });
    // Joining the lists gives the property two Integer parameters, column first.
    measure->AddIndexedProperty(QStringLiteral("ColRowOffsetValue"), integer + integer, QStringLiteral("Variant"),
                                [offset](void *self, Index i, TScriptValue &r) {
                                    r.SetVariant(offset(Int(i[0]), Int(i[1]), -2, -2, self));
                                });
    measure->AddIndexedProperty(QStringLiteral("ColRowOffsetValueWLevel"), integer + integer + integer + integer,
                                QStringLiteral("Variant"), [offset](void *self, Index i, TScriptValue &r) {
                                    r.SetVariant(offset(Int(i[0]), Int(i[1]), Int(i[2]), Int(i[3]), self));
                                });
    // The argument may be one dimension value or an array of them, as PathOf accepts.
    auto path = [](bool x) {
        return [x](void *self, Index a, TScriptValue &r) {
            TMeasure *m = Self<TMeasure>(self);
            r.SetVariant(m->Owner()->Slice()->PathValue(m->Index(), *m->Owner(), x, PathOf(a[0])));
        };
    };
    // Row dimension values walk the Y axis, column values the X axis.
    measure->AddMethod(QStringLiteral("function GetValueWithRowDimValues(ADimValues: Variant): Variant"), path(false));
    measure->AddMethod(QStringLiteral("function GetValueWithColDimValues(ADimValues: Variant): Variant"), path(true));
    AddRegionFieldMembers<TMeasure>(measure);
    const TScriptClass *measureCls = measure;

    TScriptClass *measures = s.AddClass(QStringLiteral("TMeasures"));
    measures->AddDefaultProperty(QStringLiteral("ItemByName"), str, QStringLiteral("TMeasure"),
                                 [measureCls](void *self, Index i, TScriptValue &r) {
                                     r = TScriptValue::Object(Self<TMeasures>(self)->ItemByName(Str(i[0])), measureCls);
                                 });
    measures->AddIndexedProperty(QStringLiteral("ItemByCaption"), str, QStringLiteral("TMeasure"),
                                 [measureCls](void *self, Index i, TScriptValue &r) {
                                     r = TScriptValue::Object(Self<TMeasures>(self)->ItemByCaption(Str(i[0])),
                                                              measureCls);
                                 });
    measures->AddIndexedProperty(QStringLiteral("Items"), integer, QStringLiteral("TMeasure"),
                                 [measureCls](void *self, Index i, TScriptValue &r) {
                                     r = TScriptValue::Object(Self<TMeasures>(self)->Items(Int(i[0])), measureCls);
                                 });
    measures->AddIndexedProperty(QStringLiteral("DetailValue"), integer + str, QStringLiteral("Variant"),
                                 [](void *self, Index i, TScriptValue &r) {
                                     TMeasures *m = Self<TMeasures>(self);
                                     const int rec = Int(i[0]);
                                     const TtvxScriptSliceAccess *slice = m->Slice();
                                     // A record index outside 0 .. RecordCount-1, or no slice
                                     // access, yields an empty Variant.
                                     if (!slice || rec < 0 || rec >= slice->RecordCount(*m))
                                         r.SetVariant(Variant());
                                     else
                                         r.SetVariant(slice->DetailValue(*m, rec, Str(i[1])));
                                 });
    using M = TMeasures;
    AddNumber<M>(measures, "RecordCount", [](const M &m) { return m.Slice() ? m.Slice()->RecordCount(m) : 0; });
    measures->AddMethod(QStringLiteral("procedure PrepareDetailInfo"), [](void *, Index, TScriptValue &) {});
    AddNumber<M>(measures, "Count", [](const M &m) { return m.Count(); });
    AddNumber<M>(measures, "XLevel", [](const M &m) { return int(m.FXLevel); });
    AddNumber<M>(measures, "YLevel", [](const M &m) { return int(m.FYLevel); });
    AddNumber<M>(measures, "CurrentMeasureIndex", [](const M &m) { return m.FCurrentMeasureIndex; });
    measures->AddProperty(QStringLiteral("CurrentMeasureName"), QStringLiteral("String"),
                          [](void *self, Index, TScriptValue &r) {
                              r.SetVariant(Variant(Self<M>(self)->CurrentMeasureName()));
                          });
    AddNumber<M>(measures, "Row", [](const M &m) { return m.FRow; });
    AddNumber<M>(measures, "Col", [](const M &m) { return m.FCol; });
}

void AddSliceFieldClasses(TScript &s)
{
    using F = TtvxScriptSliceField;
    TScriptClass *field = s.AddClass(QStringLiteral("TtvxSliceField"));
    AddNumber<F>(field, "FilterCount", [](const F &f) { return f.FilterCount(); });
    // A field counts as filtered when its filter count is not 0.
    AddBool<F>(field, "IsFiltered", [](const F &f) { return f.FilterCount() != 0; });
    AddRegionFieldMembers<F>(field);
    const TScriptClass *fieldCls = field;

    TScriptClass *fields = s.AddClass(QStringLiteral("TtvxSliceFields"));
    const QStringList str{QStringLiteral("String")};
    fields->AddDefaultProperty(QStringLiteral("ItemByName"), str, QStringLiteral("TtvxSliceField"),
                               [fieldCls](void *self, Index i, TScriptValue &r) {
                                   r = TScriptValue::Object(Self<TtvxScriptSliceFields>(self)->ItemByName(Str(i[0])),
                                                            fieldCls);
                               });
    fields->AddIndexedProperty(QStringLiteral("ItemByCaption"), str, QStringLiteral("TtvxSliceField"),
                               [fieldCls](void *self, Index i, TScriptValue &r) {
                                   r = TScriptValue::Object(
                                       Self<TtvxScriptSliceFields>(self)->ItemByCaption(Str(i[0])), fieldCls);
                               });
    fields->AddIndexedProperty(QStringLiteral("Items"), {QStringLiteral("Integer")}, QStringLiteral("TtvxSliceField"),
                               [fieldCls](void *self, Index i, TScriptValue &r) {
                                   r = TScriptValue::Object(Self<TtvxScriptSliceFields>(self)->Items(Int(i[0])),
                                                            fieldCls);
                               });
    AddNumber<TtvxScriptSliceFields>(fields, "Count", [](const TtvxScriptSliceFields &f) { return f.Count(); });
}

void AddCustomObjectClass(TScript &s)
{
    TScriptClass *obj = s.AddClass(QStringLiteral("TtvxCustomObject"));
    obj->AddProperty(
        QStringLiteral("Value"), QStringLiteral("Pointer"),
        [](void *self, Index, TScriptValue &r) {
            // The stored integer goes back out as is. The setter turns a null or empty Variant
            // into 0.
            r.SetVariant(Variant::FromInt64(qint64(Self<TtvxCustomObject>(self)->FValue)));
        },
        [](void *self, Index, const TScriptValue &v) {
            Self<TtvxCustomObject>(self)->FValue = v.V.IsNullOrEmpty() ? 0 : qintptr(v.V.AsInt64());
        });
    AddBool<TtvxCustomObject>(obj, "ValueIsNil", [](const TtvxCustomObject &o) { return o.FValue == 0; });
}

} // namespace

void AddScriptModelClasses(TScript &AScript)
{
    // Each helper registers its element class before the collection class that captures the
    // element class's pointer.
    AddDimensionClasses(AScript);
    AddMeasureClasses(AScript);
    AddSliceFieldClasses(AScript);
    AddCustomObjectClass(AScript);
}
