#include "report/tvxpChartView.h"

#include "platform/rtl/WatchedLink.h"

#include "report/tvxpCube.h"
#include "report/tvxpPropertyEditors.h"
#include "report/tvxpProviders.h"
#include "report/tvxpScript.h"

#include "views/tvxChart.h"

#include "slice/tvxSlice.h"

#include "platform/report/Report.h"
#include "platform/report/ReportRegistry.h"

#include <QPainter>
#include <QScopedValueRollback>

// --- lifecycle ---

TtvxpChartView::TtvxpChartView(TComponent *AOwner)
    : TrpxChartView(AOwner), FSlice(std::make_unique<TtvxSlice>(nullptr)), FKept(this, 1)
{
    FSlice->ListnersManager()->AddListner(this);
    RecreateChart();
}

TtvxpChartView::~TtvxpChartView()
{
    BeforeDestruction();
    TtvxpCube::MoveUser(this, FCube, nullptr);
    FEMF.reset();
    // The inner chart leaves the slices it listens to before they go.
    DestroyChart();
    FSlice->ListnersManager()->RemoveListner(this);
    FSlice.reset();
}

std::unique_ptr<TCustomChart> TtvxpChartView::CreateChart()
{
    return std::make_unique<TtvxChart>();
}

void TtvxpChartView::ChartRecreated()
{
    BindChart();
    PointEventsHere();
}

TtvxChart *TtvxpChartView::Chart() const
{
    return static_cast<TtvxChart *>(TrpxChartView::Chart());
}

QString TtvxpChartView::GetDescription() const
{
    return rpx::Text(QStringLiteral("obfrcChartView"));
}

void TtvxpChartView::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == opRemove) {
        FKept.Forget(AComponent, AComponent == FCube);
        if (AComponent == FCube)
            SetCube(nullptr);
        // A provider that goes leaves the object on its own slice.
        if (AComponent == FtvxpChartProvider) {
            FtvxpChartProvider = nullptr;
            BindChart();
        }
    }
    TrpxChartView::Notification(AComponent, Operation);
}

bool TtvxpChartView::ExecuteAction(TtvxAction *Action)
{
    if (!Action || !dynamic_cast<TtvxSliceChangeAlert *>(Action->ChangeAlert()))
        return false;
    Chart()->SetActive(true);
    return true;
}

// --- properties ---

void TtvxpChartView::DefineProperties(TrpxPropFiler &AFiler)
{
    TrpxChartView::DefineProperties(AFiler);
    AFiler.Text(QStringLiteral("Cube"), [this] { return FCube ? FCube->Name() : QString(); },
                [this](const QString &v) {
                    // Components of the same report are found once the whole file is read.
                    FLoadCubeName = v;
                });
    AFiler.Text(QStringLiteral("tvxpChartProviderName"), [this] { return tvxpChartProviderName(); },
                [this](const QString &v) { SettvxpChartProviderName(v); });
    AFiler.Prop(QStringLiteral("OnGetSeriesClass"), OnGetSeriesClass);
    AFiler.Prop(QStringLiteral("OnSeriesCreated"), OnSeriesCreated);
    AFiler.Prop(QStringLiteral("OnChartFilled"), OnChartFilled);
    AFiler.Binary(QStringLiteral("Schema"), [this] { return SchemaValue(); },
                  [this](const QByteArray &v) { ReadSchema(v); });
    AFiler.Binary(QStringLiteral("ChartProp"), [this] { return ChartPropValue(); },
                  [this](const QByteArray &v) { ReadChartProp(v); });
    AFiler.Binary(QStringLiteral("EMF"), [this] { return EMFValue(); }, [this](const QByteArray &v) { ReadEMF(v); });
}

void TtvxpChartView::Loaded()
{
    // A cube read with a report is one of its report cubes, as the inspector takes it.
    if (const QString cubeName = std::exchange(FLoadCubeName, QString()); Report() && !cubeName.isEmpty())
        SetCube(static_cast<TtvxpCube *>(tvxpLinkTarget(*this, QStringLiteral("Cube"), cubeName, [](auto *o) {
            return dynamic_cast<const TtvxpCube *>(o) != nullptr;
        })));
    ApplyKeptSchema();
    BindChart();
}

// --- sources ---

TtvxSlice *TtvxpChartView::Slice() const
{
    if (FExternalSlice)
        return FExternalSlice;
    if (TtvxChart *chart = ProviderChart())
        return chart->Slice();
    return FSlice.get();
}

void TtvxpChartView::SetSlice(TtvxSlice *Value)
{
    FExternalSlice = Value;
    BindChart();
}

TtvxChart *TtvxpChartView::ProviderChart() const
{
    TtvxChart *chart = FtvxpChartProvider ? FtvxpChartProvider->Chart() : nullptr;
    return chart && chart->Slice() ? chart : nullptr;
}

TtvxChart *TtvxpChartView::ProviderEventsChart() const
{
    TtvxChart *chart = FtvxpChartProvider ? FtvxpChartProvider->Chart() : nullptr;
    return chart && FtvxpChartProvider->UseTVChartEvents() ? chart : nullptr;
}

void TtvxpChartView::BindChart()
{
    if (Chart())
        Chart()->SetSlice(Slice());
}

void TtvxpChartView::PointEventsHere()
{
    TtvxChart *chart = Chart();
    chart->OnGetSeriesClass = [this](TtvxCustomChart *Sender, int AIndex, const QString &ATitle,
                                     const TChartSeriesClass *&AClass) { GetSeriesClass(Sender, AIndex, ATitle, AClass); };
    chart->OnChartFilled = [this](TtvxCustomChart *Sender) { ChartFilled(Sender); };
    chart->OnSeriesCreated = [this](TtvxCustomChart *Sender, TChartSeries *ASeries) { SeriesCreated(Sender, ASeries); };
}

void TtvxpChartView::SetCube(TtvxpCube *Value)
{
    // The layout shown on the cube left stays the object's, for when it reads that cube again.
    if (FCube && Value != FCube)
        KeepSchema(FCube, FCube->Cube());
    TtvxpCube::MoveUser(this, FCube, Value);
    SwapWatchedLink(this, FCube, Value);
    if (Value) {
        Chart()->SetSlice(FSlice.get());
        PointEventsHere();
        FSlice->SetCube(Value->Cube());
        SettvxpChartProvider(nullptr);
    } else {
        FSlice->SetCube(nullptr);
    }
    ApplyKeptSchema();
}

void TtvxpChartView::SettvxpChartProvider(TtvxpChartProvider *Value)
{
    SwapWatchedLink(this, FtvxpChartProvider, Value);
    if (Value) {
        SetCube(nullptr);
        FtvxpChartProviderName = Value->UserName();
    } else {
        FtvxpChartProviderName.clear();
    }
    BindChart();
}

QString TtvxpChartView::tvxpChartProviderName() const
{
    return FtvxpChartProvider ? FtvxpChartProvider->UserName() : FtvxpChartProviderName;
}

void TtvxpChartView::SettvxpChartProviderName(const QString &Value)
{
    // A name that matches no provider leaves the object on its own slice, without a message.
    FtvxpChartProviderName = Value;
    TtvxpChartProvider *provider = FindChartProvider(Value);
    SwapWatchedLink(this, FtvxpChartProvider, provider);
    if (provider)
        SetCube(nullptr);
    BindChart();
}

void TtvxpChartView::ApplyKeptSchema()
{
    if (!FCube)
        return;
    // Read before the cube was known, the layout waits for the first one bound.
    FKept.Adopt(FCube);
    if (!FKept.WaitsFor(FCube) || !FCube->Active())
        return;
    ReadSchema(FKept.Take(FCube, 0));
    BindChart();
}

void TtvxpChartView::KeepSchema(TtvxpCube *ACube, const TtvxCube *AFrom)
{
    // Only a layout the own slice shows on that cube; one still waiting for the cube stays.
    if (!ACube || ACube->IsDestroying() || FSlice->Cube() != AFrom || !FSlice->Active() || FKept.WaitsFor(ACube))
        return;
    FKept.Keep(ACube, {CurrentSchema()});
}

void TtvxpChartView::CubeClosing(TtvxpCube *ACube)
{
    if (ACube == FCube)
        KeepSchema(ACube, ACube->OwnCube());
}

void TtvxpChartView::CubeOpened(TtvxpCube *ACube)
{
    if (ACube == FCube)
        ApplyKeptSchema();
}

QString TtvxpChartView::MissingForChart() const
{
    const TtvxSlice *slice = Slice();
    if (slice && slice->Cube() && slice->HaveLayout())
        return QString();
    if (FCube && !FCube->Active())
        return FCube->WhyNotOpen(Name());
    if (slice && slice->Cube() && ProviderChart())
        return QStringLiteral("%1 dibuja la gráfica %2 de la aplicación, que no tiene campos en filas ni en "
                              "columnas: elíjalos en la rejilla de la aplicación o en el editor del gráfico (doble "
                              "clic sobre él).")
            .arg(Name(), FtvxpChartProvider->UserName());
    if (slice && slice->Cube())
        return QStringLiteral("%1 no tiene campos en filas ni en columnas: elíjalos en el editor del gráfico (doble "
                              "clic sobre él).")
            .arg(Name());
    if (!FtvxpChartProvider && !FtvxpChartProviderName.isEmpty())
        return QStringLiteral("%1 nombra en tvxpChartProvider la gráfica '%2', que la aplicación no ofrece: elija "
                              "otra, o un cubo del reporte en la propiedad Cube.")
            .arg(Name(), FtvxpChartProviderName);
    return QStringLiteral("%1 no tiene datos que dibujar: elija un cubo del reporte en la propiedad Cube o una "
                          "gráfica de la aplicación en tvxpChartProvider.")
        .arg(Name());
}

// --- printing ---

void TtvxpChartView::GetData()
{
    TrpxChartView::GetData();
    // The report's script runs the chart's events while the chart fills for the print only:
    // not while the report is read, nor in the designer.
    const QScopedValueRollback printing(FPrinting, true);
    TtvxSlice *slice = Slice();
    // A cube whose file did not open says so, naming the file, in place of what to set.
    if (FCube && slice == FSlice.get() && FCube->SayOpenFault())
        return;
    // Without a laid-out slice the object prints what its chart shows, with no new picture,
    // and the print says what to set.
    if (const QString missing = MissingForChart(); !missing.isEmpty()) {
        if (TrpxReport *report = Report())
            report->AddNotice(missing + QStringLiteral(" El gráfico se imprime vacío."));
        return;
    }
    if (TrpxReport *report = Report())
        report->SetProgressMessage(rpx::Text(QStringLiteral("crBuildMx")));
    TtvxChart *chart = Chart();
    chart->SetSlice(slice);
    if (TtvxChart *application = ProviderChart()) {
        // The printed chart looks like the one on screen now.
        const QByteArray settings = tvxpChartSettings(*application);
        PointEventsHere();
        tvxpLoadChartSettings(*chart, settings);
    }
    chart->SetActive(false);
    chart->SetActive(true);
    chart->SetColor(Color() == clNone ? clWhite : Color());
    const QRect bounds(0, 0, qRound(Width()), qRound(Height()));
    FEMF = std::make_unique<QPicture>();
    QPainter painter(FEMF.get());
    chart->Draw(painter, bounds);
    painter.end();
    FEMF->setBoundingRect(bounds);
}

void TtvxpChartView::Draw(QPainter &APainter, double AScaleX, double AScaleY, double AOffsetX, double AOffsetY)
{
    // In the designer (the object lies in a report) a chart that cannot be drawn says why.
    if (const QString missing = FEMF || !Report() ? QString() : MissingForChart(); !missing.isEmpty()) {
        DrawMissing(APainter, DeviceRect(AScaleX, AScaleY, AOffsetX, AOffsetY), AScaleX, missing);
        return;
    }
    if (!FEMF) {
        TrpxChartView::Draw(APainter, AScaleX, AScaleY, AOffsetX, AOffsetY);
        return;
    }
    const QRectF r = DeviceRect(AScaleX, AScaleY, AOffsetX, AOffsetY);
    DrawBackground(APainter, r);
    const QRect source = FEMF->boundingRect();
    if (source.width() > 0 && source.height() > 0 && r.width() >= 1 && r.height() >= 1) {
        // The picture is stretched over the object's rectangle. Played on a device of
        // another resolution it grows by the ratio of the two: that is taken back here.
        const QPaintDevice *device = APainter.device();
        const double fx = device ? double(FEMF->logicalDpiX()) / device->logicalDpiX() : 1;
        const double fy = device ? double(FEMF->logicalDpiY()) / device->logicalDpiY() : 1;
        APainter.save();
        APainter.translate(r.topLeft());
        APainter.scale(fx * r.width() / source.width(), fy * r.height() / source.height());
        APainter.drawPicture(-source.topLeft(), *FEMF);
        APainter.restore();
    }
    DrawFrame(APainter, r, AScaleX);
}

void TtvxpChartView::DrawMissing(QPainter &APainter, const QRectF &ARect, double AScale, const QString &AText) const
{
    DrawBackground(APainter, ARect);
    APainter.save();
    QFont font = APainter.font();
    font.setPixelSize(std::max(1, qRound(12 * AScale)));
    APainter.setFont(font);
    APainter.setPen(Qt::darkRed);
    const double gap = 6 * AScale;
    APainter.drawText(ARect.adjusted(gap, gap, -gap, -gap), Qt::AlignCenter | Qt::TextWordWrap, AText);
    APainter.restore();
    DrawFrame(APainter, ARect, AScale);
}

void TtvxpChartView::AfterPrint()
{
    TrpxChartView::AfterPrint();
    FEMF.reset();
}

// --- the inner chart's events ---

TrpxReport *TtvxpChartView::PrintingReport() const
{
    return FPrinting ? Report() : nullptr;
}

void TtvxpChartView::ChartFilled(TtvxCustomChart *Sender)
{
    if (TtvxChart *application = ProviderEventsChart(); application && application->OnChartFilled)
        application->OnChartFilled(Sender);
    if (TrpxReport *report = PrintingReport()) {
        std::vector<TrpxScriptParam> params{tvxpChartParam(Sender)};
        report->RunEvent(Name(), QStringLiteral("OnChartFilled"), OnChartFilled, params);
    }
}

void TtvxpChartView::GetSeriesClass(TtvxCustomChart *Sender, int ASeriesIndex, const QString &ASeriesTitle,
                                    const TChartSeriesClass *&ASeriesClass)
{
    if (TtvxChart *application = ProviderEventsChart(); application && application->OnGetSeriesClass)
        application->OnGetSeriesClass(Sender, ASeriesIndex, ASeriesTitle, ASeriesClass);
    TrpxReport *report = PrintingReport();
    if (!report)
        return;
    std::vector<TrpxScriptParam> params{tvxpChartParam(Sender), Variant(ASeriesIndex), Variant(ASeriesTitle),
                                        Variant(int(SeriesClassToSeriesType(ASeriesClass)))};
    if (!report->RunEvent(Name(), QStringLiteral("OnGetSeriesClass"), OnGetSeriesClass, params))
        return;
    // A series type the table does not hold becomes the bar series.
    int type = stTBarSeries;
    try {
        if (params.size() > 3 && params[3].Value.IsOrdinal())
            type = params[3].Value.AsInteger();
    } catch (const Exception &) {
    }
    ASeriesClass = SeriesTypeClasses(type) ? SeriesTypeClasses(type) : SeriesTypeClasses(stTBarSeries);
}

void TtvxpChartView::SeriesCreated(TtvxCustomChart *Sender, TChartSeries *AChartSeries)
{
    if (TtvxChart *application = ProviderEventsChart(); application && application->OnSeriesCreated)
        application->OnSeriesCreated(Sender, AChartSeries);
    if (TrpxReport *report = PrintingReport()) {
        std::vector<TrpxScriptParam> params{tvxpChartParam(Sender), tvxpSeriesParam(AChartSeries)};
        report->RunEvent(Name(), QStringLiteral("OnSeriesCreated"), OnSeriesCreated, params);
    }
}
