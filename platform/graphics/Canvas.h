#pragma once
// A drawing surface with a classic desktop API over any QPainter: pen, brush
// and font objects, rectangles with exclusive right/bottom edges, lines that leave
// out their last pixel, the platform's text-drawing flags, a clip and a window origin.
// Without a painter the canvas still measures text (for layout before painting).
// Drawing operations are virtual so that tests can record what is drawn where.

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Rect.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QString>
#include <vector>

// Text-format flags of DrawText (the platform's values).
constexpr quint32 DT_TOP = 0x0;
constexpr quint32 DT_LEFT = 0x0;
constexpr quint32 DT_CENTER = 0x1;
constexpr quint32 DT_RIGHT = 0x2;
constexpr quint32 DT_VCENTER = 0x4;
constexpr quint32 DT_BOTTOM = 0x8;
constexpr quint32 DT_WORDBREAK = 0x10;
constexpr quint32 DT_SINGLELINE = 0x20;
constexpr quint32 DT_EXPANDTABS = 0x40;
constexpr quint32 DT_NOCLIP = 0x100;
constexpr quint32 DT_CALCRECT = 0x400;
constexpr quint32 DT_NOPREFIX = 0x800;
constexpr quint32 DT_END_ELLIPSIS = 0x8000;
constexpr quint32 DT_MODIFYSTRING = 0x10000;

enum TBkMode { bkTransparent, bkOpaque };

class TCanvas {
public:
    TCanvas();
    explicit TCanvas(QPainter *painter);
    virtual ~TCanvas();
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    QPainter *Painter() const { return FPainter; }
    // Binds another painter (or none); the window origin and clip start afresh.
    void SetPainter(QPainter *painter);

    TFont &Font() { return FFont; }
    const TFont &Font() const { return FFont; }
    TPen &Pen() { return FPen; }
    TBrush &Brush() { return FBrush; }
    TBkMode BkMode() const { return FBkMode; }
    void SetBkMode(TBkMode m) { FBkMode = m; }

    // --- drawing ---
    virtual void FillRect(const TRect &r);
    virtual void FrameRect(const TRect &r);
    virtual void Rectangle(const TRect &r);
    virtual void Ellipse(const TRect &r);
    virtual void MoveTo(int x, int y);
    virtual void LineTo(int x, int y);
    virtual void Polyline(const std::vector<TPoint> &points);
    virtual void Polygon(const std::vector<TPoint> &points);
    virtual void SetPixel(int x, int y, TColor c);
    virtual void TextOut(int x, int y, const QString &text);
    virtual void TextRect(const TRect &r, int x, int y, const QString &text);
    // The platform's DrawText: returns the text height; with DT_CALCRECT only measures
    // and widens or heightens r to the text. Without DT_NOPREFIX "&x" underlines x and
    // "&&" stands for "&".
    virtual int DrawText(const QString &text, TRect &r, quint32 flags);
    virtual void Draw(int x, int y, const QImage &image);
    virtual void StretchDraw(const TRect &r, const QImage &image);
    virtual void DrawFocusRect(const TRect &r);

    TPoint PenPos() const { return FPenPos; }
    // The painter set up with this canvas's origin and clip, for drawing that only Qt
    // can do (style elements); null without a painter.
    QPainter *PreparedPainter()
    {
        if (FPainter)
            applyState();
        return FPainter;
    }

    // --- measuring ---
    TSize TextExtent(const QString &text) const;
    int TextWidth(const QString &text) const { return TextExtent(text).cx; }
    int TextHeight(const QString &text) const { return TextExtent(text).cy; }

    // --- clip and origin ---
    // The logical point drawn at device (0, 0).
    TPoint WindowOrg() const { return FWindowOrg; }
    void SetWindowOrg(TPoint org);
    // Clips to r (logical coordinates) intersected with any clip in force.
    void IntersectClipRect(const TRect &r);
    void ExcludeClipRect(const TRect &r);
    // Replaces the clip by a region in device coordinates.
    void SelectClipRegion(const QRegion &deviceRegion);
    void ResetClip();
    bool HasClip() const { return FHasClip; }
    QRegion ClipRegion() const { return FClip; }

protected:
    // Device-rectangle helpers for the drawing code.
    void fillDevice(const QRect &logical, const QColor &c);
    void applyState();
    void plotLine(int x1, int y1, int x2, int y2);
    void plotPixel(int x, int y);
    QPainter::CompositionMode penComposition() const;
    QColor penQColor() const;

private:
    QPainter *FPainter = nullptr;
    TFont FFont;
    TPen FPen;
    TBrush FBrush;
    TBkMode FBkMode = bkOpaque;
    TPoint FPenPos;
    TPoint FWindowOrg;
    bool FHasClip = false;
    QRegion FClip;  // device coordinates
    int FDotPhase = 0;  // running pixel count of a dotted pen
};

// Strips mnemonic markers the way the platform does without DT_NOPREFIX.
QString StripMnemonic(const QString &text);
