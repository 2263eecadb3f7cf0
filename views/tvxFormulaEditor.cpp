/*
 * A modal script editor with two tabbed pages: the component's common script and its own script,
 * whose parent is the common one. The tab pages and the vectors FScripts, FSources and FLanguages
 * run in parallel, so index i is page i everywhere. Edit rebuilds the pages from the component,
 * fills the data tree and runs the dialog; a double click in the tree inserts a field name at the
 * memo's cursor. CompileAll recompiles each page from its memo text with the system variables
 * declared. OK compiles first, asks before saving if there are errors, then Save writes the texts
 * and languages back to the component.
 */
#include "views/tvxFormulaEditor.h"

#include "views/tvxDataTreeForm.h"
#include "views/tvxDialogControls.h"
#include "views/tvxDialogTexts.h"

#include "slice/tvxInterpreter.h"
#include "slice/tvxMeasureField.h"
#include "slice/tvxScriptTemplates.h"
#include "slice/tvxSlice.h"
#include "slice/tvxSliceField.h"

#include "engine/tvxComponent.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/script/Script.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/ScreenFit.h"
#include "platform/widgets/SyntaxMemo.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The system variables every page declares, with their script types.
constexpr std::pair<const char *, const char *> kSystemVariables[] = {
    {"Dimensions", "TDimensions"}, {"Measures", "TMeasures"}, {"SliceFields", "TtvxSliceFields"},
    {"CustomObject", "TtvxCustomObject"}};

QIcon toolImage(int AIndex)
{
    return tvxImageIcon(GetResources()->ToolImages(), AIndex);
}

// The lines of a text list as the memo shows them.
QString memoText(const TStrings *ALines)
{
    // A null list gives an empty text.
    QStringList lines;
    for (int i = 0; ALines && i < ALines->Count(); ++i)
        lines << ALines->Strings(i);
    return lines.join(QLatin1Char('\n'));
}

// Gives one "Name=Caption" line per level that has a region field; a subgroup level becomes "Name
// SubGroup=Caption", and levels without a region field are skipped.
QStringList axisDimensions(const TtvxAxisContainer *AAxis)
{
    QStringList lines;
    for (qint16 l = 0; l < AAxis->LevelCount(); ++l) {
        const TtvxAxisLevelInfo info = AAxis->GetLevelInfoWOMeasures(l);
        if (!info.RegionField)
            continue;
        QString name = info.RegionField->Name();
        if (info.LevelType == tvATLT_SubGroup)
            name += QStringLiteral(" SubGroup");
        lines << name + QLatin1Char('=') + info.RegionField->Caption();
    }
    return lines;
}

} // namespace

TtvxfsFormulaEditor::TtvxfsFormulaEditor(QWidget *AOwner) : QDialog(AOwner)
{
    // Wide enough for a script line beside the data tree.
    FitToScreen(this, QSize(900, 600));
    setWindowTitle(tvxText("sFormulaEditor"));
    MainToolbar = new QToolBar(this);
    btnCheckScript = MainToolbar->addAction(toolImage(23), tvxText("sCheckBtn"));
    btnOk = MainToolbar->addAction(toolImage(0), tvxText("sOkBtn"));
    btnCancel = MainToolbar->addAction(toolImage(2), tvxText("sCancelBtn"));
    btnCancel->setToolTip(tvxText("sCancelBtn"));
    LangCB = new QComboBox(this);
    LangCB->setFixedWidth(145);
    MainToolbar->addWidget(LangCB);
    // Names beginning with an at sign are internal languages.
    for (const QString &language : TScript::Languages())
        if (!language.startsWith(QLatin1Char('@')))
            LangCB->addItem(language);

    // The splitter takes the script pages and the data tree as its children below; the script side
    // gets the stretch.
    ScriptPages = new QTabWidget;
    FDataTree = new TtvxDataTreeForm;
    FDataTree->OnDblClick = [this] { InsertFieldName(); };
    auto *split = new QSplitter(Qt::Horizontal);
    split->addWidget(ScriptPages);
    split->addWidget(FDataTree);
    split->setStretchFactor(0, 1);
    // The data tree starts at its minimum hint width and the script pages take the rest of the
    // dialog's width.
    split->setSizes({width() - FDataTree->minimumSizeHint().width(), FDataTree->minimumSizeHint().width()});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MainToolbar);
    layout->addWidget(split, 1);

    // Only the names are kept for the data tree; the types are used when compiling.
    for (const auto &[name, type] : kSystemVariables)
        FVariables << QLatin1String(name);

    connect(btnCheckScript, &QAction::triggered, this, [this] { CheckScript(); });
    connect(btnOk, &QAction::triggered, this, [this] { TryClose(mrOk); });
    connect(btnCancel, &QAction::triggered, this, [this] { TryClose(mrCancel); });
    connect(LangCB, &QComboBox::activated, this, [this] { LanguageChosen(); });
    connect(ScriptPages, &QTabWidget::currentChanged, this, [this] { ShowPageLanguage(); });
}

TtvxfsFormulaEditor::~TtvxfsFormulaEditor() = default;

// --- pages ---

bool TtvxfsFormulaEditor::Edit(int PositionTo)
{
    // removeTab does not delete the page, so each memo is deleted here before the parallel vectors
    // are cleared, keeping page i and index i in step.
    while (ScriptPages->count() > 0) {
        QWidget *page = ScriptPages->widget(0);
        ScriptPages->removeTab(0);
        delete page;
    }
    FScripts.clear();
    FSources.clear();
    FLanguages.clear();
    AddPage(QStringLiteral("common"), FComponent->GetCommonScriptLanguage(), nullptr, FComponent->GetCommonScript());
    // Done on the common script only, which page 1 then gets as its parent.
    RegisterScriptClasses(*FScripts[0]);
    AddPage(FComponent->Name(), FComponent->GetScriptLanguage(), FScripts[0].get(), FComponent->GetScript());
    FDataTree->SysVariables = FVariables;
    // Measures, dimensions and slice fields are listed only for a slice; any other component shows
    // the system variables alone.
    if (dynamic_cast<TtvxSlice *>(FComponent))
        FillDataTree();
    FDataTree->SetScript(FScripts[0].get());
    FDataTree->UpdateItems();
    // AddPage makes each new page current, so the line is sought on the component's own page,
    // index 1.
    if (PositionTo != -1)
        Memo(ScriptPages->currentIndex())->GotoLine(PositionTo);
    ShowPageLanguage();
    // True only when the dialog closes with OK; the sources are saved before that in TryClose.
    return ExecModal(this) == mrOk;
}

void TtvxfsFormulaEditor::AddPage(const QString &AName, const QString &ALanguage, TScript *AParent,
                                  const TStrings *ASource)
{
    auto script = std::make_unique<TScript>();
    script->SetLanguage(ALanguage);
    script->SetParent(AParent);
    const QString text = memoText(ASource);
    script->SetText(text);
    FScripts.push_back(std::move(script));
    // The source is kept so Save can write the edited text back; a null source gives an empty page
    // and is skipped on save.
    FSources.push_back(const_cast<TStrings *>(ASource));
    // An empty language is recorded as the default one, so the default is what gets saved.
    FLanguages.push_back(ALanguage.isEmpty() ? TScript::DefaultLanguage() : ALanguage);
    auto *memo = new TSyntaxMemo;
    memo->setPlainText(text);
    memo->SetSyntaxType(SyntaxTypeOfLanguage(FLanguages.back()));
    ScriptPages->addTab(memo, AName);
    ScriptPages->setCurrentWidget(memo);
    memo->setFocus();
}

// An index outside the pages gives nullptr, which InsertFieldName checks.
TSyntaxMemo *TtvxfsFormulaEditor::Memo(int APage) const
{
    return static_cast<TSyntaxMemo *>(ScriptPages->widget(APage));
}

void TtvxfsFormulaEditor::FillDataTree()
{
    // Called only after Edit has checked that the component is a slice.
    const auto *slice = static_cast<TtvxSlice *>(FComponent);
    QStringList measures, sliceFields;
    const TtvxMeasuresContainer *container = slice->MeasuresContainer();
    for (int i = 0; i < container->Count(); ++i)
        measures << container->GetMeasure(i)->Name() + QLatin1Char('=') + container->GetMeasure(i)->StoredCaption();
    for (int i = 0; i < slice->GetSliceFieldCount(); ++i)
        sliceFields << slice->GetSliceField(i)->FieldName() + QLatin1Char('=') + slice->GetSliceField(i)->Caption();
    FDataTree->Measures = measures;
    FDataTree->Dimensions = axisDimensions(slice->XAxisContainer()) + axisDimensions(slice->YAxisContainer());
    FDataTree->SliceFields = sliceFields;
}

// --- compiling ---

bool TtvxfsFormulaEditor::CompileAll(QString &AError)
{
    AError.clear();
    bool ok = true;
    // Stops at the first page that fails to compile; the pages after it are not recompiled.
    for (size_t i = 0; i < FScripts.size() && ok; ++i) {
        TScript &script = *FScripts[i];
        script.Clear();
        script.SetLanguage(FLanguages[i]);
        // Only the types matter for compiling: the editor never runs the script.
        for (const auto &[name, type] : kSystemVariables)
            script.AddObject(QLatin1String(name), QLatin1String(type), nullptr);
        // The memo's text is compiled, not the text the script was loaded with, so unsaved edits
        // are checked.
        script.SetText(Memo(int(i))->toPlainText());
        ok = script.Compile();
    }
    for (const auto &script : FScripts)
        if (!script->ErrorMessage().isEmpty()) {
            AError = script->ErrorMessage();
            break;
        }
    return ok;
}

void TtvxfsFormulaEditor::CheckScript()
{
    QString error;
    if (CompileAll(error))
        MessageDlg(tvxText("sNoErrors"), mtInformation, mbOK);
    else
        MessageDlg(error, mtError, mbOK);
}

// --- closing ---

void TtvxfsFormulaEditor::TryClose(int AResult)
{
    if (AResult == mrOk) {
        QString error;
        // With errors, answering No keeps the dialog open; Yes saves the scripts as they are.
        if (!CompileAll(error) &&
            MessageDlg(Format(tvxText("sScriptErrorsFound"), {Variant(error)}), mtConfirmation, mbYes | mbNo) != mrYes)
            return;
        Save();
    }
    // Cancel reaches here without saving, leaving the component's scripts unchanged.
    done(AResult);
}

void TtvxfsFormulaEditor::Save()
{
    // Page 0's language goes to the common script and page 1's to the component's own script.
    for (size_t i = 0; i < FSources.size(); ++i) {
        if (FSources[i])
            FSources[i]->SetText(Memo(int(i))->toPlainText());
        if (i == 0)
            FComponent->SetCommonScriptLanguage(FLanguages[i]);
        else if (i == 1)
            FComponent->SetScriptLanguage(FLanguages[i]);
    }
}

// --- languages ---

void TtvxfsFormulaEditor::ShowPageLanguage()
{
    const int page = ScriptPages->currentIndex();
    // The match ignores case; a language the combo does not list clears the combo's selection.
    if (page >= 0 && page < int(FLanguages.size()))
        LangCB->setCurrentIndex(LangCB->findText(FLanguages[size_t(page)], Qt::MatchFixedString));
}

void TtvxfsFormulaEditor::LanguageChosen()
{
    const int page = ScriptPages->currentIndex();
    if (page < 0)
        return;
    // Declining puts the combo back on the page's language.
    if (MessageDlg(tvxText("dsClearScript"), mtConfirmation, mbYes | mbNo) != mrYes) {
        ShowPageLanguage();
        return;
    }
    const QString language = LangCB->currentText();
    // The page's old text is replaced by the empty script of the new language; the component sees
    // the change only if the dialog is saved.
    FLanguages[size_t(page)] = language;
    TStringList empty;
    MakeEmptyScript(empty, language);
    TSyntaxMemo *memo = Memo(page);
    memo->setPlainText(memoText(&empty));
    memo->SetSyntaxType(SyntaxTypeOfLanguage(language));
    memo->setFocus();
}

void TtvxfsFormulaEditor::InsertFieldName()
{
    TSyntaxMemo *memo = Memo(ScriptPages->currentIndex());
    if (!memo)
        return;
    // The name goes in at the memo's cursor, replacing any selection.
    memo->textCursor().insertText(FDataTree->GetFieldName());
    memo->setFocus();
}
