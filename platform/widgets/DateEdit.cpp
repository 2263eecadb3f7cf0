#include "platform/widgets/DateEdit.h"

#include "platform/widgets/Dialogs.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include <set>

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
    // A modifier pressed on its own (Shift for a capital) types nothing.
    static const std::set<int> kModifiers = {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_AltGr, Qt::Key_Meta};
    if (kModifiers.count(AEvent->key())) {
        QDateEdit::keyPressEvent(AEvent);
        return;
    }
    if (TypeAsItComes(AEvent))
        return;
    const QString typed = AEvent->text();
    const bool plain = !(AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const QChar key = plain && typed.size() == 1 && typed[0].isPrint() ? typed[0] : QChar();
    const bool separator = !key.isNull() && QStringLiteral("/-.").contains(key);
    if (!key.isNull())
        FollowKeys(key);
    if (key.isDigit()) {
        // Past the year no digit is left to type over: the keys show as they come.
        if (!TypeDigit(key) && !wholeKeys_.isEmpty())
            ShowAsItComes(wholeKeys_);
        return;
    }
    // Four digits from the text's start and a separator: a year, typed first.
    static const QRegularExpression kYearFirst(QStringLiteral("^\\d{4}[/.-]$"));
    if (separator && kYearFirst.match(wholeKeys_).hasMatch()) {
        ShowAsItComes(wholeKeys_);
        return;
    }
    if (separator) {
        if (!CompleteYear())
            TypeSeparator();
        return;
    }
    // A key that no part of a date holds, in the keys typed from the text's
    // start: shown as typed, to be read whole (and refused) as typed.
    if (!key.isNull() && !wholeKeys_.isEmpty()) {
        ShowAsItComes(wholeKeys_);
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
        wholeKeys_.clear(); // the text shown is edited: it is read as it then shows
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
    if (plain && typed.size() == 1 && typed[0].isPrint()) {
        wholeKeys_ += typed;
    } else if (AEvent->key() == Qt::Key_Backspace) {
        wholeKeys_.chop(1);
    } else {
        // Return and the steps end the typing: the text is read as it came.
        // Any other key works on the text as shown, which is then read as
        // any other when typing ends.
        static const std::set<int> kEnds = {Qt::Key_Return, Qt::Key_Enter,  Qt::Key_Up,
                                            Qt::Key_Down,   Qt::Key_PageUp, Qt::Key_PageDown};
        if (!kEnds.count(AEvent->key())) {
            asItComes_ = false;
            wholeKeys_.clear();
        }
        return false;
    }
    Show(wholeKeys_, int(wholeKeys_.size()));
    return true;
}

void TDateEdit::ShowAsItComes(const QString &AKeys)
{
    asItComes_ = true;
    typedCount_ = 0;
    Show(AKeys, int(AKeys.size()));
}

void TDateEdit::FollowKeys(QChar AKey)
{
    QLineEdit *edit = lineEdit();
    const int at = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    // A separator there only moves on to the month: no text begins with one.
    if (at == 0 && !QStringLiteral("/-.").contains(AKey))
        wholeKeys_ = AKey;
    else if (!wholeKeys_.isEmpty() && !edit->hasSelectedText() && edit->cursorPosition() == typedCaret_)
        wholeKeys_ += AKey;
    else
        wholeKeys_.clear();
}

// A text pasted is a whole date, or no date: it takes the whole box, and is
// read as a text typed when typing ends.
void TDateEdit::Paste()
{
    const QString text = QGuiApplication::clipboard()->text().trimmed();
    if (text.isEmpty())
        return;
    wholeKeys_ = text;
    ShowAsItComes(text);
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
    // Keys typed from the text's start are read whole, as typed, whatever the
    // digits they were typed over show; unless a date was set since (the
    // calendar), which the text then shows.
    if (!asItComes_ && !wholeKeys_.isEmpty() && lineEdit()->text() == shownText_)
        ShowAsItComes(wholeKeys_);
    const bool whole = asItComes_;
    if (!whole)
        CompleteYear();
    asItComes_ = false;
    wholeKeys_.clear();
    typedCaret_ = -1;
    typedCount_ = 0;
    QLineEdit *edit = lineEdit();
    if (edit->text() == date().toString(displayFormat()))
        return true;
    const QDate typed = whole ? DateOfText(edit->text(), date()) : DateOfText(edit->text());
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

bool TDateEdit::TypeDigit(QChar ADigit)
{
    QLineEdit *edit = lineEdit();
    QString text = edit->text();
    int pos = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    if (pos != typedCaret_)
        typedCount_ = 0;
    while (pos < text.size() && !text[pos].isDigit())
        ++pos;
    if (pos >= text.size())
        return false;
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
    return true;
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
    shownText_ = AText;
}
