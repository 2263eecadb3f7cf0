// The 13 gradient kinds, each in a labelled box.

#include "tools/qvsnapshot/Scenes.h"

#include "platform/graphics/GraphUtil.h"

#include <QPainter>

namespace {

// Draws each of the 13 gradient kinds, from a blue to a yellow, in a box 140 by 70 under a
// 16-pixel label, five boxes to a row. Kind k goes to column k % 5 and row k / 5, so 13 kinds fill
// two rows and three boxes of a third. The picture is 5 × 150 + 10 = 760 pixels wide and 3 × 96 +
// 10 = 298 high.
QImage Gradients()
{
    const char *const names[] = {"0 horizontal", "1 vertical", "2 horizontal centre", "3 vertical centre",
                                 "4 diagonal 1", "5 diagonal 2", "6 diagonal 1 centre", "7 diagonal 2 centre",
                                 "8 corner 1", "9 corner 2", "10 corner 3", "11 corner 4", "12 centre"};
    const int w = 140, h = 70, label = 16, cols = 5;
    QImage img(cols * (w + 10) + 10, 3 * (h + label + 10) + 10, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    TCanvas canvas(&painter);
    canvas.Font().SetName(QStringLiteral("DejaVu Sans"));
    canvas.Font().SetColor(clBlack);
    canvas.SetBkMode(bkTransparent);
    for (int k = 0; k < 13; ++k) {
        const int x = 10 + (k % cols) * (w + 10), y = 10 + (k / cols) * (h + label + 10);
        TRect t(x, y, x + w, y + label);
        canvas.DrawText(QString::fromLatin1(names[k]), t, DT_SINGLELINE | DT_NOPREFIX);
        FillGradientRect(canvas, Bounds(x, y + label, w, h), RGBToColor(0, 64, 160), RGBToColor(255, 220, 60), k);
    }
    painter.end();
    return img;
}

TSceneRegistrar scene("gradients", Gradients);

} // namespace
