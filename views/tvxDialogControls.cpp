/*
 * Implements the shared dialog controls on top of plain Qt widgets. Each control reports to its
 * dialog through std::function members, and each such member is called only when the dialog has
 * set it. The combo forwards its drop-down and its double-clicks, and the radio group keys a
 * QButtonGroup by button position. The spin box widens its range to every int. The date picker
 * pairs a check box with a TDateEdit and converts between a date plus a kept QTime and a day-count
 * double.
 */
#include "views/tvxDialogControls.h"

#include "platform/graphics/ImageList.h"
#include "platform/widgets/DateEdit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <limits>

QIcon tvxImageIcon(const TImageList *AImages, int AIndex)
{
    // A null list, or an index outside 0..Count()-1 such as -1, gives a null QIcon.
    return AImages && AIndex >= 0 && AIndex < AImages->Count() ? QIcon(QPixmap::fromImage(AImages->GetImage(AIndex)))
                                                               : QIcon();
}

// --- combo ---

TtvxNotifyingCombo::TtvxNotifyingCombo(QWidget *AParent) : QComboBox(AParent)
{
    setEditable(true);
    // NoInsert keeps Enter from adding the typed text to the list as a new item.
    setInsertPolicy(QComboBox::NoInsert);
    // In an editable combo, double-clicks land on the line edit rather than on the combo, so
    // eventFilter catches them there.
    lineEdit()->installEventFilter(this);
}

void TtvxNotifyingCombo::showPopup()
{
    if (OnDropDown) {
        // Filling the list must not change the text the user typed.
        const QString text = currentText();
        OnDropDown();
        // The text is put back because clearing and refilling the items of an editable combo
        // replaces its edit text.
        setEditText(text);
    }
    QComboBox::showPopup();
}

bool TtvxNotifyingCombo::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == lineEdit() && AEvent->type() == QEvent::MouseButtonDblClick && OnDblClick) {
        OnDblClick();
        // Consuming the event keeps the line edit from also selecting the word under the mouse.
        return true;
    }
    return QComboBox::eventFilter(AWatched, AEvent);
}

void TtvxNotifyingCombo::mouseDoubleClickEvent(QMouseEvent *AEvent)
{
    if (OnDblClick)
        OnDblClick();
    else
        QComboBox::mouseDoubleClickEvent(AEvent);
}

// --- radio group ---

TtvxRadioGroupBox::TtvxRadioGroupBox(QWidget *AParent) : QGroupBox(AParent), FButtons(new QButtonGroup(this))
{
    new QVBoxLayout(this);
    // idClicked fires on clicks and not on setChecked, so SetItemIndex never reaches OnClick.
    connect(FButtons, &QButtonGroup::idClicked, this, [this](int AId) {
        if (OnClick)
            OnClick(AId);
    });
}

void TtvxRadioGroupBox::SetItems(const QStringList &AItems)
{
    // Old buttons leave the group before they are deleted, and ids restart at 0, so a button's id
    // always equals its position in AItems.
    for (QAbstractButton *b : FButtons->buttons()) {
        FButtons->removeButton(b);
        delete b;
    }
    for (int i = 0; i < AItems.size(); ++i) {
        auto *radio = new QRadioButton(AItems[i], this);
        FButtons->addButton(radio, i);
        layout()->addWidget(radio);
    }
}

int TtvxRadioGroupBox::Count() const
{
    return int(FButtons->buttons().size());
}

QRadioButton *TtvxRadioGroupBox::Item(int AIndex) const
{
    return static_cast<QRadioButton *>(FButtons->button(AIndex));
}

int TtvxRadioGroupBox::ItemIndex() const
{
    return FButtons->checkedId();
}

void TtvxRadioGroupBox::SetItemIndex(int AIndex)
{
    if (QAbstractButton *b = FButtons->button(AIndex)) {
        b->setChecked(true);
    } else if (QAbstractButton *checked = FButtons->checkedButton()) {
        // An exclusive group will not uncheck its checked button, so exclusivity is lifted for
        // that one step. An index with no button, -1 for example, therefore leaves no button
        // checked.
        FButtons->setExclusive(false);
        checked->setChecked(false);
        FButtons->setExclusive(true);
    }
}

// --- spin edit ---

TtvxUnlimitedSpinEdit::TtvxUnlimitedSpinEdit(QWidget *AParent) : QSpinBox(AParent)
{
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

// --- date picker ---

namespace {
// Day 0 of the double value; by this count 1900-01-01 is day 2.
const QDate kDayZero(1899, 12, 30);
constexpr qint64 kMSecsPerDay = 86400000;
} // namespace

TtvxCheckedDatePicker::TtvxCheckedDatePicker(QWidget *AParent)
    : QWidget(AParent), Check(new QCheckBox(this)), Edit(new TDateEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(Check);
    layout->addWidget(Edit, 1);
    auto changed = [this] {
        if (OnChange)
            OnChange();
    };
    connect(Check, &QCheckBox::toggled, this, changed);
    connect(Edit, &QDateEdit::dateChanged, this, changed);
}

bool TtvxCheckedDatePicker::Checked() const
{
    return Check->isChecked();
}

void TtvxCheckedDatePicker::SetChecked(bool Value)
{
    // Setting the box from code blocks its signal, so OnChange reports only the user's changes;
    // SetDateTime does the same for the date.
    const QSignalBlocker block(Check);
    Check->setChecked(Value);
}

double TtvxCheckedDatePicker::DateTime() const
{
    const double days = double(kDayZero.daysTo(Edit->date()));
    // Example: 1900-01-01 06:00 gives 2 + 0.25 = 2.25, while 1899-12-29 12:00 gives -1 - 0.5 =
    // -1.5.
    const double time = double(FTime.msecsSinceStartOfDay()) / kMSecsPerDay;
    // Before day zero the time of day still counts forwards from midnight.
    return days >= 0 ? days + time : days - time;
}

void TtvxCheckedDatePicker::SetDateTime(double Value)
{
    // The qint64 cast truncates toward zero, and the fraction's absolute value is taken, which
    // reverses DateTime's sign rule. For example, -1.5 gives day -1 at 12:00. The modulo keeps the
    // time below 24:00.
    const qint64 days = qint64(Value);
    const qint64 msecs = qRound64(std::abs(Value - double(days)) * kMSecsPerDay) % kMSecsPerDay;
    FTime = QTime::fromMSecsSinceStartOfDay(int(msecs));
    const QSignalBlocker block(Edit);
    Edit->setDate(kDayZero.addDays(days));
}
