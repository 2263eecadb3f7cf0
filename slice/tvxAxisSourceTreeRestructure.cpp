// Restructuring a source tree: its nodes built again when a group is expanded
// or collapsed, or top-N Other nodes come or go, with every node's states kept.
#include "slice/tvxAxisSourceTree.h"

#include "slice/tvxAggregates.h"
#include "slice/tvxAxisContainer.h"
#include "slice/tvxSlice.h"

#include <algorithm>
#include <map>

// --- restructuring ---

void TtvxAxisSourceTree::RebuildKeepingStates()
{
    if (AFilled)
        Restructure();
    else
        BuildSourceTree();
}

namespace {

// The field and the node type of one element of a node's path.
int PathField(qint64 AElement)
{
    return int(AElement >> 40);
}
int PathType(qint64 AElement)
{
    return int((AElement >> 32) & 0xFF);
}

// Siblings come out of a build in key order: empty child, groups, values, Other last.
int SiblingOrder(quint8 AType)
{
    switch (AType) {
    case tvATNT_EmptyValue: return 0;
    case tvATNT_GroupValue: return 1;
    case tvATNT_OtherValue: return 3;
    default: return 2;
    }
}

} // namespace

// The old node of every node of a level (-1: none), from the old node of every parent: the
// children of a parent and of its old self are walked side by side in their sibling order.
void TtvxAxisSourceTree::MatchChildren(const TtvxSourceTreeLevel &AUp, const TtvxSourceTreeLevel &AOldUp,
                                       const TtvxSourceTreeLevel &ALevel, const TtvxSourceTreeLevel &AOldLevel,
                                       const std::vector<qint32> &AOldOfParent, std::vector<qint32> &AOldOf)
{
    AOldOf.assign(size_t(ALevel.NodeCount()), -1);
    for (qint32 p = 0; p < AUp.NodeCount() && size_t(p) < AOldOfParent.size(); ++p) {
        const qint32 op = AOldOfParent[size_t(p)];
        if (op < 0 || op >= AOldUp.NodeCount())
            continue;
        qint32 a = AUp.FirstChild[size_t(p)], o = AOldUp.FirstChild[size_t(op)];
        const qint32 aEnd = std::min(a + AUp.Count[size_t(p)], ALevel.NodeCount());
        const qint32 oEnd = std::min(o + AOldUp.Count[size_t(op)], AOldLevel.NodeCount());
        a = std::max(a, 0);
        o = std::max(o, 0);
        while (a < aEnd && o < oEnd) {
            const std::pair<int, qint32> x{SiblingOrder(ALevel.NodeType[size_t(a)]), ALevel.Key[size_t(a)]};
            const std::pair<int, qint32> y{SiblingOrder(AOldLevel.NodeType[size_t(o)]), AOldLevel.Key[size_t(o)]};
            if (x < y) {
                ++a;
            } else if (y < x) {
                ++o;
            } else {
                AOldOf[size_t(a++)] = o++;
            }
        }
    }
}

// Rebuilds the nodes after a group was expanded or collapsed, or when top-N Other nodes come or
// go: a members level exists below a group level exactly while one of its groups is expanded;
// every node that stays keeps its states and sizes, a new empty members-level node takes its
// group-level parent's, and any other new node the fold of its field.
void TtvxAxisSourceTree::Restructure()
{
    KeepOtherStates();
    const std::vector<qint16> oldFields = FFieldIndexOfLevel;
    const std::set<NodePath> expanded = ReachableGroupPaths(ExpandedGroupPaths());
    std::vector<TtvxSourceTreeLevel> old = LayOutLevels(expanded);
    // Other nodes that come or go over the same levels are folded from the keys, or the plain
    // tree they were folded from comes back, when the records need not be read again. Neither
    // happens with a members level.
    const bool sameLevels = SameLevelsAs(old, oldFields);
    const bool folded = sameLevels && FoldOthersFromKeys(old);
    if (!folded && !(sameLevels && RestorePlainNodes())) {
        FillNodes(expanded);
        // A group marked open whose node did not come back (it went into a top-N Other node, or
        // its Other node went) leaves no members level behind: the levels are laid out again
        // for the open groups that have a node.
        if (const std::set<NodePath> present = GroupsWithANode(expanded); present.size() != expanded.size()) {
            std::vector<qint16> fields;
            LevelsForGroups(present, fields);
            if (fields != FFieldIndexOfLevel) {
                LayOutLevels(present);
                FillNodes(present);
            }
        }
    }
    CheckNodes();
    // A field level whose nodes have held no good record since its build still takes its field's
    // fold at the next indexing, as after a build.
    const auto foldStillFromField = [&](qint16 AField) {
        for (size_t k = 0; k < oldFields.size(); ++k)
            if (oldFields[k] == AField && old[k + 1].FLevelType != tvATLT_SubGroup)
                return old[k + 1].FUseCollapsedFromSliceField;
        return false;
    };
    for (int i = -1; i < FLevelCount; ++i) {
        TtvxSourceTreeLevel &l = Level(i);
        l.FFullNodeCount = l.NodeCount();
        ResizeLists(i);
        l.FUseCollapsedFromSliceField =
            i >= 0 && l.FLevelType != tvATLT_SubGroup && foldStillFromField(FFieldIndexOfLevel[size_t(i)]);
    }
    // A node is its old self when its parent is and it has the same type and key over the same
    // levels as before; otherwise nodes are matched by their paths. The levels are asked again:
    // dropping a members level above changed them.
    if (SameLevelsAs(old, oldFields)) {
        CarryNodeStates(old, nullptr);
    } else {
        NodesByPath where;
        for (int i = 0; i + 1 < int(old.size()); ++i)
            for (qint32 j = 0; j < old[size_t(i + 1)].NodeCount(); ++j)
                where.emplace(PathIn(old, oldFields, i, j), std::make_pair(i, j));
        CarryNodeStates(old, &where);
    }
    if (folded)
        KeepPlainNodes(old);
    for (int i = -1; i < FLevelCount; ++i) {
        TtvxSourceTreeLevel &l = Level(i);
        l.FHiddenCount = l.HiddenMarkCount();
        l.FGroupExpandedCount = 0;
        if (l.FLevelType == tvATLT_HasGroup)
            for (const auto &list : l.FPropSelf)
                for (quint8 b : list)
                    l.FGroupExpandedCount += (b & tvxprop::GroupExpanded) ? 1 : 0;
    }
}

// Puts in place, empty, the levels for the expanded groups AExpanded (the grand total keeps its
// own, states included) and answers the levels they replace.
std::vector<TtvxSourceTreeLevel> TtvxAxisSourceTree::LayOutLevels(const std::set<NodePath> &AExpanded)
{
    std::vector<qint16> fields;
    std::vector<TtvxSourceTreeLevel> levels = LevelsForGroups(AExpanded, fields);
    std::vector<TtvxSourceTreeLevel> before = std::move(FLevels);
    levels[0] = std::move(before[0]);
    before[0] = levels[0];
    FLevels = std::move(levels);
    FFieldIndexOfLevel = std::move(fields);
    FLevelCount = qint32(FFieldIndexOfLevel.size());
    MarkTopNLevels();
    ReadMeasures();
    for (int i = -1; i < FLevelCount; ++i)
        PrepareLevel(i);
    return before;
}

bool TtvxAxisSourceTree::SameLevelsAs(const std::vector<TtvxSourceTreeLevel> &AOld,
                                      const std::vector<qint16> &AOldFields) const
{
    if (FFieldIndexOfLevel != AOldFields || AOld.size() != FLevels.size())
        return false;
    for (int i = 0; i < FLevelCount; ++i)
        if (AOld[size_t(i + 1)].FLevelType != Level(i).FLevelType)
            return false;
    return true;
}

// The paths of AExpanded whose group has a node in the tree, looked for on the levels that show
// members.
std::set<TtvxAxisSourceTree::NodePath> TtvxAxisSourceTree::GroupsWithANode(const std::set<NodePath> &AExpanded) const
{
    std::set<NodePath> present;
    for (int i = 0; i < FLevelCount; ++i) {
        const TtvxSourceTreeLevel &l = Level(i);
        if (l.FLevelType != tvATLT_HasGroup || !l.FGSubLevelVisible)
            continue;
        const qint16 field = FFieldIndexOfLevel[size_t(i)];
        const auto wanted = size_t(std::count_if(AExpanded.begin(), AExpanded.end(),
                                                 [field](const NodePath &p) { return PathField(p.back()) == field; }));
        size_t found = 0;
        for (qint32 j = 0; j < l.NodeCount() && found < wanted; ++j) {
            if (l.NodeType[size_t(j)] != tvATNT_GroupValue)
                continue;
            if (NodePath p = PathOf(i, j); AExpanded.count(p) > 0) {
                present.insert(std::move(p));
                ++found;
            }
        }
    }
    return present;
}

// The paths of the group nodes expanded in any of their self lists.
std::set<TtvxAxisSourceTree::NodePath> TtvxAxisSourceTree::ExpandedGroupPaths() const
{
    std::set<NodePath> expanded;
    // A group below an Other node that is gone while the members are ranked opens again with it.
    for (const auto &[path, states] : FOtherStates) {
        bool marked = false, formed = true;
        for (const auto &self : states.FPropSelf)
            marked = marked || (!self.empty() && (self[0] & tvxprop::GroupExpanded));
        for (const qint64 e : path)
            if (PathType(e) == tvATNT_OtherValue)
                formed = formed && FormsOthers(qint16(PathField(e)));
        if (marked && formed)
            expanded.insert(path);
    }
    for (int i = 0; i < FLevelCount; ++i) {
        const TtvxSourceTreeLevel &l = Level(i);
        if (l.FLevelType != tvATLT_HasGroup)
            continue;
        for (qint32 j = 0; j < l.NodeCount(); ++j) {
            if (l.NodeType[size_t(j)] != tvATNT_GroupValue)
                continue;
            bool any = false;
            for (const auto &self : l.FPropSelf)
                any = any || (self[size_t(j)] & tvxprop::GroupExpanded);
            if (any)
                expanded.insert(PathOf(i, j));
        }
    }
    return expanded;
}

// The expanded groups that keep a node: below an open group its members come first, below a
// folded one the next field. A group marked below a group while that was folded loses its node
// (and its mark) when the outer group opens, and one marked below a member when the outer group
// folds; the levels are laid out for the groups that stay.
std::set<TtvxAxisSourceTree::NodePath> TtvxAxisSourceTree::ReachableGroupPaths(const std::set<NodePath> &AExpanded)
{
    std::set<NodePath> kept;
    // A path's prefixes sort before it, so each is decided before the paths that run through it.
    for (const NodePath &p : AExpanded) {
        bool reachable = true;
        for (size_t k = 0; reachable && k + 1 < p.size(); ++k) {
            if (PathType(p[k]) != tvATNT_GroupValue)
                continue;
            const bool open = kept.count(NodePath(p.begin(), p.begin() + qsizetype(k + 1))) > 0;
            reachable = open == (PathField(p[k + 1]) == PathField(p[k]));
        }
        if (reachable)
            kept.insert(p);
    }
    return kept;
}

// The levels: each field level, followed by a members level when one of its groups is expanded.
std::vector<TtvxSourceTreeLevel> TtvxAxisSourceTree::LevelsForGroups(const std::set<NodePath> &AExpanded,
                                                                    std::vector<qint16> &AFields) const
{
    std::vector<TtvxSourceTreeLevel> levels(1);
    for (int i = 0; i < FLevelCount; ++i) {
        const TtvxSourceTreeLevel &ol = Level(i);
        if (ol.FLevelType == tvATLT_SubGroup)
            continue;
        const qint16 field = FFieldIndexOfLevel[size_t(i)];
        TtvxSourceTreeLevel nl;
        nl.FLevelType = ol.FLevelType;
        levels.push_back(std::move(nl));
        AFields.push_back(field);
        bool hasExpanded = false;
        for (const NodePath &p : AExpanded)
            hasExpanded = hasExpanded || (!p.empty() && PathField(p.back()) == field);
        levels.back().FGSubLevelVisible = hasExpanded;
        if (hasExpanded) {
            TtvxSourceTreeLevel ml;
            ml.FLevelType = tvATLT_SubGroup;
            levels.push_back(std::move(ml));
            AFields.push_back(field);
        }
    }
    return levels;
}

namespace {

// Entry sj of every list of ASource into entry dj of the list of the same place in ADest.
template <class Lists>
void CopyListEntries(Lists &ADest, size_t dj, const Lists &ASource, size_t sj)
{
    for (size_t m = 0; m < ADest.size() && m < ASource.size(); ++m)
        if (sj < ASource[m].size())
            ADest[m][dj] = ASource[m][sj];
}

// Every state and size of node sj of AFrom into node dj of ATo.
void CopyNodeStates(TtvxSourceTreeLevel &ATo, size_t dj, const TtvxSourceTreeLevel &AFrom, size_t sj)
{
    TtvxSourceTreeLevel::EachStateList(
        ATo, AFrom, [&](auto &ADest, const auto &ASource) { CopyListEntries(ADest, dj, ASource, sj); });
}

} // namespace

// Every node's states and sizes from its old self in AOld: matched level by level under the old
// parents when AWhere is null (the same levels), else by path.
void TtvxAxisSourceTree::CarryNodeStates(const std::vector<TtvxSourceTreeLevel> &AOld, const NodesByPath *AWhere)
{
    const bool sameLevels = AWhere == nullptr;
    std::vector<qint32> oldOfParent{0}, oldOf; // the grand total stays itself
    for (int i = 0; i < FLevelCount; ++i) {
        TtvxSourceTreeLevel &l = Level(i);
        if (sameLevels) {
            MatchChildren(Level(i - 1), AOld[size_t(i)], l, AOld[size_t(i + 1)], oldOfParent, oldOf);
            oldOfParent.swap(oldOf);
        }
        for (qint32 j = 0; j < l.NodeCount(); ++j) {
            std::pair<int, qint32> from{i, sameLevels ? oldOfParent[size_t(j)] : -1};
            if (!sameLevels) {
                const auto it = AWhere->find(PathOf(i, j));
                if (it != AWhere->end())
                    from = it->second;
            }
            if (from.second >= 0) {
                CopyNodeStates(l, size_t(j), AOld[size_t(from.first + 1)], size_t(from.second));
            } else if (l.NodeType[size_t(j)] == tvATNT_EmptyValue) {
                // A new empty child stands in for its parent on the members level.
                CopyNodeStates(l, size_t(j), Level(i - 1), size_t(l.Parent[size_t(j)]));
                for (auto &self : l.FPropSelf)
                    self[size_t(j)] &= quint8(~tvxprop::GroupExpanded);
            } else if (const auto kept = FOtherStates.empty() ? FOtherStates.end() : FOtherStates.find(PathOf(i, j));
                       kept != FOtherStates.end()) {
                // An Other node back after the ranking, or a node below it, takes its states back.
                CopyNodeStates(l, size_t(j), kept->second, 0);
            } else if (l.FLevelType != tvATLT_SubGroup) {
                // Any other node new to the tree (an Other node a rule forms, a value back from
                // one) is folded as its field is, as every node of a new build is.
                TakeFoldOfField(i, j);
            }
        }
    }
}

void TtvxAxisSourceTree::TakeFoldOfField(int ALevel, qint32 ANode)
{
    TtvxSourceTreeLevel &l = Level(ALevel);
    const TtvxSliceField *f = FieldOfLevel(ALevel)->SliceField();
    const bool collapsed = f && f->Collapsed();
    for (int m = 0; m < l.FCanCollapseNodeMultiplier && m < int(l.FPropSelf.size()); ++m) {
        quint8 &b = l.FPropSelf[size_t(m)][size_t(ANode)];
        b = collapsed ? quint8(b | tvxprop::Collapsed) : quint8(b & ~tvxprop::Collapsed);
    }
}

namespace {

// The states of node AIndex of ALevel alone, as a level of one node.
TtvxSourceTreeLevel StatesOfNode(const TtvxSourceTreeLevel &ALevel, size_t AIndex)
{
    TtvxSourceTreeLevel one;
    TtvxSourceTreeLevel::EachStateList(one, ALevel, [AIndex](auto &ADest, const auto &ASource) {
        ADest.resize(ASource.size());
        for (size_t m = 0; m < ASource.size(); ++m)
            ADest[m].assign(1, AIndex < ASource[m].size() ? ASource[m][AIndex] : 0);
    });
    return one;
}

} // namespace

void TtvxAxisSourceTree::KeepOtherStates()
{
    std::vector<quint8> under, upper; // per node of a level: an Other node or below one
    for (int i = 0; i < FLevelCount; ++i) {
        const TtvxSourceTreeLevel &l = Level(i);
        upper.swap(under);
        under.assign(size_t(l.NodeCount()), 0);
        for (qint32 j = 0; j < l.NodeCount(); ++j) {
            const qint32 p = l.Parent[size_t(j)];
            under[size_t(j)] = l.NodeType[size_t(j)] == tvATNT_OtherValue ||
                               (i > 0 && p >= 0 && size_t(p) < upper.size() && upper[size_t(p)]);
            if (under[size_t(j)])
                FOtherStates[PathOf(i, j)] = StatesOfNode(l, size_t(j));
        }
    }
}

// --- Other nodes folded from the keys ---

namespace {

void SwapNodeLists(TtvxSourceTreeLevel &A, TtvxSourceTreeLevel &B)
{
    A.Key.swap(B.Key);
    A.NodeType.swap(B.NodeType);
    A.Parent.swap(B.Parent);
    A.FirstChild.swap(B.FirstChild);
    A.Count.swap(B.Count);
}

} // namespace

// Only a plain tree counted by one key over levels without members levels folds, with every record
// good (a record then goes to Other exactly when its node on the rule's level is not kept) and the
// ranks taken on this very tree.
bool TtvxAxisSourceTree::CanFoldFromKeys(const std::vector<TtvxSourceTreeLevel> &AOld) const
{
    const int L = FLevelCount;
    const TtvxSlice *slice = FAxisContainer->Slice();
    if (L <= 0 || !FKeyLeavesValid || FFoldedFromKeys || FKeyDigits.Range.size() != size_t(L)
        || AOld.size() != size_t(L + 1) || HasMembersLevel()
        || !slice->Active() || FFullRecordCount != slice->Source()->RecordCount()
        || FGoodRecordCount != FFullRecordCount || slice->Source()->GoodRecordCount() != FFullRecordCount)
        return false;
    bool any = false;
    for (int i = 0; i < L; ++i) {
        if (FKeyDigits.Other[size_t(i)] >= 0)
            return false;
        if (!Level(i).FTopNCheck)
            continue;
        const TtvxTopNProcessor *rule = FieldOfLevel(i)->TopNProcessor();
        if (rule->RankedTreeSerial() != FBuildSerial || rule->RankList().size() != size_t(AOld[size_t(i + 1)].NodeCount()))
            return false;
        any = true;
    }
    return any;
}

// Every node's key prefix is its parent's times the level's radix plus its own digit; on a rule's
// level a node that is not kept takes the Other digit (the radix of the plain keys) in the folded
// prefix. The folded keys are counted from the plain leaves' record counts, their nodes made as a
// fill would make them, and each plain key then maps to the leaf of its folded key.
bool TtvxAxisSourceTree::FoldOthersFromKeys(const std::vector<TtvxSourceTreeLevel> &AOld)
{
    if (!CanFoldFromKeys(AOld))
        return false;
    const int L = FLevelCount;
    const TKeyDigits &plainDigits = FKeyDigits;
    TKeyDigits digits = plainDigits;
    for (int i = 0; i < L; ++i)
        if (Level(i).FTopNCheck)
            digits.Other[size_t(i)] = digits.Range[size_t(i)]++;
    const qint64 range = digits.KeyRange();
    if (range > (qint64(1) << 24))
        return false;
    std::vector<qint32> plain{0}, folded{0}, plainUp, foldedUp;
    for (int i = 0; i < L; ++i) {
        const TtvxSourceTreeLevel &l = AOld[size_t(i + 1)];
        const bool rule = Level(i).FTopNCheck;
        const std::vector<qint32> *ranks = rule ? &FieldOfLevel(i)->TopNProcessor()->RankList() : nullptr;
        const qint32 G = plainDigits.Groups[size_t(i)];
        plainUp.swap(plain);
        foldedUp.swap(folded);
        plain.resize(size_t(l.NodeCount()));
        folded.resize(size_t(l.NodeCount()));
        for (qint32 j = 0; j < l.NodeCount(); ++j) {
            const qint32 p = l.Parent[size_t(j)];
            const qint32 digit = l.NodeType[size_t(j)] == tvATNT_GroupValue ? l.Key[size_t(j)] : G + l.Key[size_t(j)];
            const bool toOther = rule && (*ranks)[size_t(j)] <= 0;
            plain[size_t(j)] = plainUp[size_t(p)] * plainDigits.Range[size_t(i)] + digit;
            folded[size_t(j)] = foldedUp[size_t(p)] * digits.Range[size_t(i)] + (toOther ? digits.Other[size_t(i)] : digit);
        }
    }
    const TtvxSourceTreeLevel &oldLeaf = AOld[size_t(L)];
    ReserveBulk(FFoldedTable, size_t(range));
    FFoldedTable.assign(size_t(range), 0);
    for (qint32 j = 0; j < oldLeaf.NodeCount(); ++j)
        FFoldedTable[size_t(folded[size_t(j)])] += oldLeaf.Count[size_t(j)];
    // The records keep their plain keys, and so the digits of the plain fill.
    TKeyDigits kept = std::move(FKeyDigits);
    const bool keyIsLeaf = FKeyIsLeaf;
    StartFill();
    FKeyDigits = std::move(kept);
    NodesFromKeyCounts(FFoldedTable, digits);
    // The plain keys' table waits for the way back.
    FPlain.KeyTable.swap(FKeyTable);
    FPlain.KeyIsLeaf = keyIsLeaf;
    FKeyTable.assign(FPlain.KeyTable.size(), 0);
    for (qint32 j = 0; j < oldLeaf.NodeCount(); ++j)
        FKeyTable[size_t(plain[size_t(j)])] = FFoldedTable[size_t(folded[size_t(j)])];
    FKeyLeavesValid = true;
    FKeyIsLeaf = false;
    FRecordsPending = true;
    FFoldedFromKeys = true;
    return true;
}

void TtvxAxisSourceTree::KeepPlainNodes(std::vector<TtvxSourceTreeLevel> &AOld)
{
    FPlain.Levels.resize(AOld.size());
    for (size_t i = 0; i < AOld.size(); ++i)
        SwapNodeLists(FPlain.Levels[i], AOld[i]);
}

// The way back needs the very levels the fold started from, over the same records.
bool TtvxAxisSourceTree::RestorePlainNodes()
{
    const int L = FLevelCount;
    const TtvxSlice *slice = FAxisContainer->Slice();
    if (!FFoldedFromKeys || FPlain.Levels.size() != size_t(L + 1) || HasMembersLevel() || !slice->Active()
        || FFullRecordCount != slice->Source()->RecordCount())
        return false;
    for (int i = 0; i < L; ++i)
        if (Level(i).FTopNCheck)
            return false;
    TKeyDigits kept = std::move(FKeyDigits);
    StartFill();
    FKeyDigits = std::move(kept);
    for (int i = -1; i < L; ++i)
        SwapNodeLists(Level(i), FPlain.Levels[size_t(i + 1)]);
    FPlain.Levels.clear();
    FKeyTable.swap(FPlain.KeyTable);
    FKeyLeavesValid = true;
    FKeyIsLeaf = FPlain.KeyIsLeaf;
    FRecordsPending = true;
    return true;
}
