#pragma once

#include <QString>

// The fixed query of an analysis module by its key ("110"), exactly as the
// module sends it. The texts are kept in one data file compiled into the
// program; an unknown key raises.
QString ModuleQuery(const QString &key);

// Every key the data file holds, in its order.
QStringList ModuleQueryKeys();

// A marketing module's query as the program sends it: the task columns it
// names without their relation (FECHA_CONCLUIDA, HORA_CONCLUIDA,
// FECHA_HORA_CREACION) are qualified by the tasks' alias "T.", since the
// joined tables of the marketing database may hold columns of the same name,
// which makes the unqualified ones ambiguous. Field names stay the same.
QString QualifyTaskColumns(const QString &sql);
