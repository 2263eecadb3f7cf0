/*
 * Fields placed in a slice's regions, and the list that owns them. Each setter that changes how a
 * field shows first returns when the value is unchanged, then calls the slice's StartChange,
 * writes the member, and calls ApplyChanges with the change kind that RegionChangeKinds gives for
 * the field's region. The write must stay between those two calls so the slice sees one change. A
 * field reaches its slice through its owner list's container. An axis field passes group and
 * format queries to its slice field and gives neutral answers when it has none.
 */
#include "slice/tvxRegionFields.h"

#include "slice/tvxSlice.h"

// --- field of a region ---

// A field without a name is known by its caption, as a layout reads such a field back (an empty
// "name" takes the "caption"): scripts, top-N rules and the layout then name it alike, whether
// the slice was laid out by hand or opened from its layout.
TtvxCommonFieldOfRegion::TtvxCommonFieldOfRegion(TtvxCommonFieldsOfRegion *AOwner, const QString &AName,
                                                 const QString &ACaption)
    : FOwner(AOwner), FCaption(ACaption), FName(AName.isEmpty() ? ACaption : AName)
{
}

TtvxCommonFieldOfRegion::~TtvxCommonFieldOfRegion() = default;

// Unlike Region and Index, this does not check FOwner, so every caller needs the field to sit in a
// list whose container has a slice.
TtvxSlice *TtvxCommonFieldOfRegion::Slice() const
{
    return FOwner->Container()->Slice();
}

TtvxRegionOfField TtvxCommonFieldOfRegion::Region() const
{
    // A field that is in no list has no region.
    return FOwner ? FOwner->Container()->Region() : rf_None;
}

int TtvxCommonFieldOfRegion::Index() const
{
    // -1 when the field is in no list; otherwise the list's qint16 position, widened.
    return FOwner ? FOwner->GetIndexOf(this) : -1;
}

qint16 TtvxCommonFieldOfRegion::CaptionWidth() const
{
    // A stored 0 follows the slice's current default. With a default of 80 and nothing stored, the
    // width is 80.
    return FCaptionWidth ? FCaptionWidth : qint16(Slice()->DefaultColWidth());
}

void TtvxCommonFieldOfRegion::SetName(const QString &Value)
{
    // Caption() falls back to FName when the caption is empty, so an empty name with an empty
    // caption leaves the name as it was. This setter sends no change to the slice.
    FName = Value.isEmpty() ? Caption() : Value;
}

void TtvxCommonFieldOfRegion::SetCaption(const QString &Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    // The name fills in only while it is empty, so a named field keeps its name when its caption
    // changes.
    if (FName.isEmpty())
        FName = Value;
    RegionChanged();
}

void TtvxCommonFieldOfRegion::SetCaptionWidth(qint16 Value)
{
    // A width equal to the default is stored as 0, so the field follows later changes of the
    // default. With a default of 80, SetCaptionWidth(80) stores 0.
    if (Value == Slice()->DefaultColWidth())
        Value = 0;
    if (Value == FCaptionWidth)
        return;
    Slice()->StartChange();
    FCaptionWidth = Value;
    Slice()->ApplyChanges({RegionChangeKinds(Region()).Width});
}

void TtvxCommonFieldOfRegion::SetAlignment(TAlignment Value)
{
    if (Value == FAlignment)
        return;
    Slice()->StartChange();
    FAlignment = Value;
    // An alignment change is reported with the region's Width kind, the same as a caption width
    // change.
    Slice()->ApplyChanges({RegionChangeKinds(Region()).Width});
}

void TtvxCommonFieldOfRegion::RegionChanged()
{
    Slice()->StartChange();
    // Used by SetCaption and Changed; the region only needs a repaint.
    Slice()->ApplyChanges({RegionChangeKinds(Region()).Repaint});
}

void TtvxCommonFieldOfRegion::RegionStructureChanged()
{
    Slice()->StartChange();
    Slice()->ApplyChanges({RegionChangeKinds(Region()).Structure});
}

// BeginUpdate and EndUpdate must be called in pairs. EndUpdate applies an empty set of kinds,
// closing the change that BeginUpdate opened.
void TtvxCommonFieldOfRegion::BeginUpdate() { Slice()->StartChange(); }
void TtvxCommonFieldOfRegion::EndUpdate() { Slice()->ApplyChanges({}); }

// --- axis field ---

TtvxAxisField::TtvxAxisField(TtvxCommonFieldsOfRegion *AOwner, TtvxSliceField *ASliceField, const QString &AName,
                             const QString &ACaption)
    : TtvxCommonFieldOfRegion(AOwner, AName, ACaption), FSliceField(ASliceField)
{
    // The constructor calls Slice(), so AOwner must already be a list with a container. The axis
    // defaults from the slice's settings replace the member initializers.
    TtvxSlice *slice = Slice();
    FTopNProcessor = std::make_unique<TtvxTopNProcessor>(this, slice->TopNs());
    const TtvxAxisFieldDefaultSettings *d = slice->Settings()->AxisFieldSettings();
    FSortDirection = d->SortDirection();
    FTotalPosition = d->TotalPosition();
}

TtvxAxisField::~TtvxAxisField() = default;

void TtvxAxisField::ApplyKind(TtvxChangesInSlice AKinds)
{
    Slice()->ApplyChanges(AKinds);
}

void TtvxAxisField::SetSortDirection(TtvxSortDirection Value)
{
    if (Value == FSortDirection)
        return;
    Slice()->StartChange();
    FSortDirection = Value;
    ApplyKind({RegionChangeKinds(Region()).SortDirection});
}

void TtvxAxisField::SetTotalPosition(TtvxTotalPosition Value)
{
    if (Value == FTotalPosition)
        return;
    Slice()->StartChange();
    FTotalPosition = Value;
    ApplyKind({RegionChangeKinds(Region()).TotalPosition});
}

void TtvxAxisField::SetUseTotalPositionFromMeasure(bool Value)
{
    if (Value == FUseTotalPositionFromMeasure)
        return;
    Slice()->StartChange();
    FUseTotalPositionFromMeasure = Value;
    ApplyKind({RegionChangeKinds(Region()).TotalPosition});
}

// With no slice field, the group queries answer no groups, a count of 0 and an empty caption.
bool TtvxAxisField::HasGroups() const { return FSliceField && FSliceField->HasGroups(); }
int TtvxAxisField::GroupCount() const { return FSliceField ? FSliceField->GroupCount() : 0; }
QString TtvxAxisField::GetGroupCaption(int AGroupIndex) const
{
    return FSliceField ? FSliceField->GetGroupCaption(AGroupIndex) : QString();
}
bool TtvxAxisField::CanGroup() const { return FSliceField && FSliceField->CanGroup(); }
TtvxFormat *TtvxAxisField::DisplayFormat() const { return FSliceField ? FSliceField->DisplayFormat() : nullptr; }
void TtvxAxisField::SetDisplayFormat(const TtvxFormat *Value)
{
    if (FSliceField)
        FSliceField->SetDisplayFormat(Value);
}

void TtvxAxisField::SetAdditionalTotalFunctions(TtvxSetAgrFunc Value)
{
    if (Value == FAdditionalTotalFunctions)
        return;
    Slice()->StartChange();
    FAdditionalTotalFunctions = Value;
    // The count is kept beside the set so CountAdditionalTotalFunctions needs no recount.
    FCountAdditionalTotalFunctions = qint16(Value.Count());
    // Reports chs_CapMeasures together with the region's AdditionalTotals kind.
    ApplyKind({chs_CapMeasures, RegionChangeKinds(Region()).AdditionalTotals});
}

TtvxAgrFunc TtvxAxisField::GetAdditionalTotalFunction(qint16 AAdditionalTotalIndex) const
{
    // Walks the ordinals from af_None to af_FormulaDetail. Because of the &&, rank grows only on
    // members of the set. For a set holding A and B, with A before B, index 0 gives A, 1 gives B,
    // and 2 or any negative index gives af_None.
    int rank = 0;
    for (int f = af_None; f <= af_FormulaDetail; ++f)
        if (FAdditionalTotalFunctions.Contains(TtvxAgrFunc(f)) && rank++ == AAdditionalTotalIndex)
            return TtvxAgrFunc(f);
    return af_None;
}

void TtvxAxisField::SetAdditionalTotalScriptFunction(const QString &Value)
{
    if (Value == FAdditionalTotalScriptFunction)
        return;
    Slice()->StartChange();
    FAdditionalTotalScriptFunction = Value;
    ApplyKind({chs_CapMeasures, RegionChangeKinds(Region()).AdditionalTotals});
}

// --- field lists ---

TtvxCommonFieldsOfRegion::~TtvxCommonFieldsOfRegion()
{
    // The list owns its fields, so clearing it frees every one of them.
    Clear();
}

qint16 TtvxCommonFieldsOfRegion::GetIndexOf(const TtvxCommonFieldOfRegion *AField) const
{
    // The position from the owned list is narrowed to qint16.
    return qint16(FFields.IndexOf(AField));
}

qint16 TtvxCommonFieldsOfRegion::GetIndexByName(const QString &AFieldName) const
{
    // Names are compared exactly, case included; the first match wins.
    for (int i = 0; i < Count(); ++i)
        if (FFields[i]->Name() == AFieldName)
            return qint16(i);
    return -1;
}

qint16 TtvxCommonFieldsOfRegion::IndexOfSliceField(const TtvxSliceField *ASliceField) const
{
    for (int i = 0; i < Count(); ++i)
        if (auto *f = dynamic_cast<TtvxAxisField *>(FFields[i]); f && f->SliceField() == ASliceField)
            return qint16(i);
    return -1;
}

int TtvxCommonFieldsOfRegion::Append(TtvxCommonFieldOfRegion *AField)
{
    // The list takes ownership, and the owner is set so that Slice, Region and Index work for the
    // field.
    const int i = FFields.Add(std::unique_ptr<TtvxCommonFieldOfRegion>(AField));
    AField->SetOwner(this);
    return i;
}

void TtvxCommonFieldsOfRegion::InsertAt(int Index, TtvxCommonFieldOfRegion *AField)
{
    FFields.Insert(Index, std::unique_ptr<TtvxCommonFieldOfRegion>(AField));
    AField->SetOwner(this);
}

void TtvxCommonFieldsOfRegion::DeleteAt(int Index)
{
    // Deleting frees the field.
    FFields.Delete(Index);
}

TtvxCommonFieldOfRegion *TtvxCommonFieldsOfRegion::Extract(int Index)
{
    // The field keeps its FOwner until Append or InsertAt gives it a new one.
    return FFields.Extract(Index).release();
}

void TtvxCommonFieldsOfRegion::Move(int CurIndex, int NewIndex)
{
    // Reorders only; the slice is not told of the change.
    FFields.Move(CurIndex, NewIndex);
}
