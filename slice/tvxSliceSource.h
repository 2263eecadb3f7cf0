#pragma once

#include <QtGlobal>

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
};
