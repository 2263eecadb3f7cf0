#pragma once
// The chart data-properties dialog: which axes give series and categories, how many
// levels of each, which measure, null points and the category type. With "Auto
// aplicar cambios" checked every change reaches the chart at once; otherwise OK
// writes them all in one rebuild.

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TtvxCustomChart;

// Two radio buttons under a caption, as one choice (0 or 1).
class TtvxRadioGroup : public QWidget {
public:
    TtvxRadioGroup(const QString &ACaption, const QString &AFirst, const QString &ASecond, QWidget *AParent);
    int ItemIndex() const;
    void SetItemIndex(int AIndex);
    QRadioButton *Item(int AIndex) const { return FItems[AIndex]; }
    std::function<void()> OnClick;

private:
    QRadioButton *FItems[2];
};

class TtvxChartEditor : public QDialog {
public:
    explicit TtvxChartEditor(QWidget *AParent = nullptr);

    TtvxCustomChart *Chart = nullptr; // set by the caller before showing

    // The controls, named as the form names them.
    QCheckBox *RealTimeChange;
    QGroupBox *GroupBox2;
    QComboBox *ChartDataType;
    TtvxRadioGroup *SeriesAxis, *ValuesAxis;
    QLabel *lbSeriesFieldCount, *lbValuesFieldCount, *lbMeasureFieldIndex, *lbBaseAxisDataType;
    QSpinBox *SeriesFieldCount, *ValuesFieldCount, *MeasureFieldIndex;
    QCheckBox *SkipNullPoints;
    QComboBox *BaseAxisDataType;
    QPushButton *OkBtn, *CancelBtn;

    // Loads the chart's settings, shows the dialog modally (through the modal hook)
    // and, on OK without live changes, writes every setting in one rebuild.
    int ShowModal();

private:
    void LoadFromChart();
    void UpdateVisibility();
    // A control changed: written to the chart at once when changes apply live.
    void ControlChanged(const std::function<void(TtvxCustomChart *)> &AWrite);
    void ApplyAll();

    bool FLoadingData = true;
};
