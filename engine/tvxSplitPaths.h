#pragma once

#include "engine/tvxDataTypes.h"
#include "engine/tvxDataSource.h"

#include <functional>
#include <memory>
#include <vector>

class TtvxBaseUniqueValues;
class TtvxAttributesManager;
class TtvxCommonField;
class TtvxCommonStdPathField;
class TtvxCommonDatePathField;
class TtvxCommonTimePathField;
class TtvxCommonGroupManager;
class TtvxXMLItem;

// The parts of one date (N = 0) or time; the numbers a part takes.
struct TtvxDateParts {
    int Year = 0, Month = 0, Day = 0, DayOfWeek = 0, Quarter = 0, DayOfYear = 0, Week = 100;
};
// Decodes day number N (1 = 0001-01-01); AWithWeek computes the week encoding.
TtvxDateParts tvxDecodeDateParts(qint64 N, bool ADayOfWeekISO, bool AWeekNumberISO, bool AWithWeek);
qint16 tvxDatePartValue(const TtvxDateParts &AParts, TtvxDateType AType);
// Hour, minute, second, millisecond of the milliseconds of a day.
qint16 tvxTimePartValue(qint64 AMSecOfDay, TtvxTimeType AType);

// The distinct values of a date or time part field, with its groups.
class TtvxStandardPathUniqueValues : public TObject {
public:
    explicit TtvxStandardPathUniqueValues(TtvxCommonStdPathField *AtvField);
    ~TtvxStandardPathUniqueValues() override;

    TtvxCommonGroupManager *GroupManager() const; // error 2 without groups
    bool WithGroup() const { return FWithGroup; }
    void SetWithGroup(bool Value);
    TtvxCommonStdPathDTP *DataTypeProcessor() const { return FDataTypeProcessor.get(); }
    TtvxCommonStdPathField *tvField() const { return FtvField; }
    int GetUVIndex(const Variant &AValue) const { return FDataTypeProcessor->GetUVIndex(AValue); }
    bool GetUVInGroup(int AUVIndex) const;
    int GetGroupIndexOfUV(int AUVIndex) const;

protected:
    TtvxCommonStdPathField *FtvField; // not owned
    std::unique_ptr<TtvxCommonGroupManager> FGroupManager;
    bool FWithGroup = false;
    std::unique_ptr<TtvxCommonStdPathDTP> FDataTypeProcessor;
};

// The date (or time) part fields of one master dictionary, one slot per part.
class TtvxStandardPathsManager : public TObject {
public:
    TtvxStandardPathsManager(TtvxBaseUniqueValues *AUniqueValues, int APathsCount, bool ADate);
    int Count() const { return FCount; }
    int PathsCount() const { return int(FPathFields.size()); }
    TtvxCommonStdPathField *PathField(int APath) const { return FPathFields[size_t(APath)]; }
    bool IsDate() const { return FDate; }
    // Creates the part's field; -1 when it exists.
    int CreatePath(int APath);
    void DeletePath(int APath);
    void ApplyPaths(quint64 APaths);
    void AttachPathField(TtvxCommonStdPathField *AField, int APath);
    QString GetCaptionAtIndex(int APath, int AIndex) const;
    QString GetCaptionAtValue(int APath, qint16 AValue) const;
    void FinishPaths(bool AOnlyNotSaved);
    void ClearGroups();
    void SaveGroupsToXML(TtvxXMLItem *AItem, bool AOnlyForNotSavedFields) const;
    void LoadGroupsFromXML(TtvxXMLItem *AItem, bool AAppending);
    // Part values of one master entry; an empty set means every part.
    void AddPathValues(PtvxCommonUV AUValue, int APosition, bool AOnlyNotSaved, bool AInsert, quint64 AParts = 0);
    // Every part's values of the first ACount master entries, as AddPathValues gives them one by one.
    void AddAllPathValues(int ACount);

protected:
    static constexpr int kMaxPaths = 8; // as many as either kind of part has
    static_assert(kMaxPaths >= tvxDateTypeCount && kMaxPaths >= tvxTimeTypeCount);
    // The parts to fill (AParts as for AddPathValues) into ASelected; answers how many.
    int SelectedParts(bool AOnlyNotSaved, quint64 AParts, int *ASelected) const;
    // The values of the ACount parts AParts of one master entry.
    void PartValuesOf(PtvxCommonUV AUValue, const int *AParts, int ACount, qint16 *AValues) const;

    TtvxBaseUniqueValues *FUniqueValues;             // not owned
    std::vector<TtvxCommonStdPathField *> FPathFields; // owned by the master's sub-field list
    int FCount = 0;
    bool FDate;
};

class TtvxDatePathsManager : public TtvxStandardPathsManager {
public:
    explicit TtvxDatePathsManager(TtvxBaseUniqueValues *AUniqueValues)
        : TtvxStandardPathsManager(AUniqueValues, tvxDateTypeCount, true) {}
    int CreateDatePath(TtvxDateType ADateType) { return CreatePath(ADateType); }
    void DeleteDatePath(TtvxDateType ADateType) { DeletePath(ADateType); }
    void ApplyDatePaths(TtvxDateTypes ADatePaths) { ApplyPaths(ADatePaths.Bits()); }
    bool GetUseDatePath(TtvxDateType ADatePath) const { return PathField(ADatePath) != nullptr; }
    TtvxCommonDatePathField *GetDatePathField(TtvxDateType ADatePath) const;
    void FinishDatePaths(bool AOnlyNotSaved) { FinishPaths(AOnlyNotSaved); }
};

class TtvxTimePathsManager : public TtvxStandardPathsManager {
public:
    explicit TtvxTimePathsManager(TtvxBaseUniqueValues *AUniqueValues)
        : TtvxStandardPathsManager(AUniqueValues, tvxTimeTypeCount, false) {}
    int CreateTimePath(TtvxTimeType ATimeType) { return CreatePath(ATimeType); }
    void DeleteTimePath(TtvxTimeType ATimeType) { DeletePath(ATimeType); }
    void ApplyTimePaths(TtvxTimeTypes ATimePaths) { ApplyPaths(ATimePaths.Bits()); }
    bool GetUseTimePath(TtvxTimeType ATimePath) const { return PathField(ATimePath) != nullptr; }
    TtvxCommonTimePathField *GetTimePathField(TtvxTimeType ATimePath) const;
    void FinishTimePaths(bool AOnlyNotSaved) { FinishPaths(AOnlyNotSaved); }
};

// The date parts, time parts and attributes of one dictionary.
class TtvxSplitManager : public TObject {
public:
    explicit TtvxSplitManager(TtvxBaseUniqueValues *AUniqueValues);
    ~TtvxSplitManager() override;

    // Whether values of the type have date parts, and time parts.
    static bool CanSplitByDate(TtvxDataType AType)
    {
        return AType == tvdt_DateTime || AType == tvdt_Date || AType == tvdt_TimeStamp;
    }
    static bool CanSplitByTime(TtvxDataType AType)
    {
        return AType == tvdt_DateTime || AType == tvdt_Time || AType == tvdt_TimeStamp;
    }
    bool CanUseDateSplit() const { return FCanUseDateSplit; }
    bool UseDateSplit() const { return FUseDateSplit; }
    void SetUseDateSplit(bool Value);
    int DatePathsCount() const { return FDatePathsManager ? FDatePathsManager->Count() : 0; }
    TtvxDatePathsManager *DatePathsManager() const; // error 6 while off
    bool CanUseTimeSplit() const { return FCanUseTimeSplit; }
    bool UseTimeSplit() const { return FUseTimeSplit; }
    void SetUseTimeSplit(bool Value);
    int TimePathsCount() const { return FTimePathsManager ? FTimePathsManager->Count() : 0; }
    TtvxTimePathsManager *TimePathsManager() const; // error 7 while off
    int AttributesCount() const;
    TtvxAttributesManager *AttributesManager() const { return FAttributesManager.get(); }
    QString GetAttributeDisplayValue(int AUVIndex, int AAttributeIndex) const;
    bool AnySplit() const { return DatePathsCount() + TimePathsCount() + AttributesCount() > 0; }

    // --- notifications from the dictionary ---
    void ValueAddedWhileLoading(PtvxCommonUV AUValue, int APosition);
    void ValueInserted(PtvxCommonUV AUValue, int APosition);
    // ValueInserted for values that came in at once: ANewToOld maps each new
    // position to the old one (-1: a value of AEntries, which sits at its
    // Index); AAttributeEntries holds each value's attribute entries in turn.
    void ValuesInserted(const std::vector<int> &ANewToOld, int AOldCount, const std::vector<PtvxCommonUV> &AEntries,
                        const std::vector<PtvxCommonUV> &AAttributeEntries);
    void ValueDeleted(int APosition);
    // ValueDeleted for values taken out at once: ANewToOld maps each new
    // position to the old one.
    void ValuesDeleted(const std::vector<int> &ANewToOld, int AOldCount);
    // The distinct values of every part (in the order of the date parts, then
    // the time parts), and the same put back.
    std::vector<TtvxDistinctPartValues> DistinctPartValues() const;
    void RestoreDistinctPartValues(const std::vector<TtvxDistinctPartValues> &AValues);
    void CapacityChanged(bool AClear, bool AOnlyNotSaved);
    void Recapacity(bool AOnlyNotSaved);
    // The dictionary's list took a new order (AOrder[new position] = old
    // position): the attribute maps and the values of the parts follow it;
    // for the sort by value that ends a load (AOnlyMasterFilled) only the
    // maps of the attributes filled with the master, the others are made after.
    void Reordered(const std::vector<int> &AOrder, bool AOnlyMasterFilled);
    void FirstSortDone();
    void IndexesRenumbered();
    void ClearGroups();

    void ComputeSplitValues(PtvxCommonUV AUValue, int APosition, bool AAfterAll, bool AOnlyNotSaved);
    void CreateSplitValues(bool AOnlyNotSaved);
    void CreateUnsavedSplitValues();
    void UpdateSplitValuesAfterAppend(bool AOnlyNotSaved);
    void FillSplitValues(const std::vector<TtvxBaseUniqueValues *> &AAttributes, quint64 ATimePaths, quint64 ADatePaths);
    void RefillSplitValues();

    void SaveGroupsToXML(TtvxXMLItem *AItem, bool AOnlyForNotSavedFields) const;
    void LoadGroupsFromXML(TtvxXMLItem *AItem, bool AAppending);

private:
    void CheckNotLoading() const;
    // The processors of the parts in use: the date parts, then the time parts.
    std::vector<TtvxCommonStdPathDTP *> PartProcessors() const;
    // The parts and attributes follow values inserted into the master:
    // AMakeRoom gives each part processor their slots, then each of AEntries
    // gets its part values and its attribute links (AAttributeEntries, each
    // value's in turn) at its Index.
    void FollowInserted(const std::function<void(TtvxCommonStdPathDTP *)> &AMakeRoom,
                        const std::vector<PtvxCommonUV> &AEntries, const std::vector<PtvxCommonUV> &AAttributeEntries);

    TtvxBaseUniqueValues *FUniqueValues; // owner; not owned
    bool FCanUseDateSplit;
    bool FUseDateSplit = false;
    std::unique_ptr<TtvxDatePathsManager> FDatePathsManager;
    bool FCanUseTimeSplit;
    bool FUseTimeSplit = false;
    std::unique_ptr<TtvxTimePathsManager> FTimePathsManager;
    std::unique_ptr<TtvxAttributesManager> FAttributesManager;
};
