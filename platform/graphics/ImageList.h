#pragma once
// A strip of same-sized images with transparency. A component, so that the
// controls that show it hear when it goes, and the controls' change links hear
// of every change to it.

#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Component.h"

#include <QImage>
#include <functional>
#include <vector>

class TImageList;

// Registered with an image list, calls OnChange whenever the list changes; it
// leaves the list when it goes first.
class TChangeLink {
public:
    TChangeLink() = default;
    ~TChangeLink();
    TChangeLink(const TChangeLink &) = delete;
    TChangeLink &operator=(const TChangeLink &) = delete;

    // The list it is registered with, nullptr when none.
    TImageList *Sender() const { return FSender; }
    std::function<void(TImageList *)> OnChange;

private:
    friend class TImageList;
    TImageList *FSender = nullptr;
};

class TImageList : public TComponent {
public:
    TImageList(int width = 16, int height = 16);
    ~TImageList() override;

    // A link hears of every change from now on (a link registered with
    // another list leaves it first); UnRegisterChanges ends that.
    void RegisterChanges(TChangeLink *link);
    void UnRegisterChanges(TChangeLink *link);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // A new size empties the list.
    void SetSize(int width, int height);
    int Count() const { return int(FImages.size()); }
    void Clear();

    // Cuts the bitmap into images of the list's width; a mask (white = transparent) may be given.
    int Add(TBitmap *image, TBitmap *mask);
    // Cuts the bitmap into images, the given colour becoming transparent.
    int AddMasked(TBitmap *image, TColor transparent);
    int AddImage(const QImage &image);

    QImage GetImage(int index) const;
    void Draw(TCanvas &canvas, int x, int y, int index, bool enabled = true) const;

private:
    void Append(const QImage &image);
    void Change();

    int FWidth;
    int FHeight;
    std::vector<QImage> FImages;
    std::vector<TChangeLink *> FChangeLinks; // not owned
};

// The image shown under the cursor while dragging.
class TDragImageList : public TImageList {
public:
    using TImageList::TImageList;
};
