#include "platform/widgets/DateEdit.h"

#include "platform/widgets/Dialogs.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

const QString kSeparators = QStringLiteral("/-.");

// A whole date as the box writes one, whose digits typing overwrites.
bool WholeDate(const QString &AText)
{
    static const QRegularExpression kWhole(QStringLiteral(R"(^\d{2}/\d{2}/\d{4}$)"));
    return kWhole.match(AText).hasMatch();
}

} // namespace

TDateEdit::TDateEdit(QWidget *AParent) : TDateEdit(QDate::currentDate(), AParent) {}

TDateEdit::TDateEdit(const QDate &ADate, QWidget *AParent) : QDateEdit(ADate, AParent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    CutLineFromParts();
}

void TDateEdit::CutLineFromParts()
{
    QLineEdit *edit = lineEdit();
    // The base class's validator would refuse or rewrite keys one by one, and
    // its slots read a date (and put one back) at every change of the text or
    // move of the caret.
    edit->setValidator(nullptr);
    QObject::disconnect(edit, &QLineEdit::textChanged, this, nullptr);
    QObject::disconnect(edit, &QLineEdit::cursorPositionChanged, this, nullptr);
    connect(edit, &QLineEdit::cursorPositionChanged, this, [this] { updateMicroFocus(); });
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
    if (AEvent->matches(QKeySequence::Paste)) {
        Paste();
        return;
    }
    const QString typed = AEvent->text();
    const bool plain = !(AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && typed.size() == 1 && typed[0].isPrint()) {
        TypeKey(typed[0]);
        return;
    }
    switch (AEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!TakeText()) {
            // No date: the text stays as it is and the key goes on to the
            // dialog, whose accept button says so.
            AEvent->ignore();
            return;
        }
        QDateEdit::keyPressEvent(AEvent);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // A step starts from the date typed (Alt+Down opens the calendar on it).
        if (TakeText())
            StepPartAtCaret();
        QDateEdit::keyPressEvent(AEvent);
        return;
    case Qt::Key_F4:
    case Qt::Key_Escape:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        QDateEdit::keyPressEvent(AEvent);
        return;
    default:
        // Backspace, Delete, Home, End, the arrows, a selection, undo, cut
        // and copy: as in any line of text, on the text shown.
        typedCount_ = 0;
        QCoreApplication::sendEvent(lineEdit(), AEvent);
        return;
    }
}

void TDateEdit::TypeKey(QChar AKey)
{
    QLineEdit *edit = lineEdit();
    const QString text = edit->text();
    const int at = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    if (!WholeDate(text) || at >= text.size()) {
        Insert(AKey);
        return;
    }
    const bool separator = kSeparators.contains(AKey);
    if (at == 0 && !separator) {
        // Typed over the date from its start: the keys are a new text.
        typedCount_ = 0;
        Show(QString(AKey), 1);
    } else if (separator) {
        TypeSeparator();
    } else if (AKey.isDigit()) {
        TypeDigit(AKey);
    } else {
        Insert(AKey);
    }
}

void TDateEdit::Insert(QChar AKey)
{
    typedCount_ = 0;
    lineEdit()->insert(QString(AKey));
    typedCaret_ = lineEdit()->cursorPosition();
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
    const auto [start, end] = PartAt(text, pos);
    if (pos == start)
        typedCount_ = 0;
    if (end - start == 4 && pos == start) {
        // The year typed anew, as its digits come: "49" is the year 49.
        Show(text.left(start) + ADigit, start + 1);
        return;
    }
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

// A text pasted is a whole date, or no date: it takes the whole box.
void TDateEdit::Paste()
{
    const QString text = QGuiApplication::clipboard()->text().trimmed();
    if (text.isEmpty())
        return;
    typedCount_ = 0;
    Show(text, int(text.size()));
}

void TDateEdit::Show(const QString &AText, int ACursor)
{
    QLineEdit *edit = lineEdit();
    edit->setText(AText);
    edit->setCursorPosition(ACursor);
    typedCaret_ = ACursor;
}

void TDateEdit::StepPartAtCaret()
{
    // dd/MM/yyyy: the day up to its separator, then the month, then the year.
    const int caret = lineEdit()->cursorPosition();
    setCurrentSectionIndex(caret <= 2 ? 0 : caret <= 5 ? 1 : 2);
}

void TDateEdit::focusOutEvent(QFocusEvent *AEvent)
{
    if (TakeText()) {
        QDateEdit::focusOutEvent(AEvent);
        return;
    }
    // No date: the text stays as it is for the dialog to point out, where the
    // base class would put its last date back.
    QCoreApplication::sendEvent(lineEdit(), AEvent);
    QWidget::focusOutEvent(AEvent); // NOLINT(bugprone-parent-virtual-call): skips the base's reset on purpose
}

void TDateEdit::focusInEvent(QFocusEvent *AEvent)
{
    // A text that is no date, left in the box, is still shown when the focus
    // comes back; the base class would show its last date.
    const QString text = lineEdit()->text();
    QDateEdit::focusInEvent(AEvent);
    if (lineEdit()->text() != text)
        Show(text, lineEdit()->cursorPosition());
}

bool TDateEdit::focusNextPrevChild(bool ANext)
{
    return QWidget::focusNextPrevChild(ANext); // NOLINT(bugprone-parent-virtual-call): not from part to part
}

// --- taking the text ---

QDate TDateEdit::DateOfText(const QString &AText)
{
    static const QRegularExpression kDate(
        QStringLiteral(R"(^\s*(\d{1,2})\s*[/.-]\s*(\d{1,2})\s*[/.-]\s*(\d{1,4})\s*[/.-]?\s*$)"));
    static const QRegularExpression kDigitsOnly(QStringLiteral(R"(^\s*(\d{2})(\d{2})(\d{2}|\d{4})\s*$)"));
    static const QRegularExpression kYearFirst(
        QStringLiteral(R"(^\s*(\d{4})\s*[/.-]\s*(\d{1,2})\s*[/.-]\s*(\d{1,2})\s*$)"));
    if (const QRegularExpressionMatch y = kYearFirst.match(AText); y.hasMatch())
        return QDate(y.captured(1).toInt(), y.captured(2).toInt(), y.captured(3).toInt());
    QRegularExpressionMatch m = kDate.match(AText);
    if (!m.hasMatch())
        m = kDigitsOnly.match(AText);
    if (!m.hasMatch())
        return {};
    const int year = m.captured(3).toInt();
    return QDate(m.captured(3).size() <= 2 ? FullYear(year) : year, m.captured(2).toInt(), m.captured(1).toInt());
}

QDate TDateEdit::DateOfText(const QString &AText, const QDate &AHeld)
{
    if (const QDate whole = DateOfText(AText); whole.isValid() || !AHeld.isValid())
        return whole;
    static const QRegularExpression kDayAndMonth(
        QStringLiteral(R"(^\s*(\d{1,2})\s*(?:[/.-]\s*(?:(\d{1,2})\s*[/.-]?\s*)?)?$)"));
    static const QRegularExpression kDayAndMonthDigits(QStringLiteral(R"(^\s*(\d{2})(\d{2})\s*$)"));
    QRegularExpressionMatch m = kDayAndMonth.match(AText);
    if (!m.hasMatch())
        m = kDayAndMonthDigits.match(AText);
    if (!m.hasMatch())
        return {};
    const int month = m.captured(2).isEmpty() ? AHeld.month() : m.captured(2).toInt();
    return QDate(AHeld.year(), month, m.captured(1).toInt());
}

bool TDateEdit::TakeText()
{
    typedCount_ = 0;
    typedCaret_ = -1;
    QLineEdit *edit = lineEdit();
    if (edit->text() == date().toString(displayFormat()))
        return true;
    const QDate typed = DateOfText(edit->text(), date());
    if (!typed.isValid() || typed < minimumDate() || typed > maximumDate())
        return false;
    const int cursor = edit->cursorPosition();
    setDate(typed);
    if (edit->text() != date().toString(displayFormat()))
        edit->setText(date().toString(displayFormat())); // the same date as before, written otherwise
    edit->setCursorPosition(qMin(cursor, int(edit->text().size())));
    return true;
}

bool TDateEdit::TakeTexts(QWidget *AWindow, const std::function<QString(TDateEdit *)> &ALineName)
{
    for (TDateEdit *box : AWindow->findChildren<TDateEdit *>()) {
        if (!box->isVisibleTo(AWindow) || box->TakeText())
            continue;
        const QString line = ALineName ? ALineName(box) : QString();
        const QString where = line.isEmpty() ? QString() : QStringLiteral(" en ") + line;
        MessageDlg(QStringLiteral("«%1» no es una fecha válida%2. Escriba el día, el mes y el año como dd/mm/aaaa.")
                       .arg(box->lineEdit()->text().trimmed(), where),
                   mtError, mbOK);
        box->setFocus(Qt::OtherFocusReason);
        box->lineEdit()->selectAll();
        return false;
    }
    return true;
}

// --- two-digit years ---

int TDateEdit::FullYear(int ATwoDigitYear)
{
    const int century = kFirstTwoDigitYear / 100 * 100;
    const int year = century + ATwoDigitYear;
    return year < kFirstTwoDigitYear ? year + 100 : year;
}

// --- parts of a whole date ---

std::pair<int, int> TDateEdit::PartAt(const QString &AText, int APos)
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
