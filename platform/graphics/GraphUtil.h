#pragma once
// Graphic helpers shared by the grid painters, the highlight rules and the report cross-tab.

#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageList.h"

#include <QFont>

// Two-colour gradient of one of 13 kinds (0 horizontal ... 12 centre); the colours are
// plain RGB values (system colours are resolved first). The fill is computed in software,
// exactly, for every kind; the result says whether anything was drawn.
bool FillGradientRect(TCanvas &canvas, const TRect &rect, TColor color1, TColor color2, int kind);
// The colour of one pixel of that gradient (rectangle coordinates), for tests and printing.
QColor GradientColorAt(const TRect &rect, TColor color1, TColor color2, int kind, int x, int y);

// A 3D frame, `width` lines thick; rect comes back shrunk by width on each side.
void DrawFrame3D(TCanvas &canvas, TRect &rect, TColor topColor, TColor bottomColor, int width);
void DrawImageListItem(TCanvas &canvas, const TImageList *imageList, int index, const TRect &rect);
// A line in the given colour, the end point left out; the pen colour is kept.
void DrawLine(TCanvas &canvas, TColor color, int x1, int y1, int x2, int y2);

// Hue, luminance and saturation in 0..240.
void ColorRGBToHLS(quint32 rgb, int &hue, int &luminance, int &saturation);
quint32 ColorHLSToRGB(int hue, int luminance, int saturation);
// Lighter and darker by a luminance change n (0..240).
TColor GetHighLightColor(TColor color, int luminance = 19);
TColor GetShadowColor(TColor color, int luminance = -50);

// A font turned by angle degrees (counter-clockwise), built from the canvas font.
struct TRotatedFont {
    QFont Font;
    int Angle = 0;
};
TRotatedFont CreateRotatedFont(TCanvas &canvas, int angle);
void DrawRotatedText(TCanvas &canvas, const TRotatedFont &font, int x, int y, const QString &text);

// Readable forms used by the painters: lighter by n and darker by n.
inline TColor LighterBy(TColor c, int n) { return GetHighLightColor(c, n); }
inline TColor DarkerBy(TColor c, int n) { return GetShadowColor(c, -n); }
