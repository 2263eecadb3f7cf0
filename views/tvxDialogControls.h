#pragma once
// Small controls the analysis dialogs share: an editable combo that tells when its
// list drops down and when it is double-clicked, a captioned group of radio buttons
// chosen by position, and a spin edit without limits.

#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QTime>

#include <functional>

class QButtonGroup;
class QRadioButton;
class TImageList;

// An image of an engine image list as an icon; an empty icon past its end.
QIcon tvxImageIcon(const TImageList *AImages, int AIndex);

class TtvxNotifyingCombo : public QComboBox {
public:
    explicit TtvxNotifyingCombo(QWidget *AParent = nullptr);
    void showPopup() override;

    std::function<void()> OnDropDown; // before the list shows: fill it here
    std::function<void()> OnDblClick;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *AEvent) override;
};

class TtvxRadioGroupBox : public QGroupBox {
public:
    explicit TtvxRadioGroupBox(QWidget *AParent = nullptr);
    // Replaces the items by one radio button per text.
    void SetItems(const QStringList &AItems);
    int Count() const;
    QRadioButton *Item(int AIndex) const;
    int ItemIndex() const; // -1 when none is checked
    void SetItemIndex(int AIndex);

    std::function<void(int AIndex)> OnClick; // a user's click on an item

private:
    QButtonGroup *FButtons;
};

// A spin edit that takes any integer.
class TtvxUnlimitedSpinEdit : public QSpinBox {
public:
    explicit TtvxUnlimitedSpinEdit(QWidget *AParent = nullptr);
};

class QCheckBox;
class TDateEdit;

// A date picker with a check box in front: unchecked, the date stands for "no
// bound". The box is the program's date box (two-digit years typed fall in the
// hundred from 1950); the time of day of the value set is kept as it was.
class TtvxCheckedDatePicker : public QWidget {
public:
    explicit TtvxCheckedDatePicker(QWidget *AParent = nullptr);
    bool Checked() const;
    void SetChecked(bool Value);
    // Days since 1899-12-30, the fraction the time of day.
    double DateTime() const;
    void SetDateTime(double Value);

    std::function<void()> OnChange; // the user checked, unchecked or picked

    QCheckBox *Check;
    TDateEdit *Edit;

private:
    QTime FTime; // the time of day of the value set, which the box does not show
};
