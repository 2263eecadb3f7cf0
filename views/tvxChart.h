#pragma once
// The chart of a slice: it listens to a slice and its cube and, on every alert,
// throws its series away and builds them again from the slice's chart data. Its
// settings (not the data) are kept in chart templates (".mdt") and in layouts.

#include "views/tvxCustomControl.h"

#include "slice/tvxChartsManager.h"
#include "slice/tvxMeasureCell.h"

#include "platform/chart/Chart.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Menus.h"

#include <functional>
#include <memory>

class TStream;
class TtvxCube;
class TtvxSlice;
class TtvxXMLDocument;
class TtvxXMLItem;

QUELVA_DECLARE_EXCEPTION(EtvxChartTemplateError, Exception) // a template file that cannot be read

enum TtvxChartLogType : quint8 { ltSimple, ltHalfLog, ltFullLog };
enum TtvxMarksShowStyle : quint8 { ssNone, ssAlways };
enum TtvxAxisDataType : quint8 { adtString, adtNumeric, adtDateTime };
enum TtvxSeriesType : quint8 {
    stTBarSeries, stTLineSeries, stTPointSeries, stTAreaSeries, stTPieSeries, stTHorizBarSeries
};
constexpr int SeriesTypeCount = 6;

// The series class of each TtvxSeriesType, by ordinal.
const TChartSeriesClass *SeriesTypeClasses(int AIndex);
// The position of the class in that table; 0 for any other class (descendants too).
TtvxSeriesType SeriesClassToSeriesType(const TChartSeriesClass *AClass);

// What a chart tells its listeners after every rebuild and every load.
class TtvxChartAction : public TtvxAction {
public:
    using TtvxAction::TtvxAction;
};

class TtvxCustomChart;
using TtvxChartNotifyEvent = std::function<void(TtvxCustomChart *Sender)>;
using TtvxChartGetSeriesClassEvent = std::function<void(TtvxCustomChart *Sender, int ASeriesIndex,
                                                        const QString &ASeriesTitle,
                                                        const TChartSeriesClass *&ASeriesClass)>;
using TtvxChartSeriesCreatedEvent = std::function<void(TtvxCustomChart *Sender, TChartSeries *AChartSeries)>;

class TtvxCustomChart : public TtvxCustomControl, public TCustomChart, public ItvxChart {
public:
    explicit TtvxCustomChart(QWidget *AParent = nullptr, TComponent *AOwner = nullptr);
    ~TtvxCustomChart() override;

    // --- listeners (toolbars, report objects) ---
    void AddListner(TComponent *AItem);
    void RemoveListner(TComponent *AItem);

    // --- what is drawn ---
    TtvxSlice *Slice() const { return FSlice; }
    void SetSlice(TtvxSlice *Value);
    // The cube whose listener list the chart is in: the slice's cube when it was joined.
    TtvxCube *JoinedCube() const { return FJoinedCube; }
    bool Active() const { return FActive; }
    void SetActive(bool Value);
    TtvxTypeChartData TypeChartData() const { return FTypeChartData; }
    void SetTypeChartData(TtvxTypeChartData Value) { StoreAndUpdate(FTypeChartData, Value); }
    TtvxAxisRegion CategoriesAxis() const { return FCategoriesAxis; }
    void SetCategoriesAxis(TtvxAxisRegion Value) { StoreAndUpdate(FCategoriesAxis, Value); }
    TtvxAxisRegion SeriesAxis() const { return FSeriesAxis; }
    void SetSeriesAxis(TtvxAxisRegion Value) { StoreAndUpdate(FSeriesAxis, Value); }
    int CategoriesFieldCount() const { return FCategoriesFieldCount; }
    void SetCategoriesFieldCount(int Value) { StoreAndUpdate(FCategoriesFieldCount, Value); }
    int SeriesFieldCount() const { return FSeriesFieldCount; }
    void SetSeriesFieldCount(int Value) { StoreAndUpdate(FSeriesFieldCount, Value); }
    int MeasureFieldIndex() const { return FMeasureFieldIndex; }
    void SetMeasureFieldIndex(int Value) { StoreAndUpdate(FMeasureFieldIndex, Value); }
    const TChartSeriesClass *SeriesType() const { return FSeriesType; }
    void SetSeriesType(const TChartSeriesClass *Value);
    TtvxSeriesType tvSeriesType() const { return FtvSeriesType; }
    void SettvSeriesType(TtvxSeriesType Value);
    TMultiBar StackType() const { return FStackType; }
    void SetStackType(TMultiBar Value);
    TtvxChartLogType LogType() const { return FLogType; }
    void SetLogType(TtvxChartLogType Value);
    TtvxMarksShowStyle MarksShowStyle() const { return FMarksShowStyle; }
    void SetMarksShowStyle(TtvxMarksShowStyle Value);
    TSeriesMarksStyle AllSeriesMarksStyle() const { return FAllSeriesMarksStyle; }
    void SetAllSeriesMarksStyle(TSeriesMarksStyle Value);
    bool SkipNullPoints() const { return FSkipNullPoints; }
    void SetSkipNullPoints(bool Value);
    TtvxAxisDataType BaseAxisDataType() const { return FBaseAxisDataType; }
    void SetBaseAxisDataType(TtvxAxisDataType Value);
    // The category type of the fill in progress (or the last one): a category that
    // does not convert falls back to text for the rest of the fill.
    TtvxAxisDataType RealBaseAxisDataType() const { return FRealBaseAxisDataType; }
    bool Frozen() const { return FFrozen; }
    void SetFrozen(bool Value);
    QString DefaultTemplatePath() const { return FDefaultTemplatePath; }
    void SetDefaultTemplatePath(const QString &Value) { FDefaultTemplatePath = Value; }
    TPopupMenu *LegendPopup() const { return FLegendPopup; }

    // --- rebuilding ---
    void BeginUpdate() { FUpdating = true; }
    void EndUpdate();
    void UpdateChart();
    void DoChangeChart();
    // Runs after a property that changes what is drawn.
    virtual void Updated() { UpdateChart(); }
    bool ExecuteAction(TtvxAction *Action) override;

    // --- templates ---
    void SaveToStream(TStream &AStream);
    bool LoadFromStream(TStream &AStream);
    void SaveToFile(const QString &AFileName);
    bool LoadFromFile(const QString &AFileName);
    void SaveToXML(TtvxXMLDocument &ADocument);
    // The chart's part of a layout: the slice saves and loads its charts through these.
    void SaveToXMLItem(TtvxXMLItem *AItem) override;
    bool LoadFromXML(TtvxXMLDocument &ADocument);
    void LoadFromXMLItem(TtvxXMLItem *AItem) override;
    void SaveTemplate(const QString &ADefaultDirectory);
    void LoadTemplate(const QString &ADefaultDirectory);

    // --- legend menu ---
    virtual void LegendMenuClick(TObject *Sender);
    virtual void LegendMenuPopup(TObject *Sender);

    TtvxChartNotifyEvent OnChangeChart;
    TtvxChartGetSeriesClassEvent OnGetSeriesClass;
    TtvxChartSeriesCreatedEvent OnSeriesCreated;
    TtvxChartNotifyEvent OnChartFilled;
    TtvxChartNotifyEvent OnSaveTemplate; // replaces the save dialog
    TtvxChartNotifyEvent OnLoadTemplate; // replaces the open dialog

    // --- the chart as drawn ---
    QRect ChartBounds() const override { return rect(); }
    void ChartChanged() override { update(); }

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

    void FillChart();
    void ClearSeries();
    TChartSeries *CreateSeries(int AIndex, const QString &ATitle);
    void AddChartPoints(TtvxSlice *Sender, TtvxTypeChartData ATypeChartData, const QStringList &AData1,
                        const QStringList &AData2, const std::vector<Variant> &AValues, int ASerIndex);

private:
    // These settings are stored without comparing, and the chart is rebuilt.
    template <class T>
    void StoreAndUpdate(T &AField, T AValue)
    {
        AField = AValue;
        Updated();
    }
    void LinkSlice(bool AJoin);
    void JoinCube(TtvxCube *ACube);
    void ApplyLogType();
    void ApplyMarksToSeries();
    void AddPoint(TChartSeries *ASeries, const QStringList &ACategory, Variant AValue);
    void ReadXMLProperties(TtvxXMLItem *AItem);
    void ReadView3D(TtvxXMLItem *AItem);
    void ReadLegacy(TStream &AStream, quint16 AVersion);
    void BuildLegendMenu();
    // The open or save dialog of a template, in the folder the chart prefers.
    TFileDialogRequest TemplateRequest(const QString &ADefaultDirectory) const;

    TtvxSlice *FSlice = nullptr;     // not owned; free-notification link
    TtvxCube *FJoinedCube = nullptr; // the cube whose listeners the chart joined; free-notification link
    bool FUpdating = false;          // not a counter: the first EndUpdate ends it
    TtvxAxisRegion FSeriesAxis = ar_ColAxis;
    TtvxAxisRegion FCategoriesAxis = ar_RowAxis;
    TtvxTypeChartData FTypeChartData = tcd_ByAxisMeasures;
    const TChartSeriesClass *FSeriesType;
    TSeriesMarksStyle FAllSeriesMarksStyle = smsLabelValue;
    qint32 FSeriesFieldCount = 1, FCategoriesFieldCount = 1, FMeasureFieldIndex = 0;
    TtvxChartLogType FLogType = ltSimple;
    TtvxMarksShowStyle FMarksShowStyle = ssNone;
    TPopupMenu *FLegendPopup; // owned (as a component)
    bool FActive = false;
    bool FFrozen = false;
    QString FDefaultTemplatePath;
    TMultiBar FStackType = mbSide;
    TtvxSeriesType FtvSeriesType = stTBarSeries;
    bool FSkipNullPoints = false;
    TtvxAxisDataType FBaseAxisDataType = adtString;
    TtvxAxisDataType FRealBaseAxisDataType = adtString;
};

class TtvxChart : public TtvxCustomChart {
public:
    using TtvxCustomChart::TtvxCustomChart;
};
