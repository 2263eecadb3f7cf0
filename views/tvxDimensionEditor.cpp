/*
 * Builds a two-tab form for one axis field and moves values between the field and its controls.
 * Execute stores the field, then SetTexts fills captions and choice lists, then LoadFromDimension
 * copies the field's settings into the controls, and then the modal run starts. ApplyChanges
 * writes the controls back. Combo positions stand for enum ordinals, and list row p stands for
 * aggregate ordinal p + 1, so both directions depend on the order in which SetTexts adds items.
 */
#include "views/tvxDimensionEditor.h"

#include "views/tvxDialogTexts.h"
#include "views/tvxFormatEditorFrame.h"

#include "slice/tvxRegionFields.h"
#include "slice/tvxSliceTypes.h"

#include "platform/widgets/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

TtvxDimensionEditorForm::TtvxDimensionEditorForm(QWidget *AOwner) : TtvxPagedEditorForm(AOwner)
{
    PageGeneral = AddPage("PageGeneral");
    PageFormat = AddPage("PageFormat");

    // Column 1 stretches so the edits take the spare width; the totals list spans both columns and
    // takes the spare height through row 5's stretch.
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
}

void TtvxDimensionEditorForm::SetTexts()
{
    // FDimension must already be set, since the window caption is taken from the field.
    SetCommonTexts("sDimensionEditor", FDimension->StoredCaption(), FDimension->Name());
    Pages->setTabText(0, tvxText("sGeneral"));
    Pages->setTabText(1, tvxText("sDisplayFormat"));
    lblCaption->setText(tvxLabelText("sCaption"));
    lblTotalPosition->setText(tvxLabelText("sTotalPosition"));
    lblSortDirection->setText(tvxLabelText("sSortDirection"));
    lblAdditionalTotals->setText(tvxLabelText("sAdditionalTotals"));
    cbUseTotalPositionFromMeasure->setText(tvxText("sUseTotalPositionFromMeasure"));
    // Lists are cleared because SetTexts runs on every Execute. Their item order must follow the
    // ordinals of TtvxTotalPosition and TtvxSortDirection, which LoadFromDimension and
    // ApplyChanges pass as plain indexes.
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
    // The order matters: LoadFromDimension sets indexes and check states on the items SetTexts has
    // just rebuilt, and SetTexts leaves every total unchecked.
    SetTexts();
    LoadFromDimension();
    return RunModal(PageIndex);
}

void TtvxDimensionEditorForm::LoadFromDimension()
{
    edCaption->setText(FDimension->StoredCaption());
    cbTotalPosition->setCurrentIndex(FDimension->TotalPosition());
    cbUseTotalPositionFromMeasure->setChecked(FDimension->UseTotalPositionFromMeasure());
    cbSortDirection->setCurrentIndex(FDimension->SortDirection());
    const TtvxSetAgrFunc totals = FDimension->AdditionalTotalFunctions();
    // Example: a set holding only ordinal 1 checks row 0 and unchecks all others.
    for (int p = 0; p < clbAdditionalTotals->count(); ++p)
        clbAdditionalTotals->item(p)->setCheckState(totals.Contains(TtvxAgrFunc(p + 1)) ? Qt::Checked : Qt::Unchecked);
    FormatFrame->SetFormat(FDimension->DisplayFormat());
}

void TtvxDimensionEditorForm::ApplyChanges()
{
    // All the setters run inside one BeginUpdate/EndUpdate pair on the field.
    FDimension->BeginUpdate();
    FDimension->SetCaption(edCaption->text());
    // currentIndex is -1 when nothing is chosen; qMax turns that into the first value.
    FDimension->SetTotalPosition(TtvxTotalPosition(qMax(0, cbTotalPosition->currentIndex())));
    FDimension->SetUseTotalPositionFromMeasure(cbUseTotalPositionFromMeasure->isChecked());
    FDimension->SetSortDirection(TtvxSortDirection(qMax(0, cbSortDirection->currentIndex())));
    // The set starts empty, so an unchecked row removes its aggregate from the field.
    TtvxSetAgrFunc totals;
    for (int p = 0; p < clbAdditionalTotals->count(); ++p)
        if (clbAdditionalTotals->item(p)->checkState() == Qt::Checked)
            totals.Include(TtvxAgrFunc(p + 1));
    FDimension->SetAdditionalTotalFunctions(totals);
    FDimension->SetDisplayFormat(FormatFrame->Format());
    FDimension->EndUpdate();
}
