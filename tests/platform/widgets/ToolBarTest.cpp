/*
 * Checks that a TToolBar shows a TToolButton as a QToolButton whose icon comes from the bar's
 * image list. The icon is rescaled whenever the bar's icon size changes.
 */
#include "platform/widgets/ToolBar.h"

#include "platform/graphics/ImageList.h"

#include <QIcon>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(TToolBar, ButtonsShowTheirPicturesAtTheBarsIconSize)
{
    TImageList images(16, 16);
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    images.AddImage(red);
    TToolBar bar;
    bar.SetImages(&images);
    TToolButton button;
    button.SetImageIndex(0);
    bar.AddButton(&button);
    QToolButton *widget = nullptr;
    // QToolBar has its own extension button, which is also a QToolButton child, so it is skipped
    // by its object name.
    for (QToolButton *b : bar.findChildren<QToolButton *>())
        if (b->objectName() != QLatin1String("qt_toolbar_ext_button"))
            widget = b;
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->icon().availableSizes(), QList<QSize>{QSize(16, 16)});
    bar.setIconSize(QSize(32, 32));  // a bar of big pictures also shows the small images big
    EXPECT_EQ(widget->icon().availableSizes(), QList<QSize>{QSize(32, 32)});
    // Locals are destroyed in reverse order, so the button goes before the bar; it is taken off
    // the bar first.
    bar.RemoveButton(&button);
}
