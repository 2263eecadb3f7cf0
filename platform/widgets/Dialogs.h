#pragma once
// Message, input and file dialogs behind a replaceable service, and a modal hook, so
// that tests answer dialogs without anything blocking.

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
// Buttons as a set of bits.
enum TMsgDlgBtn : quint16 {
    mbYes = 0x1, mbNo = 0x2, mbOK = 0x4, mbCancel = 0x8, mbAbort = 0x10, mbRetry = 0x20, mbIgnore = 0x40,
    mbAll = 0x80, mbNoToAll = 0x100, mbYesToAll = 0x200, mbHelp = 0x400
};
using TMsgDlgButtons = quint16;
// Modal results.
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
              mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

struct TFileDialogRequest {
    QString Title;
    QString Filter;       // "Cubes (*.mdc)|*.mdc|All (*.*)|*.*", the platform's form
    int FilterIndex = 1;  // 1-based; the chosen line comes back here
    QString DefaultExt;
    QString InitialDir; // empty: the folder the last file dialog showed
    QString FileName;
    // Off when the caller writes under another name than the one chosen and asks itself.
    bool OverwritePrompt = true;
};

class TDialogService {
public:
    virtual ~TDialogService();
    virtual int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons);
    virtual void ShowMessage(const QString &text);
    virtual bool InputQuery(const QString &caption, const QString &prompt, QString &value);
    // The chosen file comes back in request.FileName.
    virtual bool OpenDialog(TFileDialogRequest &request);
    virtual bool SaveDialog(TFileDialogRequest &request);
};

// The service in use; SetDialogService(nullptr) returns to the one that shows real dialogs.
TDialogService &Dialogs();
void SetDialogService(TDialogService *service);

inline int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    return Dialogs().MessageDlg(text, type, buttons);
}
inline void ShowMessage(const QString &text) { Dialogs().ShowMessage(text); }
inline bool InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    return Dialogs().InputQuery(caption, prompt, value);
}

// Runs a dialog modally: through the hook when one is set (tests), else QDialog::exec.
using TModalHook = std::function<int(QDialog *)>;
void SetModalHook(TModalHook hook);
int ExecModal(QDialog *dialog);
