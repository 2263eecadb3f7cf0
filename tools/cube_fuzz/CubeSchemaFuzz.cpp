// libFuzzer target: cube files whose field schema says anything, their bodies
// whole. The custom mutator takes a cube file apart, changes what its schema
// says of its fields (Saved, DataType, CalcType, AttributeType, DateType,
// TimeType, the order and caption sources, the name: another field's, in
// any case, or none), moves a field into another's list or changes the bytes
// after the schema, and puts the file together again with valid lengths and
// compression. Every file must load or be
// refused with an exception, never crash; one that loads is read through
// every field, appended to its own cube and read through again.
#include "tools/cube_fuzz/CubeFileSchema.h"
#include "tools/cube_fuzz/CubeReadThrough.h"

#include "engine/tvxCubeField.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "tools/common/FuzzSupport.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

// libFuzzer's own mutation; absent where the seeds run without libFuzzer.
extern "C" __attribute__((weak)) size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize);

namespace {

// The schema's "Field" elements, at every level.
void CollectFields(TtvxXMLItem *item, std::vector<TtvxXMLItem *> &fields)
{
    for (int i = 0; i < item->Count(); ++i) {
        TtvxXMLItem *child = item->Items(i);
        if (child->Name().compare(QLatin1String("Field"), Qt::CaseInsensitive) == 0)
            fields.push_back(child);
        CollectFields(child, fields);
    }
}

bool Inside(const TtvxXMLItem *item, const TtvxXMLItem *ancestor)
{
    for (; item; item = item->Parent())
        if (item == ancestor)
            return true;
    return false;
}

class TSchemaMutator {
public:
    TSchemaMutator(TtvxXMLDocument &doc, unsigned seed) : doc_(doc), rng_(seed)
    {
        CollectFields(doc.Root(), fields_);
        choices_ = {
            {QStringLiteral("Saved"), {QStringLiteral("-1"), QStringLiteral("0")}},
            {QStringLiteral("DataType"),
             Names(tvdt_TimeStamp + 1, [](int i) { return tvxDataTypeIdent(TtvxDataType(i)); })},
            {QStringLiteral("CalcType"), Names(4, [](int i) { return tvxCFieldTypeIdent(TtvxCFieldType(i)); })},
            {QStringLiteral("AttributeType"),
             Names(4, [](int i) { return tvxAttributeTypeIdent(TtvxAttributeType(i)); })},
            {QStringLiteral("DateType"), Names(8, [](int i) { return tvxDateTypeIdent(TtvxDateType(i)); })},
            {QStringLiteral("TimeType"), Names(5, [](int i) { return tvxTimeTypeIdent(TtvxTimeType(i)); })},
            {QStringLiteral("OrderSourceAttribute"), FieldNames()},
            {QStringLiteral("CaptionSourceAttribute"), FieldNames()},
            {QStringLiteral("CubeFieldName"), FieldNames()},
        };
    }

    // Changes one field of the schema, when it has any: an attribute of it, or its place.
    void MutateOnce()
    {
        if (fields_.empty())
            return;
        TtvxXMLItem *field = Pick(fields_);
        const int k = Below(int(choices_.size()) + 1);
        if (k < int(choices_.size()))
            SetOrDelete(field, choices_[size_t(k)].first, choices_[size_t(k)].second);
        else
            Move(field);
    }

private:
    int Below(int n) { return int(rng_() % unsigned(n)); }

    template <typename T>
    T Pick(const std::vector<T> &items)
    {
        return items[size_t(Below(int(items.size())))];
    }

    template <typename F>
    static std::vector<QString> Names(int count, F name)
    {
        std::vector<QString> names;
        for (int i = 0; i < count; ++i)
            names.push_back(name(i));
        return names;
    }

    // The names of the schema's fields, each also in lower case, and no name.
    std::vector<QString> FieldNames() const
    {
        std::vector<QString> names{QString()};
        for (const TtvxXMLItem *f : fields_) {
            const QString name = f->GetProp(QStringLiteral("CubeFieldName"));
            names.push_back(name);
            names.push_back(name.toLower());
        }
        return names;
    }

    // A value of the list, or no attribute at all, now and then a name that means nothing.
    void SetOrDelete(TtvxXMLItem *field, const QString &attribute, const std::vector<QString> &values)
    {
        const int k = Below(int(values.size()) + 2);
        if (k == int(values.size()))
            field->DeleteProp(attribute);
        else
            field->SetProp(attribute, k < int(values.size()) ? values[size_t(k)] : QStringLiteral("x_Nada"));
    }

    // Into the base list or the list below another field that is not inside it.
    void Move(TtvxXMLItem *field)
    {
        TtvxXMLItem *base = doc_.Root()->Count() > 0 ? doc_.Root()->Items(0) : nullptr;
        TtvxXMLItem *master = Pick(fields_);
        if (master == field || Inside(master, field) || !base)
            return;
        TtvxXMLItem *list = Below(4) == 0 ? base : master->FindItem(QStringLiteral("Fields"));
        list->InsertItem(Below(list->Count() + (field->Parent() == list ? 0 : 1)), field);
    }

    TtvxXMLDocument &doc_;
    std::mt19937 rng_;
    std::vector<TtvxXMLItem *> fields_;
    std::vector<std::pair<QString, std::vector<QString>>> choices_; // an attribute and the values it may take
};

// The file with its schema changed, or the bytes after it by libFuzzer's
// mutation; nothing when the file cannot be taken apart.
std::optional<QByteArray> MutatedFile(const QByteArray &file, unsigned seed)
{
    std::optional<TCubeFileParts> parts = SplitCubeFile(file);
    if (!parts)
        return std::nullopt;
    std::mt19937 rng(seed);
    if (LLVMFuzzerMutate && rng() % 5 == 0 && !parts->Rest.isEmpty()) {
        QByteArray rest = parts->Rest;
        const size_t room = size_t(rest.size()) + 64;
        rest.resize(qsizetype(room));
        rest.resize(
            qsizetype(LLVMFuzzerMutate(reinterpret_cast<uint8_t *>(rest.data()), size_t(parts->Rest.size()), room)));
        parts->Rest = rest;
        return JoinCubeFile(*parts);
    }
    try {
        std::unique_ptr<TtvxXMLDocument> doc = SchemaDocument(parts->Schema);
        TSchemaMutator mutator(*doc, unsigned(rng()));
        for (unsigned n = 1 + rng() % 3; n > 0; --n)
            mutator.MutateOnce();
        parts->Schema = SchemaBytes(*doc);
    } catch (const Exception &) {
        return std::nullopt; // a schema that is no XML: left to libFuzzer's mutation
    }
    return JoinCubeFile(*parts);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzStartApplication();
    SetFixedNow(EncodeDate(2024, 3, 5) + EncodeTime(10, 20, 30, 0)); // the schema's timestamps
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t maxSize, unsigned int seed)
{
    const std::optional<QByteArray> mutated =
        MutatedFile(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), seed);
    if (mutated && size_t(mutated->size()) <= maxSize) {
        std::memcpy(data, mutated->constData(), size_t(mutated->size()));
        return size_t(mutated->size());
    }
    return LLVMFuzzerMutate ? LLVMFuzzerMutate(data, size, maxSize) : size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TtvxCube cube;
    if (!FuzzLoadCube(cube, bytes))
        return 0;
    FuzzReadThrough(cube);
    TBytesStream again(bytes);
    try {
        cube.AppendFromStream(&again);
    } catch (const Exception &) {
        if (!cube.Active())
            std::abort(); // a refused append keeps the cube open
        return 0;
    }
    if (cube.Active())
        FuzzReadThrough(cube);
    return 0;
}
