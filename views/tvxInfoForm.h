#pragma once
// The information window of a pivot: how many source records, dimensions, measures,
// filter fields and visible rows and columns the slice has, and how long the cube took
// to load and the slice to compute, in seconds.

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class TtvxSlice;

class TtvxInfoForm : public QDialog {
public:
    explicit TtvxInfoForm(QWidget *AParent = nullptr);

    // Fills the values from the slice and its cube and shows the window modally (through
    // the modal hook); the window frees itself afterwards.
    void ShowInfo(TtvxSlice *ASlice);
    // The value label of a line by its name ("vSourceRowCount", "vFullTime"...), nullptr for none.
    QLabel *ValueLabel(const QString &AName) const;

    QLabel *TavrenVer;
    QGroupBox *GroupBox1;  // the slice's geometry
    QGroupBox *GroupBox2;  // the times
    QPushButton *Button1;

private:
    void FillInfo(TtvxSlice *ASlice);
    void SetValue(const char *AName, const QString &AText);
};
