/*
 * Passes the UI port's messages and file dialogs on to the platform dialogs, first turning the
 * texts' carriage returns into line feeds. Each form runs in a view made for it, and web addresses
 * go to the desktop.
 */
#include "app/QtUiPort.h"

#include "app/FormView.h"

#include <QApplication>
#include <QDesktopServices>

QString TQtUiPort::DisplayText(const QString &text)
{
    QString shown = text;
    // Pairs go first, so "a\r\nb" becomes "a\nb" rather than two breaks. The next line then turns
    // any lone "\r" into a break.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

int TQtUiPort::MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    return Dialogs().MessageDlg(DisplayText(text), type, buttons);
}

void TQtUiPort::ShowMessage(const QString &text)
{
    Dialogs().ShowMessage(DisplayText(text));
}

bool TQtUiPort::OpenDialog(TFileDialogRequest &request)
{
    return Dialogs().OpenDialog(request);
}

bool TQtUiPort::SaveDialog(TFileDialogRequest &request)
{
    return Dialogs().SaveDialog(request);
}

void TQtUiPort::RunModal(TAppForm &form)
{
    // The view's parent is the window that is modal now, or none when no modal window is open.
    std::unique_ptr<TFormView> view = CreateFormView(form, *this, QApplication::activeModalWidget());
    // A form for which no view can be made is closed without being shown.
    if (!view) {
        form.Close();
        return;
    }
    view->Run();
}

void TQtUiPort::OpenUrl(const QUrl &url)
{
    // Only web addresses go to the browser.
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return;
    // Without a browser the desktop opens nothing, and says nothing: the program does.
    if (!QDesktopServices::openUrl(url))
        Error(QStringLiteral("Ningún programa del sistema pudo abrir la página %1.").arg(url.toString()));
}
