// The "topn" element of a layout. It follows the regions and the measures in the file, since
// its rules name an axis field and a measure.
#include "slice/tvxTopNs.h"

#include "slice/tvxSlice.h"
#include "slice/tvxSliceLayout.h"

#include "engine/tvxXml.h"

using namespace tvx_layout;

// The rule is written by name: its axis field, its measure (empty text when there is none), the
// count, whether an others row is created, and the top type as its identifier name.
void TtvxTopNProcessor::SaveToXML(TtvxXMLItem *AItem) const
{
    AItem->SetName(QStringLiteral("topnprocessor"));
    AItem->SetProp(QStringLiteral("dimension"), FAxisField->Name());
    AItem->SetProp(QStringLiteral("measure"), FMeasure ? FMeasure->Name() : QString());
    AItem->SetIntProp(QStringLiteral("topcount"), FTopCount);
    AItem->SetBoolProp(QStringLiteral("createother"), FCreateOthers);
    WriteEnum(AItem, QStringLiteral("toptype"), FTopType, TopTypeNames);
}

void TtvxTopNs::SaveToXML(TtvxXMLItem *AItem) const
{
    AItem->SetName(QStringLiteral("topn"));
    // Columns are saved before rows, and only active rules with a measure are written, one child
    // item each.
    for (const TtvxAxisContainer *axis : {FSlice->XAxisContainer(), FSlice->YAxisContainer()})
        for (int i = 0; i < axis->Fields()->Count(); ++i)
            if (const TtvxTopNProcessor *rule = axis->Fields()->GetItem(i)->TopNProcessor();
                rule->Active() && rule->Measure())
                rule->SaveToXML(AItem->Add());
}

namespace {

// The axis field of that name, among the column fields first.
TtvxAxisField *AxisFieldByName(const TtvxSlice &ASlice, const QString &AName)
{
    // A name found on both axes resolves to the column field.
    for (const TtvxAxisContainer *axis : {ASlice.XAxisContainer(), ASlice.YAxisContainer()})
        if (const int f = axis->Fields()->GetIndexByName(AName); f >= 0)
            return axis->Fields()->GetItem(f);
    return nullptr;
}

} // namespace

void TtvxTopNs::LoadFromXML(const TtvxXMLItem *AItem)
{
    const TtvxMeasuresContainer *measures = FSlice->MeasuresContainer();
    // Both the field and the measure are found by name, so a rule naming either one that is absent
    // is skipped silently; an unknown top type falls back to ttMax.
    for (int i = 0; i < AItem->Count(); ++i) {
        const TtvxXMLItem *child = AItem->Items(i);
        TtvxAxisField *field = AxisFieldByName(*FSlice, child->GetProp(QStringLiteral("dimension")));
        const int m = measures->MeasureFields()->GetIndexByName(child->GetProp(QStringLiteral("measure")));
        if (!field || m < 0)
            continue;
        SetTopN(field, measures->GetMeasure(m), child->GetBoolProp(QStringLiteral("createother")),
                child->GetIntProp(QStringLiteral("topcount")),
                ReadEnum(child, QStringLiteral("toptype"), ttMax, TopTypeNames));
    }
}
