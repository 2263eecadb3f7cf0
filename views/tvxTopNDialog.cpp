/*
 * Builds the top-N dialog in code and fills it again on each Execute. The dimension list holds the
 * container's axis fields and the measure list holds the slice's measures; each entry stores its
 * object pointer as item data. The getters read the controls' current state, so after Execute
 * returns true they give the chosen field, measure, count, direction and the others flag. OK stays
 * enabled only while both lists have a selection.
 */
#include "views/tvxTopNDialog.h"

#include "views/tvxDialogTexts.h"

#include "slice/tvxAxisContainer.h"
#include "slice/tvxMeasureField.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSlice.h"

#include "platform/widgets/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

TtvxTopNDialogForm::TtvxTopNDialogForm(QWidget *AOwner) : QDialog(AOwner)
{
    setMinimumSize(292, 164);
    resize(272 + 12, 121 + 12);
    setWindowTitle(tvxText("sShowTopN"));
    lblDimension = new QLabel(tvxLabelText("sDimension"), this);
    lblMeasure = new QLabel(tvxLabelText("sMeasure"), this);
    lblShow = new QLabel(tvxLabelText("sShow"), this);
    cbDimension = new QComboBox(this);
    cbMeasure = new QComboBox(this);
    SpinEdit1 = new QSpinBox(this);
    // The count starts at 1, so the dialog never asks for zero members; 5 is the preset.
    SpinEdit1->setRange(1, 99999);
    SpinEdit1->setValue(5);
    cbTopType = new QComboBox(this);
    // The entry order must match TopType: index 1 maps to ttMin, and any other index maps to
    // ttMax.
    cbTopType->addItems({tvxText("sTopMax"), tvxText("sTopMin")});
    cbCreateOthers = new QCheckBox(tvxText("sCreateOthers"), this);
    OkBtn = new QPushButton(tvxText("sOkBtn"), this);
    CancelBtn = new QPushButton(tvxText("sCancelBtn"), this);
    OkBtn->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->addWidget(lblDimension, 0, 0);
    grid->addWidget(cbDimension, 0, 1, 1, 2);
    grid->addWidget(lblMeasure, 1, 0);
    grid->addWidget(cbMeasure, 1, 1, 1, 2);
    grid->addWidget(lblShow, 2, 0);
    grid->addWidget(SpinEdit1, 2, 1);
    grid->addWidget(cbTopType, 2, 2);
    grid->addWidget(cbCreateOthers, 3, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 4, 0, 1, 3);
    grid->setColumnStretch(2, 1);

    connect(OkBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Any selection change, including the clears in Execute, recomputes whether OK is enabled.
    connect(cbDimension, &QComboBox::currentIndexChanged, this, [this] { UpdateOk(); });
    connect(cbMeasure, &QComboBox::currentIndexChanged, this, [this] { UpdateOk(); });
    // Both lists are still empty here, so the dialog starts with OK disabled.
    UpdateOk();
}

bool TtvxTopNDialogForm::Execute(TtvxAxisContainer *AAxisContainer, TtvxAxisField *ADimension)
{
    FAxisContainer = AAxisContainer;
    // The lists are rebuilt on each call, so a reused dialog shows the container's current fields
    // and the slice's current measures.
    cbDimension->clear();
    const TtvxAxisFields *fields = AAxisContainer->Fields();
    for (int i = 0; i < fields->Count(); ++i)
        cbDimension->addItem(fields->GetItem(i)->Caption(), QVariant::fromValue<void *>(fields->GetItem(i)));
    // When ADimension is not among the fields, findData gives -1: nothing is selected and OK stays
    // disabled.
    cbDimension->setCurrentIndex(cbDimension->findData(QVariant::fromValue<void *>(ADimension)));
    cbMeasure->clear();
    const TtvxMeasuresContainer *measures = AAxisContainer->Slice()->MeasuresContainer();
    for (int i = 0; i < measures->Count(); ++i)
        cbMeasure->addItem(measures->GetMeasure(i)->Caption(), QVariant::fromValue<void *>(measures->GetMeasure(i)));
    // The first measure is preselected; with no measures, -1 keeps OK disabled.
    cbMeasure->setCurrentIndex(cbMeasure->count() > 0 ? 0 : -1);
    cbTopType->setCurrentIndex(0);
    UpdateOk();
    // Only mrOk counts as true; Cancel or any other result gives false.
    return ExecModal(this) == mrOk;
}

void TtvxTopNDialogForm::UpdateOk()
{
    OkBtn->setEnabled(cbDimension->currentIndex() >= 0 && cbMeasure->currentIndex() >= 0);
}

TtvxAxisField *TtvxTopNDialogForm::Dimension() const
{
    // Returns the pointer stored as item data in Execute; with no selection, currentData is
    // invalid and the result is nullptr.
    return static_cast<TtvxAxisField *>(cbDimension->currentData().value<void *>());
}

TtvxMeasureField *TtvxTopNDialogForm::Measure() const
{
    return static_cast<TtvxMeasureField *>(cbMeasure->currentData().value<void *>());
}

int TtvxTopNDialogForm::TopCount() const
{
    return SpinEdit1->value();
}

TtvxTopType TtvxTopNDialogForm::TopType() const
{
    // Index 0 and no selection (-1) both give ttMax.
    return cbTopType->currentIndex() == 1 ? ttMin : ttMax;
}

bool TtvxTopNDialogForm::CreateOthers() const
{
    return cbCreateOthers->isChecked();
}
