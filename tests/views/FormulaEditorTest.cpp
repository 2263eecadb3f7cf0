// The formula editor: caret placement, the compile question on OK, saving the pages
// and their languages, the language list, and the data tree's names.

#include "DialogTestSupport.h"
#include "SliceGridFixture.h"

#include "views/tvxDataTreeForm.h"
#include "views/tvxFormulaEditor.h"

#include "slice/tvxScriptTemplates.h"

#include "platform/rtl/StringList.h"
#include "platform/widgets/SyntaxMemo.h"

#include <QAction>
#include <QComboBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Drives the formula editor dialog modally against a slice with Region on rows, Year on columns
// and Amount as the measure. Each test checks what its hook sees inside the open dialog and what
// is left in the slice once the dialog closes. The edit helper installs a ScopedModalHook, so the
// lambda runs while the editor is modal and its return value becomes the dialog's result.
// AnsweringDialogs records every message box the editor raises and answers them in order from its
// replies list. scriptText reads the slice's script back, so the assertions on it show whether OK
// saved the memo or Cancel discarded it.
const QString kGoodScript = QStringLiteral("procedure Uno(var Result: Variant);\nbegin\n  Result := 1;\nend;\n\nbegin\nend.");

struct FormulaEditorTest : ::testing::Test {
    SliceGridScene scene;
    AnsweringDialogs dialogs;

    void SetUp() override
    {
        // The variables-tree test below relies on these field names and on which axis each one
        // stands on.
        scene.layout({QStringLiteral("Region")}, {QStringLiteral("Year")}, {QStringLiteral("Amount")});
        scene.slice.GetScript()->SetText(kGoodScript);
    }
    // Opens the editor at a line; the hook acts on it and answers.
    bool edit(int ALine, const std::function<int(TtvxfsFormulaEditor *)> &AAct)
    {
        // The hook gets the dialog the editor shows modally and casts it, since every dialog
        // opened here is a TtvxfsFormulaEditor; what the action returns is the modal result, and
        // Edit's return follows it: the OK tests expect true, the No reply false.
        ScopedModalHook hook([&](QDialog *ADialog) { return AAct(static_cast<TtvxfsFormulaEditor *>(ADialog)); });
        TtvxfsFormulaEditor editor;
        // Binds the editor to the slice whose script and language it shows and, on OK, writes
        // back.
        editor.SetScriptComponent(&scene.slice);
        return editor.Edit(ALine);
    }
    // The slice's script, lines joined by line feeds.
    QString scriptText() const
    {
        QStringList lines;
        // Joining the lines with line feeds and no trailing one makes the text compare equal to
        // kGoodScript, which has no final line feed.
        for (int i = 0; i < scene.slice.GetScript()->Count(); ++i)
            lines << scene.slice.GetScript()->Strings(i);
        return lines.join(QLatin1Char('\n'));
    }
    // Page 1 is the component's own page; page 0 holds the common code, as the caret test checks.
    static TSyntaxMemo *ownMemo(TtvxfsFormulaEditor *AEditor) { return AEditor->Memo(1); }
};

TEST_F(FormulaEditorTest, EditPutsTheCaretOnTheLineOfTheComponentsPage)
{
    for (int line : {-1, 5}) {
        edit(line, [&](TtvxfsFormulaEditor *e) {
            EXPECT_EQ(e->ScriptPages->count(), 2);
            EXPECT_EQ(e->ScriptPages->tabText(0), QStringLiteral("common"));
            EXPECT_EQ(e->ScriptPages->currentIndex(), 1) << "the component's own page is active";
            EXPECT_EQ(ownMemo(e)->CaretLine(), line == -1 ? 1 : 5);
            EXPECT_EQ(e->LangCB->currentText(), QStringLiteral("PascalScript"));
            EXPECT_EQ(e->LangCB->count(), 4);
            return int(mrCancel);
        });
    }
}

TEST_F(FormulaEditorTest, ItsTextsShowWhole)
{
    edit(-1, [&](TtvxfsFormulaEditor *e) {
        // An empty list means no widget of the dialog has its text cut off.
        EXPECT_EQ(clippedTexts(e), QStringList());
        return int(mrCancel);
    });
}

TEST_F(FormulaEditorTest, OkWithABadScriptAsksWithTheErrorInBrackets)
{
    const QString bad = QStringLiteral("procedure Uno(var Result: Variant);\nbegin\n  Result := ;\nend;\n\nbegin\nend.");
    // One reply for the one question the bad script raises; No must leave the dialog open and the
    // script untouched.
    dialogs.replies = {mrNo};
    bool stillOpen = false;
    EXPECT_FALSE(edit(-1, [&](TtvxfsFormulaEditor *e) {
        ownMemo(e)->setPlainText(bad);
        e->btnOk->trigger();
        // Read inside the hook while the dialog is still open: after No, OK has not closed it, so
        // its result is not mrOk.
        stillOpen = e->result() != mrOk;
        return e->result();
    }));
    EXPECT_TRUE(stillOpen) << "No keeps the dialog open";
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("Ocurrieron errores [")));
    EXPECT_TRUE(dialogs.messages[0].endsWith(QStringLiteral("]. Guardar igualmente?")));
    // The message must be longer than its frame with empty brackets, so the error text really
    // stands between them.
    EXPECT_GT(dialogs.messages[0].size(), QStringLiteral("Ocurrieron errores []. Guardar igualmente?").size());
    EXPECT_EQ(scriptText(), kGoodScript) << "nothing saved";

    // Second pass: Yes saves the uncompilable script as typed and closes with OK.
    dialogs.replies = {mrYes};
    EXPECT_TRUE(edit(-1, [&](TtvxfsFormulaEditor *e) {
        ownMemo(e)->setPlainText(bad);
        e->btnOk->trigger();
        return e->result();
    }));
    EXPECT_EQ(scriptText(), bad) << "saved as typed";
}

TEST_F(FormulaEditorTest, TheCheckButtonReportsSuccessAsInformation)
{
    edit(-1, [&](TtvxfsFormulaEditor *e) {
        e->btnCheckScript->trigger();
        return int(mrCancel);
    });
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0], QStringLiteral("No se produjeron errores"));
    EXPECT_EQ(dialogs.types[0], mtInformation);
}

TEST_F(FormulaEditorTest, ChangingTheLanguageAsksFirst)
{
    // Replies in order: No to the first language change, Yes to the second.
    dialogs.replies = {mrNo, mrYes};
    edit(-1, [&](TtvxfsFormulaEditor *e) {
        const int basic = e->LangCB->findText(QStringLiteral("BasicScript"));
        // setCurrentIndex alone emits no activated signal, so the test emits it as a user's choice
        // would; after No the handler puts PascalScript back.
        e->LangCB->setCurrentIndex(basic);
        e->LangCB->activated(basic);
        EXPECT_EQ(e->LangCB->currentText(), QStringLiteral("PascalScript")) << "No keeps the language";
        EXPECT_EQ(ownMemo(e)->toPlainText(), kGoodScript);

        const int pascal = e->LangCB->findText(QStringLiteral("PascalScript"));
        // Activating the current language asks as well; after Yes the page's code is replaced with
        // an empty program body.
        e->LangCB->activated(pascal);
        EXPECT_EQ(ownMemo(e)->toPlainText(), QStringLiteral("begin\n\nend."));
        EXPECT_EQ(ownMemo(e)->SyntaxType(), stPascal);
        return int(mrCancel);
    });
    // value(0) yields an empty string instead of failing when no question was asked.
    EXPECT_EQ(dialogs.messages.value(0), QStringLiteral("Esto borrarrá todo el código ¿Desea continuar?"));
    // Cancel closes without writing the page back, so the slice keeps its script.
    EXPECT_EQ(scriptText(), kGoodScript) << "Cancel discards";
}

TEST_F(FormulaEditorTest, OkWritesTheLanguagesOfThePagesBack)
{
    edit(-1, [&](TtvxfsFormulaEditor *e) {
        const int js = e->LangCB->findText(QStringLiteral("JScript"));
        e->LangCB->setCurrentIndex(js);
        e->LangCB->activated(js);
        // The memo is overwritten after the change, so the test does not depend on what the
        // language change left in it.
        ownMemo(e)->setPlainText(QStringLiteral("function Uno(Result) { Result = 1; }"));
        e->btnOk->trigger();
        return e->result();
    });
    // OK writes both the page's language and its text back to the slice.
    EXPECT_EQ(scene.slice.GetScriptLanguage(), QStringLiteral("JScript"));
    EXPECT_EQ(scriptText(), QStringLiteral("function Uno(Result) { Result = 1; }"));
}

TEST_F(FormulaEditorTest, TheDataTreeGivesCallTemplatesAndInsertsThem)
{
    struct Case {
        const char *Text, *Name;
    };
    // A declaration's call template keeps the name and one comma for each parameter after the
    // first, with no parentheses when there are none: g declares three parameters in one group, so
    // it gets two commas.
    const Case cases[] = {{"f(a: Integer; b: String)", "f(,)"},
                          {"g(a, b, c: Integer): Integer", "g(,,)"},
                          {"Now: TDateTime", "Now"}};
    edit(-1, [&](TtvxfsFormulaEditor *e) {
        TtvxDataTreeForm *tree = e->DataTree();
        tree->Tabs->setCurrentWidget(tree->FunctionsTS);
        for (const Case &c : cases) {
            // Each item is made current in turn; only the last, Now, is current when the double
            // click inserts it.
            auto *item = new QTreeWidgetItem(tree->FunctionsTree, {QLatin1String(c.Text)});
            tree->FunctionsTree->setCurrentItem(item);
            EXPECT_EQ(tree->GetFieldName(), QLatin1String(c.Name));
        }
        // Emptying the memo first makes the insertion its whole text.
        ownMemo(e)->setPlainText(QString());
        tree->OnDblClick();
        EXPECT_EQ(ownMemo(e)->toPlainText(), QStringLiteral("Now"));
        return int(mrCancel);
    });
}

TEST_F(FormulaEditorTest, TheVariablesTreeListsTheSlice)
{
    TtvxMeasuresContainer *measures = scene.slice.MeasuresContainer();
    // A second measure with an empty caption: the data tree lists it as "Conteo=" and gives it an
    // empty caption node.
    measures->GetMeasure(measures->AddMeasure(nullptr, QStringLiteral("Conteo"), af_Count))->SetCaption(QString());
    edit(-1, [&](TtvxfsFormulaEditor *e) {
        TtvxDataTreeForm *tree = e->DataTree();
        EXPECT_EQ(tree->Measures, (QStringList{QStringLiteral("Amount=Amount"), QStringLiteral("Conteo=")}));
        // Year, the column field, is listed before Region, the row field.
        EXPECT_EQ(tree->Dimensions, (QStringList{QStringLiteral("Year=Year"), QStringLiteral("Region=Region")}));
        QTreeWidgetItem *root = tree->VariablesTree->topLevelItem(0);
        EXPECT_EQ(root->text(0), QStringLiteral("Variables"));
        EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Variables de sistema"));
        EXPECT_EQ(root->child(0)->childCount(), 4);
        // The root's second branch holds the measures, Conteo as its second entry.
        QTreeWidgetItem *conteo = root->child(1)->child(1);
        EXPECT_EQ(conteo->text(0), QStringLiteral("Conteo"));
        EXPECT_EQ(conteo->childCount(), 1);
        EXPECT_EQ(conteo->child(0)->text(0), QString()) << "an empty caption node";
        EXPECT_GT(tree->FunctionsTree->topLevelItem(0)->childCount(), 0) << "the library's categories";
        return int(mrCancel);
    });
}

} // namespace
