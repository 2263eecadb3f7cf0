#include "slice/tvxSliceCubeField.h"

#include "slice/tvxSlice.h"

#include "engine/tvxCube.h"
#include "engine/tvxCubeField.h"
#include "engine/tvxFilters.h"
#include "engine/tvxSplitPaths.h"
#include "engine/tvxUniqueValue.h"

// --- cube-backed slice field ---

TtvxCommonSliceCubeField::TtvxCommonSliceCubeField(TtvxSlice *ASlice, TtvxCommonField *ACubeField)
    : TtvxSliceField(ASlice), FCubeField(ACubeField), FCubeFieldFilter(nullptr)
{
    FCaption = ACubeField->CubeFieldDisplayLabel();
    if (TtvxFilterManager *fm = ASlice->FilterManager(); fm && fm->FilterCount() > 0)
        FCubeFieldFilter = fm->UVFilter()->GetCubeFieldFilter(ACubeField);
}

QString TtvxCommonSliceCubeField::FieldName() const { return FCubeField->CubeFieldName(); }
int TtvxCommonSliceCubeField::UVCount() const { return FCubeField->UVCount(); }
QString TtvxCommonSliceCubeField::GetUVCaption(int AUVIndex) const { return FCubeField->GetCaptionValueAtIndex(AUVIndex); }
Variant TtvxCommonSliceCubeField::GetUVValue(int AUVIndex) const { return FCubeField->GetValueAsVariantAtIndex(AUVIndex); }
bool TtvxCommonSliceCubeField::CanGroup() const { return FCubeField->CanGroup(); }
bool TtvxCommonSliceCubeField::HasGroups() const { return FCubeField->HasGroups(); }
int TtvxCommonSliceCubeField::GroupCount() const { return FCubeField->GroupCount(); }
QString TtvxCommonSliceCubeField::GetGroupCaption(int AGroupIndex) const { return FCubeField->GetGroupCaption(AGroupIndex); }
int TtvxCommonSliceCubeField::GetGroupUVCount(int AGroupIndex) const { return FCubeField->GetGroupUVCount(AGroupIndex); }
int TtvxCommonSliceCubeField::GetGroupUVIndexByOrder(int AGroupIndex, int AOrder) const
{
    return FCubeField->GetGroupUVIndexByOrder(AGroupIndex, AOrder);
}
int TtvxCommonSliceCubeField::NonGroupUVCount() const { return FCubeField->NonGroupUVCount(); }
int TtvxCommonSliceCubeField::GetNonGroupUVIndexByOrder(int AOrder) const
{
    return FCubeField->GetNonGroupUVIndexByOrder(AOrder);
}

int TtvxCommonSliceCubeField::GetGroupIndexOfUV(int AUVIndex) const
{
    if (!HasGroups())
        return -1;
    if (auto *part = dynamic_cast<TtvxCommonStdPathField *>(FCubeField))
        return part->StdPathUniqueValues() ? part->StdPathUniqueValues()->GetGroupIndexOfUV(AUVIndex) : -1;
    if (auto *uv = dynamic_cast<TtvxCommonUVField *>(FCubeField))
        return uv->UniqueValues() ? uv->UniqueValues()->GetGroupIndexOfUV(AUVIndex) : -1;
    return -1;
}

bool TtvxCommonSliceCubeField::GetUVFilterOf(int AUVIndex) const
{
    return FCubeFieldFilter ? FCubeFieldFilter->GetFilter(AUVIndex) : true;
}

void TtvxCommonSliceCubeField::SetUVFilterOf(int AUVIndex, bool Value)
{
    if (FCubeFieldFilter)
        FCubeFieldFilter->SetFilter(AUVIndex, Value);
}

bool TtvxCommonSliceCubeField::GetUVAvailable(int AUVIndex) const
{
    return FCubeFieldFilter ? FCubeFieldFilter->GetAvailable(AUVIndex) : true;
}

int TtvxCommonSliceCubeField::GetUVIndexFromRec(int ARecIndex) const
{
    return FCubeField->Cube()->SourceHolder()->GetUniqueValueIndex(ARecIndex, FCubeField);
}

void TtvxCommonSliceCubeField::FillUVIndexes(int ACount, qint32 *AOut) const
{
    const TtvxSourceHolder *h = FCubeField->Cube()->SourceHolder();
    for (int r = 0; r < ACount; ++r)
        AOut[r] = h->GetUniqueValueIndex(r, FCubeField);
}

TObject *TtvxCommonSliceCubeField::CubeField() const { return FCubeField; }
TObject *TtvxCommonSliceCubeField::MasterCubeField() const { return FCubeField->MasterField(); }

TtvxSliceField *CreateSliceCubeField(TtvxSlice *ASlice, TtvxCommonField *ACubeField)
{
    if (dynamic_cast<TtvxCommonDatePathField *>(ACubeField))
        return new TtvxSliceDateSplitCubeField(ASlice, ACubeField);
    if (dynamic_cast<TtvxCommonTimePathField *>(ACubeField))
        return new TtvxSliceTimeSplitCubeField(ASlice, ACubeField);
    if (dynamic_cast<TtvxAttributeField *>(ACubeField))
        return new TtvxSliceAttributeCubeField(ASlice, ACubeField);
    return new TtvxCommonUVSliceCubeField(ASlice, ACubeField);
}

int AddCubeField(TtvxSliceFields *AFields, TtvxCommonField *ACubeField)
{
    const int before = AFields->Count();
    AFields->AddField(CreateSliceCubeField(AFields->Slice(), ACubeField));
    if (TtvxAttributeFields *derived = ACubeField->Fields())
        for (int i = 0; i < derived->Count(); ++i)
            AddCubeField(AFields, derived->Items(i));
    return before;
}

// --- the cube through its filter manager ---

bool TtvxSliceCubeSource::Active() const
{
    return FSlice->Cube() && FSlice->Cube()->Active();
}

int TtvxSliceCubeSource::RecordCount() const
{
    return Active() ? FSlice->Cube()->SourceHolder()->RecordsCount() : 0;
}

int TtvxSliceCubeSource::GoodRecordCount() const
{
    const TtvxFilterManager *fm = FSlice->FilterManager();
    return fm && fm->Opened() ? fm->GoodRecCount() : RecordCount();
}

int TtvxSliceCubeSource::GetGoodIndex(int ARecIndex) const
{
    const TtvxFilterManager *fm = FSlice->FilterManager();
    return fm && fm->Opened() ? fm->GetGoodIndex(ARecIndex) : ARecIndex;
}

int TtvxSliceCubeSource::GetAbsoluteIndex(int AGoodIndex) const
{
    const TtvxFilterManager *fm = FSlice->FilterManager();
    return fm && fm->Opened() ? fm->GetAbsIndex(AGoodIndex) : AGoodIndex;
}

void TtvxSliceCubeSource::AddSliceFields(TtvxSlice *ASlice, TtvxSliceFields *AFields)
{
    Q_UNUSED(ASlice);
    TtvxCube *cube = FSlice->Cube();
    if (!cube)
        return;
    for (int i = 0; i < cube->Fields()->Count(); ++i)
        AddCubeField(AFields, cube->Fields()->Items(i));
}
