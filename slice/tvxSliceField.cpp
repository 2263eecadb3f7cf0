/*
 * Implements the base slice field and the owning list of slice fields. The base field answers
 * value and group queries with empty defaults. Every record-based lookup goes through
 * GetUVIndexFromRec, which the base leaves abstract. The setters for caption, sizes, collapsed
 * state and show-all store the flag, then pass the change to the owning slice between StartChange
 * and ApplyChanges. The list owns its fields, finds them by name, caption or cube field, builds
 * the field-list tree, and installs the compare that SetFieldsOrder picks.
 */
#include "slice/tvxSliceField.h"

#include "slice/tvxSlice.h"
#include "slice/tvxSliceCubeField.h"

#include "engine/tvxFilters.h"

#include "platform/rtl/Exception.h"

#include <QCollator>

#include <atomic>

// --- slice field ---

namespace {
// Process-wide counter starting at 1, shared by every field; atomic so fields built on different
// threads still get distinct serials, since each constructor takes the value and increments it in
// one step.
std::atomic<quint64> gNextSliceFieldSerial{1};
} // namespace

// ASlice may be null; the popup width and show-available flag then keep their in-class defaults
// (120 and false).
TtvxSliceField::TtvxSliceField(TtvxSlice *ASlice) : FSlice(ASlice), FSerial(gNextSliceFieldSerial++)
{
    if (ASlice) {
        FPopUpWidth = qint16(ASlice->PopupWidthDefault());
        FPopupShowAvailable = ASlice->PopupShowAvailableDefault();
    }
}

TtvxSliceField::~TtvxSliceField() = default;

QString TtvxSliceField::FieldName() const
{
    // The base has no name and raises EAbstractError; Caption() falls back to FieldName when no
    // caption is stored, and IndexOfField and the name order call it on every field.
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

// The value filter lives with the cube-backed fields; a field without one excludes nothing.
int TtvxSliceField::UVFilteredValuesCount() const
{
    // The dynamic_cast gives null for fields that are not TtvxCommonSliceCubeField, so the count
    // is 0 for them and for a cube field without a filter.
    const auto *cubeField = dynamic_cast<const TtvxCommonSliceCubeField *>(this);
    const TtvxCubeFieldFilter *filter = cubeField ? cubeField->CubeFieldFilter() : nullptr;
    return filter ? filter->FilteredValuesCount() : 0;
}

int TtvxSliceField::GetUVIndexFromRec(int) const
{
    // Every record-based getter below resolves through this call, so in a class that does not
    // override it those getters raise too.
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

Variant TtvxSliceField::GetUVValueFromRec(int ARecIndex) const
{
    return GetUVValue(GetUVIndexFromRec(ARecIndex));
}

QString TtvxSliceField::GetUVCaptionFromRec(int ARecIndex) const
{
    return GetUVCaption(GetUVIndexFromRec(ARecIndex));
}

int TtvxSliceField::GetUVIndexAndVariantFromRec(int ARecIndex, Variant &AVariantValue) const
{
    // One record lookup serves both results: the index is returned and its value is written into
    // AVariantValue.
    const int uv = GetUVIndexFromRec(ARecIndex);
    AVariantValue = GetUVValue(uv);
    return uv;
}

int TtvxSliceField::GetGroupUVIndexByOrder(int, int) const
{
    // -1 means no value; the base has no groups.
    return -1;
}

QString TtvxSliceField::GetUVCaptionInGroup(int, int) const
{
    return {};
}

Variant TtvxSliceField::CurrentValue() const
{
    // Row is the record a per-record script is evaluating; -1 gives an unassigned Variant. FSlice
    // must be non-null here.
    const qint32 row = FSlice->SliceFields()->Row();
    return row == -1 ? Variant() : GetUVValueFromRec(row);
}

QString TtvxSliceField::CurrentCaption() const
{
    const qint32 row = FSlice->SliceFields()->Row();
    return row == -1 ? QString() : GetUVCaptionFromRec(row);
}

void TtvxSliceField::FillUVIndexes(int ACount, qint32 *AOut) const
{
    // AOut must hold at least ACount entries; records are visited in order, one virtual call each.
    for (int r = 0; r < ACount; ++r)
        AOut[r] = GetUVIndexFromRec(r);
}

void TtvxSliceField::SetCaption(const QString &Value)
{
    // An equal caption returns before StartChange, so no change round is opened.
    if (Value == FCaption)
        return;
    FSlice->StartChange();
    // In the page, X and Y containers, an entry whose caption still equals the field's old caption
    // follows the rename, while an entry renamed on its own keeps its caption. Example: old
    // "Region", new "Zone": an X entry "Region" becomes "Zone", a Y entry "Area" stays.
    for (TtvxFieldsContainer *c : {static_cast<TtvxFieldsContainer *>(FSlice->PageContainer()),
                                   static_cast<TtvxFieldsContainer *>(FSlice->XAxisContainer()),
                                   static_cast<TtvxFieldsContainer *>(FSlice->YAxisContainer())}) {
        const int i = c->Fields()->IndexOfSliceField(this);
        if (i >= 0 && c->Fields()->GetItem(i)->Caption() == FCaption)
            c->Fields()->GetItem(i)->SetCaption(Value);
    }
    FCaption = Value;
    // Only the display-label order depends on captions, so the list is re-sorted only under that
    // order.
    if (FSlice->FieldsOrder() == tvfloByFieldDisplayLabel)
        FSlice->SliceFields()->ReIndex();
    // The empty change set still closes the StartChange above.
    FSlice->ApplyChanges({});
}

void TtvxSliceField::SetSize(qint16 &AStored, qint16 Value, int ADefault, TtvxChangeInSlice AKind)
{
    // A value equal to the slice default is stored as 0, meaning "the default". Example: default
    // row height 18; SetHeight(18) stores 0, and if FHeight is already 0 nothing happens.
    if (Value == ADefault)
        Value = 0;
    if (Value == AStored)
        return;
    AStored = Value;
    FSlice->StartChange();
    // AKind tells the slice what to lay out again: heights send chs_XHeight, widths chs_YWidth.
    FSlice->ApplyChanges({AKind});
}

void TtvxSliceField::SetHeight(qint16 Value) { SetSize(FHeight, Value, FSlice->DefaultRowHeight(), chs_XHeight); }
void TtvxSliceField::SetHeightSubGroup(qint16 Value)
{
    SetSize(FHeightSubGroup, Value, FSlice->DefaultRowHeight(), chs_XHeight);
}
void TtvxSliceField::SetWidth(qint16 Value) { SetSize(FWidth, Value, FSlice->DefaultColWidth(), chs_YWidth); }
void TtvxSliceField::SetWidthSubGroup(qint16 Value)
{
    SetSize(FWidthSubGroup, Value, FSlice->DefaultColWidth(), chs_YWidth);
}

void TtvxSliceField::SetCollapsed(bool Value)
{
    if (Value == FCollapsed)
        return;
    // The flag is kept even for a page field or a field in no region; only axis fields change the
    // axis.
    FCollapsed = Value;
    TtvxRegionOfField region;
    const int i = FSlice->FindSliceFieldInRegions(this, region);
    if (i < 0 || region == rf_Page)
        return;
    // Any region other than the page and the X caption area is taken as the Y axis.
    TtvxAxisContainer *ax = region == rf_CapXAx ? FSlice->XAxisContainer() : FSlice->YAxisContainer();
    const qint16 level = ax->GetLevelOfRegionField(i);
    // Expanded is the inverse of collapsed; a negative level means the field has no level on that
    // axis.
    if (level >= 0)
        ax->SetExpandedLevel(level, !Value);
}

void TtvxSliceField::SetCollapsedSubGroup(bool Value)
{
    if (Value == FCollapsedSubGroup)
        return;
    FCollapsedSubGroup = Value;
    TtvxRegionOfField region;
    const int i = FSlice->FindSliceFieldInRegions(this, region);
    if (i < 0 || region == rf_Page)
        return;
    TtvxAxisContainer *ax = region == rf_CapXAx ? FSlice->XAxisContainer() : FSlice->YAxisContainer();
    // The sub-group level is acted on only when the field's absolute level in the axis source tree
    // has a level below it, is a group level, and shows its members sub-level; then the level
    // after the field's own region level is expanded or collapsed.
    const qint16 tl = ax->GetLevelOfRegionFieldAbs(i);
    if (tl >= 0 && tl + 1 < ax->AxisSourceTree()->LevelCount() &&
        ax->AxisSourceTree()->Level(tl).FLevelType == tvATLT_HasGroup && ax->AxisSourceTree()->Level(tl).FGSubLevelVisible)
        ax->SetExpandedLevel(ax->GetLevelOfRegionField(i) + 1, !Value);
}

void TtvxSliceField::SetShowAllValues(bool Value)
{
    if (Value == FShowAllValues)
        return;
    FShowAllValues = Value;
    TtvxRegionOfField region;
    // Page fields and fields in no region do not shape an axis, so the flag is stored without a
    // change round.
    if (FSlice->FindSliceFieldInRegions(this, region) < 0 || region == rf_Page)
        return;
    FSlice->StartChange();
    FSlice->ApplyChanges({region == rf_CapXAx ? chs_CapXAxis : chs_CapYAxis});
}

std::unique_ptr<TtvxTree> TtvxSliceField::BuildUVTree(bool ShowAvailable) const
{
    auto tree = std::make_unique<TtvxTree>();
    // Each node carries an int in its Data pointer and a Tag giving its kind: 512 a group (Data is
    // the group index), 768 a value within that group (Data is its position there), 1024 an
    // ungrouped value, 256 a value when there are no groups (Data is the value index).
    auto add = [&](PtvxTreeNode parent, int data, int tag) {
        PtvxTreeNode n = tree->AddChild(parent);
        n->Data = reinterpret_cast<void *>(quintptr(data));
        n->Tag = tag;
        return n;
    };
    // With groups, ShowAvailable is not consulted and every group member is listed.
    if (HasGroups()) {
        for (int i = 0; i < GroupCount(); ++i) {
            PtvxTreeNode g = add(nullptr, i, 512);
            for (int j = 0; j < GetGroupUVCount(i); ++j)
                add(g, j, 768);
        }
        for (int k = 0; k < NonGroupUVCount(); ++k)
            add(nullptr, k, 1024);
    } else {
        for (int i = 0; i < UVCount(); ++i) {
            // Without groups, values appear in display order. Example: if order 0 maps to index 3
            // and value 3 is unavailable, ShowAvailable leaves it out.
            const int v = GetUVIndexByOrder(i);
            if (!ShowAvailable || GetUVAvailable(v))
                add(nullptr, v, 256);
        }
    }
    return tree;
}

// --- slice field list ---

TtvxSliceFields::TtvxSliceFields(TtvxSlice *ASlice) : TtvxOwnedOrderList(true), FSlice(ASlice)
{
    // A new list compares base indexes, so fields keep the order they were added in.
    SetFieldsOrder(tvfloByDataSet);
}

int TtvxSliceFields::AddField(std::unique_ptr<TtvxSliceField> AField)
{
    return Add(std::move(AField));
}

int TtvxSliceFields::IndexOfField(const QString &s) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->FieldName() == s)
            return i;
    return -1;
}

int TtvxSliceFields::IndexOfCubeField(const TObject *ACubeField) const
{
    // The non-null check keeps a null ACubeField from matching a field that has no cube field.
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->CubeField() && GetItem(i)->CubeField() == ACubeField)
            return i;
    return -1;
}

void TtvxSliceFields::DeleteCubeField(const TObject *ACubeField)
{
    // A missing cube field gives -1, which Delete receives as it stands.
    Delete(IndexOfCubeField(ACubeField));
}

TtvxSliceField *TtvxSliceFields::GetItemByName(const QString &AName) const
{
    const int i = IndexOfField(AName);
    return i < 0 ? nullptr : GetItem(i);
}

TtvxSliceField *TtvxSliceFields::GetItemByCaption(const QString &ACaption) const
{
    // Case-insensitive, locale-aware compare; the first match in base order wins.
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    for (int i = 0; i < Count(); ++i)
        if (c.compare(GetItem(i)->Caption(), ACaption) == 0)
            return GetItem(i);
    return nullptr;
}

TtvxSliceField *TtvxSliceFields::GetItemByCubeField(const TObject *ACubeField) const
{
    if (!ACubeField)
        return nullptr;
    const int i = IndexOfCubeField(ACubeField);
    return i < 0 ? nullptr : GetItem(i);
}

std::unique_ptr<TtvxTree> TtvxSliceFields::BuildTree() const
{
    auto tree = std::make_unique<TtvxTree>();
    // Fields go in base index order; a field with a master is placed under the node of the slice
    // field standing on that master, and becomes a root when it has no master or the master has no
    // slice field.
    for (int i = 0; i < Count(); ++i) {
        TtvxSliceField *f = GetItem(i);
        PtvxTreeNode parent = nullptr;
        if (TObject *master = f->MasterCubeField())
            if (TtvxSliceField *mf = GetItemByCubeField(master))
                parent = tree->FindByData(mf);
        tree->AddChild(parent)->Data = f;
    }
    return tree;
}

void TtvxSliceFields::SetFieldsOrder(TtvxFieldsOrder AOrder, std::function<int(const QString &, const QString &)> ACustom)
{
    // Every compare below is reduced to -1, 0 or 1.
    auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    switch (AOrder) {
    case tvfloByFieldName:
    case tvfloByFieldDisplayLabel: {
        const bool byName = AOrder == tvfloByFieldName;
        // The compare receives base indexes and reads the fields through GetItem; a collator is
        // built for each comparison.
        SetCompare([this, byName, sign](int a, int b) {
            QCollator c;
            c.setCaseSensitivity(Qt::CaseInsensitive);
            const TtvxSliceField *fa = GetItem(a);
            const TtvxSliceField *fb = GetItem(b);
            return sign(byName ? c.compare(fa->FieldName(), fb->FieldName()) : c.compare(fa->Caption(), fb->Caption()));
        });
        break;
    }
    case tvfloCustom:
        // tvfloCustom without a callback falls through to the dataset order.
        if (ACustom) {
            SetCompare([this, ACustom, sign](int a, int b) {
                return sign(ACustom(GetItem(a)->FieldName(), GetItem(b)->FieldName()));
            });
            break;
        }
        [[fallthrough]];
    case tvfloByDataSet:
        // Dataset order: base index order, that is, the order of adding.
        SetCompare([](int a, int b) { return a < b ? -1 : a > b ? 1 : 0; });
        break;
    }
}
