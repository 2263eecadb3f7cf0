#pragma once
// The dimension editor: one axis field's caption, total position, sort direction,
// additional totals and display format. The field changes only on OK or Apply.

#include "views/tvxPagedEditorForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TtvxAxisField;
class TtvxFormatEditorFrame;
class TtvxSlice;

class TtvxDimensionEditorForm : public TtvxPagedEditorForm {
public:
    explicit TtvxDimensionEditorForm(QWidget *AOwner = nullptr);

    // Shows the form on page PageIndex; on OK applies and answers true. The form frees
    // itself once it has closed.
    bool Execute(TtvxSlice *ASlice, TtvxAxisField *ADimension, int PageIndex);
    void ApplyChanges() override;

    QWidget *PageGeneral, *PageFormat;
    QLabel *lblCaption, *lblTotalPosition, *lblSortDirection, *lblAdditionalTotals;
    QLineEdit *edCaption;
    QComboBox *cbTotalPosition, *cbSortDirection;
    QCheckBox *cbUseTotalPositionFromMeasure;
    QListWidget *clbAdditionalTotals;
    TtvxFormatEditorFrame *FormatFrame;

private:
    void SetTexts();
    void LoadFromDimension();

    TtvxSlice *FSlice = nullptr;          // not owned
    TtvxAxisField *FDimension = nullptr;  // not owned
};
