#pragma once
// The base of every exporter and the process-wide list of them. The views only
// know this base: the export buttons list the registered filters by their
// descriptions, and a grid hands the chosen one its slice (or its cube and
// rows) and a copy of its styles, then calls PerformExport.

#include "engine/tvxCubeField.h"
#include "engine/tvxThemeStyle.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/DateTime.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TStream;
class TtvxCube;
class TtvxSlice;
struct TFileDialogRequest;

enum TtvxExportTitle { rtReportHeader, rtWorksheet, rtDataHeader };

using TtvxExportTitleEvent = std::function<void(TObject *Sender, TtvxExportTitle ExportTitle, QString &Value)>;
using TtvxExportGetCubeRowCountEvent = std::function<void(TObject *Sender, int &Value)>;
using TtvxExportGetCubeRowIndexEvent = std::function<void(TObject *Sender, int ARow, int &Value)>;
using TtvxExportGetCubeColumnsEvent = std::function<void(TObject *Sender, TtvxCubeDataColumns *Value)>;

// Passed to a filter's constructor for one that is never listed in the export menus.
struct TtvxNoRegister {};

class TtvxCustomExportFilter : public TComponent {
public:
    explicit TtvxCustomExportFilter(TComponent *AOwner = nullptr);
    explicit TtvxCustomExportFilter(TtvxNoRegister);
    ~TtvxCustomExportFilter() override;

    // The text of the filter in export menus.
    virtual QString GetDescription() const { return {}; }
    // Runs one export: dialog, begin event, Start, progress, Run, and always Finish
    // once Start said yes. False only when the dialog was not accepted.
    bool PerformExport();

    // --- what is exported ---
    TtvxSlice *Slice() const { return FSlice; }
    // Also forgets the row and column hooks of an earlier raw-records export: they
    // belong to the grid that set them, which may be gone by now.
    void SetSlice(TtvxSlice *Value);
    TtvxCube *Cube() const { return FCube; }
    void SetCube(TtvxCube *Value);
    TtvxCustomThemeStyles *Styles() const { return FStyles.get(); }
    // Keeps a copy of the caller's set, of the caller's class.
    void SetStyles(const TtvxCustomThemeStyles *Value);
    TStream *Stream() const { return FStream; }
    void SetStream(TStream *Value) { FStream = Value; }

    // --- settings ---
    static QString Version() { return QStringLiteral("2.1.1"); }
    bool ShowDialog() const { return FShowDialog; }
    void SetShowDialog(bool Value) { FShowDialog = Value; }
    const QString &FileName() const { return FName; }
    void SetFileName(const QString &Value) { FName = Value; }
    const QString &DefaultPath() const { return FDefaultPath; }
    void SetDefaultPath(const QString &Value) { FDefaultPath = Value; }
    bool ShowProgress() const { return FShowProgress; }
    void SetShowProgress(bool Value) { FShowProgress = Value; }
    bool OverwritePrompt() const { return FOverwritePrompt; }
    void SetOverwritePrompt(bool Value) { FOverwritePrompt = Value; }
    TDateTime CreationTime() const { return FCreationTime; }
    void SetCreationTime(TDateTime Value) { FCreationTime = Value; }
    const QString &DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const QString &Value) { FDefaultExt = Value; }
    const QString &FilterDesc() const { return FFilterDesc; }
    void SetFilterDesc(const QString &Value) { FFilterDesc = Value; }
    bool NoRegister() const { return FNoRegister; }

    // --- titles and the rows of a raw-records export ---
    void GetTitle(TtvxExportTitle ExportTitle, QString &Value);
    QString GetTitle(TtvxExportTitle ExportTitle);
    void PrepareSaveDialog(TFileDialogRequest &Dialog) const;
    int GetCubeRowCount();
    int GetCubeRowIndex(int ARow);
    TtvxCubeDataColumns *GetCubeColumns();
    void DoProgress(int Progress);

    std::function<void(TObject *Sender)> OnBeginExport;
    TtvxExportTitleEvent OnGetTitle;
    TtvxExportGetCubeRowCountEvent OnGetCubeRowCount;
    TtvxExportGetCubeRowIndexEvent OnGetCubeRowIndex;
    TtvxExportGetCubeColumnsEvent OnGetCubeColumns;

    // Opens a file with the program set for its kind, false when there is none; tests replace it.
    static std::function<bool(const QString &)> DocumentOpener;

protected:
    // The steps of an export; the base dialog accepts, Start says yes, Run and Finish do nothing.
    virtual int ShowModal();
    virtual bool Start() { return true; }
    virtual void Run() {}
    virtual void Finish() {}

    // True while Finish runs after a Run that raised: nothing is to be committed.
    bool RunFailed() const { return FRunFailed; }
    // FileName with DefaultPath in front when it names no folder.
    QString ResolvedFileName() const;
    // Opens the written file with the program set for its kind; tells the user when none is.
    void OpenExportedFile();

    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    void Init(bool ANoRegister);
    void ProgressStart();
    void ProgressStop();

    TtvxSlice *FSlice = nullptr;                     // free-notification link
    TtvxCube *FCube = nullptr;                       // free-notification link
    std::unique_ptr<TtvxCustomThemeStyles> FStyles;  // own copy of the caller's styles
    QString FName;                                   // output file
    bool FNoRegister = false;
    bool FShowDialog = true;
    TStream *FStream = nullptr;                      // caller's output; no file is written when set
    QString FDefaultPath;
    bool FShowProgress = true;
    QString FDefaultExt;
    QString FFilterDesc;
    bool FOverwritePrompt = false;
    TDateTime FCreationTime = 0;
    std::unique_ptr<TtvxCubeDataColumns> FCubeDataColumns;
    bool FRunFailed = false;
};

struct TtvxExportFilterItem {
    TtvxCustomExportFilter *Filter = nullptr; // not owned
};

// The registered filters in registration order, which is the order of the export menus.
class TtvxExportFilterCollection {
public:
    void Register(TtvxCustomExportFilter *Filter);
    void Unregister(TtvxCustomExportFilter *Filter);
    int Count() const { return int(FItems.size()); }
    TtvxExportFilterItem *GetExportFilterItem(int Index) const { return FItems.at(size_t(Index)).get(); }
    TtvxExportFilterItem *Items(int Index) const { return GetExportFilterItem(Index); }

private:
    std::vector<std::unique_ptr<TtvxExportFilterItem>> FItems;
};

// The process's collection, one of the installed process objects, made on first use.
TtvxExportFilterCollection *GetExportFilterCollection();
