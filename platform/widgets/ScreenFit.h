#pragma once
// Window sizes that suit the screen: a window opens at the size its content
// wants, but never larger than the screen's free area (a 1366 x 768 laptop
// screen included), and centred on it.

#include <QSize>

class QWidget;

// Resizes AWindow to AWanted, bounded by the free area of its screen less
// room for the window frame, and centres it there.
void FitToScreen(QWidget *AWindow, const QSize &AWanted);
