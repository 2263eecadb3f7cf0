#include "platform/widgets/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
// Room for the title bar and the borders that the window manager adds.
constexpr int kFrameWidth = 16, kFrameHeight = 40;
} // namespace

void FitToScreen(QWidget *AWindow, const QSize &AWanted)
{
    const QScreen *screen = AWindow->screen() ? AWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        AWindow->resize(AWanted);
        return;
    }
    const QRect free = screen->availableGeometry();
    const QSize size = AWanted.boundedTo(QSize(free.width() - kFrameWidth, free.height() - kFrameHeight))
                           .expandedTo(AWindow->minimumSize());
    AWindow->resize(size);
    // move() places the frame, title bar included.
    AWindow->move(free.x() + qMax(0, (free.width() - size.width() - kFrameWidth) / 2),
                  free.y() + qMax(0, (free.height() - size.height() - kFrameHeight) / 2));
}
