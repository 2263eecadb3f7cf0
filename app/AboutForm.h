#pragma once

#include "app/UiPort.h"

// The about box: one picture, closed by a click on it.
class TForm2 : public TAppForm {
public:
    TForm2() : TAppForm(QStringLiteral("Form2")) {}
    void Image1Click() { Close(); }
};
