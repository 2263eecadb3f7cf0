/*
 * Connects an edit form to its Qt dialog. The view reloads its widgets whenever the form calls
 * Changed. Button handlers run through Call, which maps the form's modal result onto the dialog's.
 * CreateFormView asks the registered makers first, in the order they were added, then the built-in
 * window of each known form class.
 */
#include "app/FormView.h"

#include "app/AboutForm.h"
#include "app/CompanyPicker.h"
#include "app/ConnectionEntryEditor.h"
#include "app/LoginForm.h"
#include "app/ModuleDialog.h"
#include "app/FormViews.h"

#include "platform/rtl/ProcessObjects.h"
#include "platform/widgets/Dialogs.h"

#include <QKeyEvent>
#include <QToolButton>
#include <vector>

TFormView::TFormView(TAppForm &form, TUiPort &ui, QWidget *parent) : QDialog(parent), form_(form), ui_(ui)
{
    setWindowTitle(form.Caption);
    setObjectName(form.Name());
    // Any Changed on the form refreshes the widgets; the destructor unhooks this so the form never
    // calls a destroyed view.
    form_.OnChanged = [this] { Reload(); };
}

TFormView::~TFormView()
{
    form_.OnChanged = nullptr;
}

void TFormView::Reload()
{
    // Filling the widgets can fire their signals; while loading_ is set, those calls back into
    // Reload or Call are dropped.
    if (loading_)
        return;
    loading_ = true;
    setWindowTitle(form_.Caption);
    Load();
    loading_ = false;
}

void TFormView::Run()
{
    Reload();
    ExecModal(this);
    form_.Close();
}

void TFormView::Call(const std::function<void()> &handler)
{
    if (loading_)
        return;
    ui_.Run(handler);
    // mrOk ends the dialog as accepted; any other result set by the handler ends it as rejected.
    if (form_.ModalResult != mrNone)
        done(form_.ModalResult == mrOk ? QDialog::Accepted : QDialog::Rejected);
    else
        Reload();
}

void TFormView::reject()
{
    form_.Close();
    QDialog::reject();
}

bool IsEnterPress(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QToolButton *MakeToolButton(QWidget *parent, const QString &name, const QString &caption, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

namespace {

// The makers the parts of the program added, in the order they came.
struct TFormViewMakers {
    std::vector<TFormViewMaker> Makers;
};

std::vector<TFormViewMaker> &formViewMakers()
{
    return TProcessObjects::Get<TFormViewMakers>().Makers;
}

} // namespace

void RegisterFormViewMaker(TFormViewMaker maker)
{
    formViewMakers().push_back(std::move(maker));
}

std::unique_ptr<TFormView> CreateFormView(TAppForm &form, TUiPort &ui, QWidget *parent)
{
    // The first maker that answers with a window wins, so a registered maker is asked before the
    // built-in forms below.
    for (const TFormViewMaker &make : formViewMakers())
        if (std::unique_ptr<TFormView> view = make(form, ui, parent))
            return view;
    if (auto *f = dynamic_cast<TfmConfigConexion *>(&form))
        return MakeLoginView(*f, ui, parent);
    if (auto *f = dynamic_cast<TfmEmpresas *>(&form))
        return MakeCompanyPickerView(*f, ui, parent);
    if (auto *f = dynamic_cast<TfmConexion *>(&form))
        return MakeConnectionEntryView(*f, ui, parent);
    if (auto *f = dynamic_cast<TModuleDialog *>(&form))
        return MakeModuleDialogView(*f, ui, parent);
    if (auto *f = dynamic_cast<TForm2 *>(&form))
        return MakeAboutView(*f, ui, parent);
    return nullptr;
}
