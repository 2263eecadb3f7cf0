#pragma once

#include "app/FormView.h"

class TfmCubosPer;
class TfmCubosPerDet;
class TfmParametros;
class TfmCubosDis;

// The windows of the custom cubes' forms.
std::unique_ptr<TFormView> MakeCubosPerView(TfmCubosPer &form, TUiPort &ui, QWidget *parent);
std::unique_ptr<TFormView> MakeCubosPerDetView(TfmCubosPerDet &form, TUiPort &ui, QWidget *parent);
std::unique_ptr<TFormView> MakeParametrosView(TfmParametros &form, TUiPort &ui, QWidget *parent);
std::unique_ptr<TFormView> MakeCubosDisView(TfmCubosDis &form, TUiPort &ui, QWidget *parent);

// A tool button of a form's tool bar: its caption, hint and component name.
class QToolButton;
QToolButton *MakeToolButton(QWidget *parent, const QString &name, const QString &caption, const QString &hint);
