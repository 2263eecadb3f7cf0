/*
 * Builds the field list window and ties it to a slice through the editor component that owns it.
 * RebuildTree copies the slice's field tree into a QTreeWidget under a cube item, and each item
 * carries its field pointer in FieldRole. The Add button, the rename menu and the drag started in
 * the viewport event filter all read the current item through FieldOf. The editor registers as a
 * listener and free-notification client of its slice. It rebuilds the tree when the slice is
 * replaced or freed, or when an action owned by a slice reaches it while the window shows.
 */
#include "views/tvxFieldEditor.h"

#include "views/tvxSliceGrid.h"
#include "views/tvxSliceGridToolbar.h"

#include "engine/tvxAlerts.h"
#include "engine/tvxCube.h"
#include "engine/tvxRes.h"
#include "platform/graphics/ImageListIcon.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/DragManager.h"
#include "platform/widgets/Menus.h"
#include "slice/tvxSlice.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QString res(const char *AKey)
{
    return GetResources()->Get(QString::fromLatin1(AKey));
}

// The area lines: the text's escaped line breaks become real ones.
QStringList areaLines()
{
    // Line i of this text labels area index i, which AddClick maps to a region: 0 page filters, 1
    // Y axis, 2 X axis, 3 measures.
    QString text = res("sFieldFormAreaText");
    text.replace(QRegularExpression(QStringLiteral("'#\\$D#\\$A'"), QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("\n"));
    return text.split(QLatin1Char('\n'));
}

// Holds the slice field pointer as void*; the cube's item holds nullptr.
constexpr int FieldRole = Qt::UserRole + 1;

constexpr int kCubeImage = 0, kFieldImage = 2; // in the engine's field images

} // namespace

// --- drag item ---

void TtvxFieldDragItem::InitDrag(TObject *AItem)
{
    // While a drag is running, its item is kept and a new one is ignored.
    if (InDrag())
        return;
    FItem = AItem;
    TtvxCustomDragItem::InitDrag(nullptr, nullptr);
}

// --- the window ---

TtvxFieldForm::TtvxFieldForm(TtvxFieldEditor *AEditor) : QWidget(nullptr, Qt::Tool), FEditor(AEditor)
{
    setWindowTitle(res("sFieldFormCaption"));
    resize(207, 381);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FDragLabel = new QLabel(res("sFieldFormDragLabel"), this);
    FDragLabel->setFixedHeight(17);
    layout->addWidget(FDragLabel);
    FFieldTree = new QTreeWidget(this);
    FFieldTree->setHeaderHidden(true);
    FFieldTree->setIndentation(19);
    FFieldTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // A tree's mouse events arrive at its viewport, so drag and right-click handling is filtered
    // there.
    FFieldTree->viewport()->installEventFilter(this);
    layout->addWidget(FFieldTree, 1);
    auto *bottom = new QWidget(this);
    bottom->setFixedHeight(29);
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(2, 2, 2, 2);
    FAddBtn = new QPushButton(GetResources()->Get(QStringLiteral("sFieldFormAddBtn")), bottom);
    FAddBtn->setFixedSize(75, 25);
    FAddBtn->setDefault(true);
    FAreaList = new QComboBox(bottom);
    FAreaList->addItems(areaLines());
    row->addWidget(FAddBtn);
    row->addWidget(FAreaList, 1);
    layout->addWidget(bottom);

    FTreeMenu = std::make_unique<TPopupMenu>();
    TMenuItem *rename = FTreeMenu->Items().Add(res("sFieldFormRename"));
    rename->OnClick = [this](TMenuItem *) { RenameClick(); };
    // Rename is enabled only when there is a current item; a right press has already made the item
    // under the mouse current.
    FTreeMenu->OnPopup = [this, rename](TPopupMenu *) { rename->Enabled = FFieldTree->currentItem() != nullptr; };

    connect(FAddBtn, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(FFieldTree, &QTreeWidget::currentItemChanged, this, [this] { UpdateAddBtn(); });
    // The position comes in viewport coordinates, so it is mapped from the viewport rather than
    // from the tree.
    connect(FFieldTree, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        const QPoint g = FFieldTree->viewport()->mapToGlobal(p);
        FTreeMenu->Popup(g.x(), g.y());
    });
}

TtvxFieldForm::~TtvxFieldForm() = default;

TtvxSliceField *TtvxFieldForm::FieldOf(const QTreeWidgetItem *AItem)
{
    // A missing item and the cube's item both give nullptr.
    return AItem ? static_cast<TtvxSliceField *>(AItem->data(0, FieldRole).value<void *>()) : nullptr;
}

void TtvxFieldForm::RebuildTree()
{
    // Painting stays off while the items are replaced and expanded.
    FFieldTree->setUpdatesEnabled(false);
    FFieldTree->clear();
    TtvxSlice *slice = FEditor->Slice();
    const TtvxCube *cube = slice ? slice->Cube() : nullptr;
    // With no slice, no cube or an empty cube caption, the top item shows the default caption from
    // the resources.
    const QString caption = cube && !cube->Caption().isEmpty() ? cube->Caption() : res("sDefCubeCaption");
    auto *top = new QTreeWidgetItem(FFieldTree, QStringList(caption));
    top->setData(0, FieldRole, QVariant::fromValue<void *>(nullptr));
    top->setIcon(0, ImageListIcon(GetResources()->FieldsImages(), kCubeImage));
    if (slice) {
        // The built tree is owned here and freed on return; the items keep only the field pointers
        // its nodes hold.
        std::unique_ptr<TtvxTree> tree(slice->SliceFields()->BuildTree());
        // Walks each sibling chain and recurses into first children, so the widget tree mirrors
        // the node tree at any depth.
        std::function<void(PtvxTreeNode, QTreeWidgetItem *)> copy = [&](PtvxTreeNode n, QTreeWidgetItem *parent) {
            for (; n; n = n->NextSibling) {
                auto *f = static_cast<TtvxSliceField *>(n->Data);
                auto *item = new QTreeWidgetItem(parent, QStringList(f->Caption()));
                item->setData(0, FieldRole, QVariant::fromValue<void *>(f));
                item->setIcon(0, ImageListIcon(GetResources()->FieldsImages(), kFieldImage));
                copy(n->FirstChild, item);
            }
        };
        copy(tree->First(), top);
    }
    // Picks the first area when none is chosen, so AddClick never sees -1.
    if (FAreaList->currentIndex() < 0)
        FAreaList->setCurrentIndex(0);
    FFieldTree->expandAll();
    FFieldTree->setUpdatesEnabled(true);
    // clear() left no current item, so the button stays disabled until one is chosen.
    UpdateAddBtn();
}

void TtvxFieldForm::UpdateAddBtn()
{
    FAddBtn->setEnabled(FieldOf(FFieldTree->currentItem()) != nullptr);
}

void TtvxFieldForm::AddClick()
{
    TtvxSlice *slice = FEditor->Slice();
    TtvxSliceField *f = FieldOf(FFieldTree->currentItem());
    if (!slice || !f)
        return;
    // Each area index adds the field to one container; a measure added this way uses af_Sum, and
    // an index with no case adds nothing.
    switch (FAreaList->currentIndex()) {
    case 0: slice->PageContainer()->AddFilterField(f, f->FieldName(), f->Caption()); break;
    case 1: slice->YAxisContainer()->AddDimension(f, f->FieldName(), f->Caption()); break;
    case 2: slice->XAxisContainer()->AddDimension(f, f->FieldName(), f->Caption()); break;
    case 3: slice->MeasuresContainer()->AddMeasure(f, f->FieldName(), af_Sum, f->Caption()); break;
    default: break;
    }
}

void TtvxFieldForm::RenameClick()
{
    TtvxSlice *slice = FEditor->Slice();
    QTreeWidgetItem *item = FFieldTree->currentItem();
    if (!item)
        return;
    TtvxSliceField *f = FieldOf(item);
    // The cube's item renames the cube; without a cube, no question is asked.
    if (!f) {
        TtvxCube *cube = slice ? slice->Cube() : nullptr;
        if (!cube)
            return;
        QString value = cube->Caption();
        if (InputQuery(res("sCubeChangeCaption"), res("sCubeChangePropmpt"), value))
            cube->SetCaption(value);
        return;
    }
    QString value = f->Caption();
    if (!InputQuery(res("sFieldLabelChangeCaption"), res("sFieldLabelChangePropmpt"), value))
        return;
    // The caption change runs inside the slice's update bracket.
    slice->BeginUpdate();
    f->SetCaption(value);
    slice->EndUpdate();
}

// A left press on a field arms a drag that starts past the drag distance; a right press
// selects the item under the mouse for the menu.
bool TtvxFieldForm::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // Events of other objects go to the base filter; the viewport's non-mouse events pass through
    // untouched.
    if (AWatched != FFieldTree->viewport())
        return QWidget::eventFilter(AWatched, AEvent);
    const QEvent::Type type = AEvent->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto *me = static_cast<QMouseEvent *>(AEvent);
    switch (type) {
    case QEvent::MouseButtonPress:
        if (me->button() == Qt::RightButton) {
            if (QTreeWidgetItem *item = FFieldTree->itemAt(me->position().toPoint()))
                FFieldTree->setCurrentItem(item);
        } else if (me->button() == Qt::LeftButton) {
            if (QTreeWidgetItem *item = FFieldTree->itemAt(me->position().toPoint()))
                FFieldTree->setCurrentItem(item);
            FPressPos = me->position().toPoint();
        }
        // Presses are never consumed, so the tree still selects and expands as usual.
        return false;
    case QEvent::MouseMove:
        if (!FPressPos.isNull() && (me->buttons() & Qt::LeftButton) &&
            (me->position().toPoint() - FPressPos).manhattanLength() > QApplication::startDragDistance()) {
            // Disarming first means one press starts at most one drag, even when it lands on the
            // cube item.
            FPressPos = QPoint();
            TtvxSliceField *f = FieldOf(FFieldTree->currentItem());
            // Dragging the cube's item does nothing.
            if (!f)
                return true;
            if (!FDragObject)
                FDragObject = std::make_unique<TtvxFieldDragItem>();
            FDragObject->InitDrag(f);
            // BeginDrag always gets the single drag object the form keeps for every drag.
            DragManager().BeginDrag(nullptr, FDragObject.get(), true);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        // A release disarms, so a later move without a new press starts nothing.
        FPressPos = QPoint();
        return false;
    default:
        return false;
    }
}

// --- the editor ---

TtvxFieldEditor::TtvxFieldEditor(TComponent *AOwner) : TComponent(AOwner), FForm(std::make_unique<TtvxFieldForm>(this))
{
    // No slice is set yet, so the list shows only the cube item with the default caption.
    FForm->RebuildTree();
}

TtvxFieldEditor::~TtvxFieldEditor()
{
    // Unhooking the slice also rebuilds the tree, which needs the form, so the form is freed only
    // afterwards.
    SetSlice(nullptr);
    FForm.reset();
}

void TtvxFieldEditor::SetSlice(TtvxSlice *Value)
{
    // Setting the same slice again changes nothing, not even the tree.
    if (Value == FSlice)
        return;
    if (FSlice) {
        FSlice->ListnersManager()->RemoveListner(this);
        FSlice->RemoveFreeNotification(this);
    }
    FSlice = Value;
    if (FSlice) {
        // The free notification lets Notification drop the pointer when the slice is destroyed.
        FSlice->FreeNotification(this);
        FSlice->ListnersManager()->AddListner(this);
    }
    FForm->RebuildTree();
}

void TtvxFieldEditor::Notification(TComponent *AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // When the slice is destroyed, only the pointer is cleared; the tree is rebuilt with the cube
    // item alone.
    if (Operation == opRemove && AComponent == FSlice) {
        FSlice = nullptr;
        FForm->RebuildTree();
    }
}

void TtvxFieldEditor::Show()
{
    // A hidden window is rebuilt before it shows; a visible one is only brought to the front.
    if (!FForm->isVisible()) {
        FForm->RebuildTree();
        FForm->show();
    }
    FForm->raise();
}

void TtvxFieldEditor::Hide()
{
    FForm->hide();
}

bool TtvxFieldEditor::ExecuteAction(TtvxAction *Action)
{
    if (!Action)
        return false;
    // Only actions owned by a slice rebuild the tree, and only while the window shows; any
    // non-null action answers true.
    if (dynamic_cast<TtvxSlice *>(Action->Owner()) && FForm->isVisible())
        FForm->RebuildTree();
    return true;
}
