#pragma once
// Texts of the analysis dialogs: looked up by key in the engine's text table when a
// dialog is made; a label shows its key's text followed by a colon.

#include "engine/tvxRes.h"

#include <QString>

inline QString tvxText(const char *AKey)
{
    return GetResources()->Get(QLatin1String(AKey));
}

inline QString tvxLabelText(const char *AKey)
{
    return tvxText(AKey) + QLatin1Char(':');
}

// The sixteen aggregate captions of the measure and dimension editors: position p is
// the aggregate of ordinal p + 1 (no entry for "none").
inline QStringList tvxAggregateCaptions()
{
    QStringList list;
    for (int f = 1; f < tvxAgrFuncTableSize; ++f)
        list << GetResources()->Get(QLatin1String(tvxAgrFuncCaptionKeys[f]));
    return list;
}
