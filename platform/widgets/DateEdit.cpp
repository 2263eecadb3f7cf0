#include "platform/widgets/DateEdit.h"

#include "platform/widgets/Dialogs.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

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
    if (AEvent->matches(QKeySequence::Paste)) {
        Paste();
        return;
    }
    if (TypeAsItComes(AEvent))
        return;
    const QString typed = AEvent->text();
    const bool plain = !(AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    QLineEdit *edit = lineEdit();
    if (plain && typed.size() == 1 && typed[0].isDigit()) {
        // At the text's start (over the whole text, over the day selected, or
        // from the caret there) a new date begins; a key right after the last
        // one goes on with it.
        if ((edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition()) == 0)
            wholeKeys_ = typed;
        else if (!wholeKeys_.isEmpty() && edit->cursorPosition() == typedCaret_)
            wholeKeys_ += typed;
        else
            wholeKeys_.clear();
        TypeDigit(typed[0]);
        return;
    }
    const bool separator = plain && typed.size() == 1 && QStringLiteral("/-.").contains(typed[0]);
    // Four digits from the text's start and a separator: a year, typed first.
    static const QRegularExpression kYear(QStringLiteral("^\\d{4}$"));
    if (separator && edit->cursorPosition() == typedCaret_ && kYear.match(wholeKeys_).hasMatch()) {
        asItComes_ = true;
        wholeKeys_ += typed;
        Show(wholeKeys_, int(wholeKeys_.size()));
        return;
    }
    wholeKeys_.clear();
    if (separator && typed[0] != QLatin1Char('.')) {
        if (!CompleteYear())
            TypeSeparator();
        return;
    }
    switch (AEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!TakeText()) {
            // No date: the text stays as typed and the key goes on to the
            // dialog, whose accept button says so.
            AEvent->ignore();
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        TakeText(); // a step starts from the date typed
        break;
    default:
        break;
    }
    typedCaret_ = -1;
    QDateEdit::keyPressEvent(AEvent);
}

bool TDateEdit::TypeAsItComes(QKeyEvent *AEvent)
{
    if (!asItComes_)
        return false;
    const QString typed = AEvent->text();
    const bool plain = !(AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && typed.size() == 1 && (typed[0].isDigit() || QStringLiteral("/-.").contains(typed[0]))) {
        wholeKeys_ += typed;
    } else if (AEvent->key() == Qt::Key_Backspace) {
        wholeKeys_.chop(1);
    } else {
        // Any other key works on the text as shown; the text is read whole
        // when typing ends, as any other.
        asItComes_ = false;
        return false;
    }
    Show(wholeKeys_, int(wholeKeys_.size()));
    return true;
}

// A text pasted is a whole date, or no date: it takes the whole box, and is
// read as a text typed when typing ends.
void TDateEdit::Paste()
{
    const QString text = QGuiApplication::clipboard()->text().trimmed();
    if (text.isEmpty())
        return;
    asItComes_ = true;
    wholeKeys_ = text;
    Show(text, int(text.size()));
}

void TDateEdit::focusOutEvent(QFocusEvent *AEvent)
{
    if (TakeText()) {
        QDateEdit::focusOutEvent(AEvent);
        return;
    }
    // No date: the text stays as typed for the dialog to point out, where the
    // base class would put its last date back.
    QCoreApplication::sendEvent(lineEdit(), AEvent);
    QWidget::focusOutEvent(AEvent); // NOLINT(bugprone-parent-virtual-call): skips the base's reset on purpose
}

void TDateEdit::focusInEvent(QFocusEvent *AEvent)
{
    // A text that is no date, left in the box, is still shown as typed when
    // the focus comes back; the base class would show its last date.
    const QString text = lineEdit()->text();
    QDateEdit::focusInEvent(AEvent);
    if (lineEdit()->text() != text) {
        Show(text, lineEdit()->cursorPosition());
        typedCaret_ = -1;
    }
}

bool TDateEdit::focusNextPrevChild(bool ANext)
{
    return QWidget::focusNextPrevChild(ANext); // NOLINT(bugprone-parent-virtual-call): not from part to part
}

// --- taking the text ---

QDate TDateEdit::DateOfText(const QString &AText)
{
    static const QRegularExpression kDate(
        QStringLiteral(R"(^\s*(\d{1,2})\s*[/.-]\s*(\d{1,2})\s*[/.-]\s*(\d{1,4})\s*$)"));
    static const QRegularExpression kYearFirst(
        QStringLiteral(R"(^\s*(\d{4})\s*[/.-]\s*(\d{1,2})\s*[/.-]\s*(\d{1,2})\s*$)"));
    if (const QRegularExpressionMatch y = kYearFirst.match(AText); y.hasMatch())
        return QDate(y.captured(1).toInt(), y.captured(2).toInt(), y.captured(3).toInt());
    const QRegularExpressionMatch m = kDate.match(AText);
    if (!m.hasMatch())
        return {};
    const int year = m.captured(3).toInt();
    return QDate(m.captured(3).size() <= 2 ? FullYear(year) : year, m.captured(2).toInt(), m.captured(1).toInt());
}

bool TDateEdit::TakeText()
{
    if (!asItComes_)
        CompleteYear();
    asItComes_ = false;
    wholeKeys_.clear();
    typedCaret_ = -1;
    typedCount_ = 0;
    QLineEdit *edit = lineEdit();
    if (edit->text() == date().toString(displayFormat()))
        return true;
    const QDate typed = DateOfText(edit->text());
    if (!typed.isValid() || typed < minimumDate() || typed > maximumDate())
        return false;
    const int cursor = edit->cursorPosition();
    setDate(typed);
    if (edit->text() != date().toString(displayFormat())) {
        // The same date as before, typed in another form: shown in full.
        const QSignalBlocker quiet(edit);
        edit->setText(date().toString(displayFormat()));
    }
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
    // Only shown: neither the box nor its validator is told, or they would
    // read a date from a text half typed over the old one (and rewrite it).
    QLineEdit *edit = lineEdit();
    const QSignalBlocker quiet(edit);
    const QValidator *validator = edit->validator();
    edit->setValidator(nullptr);
    edit->setText(AText);
    edit->setValidator(validator);
    edit->setCursorPosition(ACursor);
    typedCaret_ = ACursor;
}
