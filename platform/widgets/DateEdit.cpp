#include "platform/widgets/DateEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

TDateEdit::TDateEdit(QWidget *AParent) : TDateEdit(QDate::currentDate(), AParent) {}

TDateEdit::TDateEdit(const QDate &ADate, QWidget *AParent) : QDateEdit(ADate, AParent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
}

// --- typing ---

void TDateEdit::keyPressEvent(QKeyEvent *AEvent)
{
    // A read-only box takes no typing; the base class still lets the
    // keys that only move or copy do so.
    if (isReadOnly()) {
        QDateEdit::keyPressEvent(AEvent);
        return;
    }
    const QString typed = AEvent->text();
    const bool plain = !(AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && typed.size() == 1 && typed[0].isDigit()) {
        TypeDigit(typed[0]);
        return;
    }
    if (plain && typed.size() == 1 && (typed[0] == QLatin1Char('/') || typed[0] == QLatin1Char('-'))) {
        if (!CompleteYear())
            TypeSeparator();
        return;
    }
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)
        CompleteYear(); // before the box takes its text
    typedCaret_ = -1;
    QDateEdit::keyPressEvent(AEvent);
}

void TDateEdit::focusOutEvent(QFocusEvent *AEvent)
{
    CompleteYear();
    typedCaret_ = -1;
    QDateEdit::focusOutEvent(AEvent);
}

// --- two-digit years ---

int TDateEdit::FullYear(int ATwoDigitYear)
{
    const int century = kFirstTwoDigitYear / 100 * 100;
    const int year = century + ATwoDigitYear;
    return year < kFirstTwoDigitYear ? year + 100 : year;
}

bool TDateEdit::CompleteYear()
{
    QLineEdit *edit = lineEdit();
    const QString text = edit->text();
    if (typedCaret_ <= 0 || typedCount_ < 1 || typedCount_ > 2 || edit->cursorPosition() != typedCaret_ ||
        edit->hasSelectedText())
        return false;
    const auto [start, end] = PartAt(text, typedCaret_ - 1);
    // The year is the part of four digits, and the digits typed begin it.
    if (end - start != 4 || typedCaret_ - typedCount_ != start)
        return false;
    const int year = FullYear(text.mid(start, typedCount_).toInt());
    QString full = text;
    full.replace(start, end - start, QString::number(year));
    typedCount_ = 0;
    Show(full, end);
    return true;
}

std::pair<int, int> TDateEdit::PartAt(const QString &AText, int APos) const
{
    int start = APos;
    while (start < AText.size() && !AText[start].isDigit())
        ++start;
    while (start > 0 && AText[start - 1].isDigit())
        --start;
    int end = start;
    while (end < AText.size() && AText[end].isDigit())
        ++end;
    return {start, end};
}

int TDateEdit::NextPart(const QString &AText, int AEnd)
{
    int next = AEnd;
    while (next < AText.size() && !AText[next].isDigit())
        ++next;
    return next < AText.size() ? next : AEnd;
}

void TDateEdit::TypeDigit(QChar ADigit)
{
    QLineEdit *edit = lineEdit();
    QString text = edit->text();
    int pos = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    if (pos != typedCaret_)
        typedCount_ = 0;
    while (pos < text.size() && !text[pos].isDigit())
        ++pos;
    if (pos >= text.size())
        return;
    const auto [start, end] = PartAt(text, pos);
    if (pos == start)
        typedCount_ = 0;
    text[pos] = ADigit;
    ++typedCount_;
    int next = pos + 1;
    if (next == end) { // the part is full: on to the next one
        typedCount_ = 0;
        next = NextPart(text, end);
    }
    Show(text, next);
}

void TDateEdit::TypeSeparator()
{
    QLineEdit *edit = lineEdit();
    QString text = edit->text();
    const int pos = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    auto [start, end] = PartAt(text, pos);
    if (pos != typedCaret_ || typedCount_ == 0 || pos <= start || pos >= end) {
        // Nothing typed into this part: the separator only moves on.
        typedCount_ = 0;
        Show(text, pos > start && pos < end ? NextPart(text, end) : start);
        return;
    }
    // The digits typed so far are the whole part, right-aligned: "1/" is "01/".
    const int first = qMax(start, pos - typedCount_);
    const QString digits = text.mid(first, pos - first).rightJustified(end - start, QLatin1Char('0'));
    text.replace(start, end - start, digits);
    typedCount_ = 0;
    Show(text, NextPart(text, end));
}

void TDateEdit::Show(const QString &AText, int ACursor)
{
    QLineEdit *edit = lineEdit();
    const QDate typed = QDate::fromString(AText, displayFormat());
    if (typed.isValid() && typed >= minimumDate() && typed <= maximumDate() && typed != date()) {
        setDate(typed);
        edit->setCursorPosition(ACursor);
    } else {
        // Not a date yet (or the same one): shown as typed, taken when a
        // later key makes it a new date. The box is not told, or it would
        // put its last date back at once.
        const QSignalBlocker quiet(edit);
        edit->setText(AText);
        edit->setCursorPosition(ACursor);
    }
    typedCaret_ = ACursor;
}
