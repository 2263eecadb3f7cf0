/*
 * Checks how TCustomControl turns Qt mouse, key and context-menu events into its virtual handlers,
 * and when an Escape reaches the surrounding dialog. A logging subclass writes each handler call
 * as text, so one list comparison checks both the order and the arguments. The second test uses a
 * local subclass that may clear the key code to keep Escape for itself.
 */
#include "platform/widgets/Controls.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

namespace {
class EventLogControl : public TCustomControl {
public:
    EventLogControl() { resize(80, 40); }
    QStringList log;

protected:
    void MouseDown(TMouseButton b, TShiftState s, int x, int y) override
    {
        // Masking to Shift, Ctrl and Double keeps other state bits out of the log; the expected
        // log reads 1 for Shift alone and 65 for Shift on the down of a double click.
        log << QStringLiteral("down %1 %2 %3,%4").arg(b).arg(s & (ssShift | ssCtrl | ssDouble)).arg(x).arg(y);
    }
    void MouseUp(TMouseButton b, TShiftState, int x, int y) override { log << QStringLiteral("up %1,%2").arg(x).arg(y); }
    void DblClick() override { log << QStringLiteral("dblclick"); }
    void KeyDown(quint16 &key, TShiftState s) override { log << QStringLiteral("key %1 %2").arg(key).arg(s); }
    void DoContextPopup(TPoint p, bool &handled) override
    {
        log << QStringLiteral("popup %1,%2").arg(p.X).arg(p.Y);
        // Setting handled tells the control the popup was dealt with here.
        handled = true;
    }
};
} // namespace

TEST(TCustomControl, TranslatesMouseAndKeys)
{
    EventLogControl c;
    c.show();
    // The platform's order of a double click: down, up, double click with a down marked double, up.
    QTest::mousePress(&c, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6));
    QTest::mouseRelease(&c, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6));
    QTest::mouseDClick(&c, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6));
    QTest::mouseRelease(&c, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6));
    // QTest presses the modifier as a key of its own, so each of these clicks is expected to log a
    // Control key down before the key itself, both with ssCtrl.
    QTest::keyClick(&c, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(&c, Qt::Key_A, Qt::ControlModifier);
    // A context menu from the keyboard is expected to reach DoContextPopup as -1,-1, while one
    // from the mouse keeps its position, 7,8.
    QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, QPoint(3, 3), QPoint(3, 3));
    QCoreApplication::sendEvent(&c, &fromKeyboard);
    QContextMenuEvent fromMouse(QContextMenuEvent::Mouse, QPoint(7, 8), QPoint(7, 8));
    QCoreApplication::sendEvent(&c, &fromMouse);
    EXPECT_EQ(c.log, (QStringList{"down 0 1 5,6", "up 5,6", "dblclick", "down 0 65 5,6", "up 5,6",
                                  QStringLiteral("key %1 %2").arg(VK::CONTROL).arg(int(ssCtrl)),
                                  QStringLiteral("key %1 %2").arg(VK::RIGHT).arg(int(ssCtrl)),
                                  QStringLiteral("key %1 %2").arg(VK::CONTROL).arg(int(ssCtrl)),
                                  QStringLiteral("key %1 %2").arg(int('A')).arg(int(ssCtrl)), "popup -1,-1",
                                  "popup 7,8"}));
}

// An Escape the control leaves alone reaches its dialog, which closes; one
// the control takes (clearing the key) stays with it.
TEST(TCustomControl, AnEscapeLeftAloneGoesToTheWindow)
{
    struct EscapeControl : TCustomControl {
        bool takesEscape = false;
        void KeyDown(quint16 &key, TShiftState) override
        {
            // Clearing the key to 0 is how the control claims Escape; otherwise the key goes on to
            // the dialog, which closes.
            if (takesEscape && key == VK::ESCAPE)
                key = 0;
        }
    };
    for (const bool takes : {true, false}) {
        QDialog dialog;
        // Parented to the dialog, the control is deleted with it at the end of each pass.
        auto *control = new EscapeControl;
        control->setParent(&dialog);
        control->takesEscape = takes;
        // StrongFocus lets setFocus give this control the keyboard, so the Escape click reaches
        // its KeyDown first.
        control->setFocusPolicy(Qt::StrongFocus);
        dialog.show();
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_EQ(dialog.isVisible(), takes) << takes;
    }
}
