/*
 * Declares the engine's change notifications. They are bit sets of change flags, alerts that carry
 * such a set beside a change type and an index, the action that owns one alert, and the listener
 * interface that receives actions. A listener gets an action through ExecuteAction and can tell
 * which alert subclass it holds from AlertType. The *ChangeTypeOf functions derive a change type
 * from a flag set.
 */
#pragma once

#include "platform/rtl/Object.h"

#include <QtGlobal>
#include <initializer_list>

class TComponent;

// A set of enumeration values, one bit per value in declaration order.
template <class E, int N>
class TtvxEnumSet {
    // All values share one 64-bit word. N is the number of values of E, and each set alias below
    // matches its enum's count.
    static_assert(N > 0 && N <= 64);

public:
    constexpr TtvxEnumSet() = default;
    // A duplicate in the list just sets the same bit again; e.g. values 0 and 2 give the bits
    // 0b101.
    constexpr TtvxEnumSet(std::initializer_list<E> values)
    {
        for (E v : values)
            FBits |= bit(v);
    }
    // Bits at or above N are dropped; e.g. FromBits(0xFF) for a 5-value set keeps 0x1F.
    static constexpr TtvxEnumSet FromBits(quint64 bits)
    {
        TtvxEnumSet s;
        s.FBits = bits & mask();
        return s;
    }

    constexpr bool Contains(E v) const { return (FBits & bit(v)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr quint64 Bits() const { return FBits; }
    constexpr int Count() const { return __builtin_popcountll(FBits); }
    constexpr void Include(E v) { FBits |= bit(v); }
    constexpr void Exclude(E v) { FBits &= ~bit(v); }
    constexpr void Clear() { FBits = 0; }
    // True when the two sets share a value.
    constexpr bool Intersects(TtvxEnumSet o) const { return (FBits & o.FBits) != 0; }

    // The binary operators go through FromBits, so their results stay within N bits; operator- is
    // set difference, e.g. {A, B} - {B} is {A}.
    constexpr TtvxEnumSet operator|(TtvxEnumSet o) const { return FromBits(FBits | o.FBits); }
    constexpr TtvxEnumSet operator&(TtvxEnumSet o) const { return FromBits(FBits & o.FBits); }
    constexpr TtvxEnumSet operator-(TtvxEnumSet o) const { return FromBits(FBits & ~o.FBits); }
    constexpr TtvxEnumSet &operator|=(TtvxEnumSet o) { FBits |= o.FBits; return *this; }
    constexpr TtvxEnumSet &operator+=(E v) { Include(v); return *this; }
    constexpr TtvxEnumSet &operator-=(E v) { Exclude(v); return *this; }
    constexpr bool operator==(const TtvxEnumSet &) const = default;

private:
    // N == 64 gets its own case because shifting a 64-bit one by 64 is undefined; e.g. N = 7 gives
    // 0x7F.
    static constexpr quint64 mask() { return N == 64 ? ~quint64(0) : ((quint64(1) << N) - 1); }
    // A value's bit is its position in the enum; e.g. chc_Caption, the fourteenth value, is bit
    // 13.
    static constexpr quint64 bit(E v) { return quint64(1) << int(v); }
    quint64 FBits = 0;
};

// Tells a listener which alert subclass a TtvxChangeAlert is: the cube, filters and slice alerts
// each pass their own value.
enum TtvxAlertType { at_Cube, at_Filters, at_Slice };

// The order of these values fixes their bits in TtvxChangesInCube. Inserting a value shifts every
// later bit, and the set's count of 14 must grow with it.
enum TtvxChangeInCube {
    chc_BeforeOpen, chc_AfterOpen, chc_BeforeClose, chc_AfterClose, chc_FieldsList,
    chc_AddedFields, chc_DeletedField, chc_GroupsChanged, chc_ChangedSplits, chc_AddedOneSplit,
    chc_DeletingOneSplit, chc_DeletedOneSplit, chc_AppendedData, chc_Caption,
};
using TtvxChangesInCube = TtvxEnumSet<TtvxChangeInCube, 14>;

enum TtvxCubeChangeType {
    ccht_All, ccht_FieldList, ccht_Field, ccht_NeedRedraw, ccht_OneSplit, ccht_ChangesInData, ccht_Nothing,
};

// The order here fixes each flag's bit in TtvxChangesInFilters, whose count of 7 must match.
enum TtvxChangeInFilters {
    chf_SetCube, chf_Changed, chf_ActivedFilterChanged, chf_NonActivedFilterChanged,
    chf_UVFilterTypeChanged, chf_Captions, chf_ResetAllFilters,
};
using TtvxChangesInFilters = TtvxEnumSet<TtvxChangeInFilters, 7>;

enum TtvxFiltersChangeType { fcht_All, fcht_EnabledItems, fcht_DisabledItems, fcht_NeedRedraw };

// chs_None is a real member and takes bit 0, so a set holding it is not empty.
enum TtvxChangeInSlice {
    chs_None, chs_SetCube, chs_SetFilterManager, chs_CubeChanged, chs_FilterManagerChanged,
    chs_FiltersChanged, chs_ChangeAxis, chs_CapXAxis, chs_CapYAxis, chs_CapPage, chs_CapMeasures,
    chs_MeasuresFieldPosition, chs_NeedFillVisibleX, chs_NeedFillVisibleY, chs_XAxis, chs_YAxis,
    chs_Page, chs_Fact, chs_ExpandXGroup, chs_ExpandYGroup, chs_ExpandXNode, chs_ExpandYNode,
    chs_ColWidth, chs_RowHeight, chs_XHeight, chs_YWidth, chs_CapXWidth, chs_CapYWidth,
    chs_CapPageWidth, chs_XSortDirection, chs_YSortDirection, chs_XTotalPosition,
    chs_YTotalPosition, chs_XTypeSort, chs_YTypeSort, chs_XAxisType, chs_YAxisType, chs_Load,
    chs_TopNChanged, chs_DefaultColWidth, chs_DefaultRowHeight,
};
using TtvxChangesInSlice = TtvxEnumSet<TtvxChangeInSlice, 41>;

enum TtvxSliceChangeType { scht_All, scht_Size, scht_Region, scht_Scroll };

enum TtvxRegionOfField { rf_Page, rf_CapXAx, rf_CapYAx, rf_CapFacts, rf_None };
// As a byte: 1 filter page, 2 column axis, 4 row axis, 8 data.
using TtvxRegionsOfField = TtvxEnumSet<TtvxRegionOfField, 5>;

// --- alerts ---

class TtvxChangeAlert : public TObject {
public:
    // The alert type is fixed at construction and cannot change afterwards.
    explicit TtvxChangeAlert(TtvxAlertType AAlertType) : FAlertType(AAlertType) {}
    TtvxAlertType AlertType() const { return FAlertType; }

private:
    TtvxAlertType FAlertType;
};

// The constructor stores the change type and the flag set as given; it does not derive one from
// the other.
class TtvxCubeChangeAlert : public TtvxChangeAlert {
public:
    TtvxCubeChangeAlert(TtvxCubeChangeType ACubeChangeType, TtvxChangesInCube AChangesInCube, int AFieldIndex = 0)
        : TtvxChangeAlert(at_Cube), FCubeChangeType(ACubeChangeType), FChangesInCube(AChangesInCube),
          FFieldIndex(AFieldIndex) {}
    TtvxCubeChangeType CubeChangeType() const { return FCubeChangeType; }
    TtvxChangesInCube ChangesInCube() const { return FChangesInCube; }
    int FieldIndex() const { return FFieldIndex; }

private:
    TtvxCubeChangeType FCubeChangeType;
    TtvxChangesInCube FChangesInCube;
    qint32 FFieldIndex;
};

// Adds the split's master field and the split's own index to a cube alert.
class TtvxCubeSplitsChangeAlert : public TtvxCubeChangeAlert {
public:
    TtvxCubeSplitsChangeAlert(TtvxCubeChangeType ACubeChangeType, TtvxChangesInCube AChangesInCube, int AFieldIndex,
                              TObject *AMasterField, int ASplitFieldIndex)
        : TtvxCubeChangeAlert(ACubeChangeType, AChangesInCube, AFieldIndex), FMasterField(AMasterField),
          FSplitFieldIndex(ASplitFieldIndex) {}
    TObject *MasterField() const { return FMasterField; }
    int SplitFieldIndex() const { return FSplitFieldIndex; }

private:
    TObject *FMasterField; // the cube field that owns the split; not owned
    qint32 FSplitFieldIndex;
};

class TtvxFiltersChangeAlert : public TtvxChangeAlert {
public:
    // FilterIndex defaults to -1, whereas the cube alert's field index defaults to 0.
    TtvxFiltersChangeAlert(TtvxFiltersChangeType AFiltersChangeType, TtvxChangesInFilters AChangesInFilters,
                           int AFilterIndex = -1)
        : TtvxChangeAlert(at_Filters), FFiltersChangeType(AFiltersChangeType), FChangesInFilters(AChangesInFilters),
          FFilterIndex(AFilterIndex) {}
    TtvxFiltersChangeType FiltersChangeType() const { return FFiltersChangeType; }
    TtvxChangesInFilters ChangesInFilters() const { return FChangesInFilters; }
    int FilterIndex() const { return FFilterIndex; }

private:
    TtvxFiltersChangeType FFiltersChangeType;
    TtvxChangesInFilters FChangesInFilters;
    qint32 FFilterIndex;
};

class TtvxSliceChangeAlert : public TtvxChangeAlert {
public:
    // Regions, a set of TtvxRegionOfField, has no default and must always be passed.
    TtvxSliceChangeAlert(TtvxSliceChangeType ASliceChangeType, TtvxChangesInSlice AChangesInSlice,
                         TtvxRegionsOfField ARegions)
        : TtvxChangeAlert(at_Slice), FSliceChangeType(ASliceChangeType), FChangesInSlice(AChangesInSlice),
          FRegions(ARegions) {}
    TtvxSliceChangeType SliceChangeType() const { return FSliceChangeType; }
    TtvxChangesInSlice ChangesInSlice() const { return FChangesInSlice; }
    TtvxRegionsOfField Regions() const { return FRegions; }

private:
    TtvxSliceChangeType FSliceChangeType;
    TtvxChangesInSlice FChangesInSlice;
    TtvxRegionsOfField FRegions;
};

// The carrier of one alert; it owns the alert. Owner is the sending component.
class TtvxAction : public TObject {
public:
    // FChangeAlert stays null until CreateTVAction or SetChangeAlert sets it.
    explicit TtvxAction(TComponent *AOwner) : FOwner(AOwner) {}
    static TtvxAction *CreateTVAction(TComponent *AOwner, TtvxChangeAlert *AChangeAlert);
    ~TtvxAction() override;
    // Copying is deleted because two copies would both delete the same owned alert.
    TtvxAction(const TtvxAction &) = delete;
    TtvxAction &operator=(const TtvxAction &) = delete;

    TComponent *Owner() const { return FOwner; }
    TtvxChangeAlert *ChangeAlert() const { return FChangeAlert; }
    // Stores the reference; the old alert is not freed.
    void SetChangeAlert(TtvxChangeAlert *Value) { FChangeAlert = Value; }

private:
    TComponent *FOwner;                      // the sender; not owned
    TtvxChangeAlert *FChangeAlert = nullptr; // owned
};

// What a component that watches engine components implements to receive alerts.
class ItvxListener {
public:
    virtual ~ItvxListener() = default;
    // False when the action is not for this listener.
    virtual bool ExecuteAction(TtvxAction *Action) = 0;
};

// Each maps a raw flag set to the one change type a listener acts on; an empty set maps to the all
// type in each of the three.
TtvxCubeChangeType CubeChangeTypeOf(TtvxChangesInCube S);
TtvxFiltersChangeType FiltersChangeTypeOf(TtvxChangesInFilters S);
TtvxSliceChangeType SliceChangeTypeOf(TtvxChangesInSlice S);
