/*
 * Builds and runs the column chooser panel. SetCube turns the cube's field tree into checkable
 * tree items and keeps them in depth-first order for access by index. The panel ends through
 * CloseUp, which its buttons, its keys and its being hidden all call; CloseUp acts once, reports
 * the answer to OnCloseUp, then hides the panel and schedules its deletion.
 */
#include "views/tvxCubeColumnChooser.h"

#include "engine/tvxCube.h"
#include "engine/tvxRes.h"
#include "engine/tvxTree.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSizeGrip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

TtvxCubeColumnChooser::TtvxCubeColumnChooser(QWidget *AParent) : QWidget(AParent, Qt::Popup)
{
    // close() does not free the panel; CloseUp frees it with deleteLater instead.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    FTree = new QTreeWidget(this);
    FTree->setHeaderHidden(true);
    layout->addWidget(FTree);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(2, 2, 0, 0);
    footer->addStretch();
    auto *ok = new QPushButton(GetResources()->Get(QStringLiteral("SOkBtn")), this);
    auto *cancel = new QPushButton(GetResources()->Get(QStringLiteral("SCancelBtn")), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(ok, &QPushButton::clicked, this, [this] { CloseUp(true); });
    connect(cancel, &QPushButton::clicked, this, [this] { CloseUp(false); });
    footer->addWidget(ok);
    footer->addWidget(cancel);
    footer->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom | Qt::AlignRight);
    layout->addLayout(footer);
    resize(220, 260);
}

TtvxCubeColumnChooser::~TtvxCubeColumnChooser() = default;

void TtvxCubeColumnChooser::SetCube(TtvxCube *ACube)
{
    // Clearing the tree deletes its items, so the pointers in FNodes go with them; a null cube
    // leaves the panel empty.
    FTree->clear();
    FNodes.clear();
    if (!ACube)
        return;
    // The built tree is freed when SetCube returns; the items keep only the field pointers taken
    // from its nodes.
    const std::unique_ptr<TtvxTree> fields(ACube->Fields()->BuildTree());
    // Held in std::function so the lambda can call itself for each node's children. Each node is
    // added before its children, so A with child B and sibling C gives indexes A 0, B 1 and C 2.
    std::function<void(PtvxTreeNode, QTreeWidgetItem *)> add = [&](PtvxTreeNode ANode, QTreeWidgetItem *AParent) {
        for (PtvxTreeNode n = ANode; n; n = n->NextSibling) {
            auto *field = static_cast<TtvxCommonField *>(n->Data);
            auto *item = AParent ? new QTreeWidgetItem(AParent) : new QTreeWidgetItem(FTree);
            item->setText(0, field->CubeFieldDisplayLabel());
            item->setData(0, Qt::UserRole, QVariant::fromValue<void *>(field));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Checked);
            FNodes.push_back(item);
            add(n->FirstChild, item);
        }
    };
    add(fields->First(), nullptr);
    FTree->expandAll();
}

TtvxCommonField *TtvxCubeColumnChooser::NodeField(int AIndex) const
{
    // at() throws std::out_of_range for an index outside 0 to NodeCount()-1.
    return static_cast<TtvxCommonField *>(FNodes.at(size_t(AIndex))->data(0, Qt::UserRole).value<void *>());
}

bool TtvxCubeColumnChooser::Checked(int AIndex) const
{
    return FNodes.at(size_t(AIndex))->checkState(0) == Qt::Checked;
}

void TtvxCubeColumnChooser::SetChecked(int AIndex, bool AChecked)
{
    FNodes.at(size_t(AIndex))->setCheckState(0, AChecked ? Qt::Checked : Qt::Unchecked);
}

void TtvxCubeColumnChooser::PopupAt(QPoint AGlobal)
{
    move(AGlobal);
    show();
    FTree->setFocus();
}

void TtvxCubeColumnChooser::CloseUp(bool AAccept)
{
    // hide() below fires hideEvent, which calls CloseUp again; the flag is set before the
    // callback, so every later call returns here.
    if (FClosed)
        return;
    FClosed = true;
    if (OnCloseUp)
        OnCloseUp(this, AAccept);
    hide();
    deleteLater();
}

void TtvxCubeColumnChooser::keyPressEvent(QKeyEvent *AEvent)
{
    // Escape is handled here because a popup's default key handling closes it, and the hideEvent
    // that follows would accept.
    switch (AEvent->key()) {
    case Qt::Key_Escape:
        CloseUp(false);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CloseUp(true);
        return;
    default:
        QWidget::keyPressEvent(AEvent);
    }
}

// A press outside closes the panel without a word from us: that accepts.
void TtvxCubeColumnChooser::hideEvent(QHideEvent *AEvent)
{
    QWidget::hideEvent(AEvent);
    // Only a hide that CloseUp did not start accepts.
    if (!FClosed)
        CloseUp(true);
}
