#pragma once

// The field schema a cube file carries ("CubeFields"): how one "Field"
// element is read, and the check of a whole schema against what this
// program writes, made before any field is built from it.

#include "engine/tvxCubeField.h"

class TtvxXMLItem;

// What a "Field" element says it is.
enum TtvxSchemaFieldKind { sfk_Stored, sfk_Calculated, sfk_DatePart, sfk_TimePart, sfk_Attribute };

struct TtvxSchemaField {
    TtvxCFieldProperties Properties; // names, data type, saved; the calculation of a calculated field
    TtvxSchemaFieldKind Kind = sfk_Stored;
    int KindCount = 0; // how many of CalcType, DateType, TimeType and AttributeType it carries
    TtvxDateType DateType = odt_None;
    TtvxTimeType TimeType = ott_None;
    TtvxAttributeType AttributeType = tvxsft_Reference;
};

// Reads a "Field" element. One that names no kind is a stored field in the
// base list (AInBaseList) and a reference attribute below a field. An
// enumeration name that means nothing raises EtvError.
TtvxSchemaField tvxReadSchemaField(const TtvxXMLItem *AItem, bool AInBaseList);

// Checks the base fields' list of a schema (the "Fields" element below
// "CubeFields") and every list below it against what this program writes:
// calculated fields only among the base fields, parts and attributes only
// below a field that has values, parts of a master that has them, each part
// once, reference attributes always saved, nothing saved below a field that
// is not, no field that needs a dictionary of a type that has none, and
// every field named, no two alike. Raises EtvError with the reason.
void tvxCheckFieldsSchema(const TtvxXMLItem *AFields);
