#pragma once

#include <QStringList>

// The field names of a result's columns, in column order. A database may give
// two columns the same name (two tables' NOMBRE, two SUMs) or none at all (an
// expression without an alias); a dataset that kept those names would let a
// lookup by name reach only the first of them. So each column keeps the name
// the database gives it when no earlier column has it (compared without
// regard to case, as fields are found); a later one of the same name takes
// the first free suffix "_1", "_2"...; a column without a name is named after
// its position ("COLUMN3" for the third). The same names in give the same
// names out, so every open of a select names its fields alike.
QStringList UniqueFieldNames(const QStringList &names);
