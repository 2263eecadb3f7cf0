/*
 * Drives the drag manager with simulated mouse and key events between two top-level controls and
 * checks, through each control's log, which drag notifications arrive and in what order.
 * DragLogControl starts a drag with its own drag object on every mouse press. It records each
 * DragOver state with its coordinates, each drop, and whether the drag ended on a target.
 * TwoWindows shows a refusing instance and an accepting instance side by side. The tests cover a
 * drop in another window, cancelling with Escape, a refusing target, and the floating drag image,
 * which exists only when the drag object supplies images.
 */
#include "platform/widgets/Controls.h"
#include "platform/widgets/DragManager.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// A control that starts a drag on mouse down and logs what the drag manager tells it.
class DragLogControl : public TCustomControl {
public:
    // The drag object is built with this control, and it is the one every drag started in
    // MouseDown carries.
    explicit DragLogControl(bool accepts) : FAccepts(accepts), FObject(this)
    {
        // The fixed size keeps every point the tests use, such as 10,10 or 25,30, inside the
        // control.
        resize(100, 60);
    }
    QStringList log;
    TDragControlObject &object() { return FObject; }

protected:
    // Ignores the button and the position, so the press itself puts the manager into the dragging
    // state that the tests check right after mousePress.
    void MouseDown(TMouseButton, TShiftState, int, int) override { BeginDrag(true, &FObject); }
    void DragOver(TObject *, int x, int y, TDragState state, bool &accept) override
    {
        // The array is indexed by the state's value, so its order must match the order of
        // TDragState's values; the expected logs depend on that.
        static const char *names[] = {"enter", "leave", "move"};
        log << QStringLiteral("%1 %2,%3").arg(QLatin1String(names[state])).arg(x).arg(y);
        // The answer decides whether a release over this control produces a DragDrop and an "end
        // on target" at the source.
        accept = FAccepts;
    }
    void DragDrop(TObject *, int x, int y) override { log << QStringLiteral("drop %1,%2").arg(x).arg(y); }
    // A null target means the drag ended on no control that accepted it, whether by cancel or by
    // refusal.
    void DoEndDrag(TObject *target, int, int) override { log << (target ? QStringLiteral("end on target") : QStringLiteral("end nowhere")); }

private:
    bool FAccepts;
    TDragControlObject FObject;
};

struct TwoWindows {
    // The source refuses drops and the target accepts them; ARefusingTargetGetsNoDrop uses them
    // the other way round.
    DragLogControl source{false};
    DragLogControl target{true};
    TwoWindows()
    {
        source.move(0, 0);
        // Placed 300 pixels apart, the two 100-pixel-wide windows do not overlap, so a point over
        // the target is never over the source.
        target.move(300, 0);
        source.show();
        target.show();
    }
};

} // namespace

TEST(DragManager, DropsOnAControlInAnotherWindow)
{
    TwoWindows w;
    QTest::mousePress(&w.source, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(DragManager().Dragging());
    QTest::mouseMove(&w.target, QPoint(20, 30));
    QTest::mouseMove(&w.target, QPoint(25, 30));
    QTest::mouseRelease(&w.target, Qt::LeftButton, {}, QPoint(25, 30));
    EXPECT_FALSE(DragManager().Dragging());
    // The release at the same point as the last move is logged as one more move before the drop,
    // which is why "move 25,30" appears twice.
    EXPECT_EQ(w.target.log, (QStringList{"enter 20,30", "move 25,30", "move 25,30", "drop 25,30"}));
    EXPECT_EQ(w.source.log.last(), QStringLiteral("end on target"));
}

TEST(DragManager, EscapeCancelsTheDrag)
{
    TwoWindows w;
    QTest::mousePress(&w.source, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&w.target, QPoint(20, 30));
    QTest::keyClick(&w.target, Qt::Key_Escape);
    EXPECT_FALSE(DragManager().Dragging());
    // On cancel, the target is told it was left, and the reported coordinates are 0,0.
    EXPECT_EQ(w.target.log, (QStringList{"enter 20,30", "leave 0,0"}));
    EXPECT_EQ(w.source.log, (QStringList{"end nowhere"}));
}

TEST(DragManager, ARefusingTargetGetsNoDrop)
{
    TwoWindows w;
    // Starting from the accepting control makes the refusing one the target, so any drop logged
    // there would be wrong.
    QTest::mousePress(&w.target, Qt::LeftButton, {}, QPoint(10, 10));  // drag from the accepting one
    QTest::mouseMove(&w.source, QPoint(5, 5));
    QTest::mouseRelease(&w.source, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(w.source.log.contains(QStringLiteral("drop 5,5")));
    EXPECT_EQ(w.target.log.last(), QStringLiteral("end nowhere"));
}

TEST(DragManager, OnlyADragObjectWithAnImageShowsOneBesideTheCursor)
{
    for (bool withImage : {true, false}) {
        SCOPED_TRACE(withImage);
        TwoWindows w;
        TDragImageList images;
        if (withImage) {
            QImage picture(30, 12, QImage::Format_ARGB32);
            picture.fill(Qt::red);
            images.SetSize(30, 12);
            images.AddImage(picture);
        }
        // Overrides only GetDragImages. When withImage is false, the list it returns has nothing
        // added, and the manager must then create no image widget.
        struct ImageObject : TDragControlObject {
            using TDragControlObject::TDragControlObject;
            TDragImageList *images = nullptr;
            TDragImageList *GetDragImages() override { return images; }
        } object(&w.source);
        object.images = &images;
        object.AlwaysShowDragImages = true;
        // Starts the drag directly at the global point of 10,10 in the source; the image's
        // top-left is expected there, at the list's 30 by 12 size.
        DragManager().BeginDrag(&w.source, &object, true, w.source.mapToGlobal(QPoint(10, 10)));
        QWidget *image = DragManager().DragImage();
        EXPECT_EQ(image != nullptr, withImage);
        if (image) {
            EXPECT_TRUE(image->isVisible());
            EXPECT_EQ(image->geometry(), QRect(w.source.mapToGlobal(QPoint(10, 10)), QSize(30, 12)));
            DragManager().DragTo(w.target.mapToGlobal(QPoint(20, 30)));
            EXPECT_EQ(image->pos(), w.target.mapToGlobal(QPoint(20, 30)));
        }
        // Cancel must also remove the image widget, and DragImage returns null afterwards in both
        // loop passes.
        DragManager().Cancel();
        EXPECT_FALSE(DragManager().DragImage());
    }
}
