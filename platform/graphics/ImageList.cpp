/*
 * Stores images of one nominal size as premultiplied ARGB, plus change links it does not own.
 * SetSize, Clear, AddImage, and an Add or AddMasked that cut at least one piece, each end in one
 * Change call, which runs the OnChange of every link still registered. A list and its links point
 * at each other through FChangeLinks and FSender, and each side clears the other on leaving or
 * destruction.
 */
#include "platform/graphics/ImageList.h"

#include <algorithm>

TChangeLink::~TChangeLink()
{
    // Leaving the list here stops it from later calling a destroyed link.
    if (FSender)
        FSender->UnRegisterChanges(this);
}

TImageList::TImageList(int width, int height) : FWidth(width), FHeight(height) {}

TImageList::~TImageList()
{
    // The controls that show the list let go of it while it is still whole.
    BeforeDestruction();
    // Cleared so that the links' own destructors do not call back into the list being destroyed.
    for (TChangeLink *link : FChangeLinks)
        link->FSender = nullptr;
}

void TImageList::RegisterChanges(TChangeLink *link)
{
    // Ignoring repeats keeps each link in FChangeLinks at most once.
    if (!link || link->FSender == this)
        return;
    if (link->FSender)
        link->FSender->UnRegisterChanges(link);
    link->FSender = this;
    FChangeLinks.push_back(link);
}

void TImageList::UnRegisterChanges(TChangeLink *link)
{
    const auto it = std::find(FChangeLinks.begin(), FChangeLinks.end(), link);
    if (it == FChangeLinks.end())
        return;
    FChangeLinks.erase(it);
    link->FSender = nullptr;
}

// Each link is told once, in the order they registered; a link may leave while it is told.
void TImageList::Change()
{
    // Iterates a copy because an OnChange may unregister links; the find skips any link that left
    // during the loop.
    const std::vector<TChangeLink *> links = FChangeLinks;
    for (TChangeLink *link : links)
        if (std::find(FChangeLinks.begin(), FChangeLinks.end(), link) != FChangeLinks.end() && link->OnChange)
            link->OnChange(this);
}

void TImageList::SetSize(int width, int height)
{
    FWidth = width;
    FHeight = height;
    // Images of the old size are dropped, not scaled.
    FImages.clear();
    Change();
}

void TImageList::Clear()
{
    FImages.clear();
    Change();
}

void TImageList::Append(const QImage &image)
{
    // No Change here, so Add and AddMasked can append many pieces and notify once.
    FImages.push_back(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

int TImageList::AddImage(const QImage &image)
{
    Append(image);
    Change();
    return Count() - 1;
}

int TImageList::Add(TBitmap *image, TBitmap *mask)
{
    if (!image || image->Empty() || FWidth <= 0)
        return -1;
    const QImage src = image->Image().convertToFormat(QImage::Format_ARGB32);
    const QImage m = mask && !mask->Empty() ? mask->Image().convertToFormat(QImage::Format_RGB32) : QImage();
    int first = -1;
    // For a 40-pixel-wide bitmap and FWidth 16, x0 takes 0 and 16, and 32 stops the loop since 48
    // > 40, so the narrower leftover is dropped.
    for (int x0 = 0; x0 + FWidth <= src.width(); x0 += FWidth) {
        QImage piece = src.copy(x0, 0, FWidth, FHeight);
        // Pure-white mask pixels make the matching piece pixel fully transparent; pixels beyond a
        // smaller mask stay as they are.
        if (!m.isNull())
            for (int y = 0; y < piece.height(); ++y)
                for (int x = 0; x < piece.width(); ++x)
                    if (x0 + x < m.width() && y < m.height() && (m.pixel(x0 + x, y) & 0xFFFFFF) == 0xFFFFFF)
                        piece.setPixel(x, y, 0);
        Append(piece);
        if (first < 0)
            first = Count() - 1;
    }
    if (first >= 0)
        Change();
    // -1 when the bitmap was narrower than FWidth.
    return first;
}

int TImageList::AddMasked(TBitmap *image, TColor transparent)
{
    if (!image || image->Empty() || FWidth <= 0)
        return -1;
    const QImage src = image->Image().convertToFormat(QImage::Format_ARGB32);
    const QRgb key = ToQColor(transparent).rgb() & 0xFFFFFF;
    int first = -1;
    for (int x0 = 0; x0 + FWidth <= src.width(); x0 += FWidth) {
        QImage piece = src.copy(x0, 0, FWidth, FHeight);
        for (int y = 0; y < piece.height(); ++y)
            for (int x = 0; x < piece.width(); ++x)
                if ((piece.pixel(x, y) & 0xFFFFFF) == key)
                    piece.setPixel(x, y, 0);
        Append(piece);
        if (first < 0)
            first = Count() - 1;
    }
    if (first >= 0)
        Change();
    return first;
}

QImage TImageList::GetImage(int index) const
{
    if (index < 0 || index >= Count())
        return QImage();
    return FImages[size_t(index)];
}

void TImageList::Draw(TCanvas &canvas, int x, int y, int index, bool enabled) const
{
    QImage img = GetImage(index);
    if (img.isNull())
        return;
    if (!enabled) {
        // Disabled images are drawn grey.
        QImage grey = img.convertToFormat(QImage::Format_ARGB32);
        for (int yy = 0; yy < grey.height(); ++yy)
            for (int xx = 0; xx < grey.width(); ++xx) {
                const QRgb p = grey.pixel(xx, yy);
                // Averages the grey with white: black becomes 127 and white stays 255.
                const int g = (qGray(p) + 255) / 2;
                grey.setPixel(xx, yy, qRgba(g, g, g, qAlpha(p)));
            }
        img = grey;
    }
    canvas.Draw(x, y, img);
}
