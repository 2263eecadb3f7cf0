/*
 * Edits one TtvxRange and writes each change into it as soon as a control changes. SetRange loads
 * the compare object, which refills the condition list, which in turn shows the matching bound
 * editors and fills them from the range. Each of these steps first writes its own choice back into
 * the range. Text edits serve values and texts, and checked date pickers laid over the same spots
 * serve dates. FLoading is set while ConditionChanged fills the editors, so their change handlers
 * do not write the loaded text straight back.
 */
#include "views/tvxRangeEditorFrame.h"

#include "views/tvxDialogControls.h"
#include "views/tvxDialogTexts.h"

#include "engine/tvxRange.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Format.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <limits>

namespace {

// An open bound is stored as plus or minus infinity. boundText and the date branch recognise it
// with std::isinf.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kTop = 8, kHeight = 21;

// The item order must follow TtvxRangeCompareObject, because the combo index is cast straight to
// that enum and compared with rcoValue, rcoText and rcoDate. The same holds for the two condition
// lists and their enums.
const char *const kCompareObjectKeys[] = {"sCellValue", "sCellText", "sCellDate", "sCellNull", "sCellNotNull"};
const char *const kValueConditionKeys[] = {"sBetween", "sBeyond",  "sEqual",          "sNotEqual",
                                           "sGreater", "sLess",    "sGreaterOrEqual", "sLessOrEqual"};
const char *const kTextConditionKeys[] = {"sContains", "sNotContains", "sStartsWith", "sEndsWith"};

QString boundText(double AValue)
{
    // An open bound shows as an empty edit. For example, -infinity gives an empty text and 2.5
    // gives FloatToStr's text for 2.5.
    return std::isinf(AValue) ? QString() : FloatToStr(AValue);
}

// A bound typed by the user: open (AOpen) when the text is not a number.
double boundOf(const QString &AText, double AOpen)
{
    double value;
    return TryStrToFloat(AText.trimmed(), value) ? value : AOpen;
}

// Only between and beyond take a second bound, so only they show the high editor and, through it,
// the "and" label.
bool hasHighBound(TtvxRangeValueCondition ACondition)
{
    return ACondition == rvcBetween || ACondition == rvcBeyond;
}

} // namespace

TtvxRangeEditorFrame::TtvxRangeEditorFrame(QWidget *AParent) : QWidget(AParent)
{
    setFixedSize(595, 36);
    cbCompareObject = new QComboBox(this);
    cbCompareObject->setGeometry(8, kTop, 145, kHeight);
    cbCondition = new QComboBox(this);
    cbCondition->setGeometry(160, kTop, 145, kHeight);
    edRangeLow = new QLineEdit(this);
    edRangeLow->setGeometry(312, kTop, 121, kHeight);
    lblAnd = new QLabel(this);
    lblAnd->setAlignment(Qt::AlignCenter);
    lblAnd->setGeometry(432, kTop, 33, kHeight);
    edRangeHigh = new QLineEdit(this);
    edRangeHigh->setGeometry(464, kTop, 121, kHeight);
    edDateRangeLow = new TtvxCheckedDatePicker(this);
    // The date pickers take the text edits' places, and ConditionChanged shows one pair or the
    // other.
    edDateRangeLow->setGeometry(edRangeLow->geometry());
    edDateRangeLow->hide();
    edDateRangeHigh = new TtvxCheckedDatePicker(this);
    edDateRangeHigh->setGeometry(edRangeHigh->geometry());
    edDateRangeHigh->hide();

    connect(cbCompareObject, &QComboBox::currentIndexChanged, this, [this] { CompareObjectChanged(); });
    connect(cbCondition, &QComboBox::currentIndexChanged, this, [this] { ConditionChanged(); });
    connect(edRangeLow, &QLineEdit::textChanged, this, [this] { LowChanged(); });
    connect(edRangeHigh, &QLineEdit::textChanged, this, [this] { HighChanged(); });
    edDateRangeLow->OnChange = [this] { DateLowChanged(); };
    edDateRangeHigh->OnChange = [this] { DateHighChanged(); };
}

void TtvxRangeEditorFrame::Localize()
{
    // Guarded so that a second call does not add the compare objects again.
    if (FLocalized)
        return;
    FLocalized = true;
    lblAnd->setText(tvxText("sAnd"));
    // Adding the first item to the empty combo makes its index 0. Blocking signals keeps that from
    // running CompareObjectChanged before any range is set.
    const QSignalBlocker block(cbCompareObject);
    for (const char *key : kCompareObjectKeys)
        cbCompareObject->addItem(tvxText(key));
}

// --- loading ---

void TtvxRangeEditorFrame::SetRange(TtvxRange *Value)
{
    FRange = Value;
    {
        const QSignalBlocker block(cbCompareObject);
        // With no range, or an object the combo does not list (also when Localize has not run),
        // nothing is selected (-1). CompareObjectChanged then hides the condition list, every
        // bound editor and the label.
        cbCompareObject->setCurrentIndex(FRange && FRange->CompareObject() < cbCompareObject->count()
                                             ? FRange->CompareObject()
                                             : -1);
    }
    // Called directly because the signal was blocked, so the controls reload even when the index
    // did not change.
    CompareObjectChanged();
}

void TtvxRangeEditorFrame::CompareObjectChanged()
{
    const int object = cbCompareObject->currentIndex();
    // The chosen object goes into the range first, so the condition and bound steps that follow
    // read and write it.
    if (FRange && object >= 0)
        FRange->SetCompareObject(TtvxRangeCompareObject(object));
    {
        const QSignalBlocker block(cbCondition);
        // Blocked while the list is refilled, so ConditionChanged runs once at the end rather than
        // once per added item.
        cbCondition->clear();
        if (object == rcoValue || object == rcoDate) {
            for (const char *key : kValueConditionKeys)
                cbCondition->addItem(tvxText(key));
            // Values and dates share the value conditions. The range's stored condition is
            // selected, or the first item when there is no range.
            cbCondition->setCurrentIndex(FRange ? FRange->ValueCondition() : 0);
        } else if (object == rcoText) {
            for (const char *key : kTextConditionKeys)
                cbCondition->addItem(tvxText(key));
            cbCondition->setCurrentIndex(FRange ? FRange->TextCondition() : 0);
        }
    }
    // Compare objects other than value, text and date show no condition list.
    cbCondition->setVisible(object == rcoValue || object == rcoText || object == rcoDate);
    ConditionChanged();
}

void TtvxRangeEditorFrame::ConditionChanged()
{
    const int object = cbCompareObject->currentIndex();
    const int condition = cbCondition->currentIndex();
    FLoading = true;
    edRangeLow->hide();
    edRangeHigh->hide();
    edDateRangeLow->hide();
    edDateRangeHigh->hide();
    // With no range or no selected condition, every bound editor stays hidden.
    if (FRange && condition >= 0) {
        if (object == rcoValue) {
            FRange->SetValueCondition(TtvxRangeValueCondition(condition));
            edRangeLow->setText(boundText(FRange->LowRange()));
            edRangeLow->show();
            edRangeHigh->setText(boundText(FRange->HighRange()));
            edRangeHigh->setVisible(hasHighBound(FRange->ValueCondition()));
        } else if (object == rcoText) {
            FRange->SetTextCondition(TtvxRangeTextCondition(condition));
            // A text condition uses only the low edit, which shows the range's text.
            edRangeLow->setText(FRange->Text());
            edRangeLow->show();
        } else if (object == rcoDate) {
            FRange->SetValueCondition(TtvxRangeValueCondition(condition));
            // An open bound shows today at 00:00, unchecked: a bound is a
            // whole day until the user sets one with a time of its own.
            const bool lowOpen = std::isinf(FRange->LowRange());
            edDateRangeLow->SetDateTime(lowOpen ? Date() : FRange->LowRange());
            edDateRangeLow->SetChecked(!lowOpen);
            edDateRangeLow->show();
            const bool highOpen = std::isinf(FRange->HighRange());
            edDateRangeHigh->SetDateTime(highOpen ? Date() : FRange->HighRange());
            edDateRangeHigh->SetChecked(!highOpen);
            edDateRangeHigh->setVisible(hasHighBound(FRange->ValueCondition()));
        }
    }
    // isVisibleTo follows the editors' own visibility, so the label is right even while the frame
    // itself is not yet shown.
    lblAnd->setVisible(edRangeHigh->isVisibleTo(this) || edDateRangeHigh->isVisibleTo(this));
    FLoading = false;
}

// --- editing ---

void TtvxRangeEditorFrame::LowChanged()
{
    if (FLoading || !FRange)
        return;
    // One edit feeds both the low bound and the text. BeginUpdate and EndUpdate bracket the two
    // sets. For example, "12" sets low 12 and text "12", while "abc" sets low -infinity and text
    // "abc".
    FRange->BeginUpdate();
    FRange->SetLowRange(boundOf(edRangeLow->text(), -kInfinity));
    FRange->SetText(edRangeLow->text());
    FRange->EndUpdate();
}

void TtvxRangeEditorFrame::HighChanged()
{
    if (FLoading || !FRange)
        return;
    // Text that is no number opens the high bound to +infinity.
    FRange->SetHighRange(boundOf(edRangeHigh->text(), kInfinity));
}

void TtvxRangeEditorFrame::DateLowChanged()
{
    if (FLoading || !FRange)
        return;
    FRange->BeginUpdate();
    // An unchecked picker opens the low bound. The text still takes the picker's date either way.
    FRange->SetLowRange(edDateRangeLow->Checked() ? edDateRangeLow->DateTime() : -kInfinity);
    FRange->SetText(DateToStr(edDateRangeLow->DateTime()));
    FRange->EndUpdate();
}

void TtvxRangeEditorFrame::DateHighChanged()
{
    if (FLoading || !FRange)
        return;
    // An unchecked picker opens the high bound to +infinity.
    FRange->SetHighRange(edDateRangeHigh->Checked() ? edDateRangeHigh->DateTime() : kInfinity);
}
