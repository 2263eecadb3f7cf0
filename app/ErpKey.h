#pragma once

#include <QString>

// Names one ERP: its system database as the program reaches it, the server
// part and the data folder, the folder's closing separators left out. Two
// logins, or a login and the main connection, belong to the same ERP when
// their keys are equal; the key is never empty. The server is compared as
// written: another name for the same server counts as another ERP, which
// refuses a right rather than lending one.
QString ErpKey(const QString &prefixAndFolder);
