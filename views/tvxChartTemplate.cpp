// Chart templates: the settings of a chart as XML (written and read), and the
// older binary form (read only).
#include "views/tvxChart.h"

#include "engine/tvxRes.h"
#include "engine/tvxXml.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StreamIO.h"
#include "platform/widgets/Dialogs.h"

namespace {

// Name tables for the enumerations written to XML. A value is the index of its name, so each
// table's order must match its enumeration.
const char *const kTypeChartDataNames[] = {"tcd_ByAxisAxis", "tcd_ByAxisMeasures", "tcd_ByMeasuresAxis"};
const char *const kAxisRegionNames[] = {"ar_ColAxis", "ar_RowAxis"};
const char *const kLogTypeNames[] = {"ltSimple", "ltHalfLog", "ltFullLog"};
const char *const kMarksShowStyleNames[] = {"ssNone", "ssAlways"};

// Maps a value to its name, or to an empty string when the value lies outside the table.
template <size_t N>
QString nameOf(const char *const (&ANames)[N], int AValue)
{
    return AValue >= 0 && size_t(AValue) < N ? QString::fromLatin1(ANames[AValue]) : QString();
}

// An enumeration attribute read by name (any case); an unknown or missing name keeps the current value.
template <class E, size_t N>
void readEnum(const TtvxXMLItem *AItem, const char *AProp, const char *const (&ANames)[N], E &AValue)
{
    const QString name = AItem->GetProp(QString::fromLatin1(AProp));
    for (size_t i = 0; i < N; ++i)
        if (name.compare(QLatin1String(ANames[i]), Qt::CaseInsensitive) == 0) {
            // The matching name's position becomes the value, so the table order decides what each
            // name loads as.
            AValue = E(i);
            return;
        }
}

// The binary template's fields, read in full before any of them is applied.
struct LegacyTemplate {
    // Resolved from the class name at the start of the record.
    const TChartSeriesClass *SeriesClass = nullptr;
    bool HasAxes = false; // version 4 on: the data settings
    quint8 TypeChartData = 0, CategoriesAxis = 0, SeriesAxis = 0;
    qint32 CategoriesFieldCount = 0, SeriesFieldCount = 0, MeasureFieldIndex = 0;
    quint8 LogType = 0, MarksShowStyle = 0, AllSeriesMarksStyle = 0;
    bool HasView3D = false; // version 2 on
    bool View3D = false;
    qint32 Chart3DPercent = 0;
    TView3DOptions Options;
    bool HasLegend = false; // version 3 on
    bool LegendVisible = false;
};

// Class names are short; a longer one marks a damaged file.
constexpr quint16 kMaxClassNameLength = 255;

// Reads one byte and rejects it unless it is below ACount, so an enumeration byte out of range
// stops the load with EtvxChartTemplateError. With ACount 3, bytes 0 to 2 pass and 3 throws.
quint8 readOrdinal(TStream &AStream, int ACount)
{
    const quint8 b = ReadLE<quint8>(AStream);
    if (b >= ACount)
        throw EtvxChartTemplateError(QStringLiteral("Invalid file format"));
    return b;
}

// The record layout depends on AVersion. A version 3 record holds the class name, one skipped
// byte, the log type, the marks style, the all-series marks style, a skipped 32-bit value, the 3D
// flag (followed by the 3D fields only when the flag is set) and the legend byte. It has no data
// settings, so HasAxes stays false. Nothing is assigned to the chart here, so a throw part-way
// leaves the chart as it was.
LegacyTemplate readLegacy(TStream &AStream, quint16 AVersion)
{
    LegacyTemplate t;
    const quint16 length = ReadLE<quint16>(AStream);
    // The name is a 16-bit little-endian length followed by that many bytes in Windows-1252.
    if (length == 0 || length > kMaxClassNameLength)
        throw EtvxChartTemplateError(QStringLiteral("Invalid file format"));
    t.SeriesClass = &GetSeriesClass(Cp1252ToUnicode(AStream.ReadBytes(length)));
    if (AVersion < 4)
        ReadLE<quint8>(AStream); // the marks once stood here; the later byte wins
    if (AVersion >= 4) {
        t.HasAxes = true;
        t.TypeChartData = readOrdinal(AStream, 3);
        t.CategoriesAxis = readOrdinal(AStream, 2);
        t.SeriesAxis = readOrdinal(AStream, 2);
        t.CategoriesFieldCount = ReadLE<qint32>(AStream);
        t.SeriesFieldCount = ReadLE<qint32>(AStream);
        t.MeasureFieldIndex = ReadLE<qint32>(AStream);
    }
    t.LogType = readOrdinal(AStream, 3);
    t.MarksShowStyle = readOrdinal(AStream, 2);
    t.AllSeriesMarksStyle = readOrdinal(AStream, SeriesMarksStyleCount);
    if (AVersion < 4)
        ReadLE<qint32>(AStream); // unused
    if (AVersion >= 2) {
        t.HasView3D = true;
        t.View3D = ReadLE<quint8>(AStream) != 0;
        // The 3D settings are stored only when the view is 3D, so a flat record goes straight on
        // to the legend byte.
        if (t.View3D) {
            t.Chart3DPercent = ReadLE<qint32>(AStream);
            t.Options.Elevation = ReadLE<qint32>(AStream);
            t.Options.Orthogonal = ReadLE<quint8>(AStream) != 0;
            t.Options.HorizOffset = ReadLE<qint32>(AStream);
            t.Options.VertOffset = ReadLE<qint32>(AStream);
            t.Options.Perspective = ReadLE<qint32>(AStream);
            t.Options.Rotation = ReadLE<qint32>(AStream);
            t.Options.Tilt = ReadLE<qint32>(AStream);
            t.Options.Zoom = ReadLE<qint32>(AStream);
        }
    }
    if (AVersion >= 3) {
        t.HasLegend = true;
        t.LegendVisible = ReadLE<quint8>(AStream) != 0;
    }
    return t;
}

} // namespace

// --- streams and files ---

void TtvxCustomChart::SaveToStream(TStream &AStream)
{
    // Saving always writes XML; the binary form is only ever read.
    TtvxXMLDocument document;
    SaveToXML(document);
    document.SaveToStream(AStream);
}

bool TtvxCustomChart::LoadFromStream(TStream &AStream)
{
    unsigned char head[2];
    // A stream shorter than two bytes loads nothing and returns false.
    if (AStream.Read(head, 2) < 2)
        return false;
    const quint16 word = quint16(head[0] | (head[1] << 8));
    if (word == 0x3F3C) { // "<?"
        // Steps back over the two bytes so the XML reader sees the declaration from its start.
        AStream.Seek(-2, soCurrent);
        TtvxXMLDocument document;
        document.LoadFromStream(AStream);
        return LoadFromXML(document);
    }
    // Any other first word is taken as the version number of the binary form.
    ReadLegacy(AStream, word);
    return true;
}

void TtvxCustomChart::SaveToFile(const QString &AFileName)
{
    SaveFileThroughRename(AFileName, [this](TStream &AStream) { SaveToStream(AStream); });
}

bool TtvxCustomChart::LoadFromFile(const QString &AFileName)
{
    // Opens the file read-only, with writing by others denied while it loads.
    TFileStream stream(AFileName, fmOpenRead | fmShareDenyWrite);
    return LoadFromStream(stream);
}

// --- XML ---

void TtvxCustomChart::SaveToXML(TtvxXMLDocument &ADocument)
{
    SaveToXMLItem(ADocument.Root());
}

void TtvxCustomChart::SaveToXMLItem(TtvxXMLItem *AItem)
{
    AItem->SetName(QStringLiteral("chart"));
    AItem->Clear(); // a second save into the same item replaces the first
    // The timestamp is written, but nothing in this file reads it back.
    AItem->SetProp(QStringLiteral("timestamp"), DateTimeToStr(Now()));
    TtvxXMLItem *p = AItem->Add(QStringLiteral("chart_properties"));
    p->SetProp(QStringLiteral("SeriesType"), FSeriesType->Name());
    p->SetProp(QStringLiteral("StackType"), QString::fromLatin1(MultiBarNames[FStackType]));
    // Enumerations are stored by name rather than by number, and readEnum reads them back in any
    // case.
    p->SetProp(QStringLiteral("TypeChartData"), nameOf(kTypeChartDataNames, FTypeChartData));
    p->SetProp(QStringLiteral("CategoriesAxis"), nameOf(kAxisRegionNames, FCategoriesAxis));
    p->SetProp(QStringLiteral("SeriesAxis"), nameOf(kAxisRegionNames, FSeriesAxis));
    p->SetIntProp(QStringLiteral("CategoriesFieldCount"), FCategoriesFieldCount);
    p->SetIntProp(QStringLiteral("SeriesFieldCount"), FSeriesFieldCount);
    p->SetIntProp(QStringLiteral("MeasureFieldIndex"), FMeasureFieldIndex);
    p->SetProp(QStringLiteral("LogType"), nameOf(kLogTypeNames, FLogType));
    p->SetProp(QStringLiteral("MarksShowStyle"), nameOf(kMarksShowStyleNames, FMarksShowStyle));
    p->SetBoolProp(QStringLiteral("SkipNullPoints"), FSkipNullPoints);
    p->SetProp(QStringLiteral("AllSeriesMarksStyle"), QString::fromLatin1(SeriesMarksStyleNames[FAllSeriesMarksStyle]));
    p->SetBoolProp(QStringLiteral("Legend_Visible"), Legend().Visible());
    p->SetBoolProp(QStringLiteral("View3D"), View3D());
    // A flat chart writes no View3DProperties item, so loading it keeps whatever 3D options the
    // chart already has.
    if (!View3D())
        return;
    TtvxXMLItem *v = AItem->Add(QStringLiteral("View3DProperties"));
    const TView3DOptions &o = View3DOptions();
    v->SetIntProp(QStringLiteral("Chart3DPercent"), Chart3DPercent());
    v->SetIntProp(QStringLiteral("Elevation"), o.Elevation);
    v->SetBoolProp(QStringLiteral("Orthogonal"), o.Orthogonal);
    v->SetIntProp(QStringLiteral("HorizOffset"), o.HorizOffset);
    v->SetIntProp(QStringLiteral("VertOffset"), o.VertOffset);
    v->SetIntProp(QStringLiteral("Perspective"), o.Perspective);
    v->SetIntProp(QStringLiteral("Rotation"), o.Rotation);
    v->SetIntProp(QStringLiteral("Tilt"), o.Tilt);
    v->SetIntProp(QStringLiteral("Zoom"), o.Zoom);
}

bool TtvxCustomChart::LoadFromXML(TtvxXMLDocument &ADocument)
{
    LoadFromXMLItem(ADocument.Root());
    return true;
}

void TtvxCustomChart::LoadFromXMLItem(TtvxXMLItem *AItem)
{
    // Children are handled in document order and unknown ones are skipped. In files written by
    // SaveToXMLItem, chart_properties comes first, so View3D is switched on before its options are
    // read.
    for (int i = 0; i < AItem->Count(); ++i) {
        TtvxXMLItem *child = AItem->Items(i);
        if (child->Name() == QLatin1String("chart_properties"))
            ReadXMLProperties(child);
        else if (child->Name() == QLatin1String("View3DProperties"))
            ReadView3D(child);
    }
    // One change notification after all the children are read.
    DoChangeChart();
}

void TtvxCustomChart::ReadXMLProperties(TtvxXMLItem *AItem)
{
    // An unknown class raises before anything has changed.
    const TChartSeriesClass &seriesClass = GetSeriesClass(AItem->GetProp(QStringLiteral("SeriesType")));
    FSeriesType = &seriesClass;
    FtvSeriesType = SeriesClassToSeriesType(FSeriesType);
    readEnum(AItem, "StackType", MultiBarNames, FStackType);
    readEnum(AItem, "TypeChartData", kTypeChartDataNames, FTypeChartData);
    readEnum(AItem, "CategoriesAxis", kAxisRegionNames, FCategoriesAxis);
    readEnum(AItem, "SeriesAxis", kAxisRegionNames, FSeriesAxis);
    // The counts and the measure index are taken as stored, with no range check here.
    FCategoriesFieldCount = AItem->GetIntProp(QStringLiteral("CategoriesFieldCount"));
    FSeriesFieldCount = AItem->GetIntProp(QStringLiteral("SeriesFieldCount"));
    FMeasureFieldIndex = AItem->GetIntProp(QStringLiteral("MeasureFieldIndex"));
    readEnum(AItem, "LogType", kLogTypeNames, FLogType);
    readEnum(AItem, "MarksShowStyle", kMarksShowStyleNames, FMarksShowStyle);
    FSkipNullPoints = AItem->GetBoolProp(QStringLiteral("SkipNullPoints"));
    readEnum(AItem, "AllSeriesMarksStyle", SeriesMarksStyleNames, FAllSeriesMarksStyle);
    ApplyLogType(); // a loaded log type shows on the axes at once
    // Rebuilds the chart from the new settings before the legend and the 3D view are set.
    UpdateChart();
    Legend().SetVisible(AItem->GetBoolProp(QStringLiteral("Legend_Visible")));
    SetView3D(AItem->GetBoolProp(QStringLiteral("View3D")));
}

void TtvxCustomChart::ReadView3D(TtvxXMLItem *AItem)
{
    SetChart3DPercent(AItem->GetIntProp(QStringLiteral("Chart3DPercent")));
    TView3DOptions &o = View3DOptions();
    o.Elevation = AItem->GetIntProp(QStringLiteral("Elevation"));
    o.Orthogonal = AItem->GetBoolProp(QStringLiteral("Orthogonal"));
    o.HorizOffset = AItem->GetIntProp(QStringLiteral("HorizOffset"));
    o.VertOffset = AItem->GetIntProp(QStringLiteral("VertOffset"));
    o.Perspective = AItem->GetIntProp(QStringLiteral("Perspective"));
    o.Rotation = AItem->GetIntProp(QStringLiteral("Rotation"));
    o.Tilt = AItem->GetIntProp(QStringLiteral("Tilt"));
    o.Zoom = AItem->GetIntProp(QStringLiteral("Zoom"));
}

// --- the binary form ---

void TtvxCustomChart::ReadLegacy(TStream &AStream, quint16 AVersion)
{
    // The enumeration casts below rely on readOrdinal having checked each byte against its
    // enumeration's count.
    const LegacyTemplate t = readLegacy(AStream, AVersion);
    FSeriesType = t.SeriesClass;
    FtvSeriesType = SeriesClassToSeriesType(FSeriesType);
    // Records before version 4 carry no data settings, so the chart keeps its current axes, counts
    // and measure.
    if (t.HasAxes) {
        FTypeChartData = TtvxTypeChartData(t.TypeChartData);
        FCategoriesAxis = TtvxAxisRegion(t.CategoriesAxis);
        FSeriesAxis = TtvxAxisRegion(t.SeriesAxis);
        FCategoriesFieldCount = t.CategoriesFieldCount;
        FSeriesFieldCount = t.SeriesFieldCount;
        FMeasureFieldIndex = t.MeasureFieldIndex;
    }
    FLogType = TtvxChartLogType(t.LogType);
    FMarksShowStyle = TtvxMarksShowStyle(t.MarksShowStyle);
    FAllSeriesMarksStyle = TSeriesMarksStyle(t.AllSeriesMarksStyle);
    ApplyLogType();
    UpdateChart();
    if (t.HasView3D) {
        SetView3D(t.View3D);
        if (t.View3D) {
            SetChart3DPercent(t.Chart3DPercent);
            // The options are replaced as a whole, after the 3D view has been switched on.
            View3DOptions() = t.Options;
        }
    }
    if (t.HasLegend)
        Legend().SetVisible(t.LegendVisible);
    // A single change notification once every setting is in place.
    DoChangeChart();
}

// --- template dialogs ---

TFileDialogRequest TtvxCustomChart::TemplateRequest(const QString &ADefaultDirectory) const
{
    TFileDialogRequest request;
    request.Filter = GetResources()->Get(QStringLiteral("sChartTemplateFilter"));
    request.DefaultExt = QStringLiteral("mdt");
    // The starting folder is the chart's default template path when set, else the given directory,
    // else the program folder.
    if (!FDefaultTemplatePath.isEmpty())
        request.InitialDir = FDefaultTemplatePath;
    else
        request.InitialDir = ADefaultDirectory.isEmpty() ? ProgramFolder() : ADefaultDirectory;
    return request;
}

void TtvxCustomChart::SaveTemplate(const QString &ADefaultDirectory)
{
    // A set handler takes over completely: no dialog is shown and nothing is saved here.
    if (OnSaveTemplate) {
        OnSaveTemplate(this);
        return;
    }
    TFileDialogRequest request = TemplateRequest(ADefaultDirectory);
    request.FileName = QStringLiteral("Chart.mdt");
    // Saves only when the dialog is accepted; the chosen name replaces Chart.mdt.
    if (Dialogs().SaveDialog(request))
        SaveToFile(request.FileName);
}

void TtvxCustomChart::LoadTemplate(const QString &ADefaultDirectory)
{
    // As with saving, a set handler replaces the open dialog.
    if (OnLoadTemplate) {
        OnLoadTemplate(this);
        return;
    }
    TFileDialogRequest request = TemplateRequest(ADefaultDirectory);
    if (Dialogs().OpenDialog(request))
        LoadFromFile(request.FileName);
}
