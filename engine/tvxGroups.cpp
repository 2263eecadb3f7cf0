/*
 * Keeps the groups a user builds over one field's values, and the custom captions given to single
 * values. The manager holds each value's group in FGroupParentList, the groups in display order in
 * FListGV, and each group's members as a sorted list of value indexes; every edit updates all
 * three together. Changes that move values or groups are bracketed by StartCubeChange and
 * SendCubeChange so the cube hears of them once. Dictionary notifications (insert, delete,
 * reorder) renumber members so that each keeps following its value. Groups travel through XML and
 * a binary stream; values are stored as field values, or as part values for a date or time part.
 */
#include "engine/tvxGroups.h"

#include "engine/tvxCube.h"
#include "engine/tvxCubeField.h"
#include "engine/tvxError.h"
#include "engine/tvxStreams.h"
#include "engine/tvxUniqueValue.h"
#include "engine/tvxValueXml.h"
#include "engine/tvxXml.h"

#include "platform/rtl/Stream.h"
#include "platform/rtl/StreamIO.h"

#include <QHash>
#include <algorithm>

// --- group manager ---

TtvxCommonGroupManager::TtvxCommonGroupManager(TtvxBaseUniqueValues *AUniqueValues)
    : FUniqueValues(AUniqueValues), FOtherCaption(QStringLiteral("Other"))
{
    // The Other group always exists as an object; FExistsOther only decides whether it is shown in
    // FListGV.
    FOtherGV = std::make_unique<TtvxGroupValue>();
    FOtherGV->IsOther = true;
}

TtvxCommonGroupManager::~TtvxCommonGroupManager() = default;

void TtvxCommonGroupManager::CreateOtherGV()
{
    // Puts every value into the Other group, with members 0..n-1 already in ascending order.
    const int n = GetUVCount();
    FOtherGV->ListUV.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        FOtherGV->ListUV[size_t(i)] = i;
    FGroupParentList.assign(size_t(n), FOtherGV.get());
}

void TtvxCommonGroupManager::Reset()
{
    // Named groups survive a reset but lose their members.
    for (auto &g : FNamed)
        g->ListUV.clear();
    FCountInAllGroups = 0;
    CreateOtherGV();
}

int TtvxCommonGroupManager::GetUVIndexInGroup(int AGroupIndex, int AIndexInGroup) const
{
    if (!HasGroup(AGroupIndex) || AIndexInGroup < 0 || AIndexInGroup >= FListGV[size_t(AGroupIndex)]->CountUV())
        return -1;
    return FListGV[size_t(AGroupIndex)]->ListUV[size_t(AIndexInGroup)];
}

void TtvxCommonGroupManager::StartCubeChange()
{
    // The cube is reached through the dictionary, so a manager with none sends no change events.
    if (TtvxCube *cube = FUniqueValues ? FUniqueValues->Cube() : nullptr)
        cube->StartChange();
}

void TtvxCommonGroupManager::SendCubeChange(bool AGroupsChanged, bool ACaption)
{
    TtvxCube *cube = FUniqueValues ? FUniqueValues->Cube() : nullptr;
    if (!cube)
        return;
    TtvxChangesInCube changes;
    if (AGroupsChanged)
        changes.Include(chc_GroupsChanged);
    if (ACaption)
        changes.Include(chc_Caption);
    // A caption change is sent with field index -1; a membership change names this manager's
    // field.
    cube->EndChange(changes, ACaption ? -1 : FUniqueValues->FieldIndex());
}

void TtvxCommonGroupManager::InsertSorted(std::vector<qint32> &AList, qint32 AValue)
{
    // lower_bound keeps ListUV ascending, which EraseValue's lower_bound search relies on.
    AList.insert(std::lower_bound(AList.begin(), AList.end(), AValue), AValue);
}

void TtvxCommonGroupManager::EraseValue(std::vector<qint32> &AList, qint32 AValue)
{
    const auto it = std::lower_bound(AList.begin(), AList.end(), AValue);
    if (it != AList.end() && *it == AValue)
        AList.erase(it);
}

void TtvxCommonGroupManager::Renumber()
{
    // Index must equal the group's position in FListGV, because callers look up FListGV[g->Index].
    for (size_t i = 0; i < FListGV.size(); ++i)
        FListGV[i]->Index = qint32(i);
}

PtvxGroupValue TtvxCommonGroupManager::CreateGroup(const QString &AGroupCaption)
{
    return NamedGroup(AGroupCaption, 0);
}

PtvxGroupValue TtvxCommonGroupManager::NamedGroup(const QString &AGroupCaption, int AOccurrence)
{
    // The Other group is no named group, whatever its caption: no value can be moved into it.
    int seen = 0;
    // The match counts only named groups, so with groups "A", "B", "A" and AOccurrence 1 the third
    // group is returned. An uncaptioned group matches "No Caption".
    for (PtvxGroupValue g : FListGV)
        if (!g->IsOther && GetCaptionByGV(g) == AGroupCaption && seen++ == AOccurrence)
            return g;
    return AddGroup(AGroupCaption);
}

PtvxGroupValue TtvxCommonGroupManager::AddGroup(const QString &AGroupCaption)
{
    StartCubeChange();
    FNamed.push_back(std::make_unique<TtvxGroupValue>());
    PtvxGroupValue g = FNamed.back().get();
    g->Caption = AGroupCaption;
    // When Other is shown it stays last, so the new group goes just before it.
    if (FExistsOther)
        FListGV.insert(FListGV.end() - 1, g);
    else
        FListGV.push_back(g);
    Renumber();
    SendCubeChange(true, false);
    return g;
}

PtvxGroupValue TtvxCommonGroupManager::CreateOtherGroup()
{
    if (FExistsOther)
        return FOtherGV.get();
    StartCubeChange();
    // Other is appended last, after any named group, and may share a caption with one.
    FListGV.push_back(FOtherGV.get());
    Renumber();
    FExistsOther = true;
    SendCubeChange(true, false);
    return FOtherGV.get();
}

void TtvxCommonGroupManager::DeleteGroup(int AGroupIndex)
{
    if (AGroupIndex < 0 || AGroupIndex >= GroupCount())
        return;
    StartCubeChange();
    PtvxGroupValue g = FListGV[size_t(AGroupIndex)];
    FListGV.erase(FListGV.begin() + AGroupIndex);
    // Removing Other only hides it: its members keep pointing to FOtherGV and show up as
    // non-grouped values again.
    if (g->IsOther)
        FExistsOther = false;
    else {
        // Members of a deleted named group return to Other before the group object is destroyed by
        // the erase from FNamed.
        for (qint32 v : g->ListUV) {
            InsertSorted(FOtherGV->ListUV, v);
            FGroupParentList[size_t(v)] = FOtherGV.get();
        }
        FCountInAllGroups -= g->CountUV();
        FNamed.erase(std::find_if(FNamed.begin(), FNamed.end(), [g](const auto &p) { return p.get() == g; }));
    }
    Renumber();
    SendCubeChange(true, false);
}

void TtvxCommonGroupManager::AddUVInGroup(int AUVIndex, int AGroupIndex)
{
    if (!HasValue(AUVIndex) || !HasGroup(AGroupIndex))
        return;
    PtvxGroupValue target = FListGV[size_t(AGroupIndex)];
    PtvxGroupValue current = FGroupParentList[size_t(AUVIndex)];
    if (current == target)
        return;
    // Values cannot be moved into Other directly; RemoveUVFromGroup does that. The error is raised
    // before StartCubeChange, so no change is left open.
    if (target->IsOther)
        RaiseEngineError(3);
    StartCubeChange();
    EraseValue(current->ListUV, AUVIndex);
    // FCountInAllGroups counts values in named groups only. Leaving a named group lowers it, and
    // since the target is never Other, joining raises it.
    if (!current->IsOther)
        --FCountInAllGroups;
    InsertSorted(target->ListUV, AUVIndex);
    ++FCountInAllGroups;
    FGroupParentList[size_t(AUVIndex)] = target;
    SendCubeChange(true, false);
}

void TtvxCommonGroupManager::RemoveUVFromGroup(int AUVIndex)
{
    if (!HasValue(AUVIndex))
        return;
    PtvxGroupValue current = FGroupParentList[size_t(AUVIndex)];
    if (current->IsOther)
        return;
    StartCubeChange();
    EraseValue(current->ListUV, AUVIndex);
    --FCountInAllGroups;
    InsertSorted(FOtherGV->ListUV, AUVIndex);
    FGroupParentList[size_t(AUVIndex)] = FOtherGV.get();
    SendCubeChange(true, false);
}

QString TtvxCommonGroupManager::GetCaptionByGV(const TtvxGroupValue *AGValue) const
{
    if (AGValue->IsOther)
        return FOtherCaption;
    // A group whose caption was never set shows "No Caption".
    return AGValue->Caption ? *AGValue->Caption : QStringLiteral("No Caption");
}

void TtvxCommonGroupManager::SetCaption(int AGroupIndex, const QString &Value)
{
    if (!HasGroup(AGroupIndex))
        return;
    StartCubeChange();
    SetCaptionByGV(FListGV[size_t(AGroupIndex)], Value);
    SendCubeChange(false, true);
}

void TtvxCommonGroupManager::SetCaptionByGV(PtvxGroupValue AGValue, const QString &Value)
{
    // Comparing with the shown caption keeps an uncaptioned group uncaptioned when it is given "No
    // Caption".
    if (AGValue->IsOther)
        SetOtherCaption(Value);
    else if (Value != GetCaptionByGV(AGValue))
        AGValue->Caption = Value;
}

void TtvxCommonGroupManager::SetOtherCaption(const QString &Value)
{
    FOtherCaption = Value;
}

int TtvxCommonGroupManager::GetGroupIndex(const QString &AGroupCaption) const
{
    // The first group in display order with that caption wins, Other included; Index is its
    // position.
    for (PtvxGroupValue g : FListGV)
        if (GetCaptionByGV(g) == AGroupCaption)
            return g->Index;
    return -1;
}

QString TtvxCommonGroupManager::GetCaptionInNonGroups(int AIndexInGroup) const
{
    // Non-grouped values exist only while Other is hidden; a shown Other lists its members as a
    // group.
    if (FExistsOther)
        return QString();
    return GetCaptionInGroupOf(FOtherGV.get(), AIndexInGroup);
}

int TtvxCommonGroupManager::GetUVIndexInNonGroups(int AIndexInGroup) const
{
    if (FExistsOther)
        return -1;
    return FOtherGV->ListUV[size_t(AIndexInGroup)];
}

int TtvxCommonGroupManager::GroupOfUV(int AUVIndex) const
{
    if (AUVIndex < 0 || size_t(AUVIndex) >= FGroupParentList.size())
        return -1;
    PtvxGroupValue g = FGroupParentList[size_t(AUVIndex)];
    // A value in the hidden Other group belongs to no visible group.
    if (g->IsOther && !FExistsOther)
        return -1;
    return g->Index;
}

bool TtvxCommonGroupManager::UVInNamedGroup(int AUVIndex) const
{
    // The size_t cast turns a negative index into a huge one, so it yields false.
    return size_t(AUVIndex) < FGroupParentList.size() && !FGroupParentList[size_t(AUVIndex)]->IsOther;
}

void TtvxCommonGroupManager::ValueInserted(int APosition)
{
    // Indexes at or above the insert point move up by one. For example, Other {0,2} with an insert
    // at 1 becomes {0,3} and then {0,1,3} once the new value joins.
    auto shift = [APosition](std::vector<qint32> &l) {
        for (qint32 &v : l)
            if (v >= APosition)
                ++v;
    };
    shift(FOtherGV->ListUV);
    for (auto &g : FNamed)
        shift(g->ListUV);
    // The new value is placed in Other; a position past the end is clamped to append.
    FGroupParentList.insert(FGroupParentList.begin() + std::min<size_t>(size_t(APosition), FGroupParentList.size()),
                            FOtherGV.get());
    InsertSorted(FOtherGV->ListUV, APosition);
}

void TtvxCommonGroupManager::ValueDeleted(int APosition)
{
    if (size_t(APosition) >= FGroupParentList.size())
        return;
    PtvxGroupValue g = FGroupParentList[size_t(APosition)];
    // The value leaves its group before the shift, while its old index still identifies it.
    EraseValue(g->ListUV, APosition);
    if (!g->IsOther)
        --FCountInAllGroups;
    FGroupParentList.erase(FGroupParentList.begin() + APosition);
    // Only indexes above the deleted one move down; for example, {1,3,4} after deleting 3 becomes
    // {1,3}.
    auto shift = [APosition](std::vector<qint32> &l) {
        for (qint32 &v : l)
            if (v > APosition)
                --v;
    };
    shift(FOtherGV->ListUV);
    for (auto &n : FNamed)
        shift(n->ListUV);
}

void TtvxCommonGroupManager::ValuesDeleted(const std::vector<int> &ANewToOld, int AOldCount)
{
    // The values kept, and the room past the values, move down over the slots
    // of those taken out; a value taken out leaves its group with its slot.
    std::vector<int> newPosition(FGroupParentList.size(), -1);
    // For example, with 5 old values and ANewToOld {0,2,4}, newPosition becomes {0,-1,1,-1,2} and
    // count becomes 3.
    int count = 0;
    for (const int old : ANewToOld)
        if (size_t(old) < newPosition.size())
            newPosition[size_t(old)] = count++;
    // Slots beyond AOldCount, if the parent list is longer, keep their order after the kept
    // values.
    for (size_t p = size_t(std::max(AOldCount, 0)); p < newPosition.size(); ++p)
        newPosition[p] = count++;
    Remap(newPosition, count);
}

void TtvxCommonGroupManager::Reorder(const std::vector<int> &AOrder)
{
    std::vector<int> newPosition(FGroupParentList.size(), -1);
    // AOrder[i] is the old position of the value now at i. Out-of-range entries are ignored, and
    // unfilled new slots fall to Other.
    for (size_t i = 0; i < AOrder.size(); ++i)
        if (size_t(AOrder[i]) < newPosition.size())
            newPosition[size_t(AOrder[i])] = int(i);
    Remap(newPosition, int(std::max(AOrder.size(), FGroupParentList.size())));
}

void TtvxCommonGroupManager::Remap(const std::vector<int> &ANewPosition, int ANewCount)
{
    // Slots that no value moves into start in Other, so values that appear only in the new layout
    // are non-grouped.
    std::vector<PtvxGroupValue> parents(size_t(ANewCount), FOtherGV.get());
    for (size_t p = 0; p < FGroupParentList.size() && p < ANewPosition.size(); ++p)
        if (ANewPosition[p] >= 0 && ANewPosition[p] < ANewCount)
            parents[size_t(ANewPosition[p])] = FGroupParentList[p];
    FGroupParentList.swap(parents);
    FOtherGV->ListUV.clear();
    for (auto &g : FNamed)
        g->ListUV.clear();
    FCountInAllGroups = 0;
    // Membership is rebuilt from the new parent list. Walking v upwards leaves every ListUV in
    // ascending order and recomputes FCountInAllGroups from scratch.
    for (int v = 0; v < ANewCount; ++v) {
        PtvxGroupValue g = FGroupParentList[size_t(v)];
        g->ListUV.push_back(v);
        if (!g->IsOther)
            ++FCountInAllGroups;
    }
}

// --- XML ---

void TtvxCommonGroupManager::SaveGroupsToXML(TtvxXMLItem *AFieldItem) const
{
    AFieldItem->SetBoolProp(QStringLiteral("ExistsOther"), FExistsOther);
    AFieldItem->SetProp(QStringLiteral("OtherCaption"), FOtherCaption);
    AFieldItem->SetProp(QStringLiteral("tvxVarType"), VarTypeIdent());
    TtvxXMLItem *groups = AFieldItem->Add(QStringLiteral("groups"));
    // Groups are written in display order, so a shown Other comes last. A hidden Other is not
    // written.
    for (PtvxGroupValue g : FListGV) {
        TtvxXMLItem *item = groups->Add(QStringLiteral("group"));
        item->SetProp(QStringLiteral("name"), GetCaptionByGV(g));
        // The Other element carries only its name: its members are whatever no named group holds.
        if (g->IsOther)
            continue;
        for (qint32 v : g->ListUV)
            MemberXML(v, item->Add(QStringLiteral("member")));
    }
}

namespace {

// The element of the shown Other group among the "group" elements: the last
// one of its caption, as the Other group is the last group; named groups
// before it may carry the same caption. -1 when there is none.
int otherGroupItem(TtvxXMLItem *AGroups, const QString &AOtherCaption)
{
    for (int i = AGroups->Count() - 1; i >= 0; --i)
        if (AGroups->Items(i)->Name() == QLatin1String("group") &&
            AGroups->Items(i)->GetProp(QStringLiteral("name")) == AOtherCaption)
            return i;
    return -1;
}

} // namespace

void TtvxCommonGroupManager::LoadGroupsFromXML(TtvxXMLItem *AFieldItem, bool AAppending)
{
    const bool showsOther = AFieldItem->GetBoolProp(QStringLiteral("ExistsOther"));
    const QString otherCaption = AFieldItem->GetProp(QStringLiteral("OtherCaption"));
    // An appended file that hides Other must not overwrite this manager's Other caption.
    if (showsOther || !AAppending)
        SetOtherCaption(otherCaption);
    if (showsOther)
        CreateOtherGroup();
    if (AFieldItem->Count() == 0)
        return;
    // The groups element is taken to be the field element's last child.
    TtvxXMLItem *groups = AFieldItem->Items(AFieldItem->Count() - 1);
    const int otherItem = showsOther ? otherGroupItem(groups, otherCaption) : -1;
    // Counting captions seen so far makes the k-th file group of caption X join the k-th cube
    // group of X.
    QHash<QString, int> namesakes; // appending: the groups of each caption so far
    for (int i = 0; i < groups->Count(); ++i) {
        TtvxXMLItem *gi = groups->Items(i);
        if (gi->Name() != QLatin1String("group") || i == otherItem)
            continue;
        // Read, every group comes back as it was, whatever its caption; appended,
        // it joins the cube's group of its caption.
        const QString caption = gi->GetProp(QStringLiteral("name"));
        PtvxGroupValue g = AAppending ? NamedGroup(caption, namesakes[caption]++) : AddGroup(caption);
        for (int m = 0; m < gi->Count(); ++m) {
            const int uv = FindMemberXML(gi->Items(m));
            // Members whose value is not in the dictionary (-1) or is out of range are skipped.
            if (uv >= 0 && uv < int(FGroupParentList.size()))
                AddUVInGroup(uv, g->Index);
        }
    }
}

// --- streams ---

void TtvxCommonGroupManager::SaveToStream(TStream &AStream) const
{
    // The layout is: group count, Other's index (-1 when hidden), each caption, the pair count,
    // then (value index, group index) pairs.
    WriteLE<qint32>(AStream, GroupCount());
    WriteLE<qint32>(AStream, OtherGroupIndex());
    for (PtvxGroupValue g : FListGV) {
        StreamWriteWideString(AStream, GetCaptionByGV(g)); // clipped to what its length holds
    }
    // The reader loops this many times over pairs, so it must equal the number of values outside
    // Other.
    WriteLE<qint32>(AStream, FCountInAllGroups);
    for (size_t v = 0; v < FGroupParentList.size(); ++v)
        if (!FGroupParentList[v]->IsOther) {
            WriteLE<qint32>(AStream, qint32(v));
            WriteLE<qint32>(AStream, FGroupParentList[v]->Index);
        }
}

void TtvxCommonGroupManager::LoadFromStream(TStream &AStream)
{
    const qint32 count = ReadLE<qint32>(AStream);
    const qint32 other = ReadLE<qint32>(AStream);
    std::vector<PtvxGroupValue> obtained; // stored position -> group obtained now
    for (qint32 i = 0; i < count; ++i) {
        // A caption is read as a 16-bit length followed by that many UTF-16 code units, which is 2
        // bytes per unit.
        const quint16 n = ReadLE<quint16>(AStream);
        QString c(n, Qt::Uninitialized);
        AStream.ReadBuffer(c.data(), qint64(n) * 2);
        // The stored Other position is matched by index rather than by caption, so a named group
        // sharing Other's caption stays separate.
        if (i == other) {
            SetOtherCaption(c);
            // obtained maps each stored position to the group now holding it, because current
            // positions can differ, for example when groups already exist or Other sits elsewhere.
            obtained.push_back(CreateOtherGroup());
        } else
            obtained.push_back(AddGroup(c));
    }
    const qint32 pairs = ReadLE<qint32>(AStream);
    for (qint32 i = 0; i < pairs; ++i) {
        const qint32 uv = ReadLE<qint32>(AStream);
        const qint32 g = ReadLE<qint32>(AStream);
        if (g < 0 || g >= qint32(obtained.size()) || uv < 0 || uv >= qint32(FGroupParentList.size()))
            continue;
        // Pairs naming Other are dropped, since AddUVInGroup raises for an Other target and those
        // values are already there.
        if (!obtained[size_t(g)]->IsOther)
            AddUVInGroup(uv, obtained[size_t(g)]->Index);
    }
}

// --- value kinds ---

QString TtvxCommonGroupManager::GetCaptionInGroupOf(const TtvxGroupValue *AGroup, int AIndexInGroup) const
{
    // A shown group goes through the virtual caption lookup; otherwise it is the hidden Other
    // group, which is read directly.
    for (PtvxGroupValue g : FListGV)
        if (g == AGroup)
            return GetCaptionInGroup(g->Index, AIndexInGroup);
    // the hidden Other group
    return MemberCaption(AGroup->ListUV[size_t(AIndexInGroup)]);
}

QString TtvxUVSGroupManager::MemberCaption(int AUVIndex) const
{
    return FUniqueValues->GetCaption(AUVIndex);
}

QString TtvxUVSGroupManager::GetCaptionInGroup(int AGroupIndex, int AIndexInGroup) const
{
    const int uv = GetUVIndexInGroup(AGroupIndex, AIndexInGroup);
    return uv < 0 ? QString() : MemberCaption(uv);
}

int TtvxUVSGroupManager::GetUVCount() const
{
    return FUniqueValues->Count();
}

QString TtvxUVSGroupManager::VarTypeIdent() const
{
    auto *field = FUniqueValues->tvField();
    // A manager whose dictionary has no field writes its values as strings.
    return tvxVarTypeIdent(field ? field->tvxVarType() : tvvtString);
}

QString TtvxUVSGroupManager::MemberXML(int AUVIndex, TtvxXMLItem *AMember) const
{
    if (FUniqueValues->GetIsNull(AUVIndex)) {
        AMember->SetProp(QStringLiteral("nullvalue"), QString());
        return QString();
    }
    const Variant v = FUniqueValues->GetStoredValueByIndex(AUVIndex);
    TtvxVarType t = tvvtString;
    tvxVarTypeFromIdent(VarTypeIdent(), t);
    // If the typed conversion raises, the value is written as plain text so that saving still
    // succeeds.
    try {
        AMember->SetProp(QStringLiteral("value"), tvxValueToXML(v, t));
    } catch (const Exception &) {
        AMember->SetProp(QStringLiteral("value"), VarToStr(v));
    }
    return QString();
}

int TtvxUVSGroupManager::FindMemberXML(TtvxXMLItem *AMember) const
{
    // A null member is looked up as the dictionary's Null value.
    if (AMember->PropExists(QStringLiteral("nullvalue")))
        return FUniqueValues->GetUVIndex(Variant::Null());
    TtvxVarType t = tvvtString;
    tvxVarTypeFromIdent(VarTypeIdent(), t);
    return FUniqueValues->GetUVIndex(
        tvxValueFromXML(AMember->GetProp(QStringLiteral("value")), t, FUniqueValues->DataType()));
}

TtvxPathGroupManager::TtvxPathGroupManager(TtvxBaseUniqueValues *AUniqueValues, TtvxCommonStdPathDTP *AProcessor)
    : TtvxCommonGroupManager(AUniqueValues), FProcessor(AProcessor)
{
    // This runs here rather than in the base constructor because GetUVCount is virtual and needs
    // FProcessor; a base constructor would not reach this override.
    CreateOtherGV();
    for (int i = 0; i < FProcessor->CountUV(); ++i)
        FValues.push_back(FProcessor->GetValueAtIndex(i));
}

void TtvxPathGroupManager::SyncValues()
{
    // Each remembered value is located among the part's current values. For example, if FValues is
    // {1,2,3} and the part now holds {2,3}, newPosition becomes {-1,0,1}.
    std::vector<int> newPosition(FValues.size(), -1);
    for (size_t p = 0; p < FValues.size(); ++p) {
        int i = 0;
        if (FProcessor->FindIndexAtValue(FValues[p], i))
            newPosition[p] = i;
    }
    Remap(newPosition, FProcessor->CountUV());
    // The snapshot is refreshed so that the next sync compares against the current values.
    FValues.clear();
    for (int i = 0; i < FProcessor->CountUV(); ++i)
        FValues.push_back(FProcessor->GetValueAtIndex(i));
}

QString TtvxPathGroupManager::MemberCaption(int AUVIndex) const
{
    return FProcessor->GetCaptionAtIndex(AUVIndex);
}

QString TtvxPathGroupManager::GetCaptionInGroup(int AGroupIndex, int AIndexInGroup) const
{
    const int uv = GetUVIndexInGroup(AGroupIndex, AIndexInGroup);
    return uv < 0 ? QString() : MemberCaption(uv);
}

int TtvxPathGroupManager::GetUVCount() const
{
    return FProcessor->CountUV();
}

QString TtvxPathGroupManager::MemberXML(int AUVIndex, TtvxXMLItem *AMember) const
{
    if (FProcessor->GetIsNullAtIndex(AUVIndex))
        AMember->SetProp(QStringLiteral("nullvalue"), QString());
    else
        AMember->SetIntProp(QStringLiteral("value"), FProcessor->GetValueAtIndex(AUVIndex));
    return QString();
}

int TtvxPathGroupManager::FindMemberXML(TtvxXMLItem *AMember) const
{
    // A null member is looked up by the processor's null value, and a missing value gives -1.
    const qint16 v = AMember->PropExists(QStringLiteral("nullvalue")) ? FProcessor->NullValue()
                                                                     : qint16(AMember->GetIntProp(QStringLiteral("value")));
    int i = 0;
    return FProcessor->FindIndexAtValue(v, i) ? i : -1;
}

// --- custom captions ---

TtvxCustomCaptionManager::TtvxCustomCaptionManager(TtvxBaseUniqueValues *AUniqueValues) : FUniqueValues(AUniqueValues)
{
    // The list starts with one empty slot per value.
    FCaptionList.resize(size_t(AUniqueValues->Count()));
}

void TtvxCustomCaptionManager::SetCaption(int AUVIndex, const QString &Value)
{
    if (size_t(AUVIndex) >= FCaptionList.size())
        FCaptionList.resize(size_t(std::max(AUVIndex + 1, FUniqueValues->Count())));
    FCaptionList[size_t(AUVIndex)] = Value;
}

void TtvxCustomCaptionManager::ValueInserted(int APosition)
{
    // Padding first makes an insert past the end valid.
    if (size_t(APosition) > FCaptionList.size())
        FCaptionList.resize(size_t(APosition));
    FCaptionList.insert(FCaptionList.begin() + APosition, std::nullopt);
}

void TtvxCustomCaptionManager::ValueDeleted(int APosition)
{
    if (size_t(APosition) < FCaptionList.size())
        FCaptionList.erase(FCaptionList.begin() + APosition);
}

void TtvxCustomCaptionManager::Reorder(const std::vector<int> &AOrder)
{
    // AOrder[i] is the old position of the value now at i. A slot whose old position is out of
    // range gets no caption.
    std::vector<std::optional<QString>> l(AOrder.size());
    for (size_t i = 0; i < AOrder.size(); ++i)
        if (size_t(AOrder[i]) < FCaptionList.size())
            l[i] = FCaptionList[size_t(AOrder[i])];
    FCaptionList.swap(l);
}

void TtvxCustomCaptionManager::Reset()
{
    // Every value loses its caption, and the list is sized to the dictionary's current count.
    FCaptionList.assign(size_t(FUniqueValues->Count()), std::nullopt);
}
