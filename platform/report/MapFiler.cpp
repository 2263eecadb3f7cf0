/*
 * Copies named text and binary values between a persistent object's getters and setters and two
 * caller-owned maps keyed by the lower-cased name. Reading calls a setter only for names the map
 * holds, and writing stores each getter's value.
 */
#include "platform/report/MapFiler.h"

void TrpxMapFiler::Text(const QString &AName, const std::function<QString()> &AGet,
                        const std::function<void(const QString &)> &ASet)
{
    const QString key = AName.toLower();
    if (FReading) {
        const auto it = FTexts.constFind(key);
        if (it != FTexts.constEnd())
            ASet(*it);
        return;
    }
    // A name written again replaces its value but keeps its first place and spelling in the order
    // list.
    if (!FTexts.contains(key))
        FOrder << AName;
    FTexts.insert(key, AGet());
}

void TrpxMapFiler::Binary(const QString &AName, const std::function<QByteArray()> &AGet,
                          const std::function<void(const QByteArray &)> &ASet)
{
    const QString key = AName.toLower();
    if (FReading) {
        const auto it = FBinaries.constFind(key);
        if (it != FBinaries.constEnd())
            ASet(*it);
        return;
    }
    if (!FBinaries.contains(key))
        FBinaryOrder << AName;
    FBinaries.insert(key, AGet());
}
