/*
 * Shows a provider's nodes, flat or as a tree, in a drop-down popup where they can be checked,
 * expanded, dragged and found by typing. The tree provider keeps each node's expanded, checked and
 * grayed bits in its Tag and reports every change through DoExpandChange. The popup hooks that
 * into ProviderChanged in SetDataProvider. The popup lays out the rows from FFirstVisibleRow
 * onward into a node cache that painting, hover hit-testing, hints and per-node invalidation all
 * read. Scrolling, resizing and provider changes clear the cache's Valid flag so the next reader
 * rebuilds it. Mouse and key handlers move the active and focused nodes, change node state through
 * the provider, and scroll so the focused node stays in view.
 */
#include "views/tvxNodePopup.h"

#include <QApplication>
#include <QKeyEvent>

// --- node providers ---

TtvxNodeKind TtvxCustomNodeProvider::GetNodeKind(TtvxNode ANode)
{
    // A node is simple unless an OnGetNodeKind handler changes the kind through the reference.
    TtvxNodeKind kind = nkSimple;
    if (OnGetNodeKind)
        OnGetNodeKind(this, ANode, kind);
    return kind;
}

void TtvxCustomNodeProvider::AfterCloseup(bool Cancel)
{
    if (OnAfterCloseUp)
        OnAfterCloseUp(this, Cancel);
}

TtvxNode TtvxCustomNodeProvider::SearchNode(const QString &AStartNodeText) const
{
    // The match is a case-insensitive prefix, so "Ab" finds "abcd". Roots are pushed in reverse so
    // the first root is popped first, and each node's children are pushed in reverse so its first
    // child comes next. This yields plain pre-order, including nodes hidden under collapsed
    // parents.
    const QString wanted = AStartNodeText.toLower();
    // Depth first, children before the next sibling, collapsed nodes included.
    std::vector<TtvxNode> stack;
    for (TtvxNode n = GetFirstNode(); n; n = GetNextSibling(n))
        stack.push_back(n);
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        TtvxNode n = stack.back();
        stack.pop_back();
        if (GetNodeText(n).toLower().startsWith(wanted))
            return n;
        std::vector<TtvxNode> children;
        for (TtvxNode c = GetFirstChild(n); c; c = GetNextSibling(c))
            children.push_back(c);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return nullptr;
}

void TtvxCustomNodeProvider::DoStateChange(TtvxNode ANode)
{
    if (OnStateChange)
        OnStateChange(this, ANode);
}

void TtvxCustomNodeProvider::DoExpandChange()
{
    if (OnExpandChange)
        OnExpandChange(this);
}

// --- tree provider ---

void TtvxCustomTreeProvider::Walk(const std::function<void(TtvxTreeNode *)> &f) const
{
    // Visits every node in pre-order whatever its expanded bit. Root is a parent above the
    // top-level nodes and is never visited.
    if (!FTree)
        return;
    TtvxTreeNode *n = FTree->First();
    while (n) {
        f(n);
        if (n->FirstChild) {
            n = n->FirstChild;
            continue;
        }
        // The walk climbs until it finds an ancestor with a next sibling. Reaching a top-level
        // node with no next sibling, whose parent is Root, ends the walk.
        while (n && !n->NextSibling)
            n = n->Parent == FTree->Root() ? nullptr : n->Parent;
        if (n)
            n = n->NextSibling;
    }
}

TtvxNode TtvxCustomTreeProvider::GetParent(TtvxNode ANode) const
{
    if (!ANode || !FTree)
        return nullptr;
    // Top-level nodes have Root as their parent, which is reported as no parent.
    TtvxTreeNode *p = N(ANode)->Parent;
    return p == FTree->Root() ? nullptr : p;
}

int TtvxCustomTreeProvider::GetNodeLevel(TtvxNode ANode) const
{
    // Starting at -1 gives top-level nodes level 0 and their children level 1, because the loop
    // stops on reaching Root.
    int level = -1;
    for (TtvxTreeNode *n = N(ANode); n && n != FTree->Root(); n = n->Parent)
        ++level;
    return level;
}

namespace {
// The visible nodes: reachable from the top through expanded parents, depth first.
template <class F>
void walkVisible(const TtvxTree *ATree, F f)
{
    // Follows the same order as Walk but enters children only when ntExpanded is set. It stops as
    // soon as f returns false.
    if (!ATree)
        return;
    TtvxTreeNode *n = ATree->First();
    while (n) {
        if (!f(n))
            return;
        if (n->FirstChild && (n->Tag & ntExpanded)) {
            n = n->FirstChild;
            continue;
        }
        while (n && !n->NextSibling)
            n = n->Parent == ATree->Root() ? nullptr : n->Parent;
        if (n)
            n = n->NextSibling;
    }
}
} // namespace

TtvxNode TtvxCustomTreeProvider::GetVisibleByIndex(int AIndex) const
{
    TtvxNode found = nullptr;
    int i = 0;
    walkVisible(FTree.get(), [&](TtvxTreeNode *n) {
        // Returns nullptr for a negative index or one at or past the visible count, and each call
        // walks from the top.
        if (i++ == AIndex) {
            found = n;
            return false;
        }
        return true;
    });
    return found;
}

// Gives -1 for a node hidden under a collapsed ancestor, because the walk never reaches it.
int TtvxCustomTreeProvider::GetVisibleIndex(TtvxNode ANode) const
{
    if (!ANode)
        return -1;
    int i = 0, found = -1;
    walkVisible(FTree.get(), [&](TtvxTreeNode *n) {
        if (n == ANode) {
            found = i;
            return false;
        }
        ++i;
        return true;
    });
    return found;
}

int TtvxCustomTreeProvider::GetVisibleNodeCount() const
{
    int count = 0;
    walkVisible(FTree.get(), [&](TtvxTreeNode *) {
        ++count;
        return true;
    });
    return count;
}

void TtvxCustomTreeProvider::SetNodeExpanded(TtvxNode ANode, bool Value)
{
    if (!ANode || GetNodeExpanded(ANode) == Value)
        return;
    // XOR runs only after the equality check, so it sets or clears the bit exactly as asked.
    N(ANode)->Tag ^= ntExpanded;
    DoExpandChange();
}

TCheckBoxState TtvxCustomTreeProvider::GetNodeState(TtvxNode ANode) const
{
    if (!ANode)
        return cbUnchecked;
    const qint32 tag = N(ANode)->Tag;
    // When both bits are set, grayed takes precedence over checked.
    return (tag & ntGrayed) ? cbGrayed : (tag & ntChecked) ? cbChecked : cbUnchecked;
}

void TtvxCustomTreeProvider::SetNodeState(TtvxNode ANode, TCheckBoxState Value)
{
    if (!ANode || GetNodeState(ANode) == Value)
        return;
    qint32 &tag = N(ANode)->Tag;
    tag &= ~(ntChecked | ntGrayed);
    if (Value == cbChecked)
        tag |= ntChecked;
    else if (Value == cbGrayed)
        tag |= ntGrayed;
    // State changes are reported through DoExpandChange too, so the popup repaints all rows and
    // refits its scroll bar.
    DoExpandChange();
}

void TtvxCustomTreeProvider::SetSingleCheck(TtvxNode ANode)
{
    // Clears every node, including hidden ones, so only ANode ends up checked. A null ANode leaves
    // everything unchecked.
    Walk([&](TtvxTreeNode *n) {
        n->Tag &= ~(ntChecked | ntGrayed);
        if (n == ANode)
            n->Tag |= ntChecked;
    });
    DoExpandChange();
}

void TtvxCustomTreeProvider::SetAllNodeExpanded(bool Value)
{
    Walk([&](TtvxTreeNode *n) { n->Tag = Value ? (n->Tag | ntExpanded) : (n->Tag & ~ntExpanded); });
    DoExpandChange();
}

void TtvxCustomTreeProvider::SetAllNodeState(TCheckBoxState Value)
{
    Walk([&](TtvxTreeNode *n) {
        n->Tag &= ~(ntChecked | ntGrayed);
        n->Tag |= Value == cbChecked ? ntChecked : Value == cbGrayed ? ntGrayed : 0;
    });
    DoExpandChange();
}

void TtvxCustomTreeProvider::InverseNodeState()
{
    // Grayed nodes keep their state, and every other node flips its checked bit.
    Walk([&](TtvxTreeNode *n) {
        if (!(n->Tag & ntGrayed))
            n->Tag ^= ntChecked;
    });
    DoExpandChange();
}

void TtvxCustomTreeProvider::ForEach(const TtvxNodeHandler &Handler, void *)
{
    Walk([&](TtvxTreeNode *n) { Handler(this, n, n->Data); });
}

// --- node cache ---

const TtvxNodeInfo *TtvxPopupNodeCache::FindByPosition(TPoint P) const
{
    // Only rows laid out by the last BuildCache can be found.
    for (const TtvxNodeInfo &i : FItems)
        if (i.BoundingRect.Contains(P))
            return &i;
    return nullptr;
}

const TtvxNodeInfo *TtvxPopupNodeCache::FindByNode(TtvxNode ANode) const
{
    for (const TtvxNodeInfo &i : FItems)
        if (i.Node == ANode)
            return &i;
    return nullptr;
}

// --- drag item ---

TtvxNodePopupDragItem::TtvxNodePopupDragItem(TtvxCustomNodePopup *APopup) : TtvxCustomDragItem(APopup), FPopup(APopup)
{
}

TObject *TtvxNodePopupDragItem::GetItem()
{
    TtvxCustomNodeProvider *p = FPopup->DataProvider();
    return p ? p->GetDragObject(FPopup->DragNode()) : nullptr;
}

// --- node popup: creation ---

TtvxCustomNodePopup::TtvxCustomNodePopup(QWidget *AParent) : TtvxPopupWindow(AParent)
{
    // The minimum size must be known before the first resize, which uses it.
    OptionsChanged();
    resize(minimumWidth(), minimumHeight());
    FPopupMenu = CreatePopupMenu();
    FDragItem = std::make_unique<TtvxNodePopupDragItem>(this);
}

TtvxCustomNodePopup::~TtvxCustomNodePopup()
{
    // The drag item holds a pointer to this popup, so it is released first.
    FDragItem.reset();
    FDataProvider.reset();
    FPopupMenu.reset();
}

void TtvxCustomNodePopup::SetDropDownCount(int Value)
{
    if (Value == FDropDownCount)
        return;
    FDropDownCount = Value;
    OptionsChanged();
}

void TtvxCustomNodePopup::SetDataProvider(TtvxCustomNodeProvider *Value)
{
    if (Value == FDataProvider.get())
        return;
    // The popup owns the provider, so replacing it deletes the old one. The node pointers belonged
    // to the old provider and are cleared.
    FDataProvider.reset(Value);
    FFocusedNode = FActiveNode = FDragNode = nullptr;
    if (FDataProvider) {
        FDataProvider->OnExpandChange = [this](TObject *) { ProviderChanged(); };
        FDataProvider->OnStateChange = [this](TtvxCustomNodeProvider *s, TtvxNode n) { NodeStateChanged(s, n); };
    }
    ProviderChanged();
}

std::unique_ptr<TPopupMenu> TtvxCustomNodePopup::CreatePopupMenu()
{
    return std::make_unique<TPopupMenu>();
}

// --- rows and sizes ---

int TtvxCustomNodePopup::RowHeight()
{
    // "Wj" spans the font's ascent and descent, and 4 pixels of padding are added.
    return Canvas().TextHeight(QStringLiteral("Wj")) + 4;
}

int TtvxCustomNodePopup::FullRowCount()
{
    // The divisor is kept at least 1 so a zero row height cannot divide by zero.
    return BodyRect().Height() / std::max(1, RowHeight());
}

TRect TtvxCustomNodePopup::RowRect(int ARow)
{
    const int h = RowHeight();
    const TRect body = BodyRect();
    const int sb = FScrollBar ? FScrollBar->width() : 0;
    // Rows are in body coordinates: with h = 20, row 2 spans y 40 to 60, clipped to the body's
    // height, and its width leaves out the scroll bar.
    return TRect(0, ARow * h, body.Width() - sb, std::min(body.Height(), (ARow + 1) * h));
}

void TtvxCustomNodePopup::OptionsChanged()
{
    const int h = RowHeight();
    // Keeps the non-body part of the window and makes room for FDropDownCount rows. Height 300,
    // body 270, h 20 and count 8 give 30 + 160 = 190.
    const int minHeight = height() - BodyRect().Height() + h * FDropDownCount;
    const int minWidth = std::max(FooterMinWidth(), 180);
    setMinimumSize(minWidth, minHeight);
    if (width() < minWidth || height() < minHeight)
        resize(std::max(width(), minWidth), std::max(height(), minHeight));
}

int TtvxCustomNodePopup::GetVisibleNodeCount() const
{
    return FDataProvider ? FDataProvider->GetVisibleNodeCount() : 0;
}

void TtvxCustomNodePopup::UpdateScrollBar()
{
    const int n = GetVisibleNodeCount();
    const int r = FullRowCount();
    // With 30 visible nodes and 10 full rows, the first row is clamped to at most 20, so the last
    // page stays full.
    if (n > r) {
        SetOptions(FOptions | pwoVertScroll);
        FFirstVisibleRow = std::min(FFirstVisibleRow, n - r);
        SetScrollParams(FFirstVisibleRow, r, 1, n - r, 0);
    } else {
        FFirstVisibleRow = 0;
        SetOptions(FOptions & ~pwoVertScroll);
    }
    InvalidateBody();
}

void TtvxCustomNodePopup::ScrollTo(int ARow)
{
    // Only a negative row is clamped here; callers keep the row within the last page.
    FFirstVisibleRow = std::max(0, ARow);
    SetScrollPosition(FFirstVisibleRow);
    InvalidateBody();
}

void TtvxCustomNodePopup::ScrollBarScroll(TScrollCode, int &APos)
{
    if (APos != FFirstVisibleRow)
        ScrollTo(APos);
}

void TtvxCustomNodePopup::Resized()
{
    TtvxPopupWindow::Resized();
    // Rows depend on the body size, so the cache is dropped. The scroll bar is refitted only after
    // PopupAt has set FAllowResizeScrollChange.
    FNodeCache.Valid = false;
    if (FAllowResizeScrollChange)
        UpdateScrollBar();
}

void TtvxCustomNodePopup::InvalidateBody()
{
    FNodeCache.Valid = false;
    InvalidateRect(BodyRect(), false);
}

void TtvxCustomNodePopup::ProviderChanged()
{
    InvalidateBody();
    if (FAllowResizeScrollChange)
        UpdateScrollBar();
}

void TtvxCustomNodePopup::InvalidateNode(TtvxNode ANode)
{
    if (!ANode)
        return;
    // The cache supplies the node's rectangle. A node scrolled out of view is not in the cache, so
    // nothing is repainted for it.
    BuildCache();
    if (const TtvxNodeInfo *i = FNodeCache.FindByNode(ANode))
        InvalidateBodyRect(i->BoundingRect, false);
}

void TtvxCustomNodePopup::NodeStateChanged(TtvxCustomNodeProvider *, TtvxNode ANode)
{
    InvalidateNode(ANode);
}

// --- showing ---

void TtvxCustomNodePopup::PopupAt(TPoint P)
{
    // The provider is told before showing. The scroll bar is fitted only once the popup has its
    // size, after which resizes and provider changes may refit it.
    if (FDataProvider)
        FDataProvider->BeforePopup();
    TtvxPopupWindow::PopupAt(P);
    UpdateScrollBar();
    FAllowResizeScrollChange = true;
}

void TtvxCustomNodePopup::CloseUp(bool Cancel)
{
    // FClosedUp makes a second CloseUp a no-op.
    if (FClosedUp)
        return;
    TtvxPopupWindow::CloseUp(Cancel);
    if (FDataProvider)
        FDataProvider->AfterCloseup(Cancel);
}

// The provider points at what the popup shows (slice fields, measures, rules); once those are
// freed, closing must neither commit nor roll back through it, and no later paint may read it.
void TtvxCustomNodePopup::Abandon()
{
    // A popup that is closing is hidden already, and its provider may be the one committing:
    // it goes with the popup, unread.
    if (FClosedUp)
        return;
    // Dropping the provider first leaves CloseUp no provider, so AfterCloseup is never called.
    SetDataProvider(nullptr);
    CloseUp(true);
}

// --- painting ---

void TtvxCustomNodePopup::BuildCache()
{
    // Lays rows out in the same expanded pre-order as walkVisible, but through the provider API.
    // It skips the first FFirstVisibleRow nodes and stops at the first row whose top lies below
    // the body. With FFirstVisibleRow 5, node 5 gets RowRect(0). Valid is set before the
    // empty-provider return, so an empty popup is not rebuilt on every read.
    if (FNodeCache.Valid)
        return;
    FNodeCache.Clear();
    FNodeCache.Valid = true;
    if (!FDataProvider)
        return;
    const int bodyHeight = BodyRect().Height();
    int row = 0, shown = 0;
    TtvxCustomNodeProvider *p = FDataProvider.get();
    std::vector<TtvxNode> stack;
    for (TtvxNode n = p->GetFirstNode(); n; n = p->GetNextSibling(n))
        stack.push_back(n);
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        TtvxNode n = stack.back();
        stack.pop_back();
        if (row++ >= FFirstVisibleRow) {
            const TRect r = RowRect(shown++);
            if (r.Top >= bodyHeight)
                return;
            FNodeCache.AddNodeInfo(n, r);
        }
        if (p->GetNodeExpanded(n)) {
            std::vector<TtvxNode> children;
            for (TtvxNode c = p->GetFirstChild(n); c; c = p->GetNextSibling(c))
                children.push_back(c);
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
    }
}

void TtvxCustomNodePopup::PaintBody()
{
    TCanvas &c = Canvas();
    const TRect body = BodyRect();
    const int sb = FScrollBar ? FScrollBar->width() : 0;
    // Clipping keeps row painting off the scroll bar.
    c.IntersectClipRect(TRect(0, 0, body.Width() - sb, body.Height()));
    BuildCache();
    int bottom = 0;
    for (int i = 0; i < FNodeCache.Count(); ++i) {
        PaintNode(FNodeCache.Items(i).Node, FNodeCache.Items(i).BoundingRect);
        bottom = FNodeCache.Items(i).BoundingRect.Bottom;
    }
    // Fills the area below the last row. With an empty cache, bottom stays 0 and the whole body is
    // filled.
    if (bottom < body.Height())
        DrawStyledBackground(c, TRect(0, bottom, body.Width() - sb, body.Height()), *FStyles->DataItem());
}

TRect TtvxCustomNodePopup::CheckRectOf(TtvxNode ANode, const TRect &ARowRect)
{
    TtvxCustomNodeProvider *p = FDataProvider.get();
    if (!p || p->GetNodeKind(ANode) == nkSimple)
        return TRect();
    const int h = ARowRect.Height();
    TRect rest = ARowRect;
    // Skips the indent and the tree-button column: h = 20 at level 2 gives 40 + 20 + 5 = 65.
    if (p->IsTreeLike())
        rest.Left += p->GetNodeLevel(ANode) * h + h + h / 4;
    return FPainter->GetCheckRect(rest);
}

int TtvxCustomNodePopup::NodeRowWidth(TtvxNode ANode)
{
    TtvxCustomNodeProvider *p = FDataProvider.get();
    if (!p)
        return 0;
    const int h = RowHeight();
    // A 0x4000-wide row keeps the check rectangle from being squeezed, so the width measures the
    // content rather than the window.
    const TRect row(0, 0, 0x4000, h);
    int x = p->IsTreeLike() ? p->GetNodeLevel(ANode) * h + h + h / 4 : 0;
    int margin = 2;
    if (const TRect check = CheckRectOf(ANode, row); !check.IsEmpty()) {
        margin = check.Left - x;
        x = check.Right;
    }
    TCanvas &c = Canvas();
    c.Font().Assign(*FStyles->DataItem()->Font());
    // The trailing 4 matches the padding PaintNode adds to the text rectangle.
    return x + margin + c.TextWidth(p->GetNodeText(ANode)) + 4;
}

void TtvxCustomNodePopup::PaintNode(TtvxNode ANode, const TRect &ARect)
{
    TCanvas &c = Canvas();
    TtvxCustomNodeProvider *p = FDataProvider.get();
    const TtvxCustomThemeStyle *item = FStyles->DataItem();
    const int h = ARect.Height();
    const int midY = ARect.Top + h / 2;
    int x = ARect.Left;
    if (p->IsTreeLike()) {
        const int level = p->GetNodeLevel(ANode);
        DrawStyledBackground(c, TRect(x, ARect.Top, x + level * h, ARect.Bottom), *item);
        // A line down each indent column whose ancestor has a next sibling.
        for (int k = 0; k < level; ++k) {
            TtvxNode ancestor = ANode;
            for (int up = p->GetNodeLevel(ANode); up > k; --up)
                ancestor = p->GetParent(ancestor);
            if (p->GetNextSibling(ancestor))
                FPainter->DrawDottedVLine(c, x + k * h + h / 2, ARect.Top, ARect.Bottom);
        }
        x += level * h;
        const TRect area(x, ARect.Top, x + h + h / 4, ARect.Bottom);
        DrawStyledBackground(c, area, *item);
        const int cx = x + h / 2;
        // A node with children gets a plus or minus button and a short stub toward the text. A
        // leaf gets a connector whose upper half is drawn when there is a previous sibling or a
        // parent, and whose lower half is drawn when there is a next sibling.
        if (p->GetFirstChild(ANode)) {
            FPainter->DrawDottedHLine(c, midY, area.Right - h / 4, area.Right);
            const TRect button = TRect(area.Left, area.Top, area.Right - h / 4, area.Bottom).Inflated(-3, -3);
            FPainter->DrawTreeButton(c, TPoint(button.Left + button.Width() / 2, button.Top + button.Height() / 2),
                                     p->GetNodeExpanded(ANode) ? tbkMinusButton : tbkPlusButton, item, false);
        } else {
            if (p->GetPrevSibling(ANode) || p->GetParent(ANode))
                FPainter->DrawDottedVLine(c, cx, ARect.Top, midY);
            if (p->GetNextSibling(ANode))
                FPainter->DrawDottedVLine(c, cx, midY, ARect.Bottom);
            FPainter->DrawDottedHLine(c, midY, cx, area.Right);
        }
        x = area.Right;
    }
    const TtvxNodeKind kind = p->GetNodeKind(ANode);
    int margin = 2;
    if (kind != nkSimple) {
        const TRect check = FPainter->GetCheckRect(TRect(x, ARect.Top, ARect.Right, ARect.Bottom));
        DrawStyledBackground(c, TRect(x, ARect.Top, check.Right, ARect.Bottom), *item);
        margin = check.Left - x;
        // The check looks hot only while the pointer is over this node's check part, and pressed
        // while the left button is held.
        const bool hot = ANode == FActiveNode && FActiveClientPart == fppCheck;
        const TtvxThemeState state =
            hot ? ((QGuiApplication::mouseButtons() & Qt::LeftButton) ? tsPressed : tsHot) : tsNormal;
        if (kind == nkCheck)
            FPainter->DrawCheck(c, check, p->GetNodeState(ANode), state);
        else
            FPainter->DrawRadio(c, check, p->GetNodeState(ANode) == cbChecked, state);
        x = check.Right;
    }
    const QString text = p->GetNodeText(ANode);
    const bool focused = ANode == FFocusedNode;
    const TtvxCustomThemeStyle *style = focused ? FStyles->DataItemSelected() : item;
    c.Font().Assign(*style->Font());
    // The text rectangle is as wide as the text plus 4, but never past the row's right edge.
    const TRect textRect(x + margin, ARect.Top, std::min(ARect.Right, x + margin + c.TextWidth(text) + 4), ARect.Bottom);
    if (x < textRect.Left)
        DrawStyledBackground(c, TRect(x, ARect.Top, textRect.Left, ARect.Bottom), *item);
    // For the focused node during a search, sel is the search string's length; otherwise it is 0.
    // It is passed as DrawStyledText's final argument.
    const int sel = focused && !FSearchString.isEmpty() ? int(FSearchString.size()) : 0;
    FPainter->DrawStyledText(c, textRect, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, style, 0, 2,
                             1, sel);
    if (focused)
        c.DrawFocusRect(textRect);
    if (textRect.Right < ARect.Right)
        DrawStyledBackground(c, TRect(textRect.Right, ARect.Top, ARect.Right, ARect.Bottom), *item);
}

// --- hover and mouse ---

void TtvxCustomNodePopup::SetActiveNode(TtvxNode ANode)
{
    if (ANode == FActiveNode)
        return;
    // Both the old and the new active rows are repainted.
    InvalidateNode(FActiveNode);
    FActiveNode = ANode;
    InvalidateNode(FActiveNode);
}

void TtvxCustomNodePopup::SetActiveClientPart(TtvxNodePopupActivePart APart)
{
    if (APart == FActiveClientPart)
        return;
    FActiveClientPart = APart;
    InvalidateNode(FActiveNode);
}

void TtvxCustomNodePopup::UpdateHover(int X, int Y)
{
    FLastCursorPos = TPoint(X, Y);
    BuildCache();
    const TtvxNodeInfo *info = FNodeCache.FindByPosition(TPoint(X, Y));
    if (!info || !FDataProvider) {
        SetActiveNode(nullptr);
        SetActiveClientPart(fppNone);
        return;
    }
    TtvxNodePopupActivePart part = fppItem;
    const TRect &r = info->BoundingRect;
    const int h = r.Height();
    // The tree-button column runs from the end of the indent for h + h/4 pixels. It is reported
    // even for leaves, and BodyMouseUp checks for children before expanding. The check part is
    // tested only outside that column.
    if (FDataProvider->IsTreeLike()) {
        const int left = r.Left + FDataProvider->GetNodeLevel(info->Node) * h;
        if (X >= left && X < left + h + h / 4)
            part = fppTreeButton;
    }
    if (part == fppItem && CheckRectOf(info->Node, r).Contains(TPoint(X, Y)))
        part = fppCheck;
    SetActiveNode(info->Node);
    SetActiveClientPart(part);
}

void TtvxCustomNodePopup::BodyMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    SetSearchString(QString());
    UpdateHover(X, Y);
    if ((Button == mbLeft || Button == mbRight) && FActiveNode)
        FocusNode(FActiveNode);
    // Only a plain left press can start a drag. FDownPos records the pending drag and the mouse is
    // captured until it moves or is released.
    if (Button == mbLeft && !(Shift & ssDouble) && FActiveNode && FDataProvider && FDataProvider->AllowDrag()) {
        FDownPos = TPoint(X, Y);
        FDragNode = FActiveNode;
        SetMouseCapture(true);
    }
}

void TtvxCustomNodePopup::BodyMouseMove(TShiftState Shift, int X, int Y)
{
    // FDownPos.X == -1 means no drag is pending. Moving past startDragDistance on either axis
    // starts the drag and skips the hover update.
    if (FDownPos.X != -1) {
        const int threshold = QApplication::startDragDistance();
        if (std::abs(X - FDownPos.X) > threshold || std::abs(Y - FDownPos.Y) > threshold) {
            FDownPos = TPoint(-1, -1);
            SetMouseCapture(false);
            FDragItem->InitDrag(nullptr, nullptr);
            BeginDrag(true, FDragItem.get());
            return;
        }
    }
    UpdateHover(X, Y);
}

void TtvxCustomNodePopup::BodyMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FDownPos.X != -1) {
        FDownPos = TPoint(-1, -1);
        SetMouseCapture(false);
    }
    UpdateHover(X, Y);
    if (Button != mbLeft || !FActiveNode)
        return;
    // Acting on release, the check part toggles, with Ctrl checking this node alone, and the tree
    // button flips expansion only for a node with children.
    if (FActiveClientPart == fppCheck)
        ToggleNode(FActiveNode, Shift & ssCtrl);
    else if (FActiveClientPart == fppTreeButton && FDataProvider->GetFirstChild(FActiveNode))
        FDataProvider->SetNodeExpanded(FActiveNode, !FDataProvider->GetNodeExpanded(FActiveNode));
}

bool TtvxCustomNodePopup::BodyMouseWheel(TShiftState, int WheelDelta, int X, int Y)
{
    UpdateHover(X, Y);
    if (!FScrollBar || WheelDelta == 0)
        return false;
    // A positive delta scrolls up by wheelScrollLines rows. With 30 visible nodes and 10 full
    // rows, the first row is clamped to the range 0 to 20.
    const int step = -(WheelDelta > 0 ? 1 : -1) * QApplication::wheelScrollLines();
    const int row = std::clamp(FFirstVisibleRow + step, 0, std::max(0, GetVisibleNodeCount() - FullRowCount()));
    ScrollTo(row);
    return true;
}

void TtvxCustomNodePopup::BodyMouseLeave()
{
    SetActiveNode(nullptr);
    SetActiveClientPart(fppNone);
}

void TtvxCustomNodePopup::BodyDblClick(int X, int Y)
{
    UpdateHover(X, Y);
}

void TtvxCustomNodePopup::BodyContextPopup(int X, int Y, bool &Handled)
{
    Handled = true;
    TtvxNode node = nullptr;
    TPoint at(X, Y);
    // (-1, -1) marks a keyboard request, so the menu uses the active node and opens at the
    // bottom-right of its row, or at the body's origin when that row is not cached.
    if (X == -1 && Y == -1) {
        node = FActiveNode;
        BuildCache();
        const TtvxNodeInfo *i = FNodeCache.FindByNode(node);
        at = i ? TPoint(i->BoundingRect.Right, i->BoundingRect.Bottom) : TPoint(0, 0);
    } else {
        UpdateHover(X, Y);
        node = FActiveNode;
    }
    PreparePopupMenu(node);
    const TPoint screen = ClientToScreen(TPoint(at.X + GetBorderWidth(), at.Y + GetBorderWidth()));
    FPopupMenu->Popup(screen.X, screen.Y);
}

void TtvxCustomNodePopup::BodyGetHint(int X, int Y, TRect &ARect, QString &AText)
{
    BuildCache();
    if (const TtvxNodeInfo *i = FNodeCache.FindByPosition(TPoint(X, Y))) {
        AText = FDataProvider->GetNodeText(i->Node);
        ARect = i->BoundingRect;
    }
}

void TtvxCustomNodePopup::DoEndDrag(TObject *, int, int)
{
    // Once the drag ends, the drag node is cleared and both the rows and the scroll bar are
    // refreshed.
    FDragNode = nullptr;
    InvalidateBody();
    UpdateScrollBar();
}

void TtvxCustomNodePopup::ToggleNode(TtvxNode ANode, bool ASingle)
{
    if (!ANode || !FDataProvider)
        return;
    TtvxCustomNodeProvider *p = FDataProvider.get();
    // A radio node is always set to checked. A single check affects every node, so the whole body
    // is repainted.
    if (p->GetNodeKind(ANode) == nkRadio) {
        p->SetNodeState(ANode, cbChecked);
    } else if (ASingle) {
        p->SetSingleCheck(ANode);
        InvalidateBody();
    } else {
        p->SetNodeState(ANode, p->GetNodeState(ANode) == cbChecked ? cbUnchecked : cbChecked);
    }
    InvalidateNode(ANode);
}

// --- focus, keyboard and search ---

void TtvxCustomNodePopup::FocusNode(TtvxNode ANode)
{
    if (ANode != FFocusedNode) {
        InvalidateNode(FFocusedNode);
        FFocusedNode = ANode;
        InvalidateNode(FFocusedNode);
    }
    if (!ANode || !FDataProvider)
        return;
    // Brings the focused node into view. With 10 rows and first row 0, index 14 scrolls to 5 so
    // that node is the last full row.
    const int index = FDataProvider->GetVisibleIndex(ANode);
    const int rows = std::max(1, FullRowCount());
    if (index < FFirstVisibleRow)
        ScrollTo(index);
    else if (index > FFirstVisibleRow + rows - 1)
        ScrollTo(index - rows + 1);
}

TtvxNode TtvxCustomNodePopup::LastVisibleNode() const
{
    const int n = GetVisibleNodeCount();
    return n > 0 ? FDataProvider->GetVisibleByIndex(n - 1) : nullptr;
}

void TtvxCustomNodePopup::KeyDown(quint16 &Key, TShiftState Shift)
{
    TtvxPopupWindow::KeyDown(Key, Shift);
    if (FClosedUp || !FDataProvider)
        return;
    TtvxCustomNodeProvider *p = FDataProvider.get();
    const bool ctrl = Shift & ssCtrl;
    const int count = GetVisibleNodeCount();
    // With no focused node, index is -1, so both Up and Down land on the first visible node. Page
    // keys move FDropDownCount - 1 rows. With no visible nodes, GetVisibleByIndex(-1) returns null
    // and focus stays put.
    const int index = FFocusedNode ? p->GetVisibleIndex(FFocusedNode) : -1;
    TtvxNode target = FFocusedNode;
    switch (Key) {
    case VK::UP:
        if (!ctrl)
            target = p->GetVisibleByIndex(std::max(0, index - 1));
        break;
    case VK::DOWN:
        if (!ctrl)
            target = p->GetVisibleByIndex(std::min(count - 1, index + 1));
        break;
    case VK::PRIOR:
        if (!ctrl)
            target = p->GetVisibleByIndex(std::max(0, index - (FDropDownCount - 1)));
        break;
    case VK::NEXT:
        if (!ctrl)
            target = p->GetVisibleByIndex(std::min(count - 1, std::max(0, index) + (FDropDownCount - 1)));
        break;
    case VK::LEFT:
        if (!ctrl && FFocusedNode)
            p->SetNodeExpanded(FFocusedNode, false);
        break;
    case VK::RIGHT:
        if (!ctrl && FFocusedNode)
            p->SetNodeExpanded(FFocusedNode, true);
        break;
    case VK::HOME:
        if (ctrl)
            target = p->GetFirstNode();
        break;
    case VK::END:
        if (ctrl)
            target = LastVisibleNode();
        break;
    case VK::SPACE:
        if (ctrl && FFocusedNode && p->GetNodeKind(FFocusedNode) != nkSimple)
            ToggleNode(FFocusedNode, true);
        break;
    default:
        break;
    }
    // Moving the focus by key clears the search, so the next typed text starts a new search.
    if (target && target != FFocusedNode) {
        FSearchString.clear();
        FocusNode(target);
    }
}

void TtvxCustomNodePopup::keyPressEvent(QKeyEvent *e)
{
    TtvxPopupWindow::keyPressEvent(e);
    // Key combinations with Ctrl, Alt or Meta never feed the search. Backspace drops one
    // character, and dropping the last one clears the search.
    if (FClosedUp || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return;
    if (e->key() == Qt::Key_Backspace) {
        SetSearchString(FSearchString.left(FSearchString.size() - 1));
        return;
    }
    KeyPressText(e->text());
}

// Any printable text extends the search, whatever its script.
void TtvxCustomNodePopup::KeyPressText(const QString &AText)
{
    if (AText.isEmpty())
        return;
    // A space first tries to extend the search, so names containing spaces can be found. If
    // nothing matches, it toggles the focused checkable node instead.
    if (AText == QLatin1String(" ")) {
        if (!SetSearchString(FSearchString + AText) && FFocusedNode && FDataProvider &&
            FDataProvider->GetNodeKind(FFocusedNode) != nkSimple)
            ToggleNode(FFocusedNode, false);
        return;
    }
    // Text containing any non-printing or whitespace character is ignored entirely.
    for (char32_t c : AText.toUcs4())
        if (!QChar::isPrint(c) || QChar::isSpace(c))
            return;
    SetSearchString(FSearchString + AText);
}

bool TtvxCustomNodePopup::SetSearchString(const QString &AText)
{
    // Clearing the search always succeeds. Text that matches nothing leaves the old search in
    // place and returns false, so a mistyped character is simply dropped.
    if (AText.isEmpty()) {
        if (!FSearchString.isEmpty()) {
            FSearchString.clear();
            InvalidateNode(FFocusedNode);
        }
        return true;
    }
    TtvxCustomNodeProvider *p = FDataProvider.get();
    TtvxNode found = p ? p->SearchNode(AText) : nullptr;
    if (!found)
        return false;
    FSearchString = AText;
    // The match may lie under collapsed parents, so each ancestor is expanded before focusing
    // makes the node visible and scrolls to it.
    for (TtvxNode a = p->GetParent(found); a; a = p->GetParent(a))
        p->SetNodeExpanded(a, true);
    // When the match is already focused, only its row is repainted, to show the longer highlighted
    // prefix.
    if (found != FFocusedNode)
        FocusNode(found);
    else
        InvalidateNode(found);
    return true;
}
