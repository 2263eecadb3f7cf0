#pragma once
// What the measure and dimension editors share: pages over OK, Cancel and Apply, a
// caption naming the field, and a run that applies on OK and frees the form after.

#include <QDialog>

#include <functional>

class QPushButton;
class QTabWidget;

class TtvxPagedEditorForm : public QDialog {
public:
    explicit TtvxPagedEditorForm(QWidget *AOwner);

    // Writes every page into the field (OK and Apply).
    virtual void ApplyChanges() = 0;

    QTabWidget *Pages;
    QPushButton *OkBtn, *CancelBtn, *ApplyBtn;

protected:
    // Runs a user's command; its error is shown, as nothing may escape into the event loop.
    static void ShowingErrors(const std::function<void()> &ACommand);
    // A new page with the given object name.
    QWidget *AddPage(const char *AName);
    // The caption "<title> [<caption, or the name without one>]" and the button texts.
    void SetCommonTexts(const char *ATitleKey, const QString &AStoredCaption, const QString &AName);
    // Shows the form modally; on OK applies and answers true. The form frees itself after.
    bool RunModal(int APageIndex);
};
