#pragma once

#include "platform/data/MemDataSet.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <memory>

class QIODevice;

// Bad typed-CSV input; the message names the line.
QUELVA_DECLARE_EXCEPTION(ECsvError, Exception)

// Loads a typed CSV file into a memory dataset. The header row names each
// column as name:type, for example "Region:string,Fecha:datetime,Importe:bcd";
// types: string, widestring, fixedchar, integer, smallint, largeint, word,
// float, currency, bcd, date, time, datetime, timestamp, boolean, memo; a text
// type may give its size as string(40). Cells follow RFC 4180 (quotes, doubled
// quotes, line breaks inside quotes); an empty unquoted cell is NULL (a quoted
// empty cell is an empty text). Dates are "YYYY-MM-DD", times "hh:mm:ss[.zzz]",
// date-times "YYYY-MM-DD hh:mm:ss[.zzz]", Booleans true/false/1/0, decimals
// with ".". The dataset is returned closed.
std::unique_ptr<TMemDataSet> LoadTypedCsv(QIODevice &device, TComponent *owner = nullptr);
std::unique_ptr<TMemDataSet> LoadTypedCsv(const QString &path, TComponent *owner = nullptr);
// Fills an existing dataset that has no fields yet. A large text is read in
// parts at once, on several threads; parts > 0 sets their number (the
// dataset is the same whatever it is).
void LoadTypedCsvInto(TMemDataSet &dataSet, QIODevice &device, int parts = 0);

// The field type of a type name of the header ("bcd" -> ftBCD); ftUnknown when unknown.
TFieldType CsvTypeByName(const QString &name);
