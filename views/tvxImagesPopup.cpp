/*
 * Implements an image picker popup and the button-like combo that opens it. The popup lays images
 * out in a grid below one full-width "no image" row. CellAt and CellRect translate between body
 * coordinates and indices, using -1 for that row and -2 for none. Hover moves FActiveIndex and
 * repaints only the old and new cells, and a click stores the index and closes the popup. The
 * combo creates a popup on mouse down and keeps it in FPopup. The popup's OnDestroy callback hands
 * the chosen index back through SetImageIndex, which fires OnChange only when the index actually
 * changes.
 */
#include "views/tvxImagesPopup.h"

#include "views/tvxPainterLooks.h"

#include <QEnterEvent>

// --- the picker ---

TtvxImagesPopup::TtvxImagesPopup(QWidget *AParent) : TtvxPopupWindow(AParent)
{
    UpdateSize();
}

void TtvxImagesPopup::SetImages(TImageList *Value)
{
    FImages = Value;
    UpdateSize();
}

void TtvxImagesPopup::SetImageIndex(int Value)
{
    if (Value == FImageIndex)
        return;
    FImageIndex = Value;
    update();
}

void TtvxImagesPopup::SetColCount(int Value)
{
    // Clamped to at least 1 because UpdateSize, CellAt and CellRect all divide by FColCount.
    FColCount = std::max(1, Value);
    UpdateSize();
}

void TtvxImagesPopup::SetHSpacing(int Value)
{
    FHSpacing = Value;
    UpdateSize();
}

void TtvxImagesPopup::SetVSpacing(int Value)
{
    FVSpacing = Value;
    UpdateSize();
}

void TtvxImagesPopup::SetNoImageText(const QString &Value)
{
    FNoImageText = Value;
    update();
}

int TtvxImagesPopup::CellWidth() const
{
    // Without an image list a 16-pixel image is assumed; with 16-pixel images and FHSpacing 2 a
    // cell is 20 wide.
    return (FImages ? FImages->Width() : 16) + 2 * FHSpacing;
}

int TtvxImagesPopup::RowHeight() const
{
    return (FImages ? FImages->Height() : 16) + 2 * FVSpacing;
}

void TtvxImagesPopup::UpdateSize()
{
    const int n = ImageCount();
    const int b = GetBorderWidth();
    // The image rows round up, and one more row is added for "no image". With 10 images and 4
    // columns that is 2 + 1 + 1 = 4 rows.
    const int rows = n / FColCount + (n % FColCount ? 1 : 0) + 1;
    // Never narrower than one cell, so an empty list still leaves room for the "no image" row.
    const int w = std::max(1, std::min(FColCount, n)) * CellWidth() + 2 * b;
    setFixedSize(w, 2 * b + rows * RowHeight());
}

int TtvxImagesPopup::CellAt(int X, int Y) const
{
    if (X < 0 || Y < 0)
        return -2;
    const int row = Y / RowHeight();
    // Any point in the top row is the "no image" cell, whatever its X.
    if (row == 0)
        return -1;
    const int index = X / CellWidth() + (row - 1) * FColCount;
    // Points right of the last column, or past the last image in a partly filled row, give -2.
    return index < ImageCount() && X < FColCount * CellWidth() ? index : -2;
}

TRect TtvxImagesPopup::CellRect(int AIndex) const
{
    const int H = RowHeight();
    if (AIndex == -1)
        return TRect(0, 0, BodyRect().Width(), H);
    const int W = CellWidth();
    // Image rows start at 1 below the "no image" row. Index 5 with 4 columns is row 2, column 1,
    // giving (W, 2H, 2W, 3H).
    const int row = AIndex / FColCount + 1, col = AIndex % FColCount;
    return TRect(col * W, row * H, (col + 1) * W, (row + 1) * H);
}

void TtvxImagesPopup::PaintBorder()
{
    TtvxPopupWindow::PaintBorder();
    // The ring between the frame and the body.
    const TRect outer = ClientRect().Inflated(-1, -1);
    const TRect body = BodyRect();
    TCanvas &c = Canvas();
    // Four strips are drawn: top and bottom span the full width, while left and right span only
    // the body's height, so the corners are painted once.
    FPainter->DrawBody(c, TRect(outer.Left, outer.Top, outer.Right, body.Top), FStyles->DataItem());
    FPainter->DrawBody(c, TRect(outer.Left, body.Bottom, outer.Right, outer.Bottom), FStyles->DataItem());
    FPainter->DrawBody(c, TRect(outer.Left, body.Top, body.Left, body.Bottom), FStyles->DataItem());
    FPainter->DrawBody(c, TRect(body.Right, body.Top, outer.Right, body.Bottom), FStyles->DataItem());
}

void TtvxImagesPopup::PaintBody()
{
    TCanvas &c = Canvas();
    auto state = [this](int AIndex) {
        // The selected image shows as pressed even while hovered, because it is tested first.
        return AIndex == FImageIndex ? tsPressed : AIndex == FActiveIndex ? tsHot : tsNormal;
    };
    TRect none = CellRect(-1);
    FPainter->DrawImageCell(c, none, state(-1));
    c.Font().Assign(*FStyles->DataItem()->Font());
    FPainter->DrawText(c, none, FNoImageText, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    for (int i = 0; i < ImageCount(); ++i) {
        const TRect r = CellRect(i);
        FPainter->DrawImageCell(c, r, state(i));
        FImages->Draw(c, r.Left + FHSpacing, r.Top + FVSpacing, i);
    }
    // The rest of the last row.
    const int n = ImageCount();
    // Skipped when the last row is full, and also when there are no images, since 0 % FColCount is
    // 0.
    if (n % FColCount) {
        const TRect last = CellRect(n - 1);
        FPainter->DrawBody(c, TRect(last.Right, last.Top, BodyRect().Width(), last.Bottom), FStyles->DataItem());
    }
}

void TtvxImagesPopup::SetActiveIndex(int Value)
{
    if (Value == FActiveIndex)
        return;
    // Both the old and the new cell are invalidated, so the highlight moves without repainting the
    // whole body; -2 has no cell to invalidate.
    if (FActiveIndex != -2)
        InvalidateBodyRect(CellRect(FActiveIndex), false);
    FActiveIndex = Value;
    if (FActiveIndex != -2)
        InvalidateBodyRect(CellRect(FActiveIndex), false);
}

void TtvxImagesPopup::BodyMouseDown(TMouseButton Button, TShiftState, int X, int Y)
{
    SetActiveIndex(CellAt(X, Y));
    if ((Button == mbLeft || Button == mbRight) && FActiveIndex != -2) {
        // FImageIndex is set directly, without SetImageIndex, because the popup closes at once and
        // the combo reads ImageIndex in OnDestroy.
        FImageIndex = FActiveIndex;
        CloseUp(false);
    }
}

void TtvxImagesPopup::BodyMouseMove(TShiftState, int X, int Y)
{
    SetActiveIndex(CellAt(X, Y));
}

void TtvxImagesPopup::BodyMouseUp(TMouseButton, TShiftState, int X, int Y)
{
    SetActiveIndex(CellAt(X, Y));
}

void TtvxImagesPopup::BodyMouseLeave()
{
    SetActiveIndex(-2);
}

// --- the combo ---

TtvxImageCombo::TtvxImageCombo(QWidget *AParent)
    : TCustomControl(AParent), FPainter(std::make_unique<TtvxDefaultGridPainter>())
{
    // The default size is 75 by 25.
    resize(75, 25);
}

// An open picker must not call back into a combo that is gone.
TtvxImageCombo::~TtvxImageCombo()
{
    if (FPopup)
        FPopup->OnDestroy = nullptr;
}

void TtvxImageCombo::SetImages(TImageList *Value)
{
    FImages = Value;
    update();
}

void TtvxImageCombo::SetImageIndex(int Value)
{
    // OnChange fires only on a real change, so reopening the picker and choosing the same image
    // stays silent.
    if (Value == FImageIndex)
        return;
    FImageIndex = Value;
    update();
    if (OnChange)
        OnChange(this);
}

void TtvxImageCombo::SetNoImageText(const QString &Value)
{
    FNoImageText = Value;
    update();
}

void TtvxImageCombo::SetState(TtvxThemeState Value)
{
    if (Value == FState)
        return;
    FState = Value;
    update();
}

void TtvxImageCombo::Paint()
{
    TCanvas &c = Canvas();
    const TRect r = ClientRect();
    FPainter->DrawButton(c, r, FState);
    // The no-image text is drawn on a copy of the rect, because DrawText takes its rect by
    // non-const reference.
    if (FImageIndex == -1 || !FImages) {
        TRect t = r;
        FPainter->DrawText(c, t, FNoImageText, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        return;
    }
    // The image is centred in the client area. The last argument is false only in the disabled
    // state.
    FImages->Draw(c, r.Left + (r.Width() - FImages->Width()) / 2, r.Top + (r.Height() - FImages->Height()) / 2,
                  FImageIndex, FState != tsDisabled);
}

void TtvxImageCombo::enterEvent(QEnterEvent *e)
{
    TCustomControl::enterEvent(e);
    // A disabled combo keeps its state when the mouse enters.
    if (isEnabled())
        SetState(tsHot);
}

void TtvxImageCombo::MouseLeave()
{
    SetState(isEnabled() ? tsNormal : tsDisabled);
}

void TtvxImageCombo::MouseUp(TMouseButton, TShiftState, int, int)
{
    SetState(tsHot);
}

void TtvxImageCombo::MouseDown(TMouseButton, TShiftState, int, int)
{
    SetState(tsPressed);
    // A mouse down while the popup is open closes it instead of opening another.
    if (FPopup) {
        FPopup->CloseUp(true);
        return;
    }
    auto *popup = new TtvxImagesPopup(this);
    popup->SetImages(FImages);
    popup->SetNoImageText(FNoImageText);
    popup->SetImageIndex(FImageIndex);
    popup->OnDestroy = [this](TtvxPopupWindow *ASender) {
        // The index is read before FPopup is cleared, and SetImageIndex runs last, so an OnChange
        // handler sees the combo with no popup.
        const int chosen = static_cast<TtvxImagesPopup *>(ASender)->ImageIndex();
        FPopup = nullptr;
        SetImageIndex(chosen);
    };
    FPopup = popup;
    popup->PopupAt(ClientToScreen(TPoint(0, height())));
}
