/*
 * Tests saving and loading chart templates in XML, as written by SaveToStream and read by
 * LoadFromStream; the slice's chart manager layout; and a little-endian binary form that Legacy
 * builds field by field. The loader keeps the current value for unknown enum names, reads a
 * missing Boolean as false and a missing count as 0, and throws on an unknown series class or
 * damaged binary input without changing the chart. The last test uses a scripted dialog service to
 * check the save and load template dialogs and the OnSaveTemplate handler.
 */
#include "ChartTestSupport.h"

#include "engine/tvxXml.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StreamIO.h"
#include "platform/widgets/Dialogs.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

QString xmlOf(TtvxCustomChart &AChart)
{
    TBytesStream stream;
    AChart.SaveToStream(stream);
    // The stream is decoded as UTF-8 so attribute text can be searched as a QString.
    return QString::fromUtf8(stream.Bytes());
}

bool load(TtvxCustomChart &AChart, const QByteArray &ABytes)
{
    TBytesStream stream(ABytes);
    return AChart.LoadFromStream(stream);
}

QByteArray chartXml(const QString &AProperties, const QString &AExtra = {})
{
    // Builds the smallest document the loader accepts: one chart_properties element carrying the
    // given attributes, with any extra elements after it.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>"
                          "<chart><chart_properties %1/>%2</chart>")
        .arg(AProperties, AExtra)
        .toUtf8();
}

// A template in the binary form that earlier versions wrote.
struct Legacy {
    // Holds the header the constructor writes, followed by whatever U8 and I32 add, in the order
    // the loader reads them.
    TBytesStream Bytes;
    explicit Legacy(quint16 AVersion, const QByteArray &AClass = "TLineSeries")
    {
        // The header is the format number as a 16-bit word, then the class name's byte length as a
        // 16-bit word, then the name bytes.
        WriteLE<quint16>(Bytes, AVersion);
        WriteLE<quint16>(Bytes, quint16(AClass.size()));
        Bytes.WriteBytes(AClass);
    }
    // Both writers return *this so that the fields of a template can be chained in reading order.
    Legacy &U8(quint8 V) { WriteLE<quint8>(Bytes, V); return *this; }
    Legacy &I32(qint32 V) { WriteLE<qint32>(Bytes, V); return *this; }
    QByteArray Data() const { return Bytes.Bytes(); }
};

} // namespace

TEST_F(ChartOnSlice, XmlTemplatesRoundTripTheSettings)
{
    Chart.BeginUpdate();
    Chart.SettvSeriesType(stTLineSeries);
    Chart.SetStackType(mbStacked100);
    Chart.SetTypeChartData(tcd_ByAxisAxis);
    Chart.SetCategoriesAxis(ar_ColAxis);
    Chart.SetSeriesAxis(ar_RowAxis);
    Chart.SetCategoriesFieldCount(2);
    Chart.SetSeriesFieldCount(0);
    Chart.SetMeasureFieldIndex(1);
    Chart.SetLogType(ltFullLog);
    Chart.SetMarksShowStyle(ssAlways);
    Chart.SetSkipNullPoints(true);
    Chart.SetAllSeriesMarksStyle(smsPercent);
    Chart.Legend().SetVisible(false);
    Chart.SetView3D(false);
    Chart.EndUpdate();
    const QString xml = xmlOf(Chart);
    // Booleans are written as "-1" for true and "0" for false, and enums by name.
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<chart_properties SeriesType=\"TLineSeries\" StackType=\"mbStacked100\" TypeChartData=\"tcd_ByAxisAxis\" "
        "CategoriesAxis=\"ar_ColAxis\" SeriesAxis=\"ar_RowAxis\" CategoriesFieldCount=\"2\" SeriesFieldCount=\"0\" "
        "MeasureFieldIndex=\"1\" LogType=\"ltFullLog\" MarksShowStyle=\"ssAlways\" SkipNullPoints=\"-1\" "
        "AllSeriesMarksStyle=\"smsPercent\" Legend_Visible=\"0\" View3D=\"0\"/>")))
        << qPrintable(xml);
    EXPECT_FALSE(xml.contains(QStringLiteral("View3DProperties"))); // 2D
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml")));

    TtvxChart copy;
    ASSERT_TRUE(load(copy, xml.toUtf8()));
    EXPECT_EQ(copy.tvSeriesType(), stTLineSeries);
    EXPECT_EQ(copy.SeriesType(), &TLineSeries::StaticClass());
    EXPECT_EQ(copy.StackType(), mbStacked100);
    EXPECT_EQ(copy.TypeChartData(), tcd_ByAxisAxis);
    EXPECT_EQ(copy.CategoriesAxis(), ar_ColAxis);
    EXPECT_EQ(copy.SeriesAxis(), ar_RowAxis);
    EXPECT_EQ(copy.CategoriesFieldCount(), 2);
    EXPECT_EQ(copy.SeriesFieldCount(), 0);
    EXPECT_EQ(copy.MeasureFieldIndex(), 1);
    EXPECT_EQ(copy.MarksShowStyle(), ssAlways);
    EXPECT_TRUE(copy.SkipNullPoints());
    EXPECT_EQ(copy.AllSeriesMarksStyle(), smsPercent);
    EXPECT_FALSE(copy.Legend().Visible());
    EXPECT_FALSE(copy.View3D());
    // The loaded log type shows on the axes.
    EXPECT_EQ(copy.LogType(), ltFullLog);
    EXPECT_TRUE(copy.LeftAxis().Logarithmic());
    EXPECT_TRUE(copy.BottomAxis().Logarithmic());
    // section('>', 2, -1) drops the XML declaration and the chart's opening tag, so everything
    // after them must match exactly.
    EXPECT_EQ(xmlOf(copy).section('>', 2, -1), xml.section('>', 2, -1)); // all but the time stamp
}

TEST_F(ChartOnSlice, TheSliceKeepsItsChartsInALayout)
{
    ASSERT_EQ(Slice.ChartsManager()->Count(), 1);
    EXPECT_EQ(Slice.ChartsManager()->GetChart(0), static_cast<ItvxChart *>(&Chart));
    Chart.SettvSeriesType(stTPieSeries);
    Chart.SetCategoriesFieldCount(2);
    TtvxXMLItem layout;
    // The manager writes one chart element per chart it holds. Loading that element back restores
    // pie and two category fields over the settings changed in between.
    Slice.ChartsManager()->SaveToXML(&layout);
    ASSERT_EQ(layout.Count(), 1);
    EXPECT_EQ(layout.Items(0)->Name(), QStringLiteral("chart"));

    Chart.SettvSeriesType(stTLineSeries);
    Chart.SetCategoriesFieldCount(1);
    Slice.ChartsManager()->LoadFromXML(&layout);
    EXPECT_EQ(Chart.tvSeriesType(), stTPieSeries);
    EXPECT_EQ(Chart.CategoriesFieldCount(), 2);

    Chart.SetSlice(nullptr); // a chart that leaves the slice is no longer one of its charts
    EXPECT_EQ(Slice.ChartsManager()->Count(), 0);
}

TEST(ChartTemplate, ThreeDimensionalSettingsAreKeptIn3DOnly)
{
    TtvxChart chart;
    chart.SetView3D(true);
    chart.SetChart3DPercent(40);
    chart.View3DOptions().Rotation = 20;
    chart.View3DOptions().Orthogonal = false;
    const QString xml = xmlOf(chart);
    // The View3DProperties element is written only because View3D is on.
    EXPECT_TRUE(xml.contains(QStringLiteral("<View3DProperties Chart3DPercent=\"40\" Elevation=\"345\" "
                                            "Orthogonal=\"0\" HorizOffset=\"0\" VertOffset=\"0\" Perspective=\"15\" "
                                            "Rotation=\"20\" Tilt=\"0\" Zoom=\"100\"/>")))
        << qPrintable(xml);
    TtvxChart copy;
    ASSERT_TRUE(load(copy, xml.toUtf8()));
    EXPECT_TRUE(copy.View3D());
    EXPECT_EQ(copy.Chart3DPercent(), 40);
    EXPECT_EQ(copy.View3DOptions().Rotation, 20);
    EXPECT_FALSE(copy.View3DOptions().Orthogonal);
}

TEST(ChartTemplate, MissingAndUnknownAttributes)
{
    TtvxChart chart;
    chart.SetStackType(mbStacked);
    ASSERT_TRUE(chart.Legend().Visible());
    // This document names no legend, 3D or count attributes, so the loader applies its values for
    // missing attributes.
    ASSERT_TRUE(load(chart, chartXml(QStringLiteral("SeriesType=\"TAreaSeries\" StackType=\"mbSideways\" "
                                                   "TypeChartData=\"tcd_Nowhere\""))));
    EXPECT_EQ(chart.tvSeriesType(), stTAreaSeries);
    EXPECT_EQ(chart.StackType(), mbStacked);          // an unknown stacking keeps the current one
    EXPECT_EQ(chart.TypeChartData(), tcd_ByAxisMeasures); // so does any unknown name
    EXPECT_FALSE(chart.Legend().Visible());           // a missing Boolean reads False
    EXPECT_FALSE(chart.View3D());
    EXPECT_EQ(chart.CategoriesFieldCount(), 0);       // a missing count reads 0
}

TEST(ChartTemplate, AnUnknownSeriesClassRaisesAndChangesNothing)
{
    TtvxChart chart;
    // The unknown class throws before anything is applied, so the full log type listed after it
    // never takes effect.
    EXPECT_THROW(load(chart, chartXml(QStringLiteral("SeriesType=\"TGanttSeries\" LogType=\"ltFullLog\""))),
                 EClassNotFound);
    EXPECT_EQ(chart.tvSeriesType(), stTBarSeries);
    EXPECT_EQ(chart.LogType(), ltSimple);
}

TEST(ChartTemplate, AStreamShorterThanItsMarkLoadsNothing)
{
    TtvxChart chart;
    // Neither an empty stream nor a single '<' is read as a template; the load returns false
    // instead of throwing.
    EXPECT_FALSE(load(chart, QByteArray("<")));
    EXPECT_FALSE(load(chart, QByteArray()));
}

TEST(ChartTemplate, ALegacyVersion1TemplateSetsOnlyClassLogAndMarks)
{
    TtvxChart chart;
    chart.SetView3D(true);
    chart.SetChart3DPercent(33);
    Legacy t(1, "TLineSeries");
    // After the class name, a format-1 template holds one byte the loader overwrites, the log
    // type, the marks display and the marks style, then one 32-bit integer.
    t.U8(0 /* overwritten */).U8(ltHalfLog).U8(ssAlways).U8(smsValue).I32(12345);
    int changes = 0;
    chart.OnChangeChart = [&](TtvxCustomChart *) { ++changes; };
    ASSERT_TRUE(load(chart, t.Data()));
    EXPECT_EQ(chart.tvSeriesType(), stTLineSeries);
    EXPECT_EQ(chart.LogType(), ltHalfLog);
    EXPECT_TRUE(chart.LeftAxis().Logarithmic());
    EXPECT_FALSE(chart.BottomAxis().Logarithmic());
    EXPECT_EQ(chart.MarksShowStyle(), ssAlways);
    EXPECT_EQ(chart.AllSeriesMarksStyle(), smsValue);
    // A format-1 template sets only the class, the log type and the two marks settings; 3D, legend
    // and data arrangement keep the values the chart already had.
    EXPECT_TRUE(chart.View3D());
    EXPECT_EQ(chart.Chart3DPercent(), 33);
    EXPECT_TRUE(chart.Legend().Visible());
    EXPECT_EQ(chart.TypeChartData(), tcd_ByAxisMeasures);
    EXPECT_EQ(changes, 2); // the rebuild, then the end of the load
}

TEST(ChartTemplate, ALegacyVersion4TemplateCarriesDataSettings3DAndLegend)
{
    TtvxChart chart;
    Legacy t(4, "THorizBarSeries");
    // Format 4 adds the data arrangement, the categories and series axes and three counts: 2
    // categories fields, 3 series fields and measure index 1.
    t.U8(tcd_ByAxisAxis).U8(ar_ColAxis).U8(ar_RowAxis).I32(2).I32(3).I32(1);
    t.U8(ltFullLog).U8(ssNone).U8(smsLabelPercentTotal);
    // Then comes the 3D block: flag 1, percent 25, elevation 10, orthogonal 0, then five integers
    // ending with rotation 4 and tilt 5, and zoom 90; the last byte, 0, hides the legend.
    t.U8(1).I32(25).I32(10).U8(0).I32(1).I32(2).I32(3).I32(4).I32(5).I32(90);
    t.U8(0);
    ASSERT_TRUE(load(chart, t.Data()));
    EXPECT_EQ(chart.tvSeriesType(), stTHorizBarSeries);
    EXPECT_EQ(chart.TypeChartData(), tcd_ByAxisAxis);
    EXPECT_EQ(chart.CategoriesAxis(), ar_ColAxis);
    EXPECT_EQ(chart.SeriesAxis(), ar_RowAxis);
    EXPECT_EQ(chart.CategoriesFieldCount(), 2);
    EXPECT_EQ(chart.SeriesFieldCount(), 3);
    EXPECT_EQ(chart.MeasureFieldIndex(), 1);
    EXPECT_TRUE(chart.BottomAxis().Logarithmic());
    EXPECT_EQ(chart.AllSeriesMarksStyle(), smsLabelPercentTotal);
    EXPECT_TRUE(chart.View3D());
    EXPECT_EQ(chart.Chart3DPercent(), 25);
    EXPECT_EQ(chart.View3DOptions().Elevation, 10);
    EXPECT_FALSE(chart.View3DOptions().Orthogonal);
    EXPECT_EQ(chart.View3DOptions().Rotation, 4);
    EXPECT_EQ(chart.View3DOptions().Tilt, 5);
    EXPECT_EQ(chart.View3DOptions().Zoom, 90);
    EXPECT_FALSE(chart.Legend().Visible());
}

TEST(ChartTemplate, ADamagedLegacyTemplateRaisesAndChangesNothing)
{
    auto v3 = [](const QByteArray &AClass, quint8 ALog, quint8 AMarks, quint8 AStyle) {
        Legacy t(3, AClass);
        // Builds a format-3 template in which only the class name and the three single-byte
        // settings vary, so each case damages one field.
        t.U8(0).U8(ALog).U8(AMarks).U8(AStyle).I32(0).U8(0).U8(1);
        return t.Data();
    };
    Legacy longName(3, QByteArray(300, 'T'));
    struct Case {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"log type out of range", v3("TBarSeries", 3, 0, 0)},
        {"marks out of range", v3("TBarSeries", 0, 2, 0)},
        {"marks style out of range", v3("TBarSeries", 0, 0, 13)},
        {"name too long", longName.Data()},
        {"empty name", v3("", 0, 0, 0)},
        {"cut short", v3("TBarSeries", 1, 1, 1).left(12)},
        {"data type out of range", Legacy(4, "TBarSeries").U8(3).Data()},
    };
    for (const Case &c : cases) {
        TtvxChart chart;
        chart.Legend().SetAlignment(laTop);
        // Each damaged input throws and leaves the bar class, the simple log type and the visible
        // legend as they were before the load.
        EXPECT_THROW(load(chart, c.bytes), Exception) << c.what;
        EXPECT_EQ(chart.tvSeriesType(), stTBarSeries) << c.what;
        EXPECT_EQ(chart.LogType(), ltSimple) << c.what;
        EXPECT_TRUE(chart.Legend().Visible()) << c.what;
    }
}

TEST(ChartTemplate, FilesAndTemplateDialogs)
{
    QTemporaryDir dir;
    struct ScriptedDialogs : TDialogService {
        QString Answer;
        TFileDialogRequest Asked;
        // An empty Answer makes both dialogs cancel; otherwise the dialog records the request and
        // returns Answer as the chosen file.
        bool SaveDialog(TFileDialogRequest &R) override { return Answer.isEmpty() ? false : (Asked = R, R.FileName = Answer, true); }
        bool OpenDialog(TFileDialogRequest &R) override { return SaveDialog(R); }
    } dialogs;
    SetDialogService(&dialogs);
    TtvxChart chart;
    chart.SettvSeriesType(stTPieSeries);
    dialogs.Answer = dir.filePath(QStringLiteral("mine.mdt"));
    chart.SaveTemplate(QStringLiteral("/srv/templates"));
    EXPECT_EQ(dialogs.Asked.InitialDir, "/srv/templates");
    EXPECT_EQ(dialogs.Asked.FileName, "Chart.mdt");
    EXPECT_EQ(dialogs.Asked.DefaultExt, "mdt");
    EXPECT_EQ(dialogs.Asked.Filter, "Ficheros de plantilla de gráficos|*.mdt");
    EXPECT_TRUE(QFile::exists(dialogs.Answer));

    TtvxChart other;
    other.SetDefaultTemplatePath(dir.path());
    other.LoadTemplate(QStringLiteral("/srv/templates"));
    // The load dialog opens in the chart's default template path, not in the folder passed to
    // LoadTemplate.
    EXPECT_EQ(dialogs.Asked.InitialDir, dir.path()); // the chart's own folder first
    EXPECT_EQ(other.tvSeriesType(), stTPieSeries);

    bool replaced = false;
    other.OnSaveTemplate = [&](TtvxCustomChart *) { replaced = true; };
    dialogs.Answer.clear();
    other.SaveTemplate(QString());
    // The handler is called even though the empty answer would make the dialog cancel.
    EXPECT_TRUE(replaced);
    // The service is a local object, so it is unregistered before it goes out of scope.
    SetDialogService(nullptr);
}
