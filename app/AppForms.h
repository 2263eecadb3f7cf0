#pragma once

#include "app/UiPort.h"

#include <memory>
#include <vector>

class TfmConfigConexion;
class TfmConexion;
class TfmEmpresas;

// The program's dialogs, one instance each, kept in the order they were
// made: later ones reach earlier ones by their component names.
class TAppForms {
public:
    TAppForms();
    ~TAppForms();
    TAppForms(const TAppForms &) = delete;
    TAppForms &operator=(const TAppForms &) = delete;

    // Adds a dialog to the program (it lives as long as the program).
    TAppForm &AddForm(std::unique_ptr<TAppForm> form);
    template <class Form>
    Form &Add(std::unique_ptr<Form> form)
    {
        return static_cast<Form &>(AddForm(std::move(form)));
    }
    // A dialog by its component name ("fmVentas1"); nullptr when the program has none of that name.
    TAppForm *FindForm(const QString &name) const;

    // The ERP login, its company picker and its connection entry editor.
    TfmConfigConexion &fmConfigConexion() const;
    TfmEmpresas &fmEmpresas() const;
    TfmConexion &fmConexion() const;

private:
    template <class Form>
    Form &Named(const char *name) const;

    std::vector<std::unique_ptr<TAppForm>> forms_; // in creation order
};
