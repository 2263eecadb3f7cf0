#pragma once
// A strip of same-sized images with transparency. A component, so that the
// controls that show it hear when it goes.

#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Component.h"

#include <QImage>
#include <vector>

class TImageList : public TComponent {
public:
    TImageList(int width = 16, int height = 16);
    ~TImageList() override;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // A new size empties the list.
    void SetSize(int width, int height);
    int Count() const { return int(FImages.size()); }
    void Clear() { FImages.clear(); }

    // Cuts the bitmap into images of the list's width; a mask (white = transparent) may be given.
    int Add(TBitmap *image, TBitmap *mask);
    // Cuts the bitmap into images, the given colour becoming transparent.
    int AddMasked(TBitmap *image, TColor transparent);
    int AddImage(const QImage &image);

    QImage GetImage(int index) const;
    void Draw(TCanvas &canvas, int x, int y, int index, bool enabled = true) const;

private:
    int FWidth;
    int FHeight;
    std::vector<QImage> FImages;
};

// The image shown under the cursor while dragging.
class TDragImageList : public TImageList {
public:
    using TImageList::TImageList;
};
