/*
 * Registers the cross-tab, its cell memo, the cube and the chart object with the report registry.
 * Each object gets its designer facts: button or image index, page categories and hidden
 * properties. The designer texts for their event signatures and property descriptions are set too,
 * and the two script modules and the component and property editors are added. Everything runs
 * from the constructor of one process object, which tvxpRegisterReportObjects fetches through
 * TProcessObjects::Get.
 */
#include "report/tvxpRegistration.h"

#include "report/tvxpChartView.h"
#include "report/tvxpComponents.h"
#include "report/tvxpCrossView.h"
#include "report/tvxpCube.h"
#include "report/tvxpPropertyEditors.h"
#include "report/tvxpProviders.h"
#include "report/tvxpScript.h"

#include "engine/tvxRes.h"

#include "platform/graphics/Bitmap.h"
#include "platform/report/ReportRegistry.h"

#include "platform/rtl/ProcessObjects.h"

namespace {

// Starts an object info whose factory makes a T owned by the given owner; the caller fills in
// images, categories and hidden properties before registering it.
template <class T>
TrpxObjectInfo info(const QString &AName)
{
    TrpxObjectInfo i;
    i.ClassName = AName;
    // The lambda captures nothing; each call makes a new T with AOwner as its owner.
    i.Create = [](TComponent *AOwner) { return new T(AOwner); };
    return i;
}

// The parameter lists of the cross-tab's script events, in the four script languages.
QString eventText(const QString &APascal, const QString &ACpp, const QString &AParams)
{
    // The lines are CRLF-separated, and the last two languages share AParams, the bare parameter
    // names. For example, eventText("(A: Integer);", "(int A)", "(A)") gives four lines, the last
    // two both ending in "(A)".
    return QStringLiteral("PascalScript=%1\r\nC++Script=%2\r\nBasicScript=%3\r\nJScript=%3").arg(APascal, ACpp, AParams);
}

void registerAll()
{
    TrpxObjectInfo memo = info<TtvxpMemoView>(QStringLiteral("TtvxpMemoView"));
    // The memo sets ImageIndex, while the cross-tab, cube and chart set ButtonBitmap instead.
    memo.ImageIndex = 2;
    memo.Categories = {QStringLiteral("report pages")};
    rpx::RegisterObject(memo);

    TrpxObjectInfo cross = info<TtvxpCrossView>(QStringLiteral("TtvxpCrossView"));
    cross.ButtonBitmap = 2;
    cross.Categories = {QStringLiteral("report pages"), QStringLiteral("dot-matrix pages")};
    // The provider name stays a property of the object but is kept out of the designer's property
    // list.
    cross.HiddenProperties = {QStringLiteral("SliceGridProviderName")};
    rpx::RegisterObject(cross);

    TrpxObjectInfo cube = info<TtvxpCube>(QStringLiteral("TtvxpCube"));
    cube.ButtonBitmap = 1;
    cube.Categories = {QStringLiteral("data pages"), QStringLiteral("dialog pages")};
    // The cube names its own category, which is registered two lines down with index 0 and its
    // caption.
    cube.Category = QStringLiteral("Tavren 2");
    rpx::RegisterObject(cube);
    rpx::RegisterCategory({QStringLiteral("Tavren 2"), 0, QStringLiteral("Tavren 2 Components")});
    // Button images are looked up by index in the program's resources; an index without a bitmap
    // gives a null QImage.
    rpx::SetButtonImages([](int AIndex) {
        TBitmap *bitmap = GetResources()->GetFRBitmap(AIndex);
        return bitmap ? bitmap->Image() : QImage();
    });

    rpx::SetText(QStringLiteral("obfrcCrossView"), QStringLiteral("Tavren 2 Cross-tab object"));
    rpx::SetText(QStringLiteral("obfrcCube"), QStringLiteral("Tavren 2 Cube object"));
    rpx::SetText(QStringLiteral("TrpxPrintCellEvent"),
                 eventText(QStringLiteral("(Memo: TrpxMemoView; RowIndex, ColumnIndex, CellIndex: Integer; RowValues, "
                                          "ColumnValues, Value: Variant);"),
                           QStringLiteral("(TrpxMemoView Memo, int RowIndex, int ColumnIndex, int CellIndex, variant "
                                          "RowValues, variant ColumnValues, variant Value)"),
                           QStringLiteral("(Memo, RowIndex, ColumnIndex, CellIndex, RowValues, ColumnValues, Value)")));
    rpx::SetText(QStringLiteral("TrpxPrintHeaderEvent"),
                 eventText(QStringLiteral("(Memo: TrpxMemoView; HeaderIndexes, HeaderValues, Value: Variant);"),
                           QStringLiteral("(TrpxMemoView Memo, variant HeaderIndexes, variant HeaderValues, variant Value)"),
                           QStringLiteral("(Memo, HeaderIndexes, HeaderValues, Value)")));
    rpx::SetText(QStringLiteral("TrpxCalcWidthEvent"),
                 eventText(QStringLiteral("(ColumnIndex: Integer; ColumnValues: Variant; var Width: Extended);"),
                           QStringLiteral("(int ColumnIndex, variant ColumnValues, float &Width)"),
                           QStringLiteral("(ColumnIndex, ColumnValues, Width)")));
    rpx::SetText(QStringLiteral("TrpxCalcHeightEvent"),
                 eventText(QStringLiteral("(RowIndex: Integer; RowValues: Variant; var Height: Extended);"),
                           QStringLiteral("(int RowIndex, variant RowValues, float &Height)"),
                           QStringLiteral("(RowIndex, RowValues, Height)")));
    // Property descriptions as name/text pairs; the texts hold non-ASCII letters, so they are
    // decoded as UTF-8, while the ASCII names go through QLatin1String.
    const std::pair<const char *, const char *> descriptions[] = {
        {"propCube", "Fuente de datos multidimensional"},
        {"propPaintSizes", "Algoritmo de cálculo de tamaño y sus valores"},
        {"propShowNames", "Determina si la cruz mostrará los nombres de los campos"},
        {"propAutoSizeStyle", "Algoritmo de cálculo de tamaño"},
        {"propDefaultColWidth", "Anchura usada por todas las celdas cuando AutoSizeStyle=ssDefault"},
        {"propDefaultRowHeight", "Altura usada por todas las celdas cuando AutoSizeStyle=ssDefault"},
        {"propMaxColWidth", "Anchura máxima de columna que se aplica cuando AutoSizeStyle=ssAutoColWidthRestrict"},
        {"propFileName", "Nombre de ficher del cubo existente"}};
    for (const auto &[name, text] : descriptions)
        rpx::SetText(QLatin1String(name), QString::fromUtf8(text));

    // The module comes from tvxpCrossScriptModule, a process object, so the registry is given the
    // address of that single instance.
    rpx::AddScriptModule(&tvxpCrossScriptModule());
    tvxpRegisterCrossEditor();
    tvxpRegisterPropertyEditors();
}

void registerChart()
{
    // Unlike the other objects, the chart object gets no page categories here.
    TrpxObjectInfo chart = info<TtvxpChartView>(QStringLiteral("TtvxpChartView"));
    chart.ButtonBitmap = 3;
    chart.HiddenProperties = {QStringLiteral("tvxpChartProviderName")};
    rpx::RegisterObject(chart);
    rpx::SetText(QStringLiteral("obfrcChartView"), QStringLiteral("Tavren 2 Chart object"));
    // The C++ line passes ASeriesType by value, while the Pascal line declares it as a var
    // parameter.
    rpx::SetText(QStringLiteral("Trpx2ChartGetSeriesClassEvent"),
                 eventText(QStringLiteral("(Sender: TtvxCustomChart; ASeriesIndex: integer; ASeriesTitle: string; var "
                                          "ASeriesType: TtvxSeriesType);"),
                           QStringLiteral("(TtvxCustomChart Sender, integer ASeriesIndex, string ASeriesTitle, "
                                          "TtvxSeriesType ASeriesType)"),
                           QStringLiteral("(Sender, ASeriesIndex, ASeriesTitle, ASeriesType)")));
    rpx::SetText(QStringLiteral("Trpx2ChartSeriesCreatedEvent"),
                 eventText(QStringLiteral("(Sender: TtvxCustomChart; AChartSeries: TChartSeries);"),
                           QStringLiteral("(TtvxCustomChart Sender, TChartSeries AChartSeries)"),
                           QStringLiteral("(Sender, AChartSeries)")));
    rpx::SetText(QStringLiteral("Trpx2ChartFilledEvent"),
                 eventText(QStringLiteral("(Sender: TtvxCustomChart);"), QStringLiteral("(TtvxCustomChart Sender)"),
                           QStringLiteral("(Sender)")));
    // The chart's script module, like the cross-tab's, is the process object its accessor returns.
    rpx::AddScriptModule(&tvxpChartScriptModule());
    tvxpRegisterChartEditor();
    tvxpRegisterChartPropertyEditors();
}

// A process object that registers on being made: once for each owner of the
// process objects, into that owner's report registry.
struct TReportObjectsRegistration {
    // The cross-tab, memo and cube are registered before the chart object.
    TReportObjectsRegistration()
    {
        registerAll();
        registerChart();
    }
    // The add-ins' markers, current while the registration lasts.
    TtvxpComponents Components;
    TtvxpChartComponents ChartComponents;
};

} // namespace

void tvxpRegisterReportObjects()
{
    // The returned object is not used; fetching it is what triggers the registration.
    TProcessObjects::Get<TReportObjectsRegistration>();
}
