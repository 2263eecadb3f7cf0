#pragma once
// The components through which reports reach the application's views: a
// slice-grid provider and a chart provider live on an application form and offer
// one grid or chart to every report under a user name; report objects find them
// in two process-wide lists by that name (compared without regard to case).

#include "report/tvxpCrossPaintSizes.h"

#include "platform/report/ReportComponent.h"

#include <QPointer>

#include <functional>
#include <mutex>
#include <vector>

class QObject;
class TtvxChart;
class TtvxSlice;
class TtvxSliceGridStyles;
class TrpxReport;
class TrpxStyles;

// What a report needs of an application slice grid. The grid implements it; when it is
// also a QObject the providers notice its destruction.
class ItvxpSliceGrid {
public:
    virtual ~ItvxpSliceGrid() = default;
    virtual TtvxSlice *GridSlice() const = 0;
    virtual const TtvxSliceGridStyles *GridStyles() const = 0;
};

// A list of providers guarded by its own lock. The two lists are installed
// process objects; a provider goes before them, as the forms that hold it do.
class TtvxpGlobalProviderList {
public:
    void Lock() { FLock.lock(); }
    void Unlock() { FLock.unlock(); }
    void Add(TrpxComponent *AProvider);
    void Remove(TrpxComponent *AProvider);
    // A copy taken under the lock.
    std::vector<TrpxComponent *> Items();

private:
    std::recursive_mutex FLock;
    std::vector<TrpxComponent *> FItems;
};

TtvxpGlobalProviderList &SliceGridProviderList();
TtvxpGlobalProviderList &ChartProviderList();

// What the two providers share: the user name that reports look them up by.
class TtvxpCustomProvider : public TrpxDialogComponent {
public:
    TtvxpCustomProvider(TComponent *AOwner, TtvxpGlobalProviderList &AList);
    ~TtvxpCustomProvider() override;

    QString Version() const { return QStringLiteral("2.1.1"); }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    QString UserName() const { return FUserName; }
    // A name that is blank after trimming raises ERpxError naming the property; kept untrimmed.
    void SetUserName(const QString &Value);
    TrpxReport *ReportRef = nullptr; // not owned

    // The user name follows the component name until it is set differently.
    void SetName(const QString &AName) override;
    void DefineProperties(TrpxPropFiler &AFiler) override;

private:
    TtvxpGlobalProviderList &FList;
    bool FEnabled = true;
    QString FUserName;
};

class TtvxpSliceGridProvider : public TtvxpCustomProvider {
public:
    explicit TtvxpSliceGridProvider(TComponent *AOwner = nullptr);

    QString ClassName() const override { return QStringLiteral("TtvxpSliceGridProvider"); }
    void DefineProperties(TrpxPropFiler &AFiler) override;

    // The grid, or nullptr (also once a grid that is a QObject was destroyed).
    ItvxpSliceGrid *SliceGrid() const;
    void SetSliceGrid(ItvxpSliceGrid *Value);
    TtvxpCrossPaintSizes *PaintSizes() const { return FPaintSizes.get(); }
    void SetPaintSizes(const TtvxpCrossPaintSizes *Value) { FPaintSizes->Assign(Value); }
    bool UseReportPaintSizes() const { return FUseReportPaintSizes; }
    void SetUseReportPaintSizes(bool Value) { FUseReportPaintSizes = Value; }
    // Asked for a style sheet when a cross-tab prints the grid; may leave it null.
    std::function<void(TtvxpSliceGridProvider *Sender, TrpxStyles *&AStyles)> onGetStyles;
    TrpxStyles *Styles();

private:
    ItvxpSliceGrid *FSliceGrid = nullptr;
    QPointer<QObject> FSliceGridObject; // set when the grid is a QObject
    bool FSliceGridIsObject = false;
    std::unique_ptr<TtvxpCrossPaintSizes> FPaintSizes;
    bool FUseReportPaintSizes = false;
};

// The sizes the program gives the grid it offers to report templates that set none of their
// own: measured from the texts, values whole on one line, captions wrapped between words within
// AMaxColWidth, the table narrowed to its page where it fits.
void tvxpMeasureProviderSizes(TtvxpSliceGridProvider &AProvider, int AMaxColWidth = 120);

// Offers an application chart to reports: report charts print its slice in its settings.
class TtvxpChartProvider : public TtvxpCustomProvider {
public:
    explicit TtvxpChartProvider(TComponent *AOwner = nullptr);

    QString ClassName() const override { return QStringLiteral("TtvxpChartProvider"); }
    void DefineProperties(TrpxPropFiler &AFiler) override;

    // The chart, or nullptr (also once it was destroyed).
    TtvxChart *Chart() const { return FChart; }
    void SetChart(TtvxChart *Value);
    // Report charts take the application chart's event handlers too.
    bool UseTVChartEvents() const { return FUseTVChartEvents; }
    void SetUseTVChartEvents(bool Value) { FUseTVChartEvents = Value; }
    // The chart's slice when the provider has a chart with one, else nullptr.
    TtvxSlice *ChartSlice() const;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    TtvxChart *FChart = nullptr; // not owned; free-notification link
    bool FUseTVChartEvents = true;
};

// The first provider in list order whose user name equals AName without regard to case.
TtvxpSliceGridProvider *FindSliceGridProvider(const QString &AName);
TtvxpChartProvider *FindChartProvider(const QString &AName);
// The enabled providers that have a user name: (user name, provider), in list order.
std::vector<std::pair<QString, TtvxpSliceGridProvider *>> ListSliceGridProviders();
std::vector<std::pair<QString, TtvxpChartProvider *>> ListChartProviders();
// The report cubes on the report's first page, by name, in page order.
class TtvxpCube;
std::vector<std::pair<QString, TtvxpCube *>> ListReportCubes(const TrpxReport *AReport);
