#include "platform/graphics/Bitmap.h"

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
    if (m_canvas)
        m_canvas->SetPainter(nullptr);
    if (m_painter)
        m_painter->end();
    m_painter.reset();
}

void TBitmap::SetSize(int width, int height)
{
    endPainting();
    m_image = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_ARGB32_Premultiplied);
    m_image.fill(Qt::white);
}

TCanvas &TBitmap::Canvas()
{
    if (!m_canvas)
        m_canvas = std::make_unique<TCanvas>();
    if (!m_painter && !m_image.isNull()) {
        m_painter = std::make_unique<QPainter>(&m_image);
        // Keep font, pen and brush across painter restarts.
        m_canvas->SetPainter(m_painter.get());
    }
    return *m_canvas;
}

const QImage &TBitmap::Image()
{
    endPainting();
    return m_image;
}

void TBitmap::SetImage(const QImage &image)
{
    endPainting();
    m_image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

namespace {

struct ResourceBitmaps {
    QMutex lock;
    QHash<QString, TBitmapFactory> factories;
    QHash<QString, QImage> drawn;
};

ResourceBitmaps &resources()
{
    static ResourceBitmaps r;
    return r;
}

} // namespace

void RegisterResourceBitmap(const QString &name, TBitmapFactory factory)
{
    ResourceBitmaps &r = resources();
    QMutexLocker guard(&r.lock);
    r.factories.insert(name.toUpper(), factory);
    r.drawn.remove(name.toUpper());
}

std::unique_ptr<TBitmap> LoadResourceBitmap(const QString &name)
{
    ResourceBitmaps &r = resources();
    QMutexLocker guard(&r.lock);
    const QString key = name.toUpper();
    auto drawn = r.drawn.constFind(key);
    if (drawn == r.drawn.constEnd()) {
        const auto f = r.factories.constFind(key);
        if (f == r.factories.constEnd())
            return nullptr;
        drawn = r.drawn.insert(key, (*f)());
    }
    return std::make_unique<TBitmap>(*drawn);
}
