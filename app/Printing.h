#pragma once

#include <QString>

#include <functional>

class TAppState;

// The three print buttons: a report template of the "Reportes" folder with
// the name of the open cube.
class TPrinting {
public:
    explicit TPrinting(TAppState &state) : state_(state) {}

    void Imprimir(const QString &templateName);
    // Loads a template, sets CUBO and shows the preview; installed by the report layer.
    std::function<void(const QString &templateFile, const QString &cuboValue)> ShowReport;

private:
    TAppState &state_;
};
