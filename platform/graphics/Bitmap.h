#pragma once
// An off-screen picture with its own canvas.

#include "platform/graphics/Canvas.h"

#include <QImage>
#include <memory>

class TBitmap {
public:
    TBitmap();
    TBitmap(int width, int height);
    explicit TBitmap(const QImage &image);
    ~TBitmap();

    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }
    // A new size clears the picture to white.
    void SetSize(int width, int height);
    bool Empty() const { return FImage.isNull(); }

    // The canvas paints into the picture until Image() is read.
    TCanvas &Canvas();
    const QImage &Image();
    void SetImage(const QImage &image);

    bool Transparent = false;
    TColor TransparentColor = clNone;

private:
    void endPainting();

    QImage FImage;
    std::unique_ptr<QPainter> FPainter;
    std::unique_ptr<TCanvas> FCanvas;
};

// Pictures the program draws in code, looked up by resource name.
using TBitmapFactory = QImage (*)();
void RegisterResourceBitmap(const QString &name, TBitmapFactory factory);
// A new bitmap of that name (drawn on first use, then kept), or null when no such name is known.
std::unique_ptr<TBitmap> LoadResourceBitmap(const QString &name);
