// The program's date box with its calendar popup open: month and day names in
// Spanish whatever the system's locale is.
// The scene fails unless the calendar names its months in Spanish.

#include "tools/qvsnapshot/Scenes.h"

#include "platform/widgets/DateEdit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPainter>

#include <cstdio>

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
    const QString december = edit.calendarWidget()->locale().monthName(12);
    if (december != QLatin1String("diciembre")) {
        std::fprintf(stderr, "qvsnapshot: the calendar names December \"%s\", not \"diciembre\"\n",
                     qPrintable(december));
        return {};
    }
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
