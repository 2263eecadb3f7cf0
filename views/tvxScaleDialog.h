#pragma once
// The scale dialog: the grid's zoom in percent, from presets or a custom value.

#include <QDialog>

class QPushButton;
class QSpinBox;
class TtvxRadioGroupBox;

class TtvxScaleDialogForm : public QDialog {
public:
    explicit TtvxScaleDialogForm(QWidget *AOwner = nullptr);

    // Set before showing, read after OK.
    int Scale() const;
    void SetScale(int Value);
    // Shows the dialog; true on OK. The dialog frees itself once it has closed.
    bool Execute();

    TtvxRadioGroupBox *rgScale;
    QSpinBox *spCustomScale;
    QPushButton *OkBtn, *CancelBtn;

private:
    // The percentage an item's text names; 0 when it names none.
    int ItemPercentage(int AIndex) const;
    void ItemClicked(int AIndex);

    bool FBlockChange = false; // set while the dialog moves the spin edit itself
};
