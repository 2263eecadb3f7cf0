#include "engine/tvxCubeFile.h"

#include "engine/tvxAttributes.h"
#include "engine/tvxError.h"
#include "engine/tvxGroups.h"
#include "engine/tvxRes.h"
#include "engine/tvxSplitPaths.h"
#include "engine/tvxStreams.h"
#include "engine/tvxUniqueValue.h"
#include "engine/tvxXml.h"
#include "platform/rtl/StreamIO.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace {

class BodyReader {
public:
    BodyReader(TtvxCube *ACube, TtvxCubeFileReader &AReader) : FCube(ACube), R(AReader) {}

    void ReadNewLayout(const TtvxCubeFileHeader &AHeader);

private:
    void ReadFieldBlocks(TtvxFields *AFields);
    void ReadDictionaryBlock(TtvxCommonUVField *AField);
    void ReadPartBlock(TtvxCommonStdPathField *AField);
    void ReadRecords();
    // Fields ordered by an attribute were stored in that order; the reader
    // sorted them by value, so the attribute order is applied again.
    void ReorderByAttributes(TtvxFields *AFields);
    // What the file does not hold is computed from what it holds: unsaved base
    // fields by their loaders (a calculation, else null; never written by this
    // program), unsaved parts and attributes from their master's values.
    void CompleteUnsaved(TtvxMasterFields *AFields);

    TtvxCube *FCube;
    TtvxCubeFileReader &R;
    std::vector<std::vector<quint32>> FIdOfPosition; // per base field: stored position -> entry id
    // Per dictionary read: stored position -> entry. Its attributes and parts
    // list a value for each stored entry of it, in stored order.
    std::map<const TtvxCommonField *, std::vector<PtvxCommonUV>> FStored;
};

void BodyReader::ReadNewLayout(const TtvxCubeFileHeader &AHeader)
{
    const QString caption = R.ReadUtf8String();
    const QString description = R.ReadUtf8String();
    FCube->SetCaption(caption);
    FCube->SetDescription(description);

    {
        TMemoryStream block;
        R.ReadBlock(block, "tamaño del esquema");
        TtvxXMLDocument schema;
        schema.LoadFromStream(block);
        FCube->Fields()->LoadSchemaXML(schema);
    }
    TtvxMasterFields *fields = FCube->Fields();
    R.LimitInflatedBody(tvxCountFields(fields));
    FIdOfPosition.assign(size_t(fields->Count()), {});

    FCube->RaiseSemaphore();
    struct Lower {
        TtvxCube *c;
        ~Lower() { c->LowerSemaphore(); }
    } lower{FCube};
    ReadFieldBlocks(fields);
    ReadRecords();
    if (fields->ExistsNotSaved(false))
        CompleteUnsaved(fields);
    ReorderByAttributes(fields);

    if (AHeader.Minor >= 2) {
        if (R.ReadByte() != 0) {
            TMemoryStream block;
            R.ReadBlock(block, "tamaño de los grupos");
            TtvxXMLDocument groups;
            groups.LoadFromStream(block);
            FCube->LoadGroupsFromXMLItem(groups.Root(), false);
        }
    }
    // The saved slices stay opaque until the cube is open.
    FCube->SlicesManager()->KeepStream(R.ReadSavedSlices(), false, AHeader.Major, AHeader.Minor);
}

void BodyReader::CompleteUnsaved(TtvxMasterFields *AFields)
{
    std::vector<TtvxCommonUVField *> first, later;
    tvxUnsavedBaseFields(AFields, first, later);
    FCube->CalculateFields(first, 0, false);
    for (int b = 0; b < AFields->Count(); ++b)
        if (TtvxBaseUniqueValues *uv = AFields->Field(b)->UniqueValues())
            uv->SplitManager()->CreateUnsavedSplitValues();
    FCube->CalculateFields(later, 0, false);
}

void BodyReader::ReorderByAttributes(TtvxFields *AFields)
{
    for (int i = 0; i < AFields->Count(); ++i) {
        TtvxCommonField *f = AFields->Items(i);
        if (auto *uf = dynamic_cast<TtvxCommonUVField *>(f); uf && uf->UniqueValues() &&
                                                              !uf->UniqueValues()->OrderSourceAttribute().isEmpty())
            if (uf->UniqueValues()->Sort(false))
                uf->UniqueValues()->SetIndex();
        if (f->Fields())
            ReorderByAttributes(f->Fields());
    }
}

void BodyReader::ReadFieldBlocks(TtvxFields *AFields)
{
    for (int i = 0; i < AFields->Count(); ++i) {
        TtvxCommonField *f = AFields->Items(i);
        if (f->Saved()) {
            if (auto *pf = dynamic_cast<TtvxCommonStdPathField *>(f))
                ReadPartBlock(pf);
            else if (auto *uf = dynamic_cast<TtvxCommonUVField *>(f))
                ReadDictionaryBlock(uf);
        }
        if (f->Fields())
            ReadFieldBlocks(f->Fields());
    }
}

void BodyReader::ReadDictionaryBlock(TtvxCommonUVField *AField)
{
    TtvxBaseUniqueValues *uv = AField->UniqueValues();
    if (!uv)
        R.FailNoDictionary(AField);
    TtvxDataTypeProcessor *proc = uv->DataTypeProcessor();
    const qint32 count = R.ReadEntryCount(tvxMinStoredValueBytes(AField->DataType()), AField);
    const bool hasNull = R.ReadByte() != 0;

    // Values arrive in stored order; entries are collected as they come, so a
    // bogus count runs out of data instead of memory.
    std::vector<PtvxCommonUV> &stored = FStored[AField];
    uv->SetLoading(true);
    TtvxValueBuffer buffer;
    for (qint32 i = 0; i < count; ++i) {
        proc->LoadValueFromStream(R.Stream(), buffer);
        const bool isNull = hasNull && i == 0;
        if (!isNull)
            tvxCheckStoredValue(AField, buffer);
        const quint32 id = uv->AddValueId(isNull ? nullptr : &buffer);
        stored.push_back(uv->EntryById(id));
    }
    if (uv->Count() > 0)
        uv->Sort(true);
    uv->SetIndex();
    uv->SetLoading(false);
    uv->ResetManagersAfterLoad();

    auto positionOf = [&](const char *what) { return stored[size_t(R.ReadPosition(count, what))]->Index; };

    if (auto *attr = dynamic_cast<TtvxAttributeField *>(AField)) {
        // One position for each stored master entry, whose place may differ from its stored one.
        const std::vector<PtvxCommonUV> &master = FStored[attr->MasterField()];
        TtvxAttributesManager *am = attr->MasterField()->UniqueValues()->SplitManager()->AttributesManager();
        if (R.RoomLeft() >= 0 && qint64(master.size()) * 4 > R.RoomLeft())
            R.Fail(QStringLiteral("el mapa de atributos de \"%1\" excede los datos que quedan")
                       .arg(AField->CubeFieldName()));
        for (const PtvxCommonUV m : master) {
            const qint32 sp = R.ReadPosition(count, "posición de atributo");
            am->SetMapEntry(attr->AttributeIndex(), m->Index, stored[size_t(sp)]);
        }
    }

    if (R.ReadByte() != 0) {
        uv->SetWithCustomCaption(true);
        const qint32 k = R.ReadCount(6, "número de títulos");
        // Kept as the file has them: the attribute a field's captions may come
        // from has no values yet, and is not what a stored caption is set against.
        for (qint32 i = 0; i < k; ++i) {
            const int p = positionOf("posición de título");
            uv->CustomCaptionManager()->SetCaption(p, R.ReadUtf8String());
        }
    }

    if (R.ReadByte() != 0) {
        uv->SetWithGroup(true);
        tvxReadGroupBlock(
            R, uv->GroupManager(), count, [&stored](qint32 v) { return stored[size_t(v)]->Index; }, false);
    }

    if (AField->Level() == 0) {
        std::vector<quint32> &ids = FIdOfPosition[size_t(AField->Index())];
        ids.resize(stored.size());
        for (size_t i = 0; i < stored.size(); ++i)
            ids[i] = tvxUVId(stored[i]);
    }
}

void BodyReader::ReadPartBlock(TtvxCommonStdPathField *AField)
{
    TtvxCommonStdPathDTP *p = AField->PathProcessor();
    const int width = p->UValueSize();
    const qint32 c = R.ReadCount(width, "número de valores de la parte");
    // A part value for each stored master entry: a master value stored twice has two.
    const std::vector<PtvxCommonUV> &master = FStored[AField->MasterField()];
    const qint64 masterCount = qint64(master.size());
    if (c > p->MaxCountUV() || (c == 0 && masterCount > 0))
        R.FailPartCount(AField, c);
    const qint64 bytes = c > 0 ? (qint64(c) + masterCount) * width : 0;
    if (R.RoomLeft() >= 0 && bytes > R.RoomLeft())
        R.FailPartValuesLeft(AField);
    // The part processor reads its own count: hand it the piece through memory,
    // copied in slices so that only data that really arrives is held.
    TMemoryStream piece;
    WriteLE<quint32>(piece, quint32(c));
    char buffer[65536];
    for (qint64 left = qint64(c) * width; left > 0;) {
        const qint64 n = std::min<qint64>(left, qint64(sizeof buffer));
        R.ReadBytes(buffer, n);
        piece.WriteBuffer(buffer, n);
        left -= n;
    }
    // The part values follow the master entries in their stored order, which
    // is not the master's order now (values stored in another order were
    // sorted): each goes to the place of its entry.
    if (c > 0) {
        std::vector<char> placed(size_t(AField->MasterField()->UVCount()) * size_t(width));
        const qint64 perSlice = qint64(sizeof buffer) / width;
        for (qint64 from = 0; from < masterCount; from += perSlice) {
            const qint64 n = std::min(perSlice, masterCount - from);
            R.ReadBytes(buffer, n * width);
            for (qint64 i = 0; i < n; ++i)
                std::memcpy(&placed[size_t(master[size_t(from + i)]->Index) * size_t(width)], buffer + i * width,
                            size_t(width));
        }
        piece.WriteBuffer(placed.data(), qint64(placed.size()));
    }
    piece.SetPosition(0);
    p->LoadFromStream(piece);
    if (c == 0)
        return;
    // The values must be found again by search (ordered, no repeats), and
    // every master entry must name one of them.
    int found = 0;
    for (int i = 0; i < p->CountUV(); ++i)
        if (!p->ValidValue(p->GetValueAtIndex(i)))
            R.Fail(QStringLiteral("la parte \"%1\" guarda el valor %2, que no puede tener")
                       .arg(AField->CubeFieldName())
                       .arg(p->GetValueAtIndex(i)));
    for (int i = 0; i < p->CountUV(); ++i)
        if (!p->FindIndexAtValue(p->GetValueAtIndex(i), found) || found != i)
            if (!(i == 0 && p->GetValueAtIndex(0) == p->NullValue()))
                R.Fail(
                    QStringLiteral("los valores de la parte \"%1\" están desordenados").arg(AField->CubeFieldName()));
    for (int i = 0; i < AField->MasterField()->UVCount(); ++i)
        if (!p->FindIndexAtValue(p->GetValueAtBaseUVIndex(i), found))
            R.Fail(
                QStringLiteral("un valor de la parte \"%1\" no está entre sus valores").arg(AField->CubeFieldName()));
    if (R.ReadByte() != 0) {
        TtvxStandardPathUniqueValues *pv = AField->StdPathUniqueValues();
        pv->SetWithGroup(true);
        tvxReadGroupBlock(
            R, pv->GroupManager(), p->CountUV(), [](qint32 v) { return int(v); }, false);
    }
}

void BodyReader::ReadRecords()
{
    TtvxMasterFields *fields = FCube->Fields();
    TtvxSourceHolder *holder = FCube->SourceHolder();
    if (!holder)
        R.Fail(QStringLiteral("no hay dónde guardar los registros"));
    const int f = fields->Count();
    if (holder->BaseFieldsCount() < f)
        holder->AddFields(f - holder->BaseFieldsCount());
    const qint32 records = R.ReadCount(qint64(4) * f, "número de registros");
    if (records == 0 || f == 0)
        return;
    // Unsaved base fields have no stored entries: their positions are skipped
    // and the slots wait for the calculation pass.
    std::vector<const std::vector<quint32> *> maps(static_cast<size_t>(f), nullptr);
    for (int b = 0; b < f; ++b)
        maps[size_t(b)] = fields->Items(b)->Saved() ? &FIdOfPosition[size_t(b)] : nullptr;
    const bool sizeKnown = R.BytesLeft() >= 0;
    if (sizeKnown)
        holder->AddRecords(records); // validated against the data left
    constexpr int chunk = 16384;
    std::vector<qint32> buffer(size_t(chunk) * size_t(f));
    const int first = holder->RecordsCount() - (sizeKnown ? records : 0);
    for (qint32 done = 0; done < records;) {
        const int n = std::min<qint32>(chunk, records - done);
        R.ReadBytes(buffer.data(), qint64(n) * f * 4);
        if (!sizeKnown)
            holder->AddRecords(n); // grows only with data that really came
        for (int b = 0; b < f; ++b) {
            const std::vector<quint32> *map = maps[size_t(b)];
            if (!map)
                continue;
            quint32 *col = holder->Column(b).data() + first + done;
            const qint32 limit = qint32(map->size());
            const quint32 *ids = map->data();
            const qint32 *in = buffer.data() + b;
            for (int r = 0; r < n; ++r, in += f) {
                const qint32 p = qFromLittleEndian(*in);
                if (p < 0 || p >= limit)
                    R.FailRecordPosition(done + r, p, fields->Items(b)->CubeFieldName());
                col[r] = ids[p];
            }
        }
        done += n;
    }
}

} // namespace

bool tvxReadCubeStream(TtvxCube *ACube, TStream &AStream)
{
    TStream *body = nullptr;
    std::unique_ptr<TStream> inflater = tvxOpenCubeBody(AStream, body);
    if (!body)
        return false;
    TtvxCubeFileReader reader(*body);
    reader.LimitInflatedBody(1); // until the fields are known
    const TtvxCubeFileHeader header = tvxReadBodyHeader(reader);
    switch (header.Layout) {
    case cfl_New: {
        BodyReader b(ACube, reader);
        b.ReadNewLayout(header);
        return true;
    }
    case cfl_Old: {
        ACube->RaiseSemaphore();
        struct Lower {
            TtvxCube *c;
            ~Lower() { c->LowerSemaphore(); }
        } lower{ACube};
        return tvxReadOldCubeBody(ACube, reader, header);
    }
    default:
        throw EtvError(0, GetResources()->Get(QStringLiteral("SUnknownCubeFormat")));
    }
}
