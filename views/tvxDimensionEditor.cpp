#include "views/tvxDimensionEditor.h"

#include "views/tvxDialogTexts.h"
#include "views/tvxFormatEditorFrame.h"

#include "slice/tvxRegionFields.h"
#include "slice/tvxSliceTypes.h"

#include "platform/vcl/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TtvxDimensionEditorForm::TtvxDimensionEditorForm(QWidget *AOwner) : QDialog(AOwner)
{
    setMinimumSize(300, 389);
    resize(394 + 12, 350 + 12);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    Pages = new QTabWidget(this);
    Pages->setUsesScrollButtons(false);
    PageGeneral = new QWidget;
    PageFormat = new QWidget;
    Pages->addTab(PageGeneral, QString());
    Pages->addTab(PageFormat, QString());
    layout->addWidget(Pages, 1);

    auto *g = new QGridLayout(PageGeneral);
    g->setColumnStretch(1, 1);
    lblCaption = new QLabel(PageGeneral);
    edCaption = new QLineEdit(PageGeneral);
    lblTotalPosition = new QLabel(PageGeneral);
    cbTotalPosition = new QComboBox(PageGeneral);
    cbUseTotalPositionFromMeasure = new QCheckBox(PageGeneral);
    lblSortDirection = new QLabel(PageGeneral);
    cbSortDirection = new QComboBox(PageGeneral);
    lblAdditionalTotals = new QLabel(PageGeneral);
    clbAdditionalTotals = new QListWidget(PageGeneral);
    g->addWidget(lblCaption, 0, 0);
    g->addWidget(edCaption, 0, 1);
    g->addWidget(lblTotalPosition, 1, 0);
    g->addWidget(cbTotalPosition, 1, 1);
    g->addWidget(cbUseTotalPositionFromMeasure, 2, 0, 1, 2);
    g->addWidget(lblSortDirection, 3, 0);
    g->addWidget(cbSortDirection, 3, 1);
    g->addWidget(lblAdditionalTotals, 4, 0, 1, 2);
    g->addWidget(clbAdditionalTotals, 5, 0, 1, 2);
    g->setRowStretch(5, 1);
    FormatFrame = new TtvxFormatEditorFrame(PageFormat);
    (new QVBoxLayout(PageFormat))->addWidget(FormatFrame);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkBtn = new QPushButton(this);
    CancelBtn = new QPushButton(this);
    ApplyBtn = new QPushButton(this);
    OkBtn->setDefault(true);
    for (QPushButton *b : {OkBtn, CancelBtn, ApplyBtn})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(OkBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(ApplyBtn, &QPushButton::clicked, this, [this] { ApplyChanges(); });
}

void TtvxDimensionEditorForm::SetTexts()
{
    const QString caption = FDimension->StoredCaption().isEmpty() ? FDimension->Name() : FDimension->StoredCaption();
    setWindowTitle(tvxText("sDimensionEditor") + QStringLiteral(" [%1]").arg(caption));
    OkBtn->setText(tvxText("sOkBtn"));
    CancelBtn->setText(tvxText("sCancelBtn"));
    ApplyBtn->setText(tvxText("sApplyBtn"));
    Pages->setTabText(0, tvxText("sGeneral"));
    Pages->setTabText(1, tvxText("sDisplayFormat"));
    lblCaption->setText(tvxLabelText("sCaption"));
    lblTotalPosition->setText(tvxLabelText("sTotalPosition"));
    lblSortDirection->setText(tvxLabelText("sSortDirection"));
    lblAdditionalTotals->setText(tvxLabelText("sAdditionalTotals"));
    cbUseTotalPositionFromMeasure->setText(tvxText("sUseTotalPositionFromMeasure"));
    cbTotalPosition->clear();
    cbTotalPosition->addItems({tvxText("sBefore"), tvxText("sAfter"), tvxText("sHide")});
    cbSortDirection->clear();
    cbSortDirection->addItems({tvxText("sAscending"), tvxText("sDescending")});
    clbAdditionalTotals->clear();
    // Entry p carries the aggregate of ordinal p + 1.
    for (const QString &caption : tvxAggregateCaptions()) {
        auto *item = new QListWidgetItem(caption, clbAdditionalTotals);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

bool TtvxDimensionEditorForm::Execute(TtvxSlice *ASlice, TtvxAxisField *ADimension, int PageIndex)
{
    FSlice = ASlice;
    FDimension = ADimension;
    Pages->setCurrentIndex(PageIndex);
    SetTexts();
    LoadFromDimension();
    // The texts decide how wide the page captions are.
    resize(size().expandedTo(minimumSizeHint()));
    const bool ok = ExecModal(this) == mrOk;
    if (ok)
        ApplyChanges();
    deleteLater();
    return ok;
}

void TtvxDimensionEditorForm::LoadFromDimension()
{
    edCaption->setText(FDimension->StoredCaption());
    cbTotalPosition->setCurrentIndex(FDimension->TotalPosition());
    cbUseTotalPositionFromMeasure->setChecked(FDimension->UseTotalPositionFromMeasure());
    cbSortDirection->setCurrentIndex(FDimension->SortDirection());
    const TtvxSetAgrFunc totals = FDimension->AdditionalTotalFunctions();
    for (int p = 0; p < clbAdditionalTotals->count(); ++p)
        clbAdditionalTotals->item(p)->setCheckState(totals.Contains(TtvxAgrFunc(p + 1)) ? Qt::Checked : Qt::Unchecked);
    FormatFrame->SetFormat(FDimension->DisplayFormat());
}

void TtvxDimensionEditorForm::ApplyChanges()
{
    FDimension->BeginUpdate();
    FDimension->SetCaption(edCaption->text());
    FDimension->SetTotalPosition(TtvxTotalPosition(qMax(0, cbTotalPosition->currentIndex())));
    FDimension->SetUseTotalPositionFromMeasure(cbUseTotalPositionFromMeasure->isChecked());
    FDimension->SetSortDirection(TtvxSortDirection(qMax(0, cbSortDirection->currentIndex())));
    TtvxSetAgrFunc totals;
    for (int p = 0; p < clbAdditionalTotals->count(); ++p)
        if (clbAdditionalTotals->item(p)->checkState() == Qt::Checked)
            totals.Include(TtvxAgrFunc(p + 1));
    FDimension->SetAdditionalTotalFunctions(totals);
    FDimension->SetDisplayFormat(FormatFrame->Format());
    FDimension->EndUpdate();
}
