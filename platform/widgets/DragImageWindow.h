#pragma once
// The picture that floats beside the cursor during a drag of the drag manager: a frameless
// window that takes neither focus nor mouse input, so the hit tests, the mouse grab and the
// keys stay with the program's controls.

#include <QImage>
#include <QWidget>

class TDragImageWindow : public QWidget {
public:
    TDragImageWindow();

    void SetImage(const QImage &image);
    // The picture's top-left corner goes to the cursor's screen position.
    void FollowCursor(QPoint globalPos) { move(globalPos); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage FImage;
};
