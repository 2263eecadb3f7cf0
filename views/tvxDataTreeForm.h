#pragma once
// The data tree beside the formula editor: what a script may use (the system
// variables, the slice's measures, dimensions and fields, the script library's
// functions and classes). A double click in a tree asks the editor to insert the
// name GetFieldName gives.

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TScript;
struct TScriptDescItem;

class TtvxDataTreeForm : public QWidget {
public:
    explicit TtvxDataTreeForm(QWidget *AParent = nullptr);
    ~TtvxDataTreeForm() override;

    TScript *Script() const { return FScript; }
    // Stores the script, then rebuilds the functions, variables and classes trees.
    void SetScript(TScript *Value);
    // Lines "name=caption".
    QStringList SysVariables, Measures, Dimensions, SliceFields;
    void SetColor(const QColor &AColor);
    // Rebuilds the variables tree.
    void UpdateItems();
    // The text a double click inserts; empty without a suitable selection.
    QString GetFieldName() const;

    std::function<void()> OnDblClick;

    QTabWidget *Tabs;
    QWidget *VariablesTS, *FunctionsTS, *ClassesTS;
    QTreeWidget *VariablesTree, *FunctionsTree, *ClassesTree;
    QLabel *FunctionNameL, *FunctionDescL;

private:
    void BuildFunctionsTree();
    void BuildClassesTree();
    void AddFunctionItems(QTreeWidgetItem *AParent, const TScriptDescItem &AItem);
    void FunctionSelected();
    void ClassExpanded(QTreeWidgetItem *AItem);

    TScript *FScript = nullptr;             // not owned
    std::unique_ptr<TScriptDescItem> FXML;  // the library description, made on first use
    bool FUpdating = false;                 // a tree is being rebuilt
    bool FFirstTime = true;                 // UpdateItems has not run yet
};
