#pragma once

#include "app/UiPort.h"

#include <QDialog>

#include <functional>
#include <memory>

// The dialog window of a form: it shows the form's fields, writes the user's
// edits back, and calls the form's handlers for its buttons. It closes when a
// handler sets the form's modal result; its close box closes the form with
// Cancel and calls no handler.
class TFormView : public QDialog {
public:
    TFormView(TAppForm &form, TUiPort &ui, QWidget *parent);
    ~TFormView() override;

    // Shows the window modally until the form has its result.
    void Run();

protected:
    // Copies the form's fields into the widgets.
    virtual void Load() = 0;
    // Runs a handler of the form (errors go to the error box), then shows the
    // form again or closes the window when the form has its result.
    void Call(const std::function<void()> &handler);
    void reject() override;

    TAppForm &form_;
    TUiPort &ui_;

private:
    void Reload();
    bool loading_ = false;
};

// True for a press of Enter (either key): the program's dialogs move the focus on with it.
bool IsEnterPress(const QEvent *event);

// A tool button of a form's tool bar: its caption, hint and component name.
class QToolButton;
QToolButton *MakeToolButton(QWidget *parent, const QString &name, const QString &caption, const QString &hint);

// Makes the window of a form; nullptr for a form without one.
std::unique_ptr<TFormView> CreateFormView(TAppForm &form, TUiPort &ui, QWidget *parent);

// Parts of the program that bring forms of their own (the custom cubes) add
// the maker of their windows here; a maker answers nullptr for other forms.
using TFormViewMaker = std::function<std::unique_ptr<TFormView>(TAppForm &form, TUiPort &ui, QWidget *parent)>;
void RegisterFormViewMaker(TFormViewMaker maker);
