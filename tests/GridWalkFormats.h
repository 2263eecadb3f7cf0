#pragma once
// The texts of the number formats the grid walk's starts give their measures, written by the walk
// itself (tests/GridWalk.h): "%W.Pn" and "%W.Pf" (rounded half away from zero to P decimals, the
// first with its thousands grouped), "%g" (whole numbers whole, others to fifteen digits) and no
// format at all, with the process's separators and the format's own decimal separator. A value
// is first taken to fifteen significant digits, as a number is written everywhere.

#include <QString>

class TtvxTypeFormat;
class Variant;

// VALUE rounded half away from zero to DECIMALS decimals; its thousands grouped when GROUPED.
// DECIMAL: the decimal separator, the process's when null.
QString WalkNumberText(double value, int decimals, bool grouped = true, QChar decimal = QChar());

// The text FORMAT gives VALUE (no value: none); false, with why not, for a format or a value the
// walk does not write itself.
bool WalkFormatText(const TtvxTypeFormat &format, const Variant &value, QString &text, QString &whyNot);
