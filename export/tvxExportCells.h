#pragma once
// What the exporters of a slice share: the captions of an axis's visible levels
// and how a data cell is to be written.

#include "slice/tvxMeasureCell.h"

#include "engine/tvxTypes.h"
#include "platform/rtl/DateTime.h"

#include <QString>

#include <vector>

class TtvxAxisContainer;
class TtvxCommonField;
class TtvxFormat;
class TtvxSlice;
class TtvxSourceHolder;

// The caption of one visible level of an axis, in level order.
struct TtvxLevelCaption {
    QString Text;
    bool IsMeasure = false; // the measures level: drawn in the measure style
};
std::vector<TtvxLevelCaption> VisibleLevelCaptions(const TtvxSlice &ASlice, const TtvxAxisContainer *AAxis);

// The captions of an axis's header columns (row axis) or rows (column axis), as
// many as it shows: one per visible level, or in the tree layout, whose members
// share one column, the captions of their fields joined from the outermost in,
// then the measures' caption when the axis holds the measures.
std::vector<TtvxLevelCaption> HeaderCaptions(const TtvxSlice &ASlice, const TtvxAxisContainer *AAxis);

// The last real level to walk with TraverseAxis over the whole axis.
qint16 LastHeaderLevel(const TtvxAxisContainer *AAxis);

enum class TtvxCellKind { Percent, Rank, Number, Date, Boolean, Text, Blank };

// How a data cell is exported: a percentage as its display text, a rank as a
// whole number, a numeric value as a number with its measure's format, a date
// (the least or last date of a date field) as a date with its time, a cell
// without a value as an empty cell, anything else as text.
struct TtvxExportCell {
    TtvxCellKind Kind = TtvxCellKind::Text;
    // The measure's display format for a number, and for a date when it is a date format; not owned.
    const TtvxFormat *Format = nullptr;
    // The data type of a date's field: a time field's value is a time of day, which a
    // sheet shows as such without a date; a date field's has no time.
    TtvxDataType DateType = tvdt_DateTime;
};
TtvxExportCell ClassifyCell(const TtvxSlice &ASlice, const TtvxMeasureCell &ACell);

// Numbers of a sheet or a table: integers, floats, currency and BCD (not dates, not Booleans).
bool IsNumberValue(const Variant &AValue);
bool IsDateValue(const Variant &AValue);

// One value of a raw-records export, typed, with the text the records grid shows for it.
struct TtvxRawCell {
    TtvxCellKind Kind = TtvxCellKind::Blank; // Number, Date, Boolean, Text or Blank
    double Number = 0;                       // a number, a date as days since 1899-12-30, or 1 for True
    QString Text;                            // the grid's text; empty for a blank
    Variant Value;                           // a number with every digit of an integer; set for every number
};
// The whole of a date value in the program's own formats, where no date number can
// hold it: a date field's value as its short date, a time field's as its long time,
// any other as the short date and the long time, midnight included.
QString WholeDateText(TDateTime AValue, TtvxDataType AType);

// A null is blank; a date or time keeps its time; a date or time part (week,
// day of week...) is what the grid shows: its number as a number, a name as text.
TtvxRawCell RawRecordCell(const TtvxSourceHolder &ARecords, int ARecord, const TtvxCommonField *AField);

// A date or time part of a record as its own number: the code 115 (week 15 of the
// year) as 15, 200 (the first week of the next year) as 1, a week of the previous
// year by its number there, a month or a day of the week by its number. False for a
// part of a null date or time, which has no number.
bool RawPartNumber(const TtvxSourceHolder &ARecords, int ARecord, const TtvxCommonField *AField, int &ANumber);

// The text with the characters XML 1.0 cannot hold left out (C0 controls but tab,
// line feed and carriage return, lone surrogates, U+FFFE and U+FFFF); the HTML
// page leaves them out too.
QString XMLCleanText(const QString &AText);
