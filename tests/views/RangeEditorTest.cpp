// The range frame and the ranges editor: which controls show for each condition, the
// bounds a text gives, open date bounds, and deleting a range through its row.

#include "DialogTestSupport.h"
#include "SliceGridFixture.h"
#include "TypedDates.h"

#include "views/tvxDialogControls.h"
#include "views/tvxRangeEditorFrame.h"
#include "views/tvxDialogTexts.h"
#include "views/tvxRangesEditor.h"
#include "views/tvxSliceItemsZone.h"

#include "engine/tvxRange.h"
#include "engine/tvxFilters.h"
#include "slice/tvxSlice.h"
#include "platform/rtl/Clock.h"
#include "platform/widgets/DateEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

struct RangeFrameTest : ::testing::Test {
    TtvxRanges ranges;
    TtvxRange *range = ranges.Add();
    TtvxRangeEditorFrame frame;

    void SetUp() override { frame.Localize(); }
    // What shows, as a word per visible control.
    QStringList shown() const
    {
        QStringList list;
        const std::pair<QWidget *, const char *> controls[] = {
            {frame.cbCondition, "condition"}, {frame.edRangeLow, "low"},        {frame.lblAnd, "and"},
            {frame.edRangeHigh, "high"},      {frame.edDateRangeLow, "dateLow"}, {frame.edDateRangeHigh, "dateHigh"}};
        for (const auto &[w, name] : controls)
            if (w->isVisibleTo(&frame))
                list << QLatin1String(name);
        return list;
    }
};

TEST_F(RangeFrameTest, EachConditionShowsItsControls)
{
    struct Case {
        TtvxRangeCompareObject Object;
        int Condition;
        QStringList Shown;
    };
    const Case cases[] = {
        {rcoNull, 0, {}},
        {rcoNotNull, 0, {}},
        {rcoValue, rvcBetween, {"condition", "low", "and", "high"}},
        {rcoValue, rvcGreater, {"condition", "low"}},
        {rcoText, rtcStartsWith, {"condition", "low"}},
        {rcoDate, rvcBeyond, {"condition", "and", "dateLow", "dateHigh"}},
        {rcoDate, rvcLess, {"condition", "dateLow"}},
    };
    frame.SetRange(range);
    for (const Case &c : cases) {
        frame.cbCompareObject->setCurrentIndex(c.Object);
        frame.cbCondition->setCurrentIndex(c.Condition);
        EXPECT_EQ(range->CompareObject(), c.Object);
        EXPECT_EQ(shown(), c.Shown) << int(c.Object) << "/" << c.Condition;
    }
    EXPECT_EQ(frame.cbCompareObject->itemText(3), QStringLiteral("Empty"));
}

TEST_F(RangeFrameTest, ALowBoundThatIsNoNumberIsOpenAndKeepsTheText)
{
    frame.SetRange(range);
    frame.cbCompareObject->setCurrentIndex(rcoValue);
    frame.edRangeLow->setText(QStringLiteral("12.5"));
    EXPECT_EQ(range->LowRange(), 12.5);
    frame.edRangeLow->setText(QStringLiteral("mucho"));
    EXPECT_TRUE(std::isinf(range->LowRange()) && range->LowRange() < 0);
    EXPECT_EQ(range->Text(), QStringLiteral("mucho"));
    frame.edRangeHigh->setText(QStringLiteral("x"));
    EXPECT_TRUE(std::isinf(range->HighRange()) && range->HighRange() > 0);
}

TEST_F(RangeFrameTest, AnOpenDateBoundShowsTodayAtMidnightUncheckedUntilChecked)
{
    SetFixedNow(45000.25);
    range->SetCompareObject(rcoDate);
    range->SetValueCondition(rvcBetween);
    range->SetLowRange(44000);
    range->SetHighRange(INFINITY);
    frame.SetRange(range);
    EXPECT_TRUE(frame.edDateRangeLow->Checked());
    EXPECT_EQ(frame.edDateRangeLow->DateTime(), 44000);
    EXPECT_FALSE(frame.edDateRangeHigh->Checked());
    // A bound is a whole day: checked, it is today at 00:00, not the time of day now.
    EXPECT_EQ(frame.edDateRangeHigh->DateTime(), 45000);
    frame.edDateRangeHigh->Check->click();
    EXPECT_EQ(range->HighRange(), 45000);
    SetFixedNow(std::nullopt);
}

// A date bound typed with a two-digit year falls in the hundred years from
// 1950, as in every date box; the time of day of the bound stays.
TEST_F(RangeFrameTest, ATwoDigitYearTypedInADateBoundFallsFrom1950)
{
    const QDate dayZero(1899, 12, 30);
    const std::pair<const char *, QDate> cases[] = {{"01/02/49", QDate(2049, 2, 1)}, {"01/02/50", QDate(1950, 2, 1)}};
    for (const auto &[typed, expected] : cases) {
        range->SetCompareObject(rcoDate);
        range->SetValueCondition(rvcGreater);
        range->SetLowRange(46000.5);
        frame.SetRange(range);
        TDateEdit *box = frame.edDateRangeLow->Edit;
        box->show();
        box->setFocus();
        box->findChild<QLineEdit *>()->selectAll();
        QTest::keyClicks(box, QLatin1String(typed));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(range->LowRange(), double(dayZero.daysTo(expected)) + 0.5) << typed;
    }
}

TEST(RangesEditorTest, DeleteOnTheSecondRowRemovesTheThirdRangeAndShrinks)
{
    TtvxRanges ranges;
    for (int i = 0; i < 3; ++i)
        ranges.Add()->SetLowRange(i);
    TtvxRangesEditor editor;
    editor.SetRanges(&ranges);
    ASSERT_EQ(editor.FrameCount(), 3);
    const int height = editor.height();
    editor.Operator(1)->FDelete->click();
    EXPECT_EQ(ranges.Count(), 3) << "deferred";
    QCoreApplication::processEvents();
    ASSERT_EQ(ranges.Count(), 2);
    EXPECT_EQ(ranges.Items(1)->LowRange(), 1);
    EXPECT_EQ(editor.FrameCount(), 2);
    EXPECT_EQ(height - editor.height(), 36 + editor.Operator(0)->Height());

    editor.Operator(0)->FRadioOr->click();
    EXPECT_EQ(ranges.GetOperator(0), rboOr);
    editor.AddBtn->click();
    EXPECT_EQ(editor.FrameCount(), 3);
}

TEST(RangesEditorTest, EditAnswersOk)
{
    TtvxRanges ranges;
    ranges.Add();
    ScopedModalHook hook([](QDialog *ADialog) {
        EXPECT_EQ(ADialog->windowTitle(), QStringLiteral("Range editor"));
        return int(mrOk);
    });
    EXPECT_TRUE(TtvxRangesEditor::Edit(&ranges));
}

double daysOf(QDate ADate)
{
    return double(QDate(1899, 12, 30).daysTo(ADate));
}

// Each whole date typed over a date bound is the bound, however the digits
// typed over the old ones pass through texts that are no date; typing ends
// with Tab, then Return (the dialog's OK) or OK itself. The time of day the
// high bound had is kept.
TEST(RangesEditorTest, ADateTypedOverABoundKeepsItsDay)
{
    for (bool byReturn : {true, false})
        for (const TTypedDate &c : kTypedDates) {
            TtvxRanges ranges;
            TtvxRange *range = ranges.Add();
            range->SetCompareObject(rcoDate);
            range->SetValueCondition(rvcBetween);
            range->SetLowRange(daysOf(DateOfShown(c.shown)));
            range->SetHighRange(daysOf(DateOfShown(c.shown)) + 0.75);
            ScopedModalHook hook(AnswerAs<TtvxRangesEditor>([&](TtvxRangesEditor *AEditor) {
                AEditor->show();
                QApplication::setActiveWindow(AEditor);
                TtvxRangeEditorFrame *frame = AEditor->Frame(0);
                TypeOverWholeDate(frame->edDateRangeLow->Edit, c.typed);
                QTest::keyClick(frame->edDateRangeLow->Edit, Qt::Key_Tab);
                TypeOverWholeDate(frame->edDateRangeHigh->Edit, c.typed);
                if (byReturn)
                    QTest::keyClick(frame->edDateRangeHigh->Edit, Qt::Key_Return);
                else
                    AEditor->OkBtn->click();
                return AEditor->result();
            }));
            EXPECT_TRUE(TtvxRangesEditor::Edit(&ranges)) << c.typed;
            EXPECT_EQ(range->LowRange(), daysOf(c.expected)) << c.shown << " <- " << c.typed;
            EXPECT_EQ(range->HighRange(), daysOf(c.expected) + 0.75) << c.shown << " <- " << c.typed;
        }
}

// A bound that is no date is said, and the editor stays open with the bound
// as it was until it is typed as a date.
TEST(RangesEditorTest, ABoundThatIsNoDateIsSaidAndTheEditorStays)
{
    AnsweringDialogs dialogs;
    TtvxRanges ranges;
    TtvxRange *range = ranges.Add();
    range->SetCompareObject(rcoDate);
    range->SetValueCondition(rvcGreater);
    range->SetLowRange(daysOf(QDate(2026, 12, 15)));
    ScopedModalHook hook(AnswerAs<TtvxRangesEditor>([&](TtvxRangesEditor *AEditor) {
        AEditor->show();
        QApplication::setActiveWindow(AEditor);
        TDateEdit *low = AEditor->Frame(0)->edDateRangeLow->Edit;
        TypeOverWholeDate(low, "31/02/2025");
        AEditor->OkBtn->click();
        EXPECT_TRUE(AEditor->isVisible()) << "the editor stays open";
        EXPECT_EQ(range->LowRange(), daysOf(QDate(2026, 12, 15)));
        EXPECT_TRUE(low->hasFocus());
        TypeOverWholeDate(low, "28/02/2025");
        QTest::keyClick(low, Qt::Key_Return);
        return AEditor->result();
    }));
    EXPECT_TRUE(TtvxRangesEditor::Edit(&ranges));
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("«31/02/2025» no es una fecha válida. Escriba el día, el mes y el año como "
                                         "dd/mm/aaaa.")});
    EXPECT_EQ(range->LowRange(), daysOf(QDate(2025, 2, 28)));
}

// "Custom filter..." on a date field whose every value is the 1st of a month:
// the bounds checked and typed are whole days, so "between 01/02/2025 and
// 15/02/2025" keeps the records of 1 February, whatever the time of day now.
TEST(RangesEditorTest, DateBoundsOfTheCustomFilterAreWholeDays)
{
    SetFixedNow(daysOf(QDate(2026, 12, 15)) + 0.6);
    SliceGridScene s("FECHA:date,VENTA:float\n2025-01-01,10\n2025-02-01,100000\n2025-02-01,41221.96\n"
                     "2025-03-01,7\n");
    s.layout({"FECHA"}, {}, {"VENTA"});
    s.show();
    ScopedModalHook hook(AnswerAs<TtvxRangesEditor>([](TtvxRangesEditor *AEditor) {
        AEditor->show();
        QApplication::setActiveWindow(AEditor);
        TtvxRangeEditorFrame *frame = AEditor->Frame(0);
        EXPECT_EQ(frame->cbCompareObject->currentIndex(), int(rcoDate));
        EXPECT_EQ(frame->cbCondition->currentIndex(), int(rvcBetween));
        TypeDateBounds(frame, "01/02/2025", "15/02/2025");
        return AEditor->result();
    }));
    TtvxSliceItemsZone *rows = s.grid.YDimsZone();
    rows->PreparePopupMenu(0);
    TMenuItem &menu = rows->GetPopupMenu()->Items();
    for (int i = 0; i < menu.Count(); ++i)
        if (menu.Items(i)->Caption == tvxText("sCustomFilter"))
            menu.Items(i)->Click();
    SetFixedNow(std::nullopt);
    EXPECT_EQ(s.slice.FilterManager()->GoodRecCount(), 2) << "the two records of 1 February";
    s.paint();
    EXPECT_TRUE(s.grid.painter->dataText(QStringLiteral("141,221.96"))) << "their sum";
}

} // namespace
