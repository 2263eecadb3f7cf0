/*
 * Declares one factory for each of the five custom cube forms; each builds that form's window from
 * the form, the UI port and a parent widget, and hands the caller ownership of it.
 */
#pragma once

#include "app/FormView.h"

class TfmCubosPer;
class TfmCubosPerDet;
class TfmParametros;
class TfmCubosDis;
class TfmTiposCubos;

// The windows of the custom cubes' forms.
std::unique_ptr<TFormView> MakeCubosPerView(TfmCubosPer &form, TUiPort &ui, QWidget *parent);
std::unique_ptr<TFormView> MakeCubosPerDetView(TfmCubosPerDet &form, TUiPort &ui, QWidget *parent);
std::unique_ptr<TFormView> MakeParametrosView(TfmParametros &form, TUiPort &ui, QWidget *parent);
std::unique_ptr<TFormView> MakeCubosDisView(TfmCubosDis &form, TUiPort &ui, QWidget *parent);
std::unique_ptr<TFormView> MakeTiposCubosView(TfmTiposCubos &form, TUiPort &ui, QWidget *parent);
