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

void TCanvas::SetPainter(QPainter *painter)
{
    m_painter = painter;
    m_windowOrg = TPoint();
    m_hasClip = false;
    m_clip = QRegion();
    if (m_painter) {
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setRenderHint(QPainter::TextAntialiasing, false);
        m_painter->resetTransform();
        m_painter->setClipping(false);
    }
}

// --- state ---

void TCanvas::applyState()
{
    m_painter->setTransform(QTransform::fromTranslate(-m_windowOrg.X, -m_windowOrg.Y));
    if (m_hasClip) {
        // The clip lives in device coordinates; the region must be moved into logical ones.
        m_painter->setClipRegion(m_clip.translated(m_windowOrg.X, m_windowOrg.Y));
    } else {
        m_painter->setClipping(false);
    }
}

void TCanvas::SetWindowOrg(TPoint org)
{
    m_windowOrg = org;
}

void TCanvas::IntersectClipRect(const TRect &r)
{
    const QRegion dev(r.ToQRect().translated(-m_windowOrg.X, -m_windowOrg.Y));
    if (m_hasClip)
        m_clip = m_clip.intersected(dev);
    else
        m_clip = dev;
    m_hasClip = true;
}

void TCanvas::ExcludeClipRect(const TRect &r)
{
    const QRect dev = r.ToQRect().translated(-m_windowOrg.X, -m_windowOrg.Y);
    if (!m_hasClip) {
        m_clip = QRegion(-100000, -100000, 200000, 200000);
        m_hasClip = true;
    }
    m_clip = m_clip.subtracted(QRegion(dev));
}

void TCanvas::SelectClipRegion(const QRegion &deviceRegion)
{
    m_clip = deviceRegion;
    m_hasClip = true;
}

void TCanvas::ResetClip()
{
    m_hasClip = false;
    m_clip = QRegion();
}

QPainter::CompositionMode TCanvas::penComposition() const
{
    switch (m_pen.Mode) {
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
    if (m_pen.Mode == pmNot)
        return QColor(0, 0, 0);
    return ToQColor(m_pen.Color);
}

void TCanvas::fillDevice(const QRect &logical, const QColor &c)
{
    m_painter->fillRect(logical, c);
}

// --- drawing ---

void TCanvas::FillRect(const TRect &r)
{
    if (!m_painter || r.IsEmpty() || m_brush.Style == bsClear)
        return;
    applyState();
    fillDevice(r.ToQRect(), ToQColor(m_brush.Color));
}

void TCanvas::FrameRect(const TRect &r)
{
    if (!m_painter || r.IsEmpty())
        return;
    applyState();
    const QColor c = ToQColor(m_brush.Color);
    fillDevice(QRect(r.Left, r.Top, r.Width(), 1), c);
    fillDevice(QRect(r.Left, r.Bottom - 1, r.Width(), 1), c);
    fillDevice(QRect(r.Left, r.Top, 1, r.Height()), c);
    fillDevice(QRect(r.Right - 1, r.Top, 1, r.Height()), c);
}

void TCanvas::Rectangle(const TRect &r)
{
    if (!m_painter || r.IsEmpty())
        return;
    applyState();
    if (m_brush.Style != bsClear)
        fillDevice(r.Inflated(-1, -1).ToQRect(), ToQColor(m_brush.Color));
    if (m_pen.Style != psClear) {
        MoveTo(r.Left, r.Top);
        LineTo(r.Right - 1, r.Top);
        LineTo(r.Right - 1, r.Bottom - 1);
        LineTo(r.Left, r.Bottom - 1);
        LineTo(r.Left, r.Top);
    }
}

void TCanvas::Ellipse(const TRect &r)
{
    if (!m_painter || r.IsEmpty())
        return;
    applyState();
    m_painter->save();
    m_painter->setPen(m_pen.Style == psClear ? QPen(Qt::NoPen) : QPen(penQColor(), 0));
    m_painter->setBrush(m_brush.Style == bsClear ? QBrush(Qt::NoBrush) : QBrush(ToQColor(m_brush.Color)));
    m_painter->drawEllipse(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
    m_painter->restore();
}

void TCanvas::MoveTo(int x, int y)
{
    m_penPos = TPoint(x, y);
    m_dotPhase = 0;
}

void TCanvas::plotPixel(int x, int y)
{
    if (m_pen.Style == psDot) {
        const bool on = (m_dotPhase++ % 2) == 0;
        if (!on)
            return;
    }
    m_painter->fillRect(QRect(x, y, m_pen.Width > 1 ? m_pen.Width : 1, m_pen.Width > 1 ? m_pen.Width : 1),
                        penQColor());
}

// Bresenham from (x1, y1) towards (x2, y2), leaving out the end point as the platform does.
void TCanvas::plotLine(int x1, int y1, int x2, int y2)
{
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
    if (m_painter && m_pen.Style != psClear) {
        applyState();
        m_painter->save();
        m_painter->setCompositionMode(penComposition());
        const int w = std::max(1, m_pen.Width);
        if (m_pen.Style == psSolid && (m_penPos.Y == y || m_penPos.X == x)) {
            // Straight lines in one rectangle: exact and fast.
            if (m_penPos.Y == y && m_penPos.X != x) {
                const int l = std::min(m_penPos.X, x + (x < m_penPos.X ? 1 : 0));
                const int r = std::max(m_penPos.X + 1, x + (x < m_penPos.X ? 1 : 0));
                m_painter->fillRect(QRect(l, y - (w - 1) / 2, r - l, w), penQColor());
            } else if (m_penPos.X == x && m_penPos.Y != y) {
                const int t = std::min(m_penPos.Y, y + (y < m_penPos.Y ? 1 : 0));
                const int b = std::max(m_penPos.Y + 1, y + (y < m_penPos.Y ? 1 : 0));
                m_painter->fillRect(QRect(x - (w - 1) / 2, t, w, b - t), penQColor());
            }
        } else {
            plotLine(m_penPos.X, m_penPos.Y, x, y);
        }
        m_painter->restore();
    }
    m_penPos = TPoint(x, y);
}

void TCanvas::Polyline(const std::vector<TPoint> &points)
{
    if (points.empty())
        return;
    const TPoint saved = m_penPos;
    MoveTo(points[0].X, points[0].Y);
    for (size_t i = 1; i < points.size(); ++i)
        LineTo(points[i].X, points[i].Y);
    m_penPos = saved;
}

void TCanvas::Polygon(const std::vector<TPoint> &points)
{
    if (!m_painter || points.size() < 2)
        return;
    applyState();
    QPolygon poly;
    for (const TPoint &p : points)
        poly << p.ToQPoint();
    m_painter->save();
    m_painter->setPen(m_pen.Style == psClear ? QPen(Qt::NoPen) : QPen(penQColor(), 0));
    m_painter->setBrush(m_brush.Style == bsClear ? QBrush(Qt::NoBrush) : QBrush(ToQColor(m_brush.Color)));
    m_painter->drawPolygon(poly);
    m_painter->restore();
}

void TCanvas::SetPixel(int x, int y, TColor c)
{
    if (!m_painter)
        return;
    applyState();
    m_painter->fillRect(QRect(x, y, 1, 1), ToQColor(c));
}

void TCanvas::TextOut(int x, int y, const QString &text)
{
    if (!m_painter)
        return;
    const TSize ext = TextExtent(text);
    TextRect(TRect(x, y, x + ext.cx, y + ext.cy), x, y, text);
    m_penPos = TPoint(x + ext.cx, y);
}

void TCanvas::TextRect(const TRect &r, int x, int y, const QString &text)
{
    if (!m_painter)
        return;
    applyState();
    m_painter->save();
    m_painter->setClipRect(r.ToQRect(), Qt::IntersectClip);
    const QFont f = m_font.ToQFont();
    m_painter->setFont(f);
    const QFontMetrics fm(f);
    if (m_bkMode == bkOpaque && m_brush.Style != bsClear)
        m_painter->fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), ToQColor(m_brush.Color));
    m_painter->setPen(ToQColor(m_font.Color()));
    m_painter->drawText(QPoint(x, y + fm.ascent()), text);
    m_painter->restore();
}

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
    const QStringList paragraphs = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (const QString &para : paragraphs) {
        const QStringList words = para.split(QLatin1Char(' '));
        QString line;
        for (const QString &w : words) {
            const QString candidate = line.isEmpty() ? w : line + QLatin1Char(' ') + w;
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
                if (text[i + 1] != QLatin1Char('&') && mnemonicIndex < 0)
                    mnemonicIndex = out.size();
                out += text[++i];
            } else if (text[i] != QLatin1Char('&')) {
                out += text[i];
            }
        }
        text = out;
    }
    if (flags & DT_EXPANDTABS)
        text.replace(QLatin1Char('\t'), QLatin1String("        "));
    const QFont f = m_font.ToQFont();
    const QFontMetrics fm(f);
    const int lineHeight = fm.height();
    const bool single = flags & DT_SINGLELINE;
    QStringList lines;
    if (single)
        lines << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    else if (flags & DT_WORDBREAK)
        lines = breakLines(text, fm, r.Width());
    else
        lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    if (flags & DT_END_ELLIPSIS)
        for (QString &l : lines)
            if (fm.horizontalAdvance(l) > r.Width())
                l = fm.elidedText(l, Qt::ElideRight, r.Width());

    int textWidth = 0;
    for (const QString &l : lines)
        textWidth = std::max(textWidth, fm.horizontalAdvance(l));
    const int textHeight = lineHeight * int(lines.size());

    if (flags & DT_CALCRECT) {
        if (single || !(flags & DT_WORDBREAK))
            r.Right = r.Left + textWidth;
        else
            r.Right = std::max(r.Left + textWidth, r.Left);
        r.Bottom = r.Top + textHeight;
        return textHeight;
    }
    if (!m_painter)
        return textHeight;

    int y = r.Top;
    if (single) {
        if (flags & DT_VCENTER)
            y = r.Top + (r.Height() - lineHeight) / 2;
        else if (flags & DT_BOTTOM)
            y = r.Bottom - lineHeight;
    }
    applyState();
    m_painter->save();
    if (!(flags & DT_NOCLIP))
        m_painter->setClipRect(r.ToQRect(), Qt::IntersectClip);
    m_painter->setFont(f);
    m_painter->setPen(ToQColor(m_font.Color()));
    for (const QString &l : lines) {
        const int w = fm.horizontalAdvance(l);
        int x = r.Left;
        if (flags & DT_CENTER)
            x = r.Left + (r.Width() - w) / 2;
        else if (flags & DT_RIGHT)
            x = r.Right - w;
        if (m_bkMode == bkOpaque && m_brush.Style != bsClear)
            m_painter->fillRect(QRect(x, y, w, lineHeight), ToQColor(m_brush.Color));
        m_painter->drawText(QPoint(x, y + fm.ascent()), l);
        if (mnemonicIndex >= 0 && mnemonicIndex < l.size() && lines.size() == 1) {
            const int ux = x + fm.horizontalAdvance(l.left(mnemonicIndex));
            const int uw = fm.horizontalAdvance(l.mid(mnemonicIndex, 1));
            m_painter->fillRect(QRect(ux, y + fm.ascent() + 1, uw, 1), ToQColor(m_font.Color()));
        }
        y += lineHeight;
    }
    m_painter->restore();
    return textHeight;
}

void TCanvas::Draw(int x, int y, const QImage &image)
{
    if (!m_painter || image.isNull())
        return;
    applyState();
    m_painter->drawImage(QPoint(x, y), image);
}

void TCanvas::StretchDraw(const TRect &r, const QImage &image)
{
    if (!m_painter || image.isNull() || r.IsEmpty())
        return;
    applyState();
    m_painter->save();
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_painter->drawImage(r.ToQRect(), image);
    m_painter->restore();
}

void TCanvas::DrawFocusRect(const TRect &r)
{
    if (!m_painter || r.IsEmpty())
        return;
    applyState();
    // Every second pixel inverted, as the platform's focus rectangle.
    m_painter->save();
    m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor white(255, 255, 255);
    for (int x = r.Left; x < r.Right; x += 2) {
        m_painter->fillRect(QRect(x, r.Top, 1, 1), white);
        m_painter->fillRect(QRect(x, r.Bottom - 1, 1, 1), white);
    }
    for (int y = r.Top + 2; y < r.Bottom - 1; y += 2) {
        m_painter->fillRect(QRect(r.Left, y, 1, 1), white);
        m_painter->fillRect(QRect(r.Right - 1, y, 1, 1), white);
    }
    m_painter->restore();
}

// --- measuring ---

TSize TCanvas::TextExtent(const QString &text) const
{
    const QFontMetrics fm(m_font.ToQFont());
    return TSize(fm.horizontalAdvance(text), fm.height());
}
