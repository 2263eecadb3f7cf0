#include "platform/widgets/DateEdit.h"

#include "platform/widgets/Dialogs.h"

#include "TypedDates.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The box with its line edit at hand, as the user's keys reach it.
class TTypedDateEdit : public TDateEdit {
public:
    using TDateEdit::TDateEdit;
    using TDateEdit::lineEdit;
};

// A window, shown and active, with the box typed into, holding AHeld, and a
// second box below it to leave it for.
struct TTwoBoxes {
    explicit TTwoBoxes(const QDate &AHeld)
        : box(new TTypedDateEdit(AHeld, &window)), next(new TTypedDateEdit(QDate(2026, 7, 15), &window))
    {
        next->move(0, 40);
        window.show();
        QApplication::setActiveWindow(&window);
        box->setFocus();
    }
    QWidget window;
    TTypedDateEdit *box;
    TTypedDateEdit *next;
};

struct TPartTyped {
    const char *Shown;   // the date in the box before typing
    int SelStart, SelLength; // the selection (or the caret when the length is 0)
    const char *Keys;    // what the user types, then Return
    const char *Expected;
};

class DateEditTyping : public ::testing::TestWithParam<TPartTyped> {};

} // namespace

TEST_P(DateEditTyping, TakesWhatWasTyped)
{
    const TPartTyped &c = GetParam();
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
        TPartTyped{"14/12/2026", 0, 10, "01/01/2025", "01/01/2025"},
        TPartTyped{"14/12/2026", 0, 10, "01012025", "01/01/2025"},
        TPartTyped{"14/12/2026", 0, 10, "1/1/2025", "01/01/2025"},
        TPartTyped{"14/12/2026", 0, 10, "3/7/1999", "03/07/1999"},
        // Over each part, selected.
        TPartTyped{"14/12/2026", 0, 2, "01", "01/12/2026"},
        TPartTyped{"14/12/2026", 3, 2, "01", "14/01/2026"},
        TPartTyped{"14/12/2026", 6, 4, "2025", "14/12/2025"},
        // Over each part, from the caret.
        TPartTyped{"14/12/2026", 0, 0, "01", "01/12/2026"},
        TPartTyped{"14/12/2026", 3, 0, "07", "14/07/2026"},
        TPartTyped{"14/12/2026", 6, 0, "1998", "14/12/1998"},
        TPartTyped{"14/12/2026", 2, 0, "06", "14/06/2026"},
        // Day and month together, from the day on.
        TPartTyped{"14/12/2026", 0, 5, "2802", "28/02/2026"},
        // Through a text that is no date (day 34) to one that is.
        TPartTyped{"14/12/2026", 0, 2, "31", "31/12/2026"}));

// A year of one or two digits falls in the hundred years from 1950, however
// the date was typed; three or four digits are the year as typed.
INSTANTIATE_TEST_SUITE_P(TwoDigitYears, DateEditTyping,
                         ::testing::Values(TPartTyped{"15/07/2026", 0, 10, "01/02/49", "01/02/2049"},
                                           TPartTyped{"15/07/2026", 0, 10, "01/02/50", "01/02/1950"},
                                           TPartTyped{"15/07/2026", 0, 10, "01/02/99", "01/02/1999"},
                                           TPartTyped{"15/07/2026", 0, 10, "01/02/00", "01/02/2000"},
                                           TPartTyped{"15/07/2026", 0, 10, "1/2/5", "01/02/2005"},
                                           TPartTyped{"15/07/2026", 0, 10, "010249", "01/02/2049"},
                                           // A separator after the year takes it too.
                                           TPartTyped{"15/07/2026", 0, 10, "01/02/49/", "01/02/2049"},
                                           // Over the year alone, selected or from its start.
                                           TPartTyped{"15/07/2026", 6, 4, "49", "15/07/2049"},
                                           TPartTyped{"15/07/2026", 6, 0, "73", "15/07/1973"},
                                           // Four digits stay as typed.
                                           TPartTyped{"15/07/2026", 0, 10, "01/02/2049", "01/02/2049"},
                                           TPartTyped{"15/07/2026", 6, 4, "1949", "15/07/1949"}));

// A year of four digits typed first from the text's start (over the whole
// text, over the day selected as Tab leaves it, from the caret there), with
// "-", "/" or ".": the date as typed, year, month and day, however its first
// digits fell on the day and the month.
INSTANTIATE_TEST_SUITE_P(YearFirst, DateEditTyping,
                         ::testing::Values(TPartTyped{"15/07/2026", 0, 10, "2025-03-14", "14/03/2025"},
                                           TPartTyped{"15/07/2026", 0, 2, "2012-05-06", "06/05/2012"},
                                           TPartTyped{"15/07/2026", 0, 0, "2010-01-15", "15/01/2010"},
                                           TPartTyped{"15/07/2026", 0, 10, "2012-05-06", "06/05/2012"},
                                           TPartTyped{"15/07/2026", 0, 10, "2010-01-15", "15/01/2010"},
                                           TPartTyped{"15/07/2026", 0, 10, "2025/3/4", "04/03/2025"},
                                           TPartTyped{"15/07/2026", 0, 10, "2025.03.14", "14/03/2025"},
                                           // Day first with dots, as before.
                                           TPartTyped{"15/07/2026", 0, 10, "14.03.2025", "14/03/2025"}));

// Leaving the box takes a two-digit year as Return does.
TEST(DateEditTwoDigitYear, TakenWhenTheBoxIsLeft)
{
    TTwoBoxes boxes(QDate(2026, 7, 15));
    TTypedDateEdit *box = boxes.box;
    TTypedDateEdit *next = boxes.next;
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

namespace {

// How typing ends: Return, Tab to the next box, or the focus taken elsewhere.
enum TTypingEnd { teReturn, teTab, teFocusOut };

class DateEditWholeText : public ::testing::TestWithParam<TTypingEnd> {};

// Records the messages instead of showing them.
class TRecordedMessages : public TDialogService {
public:
    TRecordedMessages() { SetDialogService(this); }
    ~TRecordedMessages() override { SetDialogService(nullptr); }
    TRecordedMessages(const TRecordedMessages &) = delete;
    TRecordedMessages &operator=(const TRecordedMessages &) = delete;
    int MessageDlg(const QString &AText, TMsgDlgType, TMsgDlgButtons) override
    {
        texts << AText;
        return mrOk;
    }
    QStringList texts;
};

} // namespace

// A whole date typed over another keeps its day and year, however the digits
// typed over the old ones pass through texts that are no date: the box takes
// the date once, from the whole text, when typing ends.
TEST_P(DateEditWholeText, TakesTheDateTypedOnceTypingEnds)
{
    for (const TTypedDate &c : kTypedDates) {
        TTwoBoxes boxes(DateOfShown(c.shown));
        TTypedDateEdit *box = boxes.box;
        TTypedDateEdit *next = boxes.next;
        std::vector<QDate> changes;
        QObject::connect(box, &QDateEdit::dateChanged, [&changes](QDate d) { changes.push_back(d); });
        TypeOverWholeDate(box, c.typed);
        EXPECT_EQ(box->date(), DateOfShown(c.shown)) << "nothing taken while typing: " << c.typed;
        switch (GetParam()) {
        case teReturn:
            QTest::keyClick(box, Qt::Key_Return);
            break;
        case teTab:
            QTest::keyClick(box, Qt::Key_Tab);
            break;
        case teFocusOut:
            next->setFocus(Qt::MouseFocusReason);
            break;
        }
        EXPECT_EQ(box->date(), c.expected) << c.shown << " <- " << c.typed;
        EXPECT_EQ(box->text(), c.expected.toString(QStringLiteral("dd/MM/yyyy"))) << c.typed;
        // Return tells the date once more; no other date is ever told.
        EXPECT_FALSE(changes.empty()) << c.typed;
        for (QDate d : changes)
            EXPECT_EQ(d, c.expected) << "told only the date typed: " << c.typed;
        if (GetParam() == teTab) {
            EXPECT_TRUE(next->hasFocus()) << "Tab leaves the box";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachEnd, DateEditWholeText, ::testing::Values(teReturn, teTab, teFocusOut));

// A text that is no date is kept as typed, the box keeps its last date, and
// the window's check says so in Spanish and puts the focus back on the box.
TEST(DateEditNoDate, KeptAsTypedAndReported)
{
    TRecordedMessages messages;
    for (const char *typed : {"31/02/2026", "29/02/2025", "31/04/2025", "00/05/2025", "15/13/2025"}) {
        TTwoBoxes boxes(QDate(2026, 2, 14));
        TTypedDateEdit *box = boxes.box;
        TTypedDateEdit *next = boxes.next;
        TypeOverWholeDate(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        next->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(box->date(), QDate(2026, 2, 14)) << typed;
        EXPECT_EQ(box->text(), QLatin1String(typed)) << "kept as typed";
        messages.texts.clear();
        EXPECT_FALSE(TDateEdit::TakeTexts(&boxes.window)) << typed;
        EXPECT_EQ(messages.texts,
                  QStringList{QStringLiteral("«%1» no es una fecha válida. Escriba el día, el mes y el año como "
                                             "dd/mm/aaaa.")
                                  .arg(QLatin1String(typed))});
        EXPECT_TRUE(box->hasFocus());
        EXPECT_EQ(box->lineEdit()->selectedText(), QLatin1String(typed));
        // Typed again as a date, it is taken.
        QTest::keyClicks(box, QStringLiteral("28/02/2026"));
        EXPECT_TRUE(TDateEdit::TakeTexts(&boxes.window));
        EXPECT_EQ(box->date(), QDate(2026, 2, 28));
    }
}

// A date pasted (Ctrl+V) takes the whole box, whatever part was selected,
// and is read whole when typing ends; a text pasted that is no date is kept
// as pasted and said, naming the box's line when the window names it.
TEST(DateEditPaste, APastedDateTakesTheWholeBox)
{
    TRecordedMessages messages;
    const std::pair<int, int> selections[] = {{0, 2}, {3, 2}, {0, 10}, {4, 0}};
    for (const char *pasted : {"14/03/2025", "2025-03-14", " 14/03/2025\n"})
        for (const auto &[start, length] : selections) {
            TTypedDateEdit box(QDate(2026, 7, 15));
            box.show();
            box.setFocus();
            box.lineEdit()->setSelection(start, length);
            QApplication::clipboard()->setText(QLatin1String(pasted));
            QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(box.date(), QDate(2026, 7, 15)) << "nothing taken while typing";
            QTest::keyClick(&box, Qt::Key_Return);
            EXPECT_EQ(box.date(), QDate(2025, 3, 14)) << pasted << " over " << start;
            EXPECT_EQ(box.text(), QStringLiteral("14/03/2025"));
        }
    QWidget window;
    auto *box = new TTypedDateEdit(QDate(2026, 7, 15), &window);
    window.show();
    box->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("hola"));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(TDateEdit::TakeTexts(&window, [](TDateEdit *) { return QStringLiteral("DESDE"); }));
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("«hola» no es una fecha válida en DESDE. Escriba el día, el "
                                                         "mes y el año como dd/mm/aaaa.")});
    EXPECT_EQ(box->date(), QDate(2026, 7, 15));
}

// The whole text read as a date: any separators, one- or two-digit parts.
TEST(DateEditNoDate, DateOfText)
{
    const std::pair<const char *, QDate> cases[] = {
        {"31/01/2025", QDate(2025, 1, 31)}, {" 1-2-49 ", QDate(2049, 2, 1)}, {"1.2.50", QDate(1950, 2, 1)},
        {"29/02/2048", QDate(2048, 2, 29)}, {"31/02/2026", QDate()},         {"/02/2026", QDate()},
        {"31/01/2025x", QDate()},           {"", QDate()},
        // Year first: four digits, month and day.
        {"2025-03-14", QDate(2025, 3, 14)}, {" 2025/3/4 ", QDate(2025, 3, 4)}, {"2025-13-45", QDate()},
        {"202-03-14", QDate()}};
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(TDateEdit::DateOfText(QLatin1String(text)), expected) << text;
}

namespace {

// How a text reaches the box: typed key by key over the whole text, typed
// over the day that Tab selects, or pasted (Ctrl+V) over that day.
enum TTextEntry { teTypedOverAll, teTypedOverDay, tePasted };

} // namespace

// A text typed from the box's start is taken or refused exactly as the same
// text pasted: the same date, or no date, the text kept as typed for the
// refusal to quote and the box keeping its date. A day alone, or a day and a
// month, keep the month and the year the box holds (15/07/2026).
TEST(DateEditTypedAsPasted, TheSameDateOrTheSameRefusal)
{
    const std::pair<const char *, QDate> cases[] = {
        {"6.5.12", QDate(2012, 5, 6)},
        {"6-5-2012", QDate(2012, 5, 6)},
        {"14.03.2025", QDate(2025, 3, 14)},
        {"1/2/49", QDate(2049, 2, 1)},
        {"1/2/2025/", QDate(2025, 2, 1)},
        {"01012025", QDate(2025, 1, 1)},
        {"010249", QDate(2049, 2, 1)},
        {"2025-03-14", QDate(2025, 3, 14)},
        {"2025/3/4", QDate(2025, 3, 4)},
        {"3", QDate(2026, 7, 3)},
        {"1/5", QDate(2026, 5, 1)},
        {"2802", QDate(2026, 2, 28)},
        {"06/05/2012 10:30", QDate()},
        {"2012-05-06 10:30", QDate()},
        {"31/02/2025", QDate()},
        {"31.4", QDate()},
        {"Hoy", QDate()},
        {"0601201", QDate()},
        {"6.5.2012/7", QDate()},
        {"151", QDate()},
    };
    const QDate held(2026, 7, 15);
    for (const auto &[text, expected] : cases)
        for (TTextEntry entry : {teTypedOverAll, teTypedOverDay, tePasted}) {
            SCOPED_TRACE(std::string(text) + (entry == tePasted ? " pasted" : " typed"));
            TTypedDateEdit box(held);
            box.show();
            box.setFocus();
            box.lineEdit()->setSelection(0, entry == teTypedOverAll ? 10 : 2);
            if (entry == tePasted) {
                QApplication::clipboard()->setText(QLatin1String(text));
                QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(&box, QLatin1String(text));
            }
            QTest::keyClick(&box, Qt::Key_Return);
            EXPECT_EQ(box.date(), expected.isValid() ? expected : held);
            EXPECT_EQ(box.text(),
                      expected.isValid() ? expected.toString(QStringLiteral("dd/MM/yyyy")) : QLatin1String(text));
        }
}

// However a text came into the box, typed or pasted, Backspace, Delete,
// Home, End, the arrows and a selection edit it alike, and the date the box
// gives when editing ends is the date it shows, or a refusal that quotes it;
// no other date is told meanwhile.
TEST(DateEditEdited, GivesTheDateItShows)
{
    TRecordedMessages messages;
    const QDate held = kCorrectedFrom;
    for (const TCorrectedDate &c : kCorrectedDates)
        for (TTextEntry entry : {teTypedOverAll, teTypedOverDay, tePasted}) {
            SCOPED_TRACE(std::string(c.entered) + (entry == tePasted ? " pasted, " : " typed, ") + c.keys);
            QWidget window;
            auto *box = new TTypedDateEdit(held, &window);
            window.show();
            QApplication::setActiveWindow(&window);
            box->setFocus();
            std::vector<QDate> told;
            QObject::connect(box, &QDateEdit::dateChanged, [&told](QDate d) { told.push_back(d); });
            box->lineEdit()->setSelection(0, entry == teTypedOverAll ? 10 : 2);
            if (entry == tePasted) {
                QApplication::clipboard()->setText(QLatin1String(c.entered));
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(box, QLatin1String(c.entered));
            }
            PressKeys(box, QLatin1String(c.keys));
            EXPECT_EQ(box->text(), QLatin1String(c.shown));
            EXPECT_TRUE(told.empty()) << "no date told while editing";
            messages.texts.clear();
            EXPECT_EQ(TDateEdit::TakeTexts(&window), c.given.isValid());
            if (c.given.isValid()) {
                EXPECT_EQ(box->date(), c.given);
                EXPECT_EQ(box->text(), c.given.toString(QStringLiteral("dd/MM/yyyy")));
                EXPECT_EQ(told, std::vector<QDate>{c.given});
                continue;
            }
            EXPECT_EQ(box->date(), held);
            EXPECT_EQ(box->text(), QLatin1String(c.shown)) << "kept as shown";
            EXPECT_EQ(messages.texts, QStringList{QStringLiteral("«%1» no es una fecha válida. Escriba el día, el mes "
                                                                 "y el año como dd/mm/aaaa.")
                                                      .arg(QLatin1String(c.shown))});
        }
}

// The keys that end editing take the same date: Return, and leaving the box.
TEST(DateEditEdited, ReturnAndLeavingTakeTheDateShown)
{
    for (bool byReturn : {true, false}) {
        TTwoBoxes boxes(QDate(2026, 12, 17));
        TTypedDateEdit *box = boxes.box;
        TTypedDateEdit *next = boxes.next;
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, QStringLiteral("1/5/2024"));
        PressKeys(box, QStringLiteral("{HOME}{DEL}3"));
        if (byReturn)
            QTest::keyClick(box, Qt::Key_Return);
        else
            next->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(box->date(), QDate(2024, 5, 3)) << byReturn;
        EXPECT_EQ(box->text(), QStringLiteral("03/05/2024"));
    }
}
