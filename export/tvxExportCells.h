#pragma once
// What the exporters of a slice share: the captions of an axis's visible levels
// and how a data cell is to be written.

#include "slice/tvxMeasureCell.h"

#include <QString>

#include <vector>

class TtvxAxisContainer;
class TtvxFormat;
class TtvxSlice;

// The caption of one visible level of an axis, in level order.
struct TtvxLevelCaption {
    QString Text;
    bool IsMeasure = false; // the measures level: drawn in the measure style
};
std::vector<TtvxLevelCaption> VisibleLevelCaptions(const TtvxSlice &ASlice, const TtvxAxisContainer *AAxis);

// The last real level to walk with TraverseAxis over the whole axis.
qint16 LastHeaderLevel(const TtvxAxisContainer *AAxis);

enum class TtvxCellKind { Percent, Rank, Number, Text };

// How a data cell is exported: a percentage as its display text, a rank as a
// whole number, a numeric value as a number with its measure's format, anything else as text.
struct TtvxExportCell {
    TtvxCellKind Kind = TtvxCellKind::Text;
    const TtvxFormat *Format = nullptr; // the measure's display format for a number; not owned
};
TtvxExportCell ClassifyCell(const TtvxSlice &ASlice, const TtvxMeasureCell &ACell);

// Numbers of a sheet or a table: integers, floats, currency and BCD (not dates, not Booleans).
bool IsNumberValue(const Variant &AValue);

// The text with the characters XML 1.0 cannot hold left out (C0 controls but tab,
// line feed and carriage return, lone surrogates, U+FFFE and U+FFFF); the HTML
// page leaves them out too.
QString XMLCleanText(const QString &AText);
