#pragma once

class TtvxSliceGridStyles;

// The look of the main window's slice grid: every font "MS Sans Serif" of
// 11 pixels, light yellow caption and totals, green measures.
void SetMainGridStyles(TtvxSliceGridStyles &styles);
