// The cross-tab's memo: a gradient fill lands where the painter places the memo and
// leaves the painter as it found it.
#include "ReportTestSupport.h"

#include "report/tvxpMemoView.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

TEST(MemoView, AGradientFillsTheMemoWhereThePainterPlacesIt)
{
    // The painter as the designer sets up its page: moved, and moved and zoomed.
    const struct {
        const char *Name;
        QTransform Placed;
    } cases[] = {{"moved", QTransform::fromTranslate(50, 30)},
                 {"moved and zoomed", QTransform::fromTranslate(50, 30).scale(2, 2)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TtvxpMemoView memo;
        memo.SetBounds(5, 5, 30, 20);
        memo.SetColor(clRed);
        memo.SetGradientColor(clBlue);
        memo.SetGradientDirection(tgdHorizontal);
        QImage image(200, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setTransform(c.Placed);
        painter.setRenderHint(QPainter::Antialiasing, true);
        memo.Draw(painter, 1, 1, 0, 0);
        EXPECT_EQ(painter.transform(), c.Placed);
        EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
        painter.end();
        const QRect placed = c.Placed.mapRect(QRectF(5, 5, 30, 20)).toAlignedRect();
        const QColor white(Qt::white);
        // Filled inside, from red to blue, and nothing at the page's own corner.
        const int middle = placed.center().y();
        EXPECT_GT(image.pixelColor(placed.left() + 2, middle).red(), 200);
        EXPECT_GT(image.pixelColor(placed.right() - 2, middle).blue(), 200);
        EXPECT_EQ(image.pixelColor(10, 10), white);
        EXPECT_EQ(image.pixelColor(placed.right() + 3, middle), white);
        EXPECT_EQ(image.pixelColor(placed.center().x(), placed.bottom() + 3), white);
    }
}
