#pragma once
// The chart object's editor window: the slice's layout in a live grid, the chart
// with its toolbar, and the source (a report cube or an application chart
// provider). It changes the object at once; OK copies the edited chart settings into
// the object, Cancel puts back the source, the layout and the chart settings it had
// when the window opened, and opens or closes every report cube as it was then.

#include "report/tvxpEditorSupport.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TtvxChart;
class TtvxChartToolBar;
class TtvxSlice;
class TtvxpChartProvider;
class TtvxpChartView;
class TtvxpCube;

class TtvxpChartEditorForm : public QDialog {
    Q_OBJECT
public:
    explicit TtvxpChartEditorForm(QWidget *AOwner = nullptr);
    ~TtvxpChartEditorForm() override;

    void SetChart(TtvxpChartView *Value);
    // --- the window's handlers, callable as the user's actions ---
    void FormShow();
    void CubeCBClick();
    void ChartCBClick();
    // OK: the object takes the edited chart settings; otherwise the old ones come back.
    void FormHide();

    QTabWidget *PageControl1 = nullptr;
    QWidget *StructureSheet = nullptr, *ChartSheet = nullptr;
    QComboBox *CubeCB = nullptr, *ChartCB = nullptr;
    QLabel *CubeL = nullptr, *ChartL = nullptr;
    QPushButton *OkB = nullptr, *CancelB = nullptr;
    TtvxChart *tvxChart1 = nullptr;
    TtvxChartToolBar *tvxChartToolBar1 = nullptr;

private:
    // The grid and the editor's chart show the object's slice in use, whose cube is opened.
    void ShowSliceInUse();
    // They show no slice: a selection they mark would go into the layout.
    void LetGoOfSlice();
    void CopyChartEvents();
    // Cancel: the object goes back to the source it had when the window opened.
    void RestoreSource();

    TtvxpChartView *FChart = nullptr;
    QByteArray FOldSlice, FOldChart;             // the layout and the chart settings when the window opened
    TtvxSlice *FOldSliceOf = nullptr;            // the slice FOldSlice was read from
    TtvxpCube *FOpenCube = nullptr;              // the source when the window opened: a report cube,
    TtvxpChartProvider *FOpenProvider = nullptr; // an application chart,
    QString FOpenProviderName;                   // or the name of one not found
    std::vector<TtvxpCube *> FCubes;
    std::vector<TtvxpChartProvider *> FProviders;
    TtvxpCube *FShownCube = nullptr; // the report cube the grid shows, opened by the window
    TtvxpShownCubes FShownCubes;     // Cancel opens and closes them as they were when shown
    QWidget *GridHolder = nullptr;
};
