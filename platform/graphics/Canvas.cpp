/*
 * Implements a pixel-exact drawing canvas over a QPainter, where pen, brush and font attributes
 * choose colours and raster modes for each drawing call. The window origin and clip are only
 * recorded by their setters, and the clip is kept in device coordinates. applyState pushes both
 * onto the painter at the start of every drawing call, so setters take effect at the next draw.
 * Lines are plotted as filled strips or pixel by pixel so that their end point is left out, and
 * rectangles treat Right and Bottom as exclusive. Text is measured through QFontMetrics, which
 * needs no painter.
 */
#include "platform/graphics/Canvas.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <cmath>

TCanvas::TCanvas() = default;

TCanvas::TCanvas(QPainter *painter)
{
    SetPainter(painter);
}

TCanvas::~TCanvas() = default;

// Antialiasing is switched off for shapes and text so that fills and lines land on whole pixels.
// The transform and Qt's clipping are cleared because applyState rebuilds them from this canvas's
// state before each draw. With a null painter every drawing method returns early.
void TCanvas::SetPainter(QPainter *painter)
{
    FPainter = painter;
    FWindowOrg = TPoint();
    FHasClip = false;
    FClip = QRegion();
    if (FPainter) {
        FPainter->setRenderHint(QPainter::Antialiasing, false);
        FPainter->setRenderHint(QPainter::TextAntialiasing, false);
        FPainter->resetTransform();
        FPainter->setClipping(false);
    }
}

// --- state ---

void TCanvas::applyState()
{
    // Logical FWindowOrg lands at device (0, 0): with an origin of (10, 5), a pixel drawn at
    // logical (12, 5) appears at device (2, 0).
    FPainter->setTransform(QTransform::fromTranslate(-FWindowOrg.X, -FWindowOrg.Y));
    if (FHasClip) {
        // The clip lives in device coordinates; the region must be moved into logical ones.
        FPainter->setClipRegion(FClip.translated(FWindowOrg.X, FWindowOrg.Y));
    } else {
        FPainter->setClipping(false);
    }
}

// Only records the origin; the painter sees it at the next applyState, and a stored clip stays
// where it is in device space.
void TCanvas::SetWindowOrg(TPoint org)
{
    FWindowOrg = org;
}

void TCanvas::IntersectClipRect(const TRect &r)
{
    // The logical rectangle is moved into device space before intersecting: with origin (10, 0), a
    // rectangle starting at logical x 10 starts at device x 0.
    const QRegion dev(r.ToQRect().translated(-FWindowOrg.X, -FWindowOrg.Y));
    if (FHasClip)
        FClip = FClip.intersected(dev);
    else
        FClip = dev;
    FHasClip = true;
}

void TCanvas::ExcludeClipRect(const TRect &r)
{
    const QRect dev = r.ToQRect().translated(-FWindowOrg.X, -FWindowOrg.Y);
    if (!FHasClip) {
        // With no clip yet, the exclusion starts from a square spanning -100000 to 100000 on both
        // axes, so the subtraction leaves a drawable area with a hole rather than an empty region.
        FClip = QRegion(-100000, -100000, 200000, 200000);
        FHasClip = true;
    }
    FClip = FClip.subtracted(QRegion(dev));
}

// Taken as given, with no origin offset, unlike the rectangle methods.
void TCanvas::SelectClipRegion(const QRegion &deviceRegion)
{
    FClip = deviceRegion;
    FHasClip = true;
}

void TCanvas::ResetClip()
{
    FHasClip = false;
    FClip = QRegion();
}

QPainter::CompositionMode TCanvas::penComposition() const
{
    // pmNot pairs not-(source xor destination) with a black source from penQColor: 0 xor d is d,
    // so each pixel becomes the inverse of what was there.
    switch (FPen.Mode) {
    case pmXor:
        return QPainter::RasterOp_SourceXorDestination;
    case pmNot:
    case pmNotXor:
        return QPainter::RasterOp_NotSourceXorDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

QColor TCanvas::penQColor() const
{
    if (FPen.Mode == pmNot)
        return QColor(0, 0, 0);
    return ToQColor(FPen.Color);
}

void TCanvas::fillDevice(const QRect &logical, const QColor &c)
{
    // The rectangle is logical; the transform set by applyState moves it to the device.
    FPainter->fillRect(logical, c);
}

// --- drawing ---

void TCanvas::FillRect(const TRect &r)
{
    // A clear brush paints nothing; with exclusive edges, (0, 0, 4, 3) fills 4 by 3 pixels.
    if (!FPainter || r.IsEmpty() || FBrush.Style == bsClear)
        return;
    applyState();
    fillDevice(r.ToQRect(), ToQColor(FBrush.Color));
}

void TCanvas::FrameRect(const TRect &r)
{
    if (!FPainter || r.IsEmpty())
        return;
    applyState();
    // The frame uses the brush colour, not the pen's, as four one-pixel strips, with the bottom
    // row at Bottom - 1 and the right column at Right - 1.
    const QColor c = ToQColor(FBrush.Color);
    fillDevice(QRect(r.Left, r.Top, r.Width(), 1), c);
    fillDevice(QRect(r.Left, r.Bottom - 1, r.Width(), 1), c);
    fillDevice(QRect(r.Left, r.Top, 1, r.Height()), c);
    fillDevice(QRect(r.Right - 1, r.Top, 1, r.Height()), c);
}

void TCanvas::Rectangle(const TRect &r)
{
    if (!FPainter || r.IsEmpty())
        return;
    applyState();
    // The fill is inset by one pixel so that it meets the outline drawn afterwards without
    // covering it.
    if (FBrush.Style != bsClear)
        fillDevice(r.Inflated(-1, -1).ToQRect(), ToQColor(FBrush.Color));
    if (FPen.Style != psClear) {
        // Each segment leaves out its end pixel, and the next segment starts on that pixel, so
        // every outline pixel is drawn exactly once. The pen position ends at the top-left corner.
        MoveTo(r.Left, r.Top);
        LineTo(r.Right - 1, r.Top);
        LineTo(r.Right - 1, r.Bottom - 1);
        LineTo(r.Left, r.Bottom - 1);
        LineTo(r.Left, r.Top);
    }
}

void TCanvas::Ellipse(const TRect &r)
{
    if (!FPainter || r.IsEmpty())
        return;
    applyState();
    FPainter->save();
    // Width 0 is Qt's cosmetic pen, one pixel wide whatever the transform.
    FPainter->setPen(FPen.Style == psClear ? QPen(Qt::NoPen) : QPen(penQColor(), 0));
    FPainter->setBrush(FBrush.Style == bsClear ? QBrush(Qt::NoBrush) : QBrush(ToQColor(FBrush.Color)));
    // Shrinking by one keeps the outline inside the exclusive right and bottom edges.
    FPainter->drawEllipse(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
    FPainter->restore();
}

void TCanvas::MoveTo(int x, int y)
{
    FPenPos = TPoint(x, y);
    // MoveTo restarts the dot pattern, so a dotted line begins with a drawn pixel. LineTo does not
    // reset it, so dots carry on across joined segments.
    FDotPhase = 0;
}

void TCanvas::plotPixel(int x, int y)
{
    if (FPen.Style == psDot) {
        // Even counts draw and odd counts skip, so dots fall on every second pixel along the path.
        const bool on = (FDotPhase++ % 2) == 0;
        if (!on)
            return;
    }
    // A wider pen plots a square with Width sides whose top-left corner is the point.
    FPainter->fillRect(QRect(x, y, FPen.Width > 1 ? FPen.Width : 1, FPen.Width > 1 ? FPen.Width : 1),
                        penQColor());
}

// Bresenham from (x1, y1) towards (x2, y2), leaving out the end point as the platform does.
void TCanvas::plotLine(int x1, int y1, int x2, int y2)
{
    // For (0, 0) to (3, 1): dx 3, dy -1, err 2, giving (0, 0), (1, 0) and (2, 1), then stopping on
    // (3, 1) unplotted. Equal end points plot nothing.
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    while (!(x == x2 && y == y2)) {
        plotPixel(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void TCanvas::LineTo(int x, int y)
{
    if (FPainter && FPen.Style != psClear) {
        applyState();
        // The painter state is saved so that an xor composition does not leak into later drawing.
        FPainter->save();
        FPainter->setCompositionMode(penComposition());
        const int w = std::max(1, FPen.Width);
        // Only solid axis-aligned lines take the strip path; sloped or dotted lines go pixel by
        // pixel through plotLine.
        if (FPen.Style == psSolid && (FPenPos.Y == y || FPenPos.X == x)) {
            // Straight lines in one rectangle: exact and fast.
            if (FPenPos.Y == y && FPenPos.X != x) {
                // The span leaves out the end point in either direction: 0 to 5 covers x 0..4,
                // while 5 to 0 gives l 1 and r 6, covering x 1..5. A pen of width 3 is centred and
                // covers y - 1 to y + 1.
                const int l = std::min(FPenPos.X, x + (x < FPenPos.X ? 1 : 0));
                const int r = std::max(FPenPos.X + 1, x + (x < FPenPos.X ? 1 : 0));
                FPainter->fillRect(QRect(l, y - (w - 1) / 2, r - l, w), penQColor());
            } else if (FPenPos.X == x && FPenPos.Y != y) {
                const int t = std::min(FPenPos.Y, y + (y < FPenPos.Y ? 1 : 0));
                const int b = std::max(FPenPos.Y + 1, y + (y < FPenPos.Y ? 1 : 0));
                FPainter->fillRect(QRect(x - (w - 1) / 2, t, w, b - t), penQColor());
            }
        } else {
            plotLine(FPenPos.X, FPenPos.Y, x, y);
        }
        FPainter->restore();
    }
    // The pen moves even without a painter or with a clear pen, so the next LineTo continues from
    // here.
    FPenPos = TPoint(x, y);
}

void TCanvas::Polyline(const std::vector<TPoint> &points)
{
    if (points.empty())
        return;
    // The pen position is put back afterwards, so PenPos is unchanged. A single point draws
    // nothing.
    const TPoint saved = FPenPos;
    MoveTo(points[0].X, points[0].Y);
    for (size_t i = 1; i < points.size(); ++i)
        LineTo(points[i].X, points[i].Y);
    FPenPos = saved;
}

void TCanvas::Polygon(const std::vector<TPoint> &points)
{
    // drawPolygon closes the outline itself; fewer than two points draw nothing.
    if (!FPainter || points.size() < 2)
        return;
    applyState();
    QPolygon poly;
    for (const TPoint &p : points)
        poly << p.ToQPoint();
    FPainter->save();
    FPainter->setPen(FPen.Style == psClear ? QPen(Qt::NoPen) : QPen(penQColor(), 0));
    FPainter->setBrush(FBrush.Style == bsClear ? QBrush(Qt::NoBrush) : QBrush(ToQColor(FBrush.Color)));
    FPainter->drawPolygon(poly);
    FPainter->restore();
}

void TCanvas::SetPixel(int x, int y, TColor c)
{
    if (!FPainter)
        return;
    applyState();
    // Pen and brush are ignored; only c is used.
    FPainter->fillRect(QRect(x, y, 1, 1), ToQColor(c));
}

void TCanvas::TextOut(int x, int y, const QString &text)
{
    if (!FPainter)
        return;
    // The clip box is exactly the text's extent. The pen advances by the text width only when a
    // painter is bound.
    const TSize ext = TextExtent(text);
    TextRect(TRect(x, y, x + ext.cx, y + ext.cy), x, y, text);
    FPenPos = TPoint(x + ext.cx, y);
}

void TCanvas::TextRect(const TRect &r, int x, int y, const QString &text)
{
    if (!FPainter)
        return;
    applyState();
    FPainter->save();
    // Intersecting keeps any canvas clip in force while confining the text to r.
    FPainter->setClipRect(r.ToQRect(), Qt::IntersectClip);
    const QFont f = FFont.ToQFont();
    FPainter->setFont(f);
    const QFontMetrics fm(f);
    // The opaque background covers the text's own box from (x, y), not all of r.
    if (FBkMode == bkOpaque && FBrush.Style != bsClear)
        FPainter->fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), ToQColor(FBrush.Color));
    FPainter->setPen(ToQColor(FFont.Color()));
    // y is the top of the text; the baseline sits one ascent below it.
    FPainter->drawText(QPoint(x, y + fm.ascent()), text);
    FPainter->restore();
}

// "&x" becomes "x", "&&" becomes "&", and a final lone "&" is dropped: "&File && &" gives "File &
// ".
QString StripMnemonic(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size())
                out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

namespace {

// Lines of a word-broken text within a width, as the platform breaks them (at spaces,
// hard breaks kept, a word longer than the width stands alone).
QStringList breakLines(const QString &text, const QFontMetrics &fm, int width)
{
    QStringList lines;
    // CR-LF pairs are folded first so that each hard break splits once. Every paragraph yields at
    // least one line, so a blank paragraph gives an empty one.
    const QStringList paragraphs = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (const QString &para : paragraphs) {
        const QStringList words = para.split(QLatin1Char(' '));
        QString line;
        for (const QString &w : words) {
            const QString candidate = line.isEmpty() ? w : line + QLatin1Char(' ') + w;
            // A word moves to a new line only when the current line is non-empty, so the first
            // word on a line stays even if it is wider than width. If "ab cd" fits but "ab cd ef"
            // does not, the result is "ab cd" then "ef". Runs of spaces give empty words and so
            // keep their spaces.
            if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
                lines << line;
                line = w;
            } else {
                line = candidate;
            }
        }
        lines << line;
    }
    return lines;
}

} // namespace

int TCanvas::DrawText(const QString &rawText, TRect &r, quint32 flags)
{
    QString text = rawText;
    int mnemonicIndex = -1;
    if (!(flags & DT_NOPREFIX)) {
        // Remember the underlined character, then drop the markers.
        QString out;
        for (int i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
                // Only the first "&x" whose x is not "&" is remembered, as an index into the
                // stripped text: "Save &As" becomes "Save As" with index 5.
                if (text[i + 1] != QLatin1Char('&') && mnemonicIndex < 0)
                    mnemonicIndex = out.size();
                out += text[++i];
            } else if (text[i] != QLatin1Char('&')) {
                out += text[i];
            }
        }
        text = out;
    }
    // Each tab becomes eight spaces, not a jump to the next tab stop.
    if (flags & DT_EXPANDTABS)
        text.replace(QLatin1Char('\t'), QLatin1String("        "));
    const QFont f = FFont.ToQFont();
    const QFontMetrics fm(f);
    const int lineHeight = fm.height();
    const bool single = flags & DT_SINGLELINE;
    // Single-line text turns line breaks into spaces, word-break text is wrapped to r's width, and
    // otherwise only hard breaks split lines.
    QStringList lines;
    if (single)
        lines << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    else if (flags & DT_WORDBREAK)
        lines = breakLines(text, fm, r.Width());
    else
        lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    // Only lines wider than r are elided, with the ellipsis at the end.
    if (flags & DT_END_ELLIPSIS)
        for (QString &l : lines)
            if (fm.horizontalAdvance(l) > r.Width())
                l = fm.elidedText(l, Qt::ElideRight, r.Width());

    int textWidth = 0;
    for (const QString &l : lines)
        textWidth = std::max(textWidth, fm.horizontalAdvance(l));
    // Every line counts at the font's full line height, blank ones included.
    const int textHeight = lineHeight * int(lines.size());

    // Measuring sets r.Right to r.Left plus the widest line and r.Bottom to r.Top plus textHeight,
    // then returns without drawing.
    if (flags & DT_CALCRECT) {
        if (single || !(flags & DT_WORDBREAK))
            r.Right = r.Left + textWidth;
        else
            r.Right = std::max(r.Left + textWidth, r.Left);
        r.Bottom = r.Top + textHeight;
        return textHeight;
    }
    // Without a painter the call still returns the height, so layout can run before painting.
    if (!FPainter)
        return textHeight;

    int y = r.Top;
    // Vertical alignment applies only to single-line text; multi-line text starts at r.Top. With r
    // 20 high and a 13-pixel line, DT_VCENTER gives y = Top + 3.
    if (single) {
        if (flags & DT_VCENTER)
            y = r.Top + (r.Height() - lineHeight) / 2;
        else if (flags & DT_BOTTOM)
            y = r.Bottom - lineHeight;
    }
    applyState();
    FPainter->save();
    if (!(flags & DT_NOCLIP))
        FPainter->setClipRect(r.ToQRect(), Qt::IntersectClip);
    FPainter->setFont(f);
    FPainter->setPen(ToQColor(FFont.Color()));
    for (const QString &l : lines) {
        const int w = fm.horizontalAdvance(l);
        int x = r.Left;
        // Each line is aligned on its own: in an r 100 wide, a centred 40-pixel line starts at
        // Left + 30.
        if (flags & DT_CENTER)
            x = r.Left + (r.Width() - w) / 2;
        else if (flags & DT_RIGHT)
            x = r.Right - w;
        if (FBkMode == bkOpaque && FBrush.Style != bsClear)
            FPainter->fillRect(QRect(x, y, w, lineHeight), ToQColor(FBrush.Color));
        FPainter->drawText(QPoint(x, y + fm.ascent()), l);
        // The underline is drawn only for one-line output. It is one pixel high, just below the
        // baseline, under the remembered character, with its x found by measuring the text before
        // it.
        if (mnemonicIndex >= 0 && mnemonicIndex < l.size() && lines.size() == 1) {
            const int ux = x + fm.horizontalAdvance(l.left(mnemonicIndex));
            const int uw = fm.horizontalAdvance(l.mid(mnemonicIndex, 1));
            FPainter->fillRect(QRect(ux, y + fm.ascent() + 1, uw, 1), ToQColor(FFont.Color()));
        }
        y += lineHeight;
    }
    FPainter->restore();
    return textHeight;
}

void TCanvas::Draw(int x, int y, const QImage &image)
{
    if (!FPainter || image.isNull())
        return;
    applyState();
    // The image is drawn unscaled, with its top-left corner at logical (x, y).
    FPainter->drawImage(QPoint(x, y), image);
}

void TCanvas::StretchDraw(const TRect &r, const QImage &image)
{
    if (!FPainter || image.isNull() || r.IsEmpty())
        return;
    applyState();
    FPainter->save();
    // Smooth scaling is on only for this call; restore switches it back.
    FPainter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    FPainter->drawImage(r.ToQRect(), image);
    FPainter->restore();
}

void TCanvas::DrawFocusRect(const TRect &r)
{
    if (!FPainter || r.IsEmpty())
        return;
    applyState();
    // Every second pixel inverted, as the platform's focus rectangle.
    FPainter->save();
    // Xor with white inverts each covered pixel, so drawing the same focus rectangle twice erases
    // it.
    FPainter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor white(255, 255, 255);
    for (int x = r.Left; x < r.Right; x += 2) {
        FPainter->fillRect(QRect(x, r.Top, 1, 1), white);
        FPainter->fillRect(QRect(x, r.Bottom - 1, 1, 1), white);
    }
    // The rows already inverted the corners. The sides start two below Top, which keeps the
    // alternation and leaves those corners alone.
    for (int y = r.Top + 2; y < r.Bottom - 1; y += 2) {
        FPainter->fillRect(QRect(r.Left, y, 1, 1), white);
        FPainter->fillRect(QRect(r.Right - 1, y, 1, 1), white);
    }
    FPainter->restore();
}

// --- measuring ---

TSize TCanvas::TextExtent(const QString &text) const
{
    // The height is the font's line height whatever the string, so an empty string measures (0,
    // line height); no painter is needed.
    const QFontMetrics fm(FFont.ToQFont());
    return TSize(fm.horizontalAdvance(text), fm.height());
}
