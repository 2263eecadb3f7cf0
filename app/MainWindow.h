#pragma once

#include <QMainWindow>

#include <map>
#include <memory>

class QAction;
class QLabel;
class QTabWidget;
class QToolBar;
class QToolButton;
class TAppServices;
class TForm1;
class TForm1Reports;
class TtvxChart;
class TtvxCubeGrid;
class TtvxSliceGrid;
class TtvxSliceGridToolbar;

// The main window of the program: header, tool bar, the three tabs
// (analysis grid, chart, source records), two status panels and the main
// menu. It shows the program's state and clicks its commands; its
// controller (TForm1) tells it when the state changed and when to close.
class TMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainWindow(TAppServices &app, QWidget *parent = nullptr);
    ~TMainWindow() override;

    TForm1 &Form() const { return *form_; }
    // A menu entry or tool button by its component name.
    QAction *Action(const QString &component) const;
    QTabWidget *Tabs() const { return tabs_; }
    QLabel *StatusPanel(int index) const { return status_[index]; }
    TtvxChart *Chart() const { return chart_; }
    TtvxSliceGrid *Grid() const { return grid_; }
    TtvxCubeGrid *SourceGrid() const { return sourceGrid_; }
    TtvxSliceGridToolbar *ToolBar() const { return toolBar_; }
    // The report components of the print commands.
    TForm1Reports &Reports() const { return *reports_; }

    // Shows the state again.
    void Refresh();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildHeader(QWidget *central);
    void BuildMenu();
    void BuildToolBar();
    void BuildTabs();
    void BuildAnalysisTab(QWidget *page);
    void BuildChartTab(QWidget *page);
    void BuildSourceTab(QWidget *page);
    void BuildStatusBar();
    QAction *AddToolButton(const QString &component, const QString &handler);

    TAppServices &app_;
    std::unique_ptr<TForm1> form_;
    std::map<QString, QAction *> actions_;
    QLabel *empresa_ = nullptr;
    TtvxSliceGridToolbar *toolBar_ = nullptr;
    QTabWidget *tabs_ = nullptr;
    TtvxChart *chart_ = nullptr;
    TtvxSliceGrid *grid_ = nullptr;
    TtvxCubeGrid *sourceGrid_ = nullptr;
    QLabel *status_[2] = {nullptr, nullptr};
    std::unique_ptr<TForm1Reports> reports_; // goes before the grid and the chart it offers to reports
};
