#pragma once
// Whole dates typed over the date a box shows, with the user's keys: each one
// passes, digit by digit, through texts that are no date (31/02, 29/02/2049)
// or a date of another year (4849, 5049), and the box must still take exactly
// what was typed.

#include <QDate>
#include <QString>
#include <QTest>
#include <QWidget>

#include <map>
#include <utility>

struct TTypedDate {
    const char *shown; // the date in the box before typing, dd/MM/yyyy
    const char *typed; // what the user types over the whole text
    QDate expected;
};

inline const TTypedDate kTypedDates[] = {
    {"15/12/2026", "31/01/2025", QDate(2025, 1, 31)}, {"30/11/2026", "31/12/2026", QDate(2026, 12, 31)},
    {"30/04/2025", "31/05/2025", QDate(2025, 5, 31)}, {"01/02/2049", "29/02/48", QDate(2048, 2, 29)},
    {"01/02/2049", "31/03/50", QDate(1950, 3, 31)},   {"15/12/2026", "31/03/50", QDate(1950, 3, 31)},
};

inline QDate DateOfShown(const char *shown)
{
    return QDate::fromString(QLatin1String(shown), QStringLiteral("dd/MM/yyyy"));
}

// Ctrl+A in the box, then the keys of the date typed; the box keeps the focus.
inline void TypeOverWholeDate(QWidget *box, const char *typed)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QLatin1String(typed));
}

// A text entered into a date box that holds kCorrectedFrom (typed over the
// whole text, typed over the day that Tab selects, or pasted), then edited
// with the keys people correct a date with: what the box shows when editing
// ends, and the date it then gives (none: it refuses, quoting what it shows,
// and keeps its date).
struct TCorrectedDate {
    const char *entered;
    const char *keys; // pressed after it (PressKeys)
    const char *shown;
    QDate given;
};

inline const QDate kCorrectedFrom(2026, 12, 17);

inline const TCorrectedDate kCorrectedDates[] = {
    // Entered whole.
    {"15/03/2024", "", "15/03/2024", QDate(2024, 3, 15)},
    {"1/5/2024", "", "1/5/2024", QDate(2024, 5, 1)},
    {"3", "", "3", QDate(2026, 12, 3)},
    // Corrected at the start.
    {"1/5/2024", "{HOME}{DEL}3", "3/5/2024", QDate(2024, 5, 3)},
    {"15/03/2024", "{HOME}{DEL}3", "35/03/2024", QDate()},
    {"15/03/2024", "{HOME}{DEL}{DEL}3", "3/03/2024", QDate(2024, 3, 3)},
    {"01012025", "{HOME}{DEL}{DEL}15", "15012025", QDate(2025, 1, 15)},
    {"15/03/2024", "{HOME}3", "3", QDate(2026, 12, 3)},
    // Corrected at the end.
    {"15/03/2024", "{BS}5", "15/03/2025", QDate(2025, 3, 15)},
    {"15/03/2024", "{BS}{BS}{BS}{BS}2025", "15/03/2025", QDate(2025, 3, 15)},
    {"15/03/24", "{BS}5", "15/03/25", QDate(2025, 3, 15)},
    {"15", "{BS}{BS}20/03/2024", "20/03/2024", QDate(2024, 3, 20)},
    {"15/03/2024", "{END}{LEFT}{DEL}5", "15/03/2025", QDate(2025, 3, 15)},
    {"15/03/2024", "{END} 10:30", "15/03/2024 10:30", QDate()},
    // Corrected in the middle: a whole date's digits are overwritten, a
    // part selected too; a year begins anew.
    {"15/03/2024", "{HOME}{RIGHT}{RIGHT}{RIGHT}07", "15/07/2024", QDate(2024, 7, 15)},
    {"15/03/2024", "{HOME}{RIGHT}{RIGHT}{RIGHT}{S-RIGHT}{S-RIGHT}7/", "15/07/2024", QDate(2024, 7, 15)},
    {"15/03/2024", "{END}{S-LEFT}{S-LEFT}{S-LEFT}{S-LEFT}1999", "15/03/1999", QDate(1999, 3, 15)},
    {"15/03/2024", "{END}{S-LEFT}{S-LEFT}{S-LEFT}{S-LEFT}99", "15/03/99", QDate(1999, 3, 15)},
    {"31/12/2024", "{HOME}{RIGHT}{RIGHT}{RIGHT}{DEL}{DEL}2", "31/2/2024", QDate()},
    // Selected from the start, or all of it: a new text.
    {"15/03/2024", "{S-HOME}2/1/2025", "2/1/2025", QDate(2025, 1, 2)},
    {"15/03/2024", "{C-A}{DEL}1/4/2025", "1/4/2025", QDate(2025, 4, 1)},
};

// Presses the keys of a script in the widget as a user presses them: each
// character typed, and between braces a key that edits: {BS} Backspace, {DEL}
// Delete, {HOME}, {END}, {LEFT}, {RIGHT}; with Shift held {S-HOME}, {S-END},
// {S-LEFT}, {S-RIGHT}; {C-A} selects everything (Ctrl+A).
inline void PressKeys(QWidget *widget, const QString &script)
{
    static const std::map<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> kKeys = {
        {QStringLiteral("BS"), {Qt::Key_Backspace, Qt::NoModifier}},
        {QStringLiteral("DEL"), {Qt::Key_Delete, Qt::NoModifier}},
        {QStringLiteral("HOME"), {Qt::Key_Home, Qt::NoModifier}},
        {QStringLiteral("END"), {Qt::Key_End, Qt::NoModifier}},
        {QStringLiteral("LEFT"), {Qt::Key_Left, Qt::NoModifier}},
        {QStringLiteral("RIGHT"), {Qt::Key_Right, Qt::NoModifier}},
        {QStringLiteral("S-HOME"), {Qt::Key_Home, Qt::ShiftModifier}},
        {QStringLiteral("S-END"), {Qt::Key_End, Qt::ShiftModifier}},
        {QStringLiteral("S-LEFT"), {Qt::Key_Left, Qt::ShiftModifier}},
        {QStringLiteral("S-RIGHT"), {Qt::Key_Right, Qt::ShiftModifier}},
        {QStringLiteral("C-A"), {Qt::Key_A, Qt::ControlModifier}},
    };
    for (qsizetype i = 0; i < script.size(); ++i) {
        const qsizetype close = script[i] == QLatin1Char('{') ? script.indexOf(QLatin1Char('}'), i) : -1;
        if (close < 0) {
            QTest::keyClick(widget, script[i].toLatin1());
            continue;
        }
        const auto &[key, modifiers] = kKeys.at(script.mid(i + 1, close - i - 1));
        QTest::keyClick(widget, key, modifiers);
        i = close;
    }
}

// In the frame of a date range (a range editor's): checks both bounds and types
// them over what they show, ending the low one with Tab and the high one with
// Return, the dialog's OK.
template <class TFrame>
void TypeDateBounds(TFrame *frame, const char *low, const char *high)
{
    frame->edDateRangeLow->Check->click();
    TypeOverWholeDate(frame->edDateRangeLow->Edit, low);
    QTest::keyClick(frame->edDateRangeLow->Edit, Qt::Key_Tab);
    frame->edDateRangeHigh->Check->click();
    TypeOverWholeDate(frame->edDateRangeHigh->Edit, high);
    QTest::keyClick(frame->edDateRangeHigh->Edit, Qt::Key_Return);
}
