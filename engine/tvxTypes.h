#pragma once

#include <QString>
#include <QtGlobal>

// Declarations shared across the engine that belong to no single unit.

// Value types of a cube field. The ordinals are stored in cube files.
enum TtvxDataType : int {
    tvdt_Error,
    tvdt_NotImplemented,
    tvdt_Integer,
    tvdt_Byte,
    tvdt_Word,
    tvdt_DateTime,
    tvdt_Date,
    tvdt_Time,
    tvdt_SmallInteger,
    tvdt_LargeInteger,
    tvdt_Double,
    tvdt_BCD,
    tvdt_String,
    tvdt_WideString,
    tvdt_Boolean,
    tvdt_Currency,
    tvdt_TimeStamp,
};

// A counted array of pointers handed between the record store and its users.
struct TtvxRecPointerArray {
    void **PointerArray = nullptr; // not owned by the record
    qint32 Count = 0;
};

// What a cube field is made from, before the field exists.
struct TtvxFieldProperties {
    QString CubeFieldName;
    QString CubeFieldDisplayLabel;
    TtvxDataType DataType = tvdt_NotImplemented;
    bool CaseSensitive = false;
    QString NullStr;
    bool Saved = false;
    bool CalculateAfterAll = false;
};

// How the date parts count weekdays and weeks.
struct TtvxDateTimeConsts {
    bool DayOfWeekISO8601 = false;
    bool WeekNumberISO8601 = false;
};

// Open arrays addressed through a pointer, one element type each.
using PtvxPointerArray = void **;
using PtvxWideCharPointerArray = char16_t **;
using PtvxBooleanArray = bool *;
using PtvxIntegerArray = qint32 *;
using PtvxRecPointerArrayArray = TtvxRecPointerArray *;
using PtvxDoubleArray = double *;
using PtvxByteArray = quint8 *;
using PtvxSmallIntArray = qint16 *;
using PtvxIntegerArrayArray = qint32 **;
