// The highlight rule editor, its range and continuous frames, and the measure editor's
// Style page that opens it.
#include "DialogTestSupport.h"
#include "SliceGridFixture.h"
#include "TypedDates.h"

#include "views/tvxColorBox.h"
#include "views/tvxContinuousHighlightFrame.h"
#include "views/tvxHighlightRuleEditor.h"
#include "views/tvxImagesPopup.h"
#include "views/tvxMeasureEditor.h"
#include "views/tvxDialogControls.h"
#include "views/tvxRangeEditorFrame.h"
#include "views/tvxRangeHighlightFrame.h"

#include "slice/tvxContinuousHighlight.h"
#include "slice/tvxMeasureField.h"
#include "engine/tvxRange.h"
#include "platform/widgets/DateEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

namespace {

// The class name a continuous rule reports. It is compared against the editor's first page and
// against the rule classes left after edits.
QString continuousClass()
{
    return QStringLiteral("TtvxContinuousHighlight");
}

// A frame ready to show a rule, as the rule editor makes it.
struct ContinuousFrame {
    TtvxContinuousHighlightEditorFrame frame;
    // This is set after frame because it is declared after it. It points at the frame's own rule,
    // which the controls write into as they change.
    TtvxContinuousHighlight *rule = frame.Rule();
    ContinuousFrame()
    {
        frame.Prepare();
    }
};

// Pixels of a picture inside a rectangle that are clearly darker than the background.
int inkIn(const QImage &AImage, const QRect &ARect)
{
    // Counts the pixels with a gray level below 128 on the 0 to 255 scale. QRect's right and
    // bottom are inclusive, so a 10 by 10 rectangle checks 100 pixels.
    int ink = 0;
    for (int y = ARect.top(); y <= ARect.bottom(); ++y)
        for (int x = ARect.left(); x <= ARect.right(); ++x)
            ink += qGray(AImage.pixel(x, y)) < 128 ? 1 : 0;
    return ink;
}

} // namespace

// --- the dialog ---

TEST(HighlightRuleEditor, OnePagePerRuleClassInRegistryOrder)
{
    auto *dialog = new TtvxHighlightRuleEditorDialog;
    // Exactly two rule classes are expected, continuous first and range second. Each entry pairs
    // the class name with its radio button and frame.
    ASSERT_EQ(dialog->Rules().size(), 2u);
    EXPECT_EQ(dialog->Rules()[0].RuleClass, continuousClass());
    EXPECT_EQ(dialog->Rules()[1].RuleClass, QStringLiteral("TtvxRangeHighlight"));
    EXPECT_EQ(dialog->Rules()[0].Radio->text(), TtvxContinuousHighlight::GetCaptionForEditor());
    delete dialog;
}

TEST(HighlightRuleEditor, AContinuousRuleThenTheRangePageAndOkGiveARangeRule)
{
    TtvxContinuousHighlight rule;
    auto *dialog = new TtvxHighlightRuleEditorDialog;
    // The hook runs while the modal dialog from Execute is up. Its return value becomes the
    // dialog's result.
    ScopedModalHook hook([dialog](QDialog *) {
        EXPECT_EQ(dialog->ActivePage(), 0);
        EXPECT_TRUE(dialog->Rules()[0].Radio->isChecked());
        // Clicking the second radio makes page 1, the range page, the active one.
        dialog->Rules()[1].Radio->click();
        EXPECT_EQ(dialog->ActivePage(), 1);
        // The items run cells, totals, grand total, so item 2 is the grand total. Cells is
        // expected to be checked already, and totals stays off.
        dialog->clbApplyTo->item(2)->setCheckState(Qt::Checked);
        return int(mrOk);
    });
    // On OK, Execute returns a new rule of the chosen class, not the rule that was passed in.
    TtvxCustomHighlight *result = dialog->Execute(&rule);
    ASSERT_NE(result, &rule);
    EXPECT_EQ(result->ClassName(), QStringLiteral("TtvxRangeHighlight"));
    EXPECT_TRUE(result->ApplyTo().Contains(hatCells));
    EXPECT_FALSE(result->ApplyTo().Contains(hatTotals));
    EXPECT_TRUE(result->ApplyTo().Contains(hatGrandTotal));
}

TEST(HighlightRuleEditor, CancelAnswersTheVeryRuleUnchanged)
{
    TtvxContinuousHighlight rule;
    auto *dialog = new TtvxHighlightRuleEditorDialog;
    ScopedModalHook hook([dialog](QDialog *) {
        // Page 0 is the continuous page. Its frame is cast so the test can reach the kind combo.
        auto *frame = static_cast<TtvxContinuousHighlightEditorFrame *>(dialog->Rules()[0].Frame);
        frame->cbHighlightKind->setCurrentIndex(chkBarChart);
        EXPECT_EQ(frame->Rule()->Kind(), chkBarChart) << "the frame edits its own copy";
        return int(mrCancel);
    });
    // On Cancel, Execute returns the rule passed in, still with its starting two-color kind, even
    // though the frame's own rule took the bar chart kind.
    EXPECT_EQ(dialog->Execute(&rule), &rule);
    EXPECT_EQ(rule.Kind(), chkTwoColorScale);
}

TEST(HighlightRuleEditor, TheApplyToChecksFollowTheRule)
{
    TtvxRangeHighlight rule;
    TtvxHighlightApplyTo applyTo;
    applyTo.Include(hatCells);
    applyTo.Include(hatGrandTotal);
    rule.SetApplyTo(applyTo);
    auto *dialog = new TtvxHighlightRuleEditorDialog;
    ScopedModalHook hook([dialog](QDialog *) {
        EXPECT_EQ(dialog->ActivePage(), 1) << "the range page for a range rule";
        // The items run cells, totals, grand total, and the rule includes the first and the last.
        const Qt::CheckState expected[] = {Qt::Checked, Qt::Unchecked, Qt::Checked};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dialog->clbApplyTo->item(i)->checkState(), expected[i]) << i;
        return int(mrCancel);
    });
    dialog->Execute(&rule);
}

// A date typed over a bound of a range rule is the bound on OK; one that is no date ("31/02/2025")
// is said as in the range editor and the rule editor stays open with the bound as it was.
TEST(HighlightRuleEditor, ADateTypedOverABoundIsTakenAndOneThatIsNoDateIsSaid)
{
    // Turns a date into its number of days since 30 December 1899, the number the range's bounds
    // hold. The low bound starts at 15 December 2026.
    const auto days = [](QDate ADate) { return double(QDate(1899, 12, 30).daysTo(ADate)); };
    AnsweringDialogs dialogs;
    TtvxRangeHighlight rule;
    rule.Range()->SetCompareObject(rcoDate);
    rule.Range()->SetValueCondition(rvcGreater);
    rule.Range()->SetLowRange(days(QDate(2026, 12, 15)));
    auto *dialog = new TtvxHighlightRuleEditorDialog;
    ScopedModalHook hook([dialog, days](QDialog *) {
        // The dialog is shown and made active so the date edit can take focus; hasFocus checks
        // this below.
        dialog->show();
        QApplication::setActiveWindow(dialog);
        auto *frame = static_cast<TtvxRangeHighlightEditorFrame *>(dialog->Rules()[1].Frame);
        TDateEdit *low = frame->RangeFrame->edDateRangeLow->Edit;
        // 31/02/2025 is no date. The OK after it must leave the dialog open, return focus to the
        // edit, and keep the bound at 15 December 2026.
        TypeOverWholeDate(low, "31/02/2025");
        dialog->OkBtn->click();
        EXPECT_TRUE(dialog->isVisible()) << "the editor stays open";
        EXPECT_TRUE(low->hasFocus());
        EXPECT_EQ(static_cast<TtvxRangeHighlight *>(frame->Highlight())->Range()->LowRange(),
                  days(QDate(2026, 12, 15)));
        // A real date this time, so this OK closes the dialog.
        TypeOverWholeDate(low, "31/01/2025");
        dialog->OkBtn->click();
        // After the second OK, result() is what Execute then goes on with.
        return dialog->result();
    });
    TtvxCustomHighlight *result = dialog->Execute(&rule);
    ASSERT_NE(result, &rule) << "OK";
    EXPECT_EQ(static_cast<TtvxRangeHighlight *>(result)->Range()->LowRange(), days(QDate(2025, 1, 31)));
    // Only one message appears, raised by the first OK; the second OK raises none.
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("«31/02/2025» no es una fecha válida. Escriba el día, el mes y el año como "
                                         "dd/mm/aaaa.")});
}

// --- the continuous frame ---

TEST(ContinuousHighlightFrame, ABoundOfTheRowShowsItsNameAndCannotBeEdited)
{
    ContinuousFrame f;
    // With a number as the minimum's type, the edit is enabled and starts at 0. Text that parses
    // becomes the rule's value at once.
    f.frame.cbMinValueType->setCurrentIndex(chvNumber);
    EXPECT_TRUE(f.frame.edMinValue->isEnabled());
    EXPECT_EQ(f.frame.edMinValue->text(), QStringLiteral("0"));
    f.frame.edMinValue->setText(QStringLiteral("12"));
    EXPECT_EQ(f.rule->MinValue(), 12);
    // What is being typed stays as typed, even while it is not yet a number.
    f.frame.edMinValue->setText(QStringLiteral("12x"));
    // Text that does not parse sets the rule's value to 0 but leaves the edit's text as typed.
    EXPECT_EQ(f.rule->MinValue(), 0);
    EXPECT_EQ(f.frame.edMinValue->text(), QStringLiteral("12x"));
    // A bound by row has no number of its own. The edit is disabled and shows the bound's name
    // instead.
    f.frame.cbMinValueType->setCurrentIndex(chvBoundByRow);
    EXPECT_EQ(f.frame.cbMinValueType->currentText(), QStringLiteral("Minimal value by row"));
    EXPECT_EQ(f.rule->MinValueType(), chvBoundByRow);
    EXPECT_FALSE(f.frame.edMinValue->isEnabled());
    EXPECT_EQ(f.frame.edMinValue->text(), QStringLiteral("Minimal value"));
}

TEST(ContinuousHighlightFrame, EachKindShowsItsOwnControls)
{
    ContinuousFrame f;
    TtvxContinuousHighlightEditorFrame &c = f.frame;
    // For each kind, the controls that must be visible. The minimum edit shows for every kind
    // except icon sets, and the middle value only for three colors.
    struct Case {
        TtvxContinuousHighlightKind kind;
        bool mid, maxColor, frameColor, iconSet;
    } cases[] = {{chkTwoColorScale, false, true, false, false},
                 {chkThreeColorScale, true, true, false, false},
                 {chkBarChart, false, false, true, false},
                 {chkIconSet, false, false, false, true}};
    for (const Case &k : cases) {
        SCOPED_TRACE(int(k.kind));
        c.cbHighlightKind->setCurrentIndex(k.kind);
        EXPECT_EQ(f.rule->Kind(), k.kind);
        EXPECT_EQ(!c.edMinValue->isHidden(), !k.iconSet);
        EXPECT_EQ(!c.edMidValue->isHidden(), k.mid);
        EXPECT_EQ(!c.cbMaxValueColor->isHidden(), k.maxColor);
        EXPECT_EQ(!c.cbFrameColor->isHidden(), k.frameColor);
        EXPECT_EQ(!c.cbIconSet->isHidden(), k.iconSet);
        EXPECT_EQ(!c.btnReverseOrder->isHidden(), k.iconSet);
        // Icon rows are built only for icon sets, one row for each icon of the rule.
        EXPECT_EQ(int(c.IconRuleControls().Rows.size()), k.iconSet ? f.rule->ImageCount() : 0);
    }
    c.cbHighlightKind->setCurrentIndex(chkBarChart);
    // For bar charts, the minimum's label speaks of the shortest bar.
    EXPECT_EQ(c.lblMinValue->text(), QStringLiteral("The shortest bar:"));
}

TEST(ContinuousHighlightFrame, IconRowsRunFromTheLastIconDown)
{
    ContinuousFrame f;
    f.frame.cbHighlightKind->setCurrentIndex(chkIconSet);
    const int fourIcons = 10;
    // Set 10 must hold four icons for the row checks below; the ASSERT stops the test if it does
    // not.
    ASSERT_EQ(ContinuousHighlightIconSets()->IconSet(fourIcons).size(), 4u);
    f.frame.cbIconSet->setCurrentIndex(fourIcons);
    EXPECT_EQ(f.rule->IconSet(), fourIcons);
    const std::vector<TtvxIconRuleControl> &rows = f.frame.IconRuleControls().Rows;
    ASSERT_EQ(rows.size(), 4u);
    // Each later row lies higher on screen, so icon 3 is at the top and icon 0 at the bottom.
    for (int i = 1; i < 4; ++i)
        EXPECT_LT(rows[size_t(i)].Icon->y(), rows[size_t(i - 1)].Icon->y()) << i;
    // Row 0 has no comparison combo and no value edit, only its info text.
    EXPECT_EQ(rows[0].Rule, nullptr) << "icon 0 has no threshold";
    EXPECT_EQ(rows[0].Value, nullptr);
    EXPECT_EQ(rows[0].Info->text(), f.rule->GetImageInfo(0));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rows[size_t(i)].Icon->ImageIndex(), f.rule->ImageIndex(i));
    // A threshold typed into a row reaches its icon.
    rows[2].Value->setText(QStringLiteral("40"));
    EXPECT_EQ(f.rule->ImageValue(2), 40);
    // Combo index 1 turns the icon's comparison away from greater-or-equal.
    rows[2].Rule->setCurrentIndex(1);
    EXPECT_FALSE(f.rule->ImageValueGE(2));
    // "No icon" in a row leaves its threshold without a picture.
    rows[1].Icon->SetImageIndex(-1);
    // An index of -1 reaches the rule and shows on the row's icon control as well.
    EXPECT_EQ(f.rule->ImageIndex(1), -1);
    EXPECT_EQ(rows[1].Icon->ImageIndex(), -1);
}

TEST(ContinuousHighlightFrame, ReverseOrderSwapsTheOuterIconsOfThree)
{
    ContinuousFrame f;
    f.frame.cbHighlightKind->setCurrentIndex(chkIconSet);
    // A fresh icon-set rule holds three icons, so reversing exchanges icons 0 and 2 around icon 1.
    ASSERT_EQ(f.rule->ImageCount(), 3);
    const int first = f.rule->ImageIndex(0), middle = f.rule->ImageIndex(1), last = f.rule->ImageIndex(2);
    const double threshold = f.rule->ImageValue(2);
    // Reverse moves icons only; every threshold stays at its position.
    f.frame.btnReverseOrder->click();
    EXPECT_EQ(f.rule->ImageIndex(0), last);
    EXPECT_EQ(f.rule->ImageIndex(1), middle);
    EXPECT_EQ(f.rule->ImageIndex(2), first);
    EXPECT_EQ(f.rule->ImageValue(2), threshold) << "thresholds stay";
    // Row 0 is updated to show the icon that used to be last.
    EXPECT_EQ(f.frame.IconRuleControls().Rows[0].Icon->ImageIndex(), last);
}

// Every kind and the range page show whole labels, and the example draws the rule.
TEST(HighlightRuleEditor, LabelsAreWholeAndTheExampleIsDrawn)
{
    TtvxContinuousHighlight rule;
    auto *dialog = new TtvxHighlightRuleEditorDialog;
    ScopedModalHook hook([dialog](QDialog *ADialog) {
        auto *frame = static_cast<TtvxContinuousHighlightEditorFrame *>(dialog->Rules()[0].Frame);
        // Kinds run from two-color scale to icon set. For each one, no label may be clipped, and
        // the frame must end above the bottom of the pages.
        for (int kind = chkTwoColorScale; kind <= chkIconSet; ++kind) {
            frame->cbHighlightKind->setCurrentIndex(kind);
            EXPECT_EQ(clippedTexts(ADialog), QStringList()) << "kind " << kind;
            EXPECT_TRUE(frame->geometry().bottom() < dialog->Pages->height()) << "kind " << kind;
        }
        frame->cbHighlightKind->setCurrentIndex(chkTwoColorScale);
        const QImage picture = frame->grab().toImage();
        const QRect example = frame->pbScale->geometry();
        // From the minimum's red to the maximum's green.
        const QColor left = picture.pixelColor(example.left() + 6, example.center().y());
        const QColor right = picture.pixelColor(example.right() - 6, example.center().y());
        EXPECT_GT(left.red(), left.green());
        EXPECT_GT(right.green(), right.red());
        // More than 10 dark pixels in the kind label's rectangle show that its text was painted.
        EXPECT_GT(inkIn(picture, frame->lblHighlightKind->geometry()), 10);
        dialog->Rules()[1].Radio->click();
        EXPECT_EQ(clippedTexts(ADialog), QStringList()) << "range page";
        return int(mrCancel);
    });
    dialog->Execute(&rule);
}

// --- the measure editor's Style page ---

namespace {

struct StylePageTest : ::testing::Test {
    SliceGridScene scene;
    TtvxMeasureField *amount = nullptr;
    // Answers the message boxes the form raises, such as delete confirmations, and records them.
    AnsweringDialogs answers;

    void SetUp() override
    {
        scene.layout({QStringLiteral("Region")}, {QStringLiteral("Year")}, {QStringLiteral("Amount")});
        // Measure 0 is Amount, the only measure laid.
        amount = scene.slice.MeasuresContainer()->GetMeasure(0);
    }
    // Answers the rule editor: shows a page and presses OK.
    static int answerRuleEditor(QDialog *ADialog, int APage)
    {
        // Any other dialog fails the expectation and is cancelled, so the test goes on without a
        // crash.
        auto *editor = dynamic_cast<TtvxHighlightRuleEditorDialog *>(ADialog);
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return int(mrCancel);
        // The page chosen decides which class of rule the editor returns on OK.
        editor->Rules()[size_t(APage)].Radio->click();
        return int(mrOk);
    }
};

} // namespace

TEST_F(StylePageTest, AddMoveEditAndDeleteRulesThenOkWritesThem)
{
    // Tells the hook which page the next rule editor answers on: 1 for range, 0 for continuous.
    int rulePage = 1;
    ScopedModalHook hook([&](QDialog *ADialog) {
        if (dynamic_cast<TtvxHighlightRuleEditorDialog *>(ADialog))
            return answerRuleEditor(ADialog, rulePage);
        auto *f = dynamic_cast<TtvxMeasureEditorForm *>(ADialog);
        EXPECT_NE(f, nullptr);
        if (!f)
            return int(mrCancel);
        // With no rules yet, nothing is selected and Edit is disabled.
        EXPECT_EQ(f->SelectedHighlight(), -1);
        EXPECT_FALSE(f->actEdit->isEnabled());
        f->actAdd->trigger(); // a range rule
        rulePage = 0;
        f->actAdd->trigger(); // a continuous rule
        TtvxCustomHighlights *rules = f->HighlightRules();
        EXPECT_EQ(rules->Count(), 2);
        // Each rule added becomes the selected one, so the second sits at index 1.
        EXPECT_EQ(f->SelectedHighlight(), 1);
        EXPECT_EQ(f->lbStyles->count(), 2);
        EXPECT_FALSE(f->actMoveDown->isEnabled()) << "the last rule";
        EXPECT_TRUE(f->actMoveUp->isEnabled());
        // Moving up puts the continuous rule first and keeps it selected.
        f->actMoveUp->trigger();
        EXPECT_EQ(rules->Items(0)->ClassName(), continuousClass());
        EXPECT_EQ(f->SelectedHighlight(), 0);
        // Editing the continuous rule on the range page puts a range rule in its place.
        rulePage = 1;
        f->actEdit->trigger();
        EXPECT_EQ(rules->Count(), 2);
        EXPECT_EQ(rules->Items(0)->ClassName(), QStringLiteral("TtvxRangeHighlight"));
        // The first delete is answered No and the second Yes. Each asks once, so two messages in
        // all.
        answers.replies = {mrNo, mrYes};
        f->actDelete->trigger();
        EXPECT_EQ(rules->Count(), 2) << "No keeps the rule";
        f->actDelete->trigger();
        EXPECT_EQ(answers.messages.size(), 2);
        EXPECT_EQ(rules->Count(), 1);
        // Deleting the selected first rule leaves no rule selected.
        EXPECT_EQ(f->SelectedHighlight(), -1) << "the first rule went";
        // The form edits its own list of rules; the measure's list changes only on OK.
        EXPECT_EQ(amount->Highlights()->Count(), 0) << "nothing reaches the measure before OK";
        return int(mrOk);
    });
    // Execute returns true after OK. The measure then holds exactly the form's one range rule.
    EXPECT_TRUE((new TtvxMeasureEditorForm)->Execute(&scene.slice, amount, 3));
    ASSERT_EQ(amount->Highlights()->Count(), 1);
    EXPECT_EQ(amount->Highlights()->Items(0)->ClassName(), QStringLiteral("TtvxRangeHighlight"));
}

TEST_F(StylePageTest, TheEditorOpensOnTheMeasuresRulesAndCancelInTheRuleEditorChangesNothing)
{
    amount->Highlights()->Add<TtvxContinuousHighlight>()->SetKind(chkBarChart);
    amount->Highlights()->Add<TtvxRangeHighlight>();
    ScopedModalHook hook([&](QDialog *ADialog) {
        // Every rule editor opened in this test is cancelled.
        if (dynamic_cast<TtvxHighlightRuleEditorDialog *>(ADialog))
            return int(mrCancel);
        auto *f = dynamic_cast<TtvxMeasureEditorForm *>(ADialog);
        EXPECT_NE(f, nullptr);
        if (!f)
            return int(mrCancel);
        EXPECT_EQ(f->HighlightRules()->Count(), 2);
        // The form opens with the first rule selected, so Move Up is off and Move Down is on.
        EXPECT_EQ(f->SelectedHighlight(), 0);
        EXPECT_FALSE(f->actMoveUp->isEnabled());
        EXPECT_TRUE(f->actMoveDown->isEnabled());
        // Edit and Add each open the rule editor. Since it is cancelled, nothing is replaced or
        // added: two rules remain, and the first is still a bar chart.
        f->actEdit->trigger();
        f->actAdd->trigger();
        EXPECT_EQ(f->HighlightRules()->Count(), 2);
        EXPECT_EQ(static_cast<TtvxContinuousHighlight *>(f->HighlightRules()->Items(0))->Kind(), chkBarChart);
        return int(mrOk);
    });
    EXPECT_TRUE((new TtvxMeasureEditorForm)->Execute(&scene.slice, amount, 3));
    // OK on the form writes the two unchanged rules back to the measure.
    EXPECT_EQ(amount->Highlights()->Count(), 2);
}
