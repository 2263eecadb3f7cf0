// Scenes of the grid base: a demo data zone in each of the four looks.

#include "tools/qvsnapshot/Scenes.h"

#include "views/tvxCustomGrid.h"
#include "views/tvxPainterLooks.h"

#include <QApplication>
#include <QStyleFactory>

namespace {

// Paints a demo grid as four looks, each a scene. The grid has a strip of field buttons and a data
// zone of 8 regions by 5 years, both painted through the grid's painter and styles. RenderLook
// sets the Qt style, then builds the grid, whose constructor adds both zones and places them
// through ZoneChanged. It then selects a cell, grows the selection with keys and renders the grid.
// The data zone indexes these two arrays by visible row and column, so its row and column counts
// must not exceed their lengths.
const char *const kRegions[] = {"Norte", "Sur", "Centro", "Occidente", "Golfo", "Bajío", "Sureste", "Noreste"};
const char *const kColumns[] = {"2021", "2022", "2023", "2024", "2025"};

// A strip of field buttons, as a slice grid shows its dimensions.
class TDemoFieldZone : public TtvxGridZone {
public:
    using TtvxGridZone::TtvxGridZone;
    TZoneScrollers GetEnabledScrollers() const override { return zsLeft | zsRight; }
    void ClientPaint() override
    {
        TtvxCustomGridPainter *p = Grid()->Painter();
        TtvxCustomGridStyles *s = Grid()->Styles();
        p->DrawBody(Canvas(), ClientRect(), s->CaptionArea());
        // The buttons are 22 pixels high, or less when the zone is shorter, which leaves 2 pixels
        // above and below.
        const int h = std::min(22, ClientHeight() - 4);
        p->DrawItemButton(Canvas(), Bounds(4, 2, 120, h), QStringLiteral("Región"), nullptr, -1,
                          tboHasDropDownButton | tboHasSortArrow, tstUp, tsNormal, s->HeaderCells(), nullptr);
        p->DrawDropDownButton(Canvas(), s->HeaderCells(),
                              p->GetDropDownButtonRect(Bounds(4, 2, 120, h), tboHasDropDownButton | tboHasSortArrow),
                              tboHasDropDownButton | tboHasSortArrow, tstUp, tsNormal);
        p->DrawItemButton(Canvas(), Bounds(130, 2, 120, h), QStringLiteral("Producto"), nullptr, -1,
                          tboHasFilteredValues | tboHasSortArrow, tstDown, tsHot, s->HeaderCells(), nullptr);
        p->DrawItemButton(Canvas(), Bounds(256, 2, 90, h), QStringLiteral("Año"), nullptr, -1, 0, tstUnknown,
                          tsPressed, s->HeaderCells(), nullptr);
        p->DrawCheck(Canvas(), Bounds(356, 5, 13, 13), cbChecked, tsNormal);
        p->DrawRadio(Canvas(), Bounds(376, 5, 13, 13), true, tsNormal);
    }
};

// Cells with a column header strip and a row header strip drawn as axis cells.
class TDemoDataZone : public TtvxCustomDataZone {
public:
    using TtvxCustomDataZone::TtvxCustomDataZone;
    int GetColCount() const override { return 5; }
    int GetRowCount() const override { return 8; }
    // The first 110 pixels are the row header column and the top 22 are the column header strip.
    // The cells start at this point.
    TPoint GetDataOffset() const override { return TPoint(110, 22); }
    QString GetCellText(int c, int r) const override
    {
        if (c == 0 && r == 2)
            return QStringLiteral("Smith & Sons");
        // For example, column 2, row 1 gives 2 × 1234.5 + 2 × 321.25 = 3111.50. Cell (0, 2) shows
        // text where the other cells show a number.
        return QString::number((r + 1) * 1234.5 + c * 321.25, 'f', 2);
    }
    void ClientPaint() override
    {
        TtvxCustomGridPainter *p = Grid()->Painter();
        TtvxCustomGridStyles *s = Grid()->Styles();
        TCanvas &c = Canvas();
        p->DrawBody(c, ClientRect(), s->DataArea());
        const TPoint off = GetDataOffset();
        TPoint tree, hier;
        p->DrawAxisCell(c, TRect(0, 0, off.X, off.Y), QStringLiteral("Región"), pcaSort, taLeftJustify, tsNormal,
                        s->HeaderCells(), 100, tree, hier, nullptr, -1, true);
        int x = off.X;
        // The x position adds up the column widths, so each header lines up over its data column
        // drawn below.
        for (int col = FFirstVisibleCol; col <= LastVisibleCol(); ++col) {
            // Header cells test only the range of columns, so the whole span of the selection is
            // marked in the header.
            const bool sel = col >= FSelection.Rect.Left && col <= FSelection.Rect.Right;
            p->DrawAxisCell(c, TRect(x, 0, x + GetColWidth(col), off.Y), QString::fromLatin1(kColumns[col]),
                            col == 1 ? pcaCollapsed : pcaExpanded, taCenter, tsNormal,
                            sel ? s->HeaderCellsSelected() : s->HeaderCells(), 100, tree, hier, nullptr, -1, true);
            x += GetColWidth(col);
        }
        int y = off.Y;
        for (int row = FFirstVisibleRow; row <= LastVisibleRow(); ++row) {
            const int h = GetRowHeight(row);
            const bool rowSel = row >= FSelection.Rect.Top && row <= FSelection.Rect.Bottom;
            p->DrawAxisCell(c, TRect(0, y, off.X, y + h), QString::fromUtf8(kRegions[row]),
                            row == 3 ? TtvxPaintCellAxisProperties(pcaHCollapsed) : 0u, taLeftJustify, tsNormal,
                            rowSel ? s->HeaderCellsSelected() : s->HeaderCells(), 100, tree, hier, nullptr, -1, true);
            x = off.X;
            for (int col = FFirstVisibleCol; col <= LastVisibleCol(); ++col) {
                const int w = GetColWidth(col);
                // A data cell is selected only when the selection is not empty and both its row
                // and its column fall inside the rectangle.
                const bool sel = !FSelection.IsEmpty() && rowSel && col >= FSelection.Rect.Left
                                 && col <= FSelection.Rect.Right;
                TtvxThemeCellStates st = sel ? tcsSelected : 0;
                // The selection's start cell is also drawn as focused, in addition to being
                // selected when it lies inside the block.
                if (FSelection.Start == TDataPoint{col, row})
                    st |= tcsFocused;
                p->DrawDataCell(c, TRect(x, y, x + w, y + h), GetCellText(col, row),
                                col == 0 ? taLeftJustify : taRightJustify, st,
                                sel ? s->DataCellsSelected() : s->DataCells(), 100, nullptr, -1, nullptr, nullptr);
                x += w;
            }
            y += h;
        }
    }
};

class TDemoGrid : public TtvxCustomGrid {
public:
    TDemoGrid()
    {
        fields_ = Zones().AddZone(&MakeZone<TDemoFieldZone>);
        fields_->SetCaption(QStringLiteral("Campos de la consulta"));
        fields_->SetOptions(zoShowHeader | zoScrollable);
        // AddZone returns the base type. The cast holds because the zone was made by
        // MakeZone<TDemoDataZone>.
        data_ = static_cast<TDemoDataZone *>(Zones().AddZone(&MakeZone<TDemoDataZone>));
        data_->SetCaption(QStringLiteral("Ventas por región"));
        data_->SetOptions(zoShowHeader | zoCollapsable);
        SetKeyBoardZone(data_);
        resize(600, 260);
        // This places the zones once the grid has its size. Calls made before data_ is set return
        // at once.
        ZoneChanged(nullptr);
    }
    void ZoneChanged(TZone *) override
    {
        // If the SetBoundingRect calls below lead back here, layout_ makes that nested call
        // return.
        if (!data_ || layout_)
            return;
        layout_ = true;
        // The data zone leaves the width of a scroll bar free at its right and bottom. For
        // example, with a 600 × 260 grid and sb = 16, the zone is the rectangle (4, 58, 580, 240),
        // below the 50-pixel field strip.
        const int sb = data_->VertScroll()->sizeHint().width();
        fields_->SetBoundingRect(TRect(4, 4, width() - 4, 4 + 50));
        data_->SetBoundingRect(TRect(4, 58, width() - 4 - sb, height() - 4 - sb));
        layout_ = false;
    }
    TDemoDataZone *Data() const { return data_; }

private:
    TZone *fields_ = nullptr;
    TDemoDataZone *data_ = nullptr;
    bool layout_ = false;
};

QImage RenderLook(TtvxPaintStyle look, const char *qtStyle)
{
    // The style is set for the whole application before the grid is built, so the grid paints
    // under it. The style stays set after this scene.
    QApplication::setStyle(QStyleFactory::create(QString::fromLatin1(qtStyle)));
    TDemoGrid grid;
    grid.SetPaintStyle(look);
    grid.Data()->SelectCell(1, 1, false);
    // KeyDown takes the key as a variable, so it is kept in key and changed to DOWN for the later
    // presses.
    quint16 key = VK::RIGHT;
    // Extend the selection to a 2 x 3 block with Shift+Right and Shift+Down.
    grid.Data()->KeyDown(key, ssShift);
    key = VK::DOWN;
    grid.Data()->KeyDown(key, ssShift);
    grid.Data()->KeyDown(key, ssShift);
    return RenderWidget(&grid);
}

// These three looks share Fusion, so any difference among them comes from the paint style alone.
TSceneRegistrar standard("grid-standard", [] { return RenderLook(psStandard, "Fusion"); });
TSceneRegistrar flat("grid-flat", [] { return RenderLook(psFlat, "Fusion"); });
TSceneRegistrar themed("grid-xp", [] { return RenderLook(psXP, "Fusion"); });
// The default look is the themed one; shown here under the other built-in Qt style.
TSceneRegistrar byDefault("grid-default", [] { return RenderLook(psDefault, "Windows"); });

} // namespace
