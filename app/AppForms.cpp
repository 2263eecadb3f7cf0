/*
 * Owns each dialog through a unique pointer, in the order added, and finds one by a linear search
 * on Name, where the first match wins. The typed accessors dynamic_cast the found form by
 * reference, so they expect it to have been added with that type; a wrong type throws
 * std::bad_cast.
 */
#include "app/AppForms.h"

#include "app/CompanyPicker.h"
#include "app/ConnectionEntryEditor.h"
#include "app/LoginForm.h"

TAppForms::TAppForms() = default;
TAppForms::~TAppForms() = default;

TAppForm &TAppForms::AddForm(std::unique_ptr<TAppForm> form)
{
    forms_.push_back(std::move(form));
    return *forms_.back();
}

TAppForm *TAppForms::FindForm(const QString &name) const
{
    for (const auto &f : forms_)
        if (f->Name() == name)
            return f.get();
    return nullptr;
}

template <class Form>
Form &TAppForms::Named(const char *name) const
{
    return dynamic_cast<Form &>(*FindForm(QString::fromLatin1(name)));
}

TfmConfigConexion &TAppForms::fmConfigConexion() const
{
    return Named<TfmConfigConexion>("fmConfigConexion");
}

TfmEmpresas &TAppForms::fmEmpresas() const
{
    return Named<TfmEmpresas>("fmEmpresas");
}

TfmConexion &TAppForms::fmConexion() const
{
    return Named<TfmConexion>("fmConexion");
}
