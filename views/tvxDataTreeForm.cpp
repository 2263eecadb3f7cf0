/*
 * Builds a three-page browser of what a script can use. Variables come from the lists set on the
 * form; functions and classes come from the script's description, which is parsed on first need
 * and kept. Setting a script fills all pages. The functions and classes pages are built again when
 * shown if they are still empty, and class members are read only when a class node first opens.
 * Choosing a function shows its declaration and description below the tree, and GetFieldName turns
 * the current node into text to insert. A double click in any tree raises OnDblClick.
 */
#include "views/tvxDataTreeForm.h"

#include "views/tvxDialogTexts.h"

#include "platform/script/Script.h"

#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Where a function node keeps its description key.
constexpr int kDescriptionRole = Qt::UserRole;
// Marks a class node whose members are not listed yet.
const QString kMorePlaceholder = QStringLiteral("more...");

// A flat, read-only tree without a header; BuildClassesTree turns decoration on for the classes
// tree.
QTreeWidget *treeIn(QWidget *AParent)
{
    auto *tree = new QTreeWidget(AParent);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return tree;
}

QTreeWidgetItem *node(QTreeWidgetItem *AParent, const QString &AText)
{
    return new QTreeWidgetItem(AParent, {AText});
}

// Makes every node that has children bold, recursing through the whole subtree.
void boldParents(QTreeWidgetItem *AItem)
{
    if (AItem->childCount() > 0) {
        QFont f = AItem->font(0);
        f.setBold(true);
        AItem->setFont(0, f);
    }
    for (int i = 0; i < AItem->childCount(); ++i)
        boldParents(AItem->child(i));
}

} // namespace

TtvxDataTreeForm::TtvxDataTreeForm(QWidget *AParent) : QWidget(AParent)
{
    setWindowTitle(tvxText("2100"));
    resize(181, 341);
    Tabs = new QTabWidget(this);
    Tabs->setUsesScrollButtons(false);
    VariablesTS = new QWidget;
    FunctionsTS = new QWidget;
    ClassesTS = new QWidget;
    Tabs->addTab(VariablesTS, tvxText("2102"));
    Tabs->addTab(FunctionsTS, tvxText("2103"));
    Tabs->addTab(ClassesTS, tvxText("2106"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Tabs);

    VariablesTree = treeIn(VariablesTS);
    (new QVBoxLayout(VariablesTS))->addWidget(VariablesTree);
    FunctionsTree = treeIn(FunctionsTS);
    // The hint panel under the functions tree: the declaration in bold on top, with the
    // description filling the rest.
    auto *hint = new QWidget;
    FunctionNameL = new QLabel(hint);
    QFont bold = FunctionNameL->font();
    bold.setBold(true);
    FunctionNameL->setFont(bold);
    FunctionNameL->setWordWrap(true);
    FunctionNameL->setAutoFillBackground(true);
    FunctionNameL->setStyleSheet(QStringLiteral("background: #ffffe1"));
    FunctionDescL = new QLabel(hint);
    FunctionDescL->setWordWrap(true);
    FunctionDescL->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FunctionDescL->setStyleSheet(QStringLiteral("background: white"));
    auto *hintLayout = new QVBoxLayout(hint);
    hintLayout->setContentsMargins(0, 0, 0, 0);
    hintLayout->setSpacing(0);
    hintLayout->addWidget(FunctionNameL);
    hintLayout->addWidget(FunctionDescL, 1);
    auto *split = new QSplitter(Qt::Vertical, FunctionsTS);
    split->addWidget(FunctionsTree);
    split->addWidget(hint);
    // Gives the tree the extra height when the splitter grows.
    split->setStretchFactor(0, 3);
    (new QVBoxLayout(FunctionsTS))->addWidget(split);
    ClassesTree = treeIn(ClassesTS);
    (new QVBoxLayout(ClassesTS))->addWidget(ClassesTree);
    // Every page got a layout above, so layout() is not null here.
    for (QWidget *page : {VariablesTS, FunctionsTS, ClassesTS})
        page->layout()->setContentsMargins(0, 0, 0, 0);

    for (QTreeWidget *tree : {VariablesTree, FunctionsTree, ClassesTree})
        connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] {
            if (OnDblClick)
                OnDblClick();
        });
    // Each change of the current function refreshes the hint, except during rebuilds that set
    // FUpdating.
    connect(FunctionsTree, &QTreeWidget::currentItemChanged, this, [this] { FunctionSelected(); });
    // Class members are loaded the first time a class node opens.
    connect(ClassesTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *AItem) { ClassExpanded(AItem); });
    connect(Tabs, &QTabWidget::currentChanged, this, [this] {
        // A page left empty, for example because no script was set, is tried again each time it is
        // shown; a filled page is kept.
        if (Tabs->currentWidget() == FunctionsTS && FunctionsTree->topLevelItemCount() == 0)
            BuildFunctionsTree();
        if (Tabs->currentWidget() == ClassesTS && ClassesTree->topLevelItemCount() == 0)
            BuildClassesTree();
    });
}

TtvxDataTreeForm::~TtvxDataTreeForm() = default;

void TtvxDataTreeForm::SetColor(const QColor &AColor)
{
    for (QTreeWidget *tree : {VariablesTree, FunctionsTree, ClassesTree}) {
        QPalette p = tree->palette();
        p.setColor(QPalette::Base, AColor);
        tree->setPalette(p);
    }
}

void TtvxDataTreeForm::SetScript(TScript *Value)
{
    FScript = Value;
    BuildFunctionsTree();
    UpdateItems();
    BuildClassesTree();
}

// --- variables ---

void TtvxDataTreeForm::UpdateItems()
{
    FUpdating = true;
    VariablesTree->clear();
    auto *root = new QTreeWidgetItem(VariablesTree, {tvxText("dtVar")});
    QTreeWidgetItem *sys = node(root, tvxText("dtSysVar"));
    // System variables show only the part before the first '='; "a=b" shows as a.
    for (const QString &name : SysVariables)
        node(sys, name.section(QLatin1Char('='), 0, 0));
    const std::pair<const char *, const QStringList *> groups[] = {
        {"dtMeasures", &Measures}, {"dtDimensions", &Dimensions}, {"dtSliceFields", &SliceFields}};
    for (const auto &[key, lines] : groups) {
        QTreeWidgetItem *group = node(root, tvxText(key));
        for (const QString &line : *lines)
            node(node(group, line.section(QLatin1Char('='), 0, 0)), line.section(QLatin1Char('='), 1));
    }
    boldParents(root);
    VariablesTree->expandAll();
    VariablesTree->scrollToItem(root);
    FUpdating = false;
    FFirstTime = false;
}

// --- functions ---

void TtvxDataTreeForm::BuildFunctionsTree()
{
    if (!FScript)
        return;
    // Parsed once and shared with BuildClassesTree.
    if (!FXML)
        FXML = std::make_unique<TScriptDescItem>(FScript->Description());
    // Mutes FunctionSelected while clear() and the rebuild move the current item.
    FUpdating = true;
    FunctionsTree->clear();
    auto *root = new QTreeWidgetItem(FunctionsTree, {tvxText("dtFunc")});
    // A description without a Functions entry leaves only the root node.
    if (const TScriptDescItem *functions = FXML->Find(QStringLiteral("Functions")))
        AddFunctionItems(root, *functions);
    boldParents(root);
    FunctionsTree->expandAll();
    FUpdating = false;
}

void TtvxDataTreeForm::AddFunctionItems(QTreeWidgetItem *AParent, const TScriptDescItem &AItem)
{
    for (const TScriptDescItem &item : AItem.Items) {
        // An item with children is a category and is recursed into; a leaf is a function.
        const bool category = !item.Items.empty();
        // A function's node drops the procedure or function key word.
        const QString text = category ? ScriptEngineText(item.Text) : item.Text.section(QLatin1Char(' '), 1);
        // An entry whose shown text is "hidden" is left out together with its whole subtree.
        if (text.compare(QLatin1String("hidden"), Qt::CaseInsensitive) == 0)
            continue;
        QTreeWidgetItem *n = node(AParent, text);
        if (category) {
            AddFunctionItems(n, item);
        } else {
            // The full declaration is kept for the hint's name line; the description goes under
            // kDescriptionRole.
            n->setData(0, Qt::UserRole + 1, item.Text);
            n->setData(0, kDescriptionRole, item.Description);
        }
    }
}

void TtvxDataTreeForm::FunctionSelected()
{
    if (FUpdating)
        return;
    const QTreeWidgetItem *item = FunctionsTree->currentItem();
    // Only leaves below the root are functions; the root and category nodes clear the hint.
    const bool function = item && item->childCount() == 0 && item->parent();
    FunctionNameL->setText(function ? item->data(0, Qt::UserRole + 1).toString() : QString());
    FunctionDescL->setText(function ? ScriptEngineText(item->data(0, kDescriptionRole).toString()) : QString());
}

// --- classes ---

void TtvxDataTreeForm::BuildClassesTree()
{
    if (!FScript)
        return;
    if (!FXML)
        FXML = std::make_unique<TScriptDescItem>(FScript->Description());
    FUpdating = true;
    ClassesTree->clear();
    auto *root = new QTreeWidgetItem(ClassesTree, {tvxText("2106")});
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);
    if (const TScriptDescItem *classes = FXML->Find(QStringLiteral("Classes")))
        for (size_t i = 0; i < classes->Items.size(); ++i) {
            QTreeWidgetItem *c = node(root, classes->Items[i].Text);
            // The index into the Classes list lets ClassExpanded find this class's members later.
            c->setData(0, Qt::UserRole, int(i));
            // A single placeholder child makes the node expandable before its members are read.
            node(c, kMorePlaceholder);
        }
    ClassesTree->setRootIsDecorated(true);
    root->setExpanded(true);
    FUpdating = false;
}

void TtvxDataTreeForm::ClassExpanded(QTreeWidgetItem *AItem)
{
    // Only a node that still holds just the placeholder is filled, so reopening a class does not
    // add its members twice.
    if (AItem->childCount() != 1 || AItem->child(0)->text(0) != kMorePlaceholder || !FXML)
        return;
    // The placeholder is removed before the index check, so a bad index leaves the node empty.
    delete AItem->takeChild(0);
    const TScriptDescItem *classes = FXML->Find(QStringLiteral("Classes"));
    const int index = AItem->data(0, Qt::UserRole).toInt();
    if (!classes || index < 0 || index >= int(classes->Items.size()))
        return;
    for (const TScriptDescItem &member : classes->Items[size_t(index)].Items)
        node(AItem, member.Text);
}

// --- names to insert ---

QString TtvxDataTreeForm::GetFieldName() const
{
    if (Tabs->currentWidget() == VariablesTS) {
        const QTreeWidgetItem *item = VariablesTree->currentItem();
        // Only leaves give text here: system variable names and value nodes. Group nodes and name
        // nodes with a value beneath them give nothing.
        return item && item->childCount() == 0 ? item->text(0) : QString();
    }
    if (Tabs->currentWidget() != FunctionsTS)
        return QString();
    const QTreeWidgetItem *item = FunctionsTree->currentItem();
    if (!item || item->childCount() > 0)
        return QString();
    const QString text = item->text(0);
    // Counts the parameters: an opening parenthesis counts as one, and each comma or semicolon
    // adds one more.
    const int n = (text.contains(QLatin1Char('(')) ? 1 : 0) + int(text.count(QLatin1Char(','))) +
                  int(text.count(QLatin1Char(';')));
    // Returns the name with a parenthesis holding n-1 commas. "Max(a, b: Integer): Integer" gives
    // n=2 and so "Max(,)".
    if (n > 0)
        return text.left(text.indexOf(QLatin1Char('(')) + 1) + QString(n - 1, QLatin1Char(',')) + QLatin1Char(')');
    // Without a parenthesis, the text before the first colon is kept; "Now:TDateTime" gives "Now".
    return text.section(QLatin1Char(':'), 0, 0);
}
