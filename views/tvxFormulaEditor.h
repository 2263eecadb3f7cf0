#pragma once
// The formula editor: the common script and the component's own script on two tabs,
// each in a colouring memo with its language, a compile check, and the data tree of
// what a script may use. Nothing reaches the component before OK is accepted.

#include <QDialog>

#include <memory>
#include <vector>

class QComboBox;
class QTabWidget;
class QToolBar;
class QAction;
class TScript;
class TStrings;
class TSyntaxMemo;
class TtvxComponent;
class TtvxDataTreeForm;

class TtvxfsFormulaEditor : public QDialog {
public:
    explicit TtvxfsFormulaEditor(QWidget *AOwner = nullptr);
    ~TtvxfsFormulaEditor() override;

    TtvxComponent *ScriptComponent() const { return FComponent; }
    void SetScriptComponent(TtvxComponent *Value) { FComponent = Value; }
    // Shows the component's scripts with the caret at line PositionTo (from 1; -1: left
    // where it is); answers true when the form closed with OK.
    bool Edit(int PositionTo);

    // Compiles every page in order, stopping at the first that fails; AError gets the
    // message of the first script with one.
    bool CompileAll(QString &AError);
    TSyntaxMemo *Memo(int APage) const;
    int PageCount() const { return int(FScripts.size()); }

    QToolBar *MainToolbar;
    QAction *btnCheckScript, *btnOk, *btnCancel;
    QComboBox *LangCB;
    QTabWidget *ScriptPages;
    TtvxDataTreeForm *DataTree() const { return FDataTree; }

protected:
    // Escape and the window's close button cancel.
    void reject() override { TryClose(2); }

private:
    void AddPage(const QString &AName, const QString &ALanguage, TScript *AParent, const TStrings *ASource);
    void FillDataTree();
    void CheckScript();
    void TryClose(int AResult);
    void Save();
    void LanguageChosen();
    void ShowPageLanguage();
    void InsertFieldName();

    TtvxComponent *FComponent = nullptr;             // not owned
    std::vector<std::unique_ptr<TScript>> FScripts;  // one per page
    std::vector<TStrings *> FSources;                // the component's texts, one per page; not owned
    std::vector<QString> FLanguages;                 // each page's language
    QStringList FVariables;                          // the system variable names
    TtvxDataTreeForm *FDataTree;
};
