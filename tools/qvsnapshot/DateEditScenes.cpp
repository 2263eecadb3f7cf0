// The program's date box with its calendar popup open: month and day names in
// Spanish whatever the system's locale is.

#include "tools/qvsnapshot/Scenes.h"

#include "platform/widgets/DateEdit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPainter>

namespace {

QImage DateCalendarScene()
{
    TDateEdit edit(QDate(2026, 12, 14));
    edit.resize(140, edit.sizeHint().height());
    const QImage box = RenderWidget(&edit);
    // F4 opens the popup, as the user opens it from the keyboard.
    QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
    QApplication::sendEvent(&edit, &f4);
    QApplication::processEvents();
    QWidget *popup = edit.calendarWidget()->window();
    const QImage calendar = RenderWidget(popup);
    QImage both(qMax(box.width(), calendar.width()), box.height() + calendar.height(), QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter p(&both);
    p.drawImage(0, 0, box);
    p.drawImage(0, box.height(), calendar);
    popup->hide();
    return both;
}

TSceneRegistrar dateCalendar("date-calendar", DateCalendarScene);

} // namespace
