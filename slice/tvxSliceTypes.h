#pragma once

#include "engine/tvxAlerts.h"
#include "engine/tvxDefaultSettings.h"

#include <QtGlobal>

// Enumerations shared by the slice's units.

// Caption alignment of the platform's controls. Views include this one.
#ifndef QUELVA_TALIGNMENT
#define QUELVA_TALIGNMENT
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
#endif

// The platform's three-state check of a check box; the value filter of a group reports it.
#ifndef QUELVA_TCHECKBOXSTATE
#define QUELVA_TCHECKBOXSTATE
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
#endif

enum TtvxFieldsOrder : quint8 { tvfloByDataSet, tvfloByFieldName, tvfloByFieldDisplayLabel, tvfloCustom };

enum TtvxTypeSortAxis : quint8 { md_tsa_ByAxisValue, md_tsa_ByTotalValue, md_tsa_BySelected };
enum TtvxAxisType : quint8 { at_Standard, at_Tree };

// The aggregates a measure or an additional total can use (17 values).
enum TtvxAgrFunc : quint8 {
    af_None, af_Sum, af_Count, af_Min, af_Max, af_Avg, af_Mul, af_Variance, af_StdDev, af_VarianceS,
    af_StdDevS, af_Func, af_CountOfUnique, af_FirstValue, af_ListOfUnique, af_LastValue, af_FormulaDetail,
};
using TtvxSetAgrFunc = TtvxEnumSet<TtvxAgrFunc, 17>;

enum TtvxAxisTreeNodeType : quint8 { tvATNT_SimpleValue, tvATNT_GroupValue, tvATNT_EmptyValue, tvATNT_OtherValue };
enum TtvxAxisTreeLevelType : quint8 { tvATLT_Simple, tvATLT_HasGroup, tvATLT_SubGroup };
enum TtvxAxisTreeLevelPosType : quint8 {
    tvATLPT_WOMeasures_NotLastLevel,
    tvATLPT_WOMeasures_LastLevel,
    tvATLPT_WMeasures_NotBaseLevel_High_NotLastLevel,
    tvATLPT_WMeasures_NotBaseLevel_Low_NotLastLevel,
    tvATLPT_WMeasures_NotBaseLevel_LastLevel,
    tvATLPT_WMeasures_BaseLevel_NotLastLevel,
    tvATLPT_WMeasures_BaseLevel_LastLevel,
};

// Bits of a node's property byte.
namespace tvxprop {
inline constexpr quint8 Collapsed = 0x01;
inline constexpr quint8 Visible = 0x02;
inline constexpr quint8 GroupExpanded = 0x04;
inline constexpr quint8 HiddenAsEmpty = 0x08;
inline constexpr quint8 HiddenByUser = 0x10;
inline constexpr quint8 Hidden = HiddenAsEmpty | HiddenByUser;
} // namespace tvxprop

// The change kinds a region raises for each kind of operation.
struct TtvxRegionChangeKinds {
    TtvxChangesInSlice InsertDelete;
    TtvxChangeInSlice Repaint;
    TtvxChangeInSlice Structure;
    TtvxChangeInSlice Width;
    TtvxChangeInSlice SortDirection;
    TtvxChangeInSlice TotalPosition;
    TtvxChangeInSlice AdditionalTotals; // raised together with chs_CapMeasures
};
const TtvxRegionChangeKinds &RegionChangeKinds(TtvxRegionOfField ARegion);
