#pragma once
// A UI port that answers from a script and records what the program said:
// the tests and the snapshot tool drive the program's flows with it.

#include "app/UiPort.h"

#include <deque>
#include <functional>
#include <map>
#include <vector>

struct TShownMessage {
    TMsgDlgType Type; // mtCustom for the plain box
    QString Text;
    bool operator==(const TShownMessage &o) const { return Type == o.Type && Text == o.Text; }
};


class TScriptedUiPort : public TUiPort {
public:
    using FormScript = std::function<void(TAppForm &)>;

    std::vector<TShownMessage> Messages;
    std::deque<bool> Confirmations;   // answers to Yes/No questions; none left: No
    std::deque<QString> Files;        // chosen files; none left or "": cancelled
    std::vector<QString> FileFolders; // the folder each file dialog opened on
    std::map<QString, std::deque<FormScript>> Forms; // per form name, one script per showing
    std::vector<QString> FormsShown;
    std::vector<QUrl> Urls;

    int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) override
    {
        Messages.push_back({type, text});
        if (type == mtConfirmation) {
            const bool yes = !Confirmations.empty() && Confirmations.front();
            if (!Confirmations.empty())
                Confirmations.pop_front();
            return yes ? mrYes : mrNo;
        }
        return (buttons & mbOK) ? mrOk : mrCancel;
    }
    void ShowMessage(const QString &text) override { Messages.push_back({mtCustom, text}); }
    bool OpenDialog(TFileDialogRequest &request) override
    {
        FileFolders.push_back(request.InitialDir);
        if (Files.empty())
            return false;
        request.FileName = Files.front();
        Files.pop_front();
        return !request.FileName.isEmpty();
    }
    // The save dialog answers from the same list of chosen files.
    bool SaveDialog(TFileDialogRequest &request) override { return OpenDialog(request); }
    void RunModal(TAppForm &form) override
    {
        FormsShown.push_back(form.Name());
        auto &queue = Forms[form.Name()];
        if (queue.empty())
            return; // closed with its close box
        const FormScript script = queue.front();
        queue.pop_front();
        script(form);
    }
    void OpenUrl(const QUrl &url) override { Urls.push_back(url); }

    // Adds the script of the next showing of a form of type F.
    template <class F>
    void OnForm(const QString &name, std::function<void(F &)> script)
    {
        Forms[name].push_back([script](TAppForm &f) { script(dynamic_cast<F &>(f)); });
    }
    // A button of a form, as its window calls it.
    void Press(const std::function<void()> &handler) { Run(handler); }
    std::vector<QString> Texts() const
    {
        std::vector<QString> out;
        for (const auto &m : Messages)
            out.push_back(m.Text);
        return out;
    }
};
