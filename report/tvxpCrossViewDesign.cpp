// The cross-tab in the designer: design sizes, the templates laid out from them,
// the miniature drawn on the page, dragging template edges and dropping objects
// into templates.
#include "report/tvxpCrossView.h"

#include "engine/tvxRes.h"

#include "platform/graphics/ImageList.h"
#include "platform/report/ChartView.h"
#include "platform/report/Report.h"

#include <QPainter>

#include <map>

// --- design sizes ---

void TtvxpCrossView::ResetDesignSizes()
{
    // The design sizes are set first, because ArrangeMemos places every template from the
    // positions they hold.
    CorrectDesignSizes();
    ArrangeMemos();
}

// Each TrpxPoint here is a position (X) and a size (Y): the names row and column header levels run
// down, the row header levels and columns run across, and each one starts where the one before it
// ends.
void TtvxpCrossView::CorrectDesignSizes()
{
    // Stored sizes are kept only under ssByMemoSize, and even there a zero size takes the default.
    // Any other style resets every size to the default.
    const bool keep = FPaintSizes->AutoSizeStyle() == ssByMemoSize;
    const double defH = FPaintSizes->DefaultRowHeight(), defW = FPaintSizes->DefaultColWidth();
    auto corrected = [&](double &ASize, double ADefault) {
        if (ASize == 0 || !keep)
            ASize = ADefault;
    };
    // Point 0 is the names row above the column header levels. It always exists and always starts
    // at 0.
    if (FHeadColSize.empty())
        FHeadColSize.resize(1);
    corrected(FHeadColSize[0].Y, defH);
    FHeadColSize[0].X = 0;
    // Example: a names row 20 high and two column levels of 18 put the levels at 20 and 38. y then
    // ends at 56, where the first row starts.
    double y = FShowColumnHeader && FShowNames ? FHeadColSize[0].Y : 0;
    for (size_t i = 1; i < FHeadColSize.size(); ++i) {
        if (FShowColumnHeader) {
            corrected(FHeadColSize[i].Y, defH);
            FHeadColSize[i].X = y;
            y += FHeadColSize[i].Y;
        } else {
            // With the column header hidden, every level stands at 0 and y falls back to 0, so the
            // rows start at the top.
            FHeadColSize[i].X = 0;
            y = 0;
        }
    }
    double x = 0;
    for (size_t i = 0; i < FHeadRowSize.size(); ++i) {
        if (FShowRowHeader) {
            corrected(FHeadRowSize[i].Y, defW);
            FHeadRowSize[i].X = x;
            x += FHeadRowSize[i].Y;
        } else if (i > 0) {
            // A hidden row header puts every level after the first at 0. The first keeps its X,
            // and x stays 0, so the columns start at the left edge.
            FHeadRowSize[i].X = 0;
            x = 0;
        }
    }
    // Columns start right of the row header and rows start below the column header.
    for (TrpxPoint &p : FColSize) {
        p.X = x;
        corrected(p.Y, defW);
        x += p.Y;
    }
    for (TrpxPoint &p : FRowSize) {
        p.X = y;
        corrected(p.Y, defH);
        y += p.Y;
    }
}

void TtvxpCrossView::ArrangeMemos()
{
    // Without a column or a row there is nothing to place the cell templates on.
    if (FColSize.empty() || FRowSize.empty())
        return;
    const double nh = FShowColumnHeader && FShowNames ? FHeadColSize[0].Y : 0;
    const TrpxPoint lastHead = FHeadColSize.back();
    // T is the top of the data area (the bottom of the last column header level) and L its left
    // (the right of the last row level). Each is 0 when its header is hidden.
    const double T = FShowColumnHeader ? lastHead.X + lastHead.Y : 0;
    const double L = !FHeadRowSize.empty() && FShowRowHeader ? FHeadRowSize.back().X + FHeadRowSize.back().Y : 0;
    const int CL = std::max(1, CellLevels());
    const int a = TemplateColumns();
    // Out-of-range indexes clamp to the first or last size, so a template beyond the design sizes
    // lies on the last column or row.
    auto colPoint = [&](int i) { return FColSize[size_t(std::clamp(i, 0, int(FColSize.size()) - 1))]; };
    auto rowPoint = [&](int i) { return FRowSize[size_t(std::clamp(i, 0, int(FRowSize.size()) - 1))]; };
    for (size_t i = 0; i < FCellHeaderMemos.size(); ++i) {
        // With measures on the column axis, each cell header sits above its column in the last
        // column header level. Otherwise it sits beside its row in the last row header level.
        if (FMeasurePlace == 0)
            FCellHeaderMemos[i]->SetBounds(colPoint(int(i)).X, lastHead.X, colPoint(int(i)).Y, lastHead.Y);
        else if (!FHeadRowSize.empty())
            FCellHeaderMemos[i]->SetBounds(FHeadRowSize.back().X, rowPoint(int(i)).X, FHeadRowSize.back().Y,
                                           rowPoint(int(i)).Y);
    }
    for (size_t i = 0; i < FCellMemos.size(); ++i) {
        // The data-cell templates form a matrix a columns wide, filled row by row: with a = 3,
        // template 4 lies in column 1 of row 1.
        const TrpxPoint c = colPoint(int(i) % a), r = rowPoint(int(i) / a);
        FCellMemos[i]->SetBounds(c.X, r.X, c.Y, r.Y);
    }
    const int nc = int(FColumnMemos.size());
    for (int i = 0; i < nc; ++i) {
        // Column level i reads point i + 1, because point 0 is the names row.
        const TrpxPoint level = FHeadColSize[size_t(std::min(i + 1, int(FHeadColSize.size()) - 1))];
        // k is the first column of level i's total. With measures on columns each kind spans CL
        // columns: with 2 levels and CL = 2, level 0's total starts at column 4 and level 1's at
        // column 2.
        const int k = FMeasurePlace == 0 ? (nc - i) * CL : nc - i;
        const double right = colPoint(k).X;
        FColumnMemos[size_t(i)]->SetBounds(L, level.X, right - L, level.Y);
        // Beside measures, a total spans CL columns and stops above the last level, where the cell
        // headers stand. Otherwise it is one column wide and reaches down to the data.
        if (FMeasurePlace == 0) {
            const TrpxPoint last = colPoint((nc - i) * CL + CL - 1);
            FColumnTotalMemos[size_t(i)]->SetBounds(right, level.X, last.X + last.Y - right, lastHead.X - level.X);
        } else {
            FColumnTotalMemos[size_t(i)]->SetBounds(right, level.X, colPoint(nc - i).Y, T - level.X);
        }
    }
    const int nr = int(FRowMemos.size());
    // Row levels have no names point, so level i reads point i. The loop also stops at the last
    // row level the design sizes hold.
    for (int i = 0; i < nr && i < int(FHeadRowSize.size()); ++i) {
        const TrpxPoint level = FHeadRowSize[size_t(i)];
        const int k = FMeasurePlace == 1 ? (nr - i) * CL : nr - i;
        const double bottom = rowPoint(k).X;
        FRowMemos[size_t(i)]->SetBounds(level.X, T, level.Y, bottom - T);
        // With measures on rows, a total covers CL rows and stops before the last row level, which
        // holds the cell headers. Otherwise it is one row high and reaches across to the data.
        if (FMeasurePlace == 1) {
            const TrpxPoint last = rowPoint((nr - i) * CL + CL - 1);
            const double right = FHeadRowSize.back().X;
            FRowTotalMemos[size_t(i)]->SetBounds(level.X, bottom, right - level.X, last.X + last.Y - bottom);
        } else {
            FRowTotalMemos[size_t(i)]->SetBounds(level.X, bottom, L - level.X, rowPoint(nr - i).Y);
        }
    }
    // Corner 0 is the top-left box, as wide as the row header and as high as the names row. Corner
    // 1 is the names strip above the data columns.
    if (FShowColumnHeader && FShowRowHeader)
        FCornerMemos[0]->SetBounds(0, 0, L, nh);
    if (FShowColumnHeader && FShowNames)
        FCornerMemos[1]->SetBounds(L, 0, FColSize.back().X + FColSize.back().Y - L, FHeadColSize[0].Y);
    // The corners from 2 on each stand over one row header level, from the bottom of corner 0 down
    // to the data.
    if (FShowRowHeader && FShowColumnHeader && FShowNames)
        for (size_t k = 2; k < FCornerMemos.size() && k - 2 < FHeadRowSize.size(); ++k) {
            const TrpxPoint level = FHeadRowSize[k - 2];
            const double top = FCornerMemos[0]->Top() + FCornerMemos[0]->Height();
            FCornerMemos[k]->SetBounds(level.X, top, level.Y, T - top);
        }
}

// --- the miniature ---

TrpxPoint TtvxpCrossView::MeasureTable()
{
    // Where the designer draws the templates: 20 units inside the object's box.
    return DrawCross(nullptr, 1, 1, AbsLeft() + 20, AbsTop() + 20);
}

void TtvxpCrossView::Draw(QPainter &APainter, double AScaleX, double AScaleY, double AOffsetX, double AOffsetY)
{
    // The box grows to the table's size plus a 20-unit margin on each side. A table without a
    // slice measures 0 and leaves the box as it is.
    const TrpxPoint size = MeasureTable();
    if (size.X > 0 && size.Y > 0) {
        SetWidth(size.X + 40);
        FitHeightInBand(size.Y + 40);
    }
    // The colour and the frame are set again on every drawing, before the base class draws the
    // box.
    SetColor(clWhite);
    Frame().Style = frsDot;
    TrpxView::Draw(APainter, AScaleX, AScaleY, AOffsetX, AOffsetY);
    // ox and oy are the box's top-left corner on the painter, already scaled.
    const double ox = AOffsetX + Left() * AScaleX, oy = AOffsetY + Top() * AScaleY;
    DrawCross(&APainter, AScaleX, AScaleY, ox + 20 * AScaleX, oy + 20 * AScaleY);
    // Straight on the painter: the designer places the page through its transformation.
    if (TImageList *images = GetResources()->FRImages(); images && images->Count() > 2)
        APainter.drawImage(QPointF(int(ox) + 2, int(oy) + 2), images->GetImage(2));
}

void TtvxpCrossView::FitHeightInBand(double AHeight)
{
    // With no band, or with an unchanged height, nothing below needs to move, so the box only
    // takes the height.
    auto *band = dynamic_cast<TrpxBand *>(Parent());
    const double oldBottom = Top() + Height();
    if (!band || AHeight == Height()) {
        SetHeight(AHeight);
        return;
    }
    // What lies beside the table stays beside it: the box reaches below the top of each.
    std::vector<TrpxView *> views = band->Views();
    // Example: a table at 100 with its old bottom at 200 and a view beside it at 180 keeps a
    // height of at least 81, even if the miniature needs only 50.
    for (const TrpxView *v : views)
        if (v != this && v->Top() >= Top() && v->Top() < oldBottom - 0.01)
            AHeight = std::max(AHeight, v->Top() - Top() + 1);
    // What lies below it keeps its distance from the lowest box of the tables above it, as
    // the engine prints it: opening and saving a template leaves its print as it was. Down
    // the band, each moves with the tables above it as they moved.
    std::stable_sort(views.begin(), views.end(), [](const TrpxView *a, const TrpxView *b) { return a->Top() < b->Top(); });
    std::map<const TrpxView *, double> moved; // the new box bottom of each table above
    moved[this] = Top() + AHeight;
    // A view at ATop moves as far as the lowest bottom among the tables ending above it moved.
    // This table's old and new bottoms seed both maxima. Example: if its bottom goes from 200 to
    // 150, a view at 220 below it moves up 50, to 170.
    auto moveBelow = [&](double ATop) {
        double lowestOld = oldBottom, lowestNew = moved[this];
        for (const TrpxView *table : views)
            if (table != this && table->PrintsThroughEngine() && table->Top() + table->Height() <= ATop + 0.01) {
                const auto m = moved.find(table);
                lowestOld = std::max(lowestOld, table->Top() + table->Height());
                lowestNew = std::max(lowestNew, m == moved.end() ? table->Top() + table->Height() : m->second);
            }
        return lowestNew - lowestOld;
    };
    std::vector<std::pair<TrpxView *, double>> moves;
    for (TrpxView *v : views) {
        // Views that start inside the old box lie beside it and stay where they are.
        if (v == this || v->Top() < oldBottom - 0.01)
            continue;
        const double move = moveBelow(v->Top());
        moves.emplace_back(v, move);
        // A table that moves passes its new bottom on, so the views below it follow it in turn.
        if (v->PrintsThroughEngine())
            moved[v] = v->Top() + v->Height() + move;
    }
    // The band keeps its height: what it prints and where it starts do not depend on the
    // boxes of its tables.
    SetHeight(AHeight);
    // The moves are applied only after all of them are computed, because moveBelow compares the
    // views' old tops and bottoms.
    for (const auto &[v, move] : moves)
        v->SetTop(v->Top() + move);
}

void TtvxpCrossView::DrawMemo(QPainter *APainter, TrpxView &AMemo, bool AInner, double AScaleX, double AScaleY,
                              TrpxPoint &AMax)
{
    // An inner object's position is relative to its memo. One wider or taller than the memo is
    // held at the memo's left or top edge.
    if (AInner) {
        // An inner object stays inside its memo.
        const auto *owner = dynamic_cast<TrpxView *>(AMemo.Parent());
        if (owner) {
            AMemo.SetLeft(std::clamp(AMemo.Left(), 0.0, std::max(0.0, owner->Width() - AMemo.Width())));
            AMemo.SetTop(std::clamp(AMemo.Top(), 0.0, std::max(0.0, owner->Height() - AMemo.Height())));
        }
    }
    if (APainter) {
        // The offsets are 0 because an outer template has already been shifted to where it draws,
        // and an inner one draws through the translated painter.
        AMemo.Draw(*APainter, AScaleX, AScaleY, 0, 0);
        if (!AMemo.OnBeforePrint().isEmpty()) {
            // A red marker for an object with a before-print script.
            APainter->save();
            APainter->setPen(QColor(Qt::red));
            const double x = AMemo.Left() * AScaleX + 2, y = AMemo.Top() * AScaleY + 1;
            // Four lines, each one step right and down and 2 units shorter (7, 5, 3, 1), form the
            // marker in the object's corner.
            for (int i = 0; i < 4; ++i) {
                const double len = 7 - 2 * i;
                APainter->drawLine(QPointF(x + i, y + i), QPointF(x + i, y + i + len));
            }
            APainter->restore();
        }
    }
    // Only outer templates give grid edges (their right and bottom), so inner objects never offer
    // a line to drag.
    if (!AInner) {
        FGridX.push_back(AMemo.Left() + AMemo.Width());
        FGridY.push_back(AMemo.Top() + AMemo.Height());
    }
    AMax.X = std::max(AMax.X, AMemo.Left() + AMemo.Width());
    AMax.Y = std::max(AMax.Y, AMemo.Top() + AMemo.Height());
    // Every drawn object, outer and inner, joins FAllMemos in drawing order. FMovingObjects and
    // the hit-tests index into this list.
    FAllMemos.push_back(&AMemo);
    for (int i = 0; i < AMemo.ObjectCount(); ++i)
        if (auto *inner = dynamic_cast<TrpxView *>(AMemo.Object(i))) {
            // Inner objects are placed relative to their memo; drawn through a translated painter.
            if (APainter) {
                APainter->save();
                APainter->translate(AMemo.Left() * AScaleX, AMemo.Top() * AScaleY);
            }
            TrpxPoint ignored;
            // An inner object's extent goes into a throwaway point, so it never widens the table's
            // measured size.
            DrawMemo(APainter, *inner, true, AScaleX, AScaleY, ignored);
            if (APainter)
                APainter->restore();
        }
}

TrpxPoint TtvxpCrossView::DrawCross(QPainter *APainter, double AScaleX, double AScaleY, double AOffsetX,
                                    double AOffsetY)
{
    // The lists are cleared first, so afterwards they hold only this drawing. Without a slice they
    // stay empty and the size is 0.
    FGridX.clear();
    FGridY.clear();
    FAllMemos.clear();
    TrpxPoint max{AOffsetX, AOffsetY};
    if (!FSlice)
        return {};
    PrepareMemos(false);
    // The templates are placed at the offset (in report units) while drawn, and put back after.
    const double dx = AOffsetX / AScaleX, dy = AOffsetY / AScaleY;
    std::vector<TtvxpMemoView *> group;
    // The group order is the drawing order: corners, column headers and totals, row headers and
    // totals, cell headers, and the data cells last, on top.
    if (FShowColumnHeader && FShowRowHeader)
        group.push_back(FCornerMemos[0].get());
    if (FShowColumnHeader && FShowNames)
        group.push_back(FCornerMemos[1].get());
    if (FShowRowHeader && FShowColumnHeader && FShowNames)
        for (size_t k = 2; k < FCornerMemos.size(); ++k)
            group.push_back(FCornerMemos[k].get());
    if (FShowColumnHeader) {
        for (auto &m : FColumnMemos)
            group.push_back(m.get());
        for (auto &m : FColumnTotalMemos)
            group.push_back(m.get());
    }
    if (FShowRowHeader) {
        for (auto &m : FRowMemos)
            group.push_back(m.get());
        for (auto &m : FRowTotalMemos)
            group.push_back(m.get());
    }
    // Cell headers show only when the header of the axis holding the measures is shown.
    if ((FShowColumnHeader && FMeasurePlace == 0) || (FShowRowHeader && FMeasurePlace == 1))
        for (auto &m : FCellHeaderMemos)
            group.push_back(m.get());
    // The data cells are made visible before the loop, so they always draw, whatever their stored
    // Visible.
    ShowCellTemplates();
    for (auto &m : FCellMemos)
        group.push_back(m.get());
    for (TtvxpMemoView *m : group) {
        m->SetLeft(m->Left() + dx);
        m->SetTop(m->Top() + dy);
        // Hidden templates are shifted like the rest, but they are neither drawn nor recorded for
        // the hit-tests.
        if (m->Visible())
            DrawMemo(APainter, *m, false, AScaleX, AScaleY, max);
    }
    // The drawn positions stay, so that the designer can hit-test the memos.
    return {max.X - AOffsetX, max.Y - AOffsetY};
}

void TtvxpCrossView::ShowCellTemplates()
{
    // Every data-cell template is protected from deleting and editing in the designer and shows
    // its formatted value as text.
    for (auto &m : FCellMemos) {
        m->SetVisible(true);
        m->SetRestrictions(rfDontDelete | rfDontEdit);
        m->SetText(m->FormattedValue());
    }
}

std::vector<TrpxView *> TtvxpCrossView::GetContainerObjects() const
{
    // Only what still lies in the templates: a template freed by a layout change, or an
    // object deleted from one, since the last drawing drops out (compared by address).
    std::vector<TtvxpMemoView *> templates;
    // AllObjects appends to the same list, so live holds the templates followed by the objects in
    // them.
    AllTemplates(templates);
    std::vector<TrpxComponent *> live(templates.begin(), templates.end());
    for (const TtvxpMemoView *t : templates)
        t->AllObjects(live);
    std::vector<TrpxView *> drawn;
    // The result keeps the drawing order of FAllMemos.
    for (TrpxView *m : FAllMemos)
        if (std::find(live.begin(), live.end(), m) != live.end())
            drawn.push_back(m);
    return drawn;
}

std::vector<TrpxView *> TtvxpCrossView::GetContainerParts() const
{
    std::vector<TrpxView *> parts = GetContainerObjects();
    std::vector<TtvxpMemoView *> templates;
    AllTemplates(templates);
    // Each template is listed with its objects. Whatever the drawing left out is appended once,
    // after the drawn parts.
    for (TtvxpMemoView *t : templates) {
        std::vector<TrpxComponent *> held{t};
        t->AllObjects(held);
        for (TrpxComponent *o : held)
            if (auto *view = dynamic_cast<TrpxView *>(o);
                view && std::find(parts.begin(), parts.end(), view) == parts.end())
                parts.push_back(view);
    }
    return parts;
}

// --- mouse ---

bool TtvxpCrossView::HitGridLine(double AX, double AY, int &ALine, bool &AHorizontal) const
{
    bool hit = false;
    const std::vector<TrpxView *> live = GetContainerObjects();
    auto isTemplate = [&](const TrpxView *AMemo) {
        // Inner objects have no grid lines; nor has what went away since the drawing.
        return std::find(live.begin(), live.end(), AMemo) != live.end() &&
               !(AMemo->Parent() && dynamic_cast<const TtvxpMemoView *>(AMemo->Parent()));
    };
    // A point within 2 units of a template's right edge, along its height, is on a vertical line.
    // A later match in FAllMemos wins.
    for (size_t i = 0; i < FAllMemos.size(); ++i) {
        const TrpxView *m = FAllMemos[i];
        if (!isTemplate(m))
            continue;
        if (std::abs(m->Left() + m->Width() - AX) < 2 && AY >= m->Top() && AY <= m->Top() + m->Height()) {
            ALine = int(i);
            AHorizontal = false;
            hit = true;
        }
    }
    // The horizontal scan runs second, so where both edges are near, the horizontal line is taken.
    for (size_t i = 0; i < FAllMemos.size(); ++i) {
        const TrpxView *m = FAllMemos[i];
        if (!isTemplate(m))
            continue;
        if (std::abs(m->Top() + m->Height() - AY) < 2 && AX >= m->Left() && AX <= m->Left() + m->Width()) {
            ALine = int(i);
            AHorizontal = true;
            hit = true;
        }
    }
    return hit;
}

bool TtvxpCrossView::ContainerMouseDown(double AX, double AY)
{
    // Lines drag only under ssByMemoSize, the one style in which CorrectDesignSizes keeps the
    // stored sizes.
    if (FPaintSizes->AutoSizeStyle() != ssByMemoSize)
        return false;
    // The table is measured again so that the templates stand in report units at the box's origin
    // plus 20, where the mouse position is compared, and FAllMemos matches the current templates.
    MeasureTable();
    FFirstMousePos = FLastMousePos = {AX, AY};
    int line = -1;
    bool horizontal = false;
    // The hit line's index in FAllMemos and its direction are kept for the moves. Without a hit,
    // both are -1.
    FMouseDown = HitGridLine(AX, AY, line, horizontal);
    FMovingObjects = FMouseDown ? line : -1;
    FGridUsed = FMouseDown ? (horizontal ? 1 : 0) : -1;
    return FMouseDown;
}

void TtvxpCrossView::ContainerMouseMove(double AX, double AY)
{
    if (FPaintSizes->AutoSizeStyle() != ssByMemoSize)
        return;
    if (!FMouseDown) {
        int line = -1;
        bool horizontal = false;
        // The cursor is 2 over a horizontal line, 1 over a vertical one and 0 elsewhere.
        FDesignCursor = HitGridLine(AX, AY, line, horizontal) ? (horizontal ? 2 : 1) : 0;
        return;
    }
    // Each move passes only the change since the last move, so the sizes grow step by step.
    if (FGridUsed == 1)
        DragHorizontalLine(AY - FLastMousePos.Y);
    else if (FGridUsed == 0)
        DragVerticalLine(AX - FLastMousePos.X);
    // The position is taken even when a step was refused, so that step's distance is never passed
    // on later.
    FLastMousePos = {AX, AY};
}

void TtvxpCrossView::ContainerMouseUp(double, double)
{
    // Releasing ends the drag. The design sizes keep what the moves gave them.
    FMouseDown = false;
    FGridUsed = -1;
}

namespace {

// Grows the size at AIndex (or the point before the match) by ADelta and moves what follows;
// refused when the size would fall below AMinimum.
bool growAt(std::vector<TrpxPoint> &AHeads, std::vector<TrpxPoint> &ACells, double ABoundary, double ADelta,
            double AMinimum, size_t AFirstHead)
{
    // Positions are compared rounded, so a boundary read from drawn templates matches a stored
    // position within half a unit.
    const double b = std::round(ABoundary);
    auto grow = [&](TrpxPoint &ASize) {
        if (ASize.Y + ADelta < AMinimum)
            return false;
        ASize.Y += ADelta;
        return true;
    };
    // Example: head points at 0 (size 20), 20 (size 18) and 38 (size 18). A boundary of 38 with
    // ADelta 5 grows the second point to 23 and moves the third to 43 and every cell by 5.
    for (size_t i = AFirstHead + 1; i < AHeads.size(); ++i)
        if (std::round(AHeads[i].X) == b) {
            if (!grow(AHeads[i - 1]))
                return false;
            for (size_t j = i; j < AHeads.size(); ++j)
                AHeads[j].X += ADelta;
            for (TrpxPoint &c : ACells)
                c.X += ADelta;
            return true;
        }
    // A boundary at a cell's start grows the cell before it (for the first cell, the last head)
    // and moves every cell from there on.
    for (size_t i = 0; i < ACells.size(); ++i)
        if (std::round(ACells[i].X) == b) {
            if (i == 0 ? (AHeads.empty() || !grow(AHeads.back())) : !grow(ACells[i - 1]))
                return false;
            for (size_t j = i; j < ACells.size(); ++j)
                ACells[j].X += ADelta;
            return true;
        }
    // A boundary at the far edge of the last cell grows that cell alone.
    if (!ACells.empty() && std::round(ACells.back().X + ACells.back().Y) == b)
        return grow(ACells.back());
    // With no match, every size stays as it was.
    return false;
}

} // namespace

void TtvxpCrossView::DragHorizontalLine(double ADy)
{
    // The index is checked against the list as the last measuring rebuilt it.
    if (FMovingObjects < 0 || size_t(FMovingObjects) >= FAllMemos.size())
        return;
    const TrpxView *m = FAllMemos[size_t(FMovingObjects)];
    // The memo's bottom, less the box origin and the 20-unit margin, gives the boundary in design
    // positions.
    const double boundary = m->Top() + m->Height() - AbsTop() - 20;
    // Measured again, so that the templates stand where the next move looks for the line.
    if (growAt(FHeadColSize, FRowSize, boundary, ADy, 10, 0))
        MeasureTable();
}

void TtvxpCrossView::DragVerticalLine(double ADx)
{
    if (FMovingObjects < 0 || size_t(FMovingObjects) >= FAllMemos.size())
        return;
    const TrpxView *m = FAllMemos[size_t(FMovingObjects)];
    const double boundary = m->Left() + m->Width() - AbsLeft() - 20;
    std::vector<TrpxPoint> heads = FHeadRowSize;
    heads.insert(heads.begin(), TrpxPoint{}); // row levels have no names point in front
    // Vertical drags keep columns and row levels at least 20 wide. Horizontal drags keep rows and
    // column levels at least 10 high.
    if (growAt(heads, FColSize, boundary, ADx, 20, 0)) {
        // The row levels are written back, without the front point, only when the drag was
        // accepted.
        FHeadRowSize.assign(heads.begin() + 1, heads.end());
        MeasureTable();
    }
}

// --- dropping objects ---

bool TtvxpCrossView::ContainerAdd(TrpxComponent *AObj)
{
    auto *view = dynamic_cast<TrpxView *>(AObj);
    // Nor does a chart go into a cell: it draws data of the report (its cubes), which an
    // object of a template, outside the report, cannot reach. It stays on the band.
    if (!view || dynamic_cast<TtvxpCrossView *>(AObj) || dynamic_cast<TrpxChartView *>(AObj) ||
        AObj->ClassName() == QLatin1String("TrpxSubreport"))
        return false;
    // The table is measured so that the templates stand where the dropped object's absolute
    // position can be compared with them.
    MeasureTable();
    const double x = view->AbsLeft(), y = view->AbsTop();
    // Only outer templates take objects. The first one whose box holds the object's top-left
    // corner, edges included, gets it.
    for (TrpxView *m : FAllMemos) {
        if (!dynamic_cast<TtvxpMemoView *>(m) || (m->Parent() && dynamic_cast<TtvxpMemoView *>(m->Parent())))
            continue;
        if (x < m->Left() || x > m->Left() + m->Width() || y < m->Top() || y > m->Top() + m->Height())
            continue;
        std::vector<TtvxpMemoView *> templates;
        AllTemplates(templates);
        std::vector<int> used;
        for (TtvxpMemoView *t : templates)
            for (int i = 0; i < t->ObjectCount(); ++i)
                used.push_back(t->Object(i)->Tag());
        // The tag is the lowest positive number that no object directly in a template has: with 1,
        // 2 and 4 used, it is 3.
        int tag = 1;
        while (std::find(used.begin(), used.end(), tag) != used.end())
            ++tag;
        // The object moves into the template at the same place, now relative to the template.
        view->SetParent(static_cast<TtvxpMemoView *>(m));
        view->SetLeft(x - m->Left());
        view->SetTop(y - m->Top());
        view->SetTag(tag);
        view->SetName(QString());
        // The name is built from the table's name and the tag, which no other object in the
        // templates has.
        view->SetName(Name() + QStringLiteral("Object%1").arg(tag));
        // Measured again: the object is among the drawn ones the designer hit-tests and lists.
        MeasureTable();
        return true;
    }
    return false;
}
