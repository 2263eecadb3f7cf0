/*
 * Declares the built-in window makers that CreateFormView falls back on after the registered ones,
 * one for each form class, each building the dialog for that form.
 */
#pragma once

#include "app/FormView.h"

class TfmConfigConexion;
class TfmEmpresas;
class TfmConexion;
class TModuleDialog;
class TForm2;

// The windows of the program's forms.
std::unique_ptr<TFormView> MakeLoginView(TfmConfigConexion &form, TUiPort &ui, QWidget *parent);
std::unique_ptr<TFormView> MakeCompanyPickerView(TfmEmpresas &form, TUiPort &ui, QWidget *parent);
std::unique_ptr<TFormView> MakeConnectionEntryView(TfmConexion &form, TUiPort &ui, QWidget *parent);
std::unique_ptr<TFormView> MakeModuleDialogView(TModuleDialog &form, TUiPort &ui, QWidget *parent);
std::unique_ptr<TFormView> MakeAboutView(TForm2 &form, TUiPort &ui, QWidget *parent);
