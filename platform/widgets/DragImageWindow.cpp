/*
 * Shows one image in a frameless tool-tip window that takes neither focus nor input; SetImage
 * sizes the window to the image and repaints it.
 */
#include "platform/widgets/DragImageWindow.h"

#include <QPainter>

TDragImageWindow::TDragImageWindow()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

void TDragImageWindow::SetImage(const QImage &image)
{
    FImage = image;
    resize(image.size());
    update();
}

void TDragImageWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Source mode copies the image's alpha into the translucent window, so transparent pixels stay
    // see-through rather than blending over stale content.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, FImage);
}
