#pragma once

#include "app/UiPort.h"

// The UI port of the windowed program: the platform's message and file
// dialogs, and a dialog window for each form.
class TQtUiPort : public TUiPort {
public:
    int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) override;
    void ShowMessage(const QString &text) override;
    bool OpenDialog(TFileDialogRequest &request) override;
    bool SaveDialog(TFileDialogRequest &request) override;
    void RunModal(TAppForm &form) override;
    void OpenUrl(const QUrl &url) override;

    // The texts keep a lone carriage return as a line break; a message box
    // shows only line feeds as breaks.
    static QString DisplayText(const QString &text);
};
