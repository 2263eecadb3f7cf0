#pragma once

#include "platform/firebird/FbQuery.h"

// How many rows of QVX_DERECHOS_USUARIOS give the user the object of the key:
// above 0, the user holds that right. The query is left open.
qint32 CountUserRights(TFbQuery &query, qint32 userId, const QString &key);
