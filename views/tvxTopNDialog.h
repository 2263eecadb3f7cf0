#pragma once
// The top-N dialog: which field, by which measure, how many of the most or least, and
// whether the rest gather in an "others" member. The caller reads the choice and sets
// the rule on the slice.

#include "slice/tvxTopNs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TtvxAxisContainer;
class TtvxAxisField;
class TtvxMeasureField;

class TtvxTopNDialogForm : public QDialog {
public:
    explicit TtvxTopNDialogForm(QWidget *AOwner = nullptr);

    // Lists the container's fields and the slice's measures, preselects ADimension, the
    // first measure and "most"; true on OK.
    bool Execute(TtvxAxisContainer *AAxisContainer, TtvxAxisField *ADimension);

    TtvxAxisField *Dimension() const;
    TtvxMeasureField *Measure() const;
    int TopCount() const;
    TtvxTopType TopType() const; // the list's entries are the types in order: most, least
    bool CreateOthers() const;

    QLabel *lblDimension, *lblMeasure, *lblShow;
    QComboBox *cbDimension, *cbMeasure, *cbTopType;
    QSpinBox *SpinEdit1;
    QCheckBox *cbCreateOthers;
    QPushButton *OkBtn, *CancelBtn;

private:
    // OK needs a field and a measure: without them there is no rule to set.
    void UpdateOk();

    TtvxAxisContainer *FAxisContainer = nullptr; // not owned
};
