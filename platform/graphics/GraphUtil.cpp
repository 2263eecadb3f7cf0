/*
 * Collects drawing helpers over TCanvas: gradient fills, 3D frames, lines, image-list items, HLS
 * colour arithmetic and rotated text. A gradient is built as a mesh of coloured vertices joined
 * into rectangles or triangles, one layout per kind. It is shaded pixel by pixel into an image,
 * which is drawn through the canvas so that origin and clip apply. Luminance changes take a colour
 * through a 0..240 hue-luminance-saturation scale and back. Rotated text is drawn on the bound
 * painter with its own transform.
 */
#include "platform/graphics/GraphUtil.h"

#include <QFontMetrics>
#include <array>
#include <cmath>

// --- gradient fill ---

namespace {

struct Vertex {
    double x, y;
    std::array<double, 3> c;  // 16-bit channel intensities
};

// Each byte is scaled by 256 so that interpolation keeps fractions: 255 becomes 65280.
std::array<double, 3> channels(TColor color)
{
    int r, g, b;
    SplitRGB(color, r, g, b);
    return {double(r * 256), double(g * 256), double(b * 256)};
}

QColor fromChannels(const std::array<double, 3> &c)
{
    // Shifting right by 8 truncates back to a byte, and clamping keeps any overshoot within
    // 0..255.
    auto byte = [](double v) { return std::clamp(int(v) >> 8, 0, 255); };
    return QColor(byte(c[0]), byte(c[1]), byte(c[2]));
}

// Vertices and meshes of one kind, as the platform's gradient fill takes them.
struct Mesh {
    // Selects rects over tris; horizontal chooses whether a rectangle interpolates along x or
    // along y.
    bool rectangles = false;
    bool horizontal = true;
    std::vector<Vertex> v;
    std::vector<std::array<int, 3>> tris;  // triangle meshes
    std::vector<std::array<int, 2>> rects; // rectangle meshes
};

Mesh buildMesh(const TRect &r, TColor color1, TColor color2, int kind)
{
    const double L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
    // The centre uses integer division, so a span from 0 to 9 puts mx at 4.
    const double mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
    const auto c1 = channels(color1), c2 = channels(color2);
    std::array<double, 3> avg;
    for (int i = 0; i < 3; ++i)
        avg[i] = double((int(c1[i]) + int(c2[i])) >> 1);
    Mesh m;
    switch (kind) {
    case 0:
    case 1:
        m.rectangles = true;
        m.horizontal = kind == 0;
        // Kinds 0 and 1 are one ramp from color1 at the left or top edge towards color2.
        m.v = {{L, T, c1}, {R, B, c2}};
        m.rects = {{0, 1}};
        break;
    case 2:
        m.rectangles = true;
        // Kinds 2 and 3 mirror the ramp about the middle, with color1 at both outer edges and
        // color2 at the centre line.
        m.v = {{L, T, c1}, {mx, B, c2}, {mx, T, c2}, {R, B, c1}};
        m.rects = {{0, 1}, {2, 3}};
        break;
    case 3:
        m.rectangles = true;
        m.horizontal = false;
        m.v = {{L, T, c1}, {R, my, c2}, {L, my, c2}, {R, B, c1}};
        m.rects = {{0, 1}, {2, 3}};
        break;
    case 4:
        // Kinds 4 to 7 put color1 and color2 (color1 twice for 6 and 7) on opposite corners. The
        // two triangles added after the switch share the diagonal between vertices 0 and 1.
        m.v = {{L, T, c1}, {R, B, c2}, {L, B, avg}, {R, T, avg}};
        break;
    case 5:
        m.v = {{R, T, c1}, {L, B, c2}, {R, B, avg}, {L, T, avg}};
        break;
    case 6:
        m.v = {{L, T, c1}, {R, B, c1}, {L, B, c2}, {R, T, c2}};
        break;
    case 7:
        m.v = {{R, T, c1}, {L, B, c1}, {R, B, c2}, {L, T, c2}};
        break;
    case 8:
    case 9:
    case 10:
    case 11: {
        // Kinds 8 to 11 give corner n color1 and the other three corners color2, with corners
        // numbered clockwise from top-left. Both triangles share corner n and its opposite corner.
        const int n = kind - 8;
        m.v = {{L, T, c2}, {R, T, c2}, {R, B, c2}, {L, B, c2}};
        m.v[size_t(n)].c = c1;
        m.tris = {{n, (n + 1) % 4, (n + 2) % 4}, {n, (n + 3) % 4, (n + 2) % 4}};
        break;
    }
    case 12:
        // Kind 12 is a pyramid: four triangles run from the corners in color1 to the centre in
        // color2.
        m.v = {{L, T, c1}, {R, T, c1}, {R, B, c1}, {L, B, c1}, {mx, my, c2}};
        m.tris = {{0, 1, 4}, {0, 4, 3}, {1, 2, 4}, {3, 2, 4}};
        break;
    default:
        // Any other kind gives an empty mesh, which shades to an invalid colour.
        break;
    }
    if (kind >= 4 && kind <= 7)
        m.tris = {{0, 1, 2}, {0, 1, 3}};
    return m;
}

bool shadeTriangle(const Vertex &a, const Vertex &b, const Vertex &c, double px, double py, QColor &out)
{
    // d is twice the signed area. Zero means a degenerate triangle, as for a rectangle with no
    // height, and the point counts as outside.
    const double d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    if (d == 0)
        return false;
    // These are barycentric weights: at vertex a, l0 is 1 and the others are 0, giving a's colour.
    const double l0 = ((b.y - c.y) * (px - c.x) + (c.x - b.x) * (py - c.y)) / d;
    const double l1 = ((c.y - a.y) * (px - c.x) + (a.x - c.x) * (py - c.y)) / d;
    const double l2 = 1 - l0 - l1;
    // The tiny negative tolerance keeps points lying exactly on an edge inside despite rounding.
    const double eps = -1e-9;
    if (l0 < eps || l1 < eps || l2 < eps)
        return false;
    std::array<double, 3> ch;
    for (int i = 0; i < 3; ++i)
        ch[i] = l0 * a.c[i] + l1 * b.c[i] + l2 * c.c[i];
    out = fromChannels(ch);
    return true;
}

QColor shade(const Mesh &m, int x, int y)
{
    if (m.rectangles) {
        for (const auto &rc : m.rects) {
            const Vertex &a = m.v[size_t(rc[0])], &b = m.v[size_t(rc[1])];
            // The bounds are half-open, so the pixel column at mx belongs only to the second
            // rectangle.
            if (x < a.x || x >= b.x || y < a.y || y >= b.y)
                continue;
            // With a from 0 to 10, pixel 5 gets t = 0.5 and pixel 9 gets 0.9, so t never reaches 1
            // inside the rectangle.
            const double t = m.horizontal ? (x - a.x) / (b.x - a.x) : (y - a.y) / (b.y - a.y);
            std::array<double, 3> ch;
            for (int i = 0; i < 3; ++i)
                ch[i] = a.c[i] + (b.c[i] - a.c[i]) * t;
            return fromChannels(ch);
        }
        return QColor();
    }
    QColor out;
    // The first triangle that contains the point decides.
    for (const auto &t : m.tris)
        if (shadeTriangle(m.v[size_t(t[0])], m.v[size_t(t[1])], m.v[size_t(t[2])], x, y, out))
            return out;
    return QColor();
}

} // namespace

QColor GradientColorAt(const TRect &rect, TColor color1, TColor color2, int kind, int x, int y)
{
    // A new mesh is built on every call, in the same absolute coordinates as rect.
    return shade(buildMesh(rect, color1, color2, kind), x, y);
}

bool FillGradientRect(TCanvas &canvas, const TRect &rect, TColor color1, TColor color2, int kind)
{
    if (rect.IsEmpty() || kind < 0 || kind > 12)
        return false;
    // The mesh is built at (0, 0) so that pixel coordinates index the image directly. The image is
    // then drawn at the rectangle's corner.
    const Mesh m = buildMesh(TRect(0, 0, rect.Width(), rect.Height()), color1, color2, kind);
    QImage img(rect.Width(), rect.Height(), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = shade(m, x, y);
            // Pixels that no part of the mesh covers take color1.
            line[x] = c.isValid() ? c.rgb() : ToQColor(color1).rgb();
        }
    }
    canvas.Draw(rect.Left, rect.Top, img);
    return true;
}

// --- frames and lines ---

void DrawFrame3D(TCanvas &canvas, TRect &rect, TColor topColor, TColor bottomColor, int width)
{
    // The pen width is set to 1 and left so; only the colour is restored.
    canvas.Pen().Width = 1;
    // Right and Bottom become inclusive for the polylines and turn exclusive again at the end,
    // leaving rect as the area inside the frame: (0, 0, 10, 10) with width 2 ends as (2, 2, 8, 8).
    rect.Bottom -= 1;
    rect.Right -= 1;
    const TColor saved = canvas.Pen().Color;
    for (int i = 0; i < width; ++i) {
        canvas.Pen().Color = topColor;
        canvas.Polyline({TPoint(rect.Left, rect.Bottom), TPoint(rect.Left, rect.Top), TPoint(rect.Right, rect.Top)});
        canvas.Pen().Color = bottomColor;
        // The bottom row runs to Left - 1 because LineTo leaves out its end pixel, so the row
        // still reaches Left.
        canvas.Polyline({TPoint(rect.Right, rect.Top), TPoint(rect.Right, rect.Bottom), TPoint(rect.Left - 1, rect.Bottom)});
        rect = rect.Inflated(-1, -1);
    }
    canvas.Pen().Color = saved;
    rect.Bottom += 1;
    rect.Right += 1;
}

void DrawImageListItem(TCanvas &canvas, const TImageList *imageList, int index, const TRect &rect)
{
    if (!imageList || index < 0 || index >= imageList->Count())
        return;
    // At the exact size the item draws through the image list; at any other size its image is
    // stretched.
    if (rect.Width() == imageList->Width() && rect.Height() == imageList->Height())
        imageList->Draw(canvas, rect.Left, rect.Top, index, true);
    else
        canvas.StretchDraw(rect, imageList->GetImage(index));
}

void DrawLine(TCanvas &canvas, TColor color, int x1, int y1, int x2, int y2)
{
    // Only the pen colour is swapped for the call. LineTo leaves out (x2, y2) and moves the pen
    // position there.
    const TColor saved = canvas.Pen().Color;
    canvas.Pen().Color = color;
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
    canvas.Pen().Color = saved;
}

// --- hue, luminance, saturation ---

namespace {
constexpr int HLSMAX = 240;
constexpr int RGBMAX = 255;
// Greys, which have no hue, are given 160.
constexpr int HUE_UNDEFINED = HLSMAX * 2 / 3;

// A piecewise ramp around the 0..240 hue circle. It rises from n1 to n2 over the first sixth,
// holds n2 up to the half, falls back to n1 over the next sixth, then stays at n1. The HLSMAX / 12
// term rounds.
int hueToRGB(int n1, int n2, int hue)
{
    if (hue < 0)
        hue += HLSMAX;
    if (hue > HLSMAX)
        hue -= HLSMAX;
    if (hue < HLSMAX / 6)
        return n1 + (((n2 - n1) * hue + HLSMAX / 12) / (HLSMAX / 6));
    if (hue < HLSMAX / 2)
        return n2;
    if (hue < HLSMAX * 2 / 3)
        return n1 + (((n2 - n1) * (HLSMAX * 2 / 3 - hue) + HLSMAX / 12) / (HLSMAX / 6));
    return n1;
}
} // namespace

void ColorRGBToHLS(quint32 rgb, int &hue, int &luminance, int &saturation)
{
    const int R = int(rgb & 0xFF), G = int((rgb >> 8) & 0xFF), B = int((rgb >> 16) & 0xFF);
    const int cMax = std::max({R, G, B}), cMin = std::min({R, G, B});
    // Pure red ($0000FF) gives luminance (255 * 240 + 255) / 510 = 120 and saturation 240. With gd
    // = bd = 40, its hue is 0.
    luminance = ((cMax + cMin) * HLSMAX + RGBMAX) / (2 * RGBMAX);
    if (cMax == cMin) {
        saturation = 0;
        hue = HUE_UNDEFINED;
        return;
    }
    if (luminance <= HLSMAX / 2)
        saturation = ((cMax - cMin) * HLSMAX + (cMax + cMin) / 2) / (cMax + cMin);
    else
        saturation = ((cMax - cMin) * HLSMAX + (2 * RGBMAX - cMax - cMin) / 2) / (2 * RGBMAX - cMax - cMin);
    const int d = cMax - cMin;
    const int rd = ((cMax - R) * (HLSMAX / 6) + d / 2) / d;
    const int gd = ((cMax - G) * (HLSMAX / 6) + d / 2) / d;
    const int bd = ((cMax - B) * (HLSMAX / 6) + d / 2) / d;
    if (R == cMax)
        hue = bd - gd;
    else if (G == cMax)
        hue = HLSMAX / 3 + rd - bd;
    else
        hue = 2 * HLSMAX / 3 + gd - rd;
    if (hue < 0)
        hue += HLSMAX;
    if (hue > HLSMAX)
        hue -= HLSMAX;
}

quint32 ColorHLSToRGB(int hue, int luminance, int saturation)
{
    int R, G, B;
    if (saturation == 0) {
        // Greys skip the hue: luminance 120 gives 127 in each channel.
        R = G = B = (luminance * RGBMAX) / HLSMAX;
    } else {
        // Red back from (0, 120, 240) gives m2 = 240 and m1 = 0. Red reads hue 80, which is n2,
        // and rounds to 255. Green at hue 0 gives 0, and blue at -80 wraps to 160 and gives 0.
        const int m2 = luminance <= HLSMAX / 2 ? (luminance * (HLSMAX + saturation) + HLSMAX / 2) / HLSMAX
                                               : luminance + saturation - (luminance * saturation + HLSMAX / 2) / HLSMAX;
        const int m1 = 2 * luminance - m2;
        R = (hueToRGB(m1, m2, hue + HLSMAX / 3) * RGBMAX + HLSMAX / 2) / HLSMAX;
        G = (hueToRGB(m1, m2, hue) * RGBMAX + HLSMAX / 2) / HLSMAX;
        B = (hueToRGB(m1, m2, hue - HLSMAX / 3) * RGBMAX + HLSMAX / 2) / HLSMAX;
    }
    return RGBToColor(std::clamp(R, 0, 255), std::clamp(G, 0, 255), std::clamp(B, 0, 255));
}

namespace {
TColor adjustLuminance(TColor color, int change)
{
    // The specials pass through unchanged. Every other colour, system colours included, comes back
    // as plain RGB.
    if (color == clNone || color == clDefault)
        return color;
    int h, l, s;
    ColorRGBToHLS(ColorToRGB(color), h, l, s);
    // Luminance is clamped to 0..240, so a large change ends at black or white.
    return ColorHLSToRGB(h, std::clamp(l + change, 0, HLSMAX), s);
}
} // namespace

TColor GetHighLightColor(TColor color, int luminance)
{
    // Both helpers add the signed luminance: a positive value lightens and a negative one darkens.
    return adjustLuminance(color, luminance);
}

TColor GetShadowColor(TColor color, int luminance)
{
    return adjustLuminance(color, luminance);
}

// --- rotated text ---

TRotatedFont CreateRotatedFont(TCanvas &canvas, int angle)
{
    // Working on a copy leaves the canvas font untouched, and since copies carry no OnChange,
    // renaming it notifies nothing.
    TFont f = canvas.Font();
    // The name "Default" is replaced by a concrete family before conversion.
    if (f.Name().compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0)
        f.SetName(QStringLiteral("MS Sans Serif"));
    return TRotatedFont{f.ToQFont(), angle};
}

void DrawRotatedText(TCanvas &canvas, const TRotatedFont &font, int x, int y, const QString &text)
{
    QPainter *p = canvas.Painter();
    if (!p)
        return;
    p->save();
    // The painter's transform is replaced here rather than set by applyState, so the window origin
    // is subtracted by hand. save and restore put the previous transform back.
    p->resetTransform();
    p->translate(x - canvas.WindowOrg().X, y - canvas.WindowOrg().Y);
    // QPainter turns clockwise for positive degrees, so the negation turns a positive Angle
    // counter-clockwise.
    p->rotate(-font.Angle);
    p->setFont(font.Font);
    p->setPen(ToQColor(canvas.Font().Color()));
    // (x, y) is the top-left corner of the unrotated text, with the baseline one ascent below the
    // rotation point.
    p->drawText(QPoint(0, QFontMetrics(font.Font).ascent()), text);
    p->restore();
}
