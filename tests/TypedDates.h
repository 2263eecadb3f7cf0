#pragma once
// Whole dates typed over the date a box shows, with the user's keys: each one
// passes, digit by digit, through texts that are no date (31/02, 29/02/2049)
// or a date of another year (4849, 5049), and the box must still take exactly
// what was typed.

#include <QDate>
#include <QTest>
#include <QWidget>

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
