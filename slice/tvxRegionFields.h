#pragma once

#include "slice/tvxSliceTypes.h"

#include "platform/rtl/Object.h"
#include "platform/rtl/OwnedList.h"

#include <QString>
#include <memory>

class TtvxSlice;
class TtvxSliceField;
class TtvxSliceContainer;
class TtvxCommonFieldsOfRegion;
class TtvxTopNProcessor;
class TtvxFormat;
class TtvxXMLItem;

// A field placed in a region (page, axis or measures).
class TtvxCommonFieldOfRegion : public TObject {
public:
    TtvxCommonFieldOfRegion(TtvxCommonFieldsOfRegion *AOwner, const QString &AName, const QString &ACaption);
    ~TtvxCommonFieldOfRegion() override;

    virtual QString Caption() const { return FCaption.isEmpty() ? FName : FCaption; }
    virtual qint16 CaptionWidth() const;
    virtual void SetCaption(const QString &Value);
    virtual void SetCaptionWidth(qint16 Value);
    // An empty name takes the caption: a field is known by one name live, in the scripts and
    // rules that name it and in a layout read back.
    virtual void SetName(const QString &Value);
    // The display format of the field's values: an axis field's is its slice field's, a
    // measure's its own.
    virtual TtvxFormat *DisplayFormat() const = 0;
    virtual void SetDisplayFormat(const TtvxFormat *Value) = 0;
    virtual void RegionChanged();
    virtual void RegionStructureChanged();
    virtual void Changed() { RegionChanged(); }
    // The field's element of a layout (tvxSliceLayoutXml.cpp): the common part here, the rest by each kind.
    virtual void SaveToXML(TtvxXMLItem *AItem) const;
    virtual void LoadFromXML(TtvxXMLItem *AItem);
    void BeginUpdate();
    void EndUpdate();

    QString Name() const { return FName; }
    QString StoredCaption() const { return FCaption; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TtvxCommonFieldsOfRegion *Owner() const { return FOwner; }
    void SetOwner(TtvxCommonFieldsOfRegion *Value) { FOwner = Value; }
    int Index() const;
    TtvxRegionOfField Region() const;
    TtvxSlice *Slice() const;

protected:
    TtvxCommonFieldsOfRegion *FOwner; // the list holding the field; not owned
    TAlignment FAlignment = taLeftJustify;
    qint16 FCaptionWidth = 0; // 0: the slice's DefaultColWidth
    QString FCaption;         // empty: FName
    QString FName;            // empty only while the caption is empty too
};

// A field placed on an axis or on the filter page.
class TtvxAxisField : public TtvxCommonFieldOfRegion {
public:
    TtvxAxisField(TtvxCommonFieldsOfRegion *AOwner, TtvxSliceField *ASliceField, const QString &AName,
                  const QString &ACaption);
    ~TtvxAxisField() override;

    TtvxSliceField *SliceField() const { return FSliceField; }
    TtvxSortDirection SortDirection() const { return FSortDirection; }
    virtual void SetSortDirection(TtvxSortDirection Value);
    TtvxTotalPosition TotalPosition() const { return FTotalPosition; }
    virtual void SetTotalPosition(TtvxTotalPosition Value);
    bool UseTotalPositionFromMeasure() const { return FUseTotalPositionFromMeasure; }
    virtual void SetUseTotalPositionFromMeasure(bool Value);
    virtual bool HasGroups() const;
    virtual int GroupCount() const;
    virtual QString GetGroupCaption(int AGroupIndex) const;
    bool CanGroup() const;
    TtvxFormat *DisplayFormat() const override;
    void SetDisplayFormat(const TtvxFormat *Value) override;
    void SaveToXML(TtvxXMLItem *AItem) const override;
    void LoadFromXML(TtvxXMLItem *AItem) override;
    bool GroupMemberField() const { return FGroupMemberField; }
    void SetGroupMemberField(bool Value) { FGroupMemberField = Value; }

    TtvxSetAgrFunc AdditionalTotalFunctions() const { return FAdditionalTotalFunctions; }
    void SetAdditionalTotalFunctions(TtvxSetAgrFunc Value);
    qint16 CountAdditionalTotalFunctions() const { return FCountAdditionalTotalFunctions; }
    // The member of rank AAdditionalTotalIndex in ordinal order; af_None past the last.
    TtvxAgrFunc GetAdditionalTotalFunction(qint16 AAdditionalTotalIndex) const;
    QString AdditionalTotalScriptFunction() const { return FAdditionalTotalScriptFunction; }
    void SetAdditionalTotalScriptFunction(const QString &Value);
    TtvxTopNProcessor *TopNProcessor() const { return FTopNProcessor.get(); }

    // Source-tree nodes are ordered by their value index.
    static int STNodeCompare(qint32 AIndex1, qint32 AIndex2) { return AIndex1 < AIndex2 ? -1 : AIndex1 > AIndex2; }

private:
    void ApplyKind(TtvxChangesInSlice AKinds);

    TtvxSliceField *FSliceField; // not owned
    TtvxSortDirection FSortDirection = tvsd_Asc;
    TtvxTotalPosition FTotalPosition = tvtp_Before; // where this field's subtotals stand
    bool FUseTotalPositionFromMeasure = false;
    bool FGroupMemberField = false;
    TtvxSetAgrFunc FAdditionalTotalFunctions; // extra subtotals with other aggregates
    qint16 FCountAdditionalTotalFunctions = 0;
    std::unique_ptr<TtvxTopNProcessor> FTopNProcessor;
    QString FAdditionalTotalScriptFunction;
};

// The fields of one region, in order; owns them.
class TtvxCommonFieldsOfRegion : public TObject {
public:
    explicit TtvxCommonFieldsOfRegion(TtvxSliceContainer *AContainer) : FContainer(AContainer) {}
    ~TtvxCommonFieldsOfRegion() override;

    TtvxSliceContainer *Container() const { return FContainer; }
    qint16 Count() const { return qint16(FFields.Count()); }
    // Raises EListError outside 0 .. Count-1.
    TtvxCommonFieldOfRegion *GetItem(int Index) const { return FFields.Items(Index); }
    TtvxCommonFieldOfRegion *Items(int Index) const { return GetItem(Index); }
    qint16 GetIndexOf(const TtvxCommonFieldOfRegion *AField) const;
    qint16 IndexOf(const TtvxCommonFieldOfRegion *AField) const { return GetIndexOf(AField); }
    qint16 GetIndexByName(const QString &AFieldName) const;
    // The first axis field standing on ASliceField, -1 when none.
    qint16 IndexOfSliceField(const TtvxSliceField *ASliceField) const;

    int Append(TtvxCommonFieldOfRegion *AField);
    // Raises EListError outside 0 .. Count.
    void InsertAt(int Index, TtvxCommonFieldOfRegion *AField);
    void DeleteAt(int Index);
    // Takes a field out without freeing it; the caller owns it.
    TtvxCommonFieldOfRegion *Extract(int Index);
    void Move(int CurIndex, int NewIndex);
    void Clear() { FFields.Clear(); }

private:
    TOwnedList<TtvxCommonFieldOfRegion> FFields;
    TtvxSliceContainer *FContainer; // not owned
};

class TtvxAxisFields : public TtvxCommonFieldsOfRegion {
public:
    using TtvxCommonFieldsOfRegion::TtvxCommonFieldsOfRegion;
    TtvxAxisField *GetItem(int Index) const
    {
        return static_cast<TtvxAxisField *>(TtvxCommonFieldsOfRegion::GetItem(Index));
    }
    TtvxAxisField *Items(int Index) const { return GetItem(Index); }
};
