/*
 * Draws the grid's visual parts on a TCanvas: a strip of small utility pictures painted in code
 * and registered once per process, 3D frames in platform colours, and the painter base class whose
 * virtual methods draw data and axis cells, headers, buttons, check boxes, scroll arrows, the
 * status bar and the size grip. Building a grid painter registers the picture strip, and
 * UtilImages later loads it by a name that ends in GetResourcePrefix(). Many methods save the
 * canvas pen, brush, font or background mode and put them back before returning. Cell methods take
 * a zoom in percent and scale fonts, images and button steps with MulDiv. DrawAxisCell and
 * MeasureAxisCell share buttonStep and the same layout, so a measured width fits what is later
 * drawn.
 */
#include "views/tvxGridPainter.h"

#include "platform/rtl/ProcessObjects.h"

#include <QPainter>
#include <QPainterPath>

// --- pictures drawn in code ---

namespace {

// Ten-pixel utility images on magenta: 0, 1 boxes, 2 and 3 hierarchy buttons (plus, minus),
// 4, 5, 6 sort arrows (up, down, unknown), 7 the drop-down filter glyph, 8 the same for a
// field with filtered values.
QImage drawUtilImages()
{
    // Nine 10×10 pictures side by side, picture k starting at x = 10·k. The magenta fill is the
    // mask colour that UtilImages passes to AddMasked as clFuchsia.
    QImage img(90, 10, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    QPainter p(&img);
    const QColor dark(64, 64, 64), grey(128, 128, 128), blue(30, 70, 160);
    // An 8×8 white square with a grey border and a dark horizontal bar; with plus set, a vertical
    // bar crosses it.
    auto box = [&](int x0, bool plus) {
        p.fillRect(x0 + 1, 1, 8, 8, Qt::white);
        p.setPen(grey);
        p.drawRect(x0 + 1, 1, 7, 7);
        p.setPen(dark);
        p.drawLine(x0 + 3, 5, x0 + 6, 5);
        if (plus)
            p.drawLine(x0 + 5, 3, x0 + 5, 7);
    };
    box(0, true);
    box(10, false);
    // Hierarchy buttons: a stem with two branches.
    for (int k = 0; k < 2; ++k) {
        const int x0 = 20 + 10 * k;
        p.setPen(blue);
        p.drawLine(x0 + 2, 2, x0 + 2, 7);
        p.drawLine(x0 + 2, 3, x0 + 4, 3);
        p.drawLine(x0 + 2, 7, x0 + 4, 7);
        // The first button ends its branches in filled squares, the second in short lines.
        if (k == 0) {
            p.fillRect(x0 + 5, 2, 3, 3, blue);
            p.fillRect(x0 + 5, 6, 3, 3, blue);
        } else {
            p.drawLine(x0 + 6, 3, x0 + 8, 3);
            p.drawLine(x0 + 6, 7, x0 + 8, 7);
        }
    }
    // A grey filled triangle 7 pixels wide whose base and tip lie 2 pixels either side of cy.
    auto triangle = [&](int x0, int cy, bool up) {
        QPolygon t;
        if (up)
            t << QPoint(x0 + 1, cy + 2) << QPoint(x0 + 8, cy + 2) << QPoint(x0 + 4, cy - 2);
        else
            t << QPoint(x0 + 1, cy - 2) << QPoint(x0 + 8, cy - 2) << QPoint(x0 + 4, cy + 2);
        p.setPen(grey);
        p.setBrush(grey);
        p.drawPolygon(t);
    };
    triangle(40, 5, true);
    triangle(50, 4, false);
    // Picture 6 stacks both arrows: the up arrow at cy 2 fills rows 0 to 4, the down arrow at cy 7
    // fills rows 5 to 9.
    triangle(60, 2, true);
    triangle(60, 7, false);
    // Filter glyph: a small funnel; filled dark blue when values are filtered.
    for (int k = 0; k < 2; ++k) {
        const int x0 = 70 + 10 * k;
        QPolygon funnel;
        // The funnel's top edge runs from x0+1 to x0+8 on row 1 and narrows to a two-pixel stem
        // that reaches row 8.
        funnel << QPoint(x0 + 1, 1) << QPoint(x0 + 8, 1) << QPoint(x0 + 5, 5) << QPoint(x0 + 5, 8)
               << QPoint(x0 + 4, 8) << QPoint(x0 + 4, 5);
        p.setPen(dark);
        p.setBrush(k == 0 ? QColor(Qt::white) : blue);
        p.drawPolygon(funnel);
    }
    // Ends painting before the image is returned, so the copy handed back is complete.
    p.end();
    return img;
}

// Registers the painters' bitmaps once for the process objects' lifetime.
struct TtvxPainterBitmaps {
    // UtilImages looks the strip up under "TVXUTILS_" plus GetResourcePrefix(), so it finds this
    // strip only when the prefix is "XP".
    TtvxPainterBitmaps() { RegisterResourceBitmap(QStringLiteral("TVXUTILS_XP"), &drawUtilImages); }
};

} // namespace

void RegisterPainterBitmaps()
{
    // Called by every grid painter's constructor; the holder object, and with it the registration,
    // is created at the first call only.
    TProcessObjects::Get<TtvxPainterBitmaps>();
}

// --- platform frames ---

void DrawEdge(TCanvas &ACanvas, const TRect &ARect, quint8 ABorders)
{
    // A working copy passed on to each DrawFrame3D call, so the inner frame uses the rectangle the
    // outer call leaves behind.
    TRect r = ARect;
    // When both the raised and sunken bits are set, raised wins for the outer and for the inner
    // frame alike.
    if (ABorders & (bdrRaisedOuter | bdrSunkenOuter)) {
        if (ABorders & bdrRaisedOuter)
            DrawFrame3D(ACanvas, r, cl3DLight, cl3DDkShadow, 1);
        else
            DrawFrame3D(ACanvas, r, clBtnShadow, clBtnHighlight, 1);
    }
    if (ABorders & (bdrRaisedInner | bdrSunkenInner)) {
        if (ABorders & bdrRaisedInner)
            DrawFrame3D(ACanvas, r, clBtnHighlight, clBtnShadow, 1);
        else
            DrawFrame3D(ACanvas, r, cl3DDkShadow, cl3DLight, 1);
    }
}

TRect DrawPushButtonFrame(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState)
{
    // The face fill uses the button colour, then the caller's brush colour is put back.
    const TColor brush = ACanvas.Brush().Color;
    ACanvas.Brush().Color = clBtnFace;
    ACanvas.FillRect(ARect);
    ACanvas.Brush().Color = brush;
    TRect r = ARect;
    // Pressed draws one flat shadow frame; other states draw two frames for a raised bevel. The
    // returned r is the rectangle as the frame calls leave it.
    if (AState == tsPressed) {
        DrawFrame3D(ACanvas, r, clBtnShadow, clBtnShadow, 1);
    } else {
        DrawFrame3D(ACanvas, r, clBtnHighlight, cl3DDkShadow, 1);
        DrawFrame3D(ACanvas, r, cl3DLight, clBtnShadow, 1);
    }
    return r;
}

// --- painter base ---

TtvxCustomPainter::TtvxCustomPainter() = default;
TtvxCustomPainter::~TtvxCustomPainter() = default;

TtvxCustomGridPainter::TtvxCustomGridPainter()
{
    RegisterPainterBitmaps();
}

TtvxCustomGridPainter::~TtvxCustomGridPainter() = default;

TImageList *TtvxCustomGridPainter::UtilImages()
{
    // Built at the first call only; if no bitmap is found the list stays empty and loading is not
    // tried again, because FUtilImages is already set.
    if (!FUtilImages) {
        FUtilImages = std::make_unique<TImageList>(10, 10);
        if (auto bmp = LoadResourceBitmap(QStringLiteral("TVXUTILS_") + GetResourcePrefix()))
            FUtilImages->AddMasked(bmp.get(), clFuchsia);
    }
    return FUtilImages.get();
}

void TtvxCustomGridPainter::DrawStyledBackground(TCanvas &ACanvas, const TRect &ARect, const TtvxCustomThemeStyle *AStyle)
{
    if (AStyle)
        ::DrawStyledBackground(ACanvas, ARect, *AStyle);
}

void TtvxCustomGridPainter::DrawBody(TCanvas &ACanvas, const TRect &ARect, const TtvxCustomThemeStyle *AStyle)
{
    DrawStyledBackground(ACanvas, ARect, AStyle);
}

TRect TtvxCustomGridPainter::GetDropDownButtonRect(const TRect &ARect, TtvxThemeButtonOptions)
{
    // A rectangle of (-1,-1,-1,-1) means no button; a cell 45 pixels wide or narrower gets none.
    if (ARect.Width() <= 45)
        return TRect(-1, -1, -1, -1);
    // Example: a 100×30 cell becomes 98×28, is centred down to 16 pixels high (Top moves down by
    // 6), then Left moves so that the button is a 16×16 square at the right edge.
    TRect r = ARect.Inflated(-1, -1);
    if (r.Height() > 16) {
        r.Top += (r.Height() - 16) / 2;
        r.Bottom = r.Top + 16;
    }
    r.Left = r.Right - r.Height();
    return r;
}

void TtvxCustomGridPainter::DrawFocusRect(TCanvas &ACanvas, const TRect &ARect)
{
    ACanvas.DrawFocusRect(ARect);
}

void TtvxCustomGridPainter::DrawDottedHLine(TCanvas &ACanvas, int Y, int X1, int X2)
{
    // Every second pixel from X1 up to, but not including, X2; nothing is drawn when X2 <= X1.
    for (int x = X1; x < X2; x += 2)
        ACanvas.SetPixel(x, Y, clBtnShadow);
}

void TtvxCustomGridPainter::DrawDottedVLine(TCanvas &ACanvas, int X, int Y1, int Y2)
{
    for (int y = Y1; y < Y2; y += 2)
        ACanvas.SetPixel(X, y, clBtnShadow);
}

// --- text ---

int TtvxCustomGridPainter::DrawText(TCanvas &ACanvas, TRect &ARect, const QString &AText, quint32 AFormat,
                                    TFontStyles StyleModifiers)
{
    const TBkMode mode = ACanvas.BkMode();
    // A DT_CALCRECT call only measures, so the background mode is left alone in that case.
    if (!(AFormat & DT_CALCRECT))
        ACanvas.SetBkMode(bkTransparent);
    const TFontStyles style = ACanvas.Font().Style();
    // The modifiers are added to the canvas's current style for this call only; the style and mode
    // are restored afterwards, and the height DrawText reports is returned.
    ACanvas.Font().SetStyle(style | StyleModifiers);
    const int h = ACanvas.DrawText(AText, ARect, AFormat);
    ACanvas.Font().SetStyle(style);
    ACanvas.SetBkMode(mode);
    return h;
}

void TtvxCustomGridPainter::DrawStyledText(TCanvas &ACanvas, const TRect &ARect, const QString &AText,
                                           quint32 AFormat, const TtvxCustomThemeStyle *AStyle,
                                           TFontStyles StyleModifiers, int ASpacing, int ASelStart, int ASelLength)
{
    // Measuring and a null style both draw nothing.
    if ((AFormat & DT_CALCRECT) || !AStyle)
        return;
    DrawStyledBackground(ACanvas, ARect, AStyle);
    TRect r = ARect.Inflated(-ASpacing, -ASpacing);
    const TColor fontColor = ACanvas.Font().Color();
    const TColor brushColor = ACanvas.Brush().Color;
    ACanvas.Font().Assign(*AStyle->Font());
    ACanvas.Font().SetColor(AStyle->TextColor());
    if (ASelLength <= 0) {
        DrawText(ACanvas, r, AText, AFormat, StyleModifiers);
    } else {
        // ASelStart counts from 1. Example: "Hello" with start 2 and length 3 splits into "H",
        // "ell" and "o".
        const QString before = AText.left(ASelStart - 1);
        const QString sel = AText.mid(ASelStart - 1, ASelLength);
        const QString rest = AText.mid(ASelStart - 1 + ASelLength);
        TRect part = r;
        DrawText(ACanvas, part, before, AFormat, StyleModifiers);
        const int x1 = r.Left + ACanvas.TextWidth(before);
        const int w = ACanvas.TextWidth(sel);
        // The selection is drawn inverted: a box in the text colour, widened by half the spacing,
        // holding the selected text in the fill colour.
        const TRect selRect = TRect(x1, r.Top, x1 + w, r.Bottom).Inflated(ASpacing / 2, ASpacing / 2);
        ACanvas.Brush().Color = AStyle->TextColor();
        ACanvas.FillRect(selRect);
        ACanvas.Font().SetColor(AStyle->FillColor());
        part = TRect(x1, r.Top, r.Right, r.Bottom);
        DrawText(ACanvas, part, sel, AFormat, StyleModifiers);
        ACanvas.Font().SetColor(AStyle->TextColor());
        // Subtracting the half spacing the box gained puts the rest right after the selected
        // text's measured width.
        part = TRect(selRect.Right - ASpacing / 2, r.Top, r.Right, r.Bottom);
        DrawText(ACanvas, part, rest, AFormat, StyleModifiers);
    }
    ACanvas.Font().SetColor(fontColor);
    ACanvas.Brush().Color = brushColor;
}

// --- cells ---

namespace {
void takeStyleFont(TCanvas &c, const TtvxCustomThemeStyle *s, int scale)
{
    // A null style leaves the canvas font as it is.
    if (!s)
        return;
    c.Font().Assign(*s->Font());
    c.Font().SetColor(s->TextColor());
    // Example: a font height of -12 at zoom 150 becomes -18.
    if (scale != 100)
        c.Font().SetHeight(MulDiv(s->Font()->Height(), scale, 100));
}

void drawScaledImage(TCanvas &c, const TImageList *images, int index, int x, int y, int scale)
{
    // The picture is stretched to the zoomed size; a 16×16 list at zoom 125 is drawn 20×20.
    const TRect r = Bounds(x, y, MulDiv(images->Width(), scale, 100), MulDiv(images->Height(), scale, 100));
    DrawImageListItem(c, images, index, r);
}

// How far the text of a header cell moves right for each button before it: a 9-pixel
// button and a 3-pixel gap; above 100 % the step grows with the zoom, so that the larger
// text keeps clear of the button.
int buttonStep(int scale)
{
    // Example: zoom 150 gives MulDiv(12, 150, 100) = 18; any zoom up to 100 keeps 12.
    return scale > 100 ? MulDiv(12, scale, 100) : 12;
}
} // namespace

void TtvxCustomGridPainter::DrawDataCell(TCanvas &ACanvas, const TRect &ARect, const QString &AText,
                                         TAlignment AAlignment, TtvxThemeCellStates AStates,
                                         const TtvxCustomThemeStyle *AStyle, int AScale, const TImageList *AImages,
                                         int AImageIndex, const TDrawDataCellHookProc &HookProc, void *HookData)
{
    // Order matters: background, style font and frame come first, so the hook draws over them and
    // the focus rectangle sits under the image and text.
    DrawStyledBackground(ACanvas, ARect, AStyle);
    takeStyleFont(ACanvas, AStyle, AScale);
    DrawDataCellFrame(ACanvas, ARect);
    TRect inner = ARect.Inflated(-1, -1);
    bool canImage = true, canText = true;
    // The hook may move inner and clear canImage or canText to take over that part of the drawing.
    if (HookProc)
        HookProc(HookData, this, ACanvas, inner, canImage, canText);
    if (AStates & tcsFocused)
        DrawFocusRect(ACanvas, ARect);
    inner.Left += 2;
    inner.Right -= 2;
    int textLeft = inner.Left;
    // The image sits 2 pixels inside the padded area, centred vertically, and the text starts 2
    // pixels after its zoomed width.
    if (canImage && AImages && AImageIndex != -1) {
        const int h = MulDiv(AImages->Height(), AScale, 100);
        drawScaledImage(ACanvas, AImages, AImageIndex, inner.Left + 2, inner.Top + (inner.Height() - h) / 2, AScale);
        textLeft = inner.Left + 2 + MulDiv(AImages->Width(), AScale, 100) + 2;
    }
    if (!canText)
        return;
    const TSize ext = ACanvas.TextExtent(AText);
    TRect tr;
    tr.Top = inner.Top + (inner.Height() - ext.cy) / 2;
    tr.Bottom = tr.Top + ext.cy;
    // Example with inner from 10 to 110, textLeft 10 and a 40-pixel text: right alignment puts
    // Left at max(10, 69) = 69, centring at max(10, 40) = 40, and left alignment at 11. The max
    // keeps the text from running over the image.
    switch (AAlignment) {
    case taRightJustify:
        tr.Left = std::max(textLeft, inner.Right - ext.cx - 1);
        break;
    case taCenter:
        tr.Left = std::max(textLeft, (textLeft + inner.Right - ext.cx) / 2);
        break;
    default:
        tr.Left = textLeft + 1;
        break;
    }
    tr.Right = inner.Right;
    TRect clipped;
    // The text is cut to the area right of the image; when no room is left, nothing is drawn.
    if (!IntersectRect(clipped, tr, TRect(textLeft, inner.Top, inner.Right, inner.Bottom)))
        return;
    // No prefix handling: a cell text such as "Smith & Sons" keeps its "&".
    DrawText(ACanvas, clipped, AText, DT_SINGLELINE | DT_EXPANDTABS | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void TtvxCustomGridPainter::DrawDataCellFrame(TCanvas &ACanvas, const TRect &ARect)
{
    // Only the bottom and right edges are drawn, so neighbouring cells show a single line between
    // them.
    const TColor c = DarkerBy(clBtnHighlight, 50);
    DrawLine(ACanvas, c, ARect.Left, ARect.Bottom - 1, ARect.Right, ARect.Bottom - 1);
    DrawLine(ACanvas, c, ARect.Right - 1, ARect.Top, ARect.Right - 1, ARect.Bottom);
}

void TtvxCustomGridPainter::DrawAxisCell(TCanvas &ACanvas, const TRect &ARect, const QString &AText,
                                         TtvxPaintCellAxisProperties P, TAlignment AAlignment, TtvxThemeState AState,
                                         const TtvxCustomThemeStyle *AStyle, int AScale, TPoint &TreeButtonPos,
                                         TPoint &HierButtonPos, const TImageList *AImages, int AImageIndex,
                                         bool ShowEllipsis)
{
    // Button positions stay (-1,-1) for any button not drawn, so callers can tell which buttons
    // exist.
    TreeButtonPos = HierButtonPos = TPoint(-1, -1);
    // Cells too small to hold anything are left unpainted.
    if (ARect.IsEmpty() || ARect.Height() <= 2 || ARect.Width() <= 3)
        return;
    DrawAxisItem(ACanvas, ARect, AState, AStyle);
    takeStyleFont(ACanvas, AStyle, AScale);
    TRect r = ARect.Inflated(-1, -1);
    r.Left += 3;
    // Checked once before the first step; the hierarchy button repeats the check after the text
    // start has moved.
    const bool roomForButton = r.Width() >= 15 && r.Height() >= 15;
    const int step = buttonStep(AScale);
    if (P & (pcaExpanded | pcaCollapsed)) {
        if (roomForButton) {
            TreeButtonPos = TPoint(r.Left, r.Top + 3);
            DrawTreeButton(ACanvas, TreeButtonPos, (P & pcaCollapsed) ? tbkPlusButton : tbkMinusButton, AStyle, false);
        }
        // The step is taken even when the button has no room, so the text keeps the place
        // MeasureAxisCell counted for it.
        r.Left += step;
    }
    if (P & (pcaHExpanded | pcaHCollapsed | pcaGExpanded | pcaGCollapsed)) {
        if (r.Width() >= 15 && r.Height() >= 15) {
            HierButtonPos = TPoint(r.Left, r.Top + 3);
            DrawTreeButton(ACanvas, HierButtonPos,
                           (P & (pcaHCollapsed | pcaGCollapsed)) ? tbkTreeButtonPlus : tbkTreeButtonMinus, AStyle,
                           false);
        }
        r.Left += step;
    }
    if (P & pcaSort) {
        // The sort arrow is drawn without a room check and always in the unknown direction.
        DrawSortArrow(ACanvas, AStyle, TPoint(r.Left, r.Top + 3), tstUnknown);
        r.Left += step;
    }
    r.Right -= 3;
    r.Top += 1;
    if (AImages && AImageIndex != -1) {
        drawScaledImage(ACanvas, AImages, AImageIndex, r.Left, r.Top, AScale);
        r.Left += MulDiv(AImages->Width(), AScale, 100) + 3;
    }
    // Axis texts wrap over several lines, and "&" is shown as written.
    quint32 fmt = DT_WORDBREAK | DT_NOPREFIX;
    if (AAlignment == taRightJustify)
        fmt |= DT_RIGHT;
    else if (AAlignment == taCenter)
        fmt |= DT_CENTER;
    if (ShowEllipsis)
        fmt |= DT_END_ELLIPSIS | DT_MODIFYSTRING;
    DrawText(ACanvas, r, AText.trimmed(), fmt);
}

TSize TtvxCustomGridPainter::MeasureAxisCell(TCanvas &ACanvas, TSize ASize, const QString &AText,
                                             TtvxPaintCellAxisProperties P, TAlignment AAlignment,
                                             TtvxThemeState AState, const TtvxCustomThemeStyle *AStyle, int AScale,
                                             bool GrowInHeight, const TImageList *AImages, int AImageIndex)
{
    takeStyleFont(ACanvas, AStyle, AScale);
    // The width starts at a fixed margin and adds a step for each kind of button flagged, as
    // DrawAxisCell does.
    int width = 9, imageHeight = 0;
    const int step = buttonStep(AScale);
    if (P & (pcaExpanded | pcaCollapsed))
        width += step;
    if (P & (pcaHExpanded | pcaHCollapsed | pcaGExpanded | pcaGCollapsed))
        width += step;
    if (P & pcaSort)
        width += step;
    if (AImages && AImageIndex != -1) {
        width += MulDiv(AImages->Width(), AScale, 100) + 3;
        imageHeight = MulDiv(AImages->Height(), AScale, 100);
    }
    quint32 fmt = DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP | DT_CALCRECT;
    if (AAlignment == taRightJustify)
        fmt |= DT_RIGHT;
    else if (AAlignment == taCenter)
        fmt |= DT_CENTER;
    const QString text = AText.trimmed();
    // The text is measured in the width left over after the buttons and image.
    TRect tr(0, 0, ASize.cx - width, ASize.cy);
    if (GrowInHeight) {
        // An empty text is measured as "X", so the cell keeps at least one line's height.
        DrawText(ACanvas, tr, text.isEmpty() ? QStringLiteral("X") : text, fmt);
    } else {
        DrawText(ACanvas, tr, text, fmt);
        const int needed = std::max(tr.Height(), imageHeight);
        // If the wrapped text is taller than the given height, the width is scaled up from the
        // one-line width by needed height over line height, and the text is measured again.
        // Example: a 200×16 line needing 32 pixels is measured again in a width of 400.
        if (needed > ASize.cy) {
            TRect line(0, 0, 4096, 4096);
            DrawText(ACanvas, line, text, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
            const int h1 = std::max(1, line.Height());
            tr = TRect(0, 0, int(std::lround(double(line.Width()) * needed / h1)), ASize.cy);
            DrawText(ACanvas, tr, text, fmt);
        }
    }
    // The result adds the button and image width, and 6 to the taller of the text and the image.
    return TSize(width + tr.Width(), std::max(imageHeight, tr.Height()) + 6);
}

// --- small elements ---

void TtvxCustomGridPainter::DrawSplitLine(TCanvas &ACanvas, TPoint AStartPos, TPoint AEndPos)
{
    const TPen saved = ACanvas.Pen();
    ACanvas.Pen().Style = psDot;
    ACanvas.Pen().Width = 1;
    // A dotted white XOR line: drawing the same line a second time removes it, so a split line can
    // be moved without redrawing the grid. The caller's pen is restored.
    ACanvas.Pen().Mode = pmXor;
    ACanvas.Pen().Color = clWhite;
    ACanvas.MoveTo(AStartPos.X, AStartPos.Y);
    ACanvas.LineTo(AEndPos.X, AEndPos.Y);
    ACanvas.Pen() = saved;
}

void TtvxCustomGridPainter::DrawScrollArrow(TCanvas &ACanvas, const TRect &ARect, TtvxThemeDirection ADirection,
                                            TtvxThemeState AState)
{
    // Three lines of 5, 3 and 1 pixels centred on the rectangle's middle. Example for tdDown: rows
    // cy-1, cy and cy+1 carry 5, 3 and 1 pixels, so the tip points down.
    const TColor color = AState == tsDisabled ? TColor(0x808080) : clBlack;
    const int cx = (ARect.Left + ARect.Right) / 2, cy = (ARect.Top + ARect.Bottom) / 2;
    if (ADirection == tdRight || ADirection == tdLeft) {
        // tdRight points left: the 5-pixel line at the right, the tip two columns to the left.
        for (int i = 0; i < 3; ++i) {
            const int len = 5 - 2 * i;
            const int x = ADirection == tdRight ? cx + 1 - i : cx - 1 + i;
            DrawLine(ACanvas, color, x, cy - len / 2, x, cy + len / 2 + 1);
        }
    } else {
        for (int i = 0; i < 3; ++i) {
            const int len = 5 - 2 * i;
            const int y = ADirection == tdDown ? cy - 1 + i : cy + 1 - i;
            DrawLine(ACanvas, color, cx - len / 2, y, cx + len / 2 + 1, y);
        }
    }
}

void TtvxCustomGridPainter::DrawScrollButton(TCanvas &ACanvas, const TRect &ARect, TtvxThemeDirection ADirection,
                                             TtvxThemeState AState)
{
    DrawButton(ACanvas, ARect, AState);
    DrawScrollArrow(ACanvas, ARect, ADirection, AState);
}

void TtvxCustomGridPainter::DrawButton(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState)
{
    DrawPushButtonFrame(ACanvas, ARect, AState);
}

void TtvxCustomGridPainter::DrawToolButton(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState)
{
    // Tool buttons stay flat in the normal state and get a frame in every other state.
    if (AState != tsNormal)
        DrawButton(ACanvas, ARect, AState);
}

TRect TtvxCustomGridPainter::GetButtonContent(TCanvas &, const TRect &ARect, TtvxThemeState)
{
    return ARect.Inflated(-2, -2);
}

void TtvxCustomGridPainter::DrawRowIndicator(TCanvas &ACanvas, const TRect &ARect, const TtvxCustomThemeStyle *AStyle)
{
    const TPen pen = ACanvas.Pen();
    const TBrush brush = ACanvas.Brush();
    // A small right-pointing triangle, 6 pixels high, in the fill colour made darker (button face
    // when no style is given).
    const TColor c = DarkerBy(AStyle ? AStyle->FillColor() : clBtnFace, 50);
    ACanvas.Pen().Color = c;
    ACanvas.Brush().Color = c;
    ACanvas.Brush().Style = bsSolid;
    const int cx = (ARect.Left + ARect.Right) / 2, cy = (ARect.Top + ARect.Bottom) / 2;
    ACanvas.Polygon({TPoint(cx - 2, cy - 3), TPoint(cx - 2, cy + 3), TPoint(cx + 1, cy)});
    ACanvas.Pen() = pen;
    ACanvas.Brush() = brush;
}

void TtvxCustomGridPainter::DrawStatus(TCanvas &ACanvas, TRect &ARect, const TtvxCustomThemeStyle *AStyle)
{
    DrawLine(ACanvas, clBtnShadow, ARect.Left, ARect.Top, ARect.Right, ARect.Top);
    // The caller's rectangle is shrunk by the separator line, so it then holds only the area below
    // it.
    ARect.Top += 1;
    DrawStyledBackground(ACanvas, ARect, AStyle);
}

void TtvxCustomGridPainter::DrawStatusPane(TCanvas &ACanvas, const TRect &ARect)
{
    DrawLine(ACanvas, clBtnShadow, ARect.Right - 1, ARect.Top, ARect.Right - 1, ARect.Bottom);
}

TRect TtvxCustomGridPainter::GetSizeGripRect(const TRect &ARect)
{
    // An 11×11 square set 2 pixels in from the bottom-right corner.
    return TRect(ARect.Right - 13, ARect.Bottom - 13, ARect.Right - 2, ARect.Bottom - 2);
}

void TtvxCustomGridPainter::DrawSizeGrip(TCanvas &ACanvas, const TRect &ARect)
{
    for (int k = 0; k < 3; ++k) {
        // Three diagonal groups at 2, 6 and 10 pixels from the corner.
        const int d = 4 * k + 2;
        // Two pixels of shadow, then one of highlight further up and left.
        DrawLine(ACanvas, clBtnShadow, ARect.Right - d, ARect.Bottom, ARect.Right, ARect.Bottom - d);
        DrawLine(ACanvas, clBtnShadow, ARect.Right - d - 1, ARect.Bottom, ARect.Right, ARect.Bottom - d - 1);
        DrawLine(ACanvas, clBtnHighlight, ARect.Right - d - 2, ARect.Bottom, ARect.Right, ARect.Bottom - d - 2);
    }
}

TRect TtvxCustomGridPainter::GetCheckRect(const TRect &ARect)
{
    TRect r = ARect.Inflated(-2, -2);
    // A square at the left edge, as high as the padded rectangle.
    r.Right = r.Left + r.Height();
    return r;
}

namespace {
void checkBrush(TCanvas &c, TtvxThemeState s)
{
    // The normal state keeps the caller's brush colour.
    switch (s) {
    case tsHot: c.Brush().Color = LighterBy(clHighlight, 38); break;
    case tsPressed: c.Brush().Color = LighterBy(clHighlight, 19); break;
    case tsDisabled: c.Brush().Color = clBtnFace; break;
    default: break;
    }
}
} // namespace

void TtvxCustomGridPainter::DrawCheck(TCanvas &ACanvas, const TRect &ARect, TtvxCheckState ACheckState,
                                      TtvxThemeState AState)
{
    const TBrush brush = ACanvas.Brush();
    const TPen pen = ACanvas.Pen();
    checkBrush(ACanvas, AState);
    ACanvas.Pen().Color = clBlack;
    ACanvas.Rectangle(ARect);
    const TRect in = ARect.Inflated(-2, -2);
    // Checked draws an X between the corners of the inner rectangle; grayed fills it with silver;
    // unchecked leaves only the box.
    if (ACheckState == cbChecked) {
        ACanvas.MoveTo(in.Left, in.Top);
        ACanvas.LineTo(in.Right, in.Bottom);
        ACanvas.MoveTo(in.Left, in.Bottom - 1);
        ACanvas.LineTo(in.Right, in.Top - 1);
    } else if (ACheckState == cbGrayed) {
        ACanvas.Brush().Color = clSilver;
        ACanvas.FillRect(in);
    }
    ACanvas.Brush() = brush;
    ACanvas.Pen() = pen;
}

void TtvxCustomGridPainter::DrawRadio(TCanvas &ACanvas, const TRect &ARect, bool AChecked, TtvxThemeState AState)
{
    const TBrush brush = ACanvas.Brush();
    const TPen pen = ACanvas.Pen();
    const TRect r = ARect.Inflated(-1, -1);
    checkBrush(ACanvas, AState);
    ACanvas.Pen().Color = clBlack;
    ACanvas.Ellipse(r);
    // The mark is a black dot 3 pixels inside the outline.
    if (AChecked) {
        ACanvas.Brush().Color = clBlack;
        ACanvas.Ellipse(r.Inflated(-3, -3));
    }
    ACanvas.Brush() = brush;
    ACanvas.Pen() = pen;
}

void TtvxCustomGridPainter::DrawImageCell(TCanvas &ACanvas, const TRect &ARect, TtvxThemeState AState)
{
    const TBrush brush = ACanvas.Brush();
    const TPen pen = ACanvas.Pen();
    switch (AState) {
    case tsHot:
        ACanvas.Brush().Color = 0xC2EEFF;
        ACanvas.Pen().Color = 0x4DD1F1;
        break;
    case tsPressed:
        ACanvas.Brush().Color = 0x6FC0FF;
        ACanvas.Pen().Color = 0x3FABFF;
        break;
    case tsDisabled:
        ACanvas.Brush().Color = 0x808080;
        ACanvas.Pen().Color = 0x808080;
        break;
    default:
        // The normal state gives the pen the brush colour, so the rectangle is a plain fill
        // without a visible border.
        ACanvas.Pen().Color = ACanvas.Brush().Color;
        break;
    }
    ACanvas.Rectangle(ARect);
    ACanvas.Brush() = brush;
    ACanvas.Pen() = pen;
}

void TtvxCustomGridPainter::DrawScaleSliderButton(TCanvas &ACanvas, const TRect &ARect,
                                                  const TtvxCustomThemeStyle *, TtvxThemeState AState)
{
    const TRect r = ARect.Inflated(-2, -2);
    if (r.IsEmpty())
        return;
    // Drawn at twice the size and scaled down for a smooth circle.
    QImage img(r.Width() * 2, r.Height() * 2, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QColor pen = ToQColor(clBtnShadow);
        QBrush fill(Qt::NoBrush);
        // Hot draws a black outline; pressed draws a highlight outline around a shadow fill; other
        // states draw a shadow outline with no fill.
        if (AState == tsHot)
            pen = Qt::black;
        if (AState == tsPressed) {
            pen = ToQColor(clBtnHighlight);
            fill = QBrush(ToQColor(clBtnShadow));
        }
        p.setPen(QPen(pen, 2));
        p.setBrush(fill);
        p.drawEllipse(QRectF(1, 1, img.width() - 2, img.height() - 2));
    }
    ACanvas.StretchDraw(r, img);
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    // A small plus across the centre, drawn with the canvas's current pen.
    ACanvas.MoveTo(cx - 2, cy);
    ACanvas.LineTo(cx + 3, cy);
    ACanvas.MoveTo(cx, cy - 2);
    ACanvas.LineTo(cx, cy + 3);
}

void TtvxCustomGridPainter::DrawHeaderCell(TCanvas &ACanvas, const TRect &ARect, const QString &AText,
                                           TtvxThemeState AState, const TtvxCustomThemeStyle *AStyle,
                                           const TImageList *AImages, int AImageIndex)
{
    DrawAxisItem(ACanvas, ARect, AState, AStyle);
    TRect r = ARect.Inflated(-1, -1);
    // The header image is drawn at its own size with no zoom, and the text starts 2 pixels after
    // it.
    if (AImages && AImageIndex != -1) {
        AImages->Draw(ACanvas, r.Left, r.Top, AImageIndex);
        r.Left += AImages->Width() + 2;
    }
    // An empty text returns before the style font is taken, so the canvas font stays unchanged.
    if (AText.isEmpty())
        return;
    takeStyleFont(ACanvas, AStyle, 100);
    DrawText(ACanvas, r, AText, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_EXPANDTABS | DT_END_ELLIPSIS | DT_NOPREFIX);
}
