#pragma once

#include "slice/tvxAxisContainer.h"
#include "slice/tvxChartsManager.h"
#include "slice/tvxMeasureCell.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxScriptRunner.h"
#include "slice/tvxSliceChanges.h"
#include "slice/tvxSliceField.h"
#include "slice/tvxSliceSource.h"
#include "slice/tvxTopNs.h"

#include "engine/tvxComponent.h"
#include "engine/tvxDefaultSettings.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

struct TtvxSliceTimeStat {
    quint32 XBuildTime = 0, YBuildTime = 0, DataBuildTime = 0;
    void Clear() { XBuildTime = YBuildTime = DataBuildTime = 0; }
};

using TtvxFieldsListSortCompare = std::function<int(const QString &AFieldName1, const QString &AFieldName2)>;
class TtvxSlice;
// Told, once a layout has loaded, of each part it had to leave out.
using TtvxOnLayoutWarning = std::function<void(TtvxSlice *Sender, const QString &AMessage)>;
using TtvxOnLayoutFileRead = std::function<void(TtvxSlice *Sender, const QString &AFileName)>;

// The pivot of one cube: cube fields placed on the filter page, the column
// axis, the row axis and the measures; rebuilt at the end of every outermost
// change by the stages its change kinds need.
class TtvxCube;
class TtvxFilterManager;
class TtvxXMLDocument;
class TtvxXMLItem;

class TtvxSlice : public TtvxAbstractSlice {
public:
    explicit TtvxSlice(TComponent *AOwner = nullptr);
    ~TtvxSlice() override;

    // --- binding ---
    // The cube, seen through the filter manager: the slice's own one unless a foreign one is set.
    TtvxCube *Cube() const { return FCube; }
    void SetCube(TtvxCube *Value);
    TtvxFilterManager *FilterManager() const { return FFilterManager; }
    void SetFilterManager(TtvxFilterManager *Value);
    // The records and fields the slice computes on (the cube seen through its filter manager); not owned.
    TtvxSliceSource *Source() const { return FSource; }
    void SetSource(TtvxSliceSource *Value);
    bool Active() const { return FSource && FSource->Active(); }
    // The records the cells are computed on: the source's good records, or, in the second pass
    // of a filtering top-N rule, the records it keeps (numbered in record order).
    int GoodRecordCount() const;
    // The good index of a cube record (-1 when it does not take part) and back.
    int GetGoodIndex(int ARecIndex) const;
    int GetAbsoluteIndex(int AGoodIndex) const;
    // The source announces a change: its filters (chs_FiltersChanged) or everything (chs_FilterManagerChanged).
    void SourceChanged(bool AOnlyFilters);

    // --- change batching ---
    void StartChange() override;
    void ApplyChanges(TtvxChangesInSlice AChanges);
    void BeginUpdate() { StartChange(); }
    void EndUpdate() { ApplyChanges({}); }
    TtvxChangesInSlice PendingChanges() const { return FChanges; }

    // --- layout ---
    void Clear();
    void Transpose();
    void RemoveSliceFieldFromContainers(TtvxSliceField *ASliceField);
    int FindSliceFieldInRegions(const TtvxSliceField *ASliceField, TtvxRegionOfField &ARegion) const;
    TtvxCommonFieldsOfRegion *GetFieldsOfRegion(TtvxRegionOfField ARegionOfField) const;
    TtvxFieldsContainer *GetContainerOfRegion(TtvxRegionOfField ARegionOfField) const;
    TtvxSliceField *GetSliceField(int AIndex) const { return FSliceFields->GetItem(AIndex); }
    TtvxSliceField *GetSliceFieldByName(const QString &AName) const { return FSliceFields->GetItemByName(AName); }
    int SliceFieldCount() const { return FSliceFields->Count(); }
    int GetSliceFieldCount() const { return SliceFieldCount(); }
    bool HaveLayout() const;

    TtvxAxisContainer *XAxisContainer() const { return FXAxisContainer.get(); }
    TtvxAxisContainer *YAxisContainer() const { return FYAxisContainer.get(); }
    TtvxPageContainer *PageContainer() const { return FPageContainer.get(); }
    TtvxMeasuresContainer *MeasuresContainer() const { return FMeasuresContainer.get(); }
    TtvxSliceFields *SliceFields() const { return FSliceFields.get(); }
    TtvxChartsManager *ChartsManager() const { return FChartsManager.get(); }
    // nullptr while the slice is being destroyed.
    TtvxTopNs *TopNs() const { return FTopNsLink; }
    TtvxSliceDefaultSettings *Settings() const { return FSettings.get(); }
    void SetSettings(const TtvxSliceDefaultSettings *Value) { FSettings->Assign(Value); }
    const TtvxSliceTimeStat &TimeStat() const { return FSliceTimeStat; }
    int ColCount() const { return FXAxisContainer->VisibleNodeCount(); }
    int RowCount() const { return FYAxisContainer->VisibleNodeCount(); }
    int GetColCount() const { return ColCount(); }
    int GetRowCount() const { return RowCount(); }

    // --- settings ---
    TtvxFieldsOrder FieldsOrder() const { return FFieldsOrder; }
    void SetFieldsOrder(TtvxFieldsOrder Value);
    TtvxFieldsListSortCompare OnFieldsListSortCompare;
    bool AutoUVFilter() const { return FAutoUVFilter; }
    void SetAutoUVFilter(bool Value) { FAutoUVFilter = Value; }
    bool HideTotalForSingleValue() const { return FHideTotalForSingle; }
    void SetHideTotalForSingleValue(bool Value);
    qint32 DefaultColWidth() const { return FDefaultColWidth; }
    qint32 DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultColWidth(qint32 Value);
    void SetDefaultRowHeight(qint32 Value);
    // The size of a visible column (row): stored, or the default; setting the default stores it as 0.
    qint16 GetColWidth(int AColIndex) const { return FXAxisContainer->GetCellSize(AColIndex); }
    void SetColWidth(int AColIndex, qint16 Value) { FXAxisContainer->SetCellSize(AColIndex, Value); }
    qint16 GetRowHeight(int ARowIndex) const { return FYAxisContainer->GetCellSize(ARowIndex); }
    void SetRowHeight(int ARowIndex, qint16 Value) { FYAxisContainer->SetCellSize(ARowIndex, Value); }
    qint16 ColWidth(int AColIndex) const { return GetColWidth(AColIndex); }
    qint16 RowHeight(int ARowIndex) const { return GetRowHeight(ARowIndex); }
    // One size for every column (row); 0 or the default gives every one the default size.
    void SetColsWidth(qint16 Value);
    void SetRowsHeight(qint16 Value);
    bool HideColZeros() const { return FHideColZeros; }
    bool HideRowZeros() const { return FHideRowZeros; }
    void SetHideColZeros(bool Value);
    void SetHideRowZeros(bool Value);
    qint32 PopupWidthDefault() const { return FPopupWidthDefault; }
    bool PopupShowAvailableDefault() const { return FPopupShowAvailableDefault; }
    bool Loading() const { return FLoading; }
    void SetLoading(bool Value) { FLoading = Value; }
    bool Destroying() const { return FDestroying; }

    // --- selection ---
    void InternalSetSelected(int ASelectedMeasure, int ASelectedCol, int ASelectedRow,
                             int ASelectedColAdditionalTotal, int ASelectedRowAdditionalTotal) override;
    void InternalSetSelectedVis(int ASelectedMeasure, int ASelectedColVis, int ASelectedRowVis);
    int SelectedMeasure() const { return FSelectedMeasure; }
    int SelectedCol() const { return FSelectedCol; }
    int SelectedRow() const { return FSelectedRow; }
    int SelectedColAdditionalTotal() const { return FSelectedColAdditionalTotal; }
    int SelectedRowAdditionalTotal() const { return FSelectedRowAdditionalTotal; }

    // --- reading the computed cells (tvxSliceQueries.cpp, tvxSliceText.cpp) ---
    bool ColRowToDataCellPos(int ACol, int ARow, qint16 &ABaseLevel, qint16 &ASecondLevel, qint32 &AIndexInBaseLevel,
                             qint32 &AIndexInSecondLevel, qint16 &AMeasureIndex, qint16 &ABaseAdditionalTotalIndex,
                             qint16 &ASecondAdditionalTotalIndex) const;
    bool ColRowToDataCellPos(int ACol, int ARow, qint16 &ABaseLevel, qint16 &ASecondLevel, qint32 &AIndexInBaseLevel,
                             qint32 &AIndexInSecondLevel) const;
    void GetMeasureCell(int ACol, int ARow, TtvxMeasureCell &Result) const;
    Variant GetMeasureValue(int ACol, int ARow) const;
    QString GetMeasureValueCaption(int ACol, int ARow) const;
    Variant GetMeasureValueBS(qint16 ABaseLevel, qint16 ASecondLevel, qint32 AIndexInBaseLevel,
                              qint32 AIndexInSecondLevel, qint16 AMeasureIndex, qint16 ABaseAdditionalTotalIndex,
                              qint16 ASecondAdditionalTotalIndex) const;
    QString GetMeasureValueCaptionBS(qint16 ABaseLevel, qint16 ASecondLevel, qint32 AIndexInBaseLevel,
                                     qint32 AIndexInSecondLevel, qint16 AMeasureIndex,
                                     qint16 ABaseAdditionalTotalIndex, qint16 ASecondAdditionalTotalIndex) const;
    // As the BS reads, with the cell's position in its level pair (FindMeasureCell) for the second index.
    Variant GetMeasureValueBSDirect(qint16 ABaseLevel, qint16 ASecondLevel, qint32 AIndexInBaseLevel,
                                    qint32 ADirectIndexInSecondLevel, qint16 AMeasureIndex,
                                    qint16 ABaseAdditionalTotalIndex, qint16 ASecondAdditionalTotalIndex) const;
    QString GetMeasureValueCaptionBSDirect(qint16 ABaseLevel, qint16 ASecondLevel, qint32 AIndexInBaseLevel,
                                           qint32 ADirectIndexInSecondLevel, qint16 AMeasureIndex,
                                           qint16 ABaseAdditionalTotalIndex,
                                           qint16 ASecondAdditionalTotalIndex) const;
    // The cell AOffsetBase (AOffsetSecond) places away among the siblings of its ancestor on
    // AOffsetBaseLevel (AOffsetSecondLevel); unassigned when there is none.
    Variant GetMeasureValueBSWOffset(qint16 ABaseLevel, qint16 ASecondLevel, qint32 AIndexInBaseLevel,
                                     qint32 AIndexInSecondLevel, qint16 AMeasureIndex,
                                     qint16 ABaseAdditionalTotalIndex, qint16 ASecondAdditionalTotalIndex,
                                     qint16 AOffsetBaseLevel, qint16 AOffsetSecondLevel, qint32 AOffsetBase,
                                     qint32 AOffsetSecond) const;
    // The same with the ancestor's sibling of the given value (an unassigned value moves nothing).
    Variant GetMeasureValueBSWOffsetOnValue(qint16 ABaseLevel, qint16 ASecondLevel, qint32 AIndexInBaseLevel,
                                            qint32 AIndexInSecondLevel, qint16 AMeasureIndex,
                                            qint16 ABaseAdditionalTotalIndex, qint16 ASecondAdditionalTotalIndex,
                                            qint16 AOffsetBaseLevel, qint16 AOffsetSecondLevel,
                                            const Variant &AOffsetValueBase, const Variant &AOffsetValueSecond) const;
    // An axis addressed by values takes the node reached by one value per level from level 0.
    Variant GetMeasureValueBSOnWayValues(qint16 ABaseLevel, qint16 ASecondLevel, qint32 AIndexInBaseLevel,
                                         qint32 AIndexInSecondLevel, qint16 AMeasureIndex,
                                         qint16 ABaseAdditionalTotalIndex, qint16 ASecondAdditionalTotalIndex,
                                         bool ABaseByValues, const std::vector<Variant> &ABaseValues,
                                         bool ASecondByValues, const std::vector<Variant> &ASecondValues) const;
    Variant GetMeasureValueXY(qint16 AXLevel, qint16 AYLevel, qint32 AIndexInXLevel, qint32 AIndexInYLevel,
                              qint16 AMeasureIndex, qint16 AXAdditionalTotalIndex, qint16 AYAdditionalTotalIndex) const;
    QString GetMeasureValueCaptionXY(qint16 AXLevel, qint16 AYLevel, qint32 AIndexInXLevel, qint32 AIndexInYLevel,
                                     qint16 AMeasureIndex, qint16 AXAdditionalTotalIndex,
                                     qint16 AYAdditionalTotalIndex) const;
    // The value aggregated over every level below the deepest named dimension of each axis.
    Variant GetMeasureTotalValueForDimsBS(qint16 ABaseLevel, qint16 ASecondLevel, qint32 AIndexInBaseLevel,
                                          qint32 AIndexInSecondLevel, qint16 AMeasureIndex,
                                          qint16 ABaseAdditionalTotalIndex, qint16 ASecondAdditionalTotalIndex,
                                          const QString &ADimNames) const;
    Variant GetXAxisDimValueLI(qint16 ALevel, qint32 AIndexInLevel, qint16 ADimLevelIndex) const;
    Variant GetYAxisDimValueLI(qint16 ALevel, qint32 AIndexInLevel, qint16 ADimLevelIndex) const;
    QString GetXAxisDimCaptionLI(qint16 ALevel, qint32 AIndexInLevel, qint16 ADimLevelIndex) const;
    QString GetYAxisDimCaptionLI(qint16 ALevel, qint32 AIndexInLevel, qint16 ADimLevelIndex) const;
    Variant CalcFuncForSelectedArea(TtvxSelAgrFunc ASelAgrFunc, const TtvxGridSelection &ASelectedArea) const;
    int GetDetailRecordsCount(int ACol, int ARow) const;
    int GetDetailRecords(int ACol, int ARow, int ARecIndex) const;
    // The visible range as tab-separated text: column headers, row headers and cell texts, CR LF lines;
    // a text holding a tab or a line break in quotes, as spreadsheets read pasted text (tvxSliceText.cpp).
    QString GetAsPlainText(int AStartRow, int AStopRow, int AStartCol, int AStopCol, bool ACloneHeaders) const;
    // Feeds a chart: series and categories from the axes (or the visible measures) as AChartParam asks.
    void GetChartData(const TtvxChartParam &AChartParam, const TtvxChartDataProc &ADataProc);

    // --- alerts of the cube and the filter manager ---
    bool ExecuteAction(TtvxAction *Action) override;
    void ProcessCubeAlert(TtvxChangeAlert *AAlert);
    void ProcessFiltersAlert(TtvxChangeAlert *AAlert);

    // --- script ---
    // The slice's own script and language; the common script and its language are the cube's,
    // reached through the filter manager.
    TStrings *GetScript() const override;
    void SetScript(TStrings *Value) override;
    QString GetScriptLanguage() const override;
    void SetScriptLanguage(const QString &Value) override;
    TStrings *GetCommonScript() const override;
    QString GetCommonScriptLanguage() const override;
    void SetCommonScriptLanguage(const QString &Value) override;
    quint32 GetCommonScriptChangedTick() const override;
    ItvInterpreter *Interpreter() const;
    // Told once per failing script and computation; the computation goes on.
    void SetOnScriptError(TtvxOnScriptError AHandler);
    // Milliseconds of the last cell computation.
    quint32 DataBuildTime() const { return FSliceTimeStat.DataBuildTime; }

    // --- layouts (tvxSliceLayout.cpp) ---
    // Writes the layout as XML with the optional items asked for.
    void SaveToStream(TStream *ASliceStream, TtvxItemsForStoreWithSlice AStoreItems) override;
    // Reads an XML or a legacy binary layout; false for fewer than two bytes or an XML root that
    // is not a slice. A damaged layout raises EtvError and leaves the slice as it was.
    bool LoadFromStream(TStream *ASliceStream) override;
    void SaveToFile(const QString &AFileName, TtvxItemsForStoreWithSlice AStoreItems);
    // Reads a layout file; OnLayoutFileRead names it first, so that what shows
    // the layout's name names this one even when it cannot be read.
    bool LoadFromFile(const QString &AFileName);
    TtvxOnLayoutFileRead OnLayoutFileRead;
    void SaveToXML(TtvxXMLDocument &XMLDoc, TtvxItemsForStoreWithSlice AStoreItems);
    bool LoadFromXML(TtvxXMLDocument &XMLDoc);
    // A measure whose cube field is missing is left out of a layout being read, and said so.
    TtvxOnLayoutWarning OnLayoutWarning;
    // The readers note what they leave out; LoadFromStream tells OnLayoutWarning when the load succeeds.
    void NoteLayoutWarning(const QString &AMessage);

    // --- the abstract slice ---
    bool CubeIsEqual(TObject *ACube) override;
    void UpdateDisplayLabel(TObject *ACubeField, const QString &Value) override;
    void ClearFilterManager() override { SetFilterManager(nullptr); }
    void SetDefaults() override;

    // Stages seen from outside, for tests and tools: what the last apply ran.
    TtvxApplyBranch LastBranch() const { return FLastBranch; }
    // Changes whenever the computed cells are replaced or cleared: what is derived from them
    // (ranks, cell statistics) compares it to tell whether it is stale.
    quint64 CellsSerial() const { return FCellsSerial; }
    // The cells changed without a build (a measure moved): what is derived from them is stale.
    void NoteCellsChanged() { ++FCellsSerial; }
    // Changes whenever slice fields are freed (the field list rebuilt or emptied, a date part
    // dropped): a view that points at slice fields compares it to tell whether they are gone.
    quint64 FieldsSerial() const { return FFieldsSerial; }

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    // The stages of one apply; returns the alert for the listeners.
    std::unique_ptr<TtvxSliceChangeAlert> RunApply();
    void ClearComputed(bool AKeepFields, bool AKeepLevels);
    void RebuildFromCube();
    void TimedBuildCells();
    void LoadSteps();
    void SortSteps();
    // The cells, in two passes under top-N rules: the ranks, then trees and cells again.
    // AXBuilt, AYBuilt: the axis was indexed and built in this apply.
    void CellSteps(bool AUseAxisLevels, bool AFallBackBySelected, bool AXBuilt, bool AYBuilt);
    void RebuildSourceTree(TtvxAxisContainer *AAxis, bool AFields, bool AOtherNodes);
    void FallBackBySelected(TtvxAxisContainer *AAxis);
    bool LoadLayout(TStream &AStream);
    void ReadLayoutElement(TtvxXMLItem *AItem);

    bool FDestroying = false;
    bool FSplitChangeOpen = false; // a deleting-split alert opened a change that its closing alert ends
    std::unique_ptr<TtvxSliceDefaultSettings> FSettings;
    TtvxSliceSource *FSource = nullptr; // not owned
    TtvxCube *FCube = nullptr;                 // free-notification link
    TtvxFilterManager *FFilterManager = nullptr; // own (owned as a component) or foreign
    std::unique_ptr<TtvxSliceSource> FCubeSource; // FCube through FFilterManager
    std::unique_ptr<TtvxSliceFields> FSliceFields;
    std::unique_ptr<TtvxChartsManager> FChartsManager;
    bool FLoading = false;
    QStringList FLayoutWarnings; // what the layout being read left out
    TtvxSliceTimeStat FSliceTimeStat, FSliceTimeStatStart;
    std::unique_ptr<TtvxTopNs> FTopNs;
    TtvxTopNs *FTopNsLink = nullptr; // FTopNs while it may be called; cleared first on destruction
    std::unique_ptr<TtvxAxisContainer> FXAxisContainer, FYAxisContainer;
    std::unique_ptr<TtvxPageContainer> FPageContainer;
    std::unique_ptr<TtvxMeasuresContainer> FMeasuresContainer;
    TtvxChangesInSlice FChanges; // pending
    TtvxChangesInSlice FRecoverChanges; // what the next apply adds after a failed one
    TtvxFieldsOrder FFieldsOrder = tvfloByDataSet;
    qint32 FDefaultColWidth = 100, FDefaultRowHeight = 18;
    qint32 FPopupWidthDefault = 120;
    bool FPopupShowAvailableDefault = false;
    bool FAutoUVFilter = true;
    int FSelectedMeasure = -1, FSelectedColAdditionalTotal = -1, FSelectedRowAdditionalTotal = -1,
        FSelectedCol = -1, FSelectedRow = -1;
    bool FHideColZeros = false, FHideRowZeros = false;
    bool FHideTotalForSingle = true;
    TtvxApplyBranch FLastBranch = TtvxApplyBranch::Inactive;
    quint64 FCellsSerial = 0;
    quint64 FFieldsSerial = 0;
};
