#include "views/tvxSliceItemsZone.h"

#include "views/tvxSliceGrid.h"

#include "engine/tvxRes.h"

#include <QRegion>

// --- the strip base ---

TtvxSliceCustomItemsZone::TtvxSliceCustomItemsZone(TZoneContainer *AOwner) : TtvxSliceGridZone(AOwner)
{
    FHasFrame = false;
}

void TtvxSliceCustomItemsZone::SetSpacing(int Value)
{
    if (Value == FSpacing)
        return;
    FSpacing = Value;
    Update();
}

void TtvxSliceCustomItemsZone::SetImages(TImageList *Value)
{
    if (Value == FImages)
        return;
    FImages = Value;
    Invalidate(false, nullptr, false);
}

// The strips and the field list button keep their height at every zoom.
int TtvxSliceCustomItemsZone::RequiredSize() const
{
    return 2 * Grid()->Painter()->GetItemButtonThemeSpacing().cy + Grid()->DefaultRowHeight() + 2 * FSpacing;
}

int TtvxSliceCustomItemsZone::GetItemImageIndex(int AIndex)
{
    int index = -1;
    if (Grid()->OnGetItemImageIndex)
        Grid()->OnGetItemImageIndex(this, AIndex, index);
    return index;
}

std::vector<TRect> TtvxSliceCustomItemsZone::ItemRects() const
{
    std::vector<TRect> rects;
    const TRect client = ClientRect();
    int left = FSpacing;
    for (int i = FFirstVisibleItem; i < ItemCount() && left < client.Right; ++i) {
        const int w = std::max(0, GetItemWidth(i) - FSpacing);
        TRect r(left, FSpacing, std::min(left + w, client.Right), client.Bottom - FSpacing);
        rects.push_back(r);
        left += w + FSpacing;
    }
    return rects;
}

int TtvxSliceCustomItemsZone::GetItemIndexAt(TPoint AClientPoint) const
{
    const std::vector<TRect> rects = ItemRects();
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].Contains(AClientPoint))
            return FFirstVisibleItem + int(i);
    return -1;
}

void TtvxSliceCustomItemsZone::Update()
{
    TtvxSliceGridZone::Update();
    int sum = 0;
    for (int i = FFirstVisibleItem; i < ItemCount(); ++i)
        sum += GetItemWidth(i);
    TZoneScrollers needed = 0;
    if (sum > Width() && ItemCount() > 1)
        needed |= zsRight;
    if (FFirstVisibleItem > 0)
        needed |= zsLeft;
    if (needed != FRequiredScrollers) {
        FRequiredScrollers = needed;
        Invalidate(false, nullptr, false);
    }
}

void TtvxSliceCustomItemsZone::Scroll(TZoneScroller AScroller)
{
    if (AScroller == zsRight && FFirstVisibleItem < ItemCount() - 1)
        ++FFirstVisibleItem;
    else if (AScroller == zsLeft && FFirstVisibleItem > 0)
        --FFirstVisibleItem;
    Update();
}

void TtvxSliceCustomItemsZone::DrawScroller(const TRect &ARect, TZoneScroller AScroller, bool AEnabled)
{
    TtvxCustomGridPainter *p = Grid()->Painter();
    p->DrawBody(Canvas(), ARect, Grid()->Styles()->HeaderArea());
    p->DrawScrollButton(Canvas(), ARect.Inflated(0, -FSpacing), AScroller == zsLeft ? tdRight : tdLeft,
                        GetScrollerState(AScroller, AEnabled));
}

// The strip's background goes first: a themed button with rounded corners leaves them to it.
void TtvxSliceCustomItemsZone::ClientPaint()
{
    TtvxSliceGrid *g = Grid();
    TtvxCustomGridPainter *p = g->Painter();
    TCanvas &c = Canvas();
    p->DrawBody(c, ClientRect(), g->Styles()->HeaderArea());
    const std::vector<TRect> rects = ItemRects();
    QRegion outlines;
    for (size_t k = 0; k < rects.size(); ++k) {
        const int i = FFirstVisibleItem + int(k);
        const TtvxThemeState state = i == FActiveIndex ? tsHot : tsNormal;
        const TtvxThemeButtonOptions options = GetItemOptions(i);
        const TtvxCustomThemeStyle *style = g->Styles()->GetStyle(GetItemStyleIndex(i));
        p->DrawItemButton(c, rects[k], GetItemCaption(i), FImages, GetItemImageIndex(i), options,
                          GetItemSortType(i), state, style, &outlines);
        if (options & tboHasDropDownButton) {
            const TRect drop = p->GetDropDownButtonRect(rects[k], options);
            if (drop.Left >= 0 && !drop.IsEmpty())
                p->DrawDropDownButton(c, style, drop, options, GetItemSortType(i), tsNormal);
        }
    }
    if (ItemCount() == 0 && !GetEmptyText().isEmpty()) {
        const TtvxCustomThemeStyle *style = g->Styles()->HeaderArea();
        c.Font().Assign(*style->Font());
        c.Font().SetColor(style->TextColor());
        TRect r = ClientRect();
        p->DrawText(c, r, GetEmptyText(), DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void TtvxSliceCustomItemsZone::MouseMove(TShiftState Shift, int X, int Y)
{
    TtvxSliceGridZone::MouseMove(Shift, X, Y);
    const int index = FActivePart == zpBody ? GetItemIndexAt(ZoneToClient(TPoint(X, Y))) : -1;
    if (index != FActiveIndex) {
        FActiveIndex = index;
        Invalidate(false, nullptr, false);
    }
}

void TtvxSliceCustomItemsZone::MouseLeave()
{
    TtvxSliceGridZone::MouseLeave();
    if (FActiveIndex != -1) {
        FActiveIndex = -1;
        Invalidate(false, nullptr, false);
    }
    FActiveClientPart = scpiNone;
}

void TtvxSliceCustomItemsZone::GetHintInfo(TPoint P, QString &HintStr, TRect &HintRect)
{
    const int index = GetItemIndexAt(ZoneToClient(P));
    if (index < 0) {
        TtvxSliceGridZone::GetHintInfo(P, HintStr, HintRect);
        return;
    }
    HintStr = GetItemCaption(index);
    const TRect m = GetFrameRect();
    HintRect = ItemRects()[size_t(index - FFirstVisibleItem)].Offset(m.Left, m.Top);
}

// --- the strips ---

void TtvxSliceItemsZone::SetRegion(TtvxRegionOfField Value)
{
    if (Value == FRegion)
        return;
    FRegion = Value;
    const TtvxSlice *s = Grid()->Slice();
    FFields = s ? s->GetFieldsOfRegion(FRegion) : nullptr;
}

void TtvxSliceItemsZone::FullUpdate()
{
    const TtvxSlice *s = Grid()->Slice();
    FFields = s ? s->GetFieldsOfRegion(FRegion) : nullptr;
    FFirstVisibleItem = std::clamp(FFirstVisibleItem, 0, std::max(0, ItemCount() - 1));
    Update();
}

bool TtvxSliceItemsZone::MeasuresHere() const
{
    const TtvxSlice *s = Grid()->Slice();
    const TtvxFieldsContainer *holder = s ? s->MeasuresContainer()->Container() : nullptr;
    return holder && holder->Region() == FRegion;
}

int TtvxSliceItemsZone::ItemCount() const
{
    if (!FFields || !Grid()->Slice())
        return 0;
    return FFields->Count() + (MeasuresHere() ? 1 : 0);
}

TObject *TtvxSliceItemsZone::GetItem(int AIndex) const
{
    if (AIndex < 0 || AIndex >= ItemCount())
        return nullptr;
    const TtvxSlice *s = Grid()->Slice();
    if (MeasuresHere()) {
        const int p = s->MeasuresContainer()->Container()->MeasuresPosition();
        if (AIndex == p)
            return s->MeasuresContainer();
        return FFields->GetItem(AIndex < p ? AIndex : AIndex - 1);
    }
    return FFields->GetItem(AIndex);
}

int TtvxSliceItemsZone::GetItemWidth(int AIndex) const
{
    TObject *item = GetItem(AIndex);
    if (auto *m = dynamic_cast<TtvxMeasuresContainer *>(item))
        return m->CaptionWidth();
    if (auto *f = dynamic_cast<TtvxCommonFieldOfRegion *>(item))
        return f->CaptionWidth();
    return 0;
}

TtvxThemeButtonOptions TtvxSliceItemsZone::GetItemOptions(int AIndex) const
{
    TObject *item = GetItem(AIndex);
    if (auto *m = dynamic_cast<TtvxMeasuresContainer *>(item)) {
        TtvxThemeButtonOptions o = tboHasDropDownButton;
        if (m->VisibleCount() < m->Count())
            o |= tboHasFilteredValues;
        return o;
    }
    auto *f = dynamic_cast<TtvxAxisField *>(item);
    if (!f)
        return 0;
    TtvxThemeButtonOptions o = tboHasSortArrow;
    if (const TtvxSliceField *sf = f->SliceField()) {
        if (sf->UVFilterSupport())
            o |= tboHasDropDownButton;
        if (sf->UVFilteredValuesCount() > 0)
            o |= tboHasFilteredValues;
    }
    return o;
}

QString TtvxSliceItemsZone::GetItemCaption(int AIndex) const
{
    TObject *item = GetItem(AIndex);
    if (auto *m = dynamic_cast<TtvxMeasuresContainer *>(item))
        return m->Caption() + QStringLiteral(" (%1)").arg(m->Count());
    if (auto *f = dynamic_cast<TtvxCommonFieldOfRegion *>(item))
        return f->Caption();
    return QStringLiteral("?");
}

TtvxThemeSortType TtvxSliceItemsZone::GetItemSortType(int AIndex) const
{
    if (auto *f = dynamic_cast<TtvxAxisField *>(GetItem(AIndex)))
        return f->SortDirection() == tvsd_Asc ? tstUp : tstDown;
    return tstUnknown;
}

int TtvxSliceItemsZone::GetItemStyleIndex(int AIndex) const
{
    if (dynamic_cast<TtvxMeasuresContainer *>(GetItem(AIndex)))
        return 10;
    return FRegion == rf_Page ? 9 : 8;
}

QString TtvxSliceItemsZone::GetEmptyText() const
{
    if (FRegion == rf_Page)
        return GetResources()->Get(QStringLiteral("sFiltersRegion"));
    if (FRegion == rf_CapXAx)
        return GetResources()->Get(QStringLiteral("sColsRegion"));
    return QString();
}

// --- the field list button ---

int TtvxSliceFieldsZone::ItemCount() const
{
    return Grid()->Slice() ? 1 : 0;
}

TObject *TtvxSliceFieldsZone::GetItem(int) const
{
    const TtvxSlice *s = Grid()->Slice();
    return s ? s->SliceFields() : nullptr;
}

int TtvxSliceFieldsZone::GetItemWidth(int) const
{
    return Grid()->DefaultColWidth();
}

QString TtvxSliceFieldsZone::GetItemCaption(int) const
{
    return GetResources()->Get(QStringLiteral("sFieldList"));
}
