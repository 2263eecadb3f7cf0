#pragma once

#include "engine/tvxDataTypes.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class TtvxBaseUniqueValues;
class TtvxCommonStdPathDTP;
class TtvxXMLItem;
class TStream;

// One group: its members as value indexes in ascending order.
struct TtvxGroupValue {
    qint32 Index = 0;
    std::optional<QString> Caption; // none: shown as "No Caption"
    std::vector<qint32> ListUV;     // member value indexes (part values for a part's groups)
    bool IsOther = false;
    int CountUV() const { return int(ListUV.size()); }
};
using PtvxGroupValue = TtvxGroupValue *;

// Named groups of the values of one field, and the Other group of the rest.
// Members are kept as value indexes; for a part they are value indexes of
// the part's distinct values.
class TtvxCommonGroupManager : public TObject {
public:
    explicit TtvxCommonGroupManager(TtvxBaseUniqueValues *AUniqueValues);
    ~TtvxCommonGroupManager() override;

    virtual QString GetCaptionInGroup(int AGroupIndex, int AIndexInGroup) const = 0;
    virtual int GetUVIndexInGroup(int AGroupIndex, int AIndexInGroup) const;
    virtual int GetUVCount() const = 0;
    virtual QString MemberXML(int AUVIndex, TtvxXMLItem *AMember) const = 0;
    // The value index a member element names; -1 when the value is not present.
    virtual int FindMemberXML(TtvxXMLItem *AMember) const = 0;
    virtual QString VarTypeIdent() const = 0;
    virtual QString MemberCaption(int AUVIndex) const = 0;

    void CreateOtherGV();
    // The named group of that caption, made when there is none.
    PtvxGroupValue CreateGroup(const QString &AGroupCaption);
    // The AOccurrence-th named group (from 0) of that caption, made when there
    // are fewer: the groups of an appended file join the cube's one by one,
    // namesakes included.
    PtvxGroupValue NamedGroup(const QString &AGroupCaption, int AOccurrence);
    // A new named group, whatever the captions of the others (readers restore groups as they were).
    PtvxGroupValue AddGroup(const QString &AGroupCaption);
    // Shows the Other group, beside any named group of the same caption.
    PtvxGroupValue CreateOtherGroup();
    void DeleteGroup(int AGroupIndex);
    void AddUVInGroup(int AUVIndex, int AGroupIndex);
    void RemoveUVFromGroup(int AUVIndex);
    // Every call that takes a group or value index ignores one out of range (an empty caption,
    // no members): a stale index from a view must not read or write past the lists.
    QString GetCaption(int AGroupIndex) const
    {
        return HasGroup(AGroupIndex) ? GetCaptionByGV(FListGV[size_t(AGroupIndex)]) : QString();
    }
    QString GetCaptionByGV(const TtvxGroupValue *AGValue) const;
    void SetCaption(int AGroupIndex, const QString &Value);
    void SetCaptionByGV(PtvxGroupValue AGValue, const QString &Value);
    int GetGroupIndex(const QString &AGroupCaption) const;
    int GetCountInGroup(int AGroupIndex) const
    {
        return HasGroup(AGroupIndex) ? FListGV[size_t(AGroupIndex)]->CountUV() : 0;
    }
    QString GetCaptionInNonGroups(int AIndexInGroup) const;
    int GetUVIndexInNonGroups(int AIndexInGroup) const;
    int GetUVIndexOfOther(int) const { return -1; }
    // Group position of a value; -1 when in the hidden Other group.
    int GroupOfUV(int AUVIndex) const;
    bool UVInNamedGroup(int AUVIndex) const;

    // Dictionary notifications.
    void ValueInserted(int APosition);
    void ValueDeleted(int APosition);
    // ValueDeleted for values taken out at once: ANewToOld maps each new
    // position to the old one, in ascending order.
    void ValuesDeleted(const std::vector<int> &ANewToOld, int AOldCount);
    void Reorder(const std::vector<int> &AOrder);
    // Values move to new positions (-1: the value is gone); new positions join the Other group.
    void Remap(const std::vector<int> &ANewPosition, int ANewCount);
    void Reset();

    // A binary form of the groups (captions in UTF-16). Every stored group comes
    // back as a group of its own, whatever its caption.
    void SaveToStream(TStream &AStream) const;
    void LoadFromStream(TStream &AStream);

    int GroupCount() const { return int(FListGV.size()); }
    bool ExistsOther() const { return FExistsOther; }
    int OtherGroupIndex() const { return FExistsOther ? FOtherGV->Index : -1; }
    PtvxGroupValue OtherGV() const { return FOtherGV.get(); }
    PtvxGroupValue Group(int AGroupIndex) const { return FListGV[size_t(AGroupIndex)]; }
    const QString &OtherCaption() const { return FOtherCaption; }
    void SetOtherCaption(const QString &Value);
    int CountInNonGroups() const { return FExistsOther ? 0 : GetUVCount() - FCountInAllGroups; }

    void SaveGroupsToXML(TtvxXMLItem *AFieldItem) const;
    // AAppending: the element comes with an appended file, whose hidden Other
    // group leaves this manager's Other caption as it is.
    void LoadGroupsFromXML(TtvxXMLItem *AFieldItem, bool AAppending);

protected:
    bool HasGroup(int AGroupIndex) const { return AGroupIndex >= 0 && size_t(AGroupIndex) < FListGV.size(); }
    bool HasValue(int AUVIndex) const { return AUVIndex >= 0 && size_t(AUVIndex) < FGroupParentList.size(); }
    void StartCubeChange();
    void SendCubeChange(bool AGroupsChanged, bool ACaption);
    static void InsertSorted(std::vector<qint32> &AList, qint32 AValue);
    static void EraseValue(std::vector<qint32> &AList, qint32 AValue);
    void Renumber();
    QString GetCaptionInGroupOf(const TtvxGroupValue *AGroup, int AIndexInGroup) const;

    TtvxBaseUniqueValues *FUniqueValues; // not owned
    std::vector<PtvxGroupValue> FGroupParentList; // group of each value
    std::vector<PtvxGroupValue> FListGV;           // groups in display order
    std::vector<std::unique_ptr<TtvxGroupValue>> FNamed; // owned named groups
    std::unique_ptr<TtvxGroupValue> FOtherGV;
    QString FOtherCaption;
    bool FExistsOther = false;
    qint32 FCountInAllGroups = 0;
};

class TtvxUVSGroupManager : public TtvxCommonGroupManager {
public:
    explicit TtvxUVSGroupManager(TtvxBaseUniqueValues *AUniqueValues) : TtvxCommonGroupManager(AUniqueValues)
    {
        CreateOtherGV();
    }
    QString MemberCaption(int AUVIndex) const override;
    QString GetCaptionInGroup(int AGroupIndex, int AIndexInGroup) const override;
    int GetUVCount() const override;
    QString MemberXML(int AUVIndex, TtvxXMLItem *AMember) const override;
    int FindMemberXML(TtvxXMLItem *AMember) const override;
    QString VarTypeIdent() const override;
};

// Groups of a date or time part. Members are positions among the part's values,
// kept by value: when the part's values change, every member follows its value.
class TtvxPathGroupManager : public TtvxCommonGroupManager {
public:
    TtvxPathGroupManager(TtvxBaseUniqueValues *AUniqueValues, TtvxCommonStdPathDTP *AProcessor);
    void SyncValues();
    QString MemberCaption(int AUVIndex) const override;
    QString GetCaptionInGroup(int AGroupIndex, int AIndexInGroup) const override;
    int GetUVCount() const override;
    QString MemberXML(int AUVIndex, TtvxXMLItem *AMember) const override;
    int FindMemberXML(TtvxXMLItem *AMember) const override;
    QString VarTypeIdent() const override { return QStringLiteral("tvvtOrdinal"); }

private:
    TtvxCommonStdPathDTP *FProcessor; // not owned
    std::vector<qint16> FValues;      // the part's values as the positions last stood
};

// Captions the user gave to single values.
class TtvxCustomCaptionManager : public TObject {
public:
    explicit TtvxCustomCaptionManager(TtvxBaseUniqueValues *AUniqueValues);
    bool HasCaption(int AUVIndex) const { return size_t(AUVIndex) < FCaptionList.size() && FCaptionList[size_t(AUVIndex)].has_value(); }
    QString Caption(int AUVIndex) const { return HasCaption(AUVIndex) ? *FCaptionList[size_t(AUVIndex)] : QString(); }
    void SetCaption(int AUVIndex, const QString &Value);
    void ValueInserted(int APosition);
    void ValueDeleted(int APosition);
    void Reorder(const std::vector<int> &AOrder);
    void Reset();

private:
    TtvxBaseUniqueValues *FUniqueValues; // not owned
    std::vector<std::optional<QString>> FCaptionList;
};
