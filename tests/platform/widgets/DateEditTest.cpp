#include "platform/widgets/DateEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The box with its line edit at hand, as the user's keys reach it.
class TTypedDateEdit : public TDateEdit {
public:
    using TDateEdit::TDateEdit;
    using TDateEdit::lineEdit;
};

struct TTypedDate {
    const char *Shown;   // the date in the box before typing
    int SelStart, SelLength; // the selection (or the caret when the length is 0)
    const char *Keys;    // what the user types, then Return
    const char *Expected;
};

class DateEditTyping : public ::testing::TestWithParam<TTypedDate> {};

} // namespace

TEST_P(DateEditTyping, TakesWhatWasTyped)
{
    const TTypedDate &c = GetParam();
    TTypedDateEdit box(QDate::fromString(QLatin1String(c.Shown), QStringLiteral("dd/MM/yyyy")));
    box.show();
    box.setFocus();
    QLineEdit *edit = box.lineEdit();
    if (c.SelLength > 0)
        edit->setSelection(c.SelStart, c.SelLength);
    else
        edit->setCursorPosition(c.SelStart);
    QTest::keyClicks(&box, QLatin1String(c.Keys));
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.date().toString(QStringLiteral("dd/MM/yyyy")), QLatin1String(c.Expected)) << c.Keys;
    EXPECT_EQ(box.text(), QLatin1String(c.Expected));
}

INSTANTIATE_TEST_SUITE_P(
    WholeAndParts, DateEditTyping,
    ::testing::Values(
        // A whole date over the whole text, with and without separators, in short form.
        TTypedDate{"14/12/2026", 0, 10, "01/01/2025", "01/01/2025"},
        TTypedDate{"14/12/2026", 0, 10, "01012025", "01/01/2025"},
        TTypedDate{"14/12/2026", 0, 10, "1/1/2025", "01/01/2025"},
        TTypedDate{"14/12/2026", 0, 10, "3/7/1999", "03/07/1999"},
        // Over each part, selected.
        TTypedDate{"14/12/2026", 0, 2, "01", "01/12/2026"},
        TTypedDate{"14/12/2026", 3, 2, "01", "14/01/2026"},
        TTypedDate{"14/12/2026", 6, 4, "2025", "14/12/2025"},
        // Over each part, from the caret.
        TTypedDate{"14/12/2026", 0, 0, "01", "01/12/2026"},
        TTypedDate{"14/12/2026", 3, 0, "07", "14/07/2026"},
        TTypedDate{"14/12/2026", 6, 0, "1998", "14/12/1998"},
        TTypedDate{"14/12/2026", 2, 0, "06", "14/06/2026"},
        // Day and month together, from the day on.
        TTypedDate{"14/12/2026", 0, 5, "2802", "28/02/2026"},
        // Through a text that is no date (day 34) to one that is.
        TTypedDate{"14/12/2026", 0, 2, "31", "31/12/2026"},
        // A day past the end of its month, taken with Return, is the month's last day.
        TTypedDate{"14/02/2026", 0, 2, "31", "28/02/2026"}));

// A year of one or two digits falls in the hundred years from 1950, however
// the date was typed; three or four digits are the year as typed.
INSTANTIATE_TEST_SUITE_P(TwoDigitYears, DateEditTyping,
                         ::testing::Values(TTypedDate{"15/07/2026", 0, 10, "01/02/49", "01/02/2049"},
                                           TTypedDate{"15/07/2026", 0, 10, "01/02/50", "01/02/1950"},
                                           TTypedDate{"15/07/2026", 0, 10, "01/02/99", "01/02/1999"},
                                           TTypedDate{"15/07/2026", 0, 10, "01/02/00", "01/02/2000"},
                                           TTypedDate{"15/07/2026", 0, 10, "1/2/5", "01/02/2005"},
                                           TTypedDate{"15/07/2026", 0, 10, "010249", "01/02/2049"},
                                           // A separator after the year takes it too.
                                           TTypedDate{"15/07/2026", 0, 10, "01/02/49/", "01/02/2049"},
                                           // Over the year alone, selected or from its start.
                                           TTypedDate{"15/07/2026", 6, 4, "49", "15/07/2049"},
                                           TTypedDate{"15/07/2026", 6, 0, "73", "15/07/1973"},
                                           // Four digits stay as typed.
                                           TTypedDate{"15/07/2026", 0, 10, "01/02/2049", "01/02/2049"},
                                           TTypedDate{"15/07/2026", 6, 4, "1949", "15/07/1949"}));

// Leaving the box takes a two-digit year as Return does.
TEST(DateEditTwoDigitYear, TakenWhenTheBoxIsLeft)
{
    QWidget window;
    auto *box = new TTypedDateEdit(QDate(2026, 7, 15), &window);
    auto *next = new TTypedDateEdit(QDate(2026, 7, 15), &window);
    next->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, QStringLiteral("01/02/49"));
    next->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(box->date(), QDate(2049, 2, 1));
    EXPECT_EQ(box->text(), QStringLiteral("01/02/2049"));
}

// A read-only box keeps its date whatever is typed into it.
TEST(DateEditReadOnly, TypingChangesNothing)
{
    for (const char *keys : {"01/01/2025", "01012025", "3-7", "/"}) {
        TTypedDateEdit box(QDate(2026, 12, 14));
        box.setReadOnly(true);
        box.show();
        box.setFocus();
        box.lineEdit()->setSelection(0, 10);
        QTest::keyClicks(&box, QLatin1String(keys));
        QTest::keyClick(&box, Qt::Key_Return);
        EXPECT_EQ(box.date(), QDate(2026, 12, 14)) << keys;
        EXPECT_EQ(box.text(), QStringLiteral("14/12/2026")) << keys;
    }
}
