/*
 * Holds the look of one theme style (fill, gradient, text colour, font) and indexed sets of such
 * styles owned by a control. A setter that changes a value calls Changed, which first tells the
 * owning set (which asks its owner control to repaint unless that control is loading) and then the
 * style's own OnChange. Sets are built through Create<T>, whose Construct call runs after the
 * derived constructor, so the virtual CreateStyle, StoreStyle and SetDefaultColors reach the
 * derived class. Styles go to and from STYLE/FONT XML items and are painted by
 * DrawStyledBackground.
 */
#include "engine/tvxThemeStyle.h"

#include "engine/tvxXml.h"
#include "platform/graphics/GraphUtil.h"

// --- style ---

TtvxCustomThemeStyle::TtvxCustomThemeStyle(TtvxCustomThemeStyles *AOwner)
    : FOwner(AOwner), FFont(std::make_unique<TFont>())
{
}

TtvxCustomThemeStyle::~TtvxCustomThemeStyle() = default;

void TtvxCustomThemeStyle::Changed()
{
    if (FOwner)
        FOwner->StyleChanged(this);
    if (OnChange)
        OnChange(this);
}

// An equal value does nothing, so no change is signalled and nothing repaints.
void TtvxCustomThemeStyle::SetFillColor(TColor Value)
{
    if (Value != FFillColor) {
        FFillColor = Value;
        Changed();
    }
}

void TtvxCustomThemeStyle::SetGradientColor(TColor Value)
{
    if (Value != FGradientColor) {
        FGradientColor = Value;
        Changed();
    }
}

void TtvxCustomThemeStyle::SetGradientDirection(TtvxThemeGradientDirection Value)
{
    if (Value != FGradientDirection) {
        FGradientDirection = Value;
        Changed();
    }
}

void TtvxCustomThemeStyle::SetTextColor(TColor Value)
{
    if (Value != FTextColor) {
        FTextColor = Value;
        Changed();
    }
}

bool TtvxCustomThemeStyle::FontsEqual(const TFont &A, const TFont &B)
{
    return A.Name() == B.Name() && A.Size() == B.Size() && A.Style() == B.Style() && A.Height() == B.Height()
           && A.Pitch() == B.Pitch() && A.Charset() == B.Charset();
}

// A null font, or one equal by FontsEqual, is ignored; otherwise the style takes its own font, so
// the set stops following the control's font.
void TtvxCustomThemeStyle::SetFont(const TFont *Value)
{
    if (!Value || FontsEqual(*FFont, *Value))
        return;
    FFont->Assign(*Value);
    if (FOwner)
        FOwner->FParentFont = false;
    Changed();
}

bool TtvxCustomThemeStyle::IsEqual(const TtvxCustomThemeStyle *AStyle) const
{
    return AStyle && FFillColor == AStyle->FFillColor && FTextColor == AStyle->FTextColor
           && FGradientColor == AStyle->FGradientColor && FGradientDirection == AStyle->FGradientDirection
           && FontsEqual(*FFont, *AStyle->FFont);
}

// Overlays only what AStyle has set: a colour other than clNone or a direction other than tgdNone
// replaces this style's, and font style flags are added, never removed; font name, size and colour
// are not taken. Changed fires once, and only when something was taken.
void TtvxCustomThemeStyle::MergeWith(const TtvxCustomThemeStyle *AStyle)
{
    if (!AStyle)
        return;
    bool taken = false;
    if (AStyle->FFillColor != clNone) {
        FFillColor = AStyle->FFillColor;
        taken = true;
    }
    if (AStyle->FTextColor != clNone) {
        FTextColor = AStyle->FTextColor;
        taken = true;
    }
    if (AStyle->FGradientColor != clNone) {
        FGradientColor = AStyle->FGradientColor;
        taken = true;
    }
    if (AStyle->FGradientDirection != tgdNone) {
        FGradientDirection = AStyle->FGradientDirection;
        taken = true;
    }
    if (AStyle->FFont->Style() != 0) {
        FFont->SetStyle(FFont->Style() | AStyle->FFont->Style());
        taken = true;
    }
    if (taken)
        Changed();
}

void TtvxCustomThemeStyle::Update(TColor AFillColor, TColor AGradientColor, TColor AFontColor,
                                  TtvxThemeGradientDirection AGradientDirection, bool ResetFont)
{
    FFillColor = AFillColor;
    FTextColor = AFontColor;
    FGradientColor = AGradientColor;
    FGradientDirection = AGradientDirection;
    // FOwner->FOwner is the owner control; a style outside a set, or in a set with no control,
    // keeps its font.
    if (ResetFont && FOwner && FOwner->FOwner)
        FFont->Assign(FOwner->FOwner->StylesOwnerFont());
}

void TtvxCustomThemeStyle::AssignTo(TPersistent *Dest) const
{
    // Other destinations fall back to TPersistent; a style destination gets all four colour and
    // direction fields plus the font, then signals once.
    auto *d = dynamic_cast<TtvxCustomThemeStyle *>(Dest);
    if (!d) {
        TPersistent::AssignTo(Dest);
        return;
    }
    d->FFillColor = FFillColor;
    d->FTextColor = FTextColor;
    d->FGradientColor = FGradientColor;
    d->FGradientDirection = FGradientDirection;
    d->FFont->Assign(*FFont);
    d->Changed();
}

// --- XML ---

void TtvxCustomThemeStyle::SaveToXML(TtvxXMLItem *AItem) const
{
    // Colours and the direction go out as plain integers; the font goes into a FONT child item.
    AItem->SetName(QStringLiteral("STYLE"));
    AItem->SetIntProp(QStringLiteral("TextColor"), qint32(FTextColor));
    AItem->SetIntProp(QStringLiteral("FillColor"), qint32(FFillColor));
    AItem->SetIntProp(QStringLiteral("GradientColor"), qint32(FGradientColor));
    AItem->SetIntProp(QStringLiteral("GradientDirection"), qint32(FGradientDirection));
    TtvxXMLItem *f = AItem->Add();
    f->SetName(QStringLiteral("FONT"));
    f->SetIntProp(QStringLiteral("Charset"), FFont->Charset());
    f->SetIntProp(QStringLiteral("Color"), qint32(FFont->Color()));
    f->SetIntProp(QStringLiteral("Height"), FFont->Height());
    f->SetProp(QStringLiteral("Name"), FFont->Name());
    f->SetIntProp(QStringLiteral("Pitch"), FFont->Pitch());
    f->SetIntProp(QStringLiteral("Size"), FFont->Size());
    f->SetIntProp(QStringLiteral("Style"), FFont->Style());
}

void TtvxCustomThemeStyle::LoadFromXML(TtvxXMLItem *AItem)
{
    // An item that is not a STYLE is left alone and nothing changes.
    if (!AItem || AItem->Name() != QLatin1String("STYLE"))
        return;
    // Each of these setters signals on its own, so one load can signal up to four times.
    SetTextColor(TColor(AItem->GetIntProp(QStringLiteral("TextColor"))));
    SetFillColor(TColor(AItem->GetIntProp(QStringLiteral("FillColor"))));
    SetGradientColor(TColor(AItem->GetIntProp(QStringLiteral("GradientColor"))));
    const int dir = AItem->GetIntProp(QStringLiteral("GradientDirection"));
    // A direction outside tgdNone..tgdCenter becomes tgdNone (0).
    SetGradientDirection(TtvxThemeGradientDirection(dir >= 0 && dir <= tgdCenter ? dir : 0));
    TtvxXMLItem *f = AItem->FindItem(QStringLiteral("FONT"));
    if (!f || f->Name() != QLatin1String("FONT"))
        return;
    // The font follows the file without a change signal; Size comes after Height and wins.
    const auto onChange = std::move(FFont->OnChange);
    FFont->OnChange = nullptr;
    // Stored values are masked into range: the charset keeps its low byte, a pitch outside 0..2
    // becomes 0, and only the low four style flags are kept.
    FFont->SetCharset(TFontCharset(f->GetIntProp(QStringLiteral("Charset")) & 0xFF));
    FFont->SetColor(TColor(f->GetIntProp(QStringLiteral("Color"))));
    FFont->SetHeight(f->GetIntProp(QStringLiteral("Height")));
    FFont->SetName(f->GetProp(QStringLiteral("Name")));
    const int pitch = f->GetIntProp(QStringLiteral("Pitch"));
    FFont->SetPitch(TFontPitch(pitch >= 0 && pitch <= 2 ? pitch : 0));
    FFont->SetSize(f->GetIntProp(QStringLiteral("Size")));
    FFont->SetStyle(TFontStyles(f->GetIntProp(QStringLiteral("Style")) & 0x0F));
    FFont->OnChange = onChange;
}

// --- style sets ---

TtvxCustomThemeStyles::TtvxCustomThemeStyles(ItvxThemeStylesOwner *AOwner) : FOwner(AOwner) {}

TtvxCustomThemeStyles::~TtvxCustomThemeStyles() = default;

void TtvxCustomThemeStyles::Construct()
{
    FParentFont = true;
    // Slot i - first holds the style for index i; first 3 and last 5 give three styles in slots
    // 0..2 with FIndex 3, 4 and 5. The base range 0..-1 creates none.
    const int first = GetFirstStyleIndex(), last = GetLastStyleIndex();
    for (int i = first; i <= last; ++i) {
        FStyles.push_back(CreateStyle());
        StoreStyle(i, FStyles.back().get());
    }
    SetDefaultColors();
}

void TtvxCustomThemeStyles::StoreStyle(int Index, TtvxCustomThemeStyle *AStyle)
{
    AStyle->FIndex = Index;
}

TtvxCustomThemeStyle *TtvxCustomThemeStyles::GetStyle(int Index) const
{
    // Indexes outside the created range give nullptr.
    const int i = Index - GetFirstStyleIndex();
    if (i < 0 || i >= int(FStyles.size()))
        return nullptr;
    return FStyles[size_t(i)].get();
}

QString TtvxCustomThemeStyles::GetStyleName(int Index) const
{
    return QString::number(Index);
}

void TtvxCustomThemeStyles::SetStyle(int Index, const TtvxCustomThemeStyle *Value)
{
    if (TtvxCustomThemeStyle *s = GetStyle(Index))
        s->Assign(Value);
}

void TtvxCustomThemeStyles::StyleChanged(TtvxCustomThemeStyle *)
{
    // No repaint while the control is being loaded, so changes made during the read do not each
    // trigger a repaint.
    if (FOwner && !FOwner->StylesOwnerLoading())
        FOwner->StylesOwnerInvalidate();
}

void TtvxCustomThemeStyles::SetParentFont(bool Value)
{
    if (Value == FParentFont)
        return;
    FParentFont = Value;
    // Turning it on copies the control's font into every style; turning it off leaves the fonts as
    // they are.
    UpdateFonts();
}

void TtvxCustomThemeStyles::UpdateFonts()
{
    if (!FParentFont || !FOwner)
        return;
    const TFont &f = FOwner->StylesOwnerFont();
    for (int i = GetFirstStyleIndex(); i <= GetLastStyleIndex(); ++i)
        if (TtvxCustomThemeStyle *s = GetStyle(i))
            s->SetFont(&f);
    // Each SetFont on a style whose font differs clears FParentFont through its owner, so it is
    // set back to true once every style has the control's font.
    FParentFont = true;
}

void TtvxCustomThemeStyles::AssignTo(TPersistent *Dest) const
{
    auto *d = dynamic_cast<TtvxCustomThemeStyles *>(Dest);
    if (!d) {
        TPersistent::AssignTo(Dest);
        return;
    }
    // Goes index by index over this set's range; an index the destination lacks is skipped.
    for (int i = GetFirstStyleIndex(); i <= GetLastStyleIndex(); ++i) {
        TtvxCustomThemeStyle *target = d->GetStyle(i);
        if (target)
            target->Assign(GetStyle(i));
    }
}

// --- drawing ---

void DrawStyledBackground(TCanvas &ACanvas, const TRect &ARect, const TtvxCustomThemeStyle &AStyle)
{
    // The direction minus one goes to FillGradientRect, so tgdHorizontal passes 0; both colours
    // are made RGB first.
    if (AStyle.GradientDirection() != tgdNone) {
        FillGradientRect(ACanvas, ARect, ColorToRGB(AStyle.FillColor()), ColorToRGB(AStyle.GradientColor()),
                         int(AStyle.GradientDirection()) - 1);
        return;
    }
    if (AStyle.FillColor() == clNone)
        return;  // unset: leave what is there
    // The brush colour and style are restored afterwards, so the canvas is left as it was found.
    const TColor saved = ACanvas.Brush().Color;
    const TBrushStyle savedStyle = ACanvas.Brush().Style;
    ACanvas.Brush().Color = AStyle.FillColor();
    ACanvas.Brush().Style = bsSolid;
    ACanvas.FillRect(ARect);
    ACanvas.Brush().Color = saved;
    ACanvas.Brush().Style = savedStyle;
}
