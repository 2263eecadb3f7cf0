#pragma once
// The base of the slice grid's zones and the grid's event types, apart from the grid itself
// so that each zone's header can name its grid.

#include "views/tvxCustomGrid.h"
#include "slice/tvxHeaders.h"
#include "slice/tvxMeasureCell.h"

#include <functional>

class TtvxSliceGrid;
class TtvxSliceDataZone;
class TtvxSliceCustomAxisZone;
class TtvxSliceCustomItemsZone;
class TtvxCellInfo;

using TtvxSliceGridDrawCellEvent = std::function<void(TtvxSliceDataZone *Sender, TCanvas &Canvas, const TRect &Rect,
                                                      TtvxThemeCellStates States, const TtvxMeasureCell &Cell)>;
using TtvxSliceGridGetCellStyleEvent = std::function<void(TtvxSliceDataZone *Sender, const TtvxMeasureCell &Cell,
                                                          TtvxThemeCellStates States, TtvxCustomThemeStyle *Style)>;
using TtvxSliceGridGetCellTextEvent =
    std::function<void(TtvxSliceDataZone *Sender, const TtvxMeasureCell &Cell, QString &Text)>;
using TtvxSliceGridGetCellImageIndexEvent =
    std::function<void(TtvxSliceDataZone *Sender, const TtvxMeasureCell &Cell, int &ImageIndex)>;
using TtvxSliceGridDataDblClickEvent = std::function<void(TtvxSliceDataZone *Sender, int XAxisIndex, int YAxisIndex)>;
using TtvxSliceGridDrawAxisCellEvent = std::function<void(TtvxSliceCustomAxisZone *Sender, TCanvas &Canvas,
                                                          TtvxThemeState State, const TtvxCellInfo &Info)>;
using TtvxSliceGridMeasureAxisCellEvent =
    std::function<void(TtvxSliceCustomAxisZone *Sender, TCanvas &Canvas, TtvxThemeState State,
                       const TtvxCellInfo &Info, bool GrowInHeight, TSize &Size)>;
using TtvxSliceGridGetAxisCellImageIndexEvent =
    std::function<void(TtvxSliceCustomAxisZone *Sender, const TtvxCellInfo &AInfo, int &ImageIndex)>;
using TtvxSliceGridGetAxisCellTextEvent =
    std::function<void(TtvxSliceCustomAxisZone *Sender, const TtvxCellInfo &AInfo, QString &Text)>;
// The type's name keeps its historical spelling; the second name reads right.
using TtvxSliceGrifGetAxisCellStyleEvent = std::function<void(
    TtvxSliceCustomAxisZone *Sender, const TtvxCellInfo &AInfo, TtvxThemeState State, TtvxCustomThemeStyle *Style)>;
using TtvxSliceGridGetAxisCellStyleEvent = TtvxSliceGrifGetAxisCellStyleEvent;
using TtvxSliceGridGetItemItemImageIndexEvent =
    std::function<void(TtvxSliceCustomItemsZone *Sender, int ItemIndex, int &ImageIndex)>;

// A zone of the slice grid.
class TtvxSliceGridZone : public TtvxGridZone {
public:
    explicit TtvxSliceGridZone(TZoneContainer *AOwner) : TtvxGridZone(AOwner) {}
    TtvxSliceGrid *Grid() const;
};

// The cube's caption line.
class TtvxSliceCaptionZone : public TtvxSliceGridZone {
public:
    using TtvxSliceGridZone::TtvxSliceGridZone;
    void ClientPaint() override;
    // The text shown: the cube's caption, or a placeholder without a cube.
    QString CaptionText() const;
    std::unique_ptr<TPopupMenu> CreatePopupMenu() override;
    void PreparePopupMenu();
    void ContextPopup(int X, int Y, bool &Handled) override;
};

// The properties of a header cell as the painter reads them.
inline TtvxPaintCellAxisProperties PaintPropertiesOf(const TtvxPropertiesOfCellAxis &P)
{
    return TtvxPaintCellAxisProperties(P.Bits());
}
