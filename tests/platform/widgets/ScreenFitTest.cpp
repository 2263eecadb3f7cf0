/*
 * Checks FitToScreen against the primary screen's available area. A requested size larger than the
 * area is shrunk and placed inside it, leaving room for a title bar. A small size is kept as
 * asked, and the window is centred.
 */
#include "platform/widgets/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

TEST(ScreenFit, ALargeWindowStaysInsideTheScreen)
{
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    // Asks for a size larger than the free area in both directions.
    FitToScreen(&window, QSize(free.width() + 140, free.height() + 232));
    EXPECT_LE(window.width(), free.width());
    EXPECT_LE(window.height() + 40, free.height()) << "room for the title bar";
    EXPECT_GE(window.x(), free.x());
    EXPECT_GE(window.y(), free.y());
    EXPECT_LE(window.x() + window.width(), free.right() + 1);
}

TEST(ScreenFit, ASmallWindowKeepsItsSizeAndIsCentred)
{
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    FitToScreen(&window, QSize(300, 200));
    EXPECT_EQ(window.size(), QSize(300, 200));
    // Allows 2 pixels of slack around the free area's centre.
    EXPECT_NEAR(window.x() + 150 + 8, free.center().x(), 2);
    EXPECT_NEAR(window.y() + 100 + 20, free.center().y(), 2);
}
