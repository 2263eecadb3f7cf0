#pragma once

#include <QString>

class QTextStream;
class TtvxSlice;
class Variant;

// --print cells: with every level expanded and every total shown, one line per
// visible data cell: rowpath TAB colpath TAB measure caption TAB value. A path is
// the member captions from the top level down joined by " | " (empty for a grand
// total); with the measures on the page every cell gives one line per measure.
void PrintSliceCells(TtvxSlice &slice, QTextStream &out);
// --print plain: the slice's plain text of all its visible cells, headers repeated
// unless repeatHeaders is false (the text the grid copies).
void PrintSlicePlain(TtvxSlice &slice, QTextStream &out, bool repeatHeaders = true);
// A value as --print cells writes it: integers as integers, floats in their
// shortest exact form, texts as they are, NULL for Null and nothing for Empty.
QString CellValueText(const Variant &value);
