#pragma once
// The field list window of a slice: the cube's caption with the slice's fields under it,
// from which a field is dragged onto a pivot grid or added to a region with a button, and
// in which the cube's and the fields' captions are renamed. The editor component owns the
// window, listens to its slice and rebuilds the list on every show and every alert while
// the window is visible.

#include "views/tvxCustomControl.h"

#include "engine/tvxComponent.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TPopupMenu;
class TtvxFieldEditor;
class TtvxSlice;
class TtvxSliceField;

// What a field dragged out of the list carries.
class TtvxFieldDragItem : public TtvxCustomDragItem {
public:
    TtvxFieldDragItem() : TtvxCustomDragItem(nullptr) {}
    void InitDrag(TObject *AItem);
    TObject *GetItem() override { return FItem; }

private:
    TObject *FItem = nullptr;  // the slice field, not owned
};

class TtvxFieldForm : public QWidget {
    Q_OBJECT
public:
    explicit TtvxFieldForm(TtvxFieldEditor *AEditor);
    ~TtvxFieldForm() override;

    QTreeWidget *FieldTree() const { return FFieldTree; }
    QComboBox *AreaList() const { return FAreaList; }
    QPushButton *AddBtn() const { return FAddBtn; }
    QLabel *DragLabel() const { return FDragLabel; }
    TPopupMenu *TreeMenu() const { return FTreeMenu.get(); }
    TtvxFieldDragItem *DragObject() const { return FDragObject.get(); }

    void RebuildTree();
    void UpdateAddBtn();
    // The slice field of a tree item; nullptr for the cube's item.
    static TtvxSliceField *FieldOf(const QTreeWidgetItem *AItem);
    void AddClick();
    void RenameClick();

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    TtvxFieldEditor *FEditor;       // the owner
    QLabel *FDragLabel;             // children of the form
    QTreeWidget *FFieldTree;
    QPushButton *FAddBtn;
    QComboBox *FAreaList;
    std::unique_ptr<TPopupMenu> FTreeMenu;
    std::unique_ptr<TtvxFieldDragItem> FDragObject;  // made on the first drag
    QPoint FPressPos;               // where a drag was armed; null when not armed
};

class TtvxFieldEditor : public TComponent, public ItvxListener {
public:
    explicit TtvxFieldEditor(TComponent *AOwner = nullptr);
    ~TtvxFieldEditor() override;

    TtvxSlice *Slice() const { return FSlice; }
    void SetSlice(TtvxSlice *Value);
    TtvxFieldForm *Form() const { return FForm.get(); }
    void Show();
    void Hide();
    bool ExecuteAction(TtvxAction *Action) override;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    std::unique_ptr<TtvxFieldForm> FForm;  // hidden until shown
    TtvxSlice *FSlice = nullptr;           // not owned; free notification
};
