/*
 * Keeps the process-wide registries through which reports reach application grids and charts. Each
 * provider adds itself to its list on construction and removes itself on destruction; the two
 * lists share one class but are distinct process objects. Lookups copy a list under its lock, then
 * match providers by type and by user name, ignoring case; listing also drops disabled or unnamed
 * providers. The slice-grid provider tracks a QObject grid through a QPointer, and the chart
 * provider clears its chart when it is notified of the chart's removal.
 */
#include "report/tvxpProviders.h"

#include "platform/rtl/WatchedLink.h"

#include "report/tvxpCube.h"

#include "views/tvxChart.h"

#include "platform/report/Report.h"
#include "platform/report/ReportPage.h"

#include "platform/rtl/ProcessObjects.h"

#include <QCollator>
#include <QObject>

// --- lists ---

void TtvxpGlobalProviderList::Add(TrpxComponent *AProvider)
{
    std::lock_guard g(FLock);
    // Adding a provider that is already present does nothing.
    if (std::find(FItems.begin(), FItems.end(), AProvider) == FItems.end())
        FItems.push_back(AProvider);
}

void TtvxpGlobalProviderList::Remove(TrpxComponent *AProvider)
{
    std::lock_guard g(FLock);
    // Removes every occurrence; a provider not in the list is ignored.
    FItems.erase(std::remove(FItems.begin(), FItems.end(), AProvider), FItems.end());
}

std::vector<TrpxComponent *> TtvxpGlobalProviderList::Items()
{
    std::lock_guard g(FLock);
    // Returning a copy lets callers iterate after the lock is released while providers go on
    // adding or removing themselves.
    return FItems;
}

namespace {
// The two lists are two process objects, each of its own type.
struct TSliceGridProviderList : TtvxpGlobalProviderList {};
struct TChartProviderList : TtvxpGlobalProviderList {};
} // namespace

TtvxpGlobalProviderList &SliceGridProviderList()
{
    return TProcessObjects::Get<TSliceGridProviderList>();
}

TtvxpGlobalProviderList &ChartProviderList()
{
    return TProcessObjects::Get<TChartProviderList>();
}

// --- providers ---

TtvxpCustomProvider::TtvxpCustomProvider(TComponent *AOwner, TtvxpGlobalProviderList &AList)
    : TrpxDialogComponent(AOwner), FList(AList)
{
    // The provider is listed as soon as it exists; until it has a user name it is neither found
    // nor offered.
    FList.Add(this);
}

TtvxpCustomProvider::~TtvxpCustomProvider()
{
    // Taken out here, so lookups made after destruction do not see it.
    FList.Remove(this);
}

void TtvxpCustomProvider::SetUserName(const QString &Value)
{
    // FUserName keeps its old value when the name is refused.
    if (Value.trimmed().isEmpty())
        throw ERpxError(QStringLiteral("La propiedad UserName no acepta '%1': el nombre con que los reportes hallan "
                                       "el proveedor no puede estar en blanco.")
                            .arg(Value));
    FUserName = Value;
}

void TtvxpCustomProvider::SetName(const QString &AName)
{
    const QString old = Name();
    TrpxDialogComponent::SetName(AName);
    // Example: a provider named Prov1 with user name Prov1 that is renamed Sales gets the user
    // name Sales; had its user name been Ventas, it would stay; renaming to an empty name changes
    // nothing.
    if (!AName.isEmpty() && (FUserName.isEmpty() || FUserName == old))
        FUserName = AName;
}

void TtvxpCustomProvider::DefineProperties(TrpxPropFiler &AFiler)
{
    TrpxDialogComponent::DefineProperties(AFiler);
    AFiler.Prop(QStringLiteral("Enabled"), FEnabled);
    AFiler.Text(QStringLiteral("UserName"), [this] { return FUserName; }, [this](const QString &v) { SetUserName(v); });
}

TtvxpSliceGridProvider::TtvxpSliceGridProvider(TComponent *AOwner)
    : TtvxpCustomProvider(AOwner, SliceGridProviderList()), FPaintSizes(std::make_unique<TtvxpCrossPaintSizes>())
{
}

void TtvxpSliceGridProvider::DefineProperties(TrpxPropFiler &AFiler)
{
    TtvxpCustomProvider::DefineProperties(AFiler);
    AFiler.Prop(QStringLiteral("UseReportPaintSizes"), FUseReportPaintSizes);
    FPaintSizes->DefineProperties(AFiler, QStringLiteral("PaintSizes"));
}

void tvxpMeasureProviderSizes(TtvxpSliceGridProvider &AProvider, int AMaxColWidth)
{
    AProvider.PaintSizes()->SetAutoSizeStyle(ssAutoColWidthRestrict);
    AProvider.PaintSizes()->SetMaxColWidth(AMaxColWidth);
}

ItvxpSliceGrid *TtvxpSliceGridProvider::SliceGrid() const
{
    // Once a QObject grid is destroyed the QPointer is null, so nullptr is returned instead of the
    // stale FSliceGrid; a grid that is not a QObject is returned as set.
    if (FSliceGridIsObject && !FSliceGridObject)
        return nullptr;
    return FSliceGrid;
}

void TtvxpSliceGridProvider::SetSliceGrid(ItvxpSliceGrid *Value)
{
    FSliceGrid = Value;
    // nullptr or a grid that is not a QObject leaves the flag false, so SliceGrid returns
    // FSliceGrid unchecked.
    FSliceGridObject = dynamic_cast<QObject *>(Value);
    FSliceGridIsObject = FSliceGridObject != nullptr;
}

TrpxStyles *TtvxpSliceGridProvider::Styles()
{
    TrpxStyles *styles = nullptr;
    // Without a handler, or when the handler leaves AStyles null, the result is nullptr.
    if (onGetStyles)
        onGetStyles(this, styles);
    return styles;
}

TtvxpChartProvider::TtvxpChartProvider(TComponent *AOwner) : TtvxpCustomProvider(AOwner, ChartProviderList()) {}

void TtvxpChartProvider::DefineProperties(TrpxPropFiler &AFiler)
{
    TtvxpCustomProvider::DefineProperties(AFiler);
    AFiler.Prop(QStringLiteral("UseTVChartEvents"), FUseTVChartEvents);
}

void TtvxpChartProvider::SetChart(TtvxChart *Value)
{
    SwapWatchedLink(this, FChart, Value);
}

TtvxSlice *TtvxpChartProvider::ChartSlice() const
{
    return FChart ? FChart->Slice() : nullptr;
}

void TtvxpChartProvider::Notification(TComponent *AComponent, TOperation Operation)
{
    // Clearing the link on removal keeps Chart and ChartSlice from returning a destroyed chart.
    if (Operation == opRemove && AComponent == FChart)
        FChart = nullptr;
    TtvxpCustomProvider::Notification(AComponent, Operation);
}

// --- lookups ---

namespace {

bool sameName(const QString &A, const QString &B)
{
    // The locale-aware comparison without regard to case.
    return A.compare(B, Qt::CaseInsensitive) == 0 || A.toUpper() == B.toUpper();
}

template <class P>
P *findProvider(TtvxpGlobalProviderList &AList, const QString &AName)
{
    // An empty name never matches, not even a provider without a user name.
    if (AName.isEmpty())
        return nullptr;
    for (TrpxComponent *c : AList.Items())
        if (auto *p = dynamic_cast<P *>(c); p && sameName(p->UserName(), AName))
            return p;
    return nullptr;
}

template <class P>
std::vector<std::pair<QString, P *>> listProviders(TtvxpGlobalProviderList &AList)
{
    std::vector<std::pair<QString, P *>> out;
    for (TrpxComponent *c : AList.Items())
        if (auto *p = dynamic_cast<P *>(c); p && p->Enabled() && !p->UserName().isEmpty())
            out.emplace_back(p->UserName(), p);
    return out;
}

} // namespace

TtvxpSliceGridProvider *FindSliceGridProvider(const QString &AName)
{
    return findProvider<TtvxpSliceGridProvider>(SliceGridProviderList(), AName);
}

TtvxpChartProvider *FindChartProvider(const QString &AName)
{
    return findProvider<TtvxpChartProvider>(ChartProviderList(), AName);
}

std::vector<std::pair<QString, TtvxpSliceGridProvider *>> ListSliceGridProviders()
{
    return listProviders<TtvxpSliceGridProvider>(SliceGridProviderList());
}

std::vector<std::pair<QString, TtvxpChartProvider *>> ListChartProviders()
{
    return listProviders<TtvxpChartProvider>(ChartProviderList());
}

std::vector<std::pair<QString, TtvxpCube *>> ListReportCubes(const TrpxReport *AReport)
{
    std::vector<std::pair<QString, TtvxpCube *>> out;
    // No report, or a report without pages, gives an empty list.
    if (!AReport || AReport->Pages().empty())
        return out;
    std::vector<TrpxComponent *> all;
    // Only the first page's objects are searched.
    AReport->Pages().front()->AllObjects(all);
    for (TrpxComponent *o : all)
        if (auto *cube = dynamic_cast<TtvxpCube *>(o))
            out.emplace_back(cube->Name(), cube);
    return out;
}
