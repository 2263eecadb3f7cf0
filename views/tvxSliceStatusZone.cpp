/*
 * Paints and drives the grid's status bar. SectionRects lays it out from the current client width
 * into two or three sections: the top-N button, the aggregates of the selection, and, when a scale
 * button or slider is on, the zoom section. Every mouse handler runs HitTestAt to track the
 * hovered section and button part, and repaints only the sections that change. A left press on the
 * top-N section opens the rule list. A left release on the scale button runs OnScaleClick or the
 * scale dialog. FPopupWindow holds the list until its OnDestroy clears it, and a close that is not
 * cancelled writes its check marks back into the rules.
 */
#include "views/tvxSliceStatusZone.h"

#include "views/tvxFilterPopups.h"
#include "views/tvxScaleDialog.h"
#include "views/tvxSliceGrid.h"

#include "engine/tvxRes.h"
#include "slice/tvxSlice.h"
#include "platform/rtl/Format.h"

#include <QGuiApplication>

namespace {
// Fixed widths in pixels; the aggregate section gets whatever width is left after these.
constexpr int kTopNWidth = 150;
constexpr int kScaleButtonWidth = 50;
constexpr int kSliderWidth = 150;
} // namespace

TtvxSliceStatusZone::TtvxSliceStatusZone(TZoneContainer *AOwner)
    : TtvxSliceGridZone(AOwner), FFormat(std::make_unique<TtvxFormat>())
{
    FHasFrame = false;
    // The format is set up once here, and AggregateTexts passes every numeric result through it.
    FFormat->TypeFormat()->SetKind(fkNumeric);
    FFormat->TypeFormat()->SetFormatStr(QStringLiteral("#0.##"));
}

// An open list must not call back into a zone that is gone (the grid may die first).
TtvxSliceStatusZone::~TtvxSliceStatusZone()
{
    // Two callbacks capture this: OnDestroy set in ShowTopNPopup and the provider's OnAfterCloseUp
    // that applies the checks. The provider is only reached when the open popup really is a top-N
    // list.
    if (FPopupWindow) {
        FPopupWindow->OnDestroy = nullptr;
        if (auto *popup = dynamic_cast<TtvxTopNPopup *>(FPopupWindow.data()); popup && popup->DataProvider())
            popup->DataProvider()->OnAfterCloseUp = nullptr;
    }
}

void TtvxSliceStatusZone::SetArgFuncs(TtvxSetAgrFunc Value)
{
    // Setting an equal value returns early, so repeated sets do not repaint.
    if (Value == FAgrFuncs)
        return;
    FAgrFuncs = Value;
    Invalidate(false, nullptr, false);
}

void TtvxSliceStatusZone::SetHasScale(bool Value)
{
    if (Value == FHasScale)
        return;
    // Turning the scale button on or off can change SectionCount between 2 and 3, so the whole
    // zone is repainted, not a single section.
    FHasScale = Value;
    Invalidate(false, nullptr, false);
}

void TtvxSliceStatusZone::SetHasScaleSlider(bool Value)
{
    if (Value == FHasScaleSlider)
        return;
    FHasScaleSlider = Value;
    Invalidate(false, nullptr, false);
}

// --- sections ---

std::vector<TRect> TtvxSliceStatusZone::SectionRects() const
{
    const int n = SectionCount();
    // The middle width starts as a placeholder and is filled in from what the other sections
    // leave.
    std::vector<int> widths{kTopNWidth, 0};
    if (n == 3)
        widths.push_back((FHasScale ? kScaleButtonWidth : 0) + (FHasScaleSlider ? kSliderWidth : 0));
    int rest = ClientWidth();
    // Each section is followed by a 1-pixel gap. Example: client width 600 with the scale button
    // only gives widths {150, 0, 50}, rest = 600 - 151 - 51 = 398, and rects 0..150, 151..549 and
    // 550..600. On a client narrower than the fixed sections the middle width clamps to 0, and the
    // last rect then runs past the client width.
    for (int i = 0; i < n; ++i)
        if (i != 1)
            rest -= widths[size_t(i)] + 1;
    widths[1] = std::max(0, rest);
    std::vector<TRect> rects;
    int left = 0;
    for (int w : widths) {
        rects.push_back(TRect(left, 0, left + w, ClientHeight()));
        left += w + 1;
    }
    return rects;
}

QString TtvxSliceStatusZone::TopNText() const
{
    const TtvxSlice *s = Grid()->Slice();
    // Without a slice or top-N list the count shown is 0.
    const int active = s && s->TopNs() ? s->TopNs()->ActiveCount() : 0;
    return Format(GetResources()->Get(QStringLiteral("sActiveTopN")), {Variant(active)});
}

QStringList TtvxSliceStatusZone::AggregateTexts() const
{
    // The table is indexed by the function's value, so its order must follow the TtvxAgrFunc
    // values; slot 0 is never looked up here.
    static const char *const keys[] = {"", "sSumCaption", "sCountCaption", "sMinCaption", "sMaxCaption",
                                       "sAvgCaption"};
    const TtvxSlice *s = Grid()->Slice();
    const TtvxGridSelection sel = Grid()->GetSelection();
    QStringList texts;
    // The fixed order and the same FAgrFuncs filter as DrawAggregates keep texts[i] paired with
    // the i-th drawn function.
    for (TtvxAgrFunc f : {af_Sum, af_Count, af_Min, af_Max, af_Avg}) {
        if (!FAgrFuncs.Contains(f))
            continue;
        // With no slice or an empty selection the value stays null. The text is then only the
        // caption and colon, because only numeric values are appended.
        const Variant v = s && !sel.IsEmpty() ? s->CalcFuncForSelectedArea(f, sel) : Variant();
        QString text = GetResources()->Get(QLatin1String(keys[f])) + QStringLiteral(": ");
        if (v.IsNumeric())
            text += FFormat->FormatData(v);
        texts << text;
    }
    return texts;
}

void TtvxSliceStatusZone::RepaintAggregates()
{
    InvalidateSection(1);
}

void TtvxSliceStatusZone::InvalidateSection(int ASection)
{
    const std::vector<TRect> rects = SectionRects();
    // Out-of-range indexes, such as -1 when no section is hovered, are ignored.
    if (ASection >= 0 && ASection < int(rects.size()))
        Invalidate(false, &rects[size_t(ASection)], true);
}

// --- painting ---

TtvxThemeState TtvxSliceStatusZone::ButtonState(TtvxSliceStatusZoneClientPart APart) const
{
    // The top-N button stays pressed while its list is open, whether or not it is hovered.
    if (APart == szpTopN && FPopupWindow)
        return tsPressed;
    if (FActiveClientPart != APart)
        return tsNormal;
    // The hovered part shows pressed while the left button is held, and hot otherwise.
    return FLeftButtonDown ? tsPressed : tsHot;
}

void TtvxSliceStatusZone::ClientPaint()
{
    TtvxSliceGrid *g = Grid();
    TCanvas &c = Canvas();
    const TtvxCustomThemeStyle *style = g->Styles()->StatusArea();
    TRect client = ClientRect();
    g->Painter()->DrawStatus(c, client, style);
    c.Font().Assign(*style->Font());
    c.Font().SetColor(style->TextColor());
    FSectionRects = SectionRects();
    for (size_t i = 0; i < FSectionRects.size(); ++i) {
        const TRect &r = FSectionRects[i];
        // The third rect exists only when SectionCount is 3.
        if (i == 0)
            DrawTopN(r);
        else if (i == 1)
            DrawAggregates(r);
        else
            DrawZoom(r);
        // Separators go between sections, never after the last.
        if (i + 1 < FSectionRects.size())
            g->Painter()->DrawStatusPane(c, r);
    }
}

void TtvxSliceStatusZone::DrawTopN(const TRect &ARect)
{
    TtvxCustomGridPainter *p = Grid()->Painter();
    p->DrawToolButton(Canvas(), ARect, ButtonState(szpTopN));
    TRect r = ARect.Inflated(-2, -2);
    p->DrawText(Canvas(), r, TopNText(), DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// The first aggregate stands at the right end; each slot keeps the widest text it has had.
void TtvxSliceStatusZone::DrawAggregates(const TRect &ARect)
{
    static const TtvxAgrFunc order[] = {af_Sum, af_Count, af_Min, af_Max, af_Avg};
    const QStringList texts = AggregateTexts();
    // Slots are laid from the right edge leftward. Example: with Sum, Count and Avg, a right edge
    // of 549 and a Sum text 40 wide, the Sum slot is 503..549 (width + 6) and Count ends at 503.
    // Because widest only grows, slots do not jump as values shrink.
    int right = ARect.Right, i = 0;
    for (TtvxAgrFunc f : order) {
        if (!FAgrFuncs.Contains(f))
            continue;
        const QString &text = texts[i++];
        int &widest = FFuncWidth[size_t(f)];
        widest = std::max(widest, Canvas().TextWidth(text));
        TRect slot(right - widest - 6, ARect.Top, right, ARect.Bottom);
        Grid()->Painter()->DrawText(Canvas(), slot, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        right = slot.Left;
    }
}

void TtvxSliceStatusZone::DrawZoom(const TRect &ARect)
{
    TtvxCustomGridPainter *p = Grid()->Painter();
    int left = ARect.Left;
    // The scale button comes first; without it the slider starts at the section's left edge.
    if (FHasScale) {
        TRect button(left, ARect.Top, left + kScaleButtonWidth, ARect.Bottom);
        p->DrawToolButton(Canvas(), button, ButtonState(szpScaleButton));
        p->DrawText(Canvas(), button, QString::number(Grid()->Scale()) + QLatin1Char('%'),
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        left += kScaleButtonWidth;
    }
    if (FHasScaleSlider) {
        const TRect slider(left, ARect.Top, left + p->GetScaleSliderButtonSize(), ARect.Bottom);
        // The slider is always drawn in the normal state.
        p->DrawScaleSliderButton(Canvas(), slider, Grid()->Styles()->StatusArea(), tsNormal);
    }
}

// --- mouse ---

void TtvxSliceStatusZone::HitTestAt(TPoint P)
{
    const std::vector<TRect> rects = SectionRects();
    int section = -1;
    // The 1-pixel gaps belong to no rect, so a point in a gap gives section -1.
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].Contains(P))
            section = int(i);
    TtvxSliceStatusZoneClientPart part = szpNone;
    if (section == 0)
        part = szpTopN;
    else if (section == 2 && FHasScale && P.X - rects[2].Left <= kScaleButtonWidth - 1)
        part = szpScaleButton;
    // Moving between sections repaints both the old and the new one; a part change alone repaints
    // only the current one.
    if (section != FCurrentSection) {
        InvalidateSection(FCurrentSection);
        FCurrentSection = section;
        InvalidateSection(section);
    }
    if (part != FActiveClientPart) {
        FActiveClientPart = part;
        InvalidateSection(FCurrentSection);
    }
}

void TtvxSliceStatusZone::MouseMove(TShiftState Shift, int X, int Y)
{
    TtvxSliceGridZone::MouseMove(Shift, X, Y);
    // A point outside the zone body maps to (-1, -1), which lies in no section and so clears the
    // hover.
    HitTestAt(FActivePart == zpBody ? ZoneToClient(TPoint(X, Y)) : TPoint(-1, -1));
}

void TtvxSliceStatusZone::MouseLeave()
{
    TtvxSliceGridZone::MouseLeave();
    // The press state is dropped on leave, so the button is not drawn pressed when the mouse comes
    // back.
    FLeftButtonDown = false;
    HitTestAt(TPoint(-1, -1));
}

void TtvxSliceStatusZone::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TtvxSliceGridZone::MouseDown(Button, Shift, X, Y);
    HitTestAt(FActivePart == zpBody ? ZoneToClient(TPoint(X, Y)) : TPoint(-1, -1));
    if (Button != mbLeft)
        return;
    FLeftButtonDown = true;
    InvalidateSection(FCurrentSection);
    // The top-N list opens on the press itself, unlike the zoom.
    if (FActiveClientPart == szpTopN)
        ShowTopNPopup();
}

// The zoom opens on the release over its button; a press alone does nothing.
void TtvxSliceStatusZone::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TtvxSliceGridZone::MouseUp(Button, Shift, X, Y);
    HitTestAt(FActivePart == zpBody ? ZoneToClient(TPoint(X, Y)) : TPoint(-1, -1));
    if (Button != mbLeft)
        return;
    FLeftButtonDown = false;
    InvalidateSection(FCurrentSection);
    if (FActiveClientPart != szpScaleButton)
        return;
    // A set handler fully replaces the dialog.
    if (OnScaleClick) {
        OnScaleClick(this);
        return;
    }
    auto *dialog = new TtvxScaleDialogForm(Grid());
    dialog->SetScale(Grid()->Scale());
    // The grid's scale changes only when the dialog is confirmed.
    if (dialog->Execute())
        Grid()->SetScale(dialog->Scale());
}

// --- the top-N list ---

void TtvxSliceStatusZone::ShowTopNPopup()
{
    // Only one list is open at a time.
    if (FPopupWindow)
        return;
    auto *popup = new TtvxTopNPopup(Grid());
    popup->SetSlice(Grid()->Slice());
    Grid()->PreparePopupWindow(popup);
    popup->FitWidthToRules();
    FPopupWindow = popup;
    // Clearing the pointer and repainting section 0 lets ButtonState release the pressed look when
    // the list goes.
    popup->OnDestroy = [this](TtvxPopupWindow *) {
        FPopupWindow = nullptr;
        InvalidateSection(0);
    };
    TtvxTopNDataProvider *rows = popup->TreeProvider();
    // Rows start checked from each rule's current Active flag; nodes without a rule start
    // unchecked.
    rows->ForEach([](TtvxCustomNodeProvider *ASender, TtvxNode ANode, void *) {
        const TtvxTopNProcessor *rule = TtvxTopNDataProvider::RuleOf(ANode);
        ASender->SetNodeState(ANode, rule && rule->Active() ? cbChecked : cbUnchecked);
    });
    // A cancelled close leaves the rules untouched.
    rows->OnAfterCloseUp = [this, popup](TtvxCustomNodeProvider *, bool ACancel) {
        if (!ACancel)
            ApplyTopNChecks(popup);
    };
    popup->SetOptions(popup->Options() | pwoShowFooter | pwoAllowResize);
    // The list stands on the button: its lower-left corner at the section's top-left.
    const std::vector<TRect> rects = SectionRects();
    // The section's top-left is converted client to zone to screen. Raising the popup by its own
    // height puts its bottom edge on the section's top.
    const TPoint corner = ZoneToScreen(ClientToZone(TPoint(rects[0].Left, rects[0].Top)));
    popup->PopupAt(TPoint(corner.X, corner.Y - popup->height()));
    InvalidateSection(0);
}

void TtvxSliceStatusZone::ApplyTopNChecks(TtvxTopNPopup *APopup)
{
    APopup->TreeProvider()->ForEach([](TtvxCustomNodeProvider *ASender, TtvxNode ANode, void *) {
        TtvxTopNProcessor *rule = TtvxTopNDataProvider::RuleOf(ANode);
        const bool checked = ASender->GetNodeState(ANode) == cbChecked;
        // Only rules whose state differs are switched, and nodes without a rule are skipped.
        if (rule && rule->Active() != checked)
            rule->SetActive(checked);
    });
    // The top-N count text changes with the active rules, so section 0 is repainted.
    InvalidateSection(0);
}
