// The context menus of the slice grid: the cube's caption, the data cells, the headers,
// the field buttons and the status bar. Each zone builds its menu once, prepares it for
// the element under the mouse (visibility, captions, checks) and then shows it; the
// preparation is apart from the showing so that it can be checked on its own.
#include "views/tvxSliceGridMenus.h"

#include "views/tvxSliceGrid.h"

#include "engine/tvxCube.h"
#include "engine/tvxCubeField.h"
#include "engine/tvxGroups.h"
#include "engine/tvxRange.h"
#include "engine/tvxRes.h"
#include "engine/tvxSplitPaths.h"
#include "engine/tvxAttributes.h"
#include "platform/rtl/ProcessObjects.h"
#include "platform/widgets/Dialogs.h"

namespace {
// Looks a resource string up by a Latin-1 key.
QString res(const char *AKey)
{
    return GetResources()->Get(QString::fromLatin1(AKey));
}

TMenuItem *addItem(TMenuItem *AParent, const char *AKey, std::function<void(TMenuItem *)> AOnClick = {})
{
    // A key starting with '-' makes a separator and is not looked up. An empty OnClick leaves the
    // item with no action.
    TMenuItem *item = AParent->Add(AKey[0] == '-' ? QStringLiteral("-") : res(AKey));
    item->OnClick = std::move(AOnClick);
    return item;
}

TMenuItem *addRadio(TMenuItem *AParent, const char *AKey, std::function<void(TMenuItem *)> AOnClick, int AImage = -1)
{
    TMenuItem *item = addItem(AParent, AKey, std::move(AOnClick));
    item->RadioItem = true;
    item->ImageIndex = AImage;
    return item;
}

void uncheckAll(TMenuItem &AItem)
{
    // Clears the checks at every depth. The menus are built once and reused, so each Prepare
    // clears them before it checks the state for the new element.
    for (int i = 0; i < AItem.Count(); ++i) {
        AItem.Items(i)->Checked = false;
        uncheckAll(*AItem.Items(i));
    }
}

// Shows a zone's menu at a zone point.
void popupAt(TZone *AZone, TPopupMenu *AMenu, TPoint AZonePoint)
{
    const TPoint screen = AZone->ZoneToScreen(AZonePoint);
    AMenu->Popup(screen.X, screen.Y);
}

template <class Set, class E>
void toggle(Set &ASet, E AValue)
{
    if (ASet.Contains(AValue))
        ASet.Exclude(AValue);
    else
        ASet.Include(AValue);
}

int alignmentItem(TAlignment A)
{
    // Maps left to 0 and centre to 1; any other alignment maps to 2. This follows the order of the
    // alignment submenus.
    return A == taLeftJustify ? 0 : A == taCenter ? 1 : 2;
}

// The dialogs the grids open: the standard ones until a program or test sets others.
struct TtvxProcessSliceGridDialogs {
    // Starts out with the standard dialogs. A member set to empty makes the menus skip that
    // dialog, since every caller tests it first.
    TtvxSliceGridDialogs FDialogs = StandardSliceGridDialogs();
};
} // namespace

TtvxSliceGridDialogs &SliceGridDialogs()
{
    // Returns a reference to the instance TProcessObjects hands out for this type, so an
    // assignment through it changes what every grid's menus open.
    return TProcessObjects::Get<TtvxProcessSliceGridDialogs>().FDialogs;
}

QString AgrFuncCaption(int AFunction)
{
    // Function k (1 to 16) reads keys[k - 1]: 1 gives sSumCaption and 16 gives sFuncDetCaption.
    // Any other number gives an empty caption.
    static const char *keys[] = {"sSumCaption",      "sCountCaption",        "sMinCaption",   "sMaxCaption",
                                 "sAvgCaption",      "sMulCaption",          "sVarianceCaption",
                                 "sStdDevCaption",   "sVarianceSCaption",    "sStdDevSCaption", "sFuncCaption",
                                 "sCountOfUniqueCaption", "sFirstValue",     "sListOfUniqueCaption", "sLastValue",
                                 "sFuncDetCaption"};
    return AFunction >= 1 && AFunction <= 16 ? res(keys[AFunction - 1]) : QString();
}

// --- the cube's caption ---

std::unique_ptr<TPopupMenu> TtvxSliceCaptionZone::CreatePopupMenu()
{
    auto menu = TZone::CreatePopupMenu();
    // With no slice or no cube, the click does nothing. The dialog opens with the current caption,
    // and the cube takes the new one only when the dialog is accepted.
    FOwnMenuItems.push_back(addItem(&menu->Items(), "sFieldFormRename", [this](TMenuItem *) {
        TtvxSlice *s = Grid()->Slice();
        TtvxCube *cube = s ? s->Cube() : nullptr;
        if (!cube)
            return;
        QString value = cube->Caption();
        if (InputQuery(res("sCubeChangeCaption"), res("sCubeChangePropmpt"), value))
            cube->SetCaption(value);
    }));
    return menu;
}

void TtvxSliceCaptionZone::PreparePopupMenu()
{
    // FOwnMenuItems is filled only in CreatePopupMenu, and its first entry is read right after, so
    // the menu has to exist by this point.
    GetPopupMenu();
    const TtvxSlice *s = Grid()->Slice();
    FOwnMenuItems[0]->Visible = s && s->Cube();
}

void TtvxSliceCaptionZone::ContextPopup(int X, int Y, bool &Handled)
{
    Handled = true;
    PreparePopupMenu();
    popupAt(this, GetPopupMenu(), TPoint(X, Y));
}

// --- the data cells ---

std::unique_ptr<TPopupMenu> TtvxSliceDataZone::CreatePopupMenu()
{
    auto menu = TZone::CreatePopupMenu();
    menu->Images = GetResources()->ToolImages();
    TMenuItem &root = menu->Items();
    // Resolves the measure from FPopupCell when clicked. It gives null with no slice or with an
    // index outside the container.
    auto measure = [this]() -> TtvxMeasureField * {
        const TtvxSlice *s = Grid()->Slice();
        const int m = FPopupCell.MeasureIndex;
        return s && m >= 0 && m < s->MeasuresContainer()->Count() ? s->MeasuresContainer()->GetMeasure(m) : nullptr;
    };
    TMenuItem *align = addItem(&root, "sAlignment");
    const std::pair<const char *, TAlignment> aligns[] = {
        {"sLeftJustify", taLeftJustify}, {"sCenter", taCenter}, {"sRightJustify", taRightJustify}};
    for (int i = 0; i < 3; ++i) {
        const TAlignment a = aligns[i].second;
        // The alignment entries use tool images 14, 15 and 16.
        addRadio(align, aligns[i].first, [this, measure, a](TMenuItem *) {
            if (TtvxMeasureField *m = measure())
                m->SetAlignment(a);
            Invalidate(false, nullptr, false);
        }, 14 + i);
    }
    TMenuItem *display = addItem(&root, "sDisplayAs");
    // Entry i sets TtvxDisplayAs(i), and PreparePopupMenu checks entry int(DisplayAs()). The keys
    // must therefore follow the order of that enum.
    const char *displayKeys[] = {"sOriginalValue", "sRowPercentTotal", "sColPercentTotal", "sRowPercentGroup",
                                 "sColPercentGroup", "sGrandTotalPercent", "sRowRank", "sColRank"};
    const int displayImages[] = {17, 18, 19, 18, 19, 20, 21, 22};
    for (int i = 0; i < 8; ++i)
        addRadio(display, displayKeys[i], [measure, i](TMenuItem *) {
            if (TtvxMeasureField *m = measure())
                m->SetDisplayAs(TtvxDisplayAs(i));
        }, displayImages[i]);
    TMenuItem *select = addItem(&root, "sSelect");
    // Row and column are taken from the top and left edges of the current selection.
    addItem(select, "sSelectRow", [this](TMenuItem *) { SelectRow(FSelection.Rect.Top); });
    addItem(select, "sSelectCol", [this](TMenuItem *) { SelectCol(FSelection.Rect.Left); });
    addItem(select, "sSelectAll", [this](TMenuItem *) { SelectAll(); });
    addItem(&root, "-");
    addItem(&root, "sCopy", [this](TMenuItem *) { Grid()->CopyToClipboard(); })->ImageIndex = 24;
    addItem(&root, "-");
    // Each entry sets the axis's default sort to md_tsa_BySelected.
    addItem(&root, "sSortByYSelection", [this](TMenuItem *) {
        if (TtvxSlice *s = Grid()->Slice())
            s->YAxisContainer()->SetDefaultTypeSort(md_tsa_BySelected);
    });
    addItem(&root, "sSortByXSelection", [this](TMenuItem *) {
        if (TtvxSlice *s = Grid()->Slice())
            s->XAxisContainer()->SetDefaultTypeSort(md_tsa_BySelected);
    });
    addItem(&root, "-");
    addItem(&root, "sDeleteMeasure", [this, measure](TMenuItem *) {
        // Deletes by FPopupCell's index, which the measure lambda has just checked against the
        // container.
        if (measure())
            Grid()->Slice()->MeasuresContainer()->DeleteMeasure(FPopupCell.MeasureIndex);
    });
    addItem(&root, "sProperties", [this, measure](TMenuItem *) {
        if (TtvxMeasureField *m = measure(); m && SliceGridDialogs().MeasureEditor)
            SliceGridDialogs().MeasureEditor(Grid(), Grid()->Slice(), m, 0);
    });
    // Every root entry is recorded, separators included, so PreparePopupMenu can show or hide them
    // all together.
    for (int i = 0; i < root.Count(); ++i)
        FOwnMenuItems.push_back(root.Items(i));
    return menu;
}

void TtvxSliceDataZone::PreparePopupMenu(int ACol, int ARow)
{
    TPopupMenu *menu = GetPopupMenu();
    // With no slice, the cell is reset and given measure index -1, which hides the whole menu
    // below.
    if (Grid()->Slice()) {
        FPopupCell = GetMeasureCell(ACol, ARow);
    } else {
        FPopupCell = TtvxMeasureCell();
        FPopupCell.MeasureIndex = -1;
    }
    uncheckAll(menu->Items());
    const int measures = Grid()->Slice() ? Grid()->Slice()->MeasuresContainer()->Count() : 0;
    // Without a measure under the cell, every entry is hidden, even the selection and copy
    // entries.
    const bool hasMeasure = FPopupCell.MeasureIndex >= 0 && FPopupCell.MeasureIndex < measures;
    for (TMenuItem *item : FOwnMenuItems)
        item->Visible = hasMeasure;
    if (!hasMeasure)
        return;
    const TtvxMeasureField *m = Grid()->Slice()->MeasuresContainer()->GetMeasure(FPopupCell.MeasureIndex);
    // Entries 0 and 1 are the alignment and display submenus, in the order CreatePopupMenu added
    // them.
    menu->Items().Items(0)->Items(alignmentItem(m->Alignment()))->Checked = true;
    menu->Items().Items(1)->Items(int(m->DisplayAs()))->Checked = true;
}

void TtvxSliceDataZone::ContextPopup(int X, int Y, bool &Handled)
{
    Handled = true;
    TPoint at(X, Y);
    TDataPoint cell;
    // From the keyboard: the cell at the selection's start, the menu at its bottom-right corner.
    if (X == -1 && Y == -1) {
        // From the keyboard, the menu works on the selection's start cell. With no selection it
        // uses the first visible cell.
        cell = FSelection.IsEmpty() ? TDataPoint{FFirstVisibleCol, FFirstVisibleRow} : FSelection.Start;
        const TRect r = DataPointToRect(cell);
        // The cell's bottom-right corner is turned from client to zone coordinates for popupAt.
        at = ClientToZone(TPoint(r.Right, r.Bottom));
    } else {
        cell = PointToDataPoint(at);
    }
    PreparePopupMenu(cell.x, cell.y);
    popupAt(this, GetPopupMenu(), at);
}

// --- the headers ---

std::unique_ptr<TPopupMenu> TtvxSliceCustomAxisZone::CreatePopupMenu()
{
    auto menu = TZone::CreatePopupMenu();
    TMenuItem &root = menu->Items();
    // Each lambda reads the axis and FPopupInfo when clicked, so an action applies to the header
    // the latest PreparePopupMenu stored.
    auto axis = [this] { return AxisContainer(); };
    auto info = [this]() -> const TtvxSliceDrawHeader * { return FPopupInfo ? &FPopupInfo->Data() : nullptr; };
    // Gives the slice field of the header's tree level, or null when there is no header, no axis
    // or no region field.
    auto levelField = [this, axis, info]() -> TtvxSliceField * {
        const TtvxSliceDrawHeader *d = info();
        if (!d || !axis())
            return nullptr;
        const TtvxAxisLevelInfo l = axis()->GetLevelInfo(d->TreeRect.Level);
        return l.RegionField ? l.RegionField->SliceField() : nullptr;
    };
    addItem(&root, "sExpand", [this, info, axis](TMenuItem *) {
        if (const TtvxSliceDrawHeader *d = info()) {
            // On the grand total the level passed is -1. The last argument says whether the node
            // is collapsed, so the entry unfolds a collapsed node and folds an open one;
            // PreparePopupMenu sets the matching caption.
            const qint16 level = d->CellProperties.Contains(pca_GrandTotal) ? qint16(-1) : d->TreeRect.Level;
            axis()->SetExpanded(level, d->NodeIndex, d->MeasureIndex, d->CellProperties.Contains(pca_Collapsed));
        }
    });
    addItem(&root, "sExpandGroup", [info, axis](TMenuItem *) {
        if (const TtvxSliceDrawHeader *d = info())
            axis()->SetExpandedGroup(d->TreeRect.Level, d->NodeIndex, d->MeasureIndex,
                                     d->CellProperties.Contains(pca_GCollapsed));
    });
    addItem(&root, "-");
    // Gives -1, the whole axis, for no header or a grand total; otherwise the header's tree level.
    auto levelOf = [info]() -> qint16 {
        const TtvxSliceDrawHeader *d = info();
        return !d || d->CellProperties.Contains(pca_GrandTotal) ? qint16(-1) : d->TreeRect.Level;
    };
    addItem(&root, "sExpandAll", [axis, levelOf](TMenuItem *) { axis()->SetExpandedLevel(levelOf(), true); });
    addItem(&root, "sCollapseAll", [axis, levelOf](TMenuItem *) { axis()->SetExpandedLevel(levelOf(), false); });
    addItem(&root, "-");
    // Has no action of its own; PreparePopupMenu fills its submenu for each header.
    addItem(&root, "sMoveToGroup");
    addItem(&root, "sMoveFromGroup", [info, levelField](TMenuItem *) {
        TtvxSliceField *f = levelField();
        // levelField gives null whenever there is no header, so info() is not null when it is read
        // here.
        if (f && f->GroupManager())
            f->GroupManager()->RemoveUVFromGroup(info()->ValueIndex);
    });
    // Renaming and deleting a group name the same group: the cell's group index.
    addItem(&root, "sDeleteGroup", [info, levelField](TMenuItem *) {
        TtvxSliceField *f = levelField();
        if (f && f->GroupManager())
            f->GroupManager()->DeleteGroup(info()->ValueIndex);
    });
    addItem(&root, "sRenameGroup", [info, levelField](TMenuItem *) {
        TtvxSliceField *f = levelField();
        if (!f)
            return;
        const int group = info()->ValueIndex;
        QString value = f->GetGroupCaption(group);
        if (InputQuery(QStringLiteral("Group rename"), QStringLiteral("Rename to:"), value))
            f->SetGroupCaption(group, value);
    });
    addItem(&root, "-");
    // On the measures level, the measures are hidden: every one but the header's when AOthers is
    // set, only the header's one otherwise. BeginUpdate and EndUpdate wrap the loop. On a field
    // level, a group header acts on its group and any other header on its value. AOthers keeps
    // only that one; otherwise that one is filtered out.
    auto filterOut = [this, info, levelField, axis](bool AOthers) {
        const TtvxSliceDrawHeader *d = info();
        if (!d)
            return;
        const TtvxAxisLevelInfo l = axis()->GetLevelInfo(d->TreeRect.Level);
        TtvxSlice *s = Grid()->Slice();
        if (l.IsMeasure) {
            TtvxMeasuresContainer *mc = s->MeasuresContainer();
            s->BeginUpdate();
            for (int i = 0; i < mc->Count(); ++i)
                if (AOthers ? i != d->MeasureIndex : i == d->MeasureIndex)
                    mc->GetMeasure(i)->SetVisible(false);
            s->EndUpdate();
            return;
        }
        TtvxSliceField *f = levelField();
        if (!f)
            return;
        const bool group = d->CellProperties.Contains(pca_GExpanded) || d->CellProperties.Contains(pca_GCollapsed);
        if (AOthers && group)
            f->SetUVGroupSingleIndex(d->ValueIndex);
        else if (AOthers)
            f->SetUVSingleIndex(d->ValueIndex);
        else if (group)
            f->SetUVFilterStateOfGroup(d->ValueIndex, cbUnchecked);
        else
            f->SetUVFilterOf(d->ValueIndex, false);
    };
    addItem(&root, "sFilterOutThisItem", [filterOut](TMenuItem *) { filterOut(false); });
    addItem(&root, "sFilterOutAllOtherItems", [filterOut](TMenuItem *) { filterOut(true); });
    addItem(&root, "-");
    addItem(&root, "sHideNode", [info, axis](TMenuItem *) {
        // The node counts as a total when the header is a start total or the grand total.
        if (const TtvxSliceDrawHeader *d = info())
            axis()->SetHidden(d->NodeLevel, d->NodeIndex, d->MeasureIndex,
                              d->CellProperties.Contains(pca_StartTotal) ||
                                  d->CellProperties.Contains(pca_GrandTotal),
                              d->TotalIndex);
    });
    addItem(&root, "sShowHiddenNodes", [axis](TMenuItem *) { axis()->ShowAllHidden(); });
    addItem(&root, "-");
    // Entries 0 to 2 are the positions and entry 3 a separator, so function k sits at index k + 3.
    TMenuItem *grand = addItem(&root, "sGrandTotal");
    const std::pair<const char *, TtvxTotalPosition> positions[] = {
        {"sBefore", tvtp_Before}, {"sAfter", tvtp_After}, {"sHide", tvtp_Hide}};
    for (const auto &p : positions) {
        const TtvxTotalPosition pos = p.second;
        addRadio(grand, p.first, [axis, pos](TMenuItem *) { axis()->SetGrandTotalPosition(pos); });
    }
    addItem(grand, "-");
    for (int k = 1; k <= 16; ++k) {
        TMenuItem *f = grand->Add(AgrFuncCaption(k));
        // The entry finds its own index when clicked and toggles function index - 3. For example,
        // index 4 toggles function 1, the same k that PreparePopupMenu checks at Items(k + 3).
        f->OnClick = [axis, grand, f](TMenuItem *) {
            int index = 0;
            while (grand->Items(index) != f)
                ++index;
            TtvxSetAgrFunc set = axis()->AdditionalGrandTotalFunctions();
            toggle(set, TtvxAgrFunc(index - 3));
            axis()->SetAdditionalGrandTotalFunctions(set);
        };
    }
    TMenuItem *type = addItem(&root, "sAxisType");
    addRadio(type, "sStandard", [axis](TMenuItem *) { axis()->SetAxisType(at_Standard); });
    addRadio(type, "sTreeLike", [axis](TMenuItem *) { axis()->SetAxisType(at_Tree); });
    addItem(&root, "sProperties", [this, info, axis](TMenuItem *) {
        // No action for an empty spot or a node level below 0. A measure level opens the measure
        // editor for the header's measure. Otherwise the field comes from the node level counted
        // without the measures level and goes to the dimension editor.
        const TtvxSliceDrawHeader *d = info();
        if (!d || d->NodeLevel < 0)
            return;
        const TtvxAxisLevelInfo l = axis()->GetLevelInfo(d->TreeRect.Level);
        TtvxSlice *s = Grid()->Slice();
        if (l.IsMeasure) {
            if (SliceGridDialogs().MeasureEditor && d->MeasureIndex >= 0)
                SliceGridDialogs().MeasureEditor(Grid(), s, s->MeasuresContainer()->GetMeasure(d->MeasureIndex), 0);
            return;
        }
        const TtvxAxisLevelInfo field = axis()->GetLevelInfoWOMeasures(d->NodeLevel);
        if (SliceGridDialogs().DimensionEditor && field.RegionField)
            SliceGridDialogs().DimensionEditor(Grid(), s, field.RegionField, 0);
    });
    for (int i = 0; i < root.Count(); ++i)
        FOwnMenuItems.push_back(root.Items(i));
    return menu;
}

void TtvxSliceCustomAxisZone::PreparePopupMenu(TtvxCellInfo *ACell)
{
    TPopupMenu *menu = GetPopupMenu();
    // Stored for the click lambdas. A null cell, from the keyboard or from a miss, leaves only the
    // axis-wide entries.
    FPopupInfo = ACell;
    uncheckAll(menu->Items());
    // The indexes follow the order of CreatePopupMenu: 0 and 1 fold, 3 and 4 fold a whole level, 6
    // to 9 handle groups, 11 and 12 filter, 14 and 15 hide and show nodes, 17 the grand total, 18
    // the axis type and 19 the properties. The rest are separators.
    auto item = [this](int I) { return FOwnMenuItems[size_t(I)]; };
    const TtvxAxisContainer *a = Grid()->Slice() ? AxisContainer() : nullptr;
    const TtvxSliceDrawHeader *d = ACell ? &ACell->Data() : nullptr;
    auto has = [d](TtvxPropertyOfCellAxis P) { return d && d->CellProperties.Contains(P); };
    const bool tree = has(pca_Expanded) || has(pca_Collapsed);
    const bool group = has(pca_GExpanded) || has(pca_GCollapsed);
    item(0)->Visible = tree;
    // The caption follows the action the click will take on this header.
    item(0)->Caption = res(has(pca_Collapsed) ? "sExpand" : "sCollapse");
    item(1)->Visible = group;
    item(1)->Caption = res(has(pca_GCollapsed) ? "sExpandGroup" : "sCollapseGroup");
    item(2)->Visible = item(3)->Visible = item(4)->Visible = tree || group;
    item(5)->Visible = item(3)->Visible;
    // The group and filter entries start hidden and are shown below only for a header of a field
    // level.
    for (int i = 6; i <= 12; ++i)
        item(i)->Visible = false;
    if (d && a) {
        const TtvxAxisLevelInfo l = a->GetLevelInfo(d->TreeRect.Level);
        // Delete and rename, with the separator after them, show only on a group header.
        item(8)->Visible = item(9)->Visible = item(10)->Visible = group;
        // Moving acts on the value a header stands for; the header of a group or of a top-N
        // Other node stands for none (its key is no value index), nor does a measure's header,
        // whose tree level may be a field's (under a folded node or grand total).
        const bool oneValue = !group && !has(pca_Other) && !has(pca_MeasureCell);
        const bool plain = !has(pca_GrandTotal) && !has(pca_StartTotal) && !l.IsMeasure;
        if (plain && oneValue && l.RegionField && l.RegionField->SliceField()) {
            TtvxSliceField *f = l.RegionField->SliceField();
            item(6)->Visible = true;
            // Taking a value out of its group is offered only on a subgroup level.
            item(7)->Visible = l.LevelType == tvATLT_SubGroup;
            TMenuItem *move = item(6);
            // The submenu is rebuilt every time, so it lists the field's present groups. Its
            // closures hold the field and value of this header only.
            move->OnClick = nullptr;
            move->Clear();
            const int value = d->ValueIndex;
            auto moveTo = [f, value](int AGroup) {
                // Grouping is switched on before the group manager is read, so the manager is
                // there for the first move. The value leaves its old group before joining the new
                // one.
                f->SetCanGroup(true);
                if (TtvxCommonGroupManager *g = f->GroupManager()) {
                    g->RemoveUVFromGroup(value);
                    g->AddUVInGroup(value, AGroup);
                }
            };
            move->Add(res("sCreateNew") + QStringLiteral("..."))->OnClick = [f, moveTo](TMenuItem *) {
                QString name = res("sNewGroup");
                if (!InputQuery(res("sCreateANewGroup"), res("sEnterANewGroupName"), name))
                    return;
                f->SetCanGroup(true);
                // A new group takes its place before the Other group: the value goes to the
                // position it took, never to the last one.
                if (TtvxCommonGroupManager *g = f->GroupManager())
                    moveTo(g->CreateGroup(name)->Index);
            };
            move->Add(QStringLiteral("-"));
            // One entry per existing group: entry k moves the value to group k.
            for (int k = 0; k < f->GroupCount(); ++k)
                move->Add(f->GetGroupCaption(k))->OnClick = [moveTo, k](TMenuItem *) { moveTo(k); };
            item(10)->Visible = true;
        }
        // A top-N Other header's key is no value either: filtering from it filtered value 0.
        const bool filterable = !has(pca_GrandTotal) && !has(pca_StartTotal) && !has(pca_Empty) &&
                                !has(pca_EmptySubGroup) && !has(pca_MeasureCell) && !has(pca_Other);
        // Both filter entries show together.
        item(11)->Visible = item(12)->Visible = filterable;
    }
    item(13)->Visible = item(11)->Visible || item(12)->Visible;
    item(14)->Visible = d != nullptr;
    item(15)->Visible = item(17)->Visible = item(18)->Visible = a != nullptr;
    item(16)->Visible = true;
    item(19)->Visible = d && d->NodeLevel >= 0;
    if (a) {
        // Before checks entry 0 and After entry 1; any other position checks 2, the hide entry.
        item(17)->Items(int(a->GrandTotalPosition()) == int(tvtp_Before)  ? 0
                        : int(a->GrandTotalPosition()) == int(tvtp_After) ? 1
                                                                          : 2)
            ->Checked = true;
        // Function k is checked at Items(k + 3), where the click handler also finds it.
        for (int k = 1; k <= 16; ++k)
            item(17)->Items(k + 3)->Checked = a->AdditionalGrandTotalFunctions().Contains(TtvxAgrFunc(k));
        item(18)->Items(a->AxisType() == at_Standard ? 0 : 1)->Checked = true;
    }
}

void TtvxSliceCustomAxisZone::ContextPopup(int X, int Y, bool &Handled)
{
    Handled = true;
    TtvxCellInfo *cell = nullptr;
    // Only a mouse call hit-tests. From the keyboard (-1, -1) the cell stays null.
    if (X != -1 || Y != -1) {
        HitTestAt(ZoneToClient(TPoint(X, Y)));
        cell = FCurrentCellInfo;
    }
    PreparePopupMenu(cell);
    // Coordinates are clamped at 0, so a keyboard call opens the menu at the zone's corner.
    popupAt(this, GetPopupMenu(), TPoint(std::max(0, X), std::max(0, Y)));
}

// --- the field buttons ---

std::unique_ptr<TPopupMenu> TtvxSliceItemsZone::CreatePopupMenu()
{
    auto menu = TZone::CreatePopupMenu();
    menu->Images = GetResources()->ToolImages();
    TMenuItem &root = menu->Items();
    // These lambdas read the button stored in FPopupIndex when clicked. Each cast gives null when
    // the button is of the other kind.
    auto field = [this] { return dynamic_cast<TtvxAxisField *>(GetItem(FPopupIndex)); };
    auto measures = [this] { return dynamic_cast<TtvxMeasuresContainer *>(GetItem(FPopupIndex)); };
    auto slice = [this] { return Grid()->Slice(); };
    // The page region has no axis, so folding entries do nothing there.
    auto axis = [this, slice]() -> TtvxAxisContainer * {
        return !slice() ? nullptr : FRegion == rf_CapXAx ? slice()->XAxisContainer()
                                  : FRegion == rf_CapYAx ? slice()->YAxisContainer()
                                                         : nullptr;
    };
    TMenuItem *sort = addItem(&root, "sSort");
    addRadio(sort, "sAscending", [this, field](TMenuItem *) {
        if (TtvxAxisField *f = field())
            f->SetSortDirection(tvsd_Asc);
        Invalidate(false, nullptr, false);
    });
    addRadio(sort, "sDescending", [this, field](TMenuItem *) {
        if (TtvxAxisField *f = field())
            f->SetSortDirection(tvsd_Desc);
        Invalidate(false, nullptr, false);
    });
    TMenuItem *totals = addItem(&root, "sTotals");
    const std::pair<const char *, TtvxTotalPosition> positions[] = {
        {"sBefore", tvtp_Before}, {"sAfter", tvtp_After}, {"sHide", tvtp_Hide}};
    for (const auto &p : positions) {
        const TtvxTotalPosition pos = p.second;
        addRadio(totals, p.first, [field, pos](TMenuItem *) {
            if (TtvxAxisField *f = field())
                f->SetTotalPosition(pos);
        });
    }
    addItem(totals, "sFromMeasure", [field](TMenuItem *) {
        if (TtvxAxisField *f = field())
            f->SetUseTotalPositionFromMeasure(!f->UseTotalPositionFromMeasure());
    });
    addItem(totals, "-");
    for (int k = 1; k <= 16; ++k) {
        TMenuItem *fn = totals->Add(AgrFuncCaption(k));
        // The totals submenu holds three positions, the from-measure switch and a separator ahead
        // of the functions, so function k sits at index k + 4 and the click toggles index - 4.
        fn->OnClick = [field, totals, fn](TMenuItem *) {
            int index = 0;
            while (totals->Items(index) != fn)
                ++index;
            if (TtvxAxisField *f = field()) {
                TtvxSetAgrFunc set = f->AdditionalTotalFunctions();
                toggle(set, TtvxAgrFunc(index - 4));
                f->SetAdditionalTotalFunctions(set);
            }
        };
    }
    TMenuItem *align = addItem(&root, "sAlignment");
    const std::pair<const char *, TAlignment> aligns[] = {
        {"sLeftJustify", taLeftJustify}, {"sCenter", taCenter}, {"sRightJustify", taRightJustify}};
    for (int i = 0; i < 3; ++i) {
        const TAlignment a = aligns[i].second;
        addRadio(align, aligns[i].first, [field, measures, a](TMenuItem *) {
            if (TtvxAxisField *f = field())
                f->SetAlignment(a);
            else if (TtvxMeasuresContainer *m = measures())
                m->SetAlignment(a);
        }, 14 + i);
    }
    addItem(&root, "sRename", [this, field, measures, slice](TMenuItem *) {
        TtvxAxisField *f = field();
        TtvxMeasuresContainer *m = measures();
        QString value = f ? f->Caption() : m ? m->Caption() : QString();
        // An empty caption, which includes the case of no button, opens no dialog. The caption is
        // set between BeginUpdate and EndUpdate.
        if (value.isEmpty() ||
            !InputQuery(res("sFieldLabelChangeCaption"), res("sFieldLabelChangePropmpt"), value))
            return;
        slice()->BeginUpdate();
        if (f)
            f->SetCaption(value);
        else
            m->SetCaption(value);
        slice()->EndUpdate();
        Invalidate(false, nullptr, false);
    });
    addItem(&root, "sMoveToPage", [field, measures, slice](TMenuItem *) {
        // The measures button goes to the page at position 0. An axis field is added there as a
        // filter field with its name and caption.
        if (measures())
            slice()->PageContainer()->InsertMeasuresField(0);
        else if (TtvxAxisField *f = field())
            slice()->PageContainer()->AddFilterField(f->SliceField(), f->Name(), f->Caption());
    });
    addItem(&root, "-");
    addItem(&root, "sCustomFilter", [this, field](TMenuItem *) {
        TtvxAxisField *f = field();
        if (!f || !f->SliceField() || !SliceGridDialogs().RangesEditor)
            return;
        TtvxRanges ranges;
        const TtvxDataType t = f->SliceField()->DataType();
        // The comparison follows the field's type: string types compare as text, date and time
        // types as dates, the rest as values.
        ranges.SetDefaultCompareObject(t == tvdt_String || t == tvdt_WideString                    ? rcoText
                                       : t == tvdt_DateTime || t == tvdt_Date || t == tvdt_TimeStamp ? rcoDate
                                                                                                     : rcoValue);
        // One empty range is added before the editor opens. The field takes the ranges only when
        // the editor returns true.
        ranges.Add();
        if (SliceGridDialogs().RangesEditor(Grid(), &ranges))
            f->SliceField()->SetRangeFilter(ranges);
    });
    addItem(&root, "sClearFilter", [field, measures](TMenuItem *) {
        // For the measures button, every measure is made visible again; for a field, its filter is
        // cleared.
        if (TtvxMeasuresContainer *m = measures())
            m->SetAllVisible();
        else if (TtvxAxisField *f = field(); f && f->SliceField())
            f->SliceField()->SetAllFilter();
    });
    addItem(&root, "-");
    // The measures button folds the measures level. A field is looked up in FFields, and its
    // position there gives the axis level through GetLevelOfRegionField.
    auto expandLevel = [this, field, measures, axis](bool AValue) {
        TtvxAxisContainer *a = axis();
        if (!a)
            return;
        if (measures()) {
            a->SetExpandedLevel(a->MeasuresLevel(), AValue);
            return;
        }
        TtvxAxisField *f = field();
        for (int i = 0; f && i < FFields->Count(); ++i)
            if (FFields->GetItem(i) == f)
                a->SetExpandedLevel(a->GetLevelOfRegionField(i), AValue);
    };
    addItem(&root, "sCollapse", [expandLevel](TMenuItem *) { expandLevel(false); });
    addItem(&root, "sExpand", [expandLevel](TMenuItem *) { expandLevel(true); });
    addItem(&root, "-");
    TMenuItem *splits = addItem(&root, "sSplits");
    // Gives the cube field behind the button's slice field as a TtvxCommonUVField, or null.
    auto cubeField = [field]() -> TtvxCommonUVField * {
        TtvxAxisField *f = field();
        return f && f->SliceField() ? dynamic_cast<TtvxCommonUVField *>(f->SliceField()->CubeField()) : nullptr;
    };
    addItem(splits, "sDateAttribute", [field](TMenuItem *) {
        // Switches the date attribute on or off.
        TtvxSplitManager *m = field()->SliceField()->SplitManager();
        m->AttributesManager()->SetExistsDateAttribute(!m->AttributesManager()->ExistsDateAttribute());
    });
    addItem(splits, "sTimeAttribute", [field](TMenuItem *) {
        TtvxSplitManager *m = field()->SliceField()->SplitManager();
        m->AttributesManager()->SetExistsTimeAttribute(!m->AttributesManager()->ExistsTimeAttribute());
    });
    TMenuItem *time = addItem(splits, "sTimeSplits");
    const char *timeKeys[] = {"sHour", "sMinute", "sSecond", "sMillisecond"};
    for (int k = 1; k <= 4; ++k)
        addItem(time, timeKeys[k - 1], [field, cubeField, slice, k](TMenuItem *) {
            TtvxSplitManager *m = field()->SliceField()->SplitManager();
            TtvxCommonUVField *cf = cubeField();
            if (!cf || !slice()->Cube())
                return;
            m->SetUseTimeSplit(true);
            if (m->TimePathsManager()->GetUseTimePath(TtvxTimeType(k)))
                slice()->Cube()->RemoveTimePath(cf, TtvxTimeType(k));
            else
                slice()->Cube()->AddTimePath(cf, TtvxTimeType(k));
        });
    TMenuItem *date = addItem(splits, "sDateSplits");
    const char *dateKeys[] = {"sYear", "sMonth", "sDay", "sDayOfWeek", "sQuarter", "sWeekNumber", "sDayOfYear"};
    for (int k = 1; k <= 7; ++k)
        addItem(date, dateKeys[k - 1], [field, cubeField, slice, k](TMenuItem *) {
            TtvxSplitManager *m = field()->SliceField()->SplitManager();
            TtvxCommonUVField *cf = cubeField();
            if (!cf || !slice()->Cube())
                return;
            m->SetUseDateSplit(true);
            if (m->DatePathsManager()->GetUseDatePath(TtvxDateType(k)))
                slice()->Cube()->RemoveDatePath(cf, TtvxDateType(k));
            else
                slice()->Cube()->AddDatePath(cf, TtvxDateType(k));
        });
    addItem(&root, "sCreateNewGroup", [field](TMenuItem *) {
        TtvxSliceField *f = field()->SliceField();
        QString name = res("sNewGroup");
        if (!InputQuery(res("sCreateANewGroup"), res("sEnterANewGroupName"), name))
            return;
        // Grouping is switched on before the manager is asked for, so the group can be created.
        f->SetCanGroup(true);
        if (f->GroupManager())
            f->GroupManager()->CreateGroup(name);
    });
    addItem(&root, "sCreateOtherGroup", [field](TMenuItem *) {
        TtvxSliceField *f = field()->SliceField();
        QString name = res("sOther");
        if (!InputQuery(res("sCreateOtherGroup"), res("sEnterOtherGroupCaption"), name))
            return;
        f->SetCanGroup(true);
        // The Other group is created first, and then it takes the name entered.
        if (TtvxCommonGroupManager *g = f->GroupManager()) {
            g->CreateOtherGroup();
            g->SetOtherCaption(name);
        }
    });
    addItem(&root, "sAddNewMeasure", [this, slice](TMenuItem *) {
        if (!SliceGridDialogs().MeasureEditor)
            return;
        // The new measure stays owned by the unique_ptr until the editor returns true; only then
        // does AddMeasure take it. On cancel it is deleted on leaving the handler.
        auto *m = new TtvxMeasureField(slice()->MeasuresContainer()->MeasureFields(), nullptr, QString(), QString(),
                                       af_None);
        std::unique_ptr<TtvxMeasureField> owned(m);
        if (SliceGridDialogs().MeasureEditor(Grid(), slice(), m, 0))
            slice()->MeasuresContainer()->AddMeasure(owned.release());
    });
    addItem(&root, "sShowTopN", [this, field, axis](TMenuItem *) {
        if (SliceGridDialogs().TopNDialog && field())
            SliceGridDialogs().TopNDialog(Grid(), axis(), field());
    });
    addItem(&root, "sClearTopN", [field, slice](TMenuItem *) {
        // Rules that act as a filter are cleared together. Otherwise only this field's top-N
        // processor is switched off.
        TtvxTopNs *rules = slice()->TopNs();
        if (rules->AsFilter())
            rules->ClearTopN();
        else if (TtvxAxisField *f = field())
            f->TopNProcessor()->SetActive(false);
    });
    addItem(&root, "sProperties", [this, field, slice](TMenuItem *) {
        if (SliceGridDialogs().DimensionEditor && field())
            SliceGridDialogs().DimensionEditor(Grid(), slice(), field(), 0);
    });
    for (int i = 0; i < root.Count(); ++i)
        FOwnMenuItems.push_back(root.Items(i));
    return menu;
}

void TtvxSliceItemsZone::PreparePopupMenu(int AIndex)
{
    TPopupMenu *menu = GetPopupMenu();
    FPopupIndex = AIndex;
    uncheckAll(menu->Items());
    // The indexes follow the order of CreatePopupMenu: 0 sort, 1 totals, 2 alignment, 3 rename, 4
    // move to page, 6 and 7 filters, 9 and 10 folding, 12 splits, 13 and 14 groups, 15 new
    // measure, 16 and 17 top-N and 18 properties. Entries 5, 8 and 11 are separators.
    auto item = [this](int I) { return FOwnMenuItems[size_t(I)]; };
    TObject *button = AIndex >= 0 ? GetItem(AIndex) : nullptr;
    auto *f = dynamic_cast<TtvxAxisField *>(button);
    const bool page = FRegion == rf_Page;
    const bool any = button != nullptr;
    TtvxSliceField *sf = f ? f->SliceField() : nullptr;
    item(0)->Visible = any && !page;
    item(1)->Visible = f && !page;
    item(2)->Visible = item(3)->Visible = any;
    item(4)->Visible = any && !page;
    item(6)->Visible = item(7)->Visible = any;
    // A separator shows when either entry after it shows.
    item(5)->Visible = item(6)->Visible || item(7)->Visible;
    item(9)->Visible = item(10)->Visible = any && !page;
    item(8)->Visible = item(9)->Visible || item(10)->Visible;
    const bool hasValues = sf && sf->UniqueValues();
    item(13)->Visible = hasValues;
    // Creating an Other group is offered only while the field has none.
    item(14)->Visible = hasValues && !(sf->HasGroups() && sf->GroupManager() && sf->GroupManager()->ExistsOther());
    item(15)->Visible = dynamic_cast<TtvxMeasuresContainer *>(button) != nullptr;
    item(16)->Visible = f && !page;
    const TtvxTopNs *rules = Grid()->Slice() ? Grid()->Slice()->TopNs() : nullptr;
    // Clearing is offered while the rules act as a filter or while this field's own processor is
    // active.
    item(17)->Visible = f && !page && rules && (rules->AsFilter() || f->TopNProcessor()->Active());
    item(18)->Visible = f != nullptr;
    // Splits of dates and times.
    TMenuItem *splits = item(12);
    // The splits entry and all four of its children are hidden first, and only what the split
    // manager allows is shown again.
    splits->Visible = false;
    for (int i = 0; i < splits->Count(); ++i)
        splits->Items(i)->Visible = false;
    if (f) {
        item(0)->Items(f->SortDirection() == tvsd_Asc ? 0 : 1)->Checked = true;
        // Before checks 0 and After 1; any other position checks 2.
        item(1)->Items(f->TotalPosition() == tvtp_Before ? 0 : f->TotalPosition() == tvtp_After ? 1 : 2)->Checked = true;
        item(1)->Items(3)->Checked = f->UseTotalPositionFromMeasure();
        // Function k is checked at Items(k + 4), where its click handler finds it.
        for (int k = 1; k <= 16; ++k)
            item(1)->Items(k + 4)->Checked = f->AdditionalTotalFunctions().Contains(TtvxAgrFunc(k));
        item(2)->Items(alignmentItem(f->Alignment()))->Checked = true;
        if (TtvxSplitManager *m = sf ? sf->SplitManager() : nullptr) {
            // The attribute switches are offered only when the field can take both time and date
            // splits.
            if (m->CanUseTimeSplit() && m->CanUseDateSplit()) {
                splits->Items(0)->Visible = splits->Items(1)->Visible = splits->Visible = true;
                splits->Items(0)->Checked = m->AttributesManager()->ExistsDateAttribute();
                splits->Items(1)->Checked = m->AttributesManager()->ExistsTimeAttribute();
            }
            if (m->CanUseTimeSplit()) {
                splits->Items(2)->Visible = splits->Visible = true;
                // A time part shows as checked only while time splits are on and its path is in
                // use.
                for (int k = 1; k <= 4; ++k)
                    splits->Items(2)->Items(k - 1)->Checked =
                        m->UseTimeSplit() && m->TimePathsManager()->GetUseTimePath(TtvxTimeType(k));
            }
            if (m->CanUseDateSplit()) {
                splits->Items(3)->Visible = splits->Visible = true;
                // A date part shows as checked only while date splits are on and its path is in
                // use.
                for (int k = 1; k <= 7; ++k)
                    splits->Items(3)->Items(k - 1)->Checked =
                        m->UseDateSplit() && m->DatePathsManager()->GetUseDatePath(TtvxDateType(k));
            }
        }
    } else if (auto *m = dynamic_cast<TtvxMeasuresContainer *>(button)) {
        item(2)->Items(alignmentItem(m->Alignment()))->Checked = true;
    }
    // The separator before the group and measure entries shows with any of them.
    bool tail = false;
    // Entries 12 to 18 are the splits, group, measure, top-N and properties entries.
    for (int i = 12; i <= 18; ++i)
        tail = tail || item(i)->Visible;
    item(11)->Visible = tail;
}

void TtvxSliceItemsZone::ContextPopup(int X, int Y, bool &Handled)
{
    Handled = true;
    // From the keyboard the index is -1, so no button is picked and every button entry stays
    // hidden.
    const int index = X == -1 && Y == -1 ? -1 : GetItemIndexAt(ZoneToClient(TPoint(X, Y)));
    PreparePopupMenu(index);
    popupAt(this, GetPopupMenu(), TPoint(std::max(0, X), std::max(0, Y)));
}

// --- the status bar ---

std::unique_ptr<TPopupMenu> TtvxSliceStatusZone::CreatePopupMenu()
{
    auto menu = TZone::CreatePopupMenu();
    TMenuItem &root = menu->Items();
    TMenuItem *calc = addItem(&root, "sCalcForSelection");
    // Offers only the first five functions: entry k toggles function k + 1.
    for (int k = 0; k < 5; ++k)
        calc->Add(AgrFuncCaption(k + 1))->OnClick = [this, k](TMenuItem *) {
            TtvxSetAgrFunc set = ArgFuncs();
            toggle(set, TtvxAgrFunc(k + 1));
            SetArgFuncs(set);
            Invalidate(false, nullptr, false);
        };
    addItem(&root, "-");
    addItem(&root, "sScale", [this](TMenuItem *) { SetHasScale(!HasScale()); });
    addItem(&root, "sScaleSlider", [this](TMenuItem *) { SetHasScaleSlider(!HasScaleSlider()); });
    for (int i = 0; i < root.Count(); ++i)
        FOwnMenuItems.push_back(root.Items(i));
    return menu;
}

void TtvxSliceStatusZone::PreparePopupMenu()
{
    TPopupMenu *menu = GetPopupMenu();
    TMenuItem &root = menu->Items();
    for (int k = 0; k < 5; ++k)
        root.Items(0)->Items(k)->Checked = ArgFuncs().Contains(TtvxAgrFunc(k + 1));
    // Entry 1 is a separator, so the two scale switches sit at 2 and 3.
    root.Items(2)->Checked = HasScale();
    root.Items(3)->Checked = HasScaleSlider();
}

void TtvxSliceStatusZone::ContextPopup(int X, int Y, bool &Handled)
{
    Handled = true;
    PreparePopupMenu();
    popupAt(this, GetPopupMenu(), TPoint(std::max(0, X), std::max(0, Y)));
}
