#pragma once
// The scripted UI port, with the printers the test messages need, and the
// platform's dialogs answered through it.

#include "app/ScriptedUiPort.h"

#include <ostream>

using TScriptedUi = TScriptedUiPort;

// The grid's toolbar asks through the platform's dialogs, as the windowed program's
// port does: here they answer from the scripted port.
class TDialogsThroughPort : public TDialogService {
public:
    explicit TDialogsThroughPort(TUiPort &ui) : ui_(ui) { SetDialogService(this); }
    ~TDialogsThroughPort() override { SetDialogService(nullptr); }
    int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) override
    {
        return ui_.MessageDlg(text, type, buttons);
    }
    bool OpenDialog(TFileDialogRequest &request) override { return ui_.OpenDialog(request); }
    bool SaveDialog(TFileDialogRequest &request) override { return ui_.SaveDialog(request); }

private:
    TUiPort &ui_;
};

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(QLatin1Char(',')).toStdString() << ']';
}
inline void PrintTo(const TShownMessage &m, std::ostream *os)
{
    *os << "{" << int(m.Type) << ", \"" << m.Text.toStdString() << "\"}";
}
