#pragma once
// The node popups the grids open: the value filter of a field, the list of measures with
// their visibility and order, the list of slice fields to drag into the grid, the
// checklist of cube fields and the checklist of the slice's top-N rules. Each pairs a
// popup with a node provider over the slice or the cube. Footer images: 0 select all,
// 1 clear all, 2 inverse, 3 OK, 4 cancel, 5 move up, 6 move down, 7 show available.

#include "views/tvxNodePopup.h"

#include <QPointer>

class TtvxCube;
class TtvxMeasureField;
class TtvxMeasuresContainer;
class TtvxSlice;
class TtvxSliceField;
class TtvxTopNProcessor;

enum TtvxPopupUtilImage { puiSelectAll, puiClearAll, puiInverse, puiOk, puiCancel, puiMoveUp, puiMoveDown, puiShowAvailable };

// A node popup whose double click runs the node's default action, with accept and cancel.
class TtvxCustomFilterPopup : public TtvxCustomNodePopup {
    Q_OBJECT
public:
    using TtvxCustomNodePopup::TtvxCustomNodePopup;
    void BodyDblClick(int X, int Y) override;
    void Accept() { CloseUp(false); }
    void Cancel() { CloseUp(true); }
};

// --- the value filter of a slice field ---

// Node types, in the second byte of a value tree node's Tag.
enum TtvxUVNodeType { uvnValue = 1, uvnGroup = 2, uvnGroupMember = 3, uvnUngrouped = 4 };

class TtvxSliceFieldDataProvider : public TtvxCustomTreeProvider {
public:
    explicit TtvxSliceFieldDataProvider(TtvxSliceField *AField);
    TtvxSliceField *Field() const { return FField; }

    static TtvxUVNodeType NodeType(TtvxNode ANode) { return TtvxUVNodeType((N(ANode)->Tag >> 8) & 0xFF); }
    // The value index a value node stands for (-1 for a group node).
    int ValueIndexOf(TtvxNode ANode) const;

    bool IsTreeLike() const override;
    TtvxNodeKind GetNodeKind(TtvxNode ANode) override;
    QString GetNodeText(TtvxNode ANode) const override;
    TCheckBoxState GetNodeState(TtvxNode ANode) const override;
    void SetNodeState(TtvxNode ANode, TCheckBoxState Value) override;
    void SetSingleCheck(TtvxNode ANode) override;
    void BeforePopup() override;
    void AfterCloseup(bool Cancel) override;

private:
    bool AutoUVFilter() const;
    TtvxSliceField *FField;  // not owned
};

class TtvxFilterPopup : public TtvxCustomFilterPopup {
    Q_OBJECT
public:
    using TtvxCustomFilterPopup::TtvxCustomFilterPopup;
    TtvxSliceField *Field() const;
    void SetField(TtvxSliceField *Value);
    void CloseUp(bool Cancel) override;
    TtvxPopupButton *ShowAvailableButton() const { return FShowAvailable; }

private:
    void RebuildFooter();
    TtvxPopupButton *FShowAvailable = nullptr;  // in the footer, when offered
};

// --- the measures ---

class TtvxSliceMeasureDataProvider : public TtvxCustomNodeProvider {
public:
    explicit TtvxSliceMeasureDataProvider(TtvxMeasuresContainer *AContainer) : FContainer(AContainer) {}
    TtvxMeasuresContainer *Container() const { return FContainer; }
    // Nodes are measure positions counted from 1.
    static TtvxNode NodeOf(int AIndex) { return reinterpret_cast<TtvxNode>(quintptr(AIndex + 1)); }
    static int IndexOf(TtvxNode ANode) { return int(reinterpret_cast<quintptr>(ANode)) - 1; }
    TtvxMeasureField *MeasureOf(TtvxNode ANode) const;

    bool AllowDrag() const override { return true; }
    TObject *GetDragObject(TtvxNode ANode) override;
    TtvxNode GetFirstNode() const override { return GetVisibleByIndex(0); }
    TtvxNode GetNextSibling(TtvxNode ANode) const override { return GetVisibleByIndex(IndexOf(ANode) + 1); }
    TtvxNode GetPrevSibling(TtvxNode ANode) const override { return GetVisibleByIndex(IndexOf(ANode) - 1); }
    TtvxNode GetFirstChild(TtvxNode) const override { return nullptr; }
    TtvxNode GetParent(TtvxNode) const override { return nullptr; }
    TtvxNode GetVisibleByIndex(int AIndex) const override;
    int GetVisibleIndex(TtvxNode ANode) const override { return IndexOf(ANode); }
    bool GetNodeExpanded(TtvxNode) const override { return true; }
    int GetNodeLevel(TtvxNode) const override { return 0; }
    int GetVisibleNodeCount() const override;
    bool IsTreeLike() const override { return false; }
    QString GetNodeText(TtvxNode ANode) const override;
    void SetNodeExpanded(TtvxNode, bool) override {}
    TtvxNodeKind GetNodeKind(TtvxNode ANode) override;
    TCheckBoxState GetNodeState(TtvxNode ANode) const override;
    void SetNodeState(TtvxNode ANode, TCheckBoxState Value) override;
    void SetSingleCheck(TtvxNode ANode) override;
    void PerformDefaultNodeAction(TtvxNode ANode) override;

private:
    TtvxMeasuresContainer *FContainer;  // not owned
};

// Replaces the measure editor a popup opens (nullptr: the editor again); the editor owns
// itself and frees itself later.
using TtvxPopupMeasureEditorOpener = std::function<QObject *(TtvxSlice *ASlice, TtvxMeasureField *AMeasure)>;
void SetPopupMeasureEditorOpener(TtvxPopupMeasureEditorOpener AOpener);

class TtvxMeasurePopup : public TtvxCustomFilterPopup {
    Q_OBJECT
public:
    explicit TtvxMeasurePopup(QWidget *AParent = nullptr);
    TtvxMeasuresContainer *Container() const;
    void SetContainer(TtvxMeasuresContainer *Value);
    std::unique_ptr<TPopupMenu> CreatePopupMenu() override;
    void PreparePopupMenu(TtvxNode ANode) override;
    void MoveFocused(int ADelta);
    // The node the context menu acts on (hovered when it opened).
    TtvxNode MenuNode() const { return FMenuNode; }

private:
    void RebuildFooter();
    TtvxNode FMenuNode = nullptr;
};

// --- the slice fields ---

class TtvxSliceFieldsDataProvider : public TtvxCustomTreeProvider {
public:
    explicit TtvxSliceFieldsDataProvider(TtvxSlice *ASlice);
    bool AllowDrag() const override { return true; }
    // The slice field of a row; nullptr for the counter row.
    TObject *GetDragObject(TtvxNode ANode) override;
    QString GetNodeText(TtvxNode ANode) const override;
};

class TtvxSliceFieldsPopup : public TtvxCustomNodePopup {
    Q_OBJECT
public:
    explicit TtvxSliceFieldsPopup(QWidget *AParent = nullptr);
    void SetSlice(TtvxSlice *Value);
};

// --- the cube fields ---

class TtvxCubeFieldsDataProvider : public TtvxCustomTreeProvider {
public:
    explicit TtvxCubeFieldsDataProvider(TtvxCube *ACube);
    QString GetNodeText(TtvxNode ANode) const override;
};

class TtvxCubeFieldsPopup : public TtvxCustomFilterPopup {
    Q_OBJECT
public:
    explicit TtvxCubeFieldsPopup(QWidget *AParent = nullptr);
    void SetCube(TtvxCube *Value);
    TtvxCubeFieldsDataProvider *TreeProvider() const
    {
        return static_cast<TtvxCubeFieldsDataProvider *>(DataProvider());
    }
};

// --- the top-N rules ---

// One row per rule that has a measure; the check marks live in the rows alone, and the
// popup's user reads them after it closes.
class TtvxTopNDataProvider : public TtvxCustomTreeProvider {
public:
    explicit TtvxTopNDataProvider(TtvxSlice *ASlice);
    static TtvxTopNProcessor *RuleOf(TtvxNode ANode);
    bool IsTreeLike() const override { return false; }
    TtvxNodeKind GetNodeKind(TtvxNode ANode) override;
    QString GetNodeText(TtvxNode ANode) const override;
};

class TtvxTopNPopup : public TtvxCustomFilterPopup {
    Q_OBJECT
public:
    explicit TtvxTopNPopup(QWidget *AParent = nullptr);
    void SetSlice(TtvxSlice *Value);
    // Widens the list, once its styles are set, so that the longest rule shows whole.
    void FitWidthToRules();
    TtvxTopNDataProvider *TreeProvider() const { return static_cast<TtvxTopNDataProvider *>(DataProvider()); }
};

// Select all, clear all, inverse, OK and cancel over a tree provider's own node states.
void AddTreeStateFooter(TtvxCustomFilterPopup *APopup);
