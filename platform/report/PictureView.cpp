/*
 * Keeps a picture object's image in the report as PNG bytes, and draws it stretched over the
 * object's rectangle between its background and its frame.
 */
#include "platform/report/PictureView.h"

#include <QBuffer>
#include <QPainter>

void TrpxPictureView::DefineProperties(TrpxPropFiler &AFiler)
{
    TrpxView::DefineProperties(AFiler);
    AFiler.Binary(
        QStringLiteral("Picture"),
        [this] {
            QByteArray bytes;
            // A null image is written as an empty byte array.
            if (!FPicture.isNull()) {
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                FPicture.save(&buffer, "PNG");
            }
            return bytes;
        },
        [this](const QByteArray &bytes) {
            // Cleared first, so empty bytes leave no picture, and bytes that do not load leave it
            // null rather than keeping the earlier image.
            FPicture = QImage();
            if (!bytes.isEmpty() && !FPicture.loadFromData(bytes, "PNG"))
                throw ERpxError(QStringLiteral("no es una imagen PNG."));
        });
}

void TrpxPictureView::Draw(QPainter &APainter, double AScaleX, double AScaleY, double AOffsetX, double AOffsetY)
{
    // Report units to device units: for example, Left 20 with AScaleX 2 and AOffsetX 5 gives x =
    // 45.
    const QRectF r(AOffsetX + Left() * AScaleX, AOffsetY + Top() * AScaleY, Width() * AScaleX, Height() * AScaleY);
    DrawBackground(APainter, r);
    if (!FPicture.isNull())
        APainter.drawImage(r, FPicture);
    DrawFrame(APainter, r, AScaleX);
}
