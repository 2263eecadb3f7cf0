#include "engine/tvxFieldSchema.h"

#include "engine/tvxError.h"
#include "engine/tvxSplitPaths.h"
#include "engine/tvxXml.h"

#include <QStringList>

#include <algorithm>
#include <numeric>
#include <vector>

// --- reading one element ---

namespace {

[[noreturn]] void rejectName(const QString &AAttribute, const QString &AName)
{
    throw EtvError(0,
                   QStringLiteral("El esquema de campos da a %1 el valor desconocido \"%2\"").arg(AAttribute, AName));
}

template <typename T>
T namedValue(const TtvxXMLItem *AItem, const QString &AAttribute, bool (*AFromIdent)(const QString &, T &))
{
    const QString name = AItem->GetProp(AAttribute);
    T value;
    if (!AFromIdent(name, value))
        rejectName(AAttribute, name);
    return value;
}

} // namespace

TtvxSchemaField tvxReadSchemaField(const TtvxXMLItem *AItem, bool AInBaseList)
{
    TtvxSchemaField s;
    TtvxFieldProperties &p = s.Properties.FieldProperties;
    p.CubeFieldName = AItem->GetProp(QStringLiteral("CubeFieldName"));
    p.CubeFieldDisplayLabel = AItem->GetProp(QStringLiteral("CubeFieldDisplayLabel"));
    p.NullStr = AItem->GetProp(QStringLiteral("NullStr"));
    p.CaseSensitive = AItem->PropExists(QStringLiteral("CaseSensitive"))
                          ? AItem->GetBoolProp(QStringLiteral("CaseSensitive"))
                          : AItem->GetBoolProp(QStringLiteral("SaseSensitive"));
    p.DataType = namedValue(AItem, QStringLiteral("DataType"), tvxDataTypeFromIdent);
    p.Saved = AItem->PropExists(QStringLiteral("Saved")) ? AItem->GetBoolProp(QStringLiteral("Saved")) : true;
    p.CalculateAfterAll = AItem->GetBoolProp(QStringLiteral("CalculateAfterAll"));
    s.Kind = AInBaseList ? sfk_Stored : sfk_Attribute;
    // Of several kinds the first of CalcType, DateType, TimeType and
    // AttributeType decides; the check refuses such an element.
    auto declares = [&](const QString &AAttribute, TtvxSchemaFieldKind AKind) {
        if (!AItem->PropExists(AAttribute))
            return false;
        ++s.KindCount;
        s.Kind = AKind;
        return true;
    };
    if (declares(QStringLiteral("AttributeType"), sfk_Attribute))
        s.AttributeType = namedValue(AItem, QStringLiteral("AttributeType"), tvxAttributeTypeFromIdent);
    if (declares(QStringLiteral("TimeType"), sfk_TimePart))
        s.TimeType = namedValue(AItem, QStringLiteral("TimeType"), tvxTimeTypeFromIdent);
    if (declares(QStringLiteral("DateType"), sfk_DatePart))
        s.DateType = namedValue(AItem, QStringLiteral("DateType"), tvxDateTypeFromIdent);
    if (declares(QStringLiteral("CalcType"), sfk_Calculated)) {
        s.Properties.CFieldType = namedValue(AItem, QStringLiteral("CalcType"), tvxCFieldTypeFromIdent);
        s.Properties.CalcString = AItem->GetProp(QStringLiteral("SystemText"));
    }
    return s;
}

// --- the check ---

namespace {

[[noreturn]] void refuseField(const TtvxSchemaField &AField, const QString &AFault)
{
    throw EtvError(0, QStringLiteral("El campo \"%1\" del esquema de campos %2")
                          .arg(AField.Properties.FieldProperties.CubeFieldName, AFault));
}

const QString &nameOf(const TtvxSchemaField &AField)
{
    return AField.Properties.FieldProperties.CubeFieldName;
}

TtvxDataType typeOf(const TtvxSchemaField &AField)
{
    return AField.Properties.FieldProperties.DataType;
}

bool isPart(const TtvxSchemaField &AField)
{
    return AField.Kind == sfk_DatePart || AField.Kind == sfk_TimePart;
}

// The kinds this program writes, by where the field stands: base fields are
// stored (or calculated, in files of others), the fields below one are its
// parts and attributes.
void checkPlace(const TtvxSchemaField &AField, const TtvxSchemaField *AMaster)
{
    if (!AMaster && isPart(AField))
        refuseField(AField, QStringLiteral("es una parte de fecha u hora y está entre los campos base, sin campo "
                                           "del que tomarla"));
    if (!AMaster && AField.Kind == sfk_Attribute)
        refuseField(AField, QStringLiteral("es un atributo y está entre los campos base, sin campo al que pertenecer"));
    if (AMaster && AField.Kind == sfk_Calculated)
        refuseField(AField, QStringLiteral("es un campo calculado y está bajo \"%1\": solo un campo base se calcula")
                                .arg(nameOf(*AMaster)));
    if (AField.KindCount > 1)
        refuseField(AField, QStringLiteral("se declara de varias clases a la vez (CalcType, DateType, TimeType, "
                                           "AttributeType)"));
}

// Saved in the file: saved, below masters that are saved too.
void checkSaved(const TtvxSchemaField &AField, const TtvxSchemaField *AMaster, bool AMasterSaved)
{
    const bool saved = AField.Properties.FieldProperties.Saved;
    if (AMaster && saved && !AMasterSaved)
        refuseField(AField, QStringLiteral("se guarda bajo \"%1\", que no se guarda").arg(nameOf(*AMaster)));
    if (AField.Kind == sfk_Attribute && AField.AttributeType == tvxsft_Reference && !saved)
        refuseField(AField, QStringLiteral("es un atributo de referencia que no se guarda: sus valores solo "
                                           "pueden venir del archivo"));
}

// The field's values and its data type: a dictionary where the field has
// one, the part values of a part, the date or the time of a date or time
// attribute.
void checkType(const TtvxSchemaField &AField)
{
    const TtvxDataType type = typeOf(AField);
    if (!isPart(AField) && type == tvdt_Error)
        refuseField(AField, QStringLiteral("es del tipo %1, que no guarda valores").arg(tvxDataTypeIdent(type)));
    const struct {
        bool Applies;
        const char *What;
        TtvxDataType Type;
    } fixed[] = {
        {isPart(AField), "una parte", tvdt_Word},
        {AField.Kind == sfk_Attribute && AField.AttributeType == tvxsft_Date, "un atributo de fecha", tvdt_Date},
        {AField.Kind == sfk_Attribute && AField.AttributeType == tvxsft_Time, "un atributo de hora", tvdt_Time},
    };
    for (const auto &f : fixed)
        if (f.Applies && type != f.Type)
            refuseField(AField, QStringLiteral("es %1 del tipo %2, y no del tipo %3")
                                    .arg(QString::fromUtf8(f.What), tvxDataTypeIdent(type), tvxDataTypeIdent(f.Type)));
}

// A part is taken from a master whose values have it, once, and has no
// fields below it. AParts: the parts of the master met so far, one bit each.
void checkPart(const TtvxXMLItem *AItem, const TtvxSchemaField &APart, const TtvxSchemaField &AMaster, quint32 &AParts)
{
    const bool date = APart.Kind == sfk_DatePart;
    const TtvxDataType masterType = typeOf(AMaster);
    if (date ? !TtvxSplitManager::CanSplitByDate(masterType) : !TtvxSplitManager::CanSplitByTime(masterType))
        refuseField(APart,
                    QStringLiteral("es una parte de %1 de \"%2\", cuyo tipo %3 no tiene %4")
                        .arg(date ? QStringLiteral("fecha") : QStringLiteral("hora"), nameOf(AMaster),
                             tvxDataTypeIdent(masterType), date ? QStringLiteral("fechas") : QStringLiteral("horas")));
    const int bit = date ? int(APart.DateType) : 16 + int(APart.TimeType);
    if (AParts & (quint32(1) << bit))
        refuseField(APart, QStringLiteral("repite la parte %1 de \"%2\"")
                               .arg(date ? tvxDateTypeIdent(APart.DateType) : tvxTimeTypeIdent(APart.TimeType),
                                    nameOf(AMaster)));
    AParts |= quint32(1) << bit;
    if (AItem->Count() > 0)
        refuseField(APart, QStringLiteral("es una parte y tiene campos debajo, que ninguna parte tiene"));
}

void checkList(const TtvxXMLItem *AList, const TtvxSchemaField *AMaster, bool AMasterSaved)
{
    quint32 parts = 0;
    for (int i = 0; i < AList->Count(); ++i) {
        const TtvxXMLItem *item = AList->Items(i);
        const TtvxSchemaField field = tvxReadSchemaField(item, !AMaster);
        checkPlace(field, AMaster);
        checkSaved(field, AMaster, AMasterSaved);
        checkType(field);
        if (isPart(field))
            checkPart(item, field, *AMaster, parts);
        else if (item->Count() > 0)
            checkList(item->Items(0), &field, AMasterSaved && field.Properties.FieldProperties.Saved);
    }
}

// The schema's field names at every level, in the order of the file; a
// field without a name is refused, said by its place.
void collectNames(const TtvxXMLItem *AList, const QString &AMaster, QStringList &ANames)
{
    for (int i = 0; i < AList->Count(); ++i) {
        const TtvxXMLItem *item = AList->Items(i);
        const QString name = item->GetProp(QStringLiteral("CubeFieldName"));
        if (name.isEmpty())
            throw EtvError(0, QStringLiteral("El campo número %1 %2 del esquema de campos no tiene nombre")
                                  .arg(i + 1)
                                  .arg(AMaster.isEmpty() ? QStringLiteral("de los campos base")
                                                         : QStringLiteral("bajo \"%1\"").arg(AMaster)));
        ANames << name;
        if (item->Count() > 0)
            collectNames(item->Items(0), name, ANames);
    }
}

// Every field, whatever its level, is found by its name: each has one, and
// no two are equal as the data source compares them (the locale's order,
// letter case aside). Sorted, equal names stand side by side; of several, the
// one met first in the file after its namesake is named.
void checkNames(const TtvxXMLItem *AFields)
{
    QStringList names;
    collectNames(AFields, QString(), names);
    std::vector<qsizetype> order(size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return tvxCompareTextLocale(names[a], names[b]) < 0; });
    qsizetype second = -1, first = -1;
    for (size_t k = 1; k < order.size(); ++k)
        if (tvxCompareTextLocale(names[order[k - 1]], names[order[k]]) == 0 && (second < 0 || order[k] < second)) {
            second = order[k];
            first = order[k - 1];
        }
    if (second >= 0)
        throw EtvError(0, QStringLiteral("El campo \"%1\" del esquema de campos tiene el nombre del campo \"%2\": "
                                         "cada campo se busca por su nombre")
                              .arg(names[second], names[first]));
}

} // namespace

void tvxCheckFieldsSchema(const TtvxXMLItem *AFields)
{
    checkList(AFields, nullptr, true);
    checkNames(AFields);
}
