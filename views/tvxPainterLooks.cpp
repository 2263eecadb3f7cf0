/*
 * Draws grid parts such as axis items, headers, borders, item buttons, drop-down and sort glyphs,
 * tree buttons, status panes and size grips, in the looks chosen by CreateGridPainter. The
 * standard and flat painters draw frames, edges, hand-plotted lines and polygons on a TCanvas. The
 * themed painter asks the application's QStyle for each part. When themes are off or no
 * QApplication exists, it hands the call to its own standard painter or to the base class.
 * fillWith, drawTriangle and drawTreeButton put back the pen and brush state they change. The
 * themed painter reads the global switch once, at construction, and also calls qtStyle each time
 * it draws.
 */
#include "views/tvxPainterLooks.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOption>

// --- shared pieces ---

namespace {

// Paints a solid rectangle in one colour, then restores the brush colour and style, so later
// FillRect calls still use the caller's brush.
void fillWith(TCanvas &c, const TRect &r, TColor color)
{
    const TColor saved = c.Brush().Color;
    const TBrushStyle style = c.Brush().Style;
    c.Brush().Color = color;
    c.Brush().Style = bsSolid;
    c.FillRect(r);
    c.Brush().Color = saved;
    c.Brush().Style = style;
}

// Copies the style's font and text colour onto the canvas. With no style, the canvas font is left
// as it is. Nothing is restored afterwards.
void takeStyleFont(TCanvas &c, const TtvxCustomThemeStyle *s)
{
    if (!s)
        return;
    c.Font().Assign(*s->Font());
    c.Font().SetColor(s->TextColor());
}

// Outlines and fills the polygon in the same colour. The pen and brush are copied first and
// assigned back afterwards.
void drawTriangle(TCanvas &c, TColor color, std::vector<TPoint> pts)
{
    const TPen pen = c.Pen();
    const TBrush brush = c.Brush();
    c.Pen().Color = color;
    c.Brush().Color = color;
    c.Brush().Style = bsSolid;
    c.Polygon(pts);
    c.Pen() = pen;
    c.Brush() = brush;
}

// Header text as the standard and flat looks draw it.
void drawHeaderText(TCanvas &c, const TRect &r, const QString &text)
{
    // DrawText needs a modifiable rectangle, so the const argument is copied first.
    TRect tr = r;
    c.Font().SetColor(clBtnText);
    TtvxCustomGridPainter::DrawText(c, tr, text,
                                    DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_NOPREFIX);
}

// Turning this off takes effect at once in every themed painter, because each also calls qtStyle.
// Turning it on only reaches themed painters constructed afterwards, since they copy the answer
// into FThemesEnabled.
bool gThemesEnabled = true;

QStyle *qtStyle()
{
    // A core-only application has no widget style, so themed drawing falls back to the plain
    // looks.
    if (!gThemesEnabled || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    return QApplication::style();
}

// Disabled drops Enabled, hot adds MouseOver, and pressed is Sunken while every other state is
// Raised. For example, tsHot gives Enabled, MouseOver and Raised.
QStyle::State qtState(TtvxThemeState s)
{
    QStyle::State st = QStyle::State_None;
    if (s != tsDisabled)
        st |= QStyle::State_Enabled;
    if (s == tsHot)
        st |= QStyle::State_MouseOver;
    if (s == tsPressed)
        st |= QStyle::State_Sunken;
    else
        st |= QStyle::State_Raised;
    return st;
}

// Fills what every style option needs: the rectangle, the state and the application palette.
// Callers add part-specific flags afterwards.
template <class Option>
void prepare(Option &o, const TRect &r, TtvxThemeState s)
{
    o.rect = r.ToQRect();
    o.state = qtState(s);
    o.palette = QApplication::palette();
}

} // namespace

void SetThemesEnabled(bool AEnabled)
{
    gThemesEnabled = AEnabled;
}

bool ThemeServicesEnabled()
{
    // True only while the switch is on and the application object is a QApplication.
    return qtStyle() != nullptr;
}

std::unique_ptr<TtvxCustomGridPainter> CreateGridPainter(TtvxPaintStyle AStyle)
{
    // Any paint style other than the three named here gets the default painter.
    switch (AStyle) {
    case psStandard: return std::make_unique<TtvxStandardGridPainter>();
    case psFlat: return std::make_unique<TtvxFlatGridPainter>();
    case psXP: return std::make_unique<TtvxXPGridPainter>();
    default: return std::make_unique<TtvxDefaultGridPainter>();
    }
}

// --- standard look ---

void TtvxStandardGridPainter::DrawAxisItem(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState,
                                           const TtvxCustomThemeStyle *AStyle)
{
    DrawPushButtonFrame(ACanvas, ARect, AState);
    // The style background is inset two pixels per side, so it leaves the edge of the push-button
    // frame showing.
    DrawStyledBackground(ACanvas, ARect.Inflated(-2, -2), AStyle);
}

void TtvxStandardGridPainter::DrawBorder(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState)
{
    TRect r = ARect;
    // DrawFrame3D takes the rectangle by reference, so a copy is passed.
    DrawFrame3D(ACanvas, r, clBtnShadow, clBtnFace, 1);
}

void TtvxStandardGridPainter::DrawHeader(TCanvas &ACanvas, const TRect &ARect, const QString &AText, TtvxThemeState)
{
    // The header ignores the state it is given and always uses a normal button frame.
    DrawPushButtonFrame(ACanvas, ARect, tsNormal);
    const TRect in = ARect.Inflated(-1, -1);
    fillWith(ACanvas, in, clBtnFace);
    drawHeaderText(ACanvas, in, AText);
}

void TtvxStandardGridPainter::drawItemButton(TCanvas &ACanvas, const TRect &ARect, const QString &AText,
                                             const TImageList *AImageList, int AImageIndex,
                                             TtvxThemeButtonOptions Options, TtvxThemeSortType ASortType,
                                             TtvxThemeState AState, const TtvxCustomThemeStyle *AStyle,
                                             QRegion *MergeWithRegion, bool flatFrame, int sortArrowInset)
{
    // A rectangle of -1 values means there is no drop-down button; the test further down checks
    // Left >= 0.
    TRect dropDown(-1, -1, -1, -1);
    if (Options & tboHasDropDownButton)
        dropDown = GetDropDownButtonRect(ARect, Options);
    // The flat look uses a fixed edge; the standard look uses a push-button frame that follows the
    // state.
    if (flatFrame)
        DrawEdge(ACanvas, ARect, bdrRaisedOuter | bdrSunkenInner);
    else
        DrawPushButtonFrame(ACanvas, ARect, AState);
    // The whole button, frame included, is added to the caller's region.
    if (MergeWithRegion)
        *MergeWithRegion += ARect.ToQRect();
    const TRect inside = ARect.Inflated(-1, -1);
    DrawStyledBackground(ACanvas, inside, AStyle);
    takeStyleFont(ACanvas, AStyle);
    // The caller's clip is kept so that glyphs and text can be clipped to the inside. Afterwards
    // it is restored, or cleared if there was none.
    const bool hadClip = ACanvas.HasClip();
    const QRegion savedClip = ACanvas.ClipRegion();
    ACanvas.IntersectClipRect(inside);
    // For a button at 0..100 by 0..20, inside is 1..99 by 1..19. The text area moves in another
    // pixel on each side and one to the right, giving 3..99 by 2..18.
    TRect text = inside.Inflated(-1, -1).Offset(1, 0);
    // The image is centred vertically, and the text starts two pixels past it.
    if (AImageList && AImageIndex != -1) {
        AImageList->Draw(ACanvas, text.Left, text.Top + (text.Height() - AImageList->Height()) / 2, AImageIndex);
        text.Left += AImageList->Width() + 2;
    }
    if (dropDown.Left >= 0 && !dropDown.IsEmpty())
        text.Right = dropDown.Left - 1;
    // The sort arrow appears only when the text area is more than 46 pixels wide. The inset
    // reserves 9 pixels in the standard look and 12 in the flat one. With text 3..99 and an inset
    // of 9, the arrow goes at (90, 6) and the text right edge becomes 90.
    if ((Options & tboHasSortArrow) && text.Width() > 46) {
        DrawSortArrow(ACanvas, AStyle, TPoint(text.Right - sortArrowInset, (text.Top + text.Bottom - 9) / 2 + 1),
                      ASortType);
        text.Right -= sortArrowInset;
    }
    // Text is set in italic when the item has filtered values.
    DrawText(ACanvas, text, AText, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_NOPREFIX,
             (Options & tboHasFilteredValues) ? TFontStyles(fsItalic) : TFontStyles(0));
    if (hadClip)
        ACanvas.SelectClipRegion(savedClip);
    else
        ACanvas.ResetClip();
}

void TtvxStandardGridPainter::DrawItemButton(TCanvas &ACanvas, const TRect &ARect, const QString &AText,
                                             const TImageList *AImageList, int AImageIndex,
                                             TtvxThemeButtonOptions Options, TtvxThemeSortType ASortType,
                                             TtvxThemeState AState, const TtvxCustomThemeStyle *AStyle,
                                             QRegion *MergeWithRegion)
{
    drawItemButton(ACanvas, ARect, AText, AImageList, AImageIndex, Options, ASortType, AState, AStyle, MergeWithRegion,
                   false, 9);
}

void TtvxStandardGridPainter::DrawDropDownButton(TCanvas &ACanvas, const TtvxCustomThemeStyle *, const TRect &ARect,
                                                 TtvxThemeButtonOptions, TtvxThemeSortType, TtvxThemeState AState)
{
    TRect r = ARect;
    // r is passed by reference, and the fills below use whatever rectangle DrawFrame3D leaves in
    // it.
    DrawFrame3D(ACanvas, r, AState == tsPressed ? clBtnShadow : clBtnHighlight, clBtnShadow, 1);
    fillWith(ACanvas, r, clBtnFace);
    // Hot and pressed states fill the inside again, hot with the highlight colour.
    if (AState != tsNormal)
        fillWith(ACanvas, r, AState == tsPressed ? clBtnFace : clBtnHighlight);
    // A pressed button moves its triangle one pixel down and right. For a 0..16 square, the centre
    // is (8, 8) and the downward triangle is (5,6), (11,6), (8,9).
    int cx = (ARect.Left + ARect.Right) / 2, cy = (ARect.Top + ARect.Bottom) / 2;
    if (AState == tsPressed) {
        ++cx;
        ++cy;
    }
    drawTriangle(ACanvas, clBlack, {TPoint(cx - 3, cy - 2), TPoint(cx + 3, cy - 2), TPoint(cx, cy + 1)});
}

void TtvxStandardGridPainter::DrawSortArrow(TCanvas &ACanvas, const TtvxCustomThemeStyle *AStyle, TPoint APosition,
                                            TtvxThemeSortType AArrowType)
{
    // The arrow colour is the style's fill, or the button face, darkened by 50.
    const TColor color = DarkerBy(AStyle ? AStyle->FillColor() : clBtnFace, 50);
    // APosition is treated as a top-left corner, with the arrow centred four pixels in from it. At
    // (90, 6), cx is 94 and cy is 10. The up arrow then has its tip at (94, 8) and its base at y
    // 11.
    const int cx = APosition.X + 4, cy = APosition.Y + 4;
    auto up = [&](int y) { drawTriangle(ACanvas, color, {TPoint(cx - 3, y + 1), TPoint(cx + 3, y + 1), TPoint(cx, y - 2)}); };
    auto down = [&](int y) { drawTriangle(ACanvas, color, {TPoint(cx - 3, y - 2), TPoint(cx + 3, y - 2), TPoint(cx, y + 1)}); };
    if (AArrowType == tstUp)
        up(cy);
    else if (AArrowType == tstDown)
        down(cy);
    else {
        up(cy - 1);
        down(cy + 3);
    }
}

void TtvxStandardGridPainter::drawTreeButton(TCanvas &ACanvas, TPoint P, TtvxTreeButtonKind AKind,
                                             const TtvxCustomThemeStyle *AStyle, TColor pen)
{
    const TPen savedPen = ACanvas.Pen();
    const TBrush savedBrush = ACanvas.Brush();
    // The box fill comes from the style, or the window colour without one. The pen colour is
    // chosen by the caller.
    ACanvas.Brush().Color = AStyle ? AStyle->FillColor() : clWindow;
    ACanvas.Brush().Style = bsSolid;
    ACanvas.Pen().Color = pen;
    const int x = P.X, y = P.Y;
    auto line = [&](int x1, int y1, int x2, int y2) {
        ACanvas.MoveTo(x1, y1);
        ACanvas.LineTo(x2, y2);
    };
    switch (AKind) {
    case tbkPlusButton:
    case tbkMinusButton:
        // A 9 by 9 box with a horizontal bar at y+4; the plus kind adds a vertical bar at x+4.
        ACanvas.Rectangle(TRect(x, y, x + 9, y + 9));
        line(x + 2, y + 4, x + 7, y + 4);
        if (AKind == tbkPlusButton)
            line(x + 4, y + 2, x + 4, y + 7);
        break;
    // These tree-button kinds are drawn as an open mark of lines and small rectangles, with no
    // enclosing box.
    case tbkTreeButtonPlus:
        line(x + 2, y + 2, x + 2, y + 7);
        line(x + 2, y + 3, x + 5, y + 3);
        line(x + 2, y + 6, x + 4, y + 6);
        ACanvas.Rectangle(TRect(x + 5, y + 2, x + 7, y + 4));
        ACanvas.Rectangle(TRect(x + 4, y + 5, x + 6, y + 7));
        break;
    case tbkTreeButtonMinus:
        line(x + 2, y + 2, x + 2, y + 7);
        line(x + 2, y + 3, x + 4, y + 3);
        line(x + 2, y + 6, x + 4, y + 6);
        line(x + 5, y + 3, x + 7, y + 3);
        line(x + 5, y + 6, x + 7, y + 6);
        break;
    }
    ACanvas.Pen() = savedPen;
    ACanvas.Brush() = savedBrush;
}

void TtvxStandardGridPainter::DrawTreeButton(TCanvas &ACanvas, TPoint APosition, TtvxTreeButtonKind AKind,
                                             const TtvxCustomThemeStyle *AStyle, bool ASelected)
{
    const TColor fill = AStyle ? AStyle->FillColor() : clWindow;
    // Selected buttons use the fill lightened by 38; others use it darkened by 100.
    drawTreeButton(ACanvas, APosition, AKind, AStyle, ASelected ? LighterBy(fill, 38) : DarkerBy(fill, 100));
}

// --- flat look ---

void TtvxFlatGridPainter::DrawAxisItem(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState,
                                       const TtvxCustomThemeStyle *AStyle)
{
    // The flat axis item always uses a fixed raised edge, whatever the state, with the background
    // inset one pixel.
    DrawEdge(ACanvas, ARect, bdrRaisedOuter | bdrRaisedInner);
    DrawStyledBackground(ACanvas, ARect.Inflated(-1, -1), AStyle);
}

void TtvxFlatGridPainter::DrawBorder(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState)
{
    TRect r = ARect;
    // One shadow colour on both sides gives a flat one-pixel line.
    DrawFrame3D(ACanvas, r, clBtnShadow, clBtnShadow, 1);
}

void TtvxFlatGridPainter::DrawButton(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState)
{
    // The normal state draws no edge at all.
    if (AState == tsHot)
        DrawEdge(ACanvas, ARect, bdrRaisedInner);
    else if (AState == tsPressed)
        DrawEdge(ACanvas, ARect, bdrSunkenOuter);
}

void TtvxFlatGridPainter::DrawHeader(TCanvas &ACanvas, const TRect &ARect, const QString &AText, TtvxThemeState)
{
    // The flat header is filled with the shadow colour, inset two pixels inside its edge.
    DrawEdge(ACanvas, ARect, bdrRaisedOuter | bdrSunkenInner);
    const TRect in = ARect.Inflated(-2, -2);
    fillWith(ACanvas, in, clBtnShadow);
    drawHeaderText(ACanvas, in, AText);
}

void TtvxFlatGridPainter::DrawItemButton(TCanvas &ACanvas, const TRect &ARect, const QString &AText,
                                         const TImageList *AImageList, int AImageIndex, TtvxThemeButtonOptions Options,
                                         TtvxThemeSortType ASortType, TtvxThemeState AState,
                                         const TtvxCustomThemeStyle *AStyle, QRegion *MergeWithRegion)
{
    // Uses a fixed edge instead of a state frame, and keeps 12 pixels for the sort arrow.
    drawItemButton(ACanvas, ARect, AText, AImageList, AImageIndex, Options, ASortType, AState, AStyle, MergeWithRegion,
                   true, 12);
}

void TtvxFlatGridPainter::DrawDropDownButton(TCanvas &ACanvas, const TtvxCustomThemeStyle *, const TRect &ARect,
                                             TtvxThemeButtonOptions, TtvxThemeSortType, TtvxThemeState AState)
{
    TRect r = ARect;
    // Only hot and pressed get a frame, and they are filled with the current brush before the
    // state fill below.
    if (AState == tsHot || AState == tsPressed) {
        DrawFrame3D(ACanvas, r, 0x808080, 0x808080, 1);
        ACanvas.FillRect(r);
    }
    if (AState != tsNormal)
        fillWith(ACanvas, r, AState == tsPressed ? TColor(0x808080) : TColor(0xC0C0C0));
    const int cx = (ARect.Left + ARect.Right) / 2, cy = (ARect.Top + ARect.Bottom) / 2;
    // The triangle is silver when pressed and white otherwise.
    drawTriangle(ACanvas, AState == tsPressed ? clSilver : clWhite,
                 {TPoint(cx - 3, cy - 2), TPoint(cx + 3, cy - 2), TPoint(cx, cy + 1)});
}

void TtvxFlatGridPainter::DrawScrollButton(TCanvas &ACanvas, const TRect &ARect, TtvxThemeDirection ADirection,
                                           TtvxThemeState AState)
{
    // The brush colour is changed just for the frame and fill, then restored before the arrow is
    // drawn.
    const TColor brush = ACanvas.Brush().Color;
    ACanvas.Brush().Color = AState == tsHot ? clSilver : AState == tsPressed ? TColor(0x808080) : clBtnFace;
    TRect r = ARect;
    DrawFrame3D(ACanvas, r, 0x808080, 0x808080, 1);
    ACanvas.FillRect(r);
    ACanvas.Brush().Color = brush;
    DrawScrollArrow(ACanvas, ARect, ADirection, AState);
}

void TtvxFlatGridPainter::DrawTreeButton(TCanvas &ACanvas, TPoint APosition, TtvxTreeButtonKind AKind,
                                         const TtvxCustomThemeStyle *AStyle, bool ASelected)
{
    const TColor fill = AStyle ? AStyle->FillColor() : clWindow;
    // Same as the standard look but with half the lightening and darkening amounts.
    drawTreeButton(ACanvas, APosition, AKind, AStyle, ASelected ? LighterBy(fill, 19) : DarkerBy(fill, 50));
}

// --- themed look ---

TtvxXPGridPainter::TtvxXPGridPainter()
    : FStdPainter(std::make_unique<TtvxStandardGridPainter>()), FThemesEnabled(ThemeServicesEnabled())
{
}

TtvxXPGridPainter::~TtvxXPGridPainter() = default;

QString TtvxXPGridPainter::GetResourcePrefix() const
{
    // This follows the live check, not the flag captured at construction.
    return ThemeServicesEnabled() ? QStringLiteral("XP") : QStringLiteral("STD");
}

TRect TtvxXPGridPainter::GetDropDownButtonRect(const TRect &ARect, TtvxThemeButtonOptions Options)
{
    if (!FThemesEnabled)
        return FStdPainter->GetDropDownButtonRect(ARect, Options);
    // Buttons 45 pixels wide or less get no drop-down part.
    if (ARect.Width() <= 45)
        return TRect(-1, -1, -1, -1);
    TRect r = ARect;
    // A rectangle taller than 20 is cut to 20 and centred: with Top 0 and Height 30, it becomes
    // 5..25.
    if (r.Height() > 20) {
        r.Top += (r.Height() - 20) / 2;
        r.Bottom = r.Top + 20;
    }
    const int sp = GetItemButtonThemeSpacing().cx;
    const bool sort = Options & tboHasSortArrow;
    // With Right 100, images 16 wide and spacing 3, Left is 100-16-6-1 = 77. With a sort arrow,
    // room for two images is kept and Left becomes 100-32-6 = 62.
    r.Left = r.Right - UtilImages()->Width() * (sort ? 2 : 1) - 2 * sp - (sort ? 0 : 1);
    return r;
}

void TtvxXPGridPainter::DrawAxisItem(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState,
                                     const TtvxCustomThemeStyle *AStyle)
{
    QStyle *style = qtStyle();
    if (!FThemesEnabled || !style) {
        FStdPainter->DrawAxisItem(ACanvas, ARect, AState, AStyle);
        return;
    }
    QStyleOptionHeader o;
    // A disabled item is drawn as if it were normal.
    prepare(o, ARect, AState == tsDisabled ? tsNormal : AState);
    style->drawControl(QStyle::CE_HeaderSection, &o, ACanvas.PreparedPainter());
    // The themed section keeps its edges; inside, the cell's style shows, so that selected
    // header cells stand out as in the other looks.
    DrawStyledBackground(ACanvas, ARect.Inflated(-1, -1), AStyle);
}

TSize TtvxXPGridPainter::MeasureAxisItem(TCanvas &ACanvas, TtvxThemeState AState, const TtvxCustomThemeStyle *AStyle)
{
    QStyle *style = qtStyle();
    if (!FThemesEnabled || !style)
        return FStdPainter->MeasureAxisItem(ACanvas, AState, AStyle);
    QStyleOptionHeader o;
    // Measures the label area of a header section laid over a 20 by 20 probe rectangle.
    prepare(o, TRect(0, 0, 20, 20), AState);
    const QRect content = style->subElementRect(QStyle::SE_HeaderLabel, &o);
    return TSize(content.width(), content.height());
}

void TtvxXPGridPainter::DrawBorder(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState)
{
    QStyle *style = qtStyle();
    if (!FThemesEnabled || !style) {
        FStdPainter->DrawBorder(ACanvas, ARect, AState);
        return;
    }
    // The themed frame may round its corners: the plain one underneath leaves no pixel unpainted.
    FStdPainter->DrawBorder(ACanvas, ARect, AState);
    QStyleOptionFrame o;
    prepare(o, ARect, tsNormal);
    o.lineWidth = 1;
    QPainter *p = ACanvas.PreparedPainter();
    p->save();
    // Clipping to the one-pixel ring stops the themed frame from painting over the interior. save
    // and restore undo the clip.
    p->setClipRegion(QRegion(ARect.ToQRect()) - QRegion(ARect.Inflated(-1, -1).ToQRect()), Qt::IntersectClip);
    style->drawPrimitive(QStyle::PE_FrameLineEdit, &o, p);
    p->restore();
}

void TtvxXPGridPainter::DrawButton(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState)
{
    QStyle *style = qtStyle();
    if (!FThemesEnabled || !style) {
        TtvxCustomGridPainter::DrawButton(ACanvas, ARect, AState);
        return;
    }
    QStyleOptionButton o;
    prepare(o, ARect, AState);
    style->drawControl(QStyle::CE_PushButtonBevel, &o, ACanvas.PreparedPainter());
}

void TtvxXPGridPainter::DrawToolButton(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState)
{
    QStyle *style = qtStyle();
    if (!FThemesEnabled || !style) {
        TtvxCustomGridPainter::DrawToolButton(ACanvas, ARect, AState);
        return;
    }
    QStyleOptionToolButton o;
    prepare(o, ARect, AState);
    // A normal tool button carries neither Raised nor Sunken; hot stays Raised and pressed stays
    // Sunken.
    if (AState == tsNormal)
        o.state &= ~QStyle::State_Raised;
    style->drawPrimitive(QStyle::PE_PanelButtonTool, &o, ACanvas.PreparedPainter());
}

void TtvxXPGridPainter::DrawCheck(TCanvas &ACanvas, const TRect &ARect, TtvxCheckState ACheckState,
                                  TtvxThemeState AState)
{
    QStyle *style = qtStyle();
    if (!FThemesEnabled || !style) {
        FStdPainter->DrawCheck(ACanvas, ARect, ACheckState, AState);
        return;
    }
    QStyleOptionButton o;
    prepare(o, ARect, AState);
    // Checked maps to On, grayed to NoChange, and anything else to Off.
    o.state |= ACheckState == cbChecked ? QStyle::State_On : ACheckState == cbGrayed ? QStyle::State_NoChange : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &o, ACanvas.PreparedPainter());
}

void TtvxXPGridPainter::DrawRadio(TCanvas &ACanvas, const TRect &ARect, bool AChecked, TtvxThemeState AState)
{
    QStyle *style = qtStyle();
    if (!FThemesEnabled || !style) {
        FStdPainter->DrawRadio(ACanvas, ARect, AChecked, AState);
        return;
    }
    QStyleOptionButton o;
    prepare(o, ARect, AState);
    o.state |= AChecked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &o, ACanvas.PreparedPainter());
}

void TtvxXPGridPainter::DrawHeader(TCanvas &ACanvas, const TRect &ARect, const QString &AText, TtvxThemeState AState)
{
    QStyle *style = qtStyle();
    if (!FThemesEnabled || !style) {
        FStdPainter->DrawHeader(ACanvas, ARect, AText, AState);
        return;
    }
    QStyleOptionHeader o;
    prepare(o, ARect, tsNormal);
    style->drawControl(QStyle::CE_HeaderSection, &o, ACanvas.PreparedPainter());
    // With no text, only the section is drawn.
    if (AText.isEmpty())
        return;
    TRect r = ARect;
    // The text colour comes from the palette the section was drawn with.
    ACanvas.Font().SetColor(FromQColor(o.palette.color(QPalette::ButtonText)));
    DrawText(ACanvas, r, AText, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_NOPREFIX);
}

// The themed drop-down rectangle holds the sort arrow left of the filter glyph.
TRect TtvxXPGridPainter::GetSortArrowRect(const TRect &ADropDownRect, TtvxThemeButtonOptions Options)
{
    // The rectangle is empty when themes were off at construction, when there is no sort arrow, or
    // when there is no drop-down (Left is -1). For a drop-down at 62..100 with images 16 wide, the
    // arrow gets 62..80.
    if (!FThemesEnabled || !(Options & tboHasSortArrow) || ADropDownRect.Left < 0)
        return TRect();
    const int glyphLeft = ADropDownRect.Right - 4 - UtilImages()->Width();
    return TRect(ADropDownRect.Left, ADropDownRect.Top, glyphLeft, ADropDownRect.Bottom);
}

void TtvxXPGridPainter::DrawItemButton(TCanvas &ACanvas, const TRect &ARect, const QString &AText,
                                       const TImageList *AImageList, int AImageIndex, TtvxThemeButtonOptions Options,
                                       TtvxThemeSortType ASortType, TtvxThemeState AState,
                                       const TtvxCustomThemeStyle *AStyle, QRegion *MergeWithRegion)
{
    QStyle *style = qtStyle();
    if (!FThemesEnabled || !style) {
        FStdPainter->DrawItemButton(ACanvas, ARect, AText, AImageList, AImageIndex, Options, ASortType, AState, AStyle,
                                    MergeWithRegion);
        return;
    }
    TRect dropDown(-1, -1, -1, -1);
    // Any option bit requests the rectangle, so the text keeps clear of it even when only a sort
    // arrow is set.
    if (Options)
        dropDown = GetDropDownButtonRect(ARect, Options);
    QStyleOptionButton o;
    prepare(o, ARect, AState);
    style->drawControl(QStyle::CE_PushButtonBevel, &o, ACanvas.PreparedPainter());
    if (MergeWithRegion)
        *MergeWithRegion += ARect.ToQRect();
    // The text area starts from the style's contents rectangle and is then moved in and to the
    // right, as in the plain looks.
    TRect text = TRect::FromQRect(style->subElementRect(QStyle::SE_PushButtonContents, &o)).Inflated(-1, -1).Offset(1, 0);
    if (AImageList && AImageIndex != -1) {
        AImageList->Draw(ACanvas, text.Left, text.Top + (text.Height() - AImageList->Height()) / 2, AImageIndex);
        text.Left += AImageList->Width() + 2;
    }
    if (dropDown.Left >= 0 && !dropDown.IsEmpty())
        text.Right = dropDown.Left - 1;
    // Only the style's font is used. The colour is always button text, there is no background
    // fill, and text is never italic.
    if (AStyle)
        ACanvas.Font().Assign(*AStyle->Font());
    ACanvas.Font().SetColor(clBtnText);
    DrawText(ACanvas, text, AText, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_NOPREFIX);
}

void TtvxXPGridPainter::DrawDropDownButton(TCanvas &ACanvas, const TtvxCustomThemeStyle *AStyle, const TRect &ARect,
                                           TtvxThemeButtonOptions Options, TtvxThemeSortType ASortType,
                                           TtvxThemeState AState)
{
    QStyle *style = qtStyle();
    if (!FThemesEnabled || !style) {
        FStdPainter->DrawDropDownButton(ACanvas, AStyle, ARect, Options, ASortType, AState);
        return;
    }
    // Without the drop-down flag, the themed look draws nothing here.
    if (!(Options & tboHasDropDownButton))
        return;
    // The separator line stops three pixels short of each end.
    DrawLine(ACanvas, clBtnShadow, ARect.Left, ARect.Top + 3, ARect.Left, ARect.Bottom - 3);
    TImageList *u = UtilImages();
    const int glyph = (Options & tboHasFilteredValues) ? 8 : 7;
    const TRect content = ARect.Inflated(-2, -2);
    const int gy = content.Top + (content.Height() - u->Height()) / 2;
    // With content right at 98 and images 16 wide, the glyph is at x 80 and the sort arrow at x
    // 64, on the same row.
    if (Options & tboHasSortArrow) {
        const int gx = content.Right - u->Width() - 2;
        u->Draw(ACanvas, gx, gy, glyph);
        DrawSortArrow(ACanvas, AStyle, TPoint(gx - u->Width(), gy), ASortType);
    } else {
        u->Draw(ACanvas, content.Left + (content.Width() - u->Width()) / 2, gy, glyph);
    }
}

void TtvxXPGridPainter::DrawSortArrow(TCanvas &ACanvas, const TtvxCustomThemeStyle *AStyle, TPoint APosition,
                                      TtvxThemeSortType AArrowType)
{
    if (!FThemesEnabled || !qtStyle()) {
        FStdPainter->DrawSortArrow(ACanvas, AStyle, APosition, AArrowType);
        return;
    }
    // The arrow is taken from the utility images as one of three glyphs.
    UtilImages()->Draw(ACanvas, APosition.X, APosition.Y, AArrowType == tstUp ? 4 : AArrowType == tstDown ? 5 : 6);
}

void TtvxXPGridPainter::DrawTreeButton(TCanvas &ACanvas, TPoint APosition, TtvxTreeButtonKind AKind,
                                       const TtvxCustomThemeStyle *AStyle, bool ASelected)
{
    QStyle *style = qtStyle();
    if (!FThemesEnabled || !style) {
        FStdPainter->DrawTreeButton(ACanvas, APosition, AKind, AStyle, ASelected);
        return;
    }
    // These two kinds come from the utility images. Plus and minus boxes are drawn as a branch
    // indicator instead.
    if (AKind == tbkTreeButtonPlus || AKind == tbkTreeButtonMinus) {
        UtilImages()->Draw(ACanvas, APosition.X, APosition.Y, AKind == tbkTreeButtonPlus ? 2 : 3);
        return;
    }
    QStyleOption o;
    // Uses a 9 by 9 box like the plain looks, flagged as having children, and open for the minus
    // kind.
    prepare(o, Bounds(APosition.X, APosition.Y, 9, 9), tsNormal);
    o.state |= QStyle::State_Children;
    if (AKind == tbkMinusButton)
        o.state |= QStyle::State_Open;
    style->drawPrimitive(QStyle::PE_IndicatorBranch, &o, ACanvas.PreparedPainter());
}

void TtvxXPGridPainter::DrawScrollButton(TCanvas &ACanvas, const TRect &ARect, TtvxThemeDirection ADirection,
                                         TtvxThemeState AState)
{
    QStyle *style = qtStyle();
    if (!FThemesEnabled || !style) {
        TtvxCustomGridPainter::DrawScrollButton(ACanvas, ARect, ADirection, AState);
        return;
    }
    // The area is filled with the current brush before the bevel goes on top.
    ACanvas.FillRect(ARect);
    QStyleOptionButton bevel;
    prepare(bevel, ARect, AState);
    QPainter *p = ACanvas.PreparedPainter();
    style->drawControl(QStyle::CE_PushButtonBevel, &bevel, p);
    QStyleOption o;
    prepare(o, ARect, AState);
    const QStyle::PrimitiveElement arrow = ADirection == tdLeft    ? QStyle::PE_IndicatorArrowRight
                                           : ADirection == tdRight ? QStyle::PE_IndicatorArrowLeft
                                           : ADirection == tdUp    ? QStyle::PE_IndicatorArrowUp
                                                                   : QStyle::PE_IndicatorArrowDown;
    style->drawPrimitive(arrow, &o, p);
}

void TtvxXPGridPainter::DrawStatus(TCanvas &ACanvas, TRect &ARect, const TtvxCustomThemeStyle *AStyle)
{
    QStyle *style = qtStyle();
    if (!FThemesEnabled || !style) {
        TtvxCustomGridPainter::DrawStatus(ACanvas, ARect, AStyle);
        return;
    }
    // Some styles draw no status panel at all: the area style goes first.
    DrawStyledBackground(ACanvas, ARect, AStyle);
    QStyleOption o;
    prepare(o, ARect, tsNormal);
    style->drawPrimitive(QStyle::PE_PanelStatusBar, &o, ACanvas.PreparedPainter());
    // The rectangle comes back one pixel smaller on each side.
    ARect = ARect.Inflated(-1, -1);
}

void TtvxXPGridPainter::DrawStatusPane(TCanvas &ACanvas, const TRect &ARect)
{
    QStyle *style = qtStyle();
    if (!FThemesEnabled || !style) {
        TtvxCustomGridPainter::DrawStatusPane(ACanvas, ARect);
        return;
    }
    QStyleOption o;
    prepare(o, ARect, tsNormal);
    style->drawPrimitive(QStyle::PE_FrameStatusBarItem, &o, ACanvas.PreparedPainter());
}

TRect TtvxXPGridPainter::GetSizeGripRect(const TRect &ARect)
{
    if (!FThemesEnabled || !qtStyle())
        return TtvxCustomGridPainter::GetSizeGripRect(ARect);
    // The grip is 14 pixels wide and stops one pixel short of the right edge.
    return TRect(ARect.Right - 15, ARect.Top, ARect.Right - 1, ARect.Bottom);
}

void TtvxXPGridPainter::DrawSizeGrip(TCanvas &ACanvas, const TRect &ARect)
{
    QStyle *style = qtStyle();
    if (!FThemesEnabled || !style) {
        TtvxCustomGridPainter::DrawSizeGrip(ACanvas, ARect);
        return;
    }
    QStyleOptionSizeGrip o;
    // The grip is drawn from two pixels left of the given rectangle.
    prepare(o, TRect(ARect.Left - 2, ARect.Top, ARect.Right, ARect.Bottom), tsNormal);
    o.corner = Qt::BottomRightCorner;
    style->drawControl(QStyle::CE_SizeGrip, &o, ACanvas.PreparedPainter());
}

void TtvxXPGridPainter::DrawDataCellFrame(TCanvas &ACanvas, const TRect &ARect)
{
    // The bottom and right inner lines are drawn the same way whether or not themes are on.
    DrawLine(ACanvas, 0xE5D7D0, ARect.Left, ARect.Bottom - 1, ARect.Right, ARect.Bottom - 1);
    DrawLine(ACanvas, 0xE5D7D0, ARect.Right - 1, ARect.Top, ARect.Right - 1, ARect.Bottom);
}
