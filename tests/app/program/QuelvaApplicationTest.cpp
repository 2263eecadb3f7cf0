// An exception that escapes an event handler is shown in the error box and
// the message loop goes on.
#include "app/QuelvaApplication.h"

#include "app/ScriptedUiPort.h"

#include "platform/rtl/Exception.h"

#include <QEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Fails on each of its first events, one way after another.
class TFailingHandler : public QObject {
public:
    int Handled = 0;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        switch (Handled++) {
        case 0: throw Exception(QStringLiteral("No se pudo abrir el cubo."));
        case 1: throw std::runtime_error("out of range");
        default: return true;
        }
    }
};

} // namespace

TEST(QuelvaApplication, AnErrorEscapingAHandlerIsShownAndTheLoopGoesOn)
{
    static int argc = 1;
    static char name[] = "test_app_program";
    static char *argv[] = {name, nullptr};
    TScriptedUiPort ui;
    TQuelvaApplication app(argc, argv, ui);
    TFailingHandler handler;
    for (int i = 0; i < 3; ++i)
        QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(handler.Handled, 3);
    EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtError, QStringLiteral("No se pudo abrir el cubo.")},
                                                      {mtError, QStringLiteral("out of range")}}));
}
