#pragma once

#include "app/FormView.h"

// The window of an administration dialog (main connection, catalogue picker,
// password prompts, rights); nullptr for other forms.
std::unique_ptr<TFormView> MakeAdminView(TAppForm &form, TUiPort &ui, QWidget *parent);
