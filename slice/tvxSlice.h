#pragma once

#include "slice/tvxAxisContainer.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSliceChanges.h"
#include "slice/tvxSliceField.h"
#include "slice/tvxSliceSource.h"
#include "slice/tvxTopNs.h"

#include "engine/tvxComponent.h"
#include "engine/tvxDefaultSettings.h"

#include <functional>
#include <memory>

struct TtvxSliceTimeStat {
    quint32 XBuildTime = 0, YBuildTime = 0, DataBuildTime = 0;
    void Clear() { XBuildTime = YBuildTime = DataBuildTime = 0; }
};

using TtvxFieldsListSortCompare = std::function<int(const QString &AFieldName1, const QString &AFieldName2)>;

// The pivot of one cube: cube fields placed on the filter page, the column
// axis, the row axis and the measures; rebuilt at the end of every outermost
// change by the stages its change kinds need.
class TtvxSlice : public TtvxAbstractSlice {
public:
    explicit TtvxSlice(TComponent *AOwner = nullptr);
    ~TtvxSlice() override;

    // --- binding ---
    // The records and fields the slice computes on (the cube seen through its filter manager); not owned.
    TtvxSliceSource *Source() const { return FSource; }
    void SetSource(TtvxSliceSource *Value);
    bool Active() const { return FSource && FSource->Active(); }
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
    bool HaveLayout() const;

    TtvxAxisContainer *XAxisContainer() const { return FXAxisContainer.get(); }
    TtvxAxisContainer *YAxisContainer() const { return FYAxisContainer.get(); }
    TtvxPageContainer *PageContainer() const { return FPageContainer.get(); }
    TtvxMeasuresContainer *MeasuresContainer() const { return FMeasuresContainer.get(); }
    TtvxSliceFields *SliceFields() const { return FSliceFields.get(); }
    // nullptr while the slice is being destroyed.
    TtvxTopNs *TopNs() const { return FTopNsLink; }
    TtvxSliceDefaultSettings *Settings() const { return FSettings.get(); }
    void SetSettings(const TtvxSliceDefaultSettings *Value) { FSettings->Assign(Value); }
    const TtvxSliceTimeStat &TimeStat() const { return FSliceTimeStat; }
    int ColCount() const { return FXAxisContainer->VisibleNodeCount(); }
    int RowCount() const { return FYAxisContainer->VisibleNodeCount(); }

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

    // --- alerts of the cube and the filter manager ---
    bool ExecuteAction(TtvxAction *Action) override;
    void ProcessCubeAlert(TtvxChangeAlert *AAlert);
    void ProcessFiltersAlert(TtvxChangeAlert *AAlert);
    // The source's derived field at ASplitIndex of AMasterField, for an added split.
    std::function<TtvxSliceField *(TtvxSlice *, TObject *AMasterField, int ASplitIndex)> OnCreateSplitField;
    std::function<TObject *(TObject *AMasterField, int ASplitIndex)> OnFindSplitField;

    // --- the abstract slice ---
    void SaveToStream(TStream *ASliceStream, TtvxItemsForStoreWithSlice AStoreItems) override;
    bool LoadFromStream(TStream *ASliceStream) override;
    bool CubeIsEqual(TObject *ACube) override;
    void UpdateDisplayLabel(TObject *ACubeField, const QString &Value) override;
    void ClearFilterManager() override { SetSource(nullptr); }
    void SetDefaults() override;

    // Stages seen from outside, for tests and tools: what the last apply ran.
    TtvxApplyBranch LastBranch() const { return FLastBranch; }

private:
    void RunApply();
    void ClearComputed(bool AKeepFields, bool AKeepLevels);
    void RebuildFromCube();
    void TimedBuildCells();
    void LoadSteps();
    void SortSteps();
    void FallBackBySelected(TtvxAxisContainer *AAxis);

    bool FDestroying = false;
    bool FSplitChangeOpen = false; // a deleting-split alert opened a change that its closing alert ends
    std::unique_ptr<TtvxSliceDefaultSettings> FSettings;
    TtvxSliceSource *FSource = nullptr; // not owned
    std::unique_ptr<TtvxSliceFields> FSliceFields;
    bool FLoading = false;
    TtvxSliceTimeStat FSliceTimeStat, FSliceTimeStatStart;
    std::unique_ptr<TtvxTopNs> FTopNs;
    TtvxTopNs *FTopNsLink = nullptr; // FTopNs while it may be called; cleared first on destruction
    std::unique_ptr<TtvxAxisContainer> FXAxisContainer, FYAxisContainer;
    std::unique_ptr<TtvxPageContainer> FPageContainer;
    std::unique_ptr<TtvxMeasuresContainer> FMeasuresContainer;
    TtvxChangesInSlice FChanges; // pending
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
};
