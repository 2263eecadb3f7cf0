/*
 * Supplies node providers and popups for filtering a field's unique values, showing and ordering
 * measures, picking slice or cube fields, and checking top-N rules. Each popup receives a provider
 * built from the object it is set to and rebuilds its footer buttons to match. Button and menu
 * handlers act on a captured field or container, or on the provider looked up at click time. The
 * value-filter provider maps nodes to the field's unique-value indexes and, unless the slice
 * filters automatically, brackets a popup session in a filter edit that closing commits or rolls
 * back.
 */
#include "views/tvxFilterPopups.h"

#include "views/tvxMeasureEditor.h"

#include "engine/tvxCube.h"
#include "engine/tvxCubeField.h"
#include "engine/tvxRes.h"
#include "slice/tvxSlice.h"
#include "platform/rtl/ProcessObjects.h"

#include <QScreen>

#include <algorithm>

namespace {
QString res(const char *AKey)
{
    return GetResources()->Get(QString::fromLatin1(AKey));
}

int dataOf(TtvxNode ANode)
{
    // Nodes of these providers hold a plain integer, an index or an order, in their Data pointer;
    // this reads it back.
    return int(reinterpret_cast<quintptr>(static_cast<TtvxTreeNode *>(ANode)->Data));
}

// How a popup opens the measure editor, a window of a unit above it.
struct TtvxPopupOpeners {
    // Kept in the object TProcessObjects::Get returns for this struct, so
    // SetPopupMeasureEditorOpener and every measures provider share one opener.
    TtvxPopupMeasureEditorOpener FMeasureEditor;
};

TtvxPopupMeasureEditorOpener &popupMeasureEditorOpener()
{
    return TProcessObjects::Get<TtvxPopupOpeners>().FMeasureEditor;
}
} // namespace

// --- filter popups in general ---

void TtvxCustomFilterPopup::BodyDblClick(int X, int Y)
{
    TtvxCustomNodePopup::BodyDblClick(X, Y);
    // Only a double click on an item row, with a provider set, runs the provider's default action.
    if (FActiveNode && FActiveClientPart == fppItem && FDataProvider)
        FDataProvider->PerformDefaultNodeAction(FActiveNode);
}

void AddTreeStateFooter(TtvxCustomFilterPopup *APopup)
{
    // The provider is looked up when a button is clicked, so the buttons follow later
    // SetDataProvider calls and do nothing while no provider is set.
    auto tree = [APopup] { return static_cast<TtvxCustomTreeProvider *>(APopup->DataProvider()); };
    // Clearing first means a repeated call does not add the buttons twice.
    APopup->ClearFooter();
    APopup->AddFooterButton(puiSelectAll, res("sSelectAll"), true, [tree](TtvxPopupButton *) {
        if (tree())
            tree()->SetAllNodeState(cbChecked);
    });
    APopup->AddFooterButton(puiClearAll, res("sClearAll"), true, [tree](TtvxPopupButton *) {
        if (tree())
            tree()->SetAllNodeState(cbUnchecked);
    });
    APopup->AddFooterButton(puiInverse, res("sInverse"), true, [tree](TtvxPopupButton *) {
        if (tree())
            tree()->InverseNodeState();
    });
    APopup->AddFooterButton(puiOk, res("sOkBtn"), false, [APopup](TtvxPopupButton *) { APopup->Accept(); });
    APopup->AddFooterButton(puiCancel, res("sCancelBtn"), false, [APopup](TtvxPopupButton *) { APopup->Cancel(); });
    APopup->OptionsChanged();
}

// --- value filter provider ---

TtvxSliceFieldDataProvider::TtvxSliceFieldDataProvider(TtvxSliceField *AField)
    : TtvxCustomTreeProvider(AField ? AField->BuildUVTree(AField->PopupShowAvailable()) : nullptr), FField(AField)
{
}

bool TtvxSliceFieldDataProvider::AutoUVFilter() const
{
    // Without a field or a slice, the provider acts as if filtering were automatic, so BeforePopup
    // and AfterCloseup open no filter edit.
    return !FField || !FField->Slice() || FField->Slice()->AutoUVFilter();
}

int TtvxSliceFieldDataProvider::ValueIndexOf(TtvxNode ANode) const
{
    // A value node holds its index directly. A group member holds its order within a group, whose
    // order its parent holds. An ungrouped node holds its order among the ungrouped values. Group
    // nodes and nodes of any other type give -1.
    switch (NodeType(ANode)) {
    case uvnValue: return dataOf(ANode);
    case uvnGroupMember: return FField->GetGroupUVIndexByOrder(dataOf(GetParent(ANode)), dataOf(ANode));
    case uvnUngrouped: return FField->GetNonGroupUVIndexByOrder(dataOf(ANode));
    default: return -1;
    }
}

bool TtvxSliceFieldDataProvider::IsTreeLike() const
{
    return FField && FField->HasGroups();
}

TtvxNodeKind TtvxSliceFieldDataProvider::GetNodeKind(TtvxNode ANode)
{
    // A single-value filter shows radio nodes; OnGetNodeKind may override the kind.
    TtvxNodeKind kind = FField && FField->UVFilterType() == uvft_Single ? nkRadio : nkCheck;
    if (OnGetNodeKind)
        OnGetNodeKind(this, ANode, kind);
    return kind;
}

QString TtvxSliceFieldDataProvider::GetNodeText(TtvxNode ANode) const
{
    switch (NodeType(ANode)) {
    case uvnValue: return FField->GetUVCaption(dataOf(ANode));
    case uvnGroup: return FField->GetGroupCaption(dataOf(ANode));
    case uvnGroupMember: return FField->GetUVCaptionInGroup(dataOf(GetParent(ANode)), dataOf(ANode));
    case uvnUngrouped: return FField->GetUVCaptionInNonGroups(dataOf(ANode));
    }
    return QString();
}

TCheckBoxState TtvxSliceFieldDataProvider::GetNodeState(TtvxNode ANode) const
{
    const TtvxUVNodeType type = NodeType(ANode);
    // A group reports the field's own group state, which may be partial.
    if (type == uvnGroup)
        return FField->GetUVFilterStateOfGroup(dataOf(ANode));
    // Nodes of any other type always show checked.
    if (type != uvnValue && type != uvnGroupMember && type != uvnUngrouped)
        return cbChecked;
    const int index = ValueIndexOf(ANode);
    // Example: for a single filter whose index is 4, only the node that maps to 4 shows checked.
    if (FField->UVFilterType() == uvft_Set)
        return FField->GetUVFilterOf(index) ? cbChecked : cbUnchecked;
    return index == FField->UVSingleIndex() ? cbChecked : cbUnchecked;
}

void TtvxSliceFieldDataProvider::SetNodeState(TtvxNode ANode, TCheckBoxState Value)
{
    const bool on = Value == cbChecked;
    switch (NodeType(ANode)) {
    case uvnValue: {
        const int index = dataOf(ANode);
        // A single filter has exactly one chosen value, so checking another moves the index and
        // Value is ignored; re-checking the current value does nothing.
        if (FField->UVFilterType() == uvft_Single) {
            if (index == FField->UVSingleIndex())
                return;
            const int previous = FField->UVSingleIndex();
            FField->SetUVSingleIndex(index);
            // The previous value's node is found by its data, which is the index it holds, and is
            // redrawn unchecked.
            if (TtvxNode old = FTree->FindByData(reinterpret_cast<void *>(quintptr(previous))))
                DoStateChange(old);
        } else {
            // A set filter stores the node's flag directly.
            FField->SetUVFilterOf(index, on);
        }
        DoStateChange(ANode);
        break;
    }
    case uvnGroup:
        FField->SetUVFilterStateOfGroup(dataOf(ANode), Value);
        DoStateChange(ANode);
        // Members take their state from the group, so every child is redrawn as well.
        for (TtvxNode c = GetFirstChild(ANode); c; c = GetNextSibling(c))
            DoStateChange(c);
        break;
    case uvnGroupMember:
        FField->SetUVFilterOf(ValueIndexOf(ANode), on);
        DoStateChange(ANode);
        // The group's state derives from its members, so the parent is redrawn too.
        DoStateChange(GetParent(ANode));
        break;
    case uvnUngrouped:
        FField->SetUVFilterOf(ValueIndexOf(ANode), on);
        DoStateChange(ANode);
        break;
    }
}

void TtvxSliceFieldDataProvider::SetSingleCheck(TtvxNode ANode)
{
    switch (NodeType(ANode)) {
    case uvnValue: FField->SetUVSingleIndex(dataOf(ANode)); break;
    // A group node selects a whole group, so its order is first turned into a group index.
    case uvnGroup: FField->SetUVGroupSingleIndex(FField->GetGroupIndexByOrder(dataOf(ANode))); break;
    case uvnGroupMember:
    case uvnUngrouped: FField->SetUVSingleIndex(ValueIndexOf(ANode)); break;
    }
}

void TtvxSliceFieldDataProvider::BeforePopup()
{
    // For a manual slice, a filter edit starts here, and AfterCloseup ends it.
    if (!AutoUVFilter())
        FField->BeginUpdateFieldFilter();
}

void TtvxSliceFieldDataProvider::AfterCloseup(bool Cancel)
{
    if (!AutoUVFilter()) {
        // Cancel rolls the edit back, and anything else commits it; the base class runs after
        // either outcome.
        if (Cancel)
            FField->RollBackFieldFilter();
        else
            FField->EndUpdateFieldFilter();
    }
    TtvxCustomTreeProvider::AfterCloseup(Cancel);
}

// --- value filter popup ---

TtvxSliceField *TtvxFilterPopup::Field() const
{
    auto *p = dynamic_cast<TtvxSliceFieldDataProvider *>(DataProvider());
    return p ? p->Field() : nullptr;
}

void TtvxFilterPopup::SetField(TtvxSliceField *Value)
{
    // The old provider is dropped before the new one is built; a null Value still gets a provider,
    // but without a tree.
    SetDataProvider(nullptr);
    SetDataProvider(new TtvxSliceFieldDataProvider(Value));
    // The popup reopens at the width CloseUp stored on the field.
    if (Value)
        resize(Value->PopupWidth(), height());
    RebuildFooter();
}

void TtvxFilterPopup::RebuildFooter()
{
    ClearFooter();
    // ClearFooter removed the show-available button, so its pointer is reset before the buttons
    // are added again.
    FShowAvailable = nullptr;
    TtvxSliceField *f = Field();
    if (!f)
        return;
    TtvxSlice *slice = f->Slice();
    auto repaint = [this] { InvalidateBody(); };
    // Bulk buttons exist only for set filters; a single filter gets OK, plus Cancel when the slice
    // is manual.
    if (f->UVFilterType() == uvft_Set) {
        AddFooterButton(puiSelectAll, res("sSelectAll"), true, [f, repaint](TtvxPopupButton *) {
            // The field's filter changes directly; the body is only redrawn, since node states are
            // read from the field.
            f->SetAllFilter();
            repaint();
        });
        AddFooterButton(puiClearAll, res("sClearAll"), true, [f, repaint](TtvxPopupButton *) {
            f->SetNoneFilter();
            repaint();
        });
        AddFooterButton(puiInverse, res("sInverse"), true, [f, repaint](TtvxPopupButton *) {
            f->InverseFilter();
            repaint();
        });
        // This button appears only when the slice's filter manager supports available-only values;
        // its down state mirrors the field's flag.
        if (slice && slice->FilterManager() && slice->FilterManager()->OnlyAvailableSupport()) {
            FShowAvailable = AddFooterButton(puiShowAvailable, res("sShowAvailable"), true, [this, f](TtvxPopupButton *b) {
                f->SetPopupShowAvailable(!f->PopupShowAvailable());
                b->SetDown(f->PopupShowAvailable());
                // The new tree keeps the open filter edit: only the nodes change.
                auto *p = new TtvxSliceFieldDataProvider(f);
                // Replacing the provider rebuilds the nodes for the new flag.
                SetDataProvider(p);
            });
            FShowAvailable->SetDown(f->PopupShowAvailable());
        }
    }
    AddFooterButton(puiOk, res("sOkBtn"), false, [this](TtvxPopupButton *) { Accept(); });
    // Cancel is offered only when the slice does not filter automatically, that is, when
    // AfterCloseup has an edit to roll back.
    if (slice && !slice->AutoUVFilter())
        AddFooterButton(puiCancel, res("sCancelBtn"), false, [this](TtvxPopupButton *) { Cancel(); });
    SetOptions(FOptions | pwoShowFooter);
    OptionsChanged();
}

void TtvxFilterPopup::CloseUp(bool Cancel)
{
    // Once closed, the popup ignores further calls, so the width is saved and the session ended
    // just once.
    if (FClosedUp)
        return;
    // The width first: committing the filter may rebuild the slice's fields.
    if (TtvxSliceField *f = Field())
        f->SetPopupWidth(qint16(width()));
    TtvxCustomFilterPopup::CloseUp(Cancel);
}

// --- measures provider ---

TtvxMeasureField *TtvxSliceMeasureDataProvider::MeasureOf(TtvxNode ANode) const
{
    const int i = IndexOf(ANode);
    // Nodes stand for positions in the container; a position outside 0..Count()-1, or a missing
    // container, gives nullptr.
    return FContainer && i >= 0 && i < FContainer->Count() ? FContainer->GetMeasure(i) : nullptr;
}

TObject *TtvxSliceMeasureDataProvider::GetDragObject(TtvxNode ANode)
{
    return MeasureOf(ANode);
}

TtvxNode TtvxSliceMeasureDataProvider::GetVisibleByIndex(int AIndex) const
{
    // The list is flat, so visible position i is measure i.
    return AIndex >= 0 && AIndex < GetVisibleNodeCount() ? NodeOf(AIndex) : nullptr;
}

int TtvxSliceMeasureDataProvider::GetVisibleNodeCount() const
{
    // With no container, the popup shows no rows.
    return FContainer ? FContainer->Count() : 0;
}

QString TtvxSliceMeasureDataProvider::GetNodeText(TtvxNode ANode) const
{
    const TtvxMeasureField *m = MeasureOf(ANode);
    return m ? m->Caption() : QString();
}

TtvxNodeKind TtvxSliceMeasureDataProvider::GetNodeKind(TtvxNode ANode)
{
    TtvxNodeKind kind = nkCheck;
    if (OnGetNodeKind)
        OnGetNodeKind(this, ANode, kind);
    return kind;
}

TCheckBoxState TtvxSliceMeasureDataProvider::GetNodeState(TtvxNode ANode) const
{
    const TtvxMeasureField *m = MeasureOf(ANode);
    // A measure's check shows whether it is visible.
    return m && m->Visible() ? cbChecked : cbUnchecked;
}

void TtvxSliceMeasureDataProvider::SetNodeState(TtvxNode ANode, TCheckBoxState Value)
{
    if (TtvxMeasureField *m = MeasureOf(ANode)) {
        m->SetVisible(Value == cbChecked);
        DoStateChange(ANode);
    }
}

void TtvxSliceMeasureDataProvider::SetSingleCheck(TtvxNode ANode)
{
    if (!FContainer)
        return;
    TtvxSlice *slice = FContainer->Slice();
    // Only the measure of ANode stays visible, within one slice update. Example: for node 1 of
    // three measures, measures 0 and 2 are hidden and 1 is shown.
    slice->BeginUpdate();
    for (int i = 0; i < FContainer->Count(); ++i)
        FContainer->GetMeasure(i)->SetVisible(i == IndexOf(ANode));
    slice->EndUpdate();
}

void SetPopupMeasureEditorOpener(TtvxPopupMeasureEditorOpener AOpener)
{
    popupMeasureEditorOpener() = std::move(AOpener);
}

// The editor owns itself (it frees itself later when it closes); the popup only opens it.
void TtvxSliceMeasureDataProvider::PerformDefaultNodeAction(TtvxNode ANode)
{
    TtvxMeasureField *m = MeasureOf(ANode);
    if (!m)
        return;
    // An installed opener takes over; otherwise a new measure editor opens on page 0.
    if (popupMeasureEditorOpener())
        popupMeasureEditorOpener()(FContainer->Slice(), m);
    else
        (new TtvxMeasureEditorForm)->Execute(FContainer->Slice(), m, 0);
}

// --- measures popup ---

TtvxMeasurePopup::TtvxMeasurePopup(QWidget *AParent) : TtvxCustomFilterPopup(AParent)
{
    // The menu is built once, and PreparePopupMenu sets its states for each node.
    FPopupMenu = CreatePopupMenu();
}

TtvxMeasuresContainer *TtvxMeasurePopup::Container() const
{
    auto *p = dynamic_cast<TtvxSliceMeasureDataProvider *>(DataProvider());
    return p ? p->Container() : nullptr;
}

void TtvxMeasurePopup::SetContainer(TtvxMeasuresContainer *Value)
{
    // A null container still gets a provider with no rows; RebuildFooter then leaves the footer
    // empty.
    SetDataProvider(new TtvxSliceMeasureDataProvider(Value));
    RebuildFooter();
}

void TtvxMeasurePopup::RebuildFooter()
{
    ClearFooter();
    TtvxMeasuresContainer *c = Container();
    if (!c)
        return;
    auto repaint = [this] { InvalidateBody(); };
    AddFooterButton(puiSelectAll, res("sSelectAll"), true, [c, repaint](TtvxPopupButton *) {
        c->SetAllVisible();
        repaint();
    });
    AddFooterButton(puiClearAll, res("sClearAll"), true, [c, repaint](TtvxPopupButton *) {
        c->SetNoneVisible();
        repaint();
    });
    AddFooterButton(puiInverse, res("sInverse"), true, [c, repaint](TtvxPopupButton *) {
        c->InverseVisible();
        repaint();
    });
    // These buttons shift the focused measure by one place.
    AddFooterButton(puiMoveUp, res("sMoveUp"), true, [this](TtvxPopupButton *) { MoveFocused(-1); });
    AddFooterButton(puiMoveDown, res("sMoveDown"), true, [this](TtvxPopupButton *) { MoveFocused(1); });
    AddFooterButton(puiOk, res("sOkBtn"), false, [this](TtvxPopupButton *) { Accept(); });
    SetOptions(FOptions | pwoShowFooter);
    OptionsChanged();
}

void TtvxMeasurePopup::MoveFocused(int ADelta)
{
    TtvxMeasuresContainer *c = Container();
    if (!c || !FFocusedNode)
        return;
    const int from = TtvxSliceMeasureDataProvider::IndexOf(FFocusedNode);
    // Example: with measure 2 focused and delta -1, MoveMeasure is asked to move 2 to 1. Focus
    // follows only when the move succeeds, and the body is redrawn either way.
    if (c->MoveMeasure(qint16(from), qint16(from + ADelta)))
        FocusNode(TtvxSliceMeasureDataProvider::NodeOf(from + ADelta));
    InvalidateBody();
}

std::unique_ptr<TPopupMenu> TtvxMeasurePopup::CreatePopupMenu()
{
    auto menu = std::make_unique<TPopupMenu>();
    menu->Images = GetResources()->ToolImages();
    TMenuItem &root = menu->Items();
    // The measure is resolved from FMenuNode when an item is clicked; PreparePopupMenu sets that
    // node before the menu opens.
    auto measure = [this] {
        auto *p = dynamic_cast<TtvxSliceMeasureDataProvider *>(DataProvider());
        return p ? p->MeasureOf(FMenuNode) : nullptr;
    };
    // PreparePopupMenu addresses items by position: alignment at 0, display at 1, and within each
    // submenu the order built here.
    TMenuItem *align = root.Add(res("sAlignment"));
    const std::pair<const char *, TAlignment> aligns[] = {
        {"sLeftJustify", taLeftJustify}, {"sRightJustify", taRightJustify}, {"sCenter", taCenter}};
    const int alignImages[] = {14, 15, 16};
    // The order left, right, centre must match the index PreparePopupMenu computes.
    for (int i = 0; i < 3; ++i) {
        TMenuItem *it = align->Add(res(aligns[i].first));
        it->RadioItem = true;
        it->ImageIndex = alignImages[i];
        const TAlignment a = aligns[i].second;
        it->OnClick = [measure, a, this](TMenuItem *) {
            if (TtvxMeasureField *m = measure())
                m->SetAlignment(a);
            InvalidateBody();
        };
    }
    TMenuItem *display = root.Add(res("sDisplayAs"));
    const char *displayKeys[] = {"sOriginalValue", "sRowPercentTotal", "sColPercentTotal", "sRowPercentGroup",
                                 "sColPercentGroup", "sGrandTotalPercent", "sRowRank", "sColRank"};
    const int displayImages[] = {17, 18, 19, 18, 19, 20, 21, 22};
    // Item i sets TtvxDisplayAs(i), so the key order must follow that enum's ordinals.
    for (int i = 0; i < 8; ++i) {
        TMenuItem *it = display->Add(res(displayKeys[i]));
        it->RadioItem = true;
        it->ImageIndex = displayImages[i];
        it->OnClick = [measure, i](TMenuItem *) {
            if (TtvxMeasureField *m = measure())
                m->SetDisplayAs(TtvxDisplayAs(i));
        };
    }
    root.Add(QStringLiteral("-"));
    root.Add(res("sDeleteMeasure"))->OnClick = [this](TMenuItem *) {
        TtvxMeasuresContainer *c = Container();
        const int i = TtvxSliceMeasureDataProvider::IndexOf(FMenuNode);
        if (c && i >= 0 && i < c->Count()) {
            // Focus and active node are cleared before deleting, since nodes are positions and
            // would otherwise point at the next measure.
            FFocusedNode = FActiveNode = nullptr;
            c->DeleteMeasure(i);
            // The row count dropped by one, so the scroll range is recomputed.
            UpdateScrollBar();
        }
    };
    root.Add(res("sProperties"))->OnClick = [this](TMenuItem *) {
        if (DataProvider() && FMenuNode)
            DataProvider()->PerformDefaultNodeAction(FMenuNode);
    };
    return menu;
}

void TtvxMeasurePopup::PreparePopupMenu(TtvxNode ANode)
{
    FMenuNode = ANode;
    auto *p = dynamic_cast<TtvxSliceMeasureDataProvider *>(DataProvider());
    TtvxMeasureField *m = p ? p->MeasureOf(ANode) : nullptr;
    TMenuItem &root = FPopupMenu->Items();
    for (int i = 0; i < root.Count(); ++i) {
        // Without a measure under the mouse, every top item is hidden; every check is cleared
        // before the current ones are set.
        root.Items(i)->Visible = m != nullptr;
        for (int k = 0; k < root.Items(i)->Count(); ++k)
            root.Items(i)->Items(k)->Checked = false;
    }
    if (!m)
        return;
    // Any alignment other than left or right checks the centre item.
    const int alignItem = m->Alignment() == taLeftJustify ? 0 : m->Alignment() == taRightJustify ? 1 : 2;
    root.Items(0)->Items(alignItem)->Checked = true;
    root.Items(1)->Items(int(m->DisplayAs()))->Checked = true;
}

// --- slice fields ---

TtvxSliceFieldsDataProvider::TtvxSliceFieldsDataProvider(TtvxSlice *ASlice)
    : TtvxCustomTreeProvider(ASlice ? ASlice->SliceFields()->BuildTree() : nullptr)
{
    // The record counter stands first.
    if (FTree && FTree->First())
        FTree->InsertNode(FTree->First(), true)->Data = nullptr;
    // Every node is marked expanded, so the popup opens with the whole tree shown.
    Walk([](TtvxTreeNode *n) { n->Tag |= ntExpanded; });
}

TObject *TtvxSliceFieldsDataProvider::GetDragObject(TtvxNode ANode)
{
    // The counter node holds nullptr and so gives no drag object.
    return ANode ? static_cast<TtvxSliceField *>(N(ANode)->Data) : nullptr;
}

QString TtvxSliceFieldsDataProvider::GetNodeText(TtvxNode ANode) const
{
    const auto *f = static_cast<const TtvxSliceField *>(N(ANode)->Data);
    // A node without a field is the counter and shows the SCounterItem text.
    return f ? f->Caption() : res("SCounterItem");
}

TtvxSliceFieldsPopup::TtvxSliceFieldsPopup(QWidget *AParent) : TtvxCustomNodePopup(AParent)
{
    // Starts at 160 pixels wide, the same floor FitWidthToRules keeps.
    resize(160, height());
}

void TtvxSliceFieldsPopup::SetSlice(TtvxSlice *Value)
{
    SetDataProvider(new TtvxSliceFieldsDataProvider(Value));
}

// --- cube fields ---

TtvxCubeFieldsDataProvider::TtvxCubeFieldsDataProvider(TtvxCube *ACube)
    : TtvxCustomTreeProvider(ACube ? ACube->Fields()->BuildTree() : nullptr)
{
    Walk([](TtvxTreeNode *n) { n->Tag |= ntExpanded; });
}

QString TtvxCubeFieldsDataProvider::GetNodeText(TtvxNode ANode) const
{
    const auto *f = static_cast<const TtvxCommonField *>(N(ANode)->Data);
    // A node without data shows empty text.
    return f ? f->CubeFieldDisplayLabel() : QString();
}

TtvxCubeFieldsPopup::TtvxCubeFieldsPopup(QWidget *AParent) : TtvxCustomFilterPopup(AParent)
{
    resize(160, height());
}

void TtvxCubeFieldsPopup::SetCube(TtvxCube *Value)
{
    SetDataProvider(nullptr);
    SetDataProvider(new TtvxCubeFieldsDataProvider(Value));
    // The footer is rebuilt after the provider; its buttons act on whichever provider is set when
    // they are clicked.
    AddTreeStateFooter(this);
    SetOptions(FOptions | pwoShowFooter);
}

// --- top-N rules ---

TtvxTopNDataProvider::TtvxTopNDataProvider(TtvxSlice *ASlice)
    : TtvxCustomTreeProvider(ASlice && ASlice->TopNs() ? ASlice->TopNs()->BuildTree() : nullptr)
{
    // Each node's data is a top-N rule; all nodes start expanded.
    Walk([](TtvxTreeNode *n) { n->Tag |= ntExpanded; });
}

TtvxTopNProcessor *TtvxTopNDataProvider::RuleOf(TtvxNode ANode)
{
    return ANode ? static_cast<TtvxTopNProcessor *>(N(ANode)->Data) : nullptr;
}

TtvxNodeKind TtvxTopNDataProvider::GetNodeKind(TtvxNode ANode)
{
    // Rules are check nodes unless OnGetNodeKind says otherwise.
    TtvxNodeKind kind = nkCheck;
    if (OnGetNodeKind)
        OnGetNodeKind(this, ANode, kind);
    return kind;
}

QString TtvxTopNDataProvider::GetNodeText(TtvxNode ANode) const
{
    const TtvxTopNProcessor *rule = RuleOf(ANode);
    return rule ? rule->AsString() : QString();
}

TtvxTopNPopup::TtvxTopNPopup(QWidget *AParent) : TtvxCustomFilterPopup(AParent)
{
    resize(160, height());
}

void TtvxTopNPopup::SetSlice(TtvxSlice *Value)
{
    SetDataProvider(nullptr);
    SetDataProvider(new TtvxTopNDataProvider(Value));
    AddTreeStateFooter(this);
    SetOptions(FOptions | pwoShowFooter);
}

// At least the usual 160 pixels, at most half the screen.
void TtvxTopNPopup::FitWidthToRules()
{
    TtvxTopNDataProvider *rules = TreeProvider();
    if (!rules)
        return;
    int widest = 0;
    // Takes the widest row among the nodes ForEach visits.
    rules->ForEach([&](TtvxCustomNodeProvider *, TtvxNode ANode, void *) {
        widest = std::max(widest, NodeRowWidth(ANode));
    });
    // frame is the part of the popup's width not taken by a row: the popup's width minus row 0's
    // width.
    const int frame = width() - RowRect(0).Width();
    const int limit = screen() ? screen()->availableGeometry().width() / 2 : 640;
    // Example: a widest row of 300 and a frame of 20 give 320, kept between 160 and half the
    // screen. std::max keeps the upper bound from falling below 160, since std::clamp needs its
    // bounds in order. With no screen, the limit is 640.
    resize(std::clamp(widest + frame, 160, std::max(160, limit)), height());
}
