#pragma once
// The range frame: one value condition (a value, a text or a date against bounds, or
// empty / not empty). It changes the range it is given at once, as the controls change.

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class TtvxCheckedDatePicker;
class TtvxRange;

class TtvxRangeEditorFrame : public QWidget {
public:
    explicit TtvxRangeEditorFrame(QWidget *AParent = nullptr);

    // Once: the texts and the compare objects.
    void Localize();
    TtvxRange *Range() const { return FRange; }
    // Stores the range (not owned) and loads the controls from it.
    void SetRange(TtvxRange *Value);

    QComboBox *cbCompareObject, *cbCondition;
    QLineEdit *edRangeLow, *edRangeHigh;
    QLabel *lblAnd;
    TtvxCheckedDatePicker *edDateRangeLow, *edDateRangeHigh;

private:
    void CompareObjectChanged();
    void ConditionChanged();
    void LowChanged();
    void HighChanged();
    void DateLowChanged();
    void DateHighChanged();

    TtvxRange *FRange = nullptr; // not owned
    bool FLocalized = false;
    bool FLoading = false;       // the frame is setting its controls itself
};
