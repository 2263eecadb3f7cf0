#pragma once

#include <QStringList>

#include <vector>

// One statement sent to the own-tables database, as its lines.
using TOwnTableStatement = QStringList;

// The statements that create the version table QVX_VERSION.
const std::vector<TOwnTableStatement> &OwnTablesVersionTable();
// The statements of each numbered upgrade step, from step 1; the database's
// version after the last step is their count.
const std::vector<std::vector<TOwnTableStatement>> &OwnTablesSteps();
