/*
 * Implements the base of every exporter: its entry in the process-wide collection, the links to
 * the exported slice or cube, its own copy of the styles, and the fixed order of an export run.
 * PerformExport drives the virtual steps ShowModal, Start, Run and Finish, with progress reported
 * through the cube around Run. Subclasses call the title, row and column helpers from their Run.
 * SetSlice also sets the cube, and the cached data columns are emptied whenever the cube changes
 * or is destroyed. The collection holds plain pointers, so each registered filter removes itself
 * in its destructor.
 */
#include "export/tvxExportFilter.h"

#include "platform/rtl/WatchedLink.h"

#include "slice/tvxSlice.h"

#include "engine/tvxCube.h"
#include "engine/tvxUtils.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/ProcessObjects.h"
#include "platform/widgets/Dialogs.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <typeinfo>

// Default opener. It can be replaced or emptied, and an empty one makes OpenExportedFile go
// straight to its warning.
std::function<bool(const QString &)> TtvxCustomExportFilter::DocumentOpener = OpenDocument;

// --- life ---

TtvxCustomExportFilter::TtvxCustomExportFilter(TComponent *AOwner) : TComponent(AOwner)
{
    Init(false);
}

TtvxCustomExportFilter::TtvxCustomExportFilter(TtvxNoRegister) : TComponent(nullptr)
{
    Init(true);
}

void TtvxCustomExportFilter::Init(bool ANoRegister)
{
    FNoRegister = ANoRegister;
    if (!FNoRegister)
        GetExportFilterCollection()->Register(this);
    // Each filter starts with its own styles object, so Styles() is never null and SetStyles can
    // compare classes against it.
    FStyles = TtvxCustomThemeStyles::Create<TtvxCustomThemeStyles>(nullptr);
    FCubeDataColumns = std::make_unique<TtvxCubeDataColumns>();
}

TtvxCustomExportFilter::~TtvxCustomExportFilter()
{
    FCubeDataColumns.reset();
    FStyles.reset();
    // A filter freed after the process objects has no collection to leave.
    TtvxExportFilterCollection *filters = TProcessObjects::Find<TtvxExportFilterCollection>();
    if (filters && !FNoRegister)
        filters->Unregister(this);
}

// Forgets a slice or cube that is being destroyed, so later calls see null instead of a freed
// object. The cached columns go with the cube because Update built them from it.
void TtvxCustomExportFilter::Notification(TComponent *AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FSlice)
        FSlice = nullptr;
    if (AComponent == FCube) {
        FCube = nullptr;
        FCubeDataColumns->Clear();
    }
}

// --- what is exported ---

void TtvxCustomExportFilter::SetSlice(TtvxSlice *Value)
{
    SwapWatchedLink(this, FSlice, Value);
    OnGetCubeRowCount = nullptr;
    OnGetCubeRowIndex = nullptr;
    OnGetCubeColumns = nullptr;
    // The cube follows the slice, and a null slice clears the cube as well.
    SetCube(Value ? Value->Cube() : nullptr);
}

void TtvxCustomExportFilter::SetCube(TtvxCube *Value)
{
    SwapWatchedLink(this, FCube, Value);
    // Any SetCube call, even with the same cube, drops the cached columns; GetCubeColumns rebuilds
    // them on demand.
    FCubeDataColumns->Clear();
}

void TtvxCustomExportFilter::SetStyles(const TtvxCustomThemeStyles *Value)
{
    // A null Value keeps the current styles.
    if (!Value)
        return;
    // When the classes differ, an object of Value's class replaces the old one first, so that
    // Assign always copies between objects of one class.
    if (typeid(*FStyles) != typeid(*Value))
        FStyles = Value->NewOfSameClass();
    FStyles->Assign(Value);
}

// --- running an export ---

int TtvxCustomExportFilter::ShowModal()
{
    return mrOk;
}

bool TtvxCustomExportFilter::PerformExport()
{
    // Stamped at the start of each run, before any dialog, overwriting a value set with
    // SetCreationTime.
    FCreationTime = Now();
    // Only mrOk goes on. After a refused dialog there is no begin event, Start or Finish.
    if (FShowDialog && ShowModal() != mrOk)
        return false;
    if (OnBeginExport)
        OnBeginExport(this);
    // A Start that says no ends the run as done, with nothing written and no progress or Finish
    // call.
    if (!Start())
        return true;
    FRunFailed = false;
    try {
        ProgressStart();
        Run();
    } catch (...) {
        // Finish still runs after a failure, with RunFailed true so the subclass can drop its
        // output. The flag is reset before rethrowing so the next run starts clean.
        FRunFailed = true;
        ProgressStop();
        Finish();
        FRunFailed = false;
        throw;
    }
    ProgressStop();
    Finish();
    return true;
}

// Progress goes through the cube; an export without one (an XML for Analysis
// export that has no slice) reports none.
void TtvxCustomExportFilter::ProgressStart()
{
    if (FShowProgress && FCube)
        FCube->InternalOnProgressStart(tvxpExporting);
}

void TtvxCustomExportFilter::ProgressStop()
{
    if (FShowProgress && FCube)
        FCube->InternalOnProgressStop(tvxpExporting);
}

void TtvxCustomExportFilter::DoProgress(int Progress)
{
    if (FShowProgress && FCube)
        FCube->InternalOnProgress(tvxpExporting, Progress);
}

void TtvxCustomExportFilter::OpenExportedFile()
{
    // The warning shows the path with the platform's own separators.
    if (DocumentOpener && DocumentOpener(FName))
        return;
    MessageDlg(QStringLiteral("El archivo se exportó a \"%1\", pero no se pudo abrir: ningún programa está "
                              "configurado para abrir este tipo de archivo.")
                   .arg(QDir::toNativeSeparators(FName)),
               mtWarning, mbOK);
}

QString TtvxCustomExportFilter::ResolvedFileName() const
{
    // The name is returned as it is when it is empty, when there is no default path, or when it
    // contains '/'. For example, "out.html" with default path "/data" becomes "/data/out.html",
    // while "sub/out.html" stays as it is.
    if (FName.isEmpty() || FDefaultPath.isEmpty() || FName.contains(QLatin1Char('/')))
        return FName;
    return QDir(FDefaultPath).filePath(FName);
}

// --- titles, dialog and raw rows ---

void TtvxCustomExportFilter::GetTitle(TtvxExportTitle ExportTitle, QString &Value)
{
    const QString caption = FCube ? FCube->Caption() : QString();
    // Worksheet and data-header titles use the cube's caption unless it is empty. OnGetTitle sees
    // the default and may replace any title last.
    switch (ExportTitle) {
    case rtReportHeader:
        Value = QStringLiteral("Tavren Export");
        break;
    case rtWorksheet:
        Value = caption.isEmpty() ? QStringLiteral("Cube data") : caption;
        break;
    case rtDataHeader:
        Value = caption.isEmpty() ? QStringLiteral("Report Data") : caption;
        break;
    }
    if (OnGetTitle)
        OnGetTitle(this, ExportTitle, Value);
}

QString TtvxCustomExportFilter::GetTitle(TtvxExportTitle ExportTitle)
{
    QString value;
    GetTitle(ExportTitle, value);
    return value;
}

void TtvxCustomExportFilter::PrepareSaveDialog(TFileDialogRequest &Dialog) const
{
    Dialog.OverwritePrompt = FOverwritePrompt;
    Dialog.FileName = FName;
    Dialog.Filter = FFilterDesc;
    Dialog.DefaultExt = FDefaultExt;
}

int TtvxCustomExportFilter::GetCubeRowCount()
{
    // Zero without a cube or without source records. The hook receives that default and may change
    // it.
    int value = FCube && FCube->SourceHolder() ? FCube->SourceHolder()->RecordsCount() : 0;
    if (OnGetCubeRowCount)
        OnGetCubeRowCount(this, value);
    return value;
}

int TtvxCustomExportFilter::GetCubeRowIndex(int ARow)
{
    // Row r reads record r unless OnGetCubeRowIndex maps it to another record.
    int value = ARow;
    if (OnGetCubeRowIndex)
        OnGetCubeRowIndex(this, ARow, value);
    return value;
}

TtvxCubeDataColumns *TtvxCustomExportFilter::GetCubeColumns()
{
    // When the hook is set it fills the columns and Update is not called. With neither a hook nor
    // a cube, the columns come back as last left, which is empty after any cube change.
    if (OnGetCubeColumns)
        OnGetCubeColumns(this, FCubeDataColumns.get());
    else if (FCube)
        FCubeDataColumns->Update(FCube);
    return FCubeDataColumns.get();
}

// --- the collection ---

void TtvxExportFilterCollection::Register(TtvxCustomExportFilter *Filter)
{
    if (!Filter)
        return;
    // A second Register of the same filter is ignored, so a filter appears in the menus once.
    const bool listed = std::any_of(FItems.begin(), FItems.end(), [&](const auto &i) { return i->Filter == Filter; });
    if (!listed)
        FItems.push_back(std::make_unique<TtvxExportFilterItem>(TtvxExportFilterItem{Filter}));
}

void TtvxExportFilterCollection::Unregister(TtvxCustomExportFilter *Filter)
{
    // Removes every item pointing at Filter; an unknown filter leaves the list unchanged.
    std::erase_if(FItems, [&](const auto &i) { return i->Filter == Filter; });
}

TtvxExportFilterCollection *GetExportFilterCollection()
{
    return &TProcessObjects::Get<TtvxExportFilterCollection>();
}
