#pragma once

#include "app/FormView.h"

// The window of the report preview; nullptr for any other form.
std::unique_ptr<TFormView> MakeReportPreviewView(TAppForm &form, TUiPort &ui, QWidget *parent);
