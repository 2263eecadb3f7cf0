#pragma once

#include <QtGlobal>

class TObject;

class TtvxSlice;
class TtvxSliceFields;

// What a slice reads of its cube through its filter manager: the records,
// which of them pass (good records) and the slice fields of the cube's fields.
class TtvxSliceSource {
public:
    virtual ~TtvxSliceSource() = default;

    virtual bool Active() const = 0;
    // Every record of the cube.
    virtual int RecordCount() const = 0;
    // The records that pass the filters, numbered in record order.
    virtual int GoodRecordCount() const = 0;
    // -1 for a record that does not pass.
    virtual int GetGoodIndex(int ARecIndex) const = 0;
    virtual int GetAbsoluteIndex(int AGoodIndex) const = 0;
    // Adds one slice field per cube field, each followed by its derived fields, in cube order.
    virtual void AddSliceFields(TtvxSlice *ASlice, TtvxSliceFields *AFields) = 0;

    // --- derived fields (date and time parts) added to or taken from a field at run time ---
    // The derived field at ASplitIndex of AMasterField; nullptr when there is none.
    virtual TObject *SplitField(TObject *AMasterField, int ASplitIndex) const
    {
        Q_UNUSED(AMasterField);
        Q_UNUSED(ASplitIndex);
        return nullptr;
    }
    // Adds the slice field of one field of the source, with those of its derived fields.
    virtual void AddSliceField(TtvxSliceFields *AFields, TObject *AField) { Q_UNUSED(AFields); Q_UNUSED(AField); }
};
