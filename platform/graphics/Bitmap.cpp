/*
 * Holds a picture in premultiplied ARGB and paints into it through a QPainter. The painter lives
 * only from Canvas() until the image is next read, replaced, resized or destroyed; endPainting
 * closes it before each of these. A process-wide table maps upper-cased names to picture
 * factories. Each picture is drawn once on first load and copied into every bitmap made from it.
 */
#include "platform/graphics/Bitmap.h"

#include "platform/rtl/ProcessObjects.h"

#include <QHash>
#include <QMutex>

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height)
{
    SetSize(width, height);
}

TBitmap::TBitmap(const QImage &image)
{
    SetImage(image);
}

TBitmap::~TBitmap()
{
    endPainting();
}

void TBitmap::endPainting()
{
    // The canvas is detached first, so it keeps no pointer to the painter about to be destroyed.
    if (FCanvas)
        FCanvas->SetPainter(nullptr);
    if (FPainter)
        FPainter->end();
    FPainter.reset();
}

void TBitmap::SetSize(int width, int height)
{
    endPainting();
    // Negative sizes become 0, which gives a null image; Canvas() then makes no painter for it.
    FImage = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_ARGB32_Premultiplied);
    FImage.fill(Qt::white);
}

TCanvas &TBitmap::Canvas()
{
    if (!FCanvas)
        FCanvas = std::make_unique<TCanvas>();
    // A painter is made only when none exists, so repeated Canvas() calls share one painter.
    if (!FPainter && !FImage.isNull()) {
        FPainter = std::make_unique<QPainter>(&FImage);
        // Keep font, pen and brush across painter restarts.
        FCanvas->SetPainter(FPainter.get());
    }
    return *FCanvas;
}

const QImage &TBitmap::Image()
{
    endPainting();
    return FImage;
}

void TBitmap::SetImage(const QImage &image)
{
    endPainting();
    FImage = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

namespace {

struct ResourceBitmaps {
    QMutex lock;
    QHash<QString, TBitmapFactory> factories;
    QHash<QString, QImage> drawn;
};

ResourceBitmaps &resources()
{
    return TProcessObjects::Get<ResourceBitmaps>();
}

} // namespace

void RegisterResourceBitmap(const QString &name, TBitmapFactory factory)
{
    ResourceBitmaps &r = resources();
    QMutexLocker guard(&r.lock);
    // Keys are upper-cased, so names match in any case. Registering again drops the picture drawn
    // by the old factory, so the next load draws anew.
    r.factories.insert(name.toUpper(), factory);
    r.drawn.remove(name.toUpper());
}

std::unique_ptr<TBitmap> LoadResourceBitmap(const QString &name)
{
    ResourceBitmaps &r = resources();
    // The lock is held while a factory draws, and QMutex is not recursive, so a factory must not
    // call these functions itself.
    QMutexLocker guard(&r.lock);
    const QString key = name.toUpper();
    auto drawn = r.drawn.constFind(key);
    if (drawn == r.drawn.constEnd()) {
        const auto f = r.factories.constFind(key);
        if (f == r.factories.constEnd())
            return nullptr;
        drawn = r.drawn.insert(key, (*f)());
    }
    // Every call returns a new bitmap built from the kept image.
    return std::make_unique<TBitmap>(*drawn);
}
