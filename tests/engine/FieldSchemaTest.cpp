// Cube files whose field schema says what this program never writes, their
// compressed bodies whole (a changed schema compressed again): each is
// refused before any block is read, by "Cargar cubo" and "Cargar cubo
// adicional" alike and for the same reason, and the open cube stays as it
// was. What the program writes still loads, and can be read through.
#include "engine/tvxFieldSchema.h"

#include "CubeTestCubes.h"
#include "engine/tvxAttributes.h"
#include "engine/tvxCubeFile.h"
#include "engine/tvxError.h"
#include "engine/tvxSplitPaths.h"
#include "platform/rtl/StreamIO.h"
#include "tools/cube_fuzz/CubeFileSchema.h"
#include "tools/cube_fuzz/CubeReadThrough.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Four sales months: Mes (ordered and captioned by its reference attribute
// Num, one value captioned by hand, with the custom attribute Extra that is
// not saved) and Fecha (its year, month, hour and minute, the month saved,
// and its date attribute).
std::unique_ptr<TestCube> everyKindOfField()
{
    auto t = std::make_unique<TestCube>();
    t->Data->AddField(QStringLiteral("Mes"), ftWideString);
    t->Data->AddField(QStringLiteral("Num"), ftInteger);
    t->Data->AddField(QStringLiteral("Fecha"), ftDateTime);
    const struct {
        const char *mes;
        int num;
        TDateTime fecha; // 0: null
    } rows[] = {{"Enero", 1, EncodeDateTime(2024, 1, 5, 10, 30, 0, 0)},
                {"Febrero", 2, EncodeDateTime(2024, 2, 10, 16, 45, 0, 0)},
                {"Marzo", 3, 0},
                {"Enero", 1, EncodeDateTime(2024, 3, 15, 9, 0, 0, 0)}};
    for (const auto &r : rows)
        t->Data->AppendRecord({Variant(QString::fromLatin1(r.mes)), Variant(r.num),
                               r.fecha == 0 ? Variant::Null() : Variant::FromDateTime(r.fecha)});
    // A column is found as it is named: the rows and an attribute's dataset come first.
    t->Rows->SetDataSet(t->Data.get());
    auto column = [&](TtvxSourceFields *AList, const char *AName) {
        TtvxSourceField *f = AList->Add();
        f->SetSourceFieldType(tvxsft_Reference);
        if (auto *a = dynamic_cast<TtvxReferenceAttributeSFProperties *>(f->SourceFieldProperties()))
            a->SetDataSet(t->Rows.get());
        static_cast<TtvxReferenceDataField *>(f->DataField())->SetDataFieldName(QString::fromLatin1(AName));
        return f;
    };
    TtvxSourceField *mes = column(t->Source->Fields(), "Mes");
    column(mes->SplitProperty()->Attributes(), "Num");
    mes->SourceFieldProperties()->OrderSourceAttribute = QStringLiteral("Num");
    mes->SourceFieldProperties()->CaptionSourceAttribute = QStringLiteral("Num");
    mes->SourceFieldProperties()->SetWithCustomCaption(true);
    TtvxSourceField *extra = mes->SplitProperty()->Attributes()->Add();
    extra->SetSourceFieldType(tvxsft_Custom);
    extra->DataField()->SetCubeFieldName(QStringLiteral("Extra"));
    extra->DataField()->SetCubeFieldType(tvdt_Integer);
    extra->SourceFieldProperties()->SetSaved(false);
    TtvxSourceField *fecha = column(t->Source->Fields(), "Fecha");
    fecha->SplitProperty()->SetDateSplitPaths({odt_Year, odt_Month});
    fecha->SplitProperty()->SetTimeSplitPaths({ott_Hour, ott_Minute});
    t->Open();
    TtvxBaseUniqueValues *meses =
        static_cast<TtvxCommonUVField *>(t->Cube->Fields()->ItemsAtName(QStringLiteral("Mes")))->UniqueValues();
    meses->SetCaption(meses->GetUVIndex(Variant(QStringLiteral("Marzo"))), QStringLiteral("Marzo (cierre)"));
    auto *fechaField = static_cast<TtvxCommonUVField *>(t->Cube->Fields()->ItemsAtName(QStringLiteral("Fecha")));
    fechaField->Fields()->ItemsAtName(QStringLiteral("#Month_Fecha"))->SetSaved(true);
    fechaField->UniqueValues()->SplitManager()->AttributesManager()->SetExistsDateAttribute(true);
    return t;
}

QStringList captionsOf(TtvxCube *ACube, const char *AField)
{
    const TtvxCommonField *f = ACube->Fields()->ItemsAtName(QString::fromLatin1(AField));
    QStringList captions;
    for (int i = 0; i < f->UVCount(); ++i)
        captions << f->GetCaptionValueAtIndex(i);
    return captions;
}

TtvxXMLItem *fieldNamed(TtvxXMLItem *AItem, const QString &AName)
{
    for (int i = 0; i < AItem->Count(); ++i) {
        TtvxXMLItem *child = AItem->Items(i);
        if (child->GetProp(QStringLiteral("CubeFieldName")) == AName)
            return child;
        if (TtvxXMLItem *found = fieldNamed(child, AName))
            return found;
    }
    return nullptr;
}

// The schema's base list, and the list below a field (made when it has none).
TtvxXMLItem *baseList(TtvxXMLDocument &ADoc)
{
    return ADoc.Root()->Items(0);
}

TtvxXMLItem *listBelow(TtvxXMLDocument &ADoc, const char *AField)
{
    return fieldNamed(ADoc.Root(), QString::fromLatin1(AField))->FindItem(QStringLiteral("Fields"));
}

void moveInto(TtvxXMLDocument &ADoc, const char *AField, TtvxXMLItem *AList)
{
    AList->AddItem(fieldNamed(ADoc.Root(), QString::fromLatin1(AField)));
}

void setProp(TtvxXMLDocument &ADoc, const char *AField, const char *AProp, const char *AValue)
{
    fieldNamed(ADoc.Root(), QString::fromLatin1(AField))
        ->SetProp(QString::fromLatin1(AProp), QString::fromLatin1(AValue));
}

// The file with its schema changed; ABlock goes before the records block
// (after the last field block) of a file of ARecords records of two base fields.
QByteArray withSchema(const QByteArray &AFile, const std::function<void(TtvxXMLDocument &)> &AChange,
                      const QByteArray &ABlock = {}, int ARecords = 4)
{
    std::optional<TCubeFileParts> parts = SplitCubeFile(AFile);
    std::unique_ptr<TtvxXMLDocument> doc = SchemaDocument(parts->Schema);
    AChange(*doc);
    parts->Schema = SchemaBytes(*doc);
    // Records, an empty groups block and no saved slices end the body.
    const qsizetype records = parts->Rest.size() - (4 + 4 * 2 * ARecords) - 1 - 4;
    EXPECT_EQ(qFromLittleEndian<qint32>(parts->Rest.constData() + records), ARecords);
    parts->Rest.insert(records, ABlock);
    return JoinCubeFile(*parts);
}

// A dictionary block of one part value, 5, without captions or groups.
QByteArray oneWordBlock()
{
    TMemoryStream s;
    StreamWriteInt32(s, 1);
    StreamWriteByte(s, 0);
    StreamWriteUInt16(s, 5);
    StreamWriteByte(s, 0);
    StreamWriteByte(s, 0);
    return s.Bytes();
}

// The file cut right after its schema: what a refusal before any block sees.
QByteArray schemaAlone(const QByteArray &AFile)
{
    std::optional<TCubeFileParts> parts = SplitCubeFile(AFile);
    parts->Rest.clear();
    return JoinCubeFile(*parts);
}

QString refusal(const std::function<void()> &ACall, const QString &ATold)
{
    try {
        ACall();
    } catch (const EtvError &e) {
        EXPECT_TRUE(e.Message.startsWith(ATold)) << e.Message.toStdString();
        return e.Message.mid(ATold.size());
    }
    return QString();
}

bool putFile(const QString &APath, const QByteArray &ABytes)
{
    QFile f(APath);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(ABytes) == ABytes.size();
}

struct TSchemaCase {
    const char *what;
    std::function<void(TtvxXMLDocument &)> change;
    const char *reason; // a part of the reason given
    QByteArray block;   // the values of a field the change saves
};

} // namespace

TEST(FieldSchema, WhatTheProgramWritesLoadsWholeAndAppends)
{
    FixedClock clock;
    auto t = everyKindOfField();
    for (const TCompressionLevel level : {TCompressionLevel::clNone, TCompressionLevel::clMax}) {
        const QByteArray file = saved(t->Cube.get(), level);
        TtvxCube cube;
        TBytesStream s(file);
        ASSERT_TRUE(cube.LoadFromStream(&s));
        EXPECT_EQ(saved(&cube, level), file);
        // Mes shows Num's values, and the caption given by hand.
        EXPECT_EQ(captionsOf(&cube, "Mes"), captionsOf(t->Cube.get(), "Mes"));
        EXPECT_EQ(captionsOf(&cube, "Mes"), (QStringList{"1", "2", "Marzo (cierre)"}));
        ASSERT_TRUE(appendBytes(&cube, file));
        EXPECT_EQ(cube.SourceHolder()->RecordsCount(), 8);
        FuzzReadThrough(cube);
        // The file taken apart and put together again is the same file.
        EXPECT_EQ(JoinCubeFile(*SplitCubeFile(file)), saved(t->Cube.get(), level));
    }
}

TEST(FieldSchema, SchemasTheProgramNeverWritesAreRefusedByTheLoadAndTheAppendAlike)
{
    FixedClock clock;
    QTemporaryDir dir;
    const QByteArray good = saved(everyKindOfField()->Cube.get(), TCompressionLevel::clMax);
    const TSchemaCase cases[] = {
        {"a part made a calculated field with its values",
         [](TtvxXMLDocument &d) {
             setProp(d, "#Minute_Fecha", "Saved", "-1");
             setProp(d, "#Minute_Fecha", "CalcType", "tvft_Event");
         },
         "es un campo calculado y está bajo \"Fecha\"", oneWordBlock()},
        {"a part made a calculated field without values",
         [](TtvxXMLDocument &d) { setProp(d, "#Minute_Fecha", "CalcType", "tvft_Event"); },
         "es un campo calculado y está bajo \"Fecha\""},
        {"a reference attribute not saved",
         [](TtvxXMLDocument &d) { setProp(d, "Extra", "AttributeType", "tvxsft_Reference"); },
         "\"Extra\" del esquema de campos es un atributo de referencia que no se guarda"},
        {"a reference attribute not saved below another attribute",
         [](TtvxXMLDocument &d) {
             setProp(d, "Extra", "AttributeType", "tvxsft_Reference");
             moveInto(d, "Extra", listBelow(d, "Num"));
         },
         "\"Extra\" del esquema de campos es un atributo de referencia que no se guarda"},
        {"the attribute Mes is ordered by without a dictionary",
         [](TtvxXMLDocument &d) { setProp(d, "Num", "DataType", "tvdt_Error"); },
         "\"Num\" del esquema de campos es del tipo tvdt_Error, que no guarda valores"},
        {"a part among the base fields", [](TtvxXMLDocument &d) { moveInto(d, "#Year_Fecha", baseList(d)); },
         "\"#Year_Fecha\" del esquema de campos es una parte de fecha u hora y está entre los campos base"},
        {"an attribute among the base fields", [](TtvxXMLDocument &d) { moveInto(d, "Extra", baseList(d)); },
         "\"Extra\" del esquema de campos es un atributo y está entre los campos base"},
        {"a part of a field without dates", [](TtvxXMLDocument &d) { moveInto(d, "#Year_Fecha", listBelow(d, "Mes")); },
         "\"#Year_Fecha\" del esquema de campos es una parte de fecha de \"Mes\", cuyo tipo tvdt_WideString no tiene "
         "fechas"},
        {"a part of another type", [](TtvxXMLDocument &d) { setProp(d, "#Hour_Fecha", "DataType", "tvdt_Integer"); },
         "es una parte del tipo tvdt_Integer, y no del tipo tvdt_Word"},
        {"a date attribute of another type",
         [](TtvxXMLDocument &d) { setProp(d, "#Date_Fecha", "DataType", "tvdt_String"); },
         "es un atributo de fecha del tipo tvdt_String, y no del tipo tvdt_Date"},
        {"a field of two kinds",
         [](TtvxXMLDocument &d) { setProp(d, "#Year_Fecha", "AttributeType", "tvxsft_Custom"); },
         "\"#Year_Fecha\" del esquema de campos se declara de varias clases a la vez"},
        {"a field below a part", [](TtvxXMLDocument &d) { moveInto(d, "Extra", listBelow(d, "#Year_Fecha")); },
         "\"#Year_Fecha\" del esquema de campos es una parte y tiene campos debajo"},
        {"a part named as a base field", [](TtvxXMLDocument &d) { setProp(d, "#Year_Fecha", "CubeFieldName", "Mes"); },
         "El campo \"Mes\" del esquema de campos tiene el nombre del campo \"Mes\""},
        {"an attribute named as a later base field in other letters",
         [](TtvxXMLDocument &d) { setProp(d, "Num", "CubeFieldName", "FECHA"); },
         "El campo \"Fecha\" del esquema de campos tiene el nombre del campo \"FECHA\""},
        {"two parts of one name", [](TtvxXMLDocument &d) { setProp(d, "#Hour_Fecha", "CubeFieldName", "#Year_Fecha"); },
         "El campo \"#Year_Fecha\" del esquema de campos tiene el nombre del campo \"#Year_Fecha\""},
        {"a saved part of the name of the attribute saved before it",
         [](TtvxXMLDocument &d) { setProp(d, "#Month_Fecha", "CubeFieldName", "Num"); },
         "El campo \"Num\" del esquema de campos tiene el nombre del campo \"Num\""},
        {"an attribute without a name", [](TtvxXMLDocument &d) { setProp(d, "Extra", "CubeFieldName", ""); },
         "El campo número 2 bajo \"Mes\" del esquema de campos no tiene nombre"},
    };
    const QString path = dir.filePath(QStringLiteral("esquema.mdc"));
    const QString loadTold = QStringLiteral("No se cargó el cubo de \"%1\": ").arg(path);
    const QString appendTold = QStringLiteral("No se anexaron los registros de \"%1\": ").arg(path);
    for (const TSchemaCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray file = withSchema(good, c.change, c.block);
        TtvxCube open;
        TBytesStream goodStream(good);
        ASSERT_TRUE(open.LoadFromStream(&goodStream));
        open.SetCaption(QStringLiteral("Ventas"));
        const QByteArray before = saved(&open, TCompressionLevel::clNone);
        ASSERT_TRUE(putFile(path, file));
        const QString loaded = refusal([&] { open.LoadFromFile(path); }, loadTold);
        EXPECT_TRUE(loaded.contains(QString::fromUtf8(c.reason))) << loaded.toStdString();
        EXPECT_EQ(refusal([&] { open.AppendFromFile(path); }, appendTold), loaded);
        EXPECT_TRUE(open.Active());
        EXPECT_TRUE(saved(&open, TCompressionLevel::clNone) == before) << "the refusal changed the open cube";
        // Refused before any block is read: the blocks cut away, the reason is the same.
        ASSERT_TRUE(putFile(path, schemaAlone(file)));
        TtvxCube closed;
        EXPECT_EQ(refusal([&] { closed.LoadFromFile(path); }, loadTold), loaded);
        EXPECT_FALSE(closed.Active());
    }
}
