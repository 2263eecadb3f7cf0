#pragma once

#include "engine/tvxAlerts.h"

#include "platform/rtl/Object.h"
#include "platform/rtl/Variant.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class ItvInterpreter;
class TScript;
class TCommonScriptItems;
class TtvxScriptSliceFields;

// --- what the script objects read of a slice ---

// A dimension as scripts see it: a page field, or one level of the column
// (rf_CapXAx) or row (rf_CapYAx) axis.
struct TtvxScriptDimensionRef {
    TtvxRegionOfField Region = rf_None;
    int Index = -1; // page: the field's position; axis: the level
};

// The slice seen from its scripts. The slice implements it over its axes and
// cell store; tests give a small fake. Positions are those the cell
// computation wrote into the script items before the call.
class TtvxScriptSliceAccess {
public:
    virtual ~TtvxScriptSliceAccess() = default;

    // --- dimensions ---
    virtual int PageFieldCount() const = 0;
    // Level descriptions of an axis without the measures level.
    virtual int AxisLevelCount(bool AXAxis) const = 0;
    virtual QString DimensionName(const TtvxScriptDimensionRef &ADim) const = 0;
    virtual QString DimensionCaption(const TtvxScriptDimensionRef &ADim) const = 0;
    // The level opens an expandable group (its members are the next level).
    virtual bool DimensionHasGroup(const TtvxScriptDimensionRef &ADim) const = 0;
    // The value (or caption) of the ancestor at ATargetLevel of the node
    // (ALevel, AIndex) of an axis; the caller checks ALevel >= ATargetLevel.
    virtual Variant AxisNodeValue(bool AXAxis, int ALevel, int AIndex, int ATargetLevel, bool ACaption) const = 0;

    // --- measures ---
    virtual int MeasureCount() const = 0;
    virtual QString MeasureName(int AMeasure) const = 0;
    virtual QString MeasureCaption(int AMeasure) const = 0;
    // The measure's finished value (display text) in the current cell; also
    // during a build, so an average reads as an average.
    virtual Variant CellValue(int AMeasure, const TCommonScriptItems &APos) const = 0;
    virtual QString CellCaption(int AMeasure, const TCommonScriptItems &APos) const = 0;
    // The value ACol columns and ARow rows away, the offsets counted at
    // AColLevel and ARowLevel (-2: the current levels); unassigned when no such cell.
    virtual Variant OffsetValue(int AMeasure, const TCommonScriptItems &APos, int ACol, int ARow, int AColLevel,
                                int ARowLevel) const = 0;
    // The value in the sibling column (row) whose header value at the current level is AValue.
    virtual Variant SiblingValue(int AMeasure, const TCommonScriptItems &APos, bool AXAxis,
                                 const Variant &AValue) const = 0;
    // The value at the column (row) whose header path from the first level is APath.
    virtual Variant PathValue(int AMeasure, const TCommonScriptItems &APos, bool AXAxis,
                              const std::vector<Variant> &APath) const = 0;
    // The value of the current cell's ancestor keeping only the named fields' levels.
    virtual Variant TotalValueForDims(int AMeasure, const TCommonScriptItems &APos,
                                      const QStringList &AFieldNames) const = 0;
    // Detail records of the current cell.
    virtual int RecordCount(const TCommonScriptItems &APos) const = 0;
    virtual Variant DetailValue(const TCommonScriptItems &APos, int ARecIndex, const QString &AFieldName) const = 0;

    // --- slice fields ---
    virtual int SliceFieldCount() const = 0;
    virtual QString SliceFieldName(int AField) const = 0;
    virtual QString SliceFieldCaption(int AField) const = 0;
    // The field's value (display text) in a cube record; unassigned for -1.
    virtual Variant SliceFieldValue(int AField, int ARecord, bool ACaption) const = 0;
    virtual int SliceFieldFilterCount(int AField) const = 0;
};

// --- the script objects ---

class TScriptItem : public TPersistent {
public:
    TScriptItem(TCommonScriptItems *AOwner, const TtvxScriptSliceAccess *ASlice) : FOwner(AOwner), FSlice(ASlice) {}
    TCommonScriptItems *Owner() const { return FOwner; }

protected:
    TCommonScriptItems *FOwner;        // the items that created this one
    const TtvxScriptSliceAccess *FSlice;
};

class TRegionFieldItem : public TScriptItem {
public:
    using TScriptItem::TScriptItem;
    virtual QString FieldName() const = 0;
    virtual QString Caption() const = 0;
    virtual QString CurrentCaption() const = 0;
    virtual Variant CurrentValue() const = 0;
};

class TDimension : public TRegionFieldItem {
public:
    TDimension(TCommonScriptItems *AOwner, const TtvxScriptSliceAccess *ASlice, TtvxScriptDimensionRef ARef);
    QString FieldName() const override;
    QString Caption() const override;
    QString CurrentCaption() const override;
    Variant CurrentValue() const override;
    // The member level of a group level, made once; null otherwise.
    TDimension *SubGroup();
    const TtvxScriptDimensionRef &Ref() const { return FLevelInfo; }

private:
    Variant Current(bool ACaption) const;

    TtvxScriptDimensionRef FLevelInfo;
    std::unique_ptr<TDimension> FSubGroup; // made on demand
};

class TMeasure : public TRegionFieldItem {
public:
    TMeasure(TCommonScriptItems *AOwner, const TtvxScriptSliceAccess *ASlice, int AMeasure)
        : TRegionFieldItem(AOwner, ASlice), FMeasure(AMeasure) {}
    QString FieldName() const override;
    QString Caption() const override;
    QString CurrentCaption() const override;
    Variant CurrentValue() const override;
    int Index() const { return FMeasure; }

private:
    int FMeasure; // position in the measures container
};

// The position of the cell being computed and the cache of the items asked
// for by name. The cell computation writes the position before each call.
class TCommonScriptItems : public TPersistent {
public:
    explicit TCommonScriptItems(const TtvxScriptSliceAccess *ASlice) : FSlice(ASlice) {}
    virtual int Count() const { return 0; }
    // Position of a cached name (any case); -1 when absent.
    int IndexOfItem(const QString &AName) const;
    void ClearItems();
    const TtvxScriptSliceAccess *Slice() const { return FSlice; }
    void SetSlice(const TtvxScriptSliceAccess *Value);

    bool FTotalOnX = false, FTotalOnY = false;
    qint16 FBaseLevel = -1, FSecondLevel = -1, FXLevel = -1, FYLevel = -1;
    qint32 FIndexInBaseLevel = 0, FIndexInSecondLevel = 0, FIndexInXLevel = 0, FIndexInYLevel = 0;
    qint16 FBaseAdditionalTotalIndex = -1, FSecondAdditionalTotalIndex = -1;
    qint32 FRow = 0, FCol = 0;
    qint32 FCurrentMeasureIndex = 0;
    bool FBaseAxisIsX = true; // how base and second map to the column and row axes

    // Copies the position fields of another item set.
    void SetPosition(const TCommonScriptItems &AFrom);

protected:
    TScriptItem *CachedItem(const QString &AName) const;
    TScriptItem *Cache(const QString &AName, std::unique_ptr<TScriptItem> AItem);

    const TtvxScriptSliceAccess *FSlice; // not owned
    std::vector<std::pair<QString, std::unique_ptr<TScriptItem>>> FItems;
};

class TScriptItems : public TCommonScriptItems {
public:
    using TCommonScriptItems::TCommonScriptItems;
};

class TDimensions : public TScriptItems {
public:
    using TScriptItems::TScriptItems;
    int Count() const override;
    TDimension *ItemByName(const QString &AName);
    TDimension *ItemByCaption(const QString &ACaption);
    TDimension *Items(int AIndex);
    TDimension *AxisItems(bool AXAxis, int ALevel);

private:
    TtvxScriptDimensionRef RefOf(int AIndex) const;
    TDimension *ItemOf(const TtvxScriptDimensionRef &ARef);
};

class TMeasures : public TScriptItems {
public:
    using TScriptItems::TScriptItems;
    int Count() const override;
    TMeasure *ItemByName(const QString &AName);
    TMeasure *ItemByCaption(const QString &ACaption);
    TMeasure *Items(int AIndex);
    QString CurrentMeasureName() const;
};

// The slice fields of the current record (per-record formulas and filters).
class TtvxScriptSliceField : public TPersistent {
public:
    TtvxScriptSliceField(TtvxScriptSliceFields *AOwner, int AField) : FOwner(AOwner), FField(AField) {}
    QString FieldName() const;
    QString Caption() const;
    Variant CurrentValue() const;
    QString CurrentCaption() const;
    int FilterCount() const;

private:
    TtvxScriptSliceFields *FOwner;
    int FField;
};

class TtvxScriptSliceFields : public TPersistent {
public:
    explicit TtvxScriptSliceFields(const TtvxScriptSliceAccess *ASlice) : FSlice(ASlice) {}
    int Count() const { return FSlice ? FSlice->SliceFieldCount() : 0; }
    TtvxScriptSliceField *ItemByName(const QString &AName);
    TtvxScriptSliceField *ItemByCaption(const QString &ACaption);
    TtvxScriptSliceField *Items(int AIndex);
    void ClearItems() { FItems.clear(); }
    const TtvxScriptSliceAccess *Slice() const { return FSlice; }
    void SetSlice(const TtvxScriptSliceAccess *Value);

    qint32 FRow = -1; // the cube record being computed; -1 for none

private:
    std::vector<std::unique_ptr<TtvxScriptSliceField>> FItems; // by field position, made on demand
    const TtvxScriptSliceAccess *FSlice;
};

// One pointer-sized value a per-record formula keeps per cell.
class TtvxCustomObject : public TPersistent {
public:
    qintptr FValue = 0;
};

// The four objects behind the script variables of a slice.
struct TtvxScriptObjects {
    explicit TtvxScriptObjects(const TtvxScriptSliceAccess *ASlice = nullptr);
    void SetSlice(const TtvxScriptSliceAccess *ASlice);
    // Before a computation: empty caches, CustomObject nil.
    void Reset();
    // Writes the cell position into Dimensions and Measures.
    void SetPosition(const TCommonScriptItems &APos);
    // Declares Dimensions, Measures, SliceFields and CustomObject.
    void DeclareVariables(ItvInterpreter &AInterpreter);

    std::unique_ptr<TDimensions> Dimensions;
    std::unique_ptr<TMeasures> Measures;
    std::unique_ptr<TtvxScriptSliceFields> SliceFields;
    std::unique_ptr<TtvxCustomObject> CustomObject;
};

// Registers the object model's classes and the rf_ constants in AScript.
void AddScriptModelClasses(TScript &AScript);
