#pragma once
// Scenes of qvsnapshot: each draws one picture of the views. A scene file registers
// its scenes with a static SceneRegistrar.

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

using SceneFunction = std::function<QImage()>;

std::map<QString, SceneFunction> &Scenes();

struct TSceneRegistrar {
    TSceneRegistrar(const char *name, SceneFunction f) { Scenes()[QString::fromLatin1(name)] = std::move(f); }
};

// Renders a widget as it shows on screen (offscreen platform), at its current size.
class QWidget;
QImage RenderWidget(QWidget *w);

// qvsnapshot main-window ARGS...: the program's main window (MainWindowCommand.cpp).
int RunMainWindow(const QStringList &args);
// qvsnapshot app-window ARGS...: one window of the program on the demo (AppWindowCommand.cpp).
int RunAppWindow(const QStringList &args);
// qvsnapshot chart ARGS...: the chart of a real slice (ChartCommand.cpp).
int RunChart(const QStringList &args);
// qvsnapshot slice-grid ARGS...: the real grid on a real slice (SliceGridCommand.cpp).
int RunSliceGrid(const QStringList &args);
