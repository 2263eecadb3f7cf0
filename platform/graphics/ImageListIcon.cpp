/*
 * Wraps the list's image at AIndex in a pixmap icon; GetImage's null image yields a null icon.
 */
#include "platform/graphics/ImageListIcon.h"

#include "platform/graphics/ImageList.h"

#include <QPixmap>

QIcon ImageListIcon(const TImageList *AImages, int AIndex)
{
    const QImage image = AImages ? AImages->GetImage(AIndex) : QImage();
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}
