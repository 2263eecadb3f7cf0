/*
 * Writes a cube body in the new layout, in this order: a 12-byte signature, the caption and
 * description, the field schema as an XML block, each saved field's data block, the records, an
 * optional groups XML block, and one block per slice. Field blocks follow the field tree depth
 * first, each field before its children. Records are stored as dictionary positions rather than
 * entry ids, so a reader can map them back through the stored dictionaries. When a filter manager
 * for this cube has a filter array, only records it does not exclude are written, and the written
 * count matches them.
 */
#include "engine/tvxCubeFile.h"

#include "engine/tvxAttributes.h"
#include "engine/tvxFilters.h"
#include "engine/tvxGroups.h"
#include "engine/tvxSplitPaths.h"
#include "engine/tvxStreams.h"
#include "engine/tvxUniqueValue.h"
#include "engine/tvxXml.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StreamIO.h"

#include <QtEndian>
#include <vector>

namespace {

// --- field data blocks ---

void writeGroupBlock(TStream &S, TtvxCommonGroupManager *AGroups, int AValueCount)
{
    // Layout: group count, the "other" group's index, one caption per group, then (value, group)
    // pairs.
    const int g = AGroups->GroupCount();
    StreamWriteInt32(S, g);
    const int other = AGroups->OtherGroupIndex();
    StreamWriteInt32(S, other);
    for (int i = 0; i < g; ++i)
        StreamWriteUtf8String(S, AGroups->GetCaption(i));
    std::vector<std::pair<qint32, qint32>> pairs;
    for (int v = 0; v < AValueCount; ++v) {
        const int group = AGroups->GroupOfUV(v);
        // Values with no group (negative) or in the "other" group are left out of the pairs. For
        // example, with other = 2, a value in group 2 or -1 writes nothing.
        if (group >= 0 && group != other)
            pairs.emplace_back(v, group);
    }
    StreamWriteInt32(S, qint32(pairs.size()));
    for (const auto &[v, group] : pairs) {
        StreamWriteInt32(S, v);
        StreamWriteInt32(S, group);
    }
}

void writeGroupFlagAndBlock(TStream &S, bool AWithGroup, TtvxCommonGroupManager *AGroups, int AValueCount)
{
    // A manager with no groups writes only a 0 flag, exactly as when groups are switched off.
    const bool on = AWithGroup && AGroups && AGroups->GroupCount() > 0;
    StreamWriteByte(S, on ? 1 : 0);
    if (on)
        writeGroupBlock(S, AGroups, AValueCount);
}

void writeDictionaryBlock(TStream &S, TtvxCommonUVField *AField)
{
    TtvxBaseUniqueValues *uv = AField->UniqueValues();
    const int count = uv ? uv->Count() : 0;
    // Without a dictionary, the count and null flag are both 0 and no values follow.
    StreamWriteInt32(S, count);
    StreamWriteByte(S, uv && uv->HasNull() ? 1 : 0);
    for (int i = 0; i < count; ++i)
        uv->DataTypeProcessor()->SaveToStream(uv->GetUValue(i), S);
    // An attribute stores one position of its own values for each master entry, in master index
    // order, so it writes the master's count of entries, not its own.
    if (auto *attr = dynamic_cast<TtvxAttributeField *>(AField)) {
        TtvxBaseUniqueValues *master = attr->MasterField()->UniqueValues();
        TtvxAttributesManager *am = master->SplitManager()->AttributesManager();
        const int m = master->Count();
        for (int p = 0; p < m; ++p)
            StreamWriteInt32(S, am->GetAttributeUVIndex(attr->AttributeIndex(), p));
    }
    TtvxCustomCaptionManager *captions = uv && uv->WithCustomCaption() ? uv->CustomCaptionManager() : nullptr;
    StreamWriteByte(S, captions ? 1 : 0);
    if (captions) {
        // Only captioned positions are listed, each followed by its caption.
        std::vector<int> with;
        for (int i = 0; i < count; ++i)
            if (captions->HasCaption(i))
                with.push_back(i);
        StreamWriteInt32(S, qint32(with.size()));
        for (int i : with) {
            StreamWriteInt32(S, i);
            StreamWriteUtf8String(S, captions->Caption(i));
        }
    }
    const bool groups = uv && uv->WithGroup();
    writeGroupFlagAndBlock(S, groups, groups ? uv->GroupManager() : nullptr, count);
}

void writePartBlock(TStream &S, TtvxCommonStdPathField *AField)
{
    TtvxCommonStdPathDTP *p = AField->PathProcessor();
    p->SaveToStream(S);
    // An empty part writes no group flag; the reader also stops after the values when the count is
    // 0.
    if (p->CountUV() == 0)
        return;
    TtvxStandardPathUniqueValues *pv = AField->StdPathUniqueValues();
    const bool groups = pv && pv->WithGroup();
    writeGroupFlagAndBlock(S, groups, groups ? pv->GroupManager() : nullptr, p->CountUV());
}

void writeFieldBlocks(TStream &S, TtvxFields *AFields)
{
    for (int i = 0; i < AFields->Count(); ++i) {
        TtvxCommonField *f = AFields->Items(i);
        if (tvxSavedInFile(f)) {
            if (auto *pf = dynamic_cast<TtvxCommonStdPathField *>(f))
                writePartBlock(S, pf);
            else if (auto *uf = dynamic_cast<TtvxCommonUVField *>(f))
                writeDictionaryBlock(S, uf);
        }
        if (f->Fields())
            writeFieldBlocks(S, f->Fields());
    }
}

// --- records ---

void writeRecords(TStream &S, TtvxCube *ACube, TtvxFilterManager *AFilter)
{
    TtvxSourceHolder *holder = ACube->SourceHolder();
    TtvxMasterFields *fields = ACube->Fields();
    const int records = holder ? holder->RecordsCount() : 0;
    const int f = holder ? std::min(fields->Count(), holder->BaseFieldsCount()) : 0;
    // GetRecFilter returning true excludes a record. The count written here must equal the rows
    // emitted below.
    const bool filtered = AFilter && AFilter->Cube() == ACube && !AFilter->FilterArray().empty();
    StreamWriteInt32(S, filtered ? AFilter->GoodRecCount() : records);
    if (records == 0 || f == 0)
        return;
    // Entry id -> position, once per field, so a record costs F array reads.
    std::vector<std::vector<qint32>> pos(static_cast<size_t>(f));
    for (int b = 0; b < f; ++b) {
        TtvxBaseUniqueValues *uv = fields->Field(b)->UniqueValues();
        if (uv) {
            pos[size_t(b)].assign(uv->IdCount(), 0);
            for (quint32 id = 0; id < uv->IdCount(); ++id)
                if (PtvxCommonUV e = uv->EntryById(id))
                    pos[size_t(b)][id] = e->Index;
        }
    }
    // A chunk of records at a time: the records written, then field by field their ids, read
    // from the columns as they are kept, into the rows of the buffer.
    constexpr int chunk = 8192;
    // The buffer holds rows of f positions, so record w's field b is at w*f + b. Only the first
    // written.size() rows are sent.
    std::vector<qint32> buffer(size_t(chunk) * size_t(f));
    std::vector<quint32> ids(chunk);
    std::vector<int> written;
    written.reserve(chunk);
    for (int first = 0; first < records; first += chunk) {
        const int count = std::min(chunk, records - first);
        written.clear();
        for (int r = 0; r < count; ++r)
            if (!filtered || !AFilter->GetRecFilter(first + r))
                written.push_back(r);
        // A chunk whose records are all excluded writes nothing, and the ids are not read for it.
        if (written.empty())
            continue;
        for (int b = 0; b < f; ++b) {
            // Ids for the whole chunk are read, and only the rows in written are used.
            holder->Ids(b).Read(size_t(first), size_t(count), ids.data());
            const auto &map = pos[size_t(b)];
            for (size_t w = 0; w < written.size(); ++w) {
                const quint32 id = ids[size_t(written[w])];
                // An id beyond the map becomes position 0. Every position is written little
                // endian, whatever the host's byte order.
                buffer[w * size_t(f) + size_t(b)] = qToLittleEndian(id < map.size() ? map[id] : 0);
            }
        }
        S.WriteBuffer(buffer.data(), qint64(written.size()) * f * 4);
    }
}

} // namespace

// --- body ---

void tvxWriteCubeBody(TtvxCube *ACube, TStream &ABody, TtvxFilterManager *AFilter)
{
    // The fixed 12-byte signature opens the body before any string.
    ABody.WriteBuffer("MDCUB2 01.02", 12);
    StreamWriteUtf8String(ABody, ACube->Caption());
    StreamWriteUtf8String(ABody, ACube->Description());

    {
        TtvxXMLDocument schema;
        schema.SetAutoIndent(true);
        ACube->Fields()->WriteSchemaXML(schema);
        TMemoryStream m;
        schema.SaveToStream(m);
        m.SetPosition(0);
        StreamWriteBlock(ABody, m);
    }

    writeFieldBlocks(ABody, ACube->Fields());
    writeRecords(ABody, ACube, AFilter);

    {
        TtvxXMLDocument groups;
        TtvxXMLItem *root = groups.Root();
        root->SetName(QStringLiteral("groups"));
        root->SetIntProp(QStringLiteral("version"), 2);
        // The timestamp is written only in the groups XML, which is dropped when it has no items.
        root->SetProp(QStringLiteral("timestamp"), DateTimeToStr(Now()));
        ACube->SaveGroupsToXMLItem(root, true);
        // With no saved group items, only a 0 flag is written and no block follows.
        if (root->Count() == 0) {
            StreamWriteByte(ABody, 0);
        } else {
            StreamWriteByte(ABody, 1);
            TMemoryStream m;
            groups.SaveToStream(m);
            m.SetPosition(0);
            StreamWriteBlock(ABody, m);
        }
    }

    TtvxSlicesManager *slices = ACube->SlicesManager();
    const int n = slices ? slices->Count() : 0;
    StreamWriteInt32(ABody, n);
    for (int i = 0; i < n; ++i) {
        TMemoryStream m;
        // A missing slice still writes an empty block, so the number of blocks always matches the
        // count written above.
        if (TtvxAbstractSlice *slice = slices->Slice(i))
            slice->SaveToStream(&m, {});
        m.SetPosition(0);
        StreamWriteBlock(ABody, m);
    }
}
