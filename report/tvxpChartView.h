#pragma once
// The report chart object: prints the chart of a slice. Its slice is its own (bound
// to a report cube), the slice of an application chart offered by a chart provider,
// or one set by code. With a provider it prints in the application chart's current
// settings, so that the printed chart looks like the one on screen. While a report
// is prepared the chart is drawn once into a picture of the object's size, which the
// prepared pages keep (the stored value "EMF", a QPicture in Qt's picture format).

#include "report/tvxpCube.h"
#include "report/tvxpKeptDesign.h"

#include "platform/report/ChartView.h"

#include "engine/tvxAlerts.h"

#include <QPicture>

#include <memory>

class TChartSeries;
class TChartSeriesClass;
class TtvxChart;
class TtvxCustomChart;
class TtvxpChartProvider;
class TtvxSlice;
class TrpxReport;

class TtvxpChartView : public TrpxChartView, public ItvxListener, public ItvxpCubeUser {
public:
    explicit TtvxpChartView(TComponent *AOwner = nullptr);
    ~TtvxpChartView() override;

    QString ClassName() const override { return QStringLiteral("TtvxpChartView"); }
    QString GetDescription() const override;
    void DefineProperties(TrpxPropFiler &AFiler) override;
    void Loaded() override;
    bool ExecuteAction(TtvxAction *Action) override;

    // The inner chart: the chart of a slice.
    TtvxChart *Chart() const;

    // --- sources ---
    TtvxpCube *Cube() const { return FCube; }
    void SetCube(TtvxpCube *Value);
    TtvxpChartProvider *tvxpChartProvider() const { return FtvxpChartProvider; }
    void SettvxpChartProvider(TtvxpChartProvider *Value);
    QString tvxpChartProviderName() const;
    void SettvxpChartProviderName(const QString &Value);
    // The slice in use: the one set by code, else the provider chart's, else the own one.
    TtvxSlice *Slice() const;
    void SetSlice(TtvxSlice *Value);
    TtvxSlice *OwnSlice() const { return FSlice.get(); }
    // The report cube closes: the layout is kept, written as it stands and taken back
    // once the cube is open again. So it is when the object leaves an open cube for
    // another source, until it reads that cube again.
    void CubeClosing(TtvxpCube *ACube) override;
    void CubeOpened(TtvxpCube *ACube) override;

    // Script procedures run from the inner chart's events.
    QString OnGetSeriesClass, OnSeriesCreated, OnChartFilled;

    // What the object lacks to draw a chart, naming the property to set, in Spanish; empty
    // when it has a slice with fields on an axis. The designer shows it in the object's box,
    // and a print without a chart says it among the report's notices.
    QString MissingForChart() const;

    // --- printing ---
    void GetData() override;
    void Draw(QPainter &APainter, double AScaleX, double AScaleY, double AOffsetX, double AOffsetY) override;
    void AfterPrint() override;
    // The picture of the last chart drawn for printing, or nullptr.
    const QPicture *EMF() const { return FEMF.get(); }

protected:
    std::unique_ptr<TCustomChart> CreateChart() override;
    void ChartRecreated() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    // The provider's chart when it has one with a slice, else nullptr.
    TtvxChart *ProviderChart() const;
    // The provider's chart when its handlers are to run too, else nullptr.
    TtvxChart *ProviderEventsChart() const;
    void BindChart();
    void PointEventsHere();
    // The designer's box of a chart that cannot be drawn: what it lacks, on its background.
    void DrawMissing(QPainter &APainter, const QRectF &ARect, double AScale, const QString &AText) const;
    void ApplyKeptSchema();
    // Keeps the layout the own slice shows on AFrom, the cube of ACube, for ACube.
    void KeepSchema(TtvxpCube *ACube, const TtvxCube *AFrom);
    // The report whose script runs the chart's events: the object's own while it prints.
    TrpxReport *PrintingReport() const;
    void ChartFilled(TtvxCustomChart *Sender);
    void GetSeriesClass(TtvxCustomChart *Sender, int ASeriesIndex, const QString &ASeriesTitle,
                        const TChartSeriesClass *&ASeriesClass);
    void SeriesCreated(TtvxCustomChart *Sender, TChartSeries *AChartSeries);

    // Stored values (tvxpChartViewStore.cpp).
    // The layout written: as kept while it waits for the cube the object reads, else the
    // own slice's as it stands.
    QByteArray SchemaValue() const;
    QByteArray CurrentSchema() const;
    void ReadSchema(const QByteArray &AData);
    QByteArray ChartPropValue() const;
    void ReadChartProp(const QByteArray &AData);
    QByteArray EMFValue() const;
    void ReadEMF(const QByteArray &AData);

    std::unique_ptr<TtvxSlice> FSlice;                 // the own slice; the object listens to it
    TtvxpCube *FCube = nullptr;                        // not owned; free-notification link
    TtvxSlice *FExternalSlice = nullptr;               // not owned
    TtvxpKeptDesign FKept;                             // a layout waiting for an active cube ("Schema")
    std::unique_ptr<QPicture> FEMF;                    // from GetData to AfterPrint, and in prepared pages
    QString FtvxpChartProviderName;
    TtvxpChartProvider *FtvxpChartProvider = nullptr;  // not owned; free-notification link
    QString FLoadCubeName;                             // read from the file, bound once the report is read
    bool FPrinting = false;                            // in GetData
};

// Settings of a chart as the bytes of its template form, and back.
QByteArray tvxpChartSettings(TtvxCustomChart &AChart);
void tvxpLoadChartSettings(TtvxCustomChart &AChart, const QByteArray &AData);
