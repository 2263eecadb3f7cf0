// Appending the records of a cube file to an open cube with the same fields.
#include "engine/tvxCubeFile.h"

#include "engine/tvxAttributes.h"
#include "engine/tvxError.h"
#include "engine/tvxGroups.h"
#include "engine/tvxRes.h"
#include "engine/tvxSplitPaths.h"
#include "engine/tvxStreams.h"
#include "engine/tvxUniqueValue.h"
#include "engine/tvxXml.h"

#include <QtEndian>
#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The schema elements of the file (AStored) and of the cube (AOwn) must agree
// item by item in the properties that shape the data. A calculated field of
// the file matches one of the cube of the same kind; a field the file keeps
// as stored may be a calculated one of the cube (files keep them so).
bool sameSchema(const TtvxXMLItem *AStored, const TtvxXMLItem *AOwn)
{
    if (AStored->Name().compare(AOwn->Name(), Qt::CaseInsensitive) != 0 || AStored->Count() != AOwn->Count())
        return false;
    for (const char *p : {"CubeFieldName", "DataType", "Saved", "DateType", "TimeType", "AttributeType"})
        if (AStored->GetProp(QLatin1String(p)) != AOwn->GetProp(QLatin1String(p)))
            return false;
    const QString calc = QStringLiteral("CalcType");
    if (AStored->PropExists(calc) && AStored->GetProp(calc) != AOwn->GetProp(calc))
        return false;
    for (int i = 0; i < AStored->Count(); ++i)
        if (!sameSchema(AStored->Items(i), AOwn->Items(i)))
            return false;
    return true;
}

// A dictionary's append of the values of a stored dictionary (in value
// order) from its start to its end (End), which a failure in between ends
// too, so that no entry is left without its place.
class TAppendScope {
public:
    explicit TAppendScope(TtvxBaseUniqueValues *AUniqueValues) : FUniqueValues(AUniqueValues)
    {
        if (FUniqueValues)
            FUniqueValues->BeginAppend(true);
    }
    void End()
    {
        if (FUniqueValues)
            std::exchange(FUniqueValues, nullptr)->EndAppend();
    }
    ~TAppendScope()
    {
        try {
            End();
        } catch (...) { // the failure under way is the one to report
        }
    }
    TAppendScope(const TAppendScope &) = delete;
    TAppendScope &operator=(const TAppendScope &) = delete;

private:
    TtvxBaseUniqueValues *FUniqueValues;
};

// The pass over a body that a load has read whole: it appends what it reads.
class Appender {
public:
    Appender(TtvxCube *ACube, TtvxCubeFileReader &AReader, bool AGroupsBlock)
        : FCube(ACube), R(AReader), FGroupsBlock(AGroupsBlock)
    {
    }

    int Run()
    {
        Fields(FCube->Fields());
        const int records = Records();
        if (FGroupsBlock)
            Groups();
        return records;
    }

    // The groups of the fields the file does not hold (parts, attributes and
    // calculated fields that are not saved), by value; null when it has none.
    TtvxXMLDocument *GroupsXml() const { return FGroupsXml.get(); }

private:
    struct Stored {
        std::vector<PtvxCommonUV> Entries; // by stored position
        std::vector<bool> New;             // the entry came with this file
        qint32 Count = 0;
    };

    void Fields(TtvxFields *AFields)
    {
        for (int i = 0; i < AFields->Count(); ++i) {
            TtvxCommonField *f = AFields->Items(i);
            if (tvxSavedInFile(f)) {
                if (auto *pf = dynamic_cast<TtvxCommonStdPathField *>(f))
                    Part(pf);
                else if (auto *uf = dynamic_cast<TtvxCommonUVField *>(f))
                    Dictionary(uf);
            }
            if (f->Fields())
                Fields(f->Fields());
        }
    }

    void Dictionary(TtvxCommonUVField *AField)
    {
        TtvxBaseUniqueValues *uv = AField->UniqueValues();
        if (!uv)
            R.FailNoDictionary(AField);
        Stored &st = FStored[AField];
        st.Count = R.ReadEntryCount(tvxMinStoredValueBytes(AField->DataType()), AField);
        const bool hasNull = R.ReadByte() != 0;
        TtvxValueBuffer buffer;
        {
            // The file's values resolve to entries as they are read; the new
            // ones take their places together, before anything refers to them.
            TAppendScope scope(uv);
            for (qint32 i = 0; i < st.Count; ++i) {
                uv->DataTypeProcessor()->LoadValueFromStream(R.Stream(), buffer);
                if (!(hasNull && i == 0))
                    tvxCheckStoredValue(AField, buffer);
                const quint32 before = uv->IdCount();
                const quint32 id = uv->AddValueId(hasNull && i == 0 ? nullptr : &buffer);
                st.New.push_back(id >= before);
                st.Entries.push_back(uv->EntryById(id));
            }
            scope.End();
        }
        if (auto *attr = dynamic_cast<TtvxAttributeField *>(AField)) {
            Stored &master = FStored[attr->MasterField()];
            TtvxAttributesManager *am = attr->MasterField()->UniqueValues()->SplitManager()->AttributesManager();
            for (qint32 p = 0; p < master.Count; ++p) {
                const qint32 a = R.ReadPosition(st.Count, "posición de atributo");
                if (master.New[size_t(p)])
                    am->SetMapEntry(attr->AttributeIndex(), master.Entries[size_t(p)]->Index, st.Entries[size_t(a)]);
            }
        }
        if (R.ReadByte() != 0) {
            const qint32 k = R.ReadCount(6, "número de títulos");
            for (qint32 i = 0; i < k; ++i) {
                const qint32 p = R.ReadPosition(st.Count, "posición de título");
                const QString caption = R.ReadUtf8String();
                // Every value the file captions takes its caption, as on a first
                // load, whether it came with this file or the cube held it already.
                uv->SetWithCustomCaption(true);
                uv->SetCaption(st.Entries[size_t(p)]->Index, caption);
            }
        }
        // The file's groups are switched on and every value it groups, new or
        // not, joins the group of the same caption.
        if (R.ReadByte() != 0) {
            uv->SetWithGroup(true);
            tvxReadGroupBlock(
                R, uv->GroupManager(), st.Count, [&st](qint32 v) { return st.Entries[size_t(v)]->Index; }, true);
        }
    }

    // Part values of appended entries come from their master: the stored ones only
    // carry the groups, which the part values join as the dictionary's do.
    void Part(TtvxCommonStdPathField *AField)
    {
        TtvxCommonStdPathDTP *p = AField->PathProcessor();
        const int w = p->UValueSize();
        const qint32 c = R.ReadCount(w, "número de valores de la parte");
        if (c == 0)
            return;
        if (c > p->MaxCountUV())
            R.FailPartCount(AField, c);
        std::vector<qint16> values(static_cast<size_t>(c));
        for (qint16 &v : values)
            v = p->ReadValue(R.Stream());
        const qint64 bytes = qint64(FStored[AField->MasterField()].Count) * w;
        if (R.RoomLeft() >= 0 && bytes > R.RoomLeft())
            R.FailPartValuesLeft(AField);
        R.Stream().Seek(bytes, soCurrent);
        if (R.ReadByte() == 0)
            return;
        TtvxStandardPathUniqueValues *pv = AField->StdPathUniqueValues();
        pv->SetWithGroup(true);
        tvxReadGroupBlock(
            R, pv->GroupManager(), c,
            [&](qint32 v) {
                int position = 0;
                return p->FindIndexAtValue(values[size_t(v)], position) ? position : -1;
            },
            true);
    }

    int Records()
    {
        TtvxMasterFields *fields = FCube->Fields();
        TtvxSourceHolder *holder = FCube->SourceHolder();
        const int f = fields->Count();
        const qint32 records = R.ReadCount(qint64(4) * f, "número de registros");
        if (records == 0 || f == 0)
            return 0;
        std::vector<const Stored *> maps(static_cast<size_t>(f), nullptr);
        for (int b = 0; b < f; ++b)
            if (fields->Items(b)->Saved())
                maps[size_t(b)] = &FStored[fields->Items(b)];
        const int first = holder->RecordsCount();
        holder->AddRecords(records);
        // A chunk of records at a time, field by field into the record columns.
        constexpr int chunk = 16384;
        std::vector<qint32> buffer(size_t(std::min(chunk, records)) * size_t(f));
        for (qint32 done = 0; done < records;) {
            const int n = std::min<qint32>(chunk, records - done);
            R.ReadBytes(buffer.data(), qint64(n) * f * 4);
            for (int b = 0; b < f; ++b) {
                const Stored *st = maps[size_t(b)];
                if (!st)
                    continue;
                quint32 *col = holder->Column(b).data() + first + done;
                const qint32 *in = buffer.data() + b;
                for (int r = 0; r < n; ++r, in += f) {
                    const qint32 p = qFromLittleEndian(*in);
                    if (p < 0 || p >= st->Count)
                        R.FailRecordPosition(done + r, p, fields->Items(b)->CubeFieldName());
                    col[r] = tvxUVId(st->Entries[size_t(p)]);
                }
            }
            done += n;
        }
        return records;
    }

    void Groups()
    {
        if (R.ReadByte() == 0)
            return;
        TMemoryStream block;
        R.ReadBlock(block, "tamaño de los grupos");
        auto groups = std::make_unique<TtvxXMLDocument>();
        groups->LoadFromStream(block);
        FGroupsXml = std::move(groups);
    }

    TtvxCube *FCube;
    TtvxCubeFileReader &R;
    bool FGroupsBlock; // the records are followed by the groups block
    std::map<const TtvxCommonField *, Stored> FStored;
    std::unique_ptr<TtvxXMLDocument> FGroupsXml;
};

} // namespace

namespace {

// The cube's own schema with the kind of each calculated field, which its
// files leave out, for the comparison with a file that names it.
void markCalculatedFields(const TtvxMasterFields *AFields, TtvxXMLItem *AItems)
{
    for (int b = 0; b < AFields->Count() && b < AItems->Count(); ++b)
        if (const auto *calc = dynamic_cast<const TtvxCalcField *>(AFields->Items(b)))
            AItems->Items(b)->SetProp(QStringLiteral("CalcType"), tvxCFieldTypeIdent(calc->CFieldType()));
}

// The base fields whose values the file does not hold get them for the
// appended records from their loaders (a calculation, else null), first those
// not calculated after all others.
void calculateAppended(TtvxCube *ACube, int AFirstRecord)
{
    std::vector<TtvxCommonUVField *> first, later;
    tvxUnsavedBaseFields(ACube->Fields(), first, later);
    struct Loaders {
        std::vector<TtvxCommonUVField *> Fields;
        ~Loaders()
        {
            for (TtvxCommonUVField *f : Fields)
                f->SetDataLoaderType(dlt_None);
        }
    } loaders;
    for (const auto *list : {&first, &later})
        for (TtvxCommonUVField *f : *list) {
            f->SetDataLoaderType(dynamic_cast<TtvxCalcField *>(f) ? dlt_Calculation : dlt_Stream);
            loaders.Fields.push_back(f);
        }
    ACube->CalculateFields(first, AFirstRecord, true);
    ACube->CalculateFields(later, AFirstRecord, true);
}

// Opens the body at the stream's start and reads up to the field data;
// raises when it is no newer-layout body of the cube's very fields.
void openBodyForAppend(TtvxCube *ACube, TStream &AStream, qint64 AStart, std::unique_ptr<TStream> &AInflater,
                       TStream *&ABody, bool &AGroupsBlock)
{
    AStream.SetPosition(AStart);
    AInflater = tvxOpenCubeBody(AStream, ABody);
    if (!ABody)
        throw EtvError(0, GetResources()->Get(QStringLiteral("SUnknownCubeFormat")));
    TtvxCubeFileReader reader(*ABody);
    const TtvxCubeFileHeader header = tvxReadBodyHeader(reader);
    if (header.Layout == cfl_Old)
        throw EtvError(0, QStringLiteral("el archivo es del formato antiguo de cubo, cuyos registros no se anexan"));
    if (header.Layout != cfl_New)
        throw EtvError(0, GetResources()->Get(QStringLiteral("SUnknownCubeFormat")));
    // The groups block follows the records from minor version 2 on.
    AGroupsBlock = header.Minor >= 2;
    reader.ReadUtf8String();
    reader.ReadUtf8String();
    TMemoryStream block;
    reader.ReadBlock(block, "tamaño del esquema");
    TtvxXMLDocument stored, own;
    stored.LoadFromStream(block);
    ACube->Fields()->WriteSchemaXML(own);
    if (own.Root()->Count() >= 1)
        markCalculatedFields(ACube->Fields(), own.Root()->Items(0));
    if (stored.Root()->Count() < 1 || own.Root()->Count() < 1 ||
        !sameSchema(stored.Root()->Items(0), own.Root()->Items(0)))
        throw EtvError(0, QStringLiteral("el archivo tiene otros campos que el cubo abierto"));
}

} // namespace

void tvxRaiseAppendFailure(const QString &AFileName, const Exception &AError)
{
    const QString source = AFileName.isEmpty() ? QStringLiteral("del cubo")
                                               : QStringLiteral("de \"%1\"").arg(AFileName);
    throw EtvError(0, QStringLiteral("No se anexaron los registros %1: %2").arg(source, AError.Message));
}

bool tvxAppendCubeStream(TtvxCube *ACube, TStream &AStream)
{
    if (!ACube->Active())
        return false;
    // The file is read whole as a load reads it, into a cube of its own, and
    // refused for what a load refuses, before the open cube changes; then it
    // is read again and appended. Nothing past what the file declares is
    // inflated or kept.
    const qint64 start = AStream.Position();
    const int records = tvxCheckCubeStream(AStream);
    std::unique_ptr<TStream> inflater;
    TStream *body = nullptr;
    bool groupsBlock = false;
    openBodyForAppend(ACube, AStream, start, inflater, body, groupsBlock);
    TtvxSourceHolder *holder = ACube->SourceHolder();
    holder->CheckRoomFor(records);
    TtvxCubeFileReader reader(*body);
    reader.LimitInflatedBody(tvxCountFields(ACube->Fields()));
    ACube->RaiseSemaphore();
    struct Lower {
        TtvxCube *c;
        ~Lower() { c->LowerSemaphore(); }
    } lower{ACube};
    const int before = holder->RecordsCount();
    Appender appender(ACube, reader, groupsBlock);
    const int added = appender.Run();
    if (added > 0)
        calculateAppended(ACube, before);
    // The groups of what the file does not hold name their members by value:
    // they join once every appended value, calculated ones too, is in.
    if (TtvxXMLDocument *groups = appender.GroupsXml())
        ACube->LoadGroupsFromXMLItem(groups->Root(), false, true);
    TtvxMasterFields *fields = ACube->Fields();
    for (int b = 0; b < fields->Count(); ++b) {
        TtvxCommonUVField *f = fields->Field(b);
        TtvxBaseUniqueValues *uv = f->UniqueValues();
        if (!uv)
            continue;
        if (!f->CalculateAfterAll() && !uv->OrderSourceAttribute().isEmpty() && uv->Sort(false))
            uv->SetIndex();
        uv->SplitManager()->UpdateSplitValuesAfterAppend(true);
        uv->Recapacity();
    }
    holder->Recapacity();
    return added > 0;
}
