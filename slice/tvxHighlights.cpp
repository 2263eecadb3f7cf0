/*
 * Implements conditional-formatting rules for measure cells and the machinery around them. Each
 * rule enters a process-wide id map guarded by a mutex when it is constructed and leaves it when
 * destroyed, so FindLiveHighlight can turn a stored number back into a rule. Rules report changes
 * to their owning collection, which batches them with an update counter and fires a single
 * OnChange. Layouts save and load rules by class name through a registry that creates instances by
 * name. ApplyHighlightRules walks a collection in order for each cell, and the measure subclass
 * answers bound and percentile queries from the statistics of the cell's row or column group.
 */
#include "slice/tvxHighlights.h"

#include "slice/tvxAggregates.h"
#include "slice/tvxAxisContainer.h"
#include "slice/tvxCellStatistics.h"
#include "slice/tvxMeasureField.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSlice.h"

#include "engine/tvxRange.h"
#include "engine/tvxRes.h"
#include "engine/tvxXml.h"
#include "platform/rtl/ProcessObjects.h"

#include <QRandomGenerator>

#include <mutex>
#include <unordered_map>

TtvxHighlightApplyToEnum HighlightKindOf(const TtvxMeasureCell &ACell)
{
    // Grand total is tested first, so a cell flagged as both total and grand total counts as
    // hatGrandTotal.
    return ACell.IsGrandTotal ? hatGrandTotal : ACell.IsTotal ? hatTotals : hatCells;
}

// --- the rules alive in the process ---

namespace {

// Every rule by its number, from its construction to its destruction. Numbers are never
// reused, and each run starts them at a random point below 2^48.
struct TLiveHighlights {
    std::mutex Lock;
    std::unordered_map<quint64, TtvxCustomHighlight *> Rules;
    // Shifting a random 64-bit value right by 16 leaves a value below 2^48, and the +1 means the
    // first number is never 0. Ids then climb by one for each rule constructed.
    quint64 Next = (QRandomGenerator::system()->generate64() >> 16) + 1;

    quint64 Add(TtvxCustomHighlight *ARule)
    {
        std::lock_guard g(Lock);
        // The post-increment happens under the lock, so two threads constructing rules at once
        // each get a distinct id.
        const quint64 id = Next++;
        Rules.emplace(id, ARule);
        return id;
    }
};

} // namespace

TtvxCustomHighlight *FindLiveHighlight(quint64 AId)
{
    // When the process holds no registry, there is no rule to return.
    TLiveHighlights *live = TProcessObjects::Find<TLiveHighlights>();
    if (!live)
        return nullptr;
    // This is the same lock that Add and the destructor take, so the lookup never sees the map in
    // the middle of an insert or erase.
    std::lock_guard g(live->Lock);
    const auto it = live->Rules.find(AId);
    return it == live->Rules.end() ? nullptr : it->second;
}

// --- the rule base ---

TtvxCustomHighlight::TtvxCustomHighlight(TtvxCustomHighlights *ACollection)
    : FCollection(ACollection), FStyle(std::make_unique<TtvxCustomThemeStyle>()),
      FLiveId(TProcessObjects::Get<TLiveHighlights>().Add(this))
{
    // Edits to the style object reach StyleChanged, which by default calls DoChange. The lambda
    // captures this, and the rule owns the style through a unique_ptr.
    FStyle->OnChange = [this](TObject *) { StyleChanged(); };
}

TtvxCustomHighlight::~TtvxCustomHighlight()
{
    // At the program's end the registry may have gone before the last rules.
    if (TLiveHighlights *live = TProcessObjects::Find<TLiveHighlights>()) {
        std::lock_guard g(live->Lock);
        // Erasing by id is enough because each id maps to exactly one rule.
        live->Rules.erase(FLiveId);
    }
}

void TtvxCustomHighlight::SetStyle(const TtvxCustomThemeStyle *Value)
{
    FStyle->Assign(Value);
}

void TtvxCustomHighlight::SetApplyTo(TtvxHighlightApplyTo Value)
{
    // Setting an unchanged set raises no notification.
    if (Value == FApplyTo)
        return;
    FApplyTo = Value;
    DoChange();
}

void TtvxCustomHighlight::EndUpdate()
{
    // An unbalanced EndUpdate at zero does nothing. Closing the outermost update fires one
    // DoChange, even if nothing was changed in between.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        DoChange();
}

void TtvxCustomHighlight::DoChange()
{
    // While an update is open the change is dropped, not queued. EndUpdate sends one DoChange when
    // the count returns to zero.
    if (FUpdateCount > 0)
        return;
    // The collection is told first, then the rule's own listener.
    if (FCollection)
        FCollection->Update(this);
    if (OnChange)
        OnChange(this);
}

void TtvxCustomHighlight::AssignTo(TPersistent *Dest) const
{
    // A target of any other class falls back to the TPersistent handling.
    auto *d = dynamic_cast<TtvxCustomHighlight *>(Dest);
    if (!d) {
        TPersistent::AssignTo(Dest);
        return;
    }
    // Style and ApplyTo are copied inside an open update. The style's OnChange therefore reaches a
    // DoChange that returns early, and the target hears of the copy when the update closes.
    d->BeginUpdate();
    d->FStyle->Assign(FStyle.get());
    d->FApplyTo = FApplyTo;
    d->EndUpdate();
    d->DoChange();
}

// The base rule accepts no value, so ApplyHighlightRules skips any rule whose class does not
// override this.
bool TtvxCustomHighlight::AcceptValue(const Variant &) const
{
    return false;
}

void TtvxCustomHighlight::DrawExample(TCanvas &ACanvas, const TRect &ARect) const
{
    // A style with a gradient or a fill draws its own background. Otherwise the rectangle is
    // filled with the window colour, and the brush colour is restored afterwards.
    if (FStyle->GradientDirection() != tgdNone || FStyle->FillColor() != clNone) {
        DrawStyledBackground(ACanvas, ARect, *FStyle);
    } else {
        const TColor brush = ACanvas.Brush().Color;
        ACanvas.Brush().Color = clWindow;
        ACanvas.FillRect(ARect);
        ACanvas.Brush().Color = brush;
    }
    const QString text = GetResources()->Get(QStringLiteral("sExample"));
    const TBrushStyle brushStyle = ACanvas.Brush().Style;
    // A clear brush keeps TextOut from painting a box behind the text over the background just
    // drawn.
    ACanvas.Brush().Style = bsClear;
    ACanvas.Font().Assign(*FStyle->Font());
    // clNone means the style sets no text colour, so the colour of the assigned font is kept.
    if (FStyle->TextColor() != clNone)
        ACanvas.Font().SetColor(FStyle->TextColor());
    const TSize size = ACanvas.TextExtent(text);
    // The text is centred. For example, with ARect spanning 0..100 and text 40 wide, x = (0 + 100
    // - 40) / 2 = 30.
    ACanvas.TextOut((ARect.Left + ARect.Right - size.cx) / 2, (ARect.Top + ARect.Bottom - size.cy) / 2, text);
    ACanvas.Brush().Style = brushStyle;
}

// The base draws nothing; only rules whose CustomDrawn is true end up in the list that
// ApplyHighlightRules fills for drawing.
void TtvxCustomHighlight::DrawValue(TCanvas &, int, TRect &, const TtvxMeasureCell *, bool &, bool &) const
{
}

// The base returns the same style for every cell.
const TtvxCustomThemeStyle *TtvxCustomHighlight::GetStyleFor(const TtvxMeasureCell *) const
{
    return FStyle.get();
}

void TtvxCustomHighlight::SaveToXML(TtvxXMLItem *AItem) const
{
    // ApplyTo is stored as its bit set in an integer attribute, and the style goes to a child
    // STYLE element.
    AItem->SetIntProp(QStringLiteral("ApplyTo"), qint32(FApplyTo.Bits()));
    FStyle->SaveToXML(AItem->Add(QStringLiteral("STYLE")));
}

void TtvxCustomHighlight::LoadFromXML(TtvxXMLItem *AItem)
{
    // Loading goes through SetApplyTo, so a loaded value that differs fires a change. A missing
    // STYLE child leaves the current style as it is.
    SetApplyTo(TtvxHighlightApplyTo::FromBits(quint64(AItem->GetIntProp(QStringLiteral("ApplyTo")))));
    const int style = AItem->Find(QStringLiteral("STYLE"));
    if (style >= 0)
        FStyle->LoadFromXML(AItem->Items(style));
}

// --- the range rule ---

TtvxRangeHighlight::TtvxRangeHighlight(TtvxCustomHighlights *ACollection)
    : TtvxCustomHighlight(ACollection), FRange(std::make_unique<TtvxRange>())
{
    // Range edits notify through DoChange directly, without passing through StyleChanged.
    FRange->OnChange = [this](TObject *) { DoChange(); };
}

TtvxRangeHighlight::~TtvxRangeHighlight() = default;

QString TtvxRangeHighlight::GetCaptionForEditor()
{
    return GetResources()->Get(QStringLiteral("sRangeHighlightCaption"));
}

QString TtvxRangeHighlight::AsString() const
{
    return FRange->AsString();
}

bool TtvxRangeHighlight::AcceptValue(const Variant &AValue) const
{
    return FRange->Match(AValue);
}

void TtvxRangeHighlight::AssignTo(TPersistent *Dest) const
{
    // A target that is not a range rule receives only the base part.
    if (auto *d = dynamic_cast<TtvxRangeHighlight *>(Dest))
        d->FRange->Assign(FRange.get());
    TtvxCustomHighlight::AssignTo(Dest);
}

void TtvxRangeHighlight::SaveToXML(TtvxXMLItem *AItem) const
{
    TtvxCustomHighlight::SaveToXML(AItem);
    // The range writes into the same element as the base attributes, beside the STYLE child.
    FRange->SaveToXML(AItem);
}

void TtvxRangeHighlight::LoadFromXML(TtvxXMLItem *AItem)
{
    TtvxCustomHighlight::LoadFromXML(AItem);
    FRange->LoadFromXML(AItem);
}

// --- the class registry ---

TtvxHighlightClass ContinuousHighlightClass(); // tvxContinuousHighlight.cpp

namespace {
// The rule classes layouts may name: the built-in ones, continuous first, and
// those registered after them.
struct TtvxHighlightClassRegistry {
    TtvxHighlightClassRegistry()
    {
        // The built-in classes fill the registry when it is created, so they come first and in
        // this order: continuous, then range.
        FClasses.push_back(ContinuousHighlightClass());
        FClasses.push_back({QStringLiteral("TtvxRangeHighlight"),
                            [](TtvxCustomHighlights *c) { return std::make_unique<TtvxRangeHighlight>(c); },
                            &TtvxRangeHighlight::GetCaptionForEditor});
    }
    std::vector<TtvxHighlightClass> FClasses;
};

std::vector<TtvxHighlightClass> &Registry()
{
    // Get creates the registry on first use, so the built-ins are present before any lookup or
    // registration.
    return TProcessObjects::Get<TtvxHighlightClassRegistry>().FClasses;
}
} // namespace

void RegisterHighlightClass(const TtvxHighlightClass &AClass)
{
    auto &classes = Registry();
    // A name that is already present is ignored, so a second registration neither replaces nor
    // duplicates an existing class.
    if (std::none_of(classes.begin(), classes.end(),
                     [&](const TtvxHighlightClass &c) { return c.ClassName == AClass.ClassName; }))
        classes.push_back(AClass);
}

const std::vector<TtvxHighlightClass> &HighlightClasses()
{
    return Registry();
}

const TtvxHighlightClass *FindHighlightClass(const QString &AName)
{
    for (const TtvxHighlightClass &c : HighlightClasses())
        if (c.ClassName == AName) // exactly: the layout files spell the class names
            return &c;
    return nullptr;
}

// --- the collection ---

TtvxCustomHighlights::TtvxCustomHighlights() = default;
TtvxCustomHighlights::~TtvxCustomHighlights() = default;

TtvxCustomHighlight *TtvxCustomHighlights::Append(std::unique_ptr<TtvxCustomHighlight> AItem)
{
    // The list's Add returns the new index, which is used to read back the raw pointer while
    // ownership stays with FItems.
    TtvxCustomHighlight *item = FItems[FItems.Add(std::move(AItem))];
    // The collection itself changed, so Update receives nullptr.
    Update(nullptr);
    return item;
}

TtvxCustomHighlight *TtvxCustomHighlights::Add(const TtvxHighlightClass &AClass)
{
    return Append(AClass.Create(this));
}

void TtvxCustomHighlights::Delete(int AIndex)
{
    FItems.Delete(AIndex);
    Update(nullptr);
}

void TtvxCustomHighlights::Move(int AFrom, int ATo)
{
    FItems.Move(AFrom, ATo);
    // Moving a rule onto its own place fires nothing.
    if (AFrom != ATo)
        Update(nullptr);
}

void TtvxCustomHighlights::Clear()
{
    // Clearing an empty collection fires nothing.
    if (Count() == 0)
        return;
    FItems.Clear();
    Update(nullptr);
}

void TtvxCustomHighlights::Assign(const TPersistent *Source)
{
    const auto *source = dynamic_cast<const TtvxCustomHighlights *>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // The clear and every copy happen inside one update, so listeners see a single change at
    // EndUpdate.
    BeginUpdate();
    FItems.Clear();
    for (const auto &item : source->FItems) {
        // Copies are made by class name through the registry, so a source rule whose class is not
        // registered is dropped.
        const TtvxHighlightClass *c = FindHighlightClass(item->ClassName());
        if (!c)
            continue;
        TtvxCustomHighlight *copy = Add(*c);
        copy->Assign(item.get());
    }
    EndUpdate();
}

void TtvxCustomHighlights::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Update(nullptr);
}

void TtvxCustomHighlights::Update(TtvxCustomHighlight *)
{
    // Notifications are dropped while an update is open; EndUpdate sends the one that counts.
    if (FUpdateCount == 0 && OnChange)
        OnChange(this);
}

void TtvxCustomHighlights::SaveToXML(TtvxXMLItem *AParent) const
{
    TtvxXMLItem *list = AParent->Add(QStringLiteral("HIGHLIGHTS"));
    for (const auto &item : FItems)
        item->SaveToXML(list->Add(item->ClassName()));
}

void TtvxCustomHighlights::LoadFromXML(TtvxXMLItem *AItem)
{
    BeginUpdate();
    FItems.Clear();
    // An element with any other name (compared case-insensitively) leaves the collection empty.
    // Children whose name matches no registered class exactly are skipped.
    if (AItem->Name().compare(QLatin1String("HIGHLIGHTS"), Qt::CaseInsensitive) == 0)
        for (int i = 0; i < AItem->Count(); ++i)
            if (const TtvxHighlightClass *c = FindHighlightClass(AItem->Items(i)->Name()))
                Add(*c)->LoadFromXML(AItem->Items(i));
    EndUpdate();
}

double TtvxCustomHighlights::GetFloatValue(const TtvxMeasureCell *) const
{
    // The base collection has no cell statistics, so these queries answer 0; TtvxMeasureHighlights
    // overrides them.
    return 0;
}

double TtvxCustomHighlights::GetBound(const TtvxMeasureCell *, bool, bool) const
{
    return 0;
}

double TtvxCustomHighlights::GetPercentValue(const TtvxMeasureCell *ACell, bool AByCol, double APercent) const
{
    const double lo = GetBound(ACell, false, AByCol), hi = GetBound(ACell, true, AByCol);
    // This is linear interpolation between the group's minimum and maximum. For example, with lo
    // 10, hi 50 and APercent 25, the result is 10 + 40 * 25 / 100 = 20.
    return lo + (hi - lo) * APercent / 100;
}

double TtvxCustomHighlights::GetPercentile(const TtvxMeasureCell *, bool, double) const
{
    return 0;
}

void ApplyHighlightRules(const TtvxCustomHighlights *ARules, const TtvxMeasureCell &ACell,
                         TtvxCustomThemeStyle *AStyle, std::vector<TtvxCustomHighlight *> &ACustomDrawn)
{
    // Without a rule collection, the style and the list are left untouched.
    if (!ARules)
        return;
    for (int i = 0; i < ARules->Count(); ++i) {
        TtvxCustomHighlight *rule = ARules->Items(i);
        // The kind is checked before the value, so AcceptValue runs only for cell kinds the rule
        // covers.
        if (!rule->AppliesTo(ACell) || !rule->AcceptValue(ACell.Value))
            continue;
        if (rule->CustomDrawn())
            ACustomDrawn.push_back(rule);
        else
            AStyle->MergeWith(rule->GetStyleFor(&ACell));
    }
}

// --- a measure's rules: the statistics of its cells ---

double TtvxMeasureHighlights::GetFloatValue(const TtvxMeasureCell *ACell) const
{
    // A null cell reads as 0.
    return ACell ? CellValueToFloat(ACell->Value) : 0;
}

// A row group varies the columns (the X axis), a column group the rows. The cell's own value
// stands in where the varied axis is at its grand total: such a cell has no siblings there.
bool TtvxMeasureHighlights::GroupOf(const TtvxMeasureCell *ACell, bool AByCol, const double *APercentile, double &AValue,
                                    const std::function<double(const TtvxCellStatisticsRecord &, bool)> &ARead) const
{
    // Without a measure, a slice or a cell there are no statistics, and the callers fall back to
    // the cell's own value.
    const TtvxSlice *slice = FMeasure ? FMeasure->Slice() : nullptr;
    if (!ACell || !slice)
        return false;
    const TtvxMeasuresContainer *mc = slice->MeasuresContainer();
    const int m = ACell->MeasureIndex;
    // A cleared container or a measure index out of range yields no group.
    if (mc->IsCleared() || m < 0 || m >= mc->Count())
        return false;
    const TtvxAxisContainer *base = mc->BaseContainer(), *second = mc->SecondContainer();
    if (ACell->BaseIndex < 0 || ACell->BaseIndex >= base->CellsCount() || ACell->SecondIndex < 0 ||
        ACell->SecondIndex >= second->CellsCount())
        return false;
    // The cell's level and its index within that level, on each axis, locate the group's
    // statistics record.
    const int b = base->LevelOfCell(ACell->BaseIndex), s = second->LevelOfCell(ACell->SecondIndex);
    const qint32 bi = base->IndexInLevelOfCell(ACell->BaseIndex), si = second->IndexInLevelOfCell(ACell->SecondIndex);
    // With the base axis on X, a row query (AByCol false) varies the base axis. A column query on
    // the same layout varies the second axis.
    const bool alongBase = AByCol != mc->BaseAxisIsX(); // by row the X axis varies
    // A negative level on the varied axis is the grand-total case described in the comment above.
    if ((alongBase ? b : s) < 0)
        return false;
    // Bounds are computed, and any requested percentile added, before the record is read, so the
    // record holds the values ARead reads.
    ComputeCellBounds(mc, m);
    if (APercentile)
        AddPercentile(mc, m, *APercentile);
    const TtvxCellStatisticsRecord *r = alongBase ? GetBaseGroupStatistics(mc, m, b, s, bi, si)
                                                  : GetSecondGroupStatistics(mc, m, b, s, bi, si);
    if (!r)
        return false;
    AValue = ARead(*r, alongBase);
    return true;
}

double TtvxMeasureHighlights::GetBound(const TtvxMeasureCell *ACell, bool AMax, bool AByCol) const
{
    double v = 0;
    const bool found = GroupOf(ACell, AByCol, nullptr, v, [AMax](const TtvxCellStatisticsRecord &r, bool base) {
        return base ? (AMax ? r.BaseMax : r.BaseMin) : (AMax ? r.SecondMax : r.SecondMin);
    });
    // Without a group, the bound is the cell's own value. Minimum and maximum then coincide, and
    // GetPercentValue returns that value for any percent.
    return found ? v : GetFloatValue(ACell);
}

double TtvxMeasureHighlights::GetPercentile(const TtvxMeasureCell *ACell, bool AByCol, double APercentile) const
{
    const TtvxMeasuresContainer *mc = FMeasure && FMeasure->Slice() ? FMeasure->Slice()->MeasuresContainer() : nullptr;
    double v = 0;
    const bool found = GroupOf(ACell, AByCol, &APercentile, v, [&](const TtvxCellStatisticsRecord &r, bool base) {
        const TtvxCellStatistics *stats = mc->GetMeasure(ACell->MeasureIndex)->CellStatistics();
        // This finds the percentile's slot in the statistics, or -1 when none is held. A missing
        // slot, or an index beyond the record's list, reads as 0.
        const int k = stats ? stats->IndexOfPercentile(APercentile) : -1;
        const std::vector<double> &list = base ? r.BasePercentiles : r.SecondPercentiles;
        return k >= 0 && size_t(k) < list.size() ? list[size_t(k)] : 0.0;
    });
    return found ? v : GetFloatValue(ACell);
}
