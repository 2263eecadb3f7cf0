// The measure editor through the modal hook: loading, enabling, applying, and the
// script procedures a double click creates.

#include "DialogTestSupport.h"
#include "SliceGridFixture.h"

#include "views/tvxDialogControls.h"
#include "views/tvxFormatEditorFrame.h"
#include "views/tvxFormulaEditor.h"
#include "views/tvxMeasureEditor.h"

#include "slice/tvxInterpreter.h"
#include "slice/tvxMeasureField.h"
#include "slice/tvxScriptTemplates.h"
#include "slice/tvxSliceScript.h"

#include "engine/tvxFormats.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/widgets/SyntaxMemo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

struct MeasureEditorTest : ::testing::Test {
    SliceGridScene scene;
    // amount is measure 0, the Amount measure from the layout. ventas is a count measure added
    // with no base field.
    TtvxMeasureField *amount = nullptr;
    TtvxMeasureField *ventas = nullptr;

    void SetUp() override
    {
        scene.layout({QStringLiteral("Region")}, {}, {QStringLiteral("Amount")});
        TtvxMeasuresContainer *measures = scene.slice.MeasuresContainer();
        ventas = measures->GetMeasure(measures->AddMeasure(nullptr, QStringLiteral("Ventas"), af_Count));
        // With the caption cleared, the editor's title shows the name Ventas.
        ventas->SetCaption(QString());
        amount = measures->GetMeasure(0);
    }
    // Runs the editor on a measure; the hook acts on the open form and answers.
    bool run(TtvxMeasureField *AMeasure, int APage, const std::function<int(TtvxMeasureEditorForm *)> &AAct)
    {
        // The hook drives only the measure editor and cancels any other dialog that reaches it.
        ScopedModalHook hook([&](QDialog *ADialog) {
            auto *form = dynamic_cast<TtvxMeasureEditorForm *>(ADialog);
            return form ? AAct(form) : int(mrCancel);
        });
        // The form is created with new and watched by a QPointer, because closing it leaves it to
        // delete itself later.
        QPointer<TtvxMeasureEditorForm> form = new TtvxMeasureEditorForm(&scene.grid);
        // Execute returns true when the form closes with OK and false on Cancel, and the tests
        // below rely on this.
        const bool ok = form->Execute(&scene.slice, AMeasure, APage);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(form) << "the form frees itself";
        return ok;
    }
};

TEST_F(MeasureEditorTest, ACountWithoutFieldOpensOnCuentaWithTheFunctionOff)
{
    // The editor opens on the requested page 2. With no base field, the base-field combo has no
    // selection (-1) but stays enabled, while the script function, order and all-cells controls
    // are off for a count.
    run(ventas, 2, [](TtvxMeasureEditorForm *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Measure Editor [Ventas]"));
        EXPECT_EQ(f->Pages->currentIndex(), 2);
        EXPECT_EQ(f->cbAggregate->currentText(), QStringLiteral("Cuenta"));
        // The aggregate combo lists 16 functions with captions such as "Cuenta".
        EXPECT_EQ(f->cbAggregate->count(), 16);
        EXPECT_EQ(f->cbBaseField->currentIndex(), -1);
        EXPECT_FALSE(f->cbScriptFunction->isEnabled());
        EXPECT_FALSE(f->edOrder->isEnabled());
        EXPECT_TRUE(f->cbBaseField->isEnabled());
        EXPECT_FALSE(f->cbCalcAllCells->isEnabled());
        EXPECT_EQ(f->lblAggregate->text(), QStringLiteral("Agregado:"));
        EXPECT_EQ(f->lblName->text(), QStringLiteral("Name:"));
        return mrCancel;
    });
}

TEST_F(MeasureEditorTest, ScriptAggregatesEnableTheFunctionAndOnlyCalculoAllCells)
{
    struct Case {
        TtvxAgrFunc Func;
        const char *Caption;
        bool Function, BaseField, AllCells;
    };
    // Both script kinds turn on the function and order controls and turn off the base field, but
    // only af_Func turns on the all-cells box. af_Max is the reverse of the script kinds.
    const Case cases[] = {{af_Func, "Cálculo", true, false, true},
                          {af_FormulaDetail, "Calculation (detail)", true, false, false},
                          {af_Max, "Máximo", false, true, false}};
    run(amount, 0, [&](TtvxMeasureEditorForm *f) {
        for (const Case &c : cases) {
            // The combo holds the functions in enum order starting at 1, so function f sits at
            // index f - 1.
            f->cbAggregate->setCurrentIndex(c.Func - 1);
            EXPECT_EQ(f->cbAggregate->currentText(), QString::fromUtf8(c.Caption));
            EXPECT_EQ(f->cbScriptFunction->isEnabled(), c.Function) << c.Caption;
            EXPECT_EQ(f->lblOrder->isEnabled(), c.Function) << c.Caption;
            EXPECT_EQ(f->cbBaseField->isEnabled(), c.BaseField) << c.Caption;
            EXPECT_EQ(f->cbCalcAllCells->isEnabled(), c.AllCells) << c.Caption;
        }
        return mrCancel;
    });
}

TEST_F(MeasureEditorTest, TotalsControlsFollowTheirCheckBoxes)
{
    // On page 1, the totals aggregate stays off until its check box is ticked. A script aggregate
    // there enables its own function and all-cells controls. The X-axis-totals box follows the
    // calc-totals-on-totals box.
    run(amount, 1, [](TtvxMeasureEditorForm *f) {
        EXPECT_FALSE(f->cbAggregateForTotals->isEnabled());
        f->cbUseDifferentAggregateForTotals->click();
        EXPECT_TRUE(f->cbAggregateForTotals->isEnabled());
        f->cbAggregateForTotals->setCurrentIndex(af_Func - 1);
        EXPECT_TRUE(f->cbScriptFunctionTotal->isEnabled());
        EXPECT_TRUE(f->cbCalcAllCellsTotal->isEnabled());
        EXPECT_FALSE(f->cbUseXAxisTotalsAsBase->isEnabled());
        f->cbCalcTotalsOnTotals->click();
        EXPECT_TRUE(f->cbUseXAxisTotalsAsBase->isEnabled());
        return mrCancel;
    });
}

TEST_F(MeasureEditorTest, AScriptAggregateClearsTheFieldAndSumaClearsTheProcedure)
{
    // A GetValue-kind procedure named Foo is put into the slice script first, so the editor can
    // take Foo as the script function.
    AddScriptProcedure(*scene.slice.GetScript(), scene.slice.GetScriptLanguage(), tvxGetValue, QStringLiteral("Foo"));
    EXPECT_TRUE(run(amount, 0, [](TtvxMeasureEditorForm *f) {
        f->cbAggregate->setCurrentIndex(af_Func - 1);
        f->cbScriptFunction->setEditText(QStringLiteral("Foo"));
        f->edOrder->setValue(3);
        return mrOk;
    }));
    EXPECT_EQ(amount->AgrFunc(), af_Func);
    // Saving a script aggregate drops the base field, so SliceField is null while function and
    // order keep Foo and 3.
    EXPECT_EQ(amount->SliceField(), nullptr);
    EXPECT_EQ(amount->ScriptFunction(), QStringLiteral("Foo"));
    EXPECT_EQ(amount->ScriptOrder(), 3);

    // Reopening the editor shows Foo. Switching to Sum with Amount as base then clears the
    // function to empty and the order to -1.
    EXPECT_TRUE(run(amount, 0, [](TtvxMeasureEditorForm *f) {
        EXPECT_EQ(f->cbScriptFunction->currentText(), QStringLiteral("Foo"));
        f->cbAggregate->setCurrentIndex(af_Sum - 1);
        f->cbBaseField->setCurrentIndex(f->cbBaseField->findText(QStringLiteral("Amount")));
        return mrOk;
    }));
    EXPECT_EQ(amount->AgrFunc(), af_Sum);
    EXPECT_EQ(amount->SliceField(), scene.field("Amount"));
    EXPECT_EQ(amount->ScriptFunction(), QString());
    EXPECT_EQ(amount->ScriptOrder(), -1);
}

TEST_F(MeasureEditorTest, CancelAfterApplyKeepsWhatWasApplied)
{
    // Apply writes at once, so "Importe" survives the Cancel even though Execute returns false.
    // "Otro", typed after Apply, is not written.
    EXPECT_FALSE(run(amount, 0, [](TtvxMeasureEditorForm *f) {
        f->edCaption->setText(QStringLiteral("Importe"));
        f->ApplyBtn->click();
        f->edCaption->setText(QStringLiteral("Otro"));
        return mrCancel;
    }));
    EXPECT_EQ(amount->StoredCaption(), QStringLiteral("Importe"));
}

// Amount's name cleared and OK: Amount is still the measure that "Doble" reads by that name, in
// the grid as in a slice opened from the layout the grid saves, which shows the grid's cells.
// North's amounts add up to 34.75: its "Doble" reads 69.50.
TEST_F(MeasureEditorTest, AMeasureWhoseNameIsClearedIsStillTheOneItsFormulaReadsLiveAndInItsLayout)
{
    TtvxMeasuresContainer *measures = scene.slice.MeasuresContainer();
    // Doble is a calculated measure whose script reads Amount by name and doubles it.
    // AddCalcMeasure gives a non-negative index on success.
    ASSERT_GE(measures->SliceScript()->AddCalcMeasure(QStringLiteral("Doble"), QStringLiteral("Doble"), af_Func,
                                                      QStringLiteral("Doble"), QString(),
                                                      QStringLiteral("  Result := Measures['Amount'].Value * 2;")),
              0);
    auto cells = [](const TtvxSlice &ASlice) {
        // Takes every cell from the first row and column to the last as text, with cells separated
        // by tabs as the expected line shows.
        return ASlice.GetAsPlainText(0, ASlice.RowCount() - 1, 0, ASlice.ColCount() - 1, true);
    };
    const QString before = cells(scene.slice);
    // North's row reads Amount 34.75, then 5 from the Ventas count, then Doble 69.50 = 2 × 34.75.
    ASSERT_TRUE(before.contains(QStringLiteral("North\t34.75\t5\t69.50"))) << qPrintable(before);

    EXPECT_TRUE(run(amount, 0, [](TtvxMeasureEditorForm *f) {
        // Clearing the name and pressing OK leaves the name Amount, so Doble's reference still
        // resolves and the cells stay the same.
        f->edName->clear();
        return mrOk;
    }));
    EXPECT_EQ(amount->Name(), QStringLiteral("Amount"));
    EXPECT_EQ(cells(scene.slice), before);

    TMemoryStream layout;
    // The layout is saved to memory with empty options and loaded into a fresh slice on the same
    // cube. Its cells must match, so the name also survives in the saved layout.
    scene.slice.SaveToStream(&layout, {});
    TtvxSlice reopened;
    reopened.SetCube(&scene.cube);
    TBytesStream bytes(layout.Bytes());
    ASSERT_TRUE(reopened.LoadFromStream(&bytes));
    EXPECT_EQ(cells(reopened), before);
    // The reopened slice is detached from the cube before it leaves scope, while the scene's cube
    // is still alive.
    reopened.SetCube(nullptr);
}

TEST_F(MeasureEditorTest, TheFormatPageWritesTheDisplayFormat)
{
    run(amount, 4, [](TtvxMeasureEditorForm *f) {
        // Rows of the category list follow the format kind enum, so row fkNumeric picks the
        // numeric category. The format string is taken as typed.
        f->FormatFrame->CategoryLB->setCurrentRow(fkNumeric);
        f->FormatFrame->FormatE->setText(QStringLiteral("%2.2n"));
        return mrOk;
    });
    EXPECT_EQ(amount->DisplayFormat()->TypeFormat()->Kind(), fkNumeric);
    EXPECT_EQ(amount->DisplayFormat()->TypeFormat()->FormatStr(), QStringLiteral("%2.2n"));
}

TEST_F(MeasureEditorTest, ADoubleClickOnTheEmptyFunctionAddsTheProcedureAndOpensTheFormulaEditor)
{
    QString lineAtCaret, pageName;
    // Two dialogs pass through this hook: the measure editor, and the formula editor that a double
    // click opens while the measure editor is still modal. The formula editor is told apart by
    // dynamic_cast, and anything else is taken to be the measure editor.
    ScopedModalHook hook([&](QDialog *ADialog) {
        if (auto *editor = dynamic_cast<TtvxfsFormulaEditor *>(ADialog)) {
            TSyntaxMemo *memo = editor->Memo(editor->ScriptPages->currentIndex());
            pageName = editor->ScriptPages->tabText(editor->ScriptPages->currentIndex());
            const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
            // Reading CaretLine as 1-based, the text joins the line above the caret and the
            // caret's own line with '|'. "begin|" thus expects the caret on an empty line just
            // below begin.
            lineAtCaret = lines.value(memo->CaretLine() - 2) + QLatin1Char('|') + lines.value(memo->CaretLine() - 1);
            return int(mrCancel);
        }
        auto *f = static_cast<TtvxMeasureEditorForm *>(ADialog);
        f->cbAggregate->setCurrentIndex(af_Func - 1);
        // With af_Func chosen, a double click on the empty function names a procedure after the
        // measure plus OnGetValue. It adds that procedure to the script and opens the formula
        // editor on the slice's page.
        f->cbScriptFunction->OnDblClick();
        EXPECT_EQ(f->cbScriptFunction->currentText(), QStringLiteral("VentasOnGetValue"));
        return int(mrCancel);
    });
    (new TtvxMeasureEditorForm(&scene.grid))->Execute(&scene.slice, ventas, 0);
    EXPECT_EQ(lineAtCaret, QStringLiteral("begin|")) << "the caret stands on the new body";
    EXPECT_EQ(pageName, scene.slice.Name());
    // Cancel does not take the new procedure back out of the slice's script.
    EXPECT_TRUE(scene.slice.GetScript()->Text().contains(
        QStringLiteral("procedure VentasOnGetValue(var Result: Variant);")));
}

// A measure's name that is no identifier makes a procedure name of its identifier characters; a
// name another measure's procedure holds is numbered on. The script still compiles, and the
// calculated measure beside it keeps its values.
TEST(MeasureEditorProcedureName, KeepsIdentifierCharactersAndTakesNoOtherProcedure)
{
    // Spaces and hyphens are dropped and ñ gives n. A leading digit is prefixed with _, and a name
    // already held by Uno's procedure gets 2 appended.
    const struct {
        const char *measure, *otherProcedure, *expected;
    } cases[] = {
        {"Ventas 2024", "Uno", "Ventas2024OnGetValue"},
        {"Ventas 2024", "Ventas2024OnGetValue", "Ventas2024OnGetValue2"},
        {"2024 Año-bis", "Uno", "_2024AnobisOnGetValue"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.measure);
        SliceGridScene scene;
        scene.layout({QStringLiteral("Region")}, {}, {QStringLiteral("Amount")});
        TtvxMeasuresContainer *measures = scene.slice.MeasuresContainer();
        // Uno is a calculated measure that returns 1. Its procedure takes the case's
        // otherProcedure name, so the second case collides with it.
        ASSERT_GE(measures->SliceScript()->AddCalcMeasure(QStringLiteral("Uno"), QStringLiteral("Uno"), af_Func,
                                                          QString::fromUtf8(c.otherProcedure), QString(),
                                                          QStringLiteral("  Result := 1;")),
                  0);
        TtvxMeasureField *named =
            measures->GetMeasure(measures->AddMeasure(nullptr, QString::fromUtf8(c.measure), af_Count));
        // Collects every measure caption, row by row and column by column.
        auto cells = [&scene] {
            // Filtering a value out and back in computes the cells again with the script as it is.
            scene.field("Region")->SetUVFilterOf(0, false);
            scene.field("Region")->SetUVFilterOf(0, true);
            QStringList captions;
            for (int row = 0; row < scene.slice.RowCount(); ++row)
                for (int col = 0; col < scene.slice.ColCount(); ++col)
                    captions << scene.slice.GetMeasureValueCaption(col, row);
            return captions;
        };
        const QStringList before = cells();
        // Uno's value 1 must be present, so the final comparison shows that the calculated measure
        // still evaluates.
        ASSERT_TRUE(before.contains(QStringLiteral("1")));
        ScopedModalHook hook([&](QDialog *ADialog) {
            if (auto *f = dynamic_cast<TtvxMeasureEditorForm *>(ADialog)) {
                f->cbAggregate->setCurrentIndex(af_Func - 1);
                f->cbScriptFunction->OnDblClick();
                EXPECT_EQ(f->cbScriptFunction->currentText(), QString::fromUtf8(c.expected));
            }
            return int(mrCancel);
        });
        (new TtvxMeasureEditorForm(&scene.grid))->Execute(&scene.slice, named, 0);
        // The cancelled form is freed before the next case builds a fresh scene.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(scene.slice.GetScript()->Text().contains(
            QStringLiteral("procedure %1(var Result: Variant);").arg(QString::fromUtf8(c.expected))));
        EXPECT_TRUE(measures->SliceScript()->Interpreter().Compile());
        EXPECT_EQ(cells(), before);
    }
}

TEST_F(MeasureEditorTest, EveryPageShowsItsTextsWhole)
{
    run(amount, 0, [](TtvxMeasureEditorForm *f) {
        for (int page = 0; page < f->Pages->count(); ++page) {
            f->Pages->setCurrentIndex(page);
            // Each tab is made current in turn, and no text on it may come back as clipped.
            EXPECT_EQ(clippedTexts(f), QStringList()) << "page " << page;
        }
        return mrCancel;
    });
}

TEST_F(MeasureEditorTest, DroppingAFunctionComboListsTheHandlersOfItsSignature)
{
    TStrings &script = *scene.slice.GetScript();
    // Uno has the GetValue signature and Dos has the GetValue2 signature.
    AddScriptProcedure(script, scene.slice.GetScriptLanguage(), tvxGetValue, QStringLiteral("Uno"));
    AddScriptProcedure(script, scene.slice.GetScriptLanguage(), tvxGetValue2, QStringLiteral("Dos"));
    run(amount, 0, [](TtvxMeasureEditorForm *f) {
        f->cbAggregate->setCurrentIndex(af_Func - 1);
        // Dropping down lists only the procedures whose signature matches the aggregate. af_Func
        // lists Uno alone, and af_FormulaDetail lists Dos.
        f->cbScriptFunction->OnDropDown();
        EXPECT_EQ(f->cbScriptFunction->count(), 1);
        EXPECT_EQ(f->cbScriptFunction->itemText(0), QStringLiteral("Uno"));
        f->cbAggregate->setCurrentIndex(af_FormulaDetail - 1);
        f->cbScriptFunction->OnDropDown();
        EXPECT_EQ(f->cbScriptFunction->itemText(0), QStringLiteral("Dos"));
        return mrCancel;
    });
}

} // namespace
