/*
 * Converts a variant to and from its XML text by the field's value class; for floats the field's
 * data type decides whether the text is read as a packed decimal.
 */
#include "engine/tvxValueXml.h"

#include "engine/tvxXml.h"
#include "platform/rtl/Bcd.h"

QString tvxValueToXML(const Variant &AValue, TtvxVarType AType)
{
    switch (AType) {
    case tvvtOrdinal: return QString::number(AValue.AsInt64());
    case tvvtFloat:
        // A packed decimal keeps its digits through BcdToStrDot instead of being rounded to a
        // double.
        return AValue.VarType() == varFMTBcd ? BcdToStrDot(AValue.RawBcd()) : tvxFloatToXML(AValue.AsDouble());
    case tvvtDate: return tvxDateToXML(AValue.AsDateTime());
    default: return VarToStr(AValue);
    }
}

Variant tvxValueFromXML(const QString &AText, TtvxVarType AType, TtvxDataType ADataType)
{
    switch (AType) {
    case tvvtOrdinal: {
        bool complete = false;
        // Trailing junk is ignored: "12x" reads as 12.
        return Variant(qint64(tvxParseInt(AText, complete)));
    }
    case tvvtFloat: {
        TBcd bcd;
        // Text that fails as a decimal falls through to the float readers.
        if (ADataType == tvdt_BCD && TryStrToBcd(AText.trimmed(), bcd))
            return Variant(bcd);
        // A member names a value the cube may hold, infinities and NaN included.
        double d = 0;
        if (!tvxXMLToFloat(AText, d))
            tvxXMLToNonFinite(AText, d);
        return Variant(d);
    }
    case tvvtDate: {
        TDateTime d = 0;
        tvxXMLToDate(AText, d);
        return Variant::FromDateTime(d);
    }
    default: return Variant(AText);
    }
}
