#pragma once
// Picking one image of an image list: a popup grid of all images under a "no image" row,
// and a small button that shows the chosen image (or a text when none) and drops the
// grid down.

#include "views/tvxPopupWindow.h"

#include <QPointer>

class TtvxImagesPopup : public TtvxPopupWindow {
public:
    explicit TtvxImagesPopup(QWidget *AParent = nullptr);

    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    int ColCount() const { return FColCount; }
    void SetColCount(int Value);
    int HSpacing() const { return FHSpacing; }
    void SetHSpacing(int Value);
    int VSpacing() const { return FVSpacing; }
    void SetVSpacing(int Value);
    QString NoImageText() const { return FNoImageText; }
    void SetNoImageText(const QString &Value);
    int ActiveIndex() const { return FActiveIndex; }

    int CellWidth() const;
    int RowHeight() const;
    // The cell under a body point: an image index, -1 the no-image row, -2 nothing.
    int CellAt(int X, int Y) const;
    TRect CellRect(int AIndex) const;

    int GetBorderWidth() const override { return 1 + FHSpacing; }
    void PaintBorder() override;
    void PaintBody() override;
    void BodyMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void BodyMouseMove(TShiftState Shift, int X, int Y) override;
    void BodyMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void BodyMouseLeave() override;

private:
    void UpdateSize();
    void SetActiveIndex(int Value);
    int ImageCount() const { return FImages ? FImages->Count() : 0; }

    TImageList *FImages = nullptr;  // not owned
    int FColCount = 8;
    int FHSpacing = 4;
    int FVSpacing = 3;
    int FImageIndex = -1;
    QString FNoImageText;
    int FActiveIndex = -2;  // hovered: -1 the no-image row, -2 none
};

class TtvxImageCombo : public TCustomControl {
public:
    explicit TtvxImageCombo(QWidget *AParent = nullptr);
    ~TtvxImageCombo() override;

    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    QString NoImageText() const { return FNoImageText; }
    void SetNoImageText(const QString &Value);
    TtvxCustomGridPainter *Painter() const { return FPainter.get(); }
    TtvxThemeState State() const { return FState; }
    TtvxImagesPopup *Popup() const { return FPopup; }

    std::function<void(TtvxImageCombo *Sender)> OnChange;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;
    void enterEvent(QEnterEvent *e) override;

private:
    void SetState(TtvxThemeState Value);

    int FImageIndex = -1;
    QString FNoImageText;
    TImageList *FImages = nullptr;  // not owned
    std::unique_ptr<TtvxCustomGridPainter> FPainter;
    TtvxThemeState FState = tsNormal;
    QPointer<TtvxImagesPopup> FPopup;  // the open picker; it frees itself
};
