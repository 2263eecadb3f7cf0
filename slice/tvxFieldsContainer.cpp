/*
 * Moves fields and the measures pseudo-field within the page and axis containers of a slice, and
 * between them. Changes are bracketed by StartChange and ApplyChanges on the owning slice, and the
 * change kinds tell which regions must be rebuilt. The measures container stores its position as
 * an index among this container's fields. Each insert, move or delete here shifts that position so
 * the measures keep their place among their neighbours. Drop levels count the measures as one
 * level, and LevelToFieldIndex turns such a level back into a field index.
 */
#include "slice/tvxFieldsContainer.h"

#include "slice/tvxSlice.h"

#include "engine/tvxList.h"

// --- region container ---

void TtvxSliceContainer::SetAlignment(TAlignment Value)
{
    if (Value == FAlignment)
        return;
    FSlice->StartChange();
    FAlignment = Value;
    FSlice->ApplyChanges({RegionChangeKinds(CaptionRegion()).Width});
}

// --- fields container ---

TtvxFieldsContainer::TtvxFieldsContainer(TtvxSlice *ASlice, TtvxRegionOfField ARegion)
    : TtvxSliceContainer(ASlice, ARegion), FFields(std::make_unique<TtvxAxisFields>(this))
{
}

TtvxFieldsContainer::~TtvxFieldsContainer() = default;

bool TtvxFieldsContainer::HoldsMeasures() const
{
    return FSlice->MeasuresContainer() && FSlice->MeasuresContainer()->Container() == this;
}

qint16 TtvxFieldsContainer::MeasuresPosition() const
{
    if (!HoldsMeasures())
        return -1;
    const qint16 p = FSlice->MeasuresContainer()->Position();
    // Clamps the stored position to the field count. With 3 fields, a stored -1 or 5 gives 3, and
    // a stored 1 stays 1.
    return p == -1 || p > FFields->Count() ? FFields->Count() : p;
}

qint16 TtvxFieldsContainer::LevelToFieldIndex(qint16 ALevel, bool &AFieldBeforeMeasures) const
{
    AFieldBeforeMeasures = true;
    if (!HoldsMeasures())
        return ALevel;
    // A stored position of -1 (only a layout file gives one) stands behind the last field.
    const qint16 p = MeasuresPosition();
    // A level past the measures counts the measures as one level. With the measures at 1, level 2
    // gives field index 1, after the measures, and level 1 gives index 1, before them.
    if (ALevel > p) {
        AFieldBeforeMeasures = false;
        return qint16(ALevel - 1);
    }
    return ALevel;
}

void TtvxFieldsContainer::InsertFieldAtPos(TtvxSliceField *ASliceField, qint16 ALevel, const QString &AName,
                                           const QString &ACaption)
{
    if (!ASliceField)
        return;
    bool before = true;
    qint16 b = LevelToFieldIndex(ALevel, before);
    const int own = FFields->IndexOfSliceField(ASliceField);
    // Taking the field out of its own slot shifts the later slots down by one. A field at 0
    // dropped at index 3 therefore lands at 2.
    if (own >= 0 && own < b)
        --b;
    InsertField(ASliceField, b, AName, ACaption, before);
}

int TtvxFieldsContainer::InsertMeasuresFieldAtPos(qint16 ALevel)
{
    bool before = true;
    return InsertMeasuresField(LevelToFieldIndex(ALevel, before));
}

void TtvxFieldsContainer::InsertField(TtvxSliceField *ASliceField, qint16 AIndex, const QString &AName,
                                      const QString &ACaption, bool AFieldBeforeMeasures)
{
    if (!ASliceField)
        return;
    TtvxMeasuresContainer *mc = FSlice->MeasuresContainer();
    const int own = FFields->IndexOfSliceField(ASliceField);
    // Checked before anything changes, so that a bad index leaves the layout and the change count as they were.
    const int limit = own >= 0 ? FFields->Count() - 1 : FFields->Count();
    if (AIndex < 0 || AIndex > limit)
        TtvxList::Error(QStringLiteral("List index out of bounds (%d)"), AIndex);

    FSlice->StartChange();
    TtvxChangesInSlice S = RegionChangeKinds(FRegion).InsertDelete;
    const bool here = HoldsMeasures();
    qint16 P = here ? mc->Position() : -1;

    if (own < 0) {
        TtvxAxisField *f = nullptr;
        // Takes the field out of the first other container that holds it. If the measures stand
        // after it there, their position drops by one.
        for (TtvxFieldsContainer *c : {static_cast<TtvxFieldsContainer *>(FSlice->PageContainer()),
                                       static_cast<TtvxFieldsContainer *>(FSlice->XAxisContainer()),
                                       static_cast<TtvxFieldsContainer *>(FSlice->YAxisContainer())}) {
            if (c == this)
                continue;
            const int i = c->Fields()->IndexOfSliceField(ASliceField);
            if (i < 0)
                continue;
            f = c->Fields()->GetItem(i);
            if (FRegion == rf_Page)
                f->TopNProcessor()->SetActive(false);
            c->Fields()->Extract(i);
            if (c->HoldsMeasures() && mc->Position() > i)
                mc->StorePosition(qint16(mc->Position() - 1));
            S += RegionChangeKinds(c->Region()).Structure;
            break;
        }
        if (!f) {
            f = new TtvxAxisField(FFields.get(), ASliceField, AName.isEmpty() ? ASliceField->FieldName() : AName,
                                  ACaption.isEmpty() ? ASliceField->Caption() : ACaption);
        } else if (f->TopNProcessor()->Active() && FSlice->TopNs() && FSlice->TopNs()->ActiveCount() > 1) {
            f->TopNProcessor()->SetActive(false);
        }
        FFields->InsertAt(AIndex, f);
        // The measures shift right when the new field lands before them, or at their index in
        // front of them. With P = 2, AIndex = 2 and in front, P becomes 3.
        if (here && P != -1 && ((P == AIndex && AFieldBeforeMeasures) || AIndex < P))
            mc->StorePosition(qint16(P + 1));
    } else if (own == AIndex) {
        // The field stays in its slot, so only the measures change sides. At the field's index
        // they go behind it; just after it they go in front.
        if (here && P == AIndex && AFieldBeforeMeasures)
            InsertMeasuresField(qint16(P + 1));
        else if (here && P == AIndex + 1 && !AFieldBeforeMeasures)
            InsertMeasuresField(qint16(P - 1));
        FSlice->ApplyChanges({});
        return;
    } else {
        FFields->Move(own, AIndex);
        // Moving right pulls the fields strictly between own and AIndex one slot left. Moving left
        // pushes the fields from AIndex to own one slot right. The measures position follows them.
        if (here && P != -1) {
            if (own < AIndex) {
                if (P == AIndex && AFieldBeforeMeasures)
                    mc->StorePosition(qint16(P + 1));
                else if (own < P && P < AIndex)
                    mc->StorePosition(qint16(P - 1));
            } else if ((P == AIndex && AFieldBeforeMeasures) || (AIndex < P && P <= own)) {
                mc->StorePosition(qint16(P + 1));
            }
        }
    }
    FSlice->ApplyChanges(S);
}

int TtvxFieldsContainer::InsertMeasuresField(qint16 AIndex)
{
    TtvxMeasuresContainer *mc = FSlice->MeasuresContainer();
    FSlice->StartChange();
    // Already at that index: the change is closed with no region changes.
    if (HoldsMeasures() && mc->Position() != -1 && mc->Position() == AIndex) {
        FSlice->ApplyChanges({});
        return AIndex;
    }
    if (!HoldsMeasures())
        mc->MoveToContainer(this);
    // A stored -1 is left as it is, and the result reports it as 0.
    if (mc->Position() != -1)
        mc->SetPosition(AIndex);
    FSlice->ApplyChanges({});
    return mc->Position() == -1 ? 0 : mc->Position();
}

void TtvxFieldsContainer::DeleteMeasuresField()
{
    // On an axis the measures are not taken out but placed in front of its fields. On the page
    // nothing happens.
    if (FRegion != rf_Page)
        InsertMeasuresField(0);
}

void TtvxFieldsContainer::RemoveSliceField(TtvxSliceField *ASliceField)
{
    const int i = FFields->IndexOfSliceField(ASliceField);
    if (i >= 0)
        DeleteField(qint16(i));
}

void TtvxFieldsContainer::DeleteField(qint16 AIndex)
{
    // An index at or past the count is ignored, while a negative one raises.
    if (AIndex >= FFields->Count())
        return;
    if (AIndex < 0)
        TtvxList::Error(QStringLiteral("List index out of bounds (%d)"), AIndex);
    FSlice->StartChange();
    const TtvxChangesInSlice S = RegionChangeKinds(FRegion).InsertDelete;
    FFields->DeleteAt(AIndex);
    TtvxMeasuresContainer *mc = FSlice->MeasuresContainer();
    // Measures after the deleted field move one slot left to stay beside the same neighbours.
    if (HoldsMeasures() && AIndex < mc->Position())
        mc->StorePosition(qint16(mc->Position() - 1));
    FSlice->ApplyChanges(S);
}

// --- page ---

// A field that is a filter already stays where it is: adding it again does nothing.
int TtvxPageContainer::AddFilterField(TtvxSliceField *ASliceField, const QString &AName, const QString &ACaption)
{
    if (const int own = FFields->IndexOfSliceField(ASliceField); own >= 0)
        return own;
    const int n = FFields->Count();
    InsertField(ASliceField, qint16(n), AName, ACaption, true);
    return n;
}

void TtvxPageContainer::InsertFilterField(TtvxSliceField *ASliceField, qint16 AIndex, const QString &AName,
                                          const QString &ACaption)
{
    InsertField(ASliceField, AIndex, AName, ACaption, true);
}

qint16 TtvxPageContainer::MeasuresLevel() const
{
    if (!HoldsMeasures())
        return -1;
    const qint16 p = FSlice->MeasuresContainer()->Position();
    // On the page a stored -1 means level 0, where MeasuresPosition reads it as the field count.
    return p == -1 ? 0 : p > FFields->Count() ? FFields->Count() : p;
}
