#pragma once
// What a report object offers that holds rows of data: a master-data band naming it
// prints once per row, and memos read its fields as "[Name.FIELD]" (or
// "[Name."FIELD"]") of the current row.

#include "platform/rtl/Variant.h"

#include <QString>

class TrpxDataSource {
public:
    virtual ~TrpxDataSource() = default;
    // Goes to the first row, reading the data when it has not been read yet.
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    // The current row's value of the field; false when there is no such field or no row.
    virtual bool FieldValue(const QString &AField, Variant &AValue) = 0;
};
