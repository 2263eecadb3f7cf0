// The chart object's stored values: the layout of its own slice ("Schema"), the
// chart settings ("ChartProp", the chart template form) and the picture printed
// last ("EMF": the bytes of a QPicture, Qt's own picture stream beginning "QPIC").
#include "report/tvxpChartView.h"

#include "report/tvxpCube.h"
#include "report/tvxpProviders.h"

#include "views/tvxChart.h"

#include "slice/tvxSlice.h"

#include "platform/rtl/Stream.h"

namespace {

void fill(TMemoryStream &AStream, const QByteArray &AData)
{
    AStream.WriteBytes(AData);
    AStream.SetPosition(0);
}

} // namespace

QByteArray tvxpChartSettings(TtvxCustomChart &AChart)
{
    TMemoryStream stream;
    AChart.SaveToStream(stream);
    return stream.Bytes();
}

void tvxpLoadChartSettings(TtvxCustomChart &AChart, const QByteArray &AData)
{
    TMemoryStream stream;
    fill(stream, AData);
    try {
        if (!AChart.LoadFromStream(stream))
            throw ERpxError(QStringLiteral("no son los ajustes de un gráfico."));
    } catch (const ERpxError &) {
        throw;
    } catch (const Exception &e) {
        throw ERpxError(QStringLiteral("no son los ajustes de un gráfico: %1").arg(e.Message));
    }
}

// --- Schema ---

QByteArray TtvxpChartView::SchemaValue() const
{
    // A layout waiting for the cube the object reads is written as it was kept.
    const QByteArray kept = FKept.Value(FCube, 0);
    return kept.isEmpty() ? CurrentSchema() : kept;
}

QByteArray TtvxpChartView::CurrentSchema() const
{
    if (!FSlice->Cube() || !FSlice->Active())
        return QByteArray();
    TMemoryStream stream;
    FSlice->SaveToStream(&stream, {});
    return stream.Bytes();
}

void TtvxpChartView::ReadSchema(const QByteArray &AData)
{
    if (AData.isEmpty())
        return;
    if (!FSlice->Cube()) {
        FKept.Read(0, AData);
        return;
    }
    TMemoryStream stream;
    fill(stream, AData);
    FSlice->LoadFromStream(&stream);
}

// --- ChartProp ---

QByteArray TtvxpChartView::ChartPropValue() const
{
    if (!Chart())
        return QByteArray();
    TtvxChart *application = ProviderChart();
    return tvxpChartSettings(application ? *application : *Chart());
}

void TtvxpChartView::ReadChartProp(const QByteArray &AData)
{
    if (AData.isEmpty() || !Chart())
        return;
    TtvxChart *application = ProviderChart();
    if (!application) {
        tvxpLoadChartSettings(*Chart(), AData);
        return;
    }
    // With an application chart the stored settings give way to its current ones.
    tvxpLoadChartSettings(*Chart(), tvxpChartSettings(*application));
    if (FtvxpChartProvider->UseTVChartEvents()) {
        Chart()->OnGetSeriesClass = application->OnGetSeriesClass;
        Chart()->OnSeriesCreated = application->OnSeriesCreated;
        Chart()->OnChartFilled = application->OnChartFilled;
    }
}

// --- EMF ---

QByteArray TtvxpChartView::EMFValue() const
{
    if (!FEMF)
        return QByteArray();
    return QByteArray(FEMF->data(), qsizetype(FEMF->size()));
}

void TtvxpChartView::ReadEMF(const QByteArray &AData)
{
    if (AData.isEmpty())
        return;
    if (!AData.startsWith("QPIC"))
        throw ERpxError(QStringLiteral("no es el dibujo de un gráfico."));
    if (!FEMF)
        FEMF = std::make_unique<QPicture>();
    FEMF->setData(AData.constData(), uint(AData.size()));
}
