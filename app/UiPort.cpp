/*
 * Shared port behaviour and the modal cycle of forms. ShowModal runs FormShow, the port and
 * FormClose in that order. A result set in FormShow skips the port, and a showing that ends
 * without a result counts as Cancel.
 */
#include "app/UiPort.h"

#include "platform/rtl/Exception.h"

TUiPort::~TUiPort() = default;

bool TUiPort::SaveDialog(TFileDialogRequest &)
{
    return false;
}

void TUiPort::Run(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const Exception &e) {
        Error(e.Message);
    } catch (const std::exception &e) {
        Error(QString::fromUtf8(e.what()));
    }
}

TAppForm::TAppForm(QString name, QString caption) : Caption(std::move(caption)), name_(std::move(name)) {}

TAppForm::~TAppForm() = default;

int TAppForm::ShowModal(TUiPort &ui)
{
    ModalResult = mrNone;
    showing_ = true;
    // The guard clears showing_ even when RunModal or FormClose throws.
    struct Hide {
        TAppForm *f;
        ~Hide() { f->showing_ = false; }
    } hide{this};
    // An error while the form is prepared is shown, and the form still opens
    // with what it could fill in.
    ui.Run([this] { FormShow(); });
    if (ModalResult == mrNone)
        ui.RunModal(*this);
    if (ModalResult == mrNone)
        ModalResult = mrCancel;
    FormClose();
    return ModalResult;
}

void TAppForm::Close()
{
    if (ModalResult == mrNone)
        ModalResult = mrCancel;
}

void TAppForm::Changed()
{
    if (OnChanged)
        OnChanged();
}
