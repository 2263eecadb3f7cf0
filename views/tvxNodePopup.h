#pragma once
// The node popup: a popup window with a scrolled list or tree of nodes, optional check
// boxes or radio buttons, keyboard navigation, incremental search, hover tracking and
// dragging a node out onto a grid. A node provider hides what the nodes are (values of a
// field, measures, slice fields); the tree provider serves any engine tree and keeps
// the expanded, checked and grayed states in the nodes' Tag bits.

#include "views/tvxCustomControl.h"
#include "views/tvxPopupWindow.h"

#include "engine/tvxTree.h"
#include "platform/widgets/Menus.h"

#include <functional>
#include <memory>
#include <vector>

enum TtvxNodeKind { nkSimple, nkCheck, nkRadio };
enum TtvxNodePopupActivePart { fppNone, fppItem, fppCheck, fppTreeButton };

using TtvxNode = void *;
class TtvxCustomNodeProvider;
using TtvxNotifyNodeEvent = std::function<void(TtvxCustomNodeProvider *Sender, TtvxNode ANode)>;
using TtvxGetNodeKindEvent = std::function<void(TtvxCustomNodeProvider *Sender, TtvxNode ANode, TtvxNodeKind &NodeKind)>;
using TtvxAfterCloseUpEvent = std::function<void(TtvxCustomNodeProvider *Sender, bool Cancel)>;
using TtvxNodeHandler = std::function<void(TtvxCustomNodeProvider *Sender, TtvxNode ANode, void *AData)>;

class TtvxCustomNodeProvider : public TObject {
public:
    ~TtvxCustomNodeProvider() override = default;

    virtual bool AllowDrag() const { return false; }
    virtual TObject *GetDragObject(TtvxNode) { return nullptr; }
    virtual TtvxNode GetFirstNode() const = 0;
    virtual TtvxNode GetNextSibling(TtvxNode ANode) const = 0;
    virtual TtvxNode GetPrevSibling(TtvxNode ANode) const = 0;
    virtual TtvxNode GetFirstChild(TtvxNode ANode) const = 0;
    virtual TtvxNode GetParent(TtvxNode ANode) const = 0;
    virtual TtvxNode GetVisibleByIndex(int AIndex) const = 0;
    virtual int GetVisibleIndex(TtvxNode ANode) const = 0;
    virtual bool GetNodeExpanded(TtvxNode ANode) const = 0;
    virtual int GetNodeLevel(TtvxNode ANode) const = 0;
    virtual int GetVisibleNodeCount() const = 0;
    virtual bool IsTreeLike() const = 0;
    virtual QString GetNodeText(TtvxNode ANode) const = 0;
    virtual void SetNodeExpanded(TtvxNode ANode, bool Value) = 0;
    virtual TtvxNodeKind GetNodeKind(TtvxNode ANode);
    virtual TCheckBoxState GetNodeState(TtvxNode ANode) const = 0;
    virtual void SetNodeState(TtvxNode ANode, TCheckBoxState Value) = 0;
    virtual void SetSingleCheck(TtvxNode ANode) = 0;
    virtual void BeforePopup() {}
    virtual void AfterCloseup(bool Cancel);
    virtual void PerformDefaultNodeAction(TtvxNode) {}
    // The first node, depth first and collapsed ones included, whose text starts with
    // AStartNodeText in any case; nullptr when none does.
    virtual TtvxNode SearchNode(const QString &AStartNodeText) const;

    void DoStateChange(TtvxNode ANode);

    TNotifyEvent OnExpandChange;
    TtvxNotifyNodeEvent OnStateChange;
    TtvxGetNodeKindEvent OnGetNodeKind;
    TtvxAfterCloseUpEvent OnAfterCloseUp;

protected:
    void DoExpandChange();
};

// Bits of a tree node's Tag; the second byte is left to whoever built the tree.
enum : qint32 { ntExpanded = 1, ntChecked = 2, ntGrayed = 4 };

class TtvxCustomTreeProvider : public TtvxCustomNodeProvider {
public:
    // Takes the tree (may be nullptr: no nodes).
    explicit TtvxCustomTreeProvider(std::unique_ptr<TtvxTree> ATree = nullptr) : FTree(std::move(ATree)) {}
    TtvxTree *Tree() const { return FTree.get(); }

    TtvxNode GetFirstNode() const override { return FTree ? FTree->First() : nullptr; }
    TtvxNode GetNextSibling(TtvxNode ANode) const override { return ANode ? N(ANode)->NextSibling : nullptr; }
    TtvxNode GetPrevSibling(TtvxNode ANode) const override { return ANode ? N(ANode)->PrevSibling : nullptr; }
    TtvxNode GetFirstChild(TtvxNode ANode) const override { return ANode ? N(ANode)->FirstChild : nullptr; }
    TtvxNode GetParent(TtvxNode ANode) const override;
    TtvxNode GetVisibleByIndex(int AIndex) const override;
    int GetVisibleIndex(TtvxNode ANode) const override;
    bool GetNodeExpanded(TtvxNode ANode) const override { return ANode && (N(ANode)->Tag & ntExpanded); }
    int GetNodeLevel(TtvxNode ANode) const override;
    int GetVisibleNodeCount() const override;
    bool IsTreeLike() const override { return true; }
    QString GetNodeText(TtvxNode) const override { return QString(); }
    void SetNodeExpanded(TtvxNode ANode, bool Value) override;
    TCheckBoxState GetNodeState(TtvxNode ANode) const override;
    void SetNodeState(TtvxNode ANode, TCheckBoxState Value) override;
    void SetSingleCheck(TtvxNode ANode) override;

    void SetAllNodeExpanded(bool Value);
    void SetAllNodeState(TCheckBoxState Value);
    void InverseNodeState();
    void ForEach(const TtvxNodeHandler &Handler, void *AData = nullptr);

protected:
    static TtvxTreeNode *N(TtvxNode ANode) { return static_cast<TtvxTreeNode *>(ANode); }
    // Every node depth first, collapsed ones included.
    void Walk(const std::function<void(TtvxTreeNode *)> &f) const;
    std::unique_ptr<TtvxTree> FTree;
};

// A node popup's cached row.
struct TtvxNodeInfo {
    TtvxNode Node = nullptr;
    TRect BoundingRect;  // body coordinates
};

class TtvxPopupNodeCache {
public:
    bool Valid = false;
    void Clear() { FItems.clear(); }
    void AddNodeInfo(TtvxNode ANode, const TRect &ARect) { FItems.push_back({ANode, ARect}); }
    const TtvxNodeInfo *FindByPosition(TPoint P) const;
    const TtvxNodeInfo *FindByNode(TtvxNode ANode) const;
    int Count() const { return int(FItems.size()); }
    const TtvxNodeInfo &Items(int I) const { return FItems[size_t(I)]; }

private:
    std::vector<TtvxNodeInfo> FItems;
};

class TtvxCustomNodePopup;

// What a node dragged out of a popup carries: the provider's object for the node.
class TtvxNodePopupDragItem : public TtvxCustomDragItem {
public:
    explicit TtvxNodePopupDragItem(TtvxCustomNodePopup *APopup);
    TObject *GetItem() override;

private:
    TtvxCustomNodePopup *FPopup;  // the owner
};

class TtvxCustomNodePopup : public TtvxPopupWindow {
    Q_OBJECT
public:
    explicit TtvxCustomNodePopup(QWidget *AParent = nullptr);
    ~TtvxCustomNodePopup() override;

    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int Value);
    TtvxCustomNodeProvider *DataProvider() const { return FDataProvider.get(); }
    // The popup owns the provider from here on.
    virtual void SetDataProvider(TtvxCustomNodeProvider *Value);
    TtvxNode FocusedNode() const { return FFocusedNode; }
    TtvxNode ActiveNode() const { return FActiveNode; }
    TtvxNodePopupActivePart ActiveClientPart() const { return FActiveClientPart; }
    TtvxNode DragNode() const { return FDragNode; }
    int FirstVisibleRow() const { return FFirstVisibleRow; }
    QString SearchString() const { return FSearchString; }
    TPopupMenu *PopupMenu() const { return FPopupMenu.get(); }
    const TtvxPopupNodeCache &NodeCache() const { return FNodeCache; }

    // --- rows ---
    int RowHeight();
    int FullRowCount();
    TRect RowRect(int ARow);
    // The check box's rectangle within a node's row (body coordinates); empty for a simple node.
    TRect CheckRectOf(TtvxNode ANode, const TRect &ARowRect);
    // The width a node's row needs to show its whole text (indent, box and text).
    int NodeRowWidth(TtvxNode ANode);

    // --- virtual operations ---
    virtual void SetActiveNode(TtvxNode ANode);
    virtual void SetActiveClientPart(TtvxNodePopupActivePart APart);
    virtual void ProviderChanged();
    virtual int GetVisibleNodeCount() const;
    virtual std::unique_ptr<TPopupMenu> CreatePopupMenu();
    virtual void PreparePopupMenu(TtvxNode) {}
    virtual void UpdateHover(int X, int Y);
    virtual void PaintNode(TtvxNode ANode, const TRect &ARect);
    virtual void NodeStateChanged(TtvxCustomNodeProvider *Sender, TtvxNode ANode);
    virtual void ToggleNode(TtvxNode ANode, bool ASingle);

    void FocusNode(TtvxNode ANode);
    void ScrollTo(int ARow);
    void UpdateScrollBar();
    void InvalidateNode(TtvxNode ANode);
    // Sets the incremental search text; False when nothing matches (the old text stays).
    bool SetSearchString(const QString &AText);

    void OptionsChanged() override;
    void PopupAt(TPoint P) override;
    void CloseUp(bool Cancel) override;
    // Closes the popup over data that is gone: the provider goes first, unasked and unread.
    void Abandon();
    void PaintBody() override;
    void BodyMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void BodyMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void BodyMouseMove(TShiftState Shift, int X, int Y) override;
    bool BodyMouseWheel(TShiftState Shift, int WheelDelta, int X, int Y) override;
    void BodyMouseLeave() override;
    void BodyDblClick(int X, int Y) override;
    void BodyContextPopup(int X, int Y, bool &Handled) override;
    void BodyGetHint(int X, int Y, TRect &ARect, QString &AText) override;
    void ScrollBarScroll(TScrollCode ACode, int &APos) override;
    void DoEndDrag(TObject *Target, int X, int Y) override;

protected:
    void KeyDown(quint16 &Key, TShiftState Shift) override;
    void keyPressEvent(QKeyEvent *e) override;
    void Resized() override;
    // Lays the shown rows out into the node cache when it is not valid.
    void BuildCache();
    void InvalidateBody();
    // A typed character; True when it was taken by the search or the toggle.
    void KeyPressText(const QString &AText);
    TtvxNode LastVisibleNode() const;

    int FFirstVisibleRow = 0;
    int FDropDownCount = 10;
    TtvxNode FFocusedNode = nullptr;
    TtvxNode FActiveNode = nullptr;   // hovered
    bool FAllowResizeScrollChange = false;
    std::unique_ptr<TtvxCustomNodeProvider> FDataProvider;
    TtvxPopupNodeCache FNodeCache;
    TPoint FDownPos = TPoint(-1, -1);  // X -1: no drag pending
    TtvxNode FDragNode = nullptr;
    std::unique_ptr<TtvxNodePopupDragItem> FDragItem;
    TtvxNodePopupActivePart FActiveClientPart = fppNone;
    QString FSearchString;
    TPoint FLastCursorPos;
    bool FLastDownDouble = false;
    std::unique_ptr<TPopupMenu> FPopupMenu;
};
