/*
 * Runs a cube's life: opening it from a data source, a cube file or a stream, closing it,
 * appending records, refreshing, writing it out, editing its fields and split paths, and keeping
 * its groups as XML. Open loads through the source named by FCubeSource, sends chc_AfterOpen and
 * then restores the slice layouts kept in the slices manager, which counts slices through the
 * components listening to the cube. One-call loads and appends point the cube at a file or stream
 * through TSourceSwap, which puts the configured source back on return. Field and split edits run
 * between StartChange and EndChange, and EndChange turns the pending change kinds into one alert.
 */
#include "engine/tvxCube.h"

#include "platform/rtl/WatchedLink.h"

#include "engine/tvxAttributes.h"
#include "engine/tvxCubeFile.h"
#include "engine/tvxDefaultSettings.h"
#include "engine/tvxError.h"
#include "engine/tvxRes.h"
#include "engine/tvxSplitPaths.h"
#include "engine/tvxStreams.h"
#include "engine/tvxXml.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StreamIO.h"

#include <QDir>

#include <algorithm>

namespace {

// Points a cube at another file or stream for one load or append and puts its
// own source back afterwards, also when the load throws.
class TSourceSwap {
public:
    // Copies the current source and file name when built; the destructor writes those copies back
    // through the references, so the cube's fields must outlive the guard.
    TSourceSwap(TtvxCubeSource &ASource, QString &AFile, TStream *&AStream)
        : FSource(ASource), FFile(AFile), FStream(AStream), FOldSource(ASource), FOldFile(AFile)
    {
    }
    ~TSourceSwap()
    {
        FSource = FOldSource;
        FFile = FOldFile;
        // A source put back as tvcs_CubeStream therefore has no stream, and Open loads nothing for
        // it.
        FStream = nullptr; // a stream is the source of one call only
    }
    // Copying is deleted because each copy would write the saved source back again.
    TSourceSwap(const TSourceSwap &) = delete;
    TSourceSwap &operator=(const TSourceSwap &) = delete;

private:
    TtvxCubeSource &FSource;
    QString &FFile;
    TStream *&FStream;
    const TtvxCubeSource FOldSource;
    const QString FOldFile;
};

// A cube file's name; one with a relative folder part is taken from the program's folder.
QString cubeFilePath(const QString &AFileName)
{
    QString path = AFileName;
    // Only a relative name holding a slash after its first character is moved: "data/a.cube"
    // becomes ProgramFolder()/data/a.cube, while "a.cube" and absolute paths are returned
    // unchanged.
    if (path.lastIndexOf(QLatin1Char('/')) > 0 && QDir::isRelativePath(path))
        path = QDir(ProgramFolder()).filePath(path);
    return path;
}

// Reads a cube file into a cube of its own: raises an EtvError naming the
// file and the fault when it holds no cube that can be loaded.
void checkCubeFile(const QString &AFileName)
{
    // Any Exception, whether from opening the file or from tvxCheckCubeStream, becomes one
    // EtvError whose text holds the file name and the original message.
    try {
        TFileStream stream(cubeFilePath(AFileName), fmOpenRead | fmShareDenyNone);
        tvxCheckCubeStream(stream);
    } catch (const Exception &e) {
        throw EtvError(0, QStringLiteral("No se cargó el cubo de \"%1\": %2").arg(AFileName, e.Message));
    }
}

} // namespace

// --- slices manager ---

TtvxSlicesManager::~TtvxSlicesManager() = default;

int TtvxSlicesManager::Count() const
{
    // Only listeners that are components but not slices themselves are visited, and the slices
    // listening to each of them are summed; a slice listening to the cube directly is not counted.
    int n = 0;
    TtvxListnersManager *lm = FCube->ListnersManager();
    for (int i = 0; i < lm->Count(); ++i)
        if (auto *fm = dynamic_cast<TtvxComponent *>(lm->GetListner(i)); fm && !dynamic_cast<TtvxAbstractSlice *>(fm))
            n += fm->ListnersManager()->GetListnerByClassCount<TtvxAbstractSlice>();
    return n;
}

// Walks the components in the same order as Count, taking each one's slice count off AIndex: with
// counts 2 and 3, index 3 passes the first (3-2=1) and returns slice 1 of the second. An index
// past the end gives null.
TtvxAbstractSlice *TtvxSlicesManager::Slice(int AIndex) const
{
    TtvxListnersManager *lm = FCube->ListnersManager();
    for (int i = 0; i < lm->Count(); ++i)
        if (auto *fm = dynamic_cast<TtvxComponent *>(lm->GetListner(i)); fm && !dynamic_cast<TtvxAbstractSlice *>(fm)) {
            const int n = fm->ListnersManager()->GetListnerByClassCount<TtvxAbstractSlice>();
            if (AIndex < n)
                return fm->ListnersManager()->GetListnerByClass<TtvxAbstractSlice>(AIndex);
            AIndex -= n;
        }
    return nullptr;
}

// Layout: a little-endian quint32 slice count, then for each slice a quint32 byte length followed
// by that many bytes. Each slice is first written to a memory stream so its length can be written
// before it.
void TtvxSlicesManager::SaveSlicesToStream(TStream &AStream, TtvxItemsForStoreWithSlice AStoreItems) const
{
    const int n = Count();
    WriteLE<quint32>(AStream, quint32(n));
    for (int i = 0; i < n; ++i) {
        TMemoryStream ms;
        Slice(i)->SaveToStream(&ms, AStoreItems);
        WriteLE<quint32>(AStream, quint32(ms.Size()));
        AStream.WriteBuffer(ms.Memory(), ms.Size());
    }
}

void TtvxSlicesManager::KeepStream(std::unique_ptr<TStream> AStream, bool AOldLayout, int AMajorVersion,
                                   int AMinorVersion)
{
    // Takes ownership of the block; RestoreSlices reads it once after the next successful open.
    FStreamFromCube = std::move(AStream);
    FOldVersion = AOldLayout;
    // The selection is reset here, so KeepSelection must come after KeepStream for the oldest
    // files' selection to reach the first slice.
    FSM = FSC = FSR = -1;
    FMajorVersion = AMajorVersion;
    FMinorVersion = AMinorVersion;
}

void TtvxSlicesManager::KeepSelection(qint32 AMeasure, qint32 AColumn, qint32 ARow)
{
    FSM = AMeasure;
    FSC = AColumn;
    FSR = ARow;
}

void TtvxSlicesManager::RestoreSlices()
{
    if (!FStreamFromCube)
        return;
    // Moving the block out first means it is used once only: a second call, or one made while
    // slices are being created or loaded, finds nothing to restore.
    std::unique_ptr<TStream> block = std::move(FStreamFromCube);
    try {
        block->SetPosition(0);
        // The selection is set before the layout loads, and a slice is requested through
        // OnNeedSlice when none exists.
        if (FOldVersion && FMajorVersion < 2) {
            // The oldest files keep one slice, its layout running to the end.
            if (Count() == 0)
                NeedSlice(1);
            if (TtvxAbstractSlice *slice = Slice(0)) {
                slice->InternalSetSelected(FSM, FSC, FSR, -1, -1);
                slice->LoadFromStream(block.get());
            }
            return;
        }
        // A count, then the layouts: back to back in major version 2, sized from 3 on.
        const bool sized = !FOldVersion || FMajorVersion >= 3;
        const qint64 size = block->Size();
        if (size < 4)
            return;
        const quint32 n = ReadLE<quint32>(*block);
        // Each sized entry needs at least its 4-byte length and each unsized one at least one
        // byte: a 12-byte sized block holds 8 bytes after the count, so a count above 2 is
        // refused.
        if (n > quint32(tvxMaxSavedSlices) || qint64(n) * (sized ? 4 : 1) > size - 4)
            return; // a count the block cannot hold: nothing is made for it
        // If OnNeedSlice does not supply enough slices, nothing is loaded, so no layout goes to
        // the wrong slice.
        if (quint32(Count()) < n)
            NeedSlice(int(n));
        if (quint32(Count()) < n)
            return;
        for (quint32 i = 0; i < n; ++i) {
            TtvxAbstractSlice *slice = Slice(int(i));
            if (!sized) {
                slice->LoadFromStream(block.get());
                continue;
            }
            const quint32 bytes = ReadLE<quint32>(*block);
            // A length longer than the bytes left stops here; slices loaded earlier keep their
            // layouts.
            if (qint64(bytes) > size - block->Position())
                return;
            // Copying each layout into its own stream keeps a slice that reads too little or too
            // much from shifting the start of the next one.
            TMemoryStream ms;
            ms.CopyFrom(*block, bytes);
            ms.SetPosition(0);
            slice->LoadFromStream(&ms);
        }
    } catch (const Exception &) {
        // a damaged block restores nothing more
    }
}

// --- construction ---

TtvxCube::TtvxCube(TComponent *AOwner) : TtvxComponent(AOwner)
{
    // Every owned part is made before AfterConstruction, so code run from there finds them all in
    // place.
    FFormat = std::make_unique<TtvxDefaultFormat>();
    FCommonScript = std::make_unique<TtvxScriptStringList>();
    FSlicesManager = std::make_unique<TtvxSlicesManager>(this);
    FTimeStat = std::make_unique<TtvxCubeTimeStat>();
    FTimeStatStart = std::make_unique<TtvxCubeTimeStat>();
    FFields = std::make_unique<TtvxMasterFields>(this);
    FSourceHolder = std::make_unique<TtvxSourceHolder>(this);
    AfterConstruction();
}

TtvxCube::~TtvxCube()
{
    // The source holder goes before the fields, in the same order Close tears them down.
    BeforeDestruction();
    FSourceHolder.reset();
    FFields.reset();
}

void TtvxCube::SetDefaults()
{
    TtvxComponent::SetDefaults();
    // The base defaults come first; then the format is copied from the shared default settings.
    FFormat->Assign(GetDefaultSettings()->Format());
}

void TtvxCube::Loaded()
{
    // Applies the active flag that SetActive only recorded while the component was loading.
    SetActive(FLoadActive);
}

TStrings *TtvxCube::GetCommonScript() const
{
    return FCommonScript.get();
}

quint32 TtvxCube::GetCommonScriptChangedTick() const
{
    return FCommonScript->ChangedTick();
}

void TtvxCube::SetFormats(const TtvxDefaultFormat *Value)
{
    FFormat->Assign(Value);
}

void TtvxCube::Notification(TComponent *AComponent, TOperation Operation)
{
    // The pointer is cleared when the data source is removed, so the cube keeps no pointer to it.
    if (Operation == opRemove && AComponent == FDataSource)
        FDataSource = nullptr;
    TtvxComponent::Notification(AComponent, Operation);
}

void TtvxCube::SetDataSource(TtvxDataSource *Value)
{
    SwapWatchedLink(this, FDataSource, Value);
}

void TtvxCube::SetCaption(const QString &Value)
{
    // An unchanged caption sends no redraw alert.
    if (Value == FCaption)
        return;
    FCaption = Value;
    SendChange(std::make_unique<TtvxCubeChangeAlert>(ccht_NeedRedraw, TtvxChangesInCube{chc_Caption}));
}

// --- opening and closing ---

void TtvxCube::SetActive(bool Value)
{
    // While loading, only the wanted state is kept; Loaded applies it once loading ends.
    if (ComponentState() & csLoading) {
        FLoadActive = Value;
        return;
    }
    if (Value != Active()) {
        if (Value)
            Open();
        else
            Close();
    }
}

void TtvxCube::Open()
{
    // Does nothing unless the cube is fully inactive, so a cube that is loading or appending is
    // not opened again; nothing is opened without a source.
    if (FCubeState != tvst_NotActive || FCubeSource == tvcs_None)
        return;
    if (BeforeOpen)
        BeforeOpen(this);
    // Success is read from Active() afterwards. A cube-file load swallows its errors, while a
    // stream load's exception leaves Open unhandled.
    switch (FCubeSource) {
    case tvcs_DataSource: LoadFromDataSource(); break;
    case tvcs_CubeFile: ReadCubeFile(FCubeFile, false); break;
    case tvcs_CubeStream:
        if (FCubeStream)
            LoadCubeStream(*FCubeStream);
        break;
    default: break;
    }
    // Alerts and AfterOpen happen only when the load succeeded; slices are restored last, after
    // listeners have had chc_AfterOpen.
    if (Active()) {
        SendChange(std::make_unique<TtvxCubeChangeAlert>(ccht_All, TtvxChangesInCube{chc_AfterOpen}));
        if (AfterOpen)
            AfterOpen(this);
        FSlicesManager->RestoreSlices();
    }
}

void TtvxCube::Close()
{
    if (!Active())
        return;
    // Sets the state to inactive even when BeforeClose or a change handler throws.
    struct Guard {
        TtvxCube *c;
        ~Guard() { c->FCubeState = tvst_NotActive; }
    } guard{this};
    if (BeforeClose)
        BeforeClose(this);
    // Records and fields are replaced with fresh empty ones rather than cleared: the holder is
    // dropped first, then new fields are made, then a new holder is made for them.
    FSourceHolder.reset();
    FFields = std::make_unique<TtvxMasterFields>(this);
    FSourceHolder = std::make_unique<TtvxSourceHolder>(this);
    // Set before the alert, so listeners already see an inactive cube.
    FCubeState = tvst_NotActive;
    SendChange(std::make_unique<TtvxCubeChangeAlert>(ccht_All, TtvxChangesInCube{chc_AfterClose}));
    if (AfterClose)
        AfterClose(this);
}

bool TtvxCube::LoadFromFile(const QString &ACubeFileName)
{
    // A file that cannot be loaded leaves an open cube as it was: the file is
    // read into a cube of its own first, whose fault is raised naming it.
    if (Active())
        checkCubeFile(ACubeFileName);
    // The swap puts FCubeSource and FCubeFile back on return: after a successful load the cube is
    // open, but a later Close and Open reads the earlier source, not this file.
    TSourceSwap swap(FCubeSource, FCubeFile, FCubeStream);
    SetActive(false);
    // Kept because opening the file can change the caption and description.
    const QString caption = FCaption, description = FDescription;
    FCubeSource = tvcs_CubeFile;
    FCubeFile = ACubeFileName;
    SetActive(true);
    if (Active())
        return true;
    // A closed cube reads the file at once: when that fails, the cube keeps
    // its caption (not the file's, nor the one its opening gave it) and the
    // file is read once more to say why.
    SetCaption(caption);
    FDescription = description;
    // checkCubeFile raises when the second read also fails, so false is returned only when that
    // read finds no fault.
    checkCubeFile(ACubeFileName);
    return false;
}

bool TtvxCube::LoadFromStream(TStream *ACubeStream)
{
    // Unlike LoadFromFile, a fault while reading the stream leaves this call as an exception,
    // after the cube has already been closed.
    TSourceSwap swap(FCubeSource, FCubeFile, FCubeStream);
    SetActive(false);
    FCubeSource = tvcs_CubeStream;
    FCubeStream = ACubeStream;
    SetActive(true);
    return Active();
}

bool TtvxCube::ReadCubeFile(const QString &AFileName, bool AAppend)
{
    const QString path = cubeFilePath(AFileName);
    // An append reports through tvxRaiseAppendFailure with the name the caller gave, not the
    // resolved path.
    if (AAppend) {
        // A failed append says why; the cube keeps its records.
        try {
            TFileStream stream(path, fmOpenRead | fmShareDenyNone);
            return tvxAppendCubeStream(this, stream);
        } catch (const Exception &e) {
            tvxRaiseAppendFailure(AFileName, e);
        }
    }
    // On a first load, errors are dropped and the state goes back to inactive; Open then sees
    // Active() false.
    try {
        TFileStream stream(path, fmOpenRead | fmShareDenyNone);
        LoadCubeStream(stream);
    } catch (const Exception &) {
        // errors of a cube file are not reported; a failed load leaves the cube inactive
        FCubeState = tvst_NotActive;
    }
    // A first load always returns false; callers judge it by Active().
    return false;
}

void TtvxCube::LoadCubeStream(TStream &AStream)
{
    const quint32 t0 = GetTickCount();
    // On any exit, a load left in tvst_LoadingData is marked inactive and the elapsed ticks are
    // added to FullTime. Unsigned subtraction survives the tick counter wrapping: from 4294967000
    // to 200 it adds 496.
    struct Guard {
        TtvxCube *c;
        quint32 t0;
        ~Guard()
        {
            if (c->FCubeState == tvst_LoadingData)
                c->FCubeState = tvst_NotActive;
            c->FTimeStat->FullTime += GetTickCount() - t0;
        }
    } guard{this, t0};
    tvxLoadCubeStream(this, AStream);
}

bool TtvxCube::AppendFromFile(const QString &ACubeFileName)
{
    // Returns Active() after the append, not whether records were added; AppendData gives that.
    if (!Active())
        return false;
    TSourceSwap swap(FCubeSource, FCubeFile, FCubeStream);
    FCubeSource = tvcs_CubeFile;
    FCubeFile = ACubeFileName;
    AppendData();
    return Active();
}

bool TtvxCube::AppendFromStream(TStream *ACubeStream)
{
    if (!Active())
        return false;
    TSourceSwap swap(FCubeSource, FCubeFile, FCubeStream);
    FCubeSource = tvcs_CubeStream;
    FCubeStream = ACubeStream;
    AppendData();
    return Active();
}

bool TtvxCube::AppendData()
{
    // Appends only to a fully active cube with a source.
    if (FCubeState != tvst_Active || FCubeSource == tvcs_None)
        return false;
    // Records count as appended when the holder's record count grew; this branch neither clears
    // nor times FTimeStat.
    if (FCubeSource == tvcs_DataSource) {
        const int before = FSourceHolder->RecordsCount();
        AppendFromDataSource();
        return FSourceHolder->RecordsCount() > before;
    }
    // The time statistics describe only this append.
    FTimeStat->Clear();
    const quint32 t0 = GetTickCount();
    bool appended = false;
    // The outer handler adds the elapsed time and rethrows, so FullTime covers failed appends as
    // well.
    try {
        if (FCubeSource == tvcs_CubeFile) {
            appended = ReadCubeFile(FCubeFile, true);
        } else if (FCubeStream) {
            try {
                appended = tvxAppendCubeStream(this, *FCubeStream);
            } catch (const Exception &e) {
                tvxRaiseAppendFailure(QString(), e);
            }
        }
    } catch (...) {
        FTimeStat->FullTime += GetTickCount() - t0;
        throw;
    }
    FTimeStat->FullTime += GetTickCount() - t0;
    // The data-changed alert goes out only when records were added and the cube is still open.
    if (appended && Active())
        SendChange(std::make_unique<TtvxCubeChangeAlert>(ccht_ChangesInData, TtvxChangesInCube{chc_AppendedData}));
    return appended;
}

void TtvxCube::Refresh(bool SaveFilters)
{
    if (!Active())
        return;
    auto ms = std::make_unique<TMemoryStream>();
    // Groups and charts are always kept; filters only when asked.
    TtvxItemsForStoreWithSlice items{tvxiss_Groups, tvxiss_Charts};
    if (SaveFilters)
        items.Include(tvxiss_Filters);
    FSlicesManager->SaveSlicesToStream(*ms, items);
    // Open's own RestoreSlices runs first on whatever block was kept before; the layouts saved
    // here are kept and restored after it.
    Close();
    Open();
    // Major version 3 of the new layout makes RestoreSlices read the sized entries
    // SaveSlicesToStream wrote.
    FSlicesManager->KeepStream(std::move(ms), false, 3, 0);
    FSlicesManager->RestoreSlices();
}

// --- cube file ---

int TtvxCube::SaveToStream(TStream &ACubeStream, TCompressionLevel ACompressionLevel, TtvxFilterManager *AFilter)
{
    // Lives for the whole write; its Count afterwards is the value returned.
    TtvxClippedTexts clipped;
    // Puts the cube lock back to its earlier value and clears the save filter even when writing
    // throws; the lock is held while writing.
    struct Writing {
        TtvxCube *c;
        bool wasLocked;
        ~Writing()
        {
            c->FCubeLock = wasLocked;
            c->FSaveFilter = nullptr;
        }
    } writing{this, FCubeLock};
    FCubeLock = true;
    FSaveFilter = AFilter;
    tvxWriteCubeFile(this, ACubeStream, ACompressionLevel, AFilter);
    return clipped.Count();
}

int TtvxCube::SaveToFile(const QString &ACubeFileName, TtvxFilterManager *AFilter)
{
    int clipped = 0;
    // The lambda writes into the stream handed over by SaveFileThroughRename, at the cube's
    // configured compression level, and takes the clipped count out by reference.
    SaveFileThroughRename(ACubeFileName,
                          [&](TStream &s) { clipped = SaveToStream(s, FCubeFileCompressionLevel, AFilter); });
    return clipped;
}

// --- change protocol ---

void TtvxCube::EndChange(TtvxChangesInCube AChanges, int AFieldIndex, TObject *AMasterField, int ASplitFieldIndex)
{
    // When EndChangeMerge returns false nothing is sent, and the pending kinds stay in FChanges,
    // which is cleared only further down.
    if (!EndChangeMerge(FChanges, AChanges))
        return;
    TtvxChangesInCube S = FChanges;
    int fi = -1, si = -1;
    TObject *m = nullptr;
    // True only when the whole pending set is that one kind.
    auto alone = [&](TtvxChangeInCube c) { return S == TtvxChangesInCube{c}; };
    // The first kind found in this order decides. Alone, it keeps the indices it needs; mixed with
    // others it adds chc_FieldsList and every index stays -1. So {chc_DeletedField} sends
    // AFieldIndex, while {chc_DeletedField, chc_Caption} sends a fields-list change with index -1.
    // A set already holding chc_FieldsList keeps all indices at -1.
    if (S.Contains(chc_FieldsList)) {
    } else if (S.Contains(chc_AddedFields)) {
        if (!alone(chc_AddedFields))
            S.Include(chc_FieldsList);
    } else if (S.Contains(chc_DeletedField)) {
        if (alone(chc_DeletedField))
            fi = AFieldIndex;
        else
            S.Include(chc_FieldsList);
    } else if (S.Contains(chc_ChangedSplits)) {
        if (alone(chc_ChangedSplits)) {
            fi = AFieldIndex;
            m = AMasterField;
        } else
            S.Include(chc_FieldsList);
    } else if (S.Contains(chc_GroupsChanged)) {
        if (alone(chc_GroupsChanged))
            fi = AFieldIndex;
        else
            S.Include(chc_FieldsList);
    } else {
        // The one-split kinds are looked up in this order, and the first one present decides.
        for (TtvxChangeInCube c : {chc_AddedOneSplit, chc_DeletedOneSplit, chc_DeletingOneSplit})
            if (S.Contains(c)) {
                if (alone(c)) {
                    fi = AFieldIndex;
                    m = AMasterField;
                    si = ASplitFieldIndex;
                } else
                    S.Include(chc_FieldsList);
                break;
            }
    }
    const TtvxChangesInCube splitKinds{chc_ChangedSplits, chc_AddedOneSplit, chc_DeletingOneSplit, chc_DeletedOneSplit};
    std::unique_ptr<TtvxChangeAlert> alert;
    // A split alert goes out only when every pending kind is a split kind; an empty set also gets
    // one.
    if ((S - splitKinds).IsEmpty())
        alert = std::make_unique<TtvxCubeSplitsChangeAlert>(CubeChangeTypeOf(S), S, fi, m, si);
    else
        alert = std::make_unique<TtvxCubeChangeAlert>(CubeChangeTypeOf(S), S, fi);
    // Cleared before sending, so a handler that starts and ends its own change begins from an
    // empty set.
    FChanges.Clear();
    SendChange(std::move(alert));
    FinishChange();
}

// --- fields and splits ---

void TtvxCube::AddCFields(const std::vector<TtvxCFieldProperties> &AFields)
{
    // An empty list starts no change round and sends no alert.
    if (AFields.empty())
        return;
    StartChange();
    std::vector<TtvxCommonUVField *> added;
    for (const auto &p : AFields) {
        const int i = FFields->AddCField(p);
        FSourceHolder->AddField(i);
        added.push_back(FFields->Field(i));
        // Cube files keep calculated fields as stored fields with their values:
        // no file can compute them again.
        added.back()->SetSaved(true);
    }
    // Fields without a dictionary are dropped before calculating.
    added.erase(std::remove_if(added.begin(), added.end(), [](TtvxCommonUVField *f) { return !f->UniqueValues(); }),
                added.end());
    // Calculated from record 0 as a first load, so their dictionaries are finished too.
    CalculateFields(added, 0, false);
    FSourceHolder->Recapacity();
    EndChange({chc_AddedFields});
}

void TtvxCube::DeleteFieldAt(int AFieldIndex)
{
    // An index out of range is ignored without a change round.
    if (AFieldIndex < 0 || AFieldIndex >= FFields->Count())
        return;
    StartChange();
    FFields->DeleteFieldAt(AFieldIndex);
    FSourceHolder->DeleteField(AFieldIndex);
    EndChange({chc_DeletedField}, AFieldIndex);
}

void TtvxCube::AddDatePath(TtvxCommonUVField *AField, TtvxDateType ADatePath)
{
    TtvxSplitManager *sm = AField->UniqueValues()->SplitManager();
    // Needs date splitting on and the path not yet used, so adding the same path twice does
    // nothing.
    if (!sm->UseDateSplit() || sm->DatePathsManager()->GetUseDatePath(ADatePath))
        return;
    StartChange();
    const int idx = sm->DatePathsManager()->CreateDatePath(ADatePath);
    // The mask holds only the new path's bit (path 3 gives 8), so only its values are filled; date
    // paths go in the third argument, time paths in the second.
    AField->UniqueValues()->FillSplitValues({}, 0, quint64(1) << ADatePath);
    EndChange({chc_AddedOneSplit}, AField->Index(), AField, idx);
}

void TtvxCube::AddTimePath(TtvxCommonUVField *AField, TtvxTimeType ATimePath)
{
    TtvxSplitManager *sm = AField->UniqueValues()->SplitManager();
    if (!sm->UseTimeSplit() || sm->TimePathsManager()->GetUseTimePath(ATimePath))
        return;
    StartChange();
    const int idx = sm->TimePathsManager()->CreateTimePath(ATimePath);
    AField->UniqueValues()->FillSplitValues({}, quint64(1) << ATimePath, 0);
    EndChange({chc_AddedOneSplit}, AField->Index(), AField, idx);
}

void TtvxCube::RemoveDatePath(TtvxCommonUVField *AField, TtvxDateType ADatePath)
{
    TtvxSplitManager *sm = AField->UniqueValues()->SplitManager();
    if (!sm->UseDateSplit() || !sm->DatePathsManager()->GetUseDatePath(ADatePath))
        return;
    // Read before deleting, because the path's field is gone afterwards.
    const int idx = sm->DatePathsManager()->GetDatePathField(ADatePath)->Index();
    // Two rounds: chc_DeletingOneSplit is announced while the path still exists, and
    // chc_DeletedOneSplit after it is gone, both with the same split index.
    StartChange();
    EndChange({chc_DeletingOneSplit}, AField->Index(), AField, idx);
    StartChange();
    sm->DatePathsManager()->DeleteDatePath(ADatePath);
    EndChange({chc_DeletedOneSplit}, AField->Index(), AField, idx);
}

void TtvxCube::RemoveTimePath(TtvxCommonUVField *AField, TtvxTimeType ATimePath)
{
    TtvxSplitManager *sm = AField->UniqueValues()->SplitManager();
    if (!sm->UseTimeSplit() || !sm->TimePathsManager()->GetUseTimePath(ATimePath))
        return;
    const int idx = sm->TimePathsManager()->GetTimePathField(ATimePath)->Index();
    StartChange();
    EndChange({chc_DeletingOneSplit}, AField->Index(), AField, idx);
    StartChange();
    sm->TimePathsManager()->DeleteTimePath(ATimePath);
    EndChange({chc_DeletedOneSplit}, AField->Index(), AField, idx);
}

void TtvxCube::SetDatePaths(int AFieldIndex, TtvxDateTypes ADatePaths)
{
    TtvxCommonUVField *f = FFields->Field(AFieldIndex);
    TtvxSplitManager *sm = f->UniqueValues()->SplitManager();
    if (!sm->UseDateSplit())
        return;
    StartChange();
    // The whole set is applied, then every split value of the field is filled again.
    sm->DatePathsManager()->ApplyDatePaths(ADatePaths);
    f->UniqueValues()->RefillSplitValues();
    EndChange({chc_ChangedSplits}, AFieldIndex);
}

void TtvxCube::SetTimePaths(int AFieldIndex, TtvxTimeTypes ATimePaths)
{
    TtvxCommonUVField *f = FFields->Field(AFieldIndex);
    TtvxSplitManager *sm = f->UniqueValues()->SplitManager();
    if (!sm->UseTimeSplit())
        return;
    StartChange();
    sm->TimePathsManager()->ApplyTimePaths(ATimePaths);
    f->UniqueValues()->RefillSplitValues();
    EndChange({chc_ChangedSplits}, AFieldIndex);
}

void TtvxCube::RemoveAttribute(TtvxCommonUVField *AField, const QString &ACustomPathName)
{
    const int k = AField->UniqueValues()->SplitManager()->AttributesManager()->FindAttribute(ACustomPathName);
    // An unknown attribute name is ignored.
    if (k >= 0)
        RemoveAttribute(AField, k);
}

void TtvxCube::RemoveAttribute(TtvxCommonUVField *AField, int AAttributeIndex)
{
    StartChange();
    AField->UniqueValues()->SplitManager()->AttributesManager()->RemoveAttribute(AAttributeIndex);
    // The alert names the field and master field but no split index.
    EndChange({chc_ChangedSplits}, AField->Index(), AField);
}

bool TtvxCube::AddAttribute(TtvxCommonUVField *AField, const TtvxFieldProperties &AFieldProperties,
                            TtvxAttributeType AAttributeType)
{
    TtvxAttributesManager *am = AField->UniqueValues()->SplitManager()->AttributesManager();
    // A reference attribute needs a dataset to read: nothing is added, nothing announced.
    if (am->FindAttribute(AFieldProperties.CubeFieldName) >= 0 || AAttributeType == tvxsft_Reference)
        return false;
    StartChange();
    TtvxBaseUniqueValues *dict = am->AddStreamAttribute(AFieldProperties, AAttributeType);
    // Only the new attribute's values are filled; both path masks are zero.
    AField->UniqueValues()->FillSplitValues({dict}, 0, 0);
    EndChange({chc_AddedOneSplit}, AField->Index(), AField, dict->tvField()->Index());
    return true;
}

// --- groups ---

void TtvxCube::SaveGroupsToXMLItem(TtvxXMLItem *AItem, bool AOnlyForNotSavedFields)
{
    // The root is named groups with version 2 and a timestamp; every field with a dictionary then
    // adds its own groups.
    AItem->SetName(QStringLiteral("groups"));
    AItem->SetIntProp(QStringLiteral("version"), 2);
    AItem->SetProp(QStringLiteral("timestamp"), DateTimeToStr(Now()));
    for (int i = 0; i < FFields->Count(); ++i)
        if (TtvxBaseUniqueValues *d = FFields->Field(i)->UniqueValues())
            d->SaveGroupsToXML(AItem, AOnlyForNotSavedFields);
}

void TtvxCube::SaveGroupsToXML(TtvxXMLDocument &AXMLDoc)
{
    SaveGroupsToXMLItem(AXMLDoc.Root(), false);
}

void TtvxCube::SaveGroupsToStream(TStream &AStream)
{
    TtvxXMLDocument doc;
    doc.SetAutoIndent(true);
    SaveGroupsToXML(doc);
    doc.SaveToStream(AStream);
}

void TtvxCube::SaveGroupsToFile(const QString &AGroupsFileName)
{
    // fmCreate replaces any existing file.
    TFileStream f(AGroupsFileName, fmCreate);
    SaveGroupsToStream(f);
}

bool TtvxCube::LoadGroupsFromXMLItem(TtvxXMLItem *AItem, bool AClearGroups, bool AAppending)
{
    // A root of another name returns false without a change round.
    if (AItem->Name() != QLatin1String("groups"))
        return false;
    StartChange();
    try {
        if (AClearGroups)
            ClearGroups();
        for (int i = 0; i < AItem->Count(); ++i) {
            // Items are matched to fields by their name attribute; unknown names and fields
            // without a dictionary are skipped.
            const int fi = FFields->FieldIndex(AItem->Items(i)->GetProp(QStringLiteral("name")));
            if (fi >= 0 && FFields->Field(fi)->UniqueValues())
                FFields->Field(fi)->UniqueValues()->LoadGroupsFromXML(AItem->Items(i), AAppending);
        }
    } catch (...) {
        // The change round is closed on both paths, so a throwing group load still ends it before
        // rethrowing.
        EndChange({}, -1);
        throw;
    }
    EndChange({}, -1);
    return true;
}

bool TtvxCube::LoadGroupsFromXML(TtvxXMLDocument &AXMLDoc)
{
    // Always clears the existing groups and loads without appending.
    return LoadGroupsFromXMLItem(AXMLDoc.Root(), true);
}

bool TtvxCube::LoadGroupsFromStream(TStream &AStream)
{
    char head[2];
    // The stream must begin with an XML declaration at its current position; on false it stays
    // moved past the bytes read.
    if (AStream.Read(head, 2) < 2 || head[0] != '<' || head[1] != '?')
        return false;
    // Steps back so the XML reader sees the whole declaration.
    AStream.Seek(-2, soCurrent);
    TtvxXMLDocument doc;
    doc.LoadFromStream(AStream);
    return LoadGroupsFromXML(doc);
}

bool TtvxCube::LoadGroupsFromFile(const QString &AGroupsFileName)
{
    TFileStream f(AGroupsFileName, fmOpenRead | fmShareDenyWrite);
    return LoadGroupsFromStream(f);
}

void TtvxCube::ClearGroups()
{
    for (int i = 0; i < FFields->Count(); ++i)
        if (TtvxBaseUniqueValues *d = FFields->Field(i)->UniqueValues())
            d->ClearGroups();
}

bool TtvxCube::GetCustomAttributeValue(const QString &AMasterFieldName, const QString &ASplitPathName,
                                       const Variant &AMasterValue, Variant &ASplitPathValue)
{
    // The data source is asked first; the event is consulted only when it gives no value, and
    // false comes back when neither does.
    if (FDataSource && FDataSource->GetCustomAttributeValue(AMasterFieldName, ASplitPathName, AMasterValue, ASplitPathValue))
        return true;
    if (OnGetCustomAttributeValue)
        return OnGetCustomAttributeValue(this, AMasterFieldName, ASplitPathName, AMasterValue, ASplitPathValue);
    return false;
}
