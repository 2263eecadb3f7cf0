/*
 * Edits a chart's data-source settings. LoadFromChart copies the chart into the controls while
 * FLoadingData is set, so the signals the setters raise write nothing back. While RealTimeChange
 * is checked, each control writes its one property through ControlChanged, and the chart rebuilds.
 * Otherwise ShowModal writes everything at once after OK, inside one BeginUpdate/EndUpdate.
 * UpdateVisibility shows only the controls the chosen data type uses. TtvxRadioGroup is a
 * two-button box that reports -1 when neither button is checked.
 */
#include "views/tvxChartEditor.h"

#include "views/tvxChart.h"

#include "engine/tvxRes.h"
#include "platform/widgets/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
QString text(const char *AKey)
{
    return GetResources()->Get(QString::fromLatin1(AKey));
}

QSpinBox *countEdit(QWidget *AParent)
{
    auto *spin = new QSpinBox(AParent);
    // All three spin boxes share the range 0–100, the measure index included.
    spin->setRange(0, 100);
    return spin;
}
} // namespace

// --- radio group ---

TtvxRadioGroup::TtvxRadioGroup(const QString &ACaption, const QString &AFirst, const QString &ASecond,
                               QWidget *AParent)
    : QWidget(AParent)
{
    auto *box = new QGroupBox(ACaption, this);
    auto *inner = new QVBoxLayout(box);
    FItems[0] = new QRadioButton(AFirst, box);
    FItems[1] = new QRadioButton(ASecond, box);
    for (QRadioButton *r : FItems) {
        inner->addWidget(r);
        // Both buttons feed one OnClick. QAbstractButton::clicked fires on user clicks but not on
        // setChecked, so SetItemIndex triggers no write.
        connect(r, &QRadioButton::clicked, this, [this] {
            if (OnClick)
                OnClick();
        });
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);
}

int TtvxRadioGroup::ItemIndex() const
{
    // Gives -1 before either button has been checked, for example when SetItemIndex was given an
    // out-of-range value.
    return FItems[1]->isChecked() ? 1 : FItems[0]->isChecked() ? 0 : -1;
}

void TtvxRadioGroup::SetItemIndex(int AIndex)
{
    // An index outside 0–1 is ignored and leaves the current choice.
    if (AIndex >= 0 && AIndex < 2)
        FItems[AIndex]->setChecked(true);
}

// --- dialog ---

TtvxChartEditor::TtvxChartEditor(QWidget *AParent) : QDialog(AParent)
{
    // The flag stays set until LoadFromChart runs with a chart, so control changes before that
    // write nothing.
    FLoadingData = true;
    setWindowTitle(text("sChartDataProperty"));
    resize(506, 286);

    RealTimeChange = new QCheckBox(text("sChartRealTimeChange"), this);
    RealTimeChange->setChecked(true);
    GroupBox2 = new QGroupBox(text("sChartDataSource"), this);
    ChartDataType = new QComboBox(GroupBox2);
    // The combo index is cast straight to TtvxTypeChartData, so the item order must follow that
    // enum.
    ChartDataType->addItems({text("sChartByAxisAxis"), text("sChartByAxisMeasures"), text("sChartByMeasuresAxis")});
    SeriesAxis = new TtvxRadioGroup(text("sChartSeriesAxis"), text("sAxisX"), text("sAxisY"), GroupBox2);
    ValuesAxis = new TtvxRadioGroup(text("sChartValuesAxis"), text("sAxisX"), text("sAxisY"), GroupBox2);
    lbSeriesFieldCount = new QLabel(text("sChartSeriesFieldCount"), GroupBox2);
    lbValuesFieldCount = new QLabel(text("sChartValuesFieldCount"), GroupBox2);
    lbMeasureFieldIndex = new QLabel(text("sChartMeasureFieldIndex"), GroupBox2);
    SeriesFieldCount = countEdit(GroupBox2);
    ValuesFieldCount = countEdit(GroupBox2);
    MeasureFieldIndex = countEdit(GroupBox2);
    SkipNullPoints = new QCheckBox(text("sSkipNullPoints"), this);
    lbBaseAxisDataType = new QLabel(text("sBaseAxisDataType"), this);
    BaseAxisDataType = new QComboBox(this);
    // The order follows TtvxAxisDataType: adtString, adtNumeric, adtDateTime.
    BaseAxisDataType->addItems({text("sString"), text("sNumeric"), text("sDateTime")});
    OkBtn = new QPushButton(text("sOkBtn"), this);
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(text("sCancelBtn"), this);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout(GroupBox2);
    grid->addWidget(ChartDataType, 0, 0, 1, 2);
    grid->addWidget(SeriesAxis, 1, 0);
    grid->addWidget(ValuesAxis, 1, 1);
    grid->addWidget(lbSeriesFieldCount, 2, 0);
    grid->addWidget(lbValuesFieldCount, 2, 1);
    grid->addWidget(SeriesFieldCount, 3, 0);
    grid->addWidget(ValuesFieldCount, 3, 1);
    grid->addWidget(lbMeasureFieldIndex, 4, 0);
    grid->addWidget(MeasureFieldIndex, 5, 0);
    auto *base = new QHBoxLayout;
    base->addWidget(SkipNullPoints);
    base->addStretch();
    base->addWidget(lbBaseAxisDataType);
    base->addWidget(BaseAxisDataType);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(7, 7, 7, 7);
    all->addWidget(RealTimeChange);
    all->addWidget(GroupBox2);
    all->addLayout(base);
    all->addLayout(buttons);

    // Live changes, each to its own chart property.
    connect(ChartDataType, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        // Visibility follows the combo even while loading. Only the write to the chart is gated.
        UpdateVisibility();
        ControlChanged([AIndex](TtvxCustomChart *C) { C->SetTypeChartData(TtvxTypeChartData(AIndex)); });
    });
    SeriesAxis->OnClick = [this] {
        // The radio lambdas read ItemIndex when clicked, not when connected.
        ControlChanged([this](TtvxCustomChart *C) { C->SetSeriesAxis(TtvxAxisRegion(SeriesAxis->ItemIndex())); });
    };
    ValuesAxis->OnClick = [this] {
        ControlChanged([this](TtvxCustomChart *C) { C->SetCategoriesAxis(TtvxAxisRegion(ValuesAxis->ItemIndex())); });
    };
    connect(SeriesFieldCount, &QSpinBox::valueChanged, this, [this](int AValue) {
        ControlChanged([AValue](TtvxCustomChart *C) { C->SetSeriesFieldCount(AValue); });
    });
    connect(ValuesFieldCount, &QSpinBox::valueChanged, this, [this](int AValue) {
        ControlChanged([AValue](TtvxCustomChart *C) { C->SetCategoriesFieldCount(AValue); });
    });
    connect(MeasureFieldIndex, &QSpinBox::valueChanged, this, [this](int AValue) {
        ControlChanged([AValue](TtvxCustomChart *C) { C->SetMeasureFieldIndex(AValue); });
    });
    connect(SkipNullPoints, &QCheckBox::toggled, this, [this](bool AValue) {
        ControlChanged([AValue](TtvxCustomChart *C) { C->SetSkipNullPoints(AValue); });
    });
    connect(BaseAxisDataType, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        ControlChanged([AIndex](TtvxCustomChart *C) { C->SetBaseAxisDataType(TtvxAxisDataType(AIndex)); });
    });
}

int TtvxChartEditor::ShowModal()
{
    // The controls are refreshed from the chart on every show.
    LoadFromChart();
    const int result = ExecModal(this);
    // Batch writing happens only on OK with live changes off. Cancel does not undo values already
    // written live.
    if (result == QDialog::Accepted && !RealTimeChange->isChecked() && Chart)
        ApplyAll();
    return result;
}

void TtvxChartEditor::LoadFromChart()
{
    if (!Chart)
        return;
    FLoadingData = true;
    // Enum values serve directly as combo and radio indexes.
    ChartDataType->setCurrentIndex(Chart->TypeChartData());
    SeriesAxis->SetItemIndex(Chart->SeriesAxis());
    ValuesAxis->SetItemIndex(Chart->CategoriesAxis());
    SeriesFieldCount->setValue(Chart->SeriesFieldCount());
    ValuesFieldCount->setValue(Chart->CategoriesFieldCount());
    MeasureFieldIndex->setValue(Chart->MeasureFieldIndex());
    SkipNullPoints->setChecked(Chart->SkipNullPoints());
    BaseAxisDataType->setCurrentIndex(Chart->BaseAxisDataType());
    UpdateVisibility();
    FLoadingData = false;
}

// 0 shows both axes; 1 the categories only; 2 the series only. The measure is chosen
// only when both axes are.
void TtvxChartEditor::UpdateVisibility()
{
    const int type = ChartDataType->currentIndex();
    // Type 0 shows both axes and the measure index, type 1 hides the series side, and type 2 hides
    // the categories side.
    const bool series = type != 1, values = type != 2;
    SeriesAxis->setVisible(series);
    lbSeriesFieldCount->setVisible(series);
    SeriesFieldCount->setVisible(series);
    ValuesAxis->setVisible(values);
    lbValuesFieldCount->setVisible(values);
    ValuesFieldCount->setVisible(values);
    lbMeasureFieldIndex->setVisible(series && values);
    MeasureFieldIndex->setVisible(series && values);
}

void TtvxChartEditor::ControlChanged(const std::function<void(TtvxCustomChart *)> &AWrite)
{
    // A write needs three things: loading finished, live changes on, and a chart set.
    if (!FLoadingData && RealTimeChange->isChecked() && Chart)
        AWrite(Chart);
}

void TtvxChartEditor::ApplyAll()
{
    // One rebuild at the end, also after an error.
    Chart->BeginUpdate();
    try {
        Chart->SetTypeChartData(TtvxTypeChartData(ChartDataType->currentIndex()));
        Chart->SetMeasureFieldIndex(MeasureFieldIndex->value());
        Chart->SetSeriesFieldCount(SeriesFieldCount->value());
        Chart->SetCategoriesFieldCount(ValuesFieldCount->value());
        // std::max turns an unanswered radio group (-1) or an empty combo into ordinal 0.
        Chart->SetCategoriesAxis(TtvxAxisRegion(std::max(0, ValuesAxis->ItemIndex())));
        Chart->SetSeriesAxis(TtvxAxisRegion(std::max(0, SeriesAxis->ItemIndex())));
        Chart->SetSkipNullPoints(SkipNullPoints->isChecked());
        Chart->SetBaseAxisDataType(TtvxAxisDataType(std::max(0, BaseAxisDataType->currentIndex())));
    } catch (...) {
        Chart->EndUpdate();
        throw;
    }
    Chart->EndUpdate();
}
