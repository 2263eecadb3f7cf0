/*
 * Keeps the process-wide list of named formatting functions. AddFormat registers a name or
 * refreshes the entry that already has it, FindFormat finds a name by a linear scan, and GetFormat
 * hands out an entry by index after a bounds check. Each entry formats a value with its own
 * function.
 */
#include "engine/tvxCustomFormat.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/ProcessObjects.h"

TtvxCustomFormat::TtvxCustomFormat(const QString &AName, const QString &ACaption, const QString &ADecSeparator,
                                   TtvxFormatData AFormatData)
    : FName(AName), FCaption(ACaption), FFormatData(AFormatData), FDecSeparator(ADecSeparator)
{
}

QString TtvxCustomFormat::FormatData(const Variant &AValue, const QString &ADecSeparator) const
{
    // An entry with a null function still formats: the value goes through VarToStr, and the
    // separator is not used.
    return FFormatData ? FFormatData(AValue, ADecSeparator) : VarToStr(AValue);
}

int TtvxCustomFormats::AddFormat(const QString &AName, const QString &ACaption, const QString &ADecSeparator,
                                 TtvxFormatData AFormatData)
{
    const int index = FindFormat(AName);
    if (index >= 0) {
        TtvxCustomFormat *format = FList[size_t(index)].get();
        format->FFormatData = AFormatData;
        format->FCaption = ACaption;
        format->FDecSeparator = ADecSeparator;
        return index;
    }
    // A new name goes at the end, so the indices already handed out stay valid; the answer is the
    // new entry's position.
    FList.push_back(std::make_unique<TtvxCustomFormat>(AName, ACaption, ADecSeparator, AFormatData));
    return int(FList.size()) - 1;
}

int TtvxCustomFormats::FindFormat(const QString &AName) const
{
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i]->FName == AName)
            return int(i);
    return -1;
}

TtvxCustomFormat *TtvxCustomFormats::GetFormat(int AIndex) const
{
    // An index outside 0..Count()-1 raises EListError instead of answering null.
    if (AIndex < 0 || AIndex >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    return FList[size_t(AIndex)].get();
}

TtvxCustomFormats *GetCustomFormats()
{
    return &TProcessObjects::Get<TtvxCustomFormats>();
}
