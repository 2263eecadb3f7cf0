#include "slice/tvxMeasuresContainer.h"

#include "slice/tvxSlice.h"

#include "engine/tvxRes.h"

// --- measure field ---

TtvxMeasureField::TtvxMeasureField(TtvxCommonFieldsOfRegion *AOwner, TtvxSliceField *ASliceField,
                                   const QString &AName, const QString &ACaption, TtvxAgrFunc AAgrFunc)
    : TtvxCommonFieldOfRegion(AOwner, AName, ACaption), FSliceField(ASliceField), FAgrFunc(AAgrFunc)
{
}

void TtvxMeasureField::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    Slice()->StartChange();
    FVisible = Value;
    Slice()->ApplyChanges({chs_CapMeasures});
}

// --- measures container ---

TtvxMeasuresContainer::TtvxMeasuresContainer(TtvxSlice *ASlice)
    : TtvxSliceContainer(ASlice, rf_CapFacts), FMeasureFields(std::make_unique<TtvxCommonFieldsOfRegion>(this)),
      FCaption(GetResources()->Get(QStringLiteral("sMeasures")))
{
}

TtvxMeasuresContainer::~TtvxMeasuresContainer() = default;

int TtvxMeasuresContainer::VisibleCount() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += GetMeasure(i)->Visible() ? 1 : 0;
    return n;
}

int TtvxMeasuresContainer::GetVisibleIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count() || !GetMeasure(AIndex)->Visible())
        return -1;
    int n = 0;
    for (int i = 0; i < AIndex; ++i)
        n += GetMeasure(i)->Visible() ? 1 : 0;
    return n;
}

TtvxMeasureField *TtvxMeasuresContainer::GetVisibleMeasures(int AVisibleIndex) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetMeasure(i)->Visible() && AVisibleIndex-- == 0)
            return GetMeasure(i);
    return nullptr;
}

int TtvxMeasuresContainer::AddMeasure(TtvxSliceField *ASliceField, const QString &AName, TtvxAgrFunc AAgrFunc,
                                      const QString &ACaption)
{
    FSlice->StartChange();
    const int i = FMeasureFields->Append(new TtvxMeasureField(
        FMeasureFields.get(), ASliceField, AName, ACaption.isEmpty() && ASliceField ? ASliceField->Caption() : ACaption,
        AAgrFunc));
    TtvxChangesInSlice s{chs_CapMeasures};
    if (InAxis())
        s += RegionChangeKinds(FContainer->Region()).Structure;
    FSlice->ApplyChanges(s);
    return i;
}

void TtvxMeasuresContainer::DeleteMeasure(int AIndex)
{
    FMeasureFields->GetItem(AIndex); // raises for a bad index before the change opens
    FSlice->StartChange();
    FMeasureFields->DeleteAt(AIndex);
    TtvxChangesInSlice s{chs_CapMeasures};
    if (InAxis())
        s += RegionChangeKinds(FContainer->Region()).Structure;
    FSlice->ApplyChanges(s);
}

void TtvxMeasuresContainer::MoveToContainer(TtvxFieldsContainer *AContainer)
{
    if (AContainer == FContainer)
        return;
    FSlice->StartChange();
    TtvxChangesInSlice s{chs_CapMeasures, chs_MeasuresFieldPosition};
    if (FContainer)
        s += RegionChangeKinds(FContainer->Region()).Structure;
    FContainer = AContainer;
    if (FContainer)
        s += RegionChangeKinds(FContainer->Region()).Structure;
    FSlice->ApplyChanges(s);
}

void TtvxMeasuresContainer::SetPosition(qint16 Value)
{
    if (Value == FPosition)
        return;
    FSlice->StartChange();
    FPosition = Value;
    TtvxChangesInSlice s{chs_MeasuresFieldPosition};
    if (FContainer)
        s += RegionChangeKinds(FContainer->Region()).Structure;
    FSlice->ApplyChanges(s);
}

void TtvxMeasuresContainer::ClearCells()
{
    FIsCleared = true;
    FSaveCountMeasures = 0;
}

void TtvxMeasuresContainer::BuildCells()
{
    FIsCleared = false;
    FSaveCountMeasures = Count();
}

bool TtvxMeasuresContainer::GetCell(int, int, int, int, int, Variant &AValue) const
{
    AValue.Clear();
    return false;
}
