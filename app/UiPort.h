#pragma once

#include "platform/widgets/Dialogs.h"

#include <QString>
#include <QUrl>

#include <functional>

class TAppForm;

// Everything the program's routines ask of the user goes through this port:
// message boxes, the file chooser, modal forms and the browser. The windowed
// program answers with real dialogs; the tests answer from a script.
// Message texts keep the carriage returns and line feeds they are given.
class TUiPort {
public:
    virtual ~TUiPort();

    // A message box of the given kind; the button pressed (mrOk, mrYes, ...).
    virtual int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) = 0;
    // The plain message box, without an icon.
    virtual void ShowMessage(const QString &text) = 0;
    // The open-file dialog; the chosen file comes back in request.FileName.
    virtual bool OpenDialog(TFileDialogRequest &request) = 0;
    // The save-file dialog; the chosen file comes back in request.FileName.
    // A port without one answers as if the user cancelled.
    virtual bool SaveDialog(TFileDialogRequest &request);
    // Runs a form until it sets its ModalResult (its FormShow has run).
    virtual void RunModal(TAppForm &form) = 0;
    virtual void OpenUrl(const QUrl &url) = 0;

    // Runs an event handler; an exception that escapes it is shown in the
    // error box and the program goes on, as for every handler of a window.
    void Run(const std::function<void()> &handler);

    // The common boxes of the program.
    void Information(const QString &text) { MessageDlg(text, mtInformation, mbOK); }
    void Error(const QString &text) { MessageDlg(text, mtError, mbOK); }
    bool ConfirmYesNo(const QString &text) { return MessageDlg(text, mtConfirmation, mbYes | mbNo) == mrYes; }
};

// A form of the program as its routines see it: fields that its view shows
// and edits, handlers that its view's buttons call, and the modal result that
// ends its showing. One instance of each form lives as long as the program,
// so that the values it remembers survive between showings.
class TAppForm {
public:
    explicit TAppForm(QString name, QString caption = QString());
    virtual ~TAppForm();
    TAppForm(const TAppForm &) = delete;
    TAppForm &operator=(const TAppForm &) = delete;

    const QString &Name() const { return name_; }
    QString Caption;
    int ModalResult = mrNone;
    // The control that has the focus, by its component name.
    QString ActiveControl;

    // Shows the form modally: FormShow, then the port until the modal result
    // is set, then FormClose.
    int ShowModal(TUiPort &ui);
    bool Showing() const { return showing_; }
    // Closes the form with Cancel unless a result is set already.
    void Close();

    // Tells the view to show the form's fields again after a handler changed them.
    void Changed();
    std::function<void()> OnChanged;

protected:
    virtual void FormShow() {}
    virtual void FormClose() {}

private:
    QString name_;
    bool showing_ = false;
};
