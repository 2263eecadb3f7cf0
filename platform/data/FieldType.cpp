/*
 * Maps field types to their enum names and back through one table indexed by ordinal.
 */
#include "platform/data/FieldType.h"

namespace {

// The entries must follow the enum's ordinals one for one: FieldTypeName indexes this table by
// ordinal, and FieldTypeByName returns the index of the match as the type.
const char *const fieldTypeNames[FieldTypeCount] = {
    "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
    "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes",
    "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle",
    "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString", "ftLargeint", "ftADT",
    "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant",
    "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd", "ftFixedWideChar",
    "ftWideMemo", "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint", "ftByte",
    "ftExtended", "ftConnection", "ftParams", "ftStream", "ftTimeStampOffset", "ftObject",
    "ftSingle"};

} // namespace

QString FieldTypeName(TFieldType type)
{
    const int i = int(type);
    // An int can be cast to TFieldType outside the enum's range, so the ordinal is checked before
    // the table is indexed.
    if (i < 0 || i >= FieldTypeCount)
        return QStringLiteral("ftUnknown");
    return QString::fromLatin1(fieldTypeNames[i]);
}

TFieldType FieldTypeByName(const QString &name)
{
    // A linear, case-insensitive search, so "FTSTRING" gives ftString.
    for (int i = 0; i < FieldTypeCount; ++i)
        if (name.compare(QLatin1String(fieldTypeNames[i]), Qt::CaseInsensitive) == 0)
            return TFieldType(i);
    return ftUnknown;
}
