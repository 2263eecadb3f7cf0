// The image picker and the image combo.
#include "views/tvxImagesPopup.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Deferred deletions are not run by processEvents alone outside a running event loop, so the
// DeferredDelete events are sent first and the other posted events are handled after them.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Fills a 16 by 16 list with twenty images whose hues step by 18 (0, 18, … 342), so each image has
// its own colour.
std::unique_ptr<TImageList> twentyImages()
{
    auto list = std::make_unique<TImageList>(16, 16);
    for (int i = 0; i < 20; ++i) {
        QImage img(16, 16, QImage::Format_ARGB32);
        img.fill(QColor::fromHsv(i * 18, 200, 200));
        list->AddImage(img);
    }
    return list;
}

// The window point of a body point.
QPoint bodyPoint(const TtvxImagesPopup *APopup, int X, int Y)
{
    // The tests give hit positions relative to the body, and the border width is added on both
    // axes to get widget coordinates.
    return QPoint(X + APopup->GetBorderWidth(), Y + APopup->GetBorderWidth());
}

} // namespace

TEST(TtvxImagesPopup, TwentyImagesInEightColumnsGiveEightByFourCells)
{
    auto images = twentyImages();
    TtvxImagesPopup p;
    p.SetImages(images.get());
    // A cell comes to 24 by 22 and b to 5. Eight columns give 8*24+10 = 202 wide. The no-image row
    // plus three image rows (8, 8 and 4 images) give 4*22+10 = 98 high.
    const int W = 16 + 2 * 4, H = 16 + 2 * 3, b = 1 + 4;
    EXPECT_EQ(p.width(), 8 * W + 2 * b);
    EXPECT_EQ(p.height(), 4 * H + 2 * b);
    // Hit tests: the no-image row, an image, the empty space after the last image.
    EXPECT_EQ(p.CellAt(5, 5), -1);
    EXPECT_EQ(p.CellAt(W + 1, H + 1), 1);
    // Row 3, column 3 is image (3-1)*8+3 = 19, the last one. One column further would be image 20,
    // which does not exist, so CellAt answers -2 there.
    EXPECT_EQ(p.CellAt(3 * W + 1, 3 * H + 1), 19);
    EXPECT_EQ(p.CellAt(4 * W + 1, 3 * H + 1), -2);
}

TEST(TtvxImageCombo, PickingAndEscapeAndNoImage)
{
    auto images = twentyImages();
    TtvxImageCombo combo;
    combo.SetImages(images.get());
    combo.SetNoImageText(QStringLiteral("(ninguna)"));
    combo.show();
    int changes = 0;
    combo.OnChange = [&](TtvxImageCombo *) { ++changes; };
    // These are the same cell sizes as in the popup test, so body points map to cells in the same
    // way.
    const int W = 24, H = 22;
    // A press and a release open the picker, and the queue is then run so the picker exists before
    // Popup() is read.
    auto open = [&] {
        QTest::mousePress(&combo, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(&combo, Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::processEvents();
        return combo.Popup();
    };
    // A click past the last image keeps the picker open.
    TtvxImagesPopup *p = open();
    ASSERT_NE(p, nullptr);
    QTest::mousePress(p, Qt::LeftButton, {}, bodyPoint(p, 4 * W + 3, 3 * H + 3));
    EXPECT_TRUE(p->isVisible());
    // An image.
    QTest::mousePress(p, Qt::LeftButton, {}, bodyPoint(p, 2 * W + 3, H + 3));
    // A pick closes the picker and frees it deferred, so deletions are flushed before the index
    // and the change count are read.
    flushDeletes();
    EXPECT_EQ(combo.ImageIndex(), 2);
    EXPECT_EQ(changes, 1);
    // Escape keeps it.
    p = open();
    ASSERT_NE(p, nullptr);
    QTest::keyClick(p, Qt::Key_Escape);
    flushDeletes();
    EXPECT_EQ(combo.ImageIndex(), 2);
    EXPECT_EQ(changes, 1);
    // The no-image row.
    p = open();
    ASSERT_NE(p, nullptr);
    QTest::mousePress(p, Qt::LeftButton, {}, bodyPoint(p, 3, 3));
    flushDeletes();
    EXPECT_EQ(combo.ImageIndex(), -1);
    EXPECT_EQ(changes, 2);
    // Once a pick is made, the combo holds no picker any more.
    EXPECT_EQ(combo.Popup(), nullptr);
}

TEST(TtvxImageCombo, AComboDyingUnderItsPickerIsNotCalledBack)
{
    auto images = twentyImages();
    auto combo = std::make_unique<TtvxImageCombo>();
    combo->SetImages(images.get());
    combo->show();
    // A press alone is enough here: after the events run, the combo already reports an open
    // picker.
    QTest::mousePress(combo.get(), Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    QPointer<TtvxImagesPopup> p = combo->Popup();
    ASSERT_FALSE(p.isNull());
    // Destroying the combo while its picker is open must free the picker as well, and the QPointer
    // turns null once deferred deletions run.
    combo.reset();
    flushDeletes();
    EXPECT_TRUE(p.isNull());
}
