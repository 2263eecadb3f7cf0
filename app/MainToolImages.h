#pragma once

#include <QPixmap>

// The pictures of the main tool bar's own buttons, 32 x 32, by their image
// index: 14 print the grid, 15 print the chart, 16 print both, 17 upload,
// 18 dashboard link, 19 upload unavailable.
QPixmap MainToolImage(int index);
