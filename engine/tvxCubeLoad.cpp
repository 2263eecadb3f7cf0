#include "engine/tvxCube.h"

#include "engine/tvxAttributes.h"
#include "engine/tvxError.h"
#include "engine/tvxSplitPaths.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Parallel.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// A cube's data source, open for one pass: it is closed when the pass ends,
// however it ends, and its open and close times go to the cube's statistics.
class TOpenedSource {
public:
    TOpenedSource(TtvxDataSource *ASource, TtvxCubeTimeStat &AStat) : FSource(ASource), FStat(AStat)
    {
        FOpened = FSource->Open();
        FStat.DBOpenTime += FSource->DBOpenTime();
        FStat.OpenTime += FSource->OpenTime();
    }
    ~TOpenedSource()
    {
        FSource->Close();
        FStat.DBCloseTime += FSource->DBCloseTime();
    }
    TOpenedSource(const TOpenedSource &) = delete;
    TOpenedSource &operator=(const TOpenedSource &) = delete;

    bool Opened() const { return FOpened; }
    // Checks the source and readies its fields; a source in error raises.
    void InitFields(bool ASkipFieldsWithError)
    {
        QString message;
        if (!FSource->Test(message, ASkipFieldsWithError))
            throw EtvError(0, message);
        if (FSource->Fields()->Count() == 0)
            FSource->AddFields();
        FSource->InitFields(false);
    }

private:
    TtvxDataSource *FSource;
    TtvxCubeTimeStat &FStat;
    bool FOpened = false;
};

// Rows of a block the row loop reads ahead (see TtvxCube::ReadRowsInBlocks).
constexpr int kBlockRows = 8192;

// A block of rows read from the source: each field's values and, once its
// dictionary took them, their ids.
struct TRowBlock {
    int Rows = 0;
    std::vector<int> Records;
    std::vector<std::vector<TtvxValueBuffer>> Values; // by field, then row
    std::vector<std::vector<quint32>> Ids;            // by field, then row

    explicit TRowBlock(size_t AFields)
        : Records(kBlockRows), Values(AFields, std::vector<TtvxValueBuffer>(kBlockRows)),
          Ids(AFields, std::vector<quint32>(kBlockRows))
    {
    }
};

// Values looked up in a dictionary together, so that their hash lookups wait for memory together.
constexpr int kLookupGroup = 64;

// Gives ARows values to ADict in row order and their ids to AIds, a group
// of kLookupGroup at a time. AValueOf(r) answers row r's value; it may
// reuse a buffer kLookupGroup rows on.
template <class TValueOf>
void AddValuesInGroups(TtvxBaseUniqueValues &ADict, int ARows, TValueOf AValueOf, quint32 *AIds)
{
    TtvxValueBuffer *values[kLookupGroup];
    quint64 keys[kLookupGroup];
    for (int first = 0; first < ARows; first += kLookupGroup) {
        const int n = std::min(kLookupGroup, ARows - first);
        for (int r = 0; r < n; ++r) {
            values[r] = &AValueOf(first + r);
            keys[r] = ADict.LoadKey(values[r]);
        }
        for (int r = 0; r < n; ++r)
            ADict.PrefetchMatch(keys[r]);
        for (int r = 0; r < n; ++r)
            AIds[first + r] = ADict.AddValueIdByKey(values[r], keys[r]);
    }
}

// Gives the block's values of the fields AFields to their dictionaries, in row order.
void AddBlockValues(TRowBlock &ABlock, const std::vector<TtvxBaseUniqueValues *> &ADicts,
                    const std::vector<size_t> &AFields)
{
    for (size_t f : AFields) {
        std::vector<TtvxValueBuffer> &values = ABlock.Values[f];
        AddValuesInGroups(*ADicts[f], ABlock.Rows, [&values](int r) -> TtvxValueBuffer & { return values[size_t(r)]; },
                          ABlock.Ids[f].data());
    }
}

// Reads the column AColumn of the source into the dictionary ADict, in row
// order, and the ids it gives into AIds. A column that numbers its values
// is looked up once per number; other columns a group of rows at a time.
void ReadColumn(const TtvxDSDataLoader &ALoader, const TField &AColumn, TtvxBaseUniqueValues &ADict, quint32 *AIds,
                int ARows)
{
    if (const quint32 numbers = AColumn.StoredValueCount(); numbers > 0) {
        ADict.SetExpectedRows(int(numbers));
        std::vector<quint32> idOfNumber(numbers, tvxEmptySlot);
        TtvxValueBuffer value;
        for (int r = 0; r < ARows; ++r) {
            quint32 &id = idOfNumber[AColumn.StoredValueAt(r)];
            if (id == tvxEmptySlot) {
                ALoader.ReadValueAt(&AColumn, r, value);
                id = ADict.AddValueId(&value);
            }
            AIds[r] = id;
        }
        return;
    }
    TtvxValueBuffer values[kLookupGroup];
    AddValuesInGroups(
        ADict, ARows,
        [&](int r) -> TtvxValueBuffer & {
            TtvxValueBuffer &value = values[r % kLookupGroup];
            ALoader.ReadValueAt(&AColumn, r, value);
            return value;
        },
        AIds);
}

} // namespace

// --- loading from a data source ---

void TtvxCube::LoadFromDataSource()
{
    FTimeStat->Clear();
    const quint32 t0 = GetTickCount();
    FCubeState = tvst_LoadingData;
    struct Guard {
        TtvxCube *c;
        quint32 t0;
        ~Guard()
        {
            if (c->FCubeState == tvst_LoadingData) {
                // A load that did not finish leaves the cube as closed: no fields, no records.
                c->FCubeState = tvst_NotActive;
                c->FSourceHolder.reset();
                c->FFields = std::make_unique<TtvxMasterFields>(c);
            }
            if (!c->FSourceHolder)
                c->FSourceHolder = std::make_unique<TtvxSourceHolder>(c);
            c->FTimeStat->FullTime += GetTickCount() - t0;
        }
    } guard{this, t0};
    FSourceHolder.reset();
    FFields = std::make_unique<TtvxMasterFields>(this);
    if (!FDataSource)
        return;
    TOpenedSource source(FDataSource, *FTimeStat);
    if (!source.Opened())
        return;
    source.InitFields(FSkipFieldsWithError);
    TtvxSourceFields *sources = FDataSource->Fields();
    for (int i = 0; i < sources->Count(); ++i)
        if (sources->GetField(i)->DataField()->Initialized())
            FFields->AddField(sources->GetField(i));
    FSourceHolder = std::make_unique<TtvxSourceHolder>(this);
    RowLoop(false);
}

void TtvxCube::FinishField(TtvxCommonUVField *AField, bool ASplits)
{
    TtvxBaseUniqueValues *d = AField->UniqueValues();
    d->FreeLoadHash();
    d->Sort(true);
    d->SetIndex();
    d->SetLoading(false);
    d->ResetManagersAfterLoad();
    if (ASplits)
        d->SplitManager()->CreateSplitValues(false);
    d->Recapacity();
    if (ASplits && d->Sort(false))
        d->SetIndex();
}

// Rows whose values a batched loader's dictionary takes together.
constexpr int kBatch = 64;

// A loader of the row loop, with its record column. A plain field's
// dictionary (no attributes, which read the current row, and not an
// attribute's own) takes its values in batches of rows, so that a batch's
// hash lookups wait for memory together instead of one by one; each
// dictionary still sees its values in row order.
struct TtvxCube::TFieldLoad {
    TtvxCommonDataLoader *Loader;
    int Column;
    TtvxDSDataLoader *Batched; // null: added as its row is read
    TtvxBaseUniqueValues *Dict;
    std::vector<TtvxValueBuffer> Values; // the batch's values, by row
};

void TtvxCube::RowLoop(bool AAppend)
{
    std::vector<TtvxCommonUVField *> now, later;
    for (int i = 0; i < FFields->Count(); ++i) {
        TtvxCommonUVField *f = FFields->Field(i);
        if (!f->UniqueValues() || !f->DataLoader() || f->DataLoaderType() != dlt_DataSource)
            continue;
        (f->CalculateAfterAll() ? later : now).push_back(f);
    }
    for (auto *f : now)
        if (AAppend)
            f->UniqueValues()->BeginAppend();
        else
            f->UniqueValues()->SetLoading(true);
    // The loaders of this pass, in field order.
    std::vector<TFieldLoad> loaders;
    for (auto *f : now) {
        TFieldLoad l{f->DataLoader(), f->Index(), nullptr, f->UniqueValues(), {}};
        auto *dsl = dynamic_cast<TtvxDSDataLoader *>(l.Loader);
        if (!AAppend && dsl && !dynamic_cast<TtvxAttributeUniqueValues *>(l.Dict) &&
            l.Dict->SplitManager()->AttributesManager()->AttributesCount() == 0) {
            l.Batched = dsl;
            l.Values.resize(kBatch);
        }
        loaders.push_back(std::move(l));
    }

    const int firstRecord = FSourceHolder->RecordsCount();
    TtvxDataSet *ds = FDataSource->DataSet();
    quint32 t = GetTickCount();
    ds->First();
    FTimeStat->DBMoveTime += GetTickCount() - t;
    InternalOnProgressStart(tvxpFetchingData);
    const bool plainFields = !AAppend && !loaders.empty() &&
                             std::all_of(loaders.begin(), loaders.end(), [](const TFieldLoad &l) { return l.Batched; });
    // Columns read at once size their record columns themselves; the fields' dictionaries are finished too.
    // A listener to the progress gets its event per row, so it keeps the row loop.
    const bool finished = plainFields && !OnProgress && ReadColumnsAtHand(now);
    // A source that knows its size lets the record columns and the fastest
    // growing dictionaries be sized once.
    if (const int expected = ds->RecordCountHint(); expected > 0 && !finished) {
        FSourceHolder->ReserveRecords(firstRecord + expected);
        for (TFieldLoad &l : loaders)
            if (l.Batched)
                l.Dict->SetExpectedRows(expected);
    }
    if (!plainFields)
        ReadRowByRow(loaders);
    else if (!finished)
        ReadRowsInBlocks(now);
    InternalOnProgressStop(tvxpFetchingData);

    if (plainFields) {
        // Each field's dictionary and date parts are its own: the fields are finished at once.
        std::atomic<size_t> next{0};
        if (!finished)
            RunInParallel(std::min<int>(WorkerThreads(), int(now.size())), [&](int) {
                for (size_t i = next++; i < now.size(); i = next++)
                    FinishField(now[i], true);
            });
    } else if (!AAppend) {
        for (auto *f : now)
            FinishField(f, true);
    }
    CalculateFields(later, firstRecord, AAppend);
    if (AAppend)
        FinishAppend(now, firstRecord);
    FSourceHolder->Recapacity();
    FFields->DeleteLoaders();
    FCubeState = tvst_Active;
}

// Reads the source's rows one at a time into new records, each loader's
// value into its record column; batched loaders give their dictionary a
// batch of values at a time.
void TtvxCube::ReadRowByRow(std::vector<TFieldLoad> &ALoaders)
{
    TtvxDataSet *ds = FDataSource->DataSet();
    std::vector<int> batchRecords(kBatch);
    std::vector<quint64> keys(kBatch);
    int pending = 0; // whole rows read into the batch
    int partial = 0; // batched loaders that read the row after them (a read failed)
    auto flush = [&] {
        int k = 0;
        for (TFieldLoad &l : ALoaders) {
            if (!l.Batched)
                continue;
            const int n = pending + (k++ < partial ? 1 : 0);
            for (int r = 0; r < n; ++r)
                keys[size_t(r)] = l.Dict->LoadKey(&l.Values[size_t(r)]);
            for (int r = 0; r < n; ++r)
                FSourceHolder->Slot(batchRecords[size_t(r)], l.Column) =
                    l.Dict->AddValueIdByKey(&l.Values[size_t(r)], keys[size_t(r)]);
        }
        pending = 0;
        partial = 0;
    };
    // The clock is read once a batch, not twice a row: a batch's time goes to
    // reading values, less its cursor moves, whose time is sampled on one
    // row of the batch.
    int row = 0;
    quint32 batchStart = GetTickCount();
    quint32 moveSample = 0;
    auto account = [&] {
        const quint32 now = GetTickCount();
        const quint32 moves = std::min(now - batchStart, moveSample * quint32(kBatch));
        FTimeStat->DBMoveTime += moves;
        FTimeStat->DBGetDataTime += now - batchStart - moves;
        batchStart = now;
        moveSample = 0;
    };
    try {
        while (!ds->Eof()) {
            InternalOnProgress(tvxpFetchingData, row);
            const int rec = FSourceHolder->AddRecord();
            batchRecords[size_t(pending)] = rec;
            for (TFieldLoad &l : ALoaders)
                if (l.Batched) {
                    l.Batched->ReadValue(l.Values[size_t(pending)]);
                    ++partial;
                } else
                    l.Loader->LoadValue(FSourceHolder->Slot(rec, l.Column), nullptr);
            partial = 0;
            if (pending == 0) {
                const quint32 t0 = GetTickCount();
                ds->Next();
                moveSample = GetTickCount() - t0;
            } else
                ds->Next();
            ++row;
            if (++pending == kBatch) {
                flush();
                account();
            }
        }
        flush();
        account();
    } catch (...) {
        flush(); // what was read before the failure is kept, as row by row
        throw;
    }
}

// Fields calculated after all the others (and the fields a cube file does
// not hold) read the records once every other field holds its values.
void TtvxCube::CalculateFields(const std::vector<TtvxCommonUVField *> &AFields, int AFirstRecord, bool AAppend)
{
    if (AFields.empty())
        return;
    for (auto *f : AFields)
        if (AAppend)
            f->UniqueValues()->BeginAppend();
        else
            f->UniqueValues()->SetLoading(true);
    auto endAppend = [&] {
        for (auto *f : AFields)
            f->UniqueValues()->EndAppend();
    };
    TtvxSourceRecord rec(this, FFields->Count());
    try {
        for (int r = AFirstRecord; r < FSourceHolder->RecordsCount(); ++r) {
            rec.SetRecNo(r);
            for (auto *f : AFields)
                f->DataLoader()->LoadValue(FSourceHolder->Slot(r, f->Index()), &rec);
        }
    } catch (...) {
        if (AAppend) // every value made so far gets its place
            endAppend();
        throw;
    }
    if (AAppend)
        endAppend();
    else
        for (auto *f : AFields)
            FinishField(f, false);
}

// Ends an append: the dictionaries of the fields read end their append,
// the records appended get the null value where no column filled them, and
// every field's split values and order are brought up to date.
void TtvxCube::FinishAppend(const std::vector<TtvxCommonUVField *> &ANow, int AFirstRecord)
{
    for (auto *f : ANow)
        f->UniqueValues()->EndAppend();
    FillUnlinkedSlots(AFirstRecord);
    for (int i = 0; i < FFields->Count(); ++i) {
        TtvxCommonUVField *f = FFields->Field(i);
        TtvxBaseUniqueValues *d = f->UniqueValues();
        if (!d || f->CalculateAfterAll())
            continue;
        d->SplitManager()->UpdateSplitValuesAfterAppend(false);
        d->Recapacity();
        if (d->Sort(false))
            d->SetIndex();
    }
}

// A source that holds its rows at hand is read a column at a time: each
// field, on a thread of its own, reads its column into its dictionary in
// row order (so that the ids are those the row loop gives), writes the ids
// into its record column and finishes its dictionary. False, with nothing
// read, when some column cannot be read so.
bool TtvxCube::ReadColumnsAtHand(const std::vector<TtvxCommonUVField *> &AFields)
{
    const int rows = FDataSource->DataSet()->RowsAtHand();
    if (rows < 0)
        return false;
    struct TColumnRead {
        TtvxCommonUVField *Field;
        const TtvxDSDataLoader *Loader;
        const TField *Column;
    };
    std::vector<TColumnRead> reads;
    for (TtvxCommonUVField *f : AFields) {
        const auto *loader = static_cast<const TtvxDSDataLoader *>(f->DataLoader());
        const TField *column = loader->ColumnAtHand();
        if (!column)
            return false;
        reads.push_back({f, loader, column});
    }
    // Columns looked up row by row cost the most: they start first.
    std::stable_partition(reads.begin(), reads.end(),
                          [](const TColumnRead &r) { return r.Column->StoredValueCount() == 0; });
    const quint32 t0 = GetTickCount();
    const int first = FSourceHolder->RecordsCount();
    std::atomic<size_t> next{0};
    RunInParallel(std::min<int>(WorkerThreads(), int(reads.size())), [&](int) {
        for (size_t i = next++; i < reads.size(); i = next++) {
            const TColumnRead &read = reads[i];
            // Each record column grows on the thread that writes it, which touches its memory first.
            std::vector<quint32> &column = FSourceHolder->Column(read.Field->Index());
            tvxReserveLarge(column, size_t(first + rows));
            column.resize(size_t(first + rows), tvxEmptySlot);
            quint32 *ids = column.data() + first;
            read.Field->UniqueValues()->SetExpectedRows(rows);
            ReadColumn(*read.Loader, *read.Column, *read.Field->UniqueValues(), ids, rows);
            FinishField(read.Field, true);
        }
    });
    FSourceHolder->AddRecords(rows); // counts them, and grows the columns no field read
    FTimeStat->DBGetDataTime += GetTickCount() - t0;
    return true;
}

// The rows are read a block at a time. While the reading thread reads a
// block, worker threads give the block before it to the dictionaries, each
// dictionary on one thread and in row order, so that its ids come out as
// one thread gives them. Only the reading thread writes the record columns
// (it alone grows them): it takes a block's ids once the workers are done.
void TtvxCube::ReadRowsInBlocks(const std::vector<TtvxCommonUVField *> &AFields)
{
    const size_t fields = AFields.size();
    std::vector<TtvxDSDataLoader *> loaders;
    std::vector<TtvxBaseUniqueValues *> dicts;
    for (TtvxCommonUVField *f : AFields) {
        loaders.push_back(static_cast<TtvxDSDataLoader *>(f->DataLoader()));
        dicts.push_back(f->UniqueValues());
    }
    std::vector<size_t> every(fields);
    for (size_t f = 0; f < fields; ++f)
        every[f] = f;
    // The fields dealt out to the workers, which start with the first full block.
    const size_t workerCount = std::clamp<size_t>(size_t(WorkerThreads() - 1), 1, std::min<size_t>(fields, 4));
    std::vector<std::vector<size_t>> shares(workerCount);
    for (size_t f = 0; f < fields; ++f)
        shares[f % workerCount].push_back(f);
    std::vector<std::unique_ptr<TWorkerThread>> workers;

    TRowBlock blocks[2] = {TRowBlock(fields), TRowBlock(fields)};
    int reading = 0;          // the block being read
    bool givenAway = false;   // the other block is with the workers
    auto takeIds = [&](const TRowBlock &ABlock) {
        for (size_t f = 0; f < fields; ++f) {
            std::vector<quint32> &column = FSourceHolder->Column(AFields[f]->Index());
            for (int r = 0; r < ABlock.Rows; ++r)
                column[size_t(ABlock.Records[size_t(r)])] = ABlock.Ids[f][size_t(r)];
        }
    };
    // Waits for every worker; answers the first failure.
    auto waitForWorkers = [&] {
        std::exception_ptr failure;
        for (auto &w : workers)
            if (std::exception_ptr e = w->Wait(); e && !failure)
                failure = e;
        return failure;
    };
    auto takeBack = [&] {
        if (!givenAway)
            return;
        givenAway = false;
        if (std::exception_ptr failure = waitForWorkers())
            std::rethrow_exception(failure);
        takeIds(blocks[1 - reading]);
    };
    auto giveAway = [&] {
        if (workers.empty())
            for (size_t w = 0; w < workerCount; ++w)
                workers.push_back(std::make_unique<TWorkerThread>());
        TRowBlock *block = &blocks[reading];
        for (size_t w = 0; w < workerCount; ++w)
            workers[w]->Post([block, &dicts, share = &shares[w]] { AddBlockValues(*block, dicts, *share); });
        givenAway = true;
        reading = 1 - reading;
        blocks[reading].Rows = 0;
    };

    TtvxDataSet *ds = FDataSource->DataSet();
    int row = 0;
    quint32 blockStart = GetTickCount();
    try {
        while (!ds->Eof()) {
            InternalOnProgress(tvxpFetchingData, row);
            TRowBlock &block = blocks[reading];
            const size_t r = size_t(block.Rows);
            // A block's records are added together, once it is read.
            block.Records[r] = FSourceHolder->RecordsCount() + block.Rows;
            for (size_t f = 0; f < fields; ++f)
                loaders[f]->ReadValue(block.Values[f][r]);
            ds->Next();
            ++row;
            if (++block.Rows == kBlockRows) {
                FSourceHolder->AddRecords(block.Rows);
                takeBack();
                giveAway();
            }
        }
        FSourceHolder->AddRecords(blocks[reading].Rows);
        takeBack();
        AddBlockValues(blocks[reading], dicts, every);
        takeIds(blocks[reading]);
    } catch (...) {
        waitForWorkers(); // the blocks stay theirs until they are done; the cube is given up
        throw;
    }
    FTimeStat->DBGetDataTime += GetTickCount() - blockStart;
}

// Records appended from a data source get the null value in fields no column
// fills (unlinked and calculated fields), so no slot is left empty.
void TtvxCube::FillUnlinkedSlots(int AFirstRecord)
{
    for (int i = 0; i < FFields->Count() && i < FSourceHolder->BaseFieldsCount(); ++i) {
        TtvxBaseUniqueValues *d = FFields->Field(i)->UniqueValues();
        if (!d)
            continue;
        // Read as kept: only a column with an empty slot is widened to be written.
        const TtvxIdColumn &column = FSourceHolder->Ids(i);
        for (int r = AFirstRecord; r < FSourceHolder->RecordsCount(); ++r)
            if (column.At(size_t(r)) == tvxEmptySlot) {
                PtvxCommonUV e = nullptr;
                d->AddNewValue(nullptr, e);
                FSourceHolder->Slot(r, i) = tvxUVId(e);
            }
    }
}

void TtvxCube::AppendFromDataSource()
{
    FTimeStat->Clear();
    const quint32 t0 = GetTickCount();
    const int before = FSourceHolder->RecordsCount();
    FCubeState = tvst_AppendingData;
    auto finish = [this, t0, before] {
        // The cube keeps its data whatever the append did: it stays active.
        for (int i = 0; i < FFields->Count(); ++i)
            if (TtvxBaseUniqueValues *d = FFields->Field(i)->UniqueValues())
                d->EndAppend();
        FillUnlinkedSlots(before);
        FSourceHolder->Recapacity();
        FFields->DeleteLoaders();
        FCubeState = tvst_Active;
        FTimeStat->FullTime += GetTickCount() - t0;
    };
    // What the dictionaries held before, so that a failed append can be undone.
    std::vector<std::pair<TtvxBaseUniqueValues *, TtvxBaseUniqueValues::TMark>> marks;
    for (int i = 0; i < FFields->Count(); ++i)
        if (TtvxBaseUniqueValues *d = FFields->Field(i)->UniqueValues()) {
            marks.emplace_back(d, d->Mark());
            TtvxAttributesManager *attrs = d->SplitManager()->AttributesManager();
            for (int k = 0; k < attrs->AttributesCount(); ++k)
                marks.emplace_back(attrs->GetAttribute(k), attrs->GetAttribute(k)->Mark());
        }
    auto rollBack = [&] {
        for (auto &[d, mark] : marks)
            d->EndAppend();
        FSourceHolder->TruncateRecords(before);
        // Newest first: an attribute's entries go before the master entries they hang on.
        for (auto it = marks.rbegin(); it != marks.rend(); ++it)
            it->first->RollBackTo(it->second);
    };
    try {
        if (FDataSource) {
            TOpenedSource source(FDataSource, *FTimeStat);
            if (source.Opened()) {
                source.InitFields(FSkipFieldsWithError);
                int linked = 0;
                TtvxSourceFields *sources = FDataSource->Fields();
                for (int i = 0; i < sources->Count(); ++i)
                    if (sources->GetField(i)->DataField()->Initialized() &&
                        FFields->LinkSourceField(sources->GetField(i)) >= 0)
                        ++linked;
                if (linked > 0)
                    RowLoop(true);
            }
        }
    } catch (...) {
        // A failed append leaves the cube as it was: no record and no value of it is kept.
        rollBack();
        finish();
        throw;
    }
    finish();
    if (FSourceHolder->RecordsCount() > before)
        SendChange(std::make_unique<TtvxCubeChangeAlert>(ccht_ChangesInData, TtvxChangesInCube{chc_AppendedData}));
}
