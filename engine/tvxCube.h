#pragma once

#include "engine/tvxComponent.h"
#include "engine/tvxCubeField.h"
#include "engine/tvxDataSource.h"
#include "engine/tvxDefaultSettings.h"

#include "platform/rtl/Stream.h"


#include <QString>
#include <functional>
#include <memory>

class TtvxCube;
class TtvxFilterManager;
class TtvxXMLDocument;
class TtvxXMLItem;

// Scoped: the colour names clNone and clDefault live beside it.
enum class TCompressionLevel : quint8 { clNone, clFastest, clDefault, clMax };
enum TtvxCubeSource { tvcs_None, tvcs_DataSource, tvcs_CubeFile, tvcs_CubeStream };
enum TtvxCubeState { tvst_NotActive, tvst_LoadingData, tvst_AppendingData, tvst_Active };
enum TtvxProgressType { tvxpExporting, tvxpFetchingData };

using TtvxGetCalcValue =
    std::function<bool(TtvxCube *Sender, const QString &AFieldName, TtvxSourceRecord *ASourceRecord, Variant &AValue)>;
using TtvxProgressEvent = std::function<void(TtvxCube *Sender, TtvxProgressType ProgressType, int Progress)>;
using TtvxSlicesManagerOnNeedSlice = std::function<void(TObject *Sender, int AIndex)>;

// The slices that watch a cube through its filter managers.
class TtvxSlicesManager : public TObject {
public:
    explicit TtvxSlicesManager(TtvxCube *ACube) : FCube(ACube) {}
    ~TtvxSlicesManager() override;
    int Count() const;
    TtvxAbstractSlice *Slice(int AIndex) const;
    void NeedSlice(int AIndex) { if (OnNeedSlice) OnNeedSlice(this, AIndex); }
    void SaveSlicesToStream(TStream &AStream, TtvxItemsForStoreWithSlice AStoreItems) const;
    void RestoreSlices();
    // The saved-slices block a cube file reader keeps for the next RestoreSlices,
    // with the layout and version of the file it came from.
    void KeepStream(std::unique_ptr<TStream> AStream, bool AOldLayout, int AMajorVersion, int AMinorVersion);
    // The selected measure, column and row of the oldest files, for the first slice.
    void KeepSelection(qint32 AMeasure, qint32 AColumn, qint32 ARow);

    TtvxSlicesManagerOnNeedSlice OnNeedSlice;

private:
    TtvxCube *FCube;
    std::unique_ptr<TStream> FStreamFromCube;
    qint32 FMajorVersion = 0, FMinorVersion = 0;
    qint32 FSM = -1, FSC = -1, FSR = -1; // selection kept by the oldest files
    bool FOldVersion = false;
};

// The cube: fields, dictionaries and records loaded from a data source (or a
// cube file, read by the cube-file unit through the hooks below).
class TtvxCube : public TtvxComponent {
public:
    explicit TtvxCube(TComponent *AOwner = nullptr);
    ~TtvxCube() override;

    void SetDefaults() override;
    virtual void Loaded();
    TStrings *GetCommonScript() const override;
    quint32 GetCommonScriptChangedTick() const override;
    TtvxDateTimeConsts DateTimeConsts() const { return {FDayOfWeekISO8601, FWeekNumberISO8601}; }

    // --- opening and closing ---
    bool Active() const { return FCubeState == tvst_Active; }
    void SetActive(bool Value);
    void Open();
    void Close();
    // A file that cannot be loaded (missing, damaged, no cube file) raises an
    // EtvError naming it and the fault; the cube stays as it was, open or not.
    bool LoadFromFile(const QString &ACubeFileName);
    bool LoadFromStream(TStream *ACubeStream);
    // True when records were appended.
    bool AppendData();
    // A file that cannot be appended (damaged, no cube file, another layout or
    // other fields) raises an EtvError naming it and the fault; the cube keeps
    // its records.
    bool AppendFromFile(const QString &ACubeFileName);
    bool AppendFromStream(TStream *ACubeStream);
    void Refresh(bool SaveFilters);
    // Writes the cube file; with a filter manager of this cube only its passing
    // records. The file is replaced only when the whole cube was written.
    // Both return how many texts were longer than a cube file holds
    // (MaxStreamTextLength) and went into it cut to that length.
    int SaveToFile(const QString &ACubeFileName, TtvxFilterManager *AFilter = nullptr);
    int SaveToStream(TStream &ACubeStream, TCompressionLevel ACompressionLevel, TtvxFilterManager *AFilter = nullptr);
    void EndChange(TtvxChangesInCube AChanges, int AFieldIndex = -1, TObject *AMasterField = nullptr,
                   int ASplitFieldIndex = -1);

    // --- fields and splits ---
    void AddCFields(const std::vector<TtvxCFieldProperties> &AFields);
    // Gives the base fields AFields, each through its loader (a calculation,
    // or none: null), their values for the records from AFirstRecord on, a
    // record at a time once every other field holds its values. A first load
    // (AAppend false) also finishes their dictionaries; an append adds the
    // values to them as they stand.
    void CalculateFields(const std::vector<TtvxCommonUVField *> &AFields, int AFirstRecord, bool AAppend);
    void DeleteField(const QString &AFieldName) { DeleteFieldAt(FFields->FieldIndex(AFieldName)); }
    void DeleteFieldAt(int AFieldIndex);
    void AddDatePath(TtvxCommonUVField *AField, TtvxDateType ADatePath);
    void AddTimePath(TtvxCommonUVField *AField, TtvxTimeType ATimePath);
    void RemoveDatePath(TtvxCommonUVField *AField, TtvxDateType ADatePath);
    void RemoveTimePath(TtvxCommonUVField *AField, TtvxTimeType ATimePath);
    void SetDatePaths(int AFieldIndex, TtvxDateTypes ADatePaths);
    void SetTimePaths(int AFieldIndex, TtvxTimeTypes ATimePaths);
    void RemoveAttribute(TtvxCommonUVField *AField, const QString &ACustomPathName);
    void RemoveAttribute(TtvxCommonUVField *AField, int AAttributeIndex);
    // Adds a custom, date or time attribute computed from the field's values.
    bool AddAttribute(TtvxCommonUVField *AField, const TtvxFieldProperties &AFieldProperties,
                      TtvxAttributeType AAttributeType = tvxsft_Custom);

    // --- groups ---
    void SaveGroupsToXMLItem(TtvxXMLItem *AItem, bool AOnlyForNotSavedFields);
    void SaveGroupsToXML(TtvxXMLDocument &AXMLDoc);
    void SaveGroupsToStream(TStream &AStream);
    void SaveGroupsToFile(const QString &AGroupsFileName);
    // AAppending: the groups of an appended file join the cube's own (see
    // TtvxCommonGroupManager::LoadGroupsFromXML).
    bool LoadGroupsFromXMLItem(TtvxXMLItem *AItem, bool AClearGroups, bool AAppending = false);
    bool LoadGroupsFromXML(TtvxXMLDocument &AXMLDoc);
    bool LoadGroupsFromStream(TStream &AStream);
    bool LoadGroupsFromFile(const QString &AGroupsFileName);
    void ClearGroups();

    // --- services ---
    bool GetCustomAttributeValue(const QString &AMasterFieldName, const QString &ASplitPathName,
                                 const Variant &AMasterValue, Variant &ASplitPathValue);
    void InternalOnProgressStart(TtvxProgressType AType) { if (OnProgressStart) OnProgressStart(this, AType, 0); }
    void InternalOnProgress(TtvxProgressType AType, int AProgress) { if (OnProgress) OnProgress(this, AType, AProgress); }
    void InternalOnProgressStop(TtvxProgressType AType) { if (OnProgressStop) OnProgressStop(this, AType, 0); }
    void RaiseSemaphore() { ++FChangeSemaphore; }
    void LowerSemaphore() { --FChangeSemaphore; }

    // --- properties ---
    TtvxDataSource *DataSource() const { return FDataSource; }
    void SetDataSource(TtvxDataSource *Value);
    TtvxMasterFields *Fields() const { return FFields.get(); }
    TtvxSourceHolder *SourceHolder() const { return FSourceHolder.get(); }
    TtvxSlicesManager *SlicesManager() const { return FSlicesManager.get(); }
    TtvxCubeTimeStat *TimeStat() const { return FTimeStat.get(); }
    TtvxCubeTimeStat *TimeStatStart() const { return FTimeStatStart.get(); }
    TtvxCubeSource CubeSource() const { return FCubeSource; }
    void SetCubeSource(TtvxCubeSource Value) { FCubeSource = Value; }
    const QString &CubeFile() const { return FCubeFile; }
    void SetCubeFile(const QString &Value) { FCubeFile = Value; }
    TStream *CubeStream() const { return nullptr; }
    TtvxCubeState CubeState() const { return FCubeState; }
    void SetCubeState(TtvxCubeState Value) { FCubeState = Value; }
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    const QString &Description() const { return FDescription; }
    void SetDescription(const QString &Value) { FDescription = Value; }
    bool SkipFieldsWithError() const { return FSkipFieldsWithError; }
    void SetSkipFieldsWithError(bool Value) { FSkipFieldsWithError = Value; }
    bool CubeLock() const { return FCubeLock; }
    void SetCubeLock(bool Value) { FCubeLock = Value; }
    bool DayOfWeekISO8601() const { return FDayOfWeekISO8601; }
    void SetDayOfWeekISO8601(bool Value) { FDayOfWeekISO8601 = Value; }
    bool WeekNumberISO8601() const { return FWeekNumberISO8601; }
    void SetWeekNumberISO8601(bool Value) { FWeekNumberISO8601 = Value; }
    TtvxDefaultFormat *Formats() const { return FFormat.get(); }
    void SetFormats(const TtvxDefaultFormat *Value);
    TCompressionLevel CubeFileCompressionLevel() const { return FCubeFileCompressionLevel; }
    void SetCubeFileCompressionLevel(TCompressionLevel Value) { FCubeFileCompressionLevel = Value; }
    // The filter manager whose records are being written, while the cube writes itself.
    TtvxFilterManager *SaveFilter() const { return FSaveFilter; }
    TtvxChangesInCube PendingChanges() const { return FChanges; }

    TtvxNotifyEvent AfterClose, BeforeOpen, BeforeClose, AfterOpen;
    TtvxGetCalcValue OnGetCalcValue;
    TtvxGetCustomAttributeValue OnGetCustomAttributeValue;
    TtvxProgressEvent OnProgress, OnProgressStart, OnProgressStop;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    friend class TtvxMasterFields;
    void LoadFromDataSource();
    void LoadCubeStream(TStream &AStream);
    // True when an append added records.
    bool ReadCubeFile(const QString &AFileName, bool AAppend);
    void RowLoop(bool AAppend);
    // The steps of the row loop: see tvxCubeLoad.cpp.
    struct TFieldLoad;
    void ReadRowByRow(std::vector<TFieldLoad> &ALoaders);
    void FinishAppend(const std::vector<TtvxCommonUVField *> &ANow, int AFirstRecord);
    // The row loop of a first load where every field is plain: see tvxCubeLoad.cpp.
    bool ReadColumnsAtHand(const std::vector<TtvxCommonUVField *> &AFields);
    void ReadRowsInBlocks(const std::vector<TtvxCommonUVField *> &AFields);
    void FinishField(TtvxCommonUVField *AField, bool ASplits);
    void AppendFromDataSource();
    void SendAlertNow(std::unique_ptr<TtvxChangeAlert> AAlert) { SendChange(std::move(AAlert)); }
    void FillUnlinkedSlots(int AFirstRecord);

    TtvxDataSource *FDataSource = nullptr; // not owned
    std::unique_ptr<TtvxMasterFields> FFields;
    std::unique_ptr<TtvxSourceHolder> FSourceHolder;
    std::unique_ptr<TtvxSlicesManager> FSlicesManager;
    TtvxFilterManager *FSaveFilter = nullptr; // only while the cube writes itself
    std::unique_ptr<TtvxCubeTimeStat> FTimeStat, FTimeStatStart;
    TtvxCubeSource FCubeSource = tvcs_None;
    QString FCubeFile;
    TStream *FCubeStream = nullptr; // only during LoadFromStream / AppendFromStream
    TtvxCubeState FCubeState = tvst_NotActive;
    QString FDescription, FCaption;
    bool FLoadActive = false;
    bool FSkipFieldsWithError = false, FCubeLock = false, FDayOfWeekISO8601 = true, FWeekNumberISO8601 = true;
    TtvxChangesInCube FChanges;
    std::unique_ptr<TtvxDefaultFormat> FFormat;
    std::unique_ptr<TtvxScriptStringList> FCommonScript;
    TCompressionLevel FCubeFileCompressionLevel = TCompressionLevel::clMax;
};
