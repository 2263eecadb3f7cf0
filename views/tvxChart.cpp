/*
 * Draws a slice as a chart and rebuilds it whenever the slice or the cube under it sends an
 * action, a setting changes, or EndUpdate runs. Every rebuild goes UpdateChart → FillChart →
 * DoChangeChart. FillChart frees all series, asks the slice for chart data, and turns each
 * callback into new series or points. DoChangeChart then tells the chart's listeners and
 * OnChangeChart. The slice and cube pointers are free-notification links, so Notification clears
 * them when either object goes. A right-click on the legend opens a popup that sets the legend's
 * side.
 */
#include "views/tvxChart.h"

#include "slice/tvxSlice.h"

#include "engine/tvxCube.h"
#include "engine/tvxRes.h"

#include "platform/rtl/Format.h"

#include <QPainter>

// --- series kinds ---

const TChartSeriesClass *SeriesTypeClasses(int AIndex)
{
    // The table order must follow TtvxSeriesType, because SettvSeriesType indexes it with an
    // ordinal and SeriesClassToSeriesType turns a position back into one.
    static const TChartSeriesClass *const classes[SeriesTypeCount] = {
        &TBarSeries::StaticClass(),  &TLineSeries::StaticClass(), &TPointSeries::StaticClass(),
        &TAreaSeries::StaticClass(), &TPieSeries::StaticClass(),  &THorizBarSeries::StaticClass()};
    // An out-of-range index gives nullptr. SetSeriesType ignores nullptr, so SettvSeriesType with
    // a bad ordinal changes nothing.
    return AIndex >= 0 && AIndex < SeriesTypeCount ? classes[AIndex] : nullptr;
}

TtvxSeriesType SeriesClassToSeriesType(const TChartSeriesClass *AClass)
{
    // Classes are compared by identity. A class set through OnGetSeriesClass or SetSeriesType that
    // is not in the table falls through to bar.
    for (int i = 0; i < SeriesTypeCount; ++i)
        if (SeriesTypeClasses(i) == AClass)
            return TtvxSeriesType(i);
    return stTBarSeries;
}

// --- construction ---

TtvxCustomChart::TtvxCustomChart(QWidget *AParent, TComponent *AOwner)
    : TtvxCustomControl(AParent, AOwner), FSeriesType(&TBarSeries::StaticClass()),
      FLegendPopup(new TPopupMenu(this))
{
    // The item positions built here are cast to TLegendAlignment by LegendMenuClick.
    BuildLegendMenu();
    Title().Clear();
}

TtvxCustomChart::~TtvxCustomChart()
{
    // Listeners hear of the end first: the toolbar clears its link to us.
    BeforeDestruction();
    // Series go first. SetSlice(nullptr) then takes the chart off the slice's and the joined
    // cube's listener and free-notification lists.
    ClearSeries();
    SetSlice(nullptr);
}

void TtvxCustomChart::AddListner(TComponent *AItem)
{
    // A null item is ignored when adding, but RemoveListner passes any pointer on to the manager.
    if (AItem)
        ListnersManager()->AddListner(AItem);
}

void TtvxCustomChart::RemoveListner(TComponent *AItem)
{
    ListnersManager()->RemoveListner(AItem);
}

// --- linking ---

void TtvxCustomChart::SetSlice(TtvxSlice *Value)
{
    // Setting the same slice again neither unlinks nor rebuilds.
    if (Value == FSlice)
        return;
    // LinkSlice works on FSlice, so the old slice must be left before the field is overwritten.
    if (FSlice)
        LinkSlice(false);
    FSlice = Value;
    // The rebuild runs before the new slice is linked. With a null slice, FillChart just empties
    // the chart.
    if (!IsDestroying()) // nobody is told of a chart that is going
        UpdateChart();
    if (FSlice)
        LinkSlice(true);
}

void TtvxCustomChart::LinkSlice(bool AJoin)
{
    // Joining registers the free notification first and then the listener, and follows the slice
    // to its current cube. Leaving undoes these steps in reverse order.
    if (AJoin) {
        FSlice->FreeNotification(this);
        FSlice->ListnersManager()->AddListner(this);
        JoinCube(FSlice->Cube());
    } else {
        FSlice->ListnersManager()->RemoveListner(this);
        FSlice->RemoveFreeNotification(this);
        JoinCube(nullptr);
    }
}

// The chart hears the cube the slice stands on; it leaves the one it joined, not
// whatever cube the slice shows now, so that it never stays in a list it forgot.
void TtvxCustomChart::JoinCube(TtvxCube *ACube)
{
    // Joining the cube already joined does nothing, so the method can be called on every slice
    // action.
    if (ACube == FJoinedCube)
        return;
    if (FJoinedCube) {
        FJoinedCube->ListnersManager()->RemoveListner(this);
        FJoinedCube->RemoveFreeNotification(this);
    }
    FJoinedCube = ACube;
    if (FJoinedCube) {
        FJoinedCube->FreeNotification(this);
        FJoinedCube->ListnersManager()->AddListner(this);
    }
}

void TtvxCustomChart::Notification(TComponent *AComponent, TOperation Operation)
{
    TtvxCustomControl::Notification(AComponent, Operation);
    // Only removals matter here. Every other operation is left to the base class.
    if (Operation != opRemove)
        return;
    // A listener that is being freed is taken out of the list, so no later action is sent to it.
    if (ListnersManager() && ListnersManager()->IndexOf(AComponent) >= 0)
        ListnersManager()->RemoveListner(AComponent);
    if (AComponent == FJoinedCube)
        FJoinedCube = nullptr;
    if (AComponent == FSlice) {
        // The slice is going: leave its cube too, and show nothing.
        JoinCube(nullptr);
        FSlice = nullptr;
        if (!IsDestroying())
            UpdateChart();
    }
}

bool TtvxCustomChart::ExecuteAction(TtvxAction *Action)
{
    // A null action returns false. Any other action returns true, whether or not it led to a
    // rebuild.
    if (!Action)
        return false;
    // The chart rebuilds only when it has a slice and the action comes from that slice, from the
    // slice's current cube, or from the cube joined earlier.
    if (FSlice && (Action->Owner() == FSlice || Action->Owner() == FSlice->Cube() || Action->Owner() == FJoinedCube)) {
        if (Action->Owner() == FSlice)
            JoinCube(FSlice->Cube()); // the slice may have moved to another cube
        UpdateChart();
    }
    return true;
}

// --- properties ---

void TtvxCustomChart::SetActive(bool Value)
{
    if (AssignChanged(FActive, Value))
        UpdateChart();
}

void TtvxCustomChart::SetSeriesType(const TChartSeriesClass *Value)
{
    // Null or the current class is ignored, so Orthogonal is reset and the chart rebuilt only on a
    // real change.
    if (!Value || Value == FSeriesType)
        return;
    FSeriesType = Value;
    // The ordinal is kept in step, mapped to bar for classes outside the table.
    FtvSeriesType = SeriesClassToSeriesType(Value);
    View3DOptions().Orthogonal = true;
    UpdateChart();
}

void TtvxCustomChart::SettvSeriesType(TtvxSeriesType Value)
{
    // Only ordinals are compared. If a custom class maps to stTBarSeries, asking for bar leaves
    // that custom class in place.
    if (Value != FtvSeriesType)
        SetSeriesType(SeriesTypeClasses(Value));
}

void TtvxCustomChart::SetStackType(TMultiBar Value)
{
    if (Value == FStackType)
        return;
    FStackType = Value;
    View3DOptions().Orthogonal = true;
    UpdateChart();
}

void TtvxCustomChart::SetLogType(TtvxChartLogType Value)
{
    if (Value == FLogType)
        return;
    FLogType = Value;
    // Only the axes change; no rebuild. ltHalfLog makes the left axis logarithmic, ltFullLog makes
    // both axes logarithmic, and ltSimple makes neither.
    ApplyLogType();
}

void TtvxCustomChart::ApplyLogType()
{
    LeftAxis().SetLogarithmic(FLogType == ltHalfLog || FLogType == ltFullLog);
    BottomAxis().SetLogarithmic(FLogType == ltFullLog);
}

void TtvxCustomChart::SetMarksShowStyle(TtvxMarksShowStyle Value)
{
    if (Value == FMarksShowStyle)
        return;
    FMarksShowStyle = Value;
    ApplyMarksToSeries();
}

void TtvxCustomChart::SetAllSeriesMarksStyle(TSeriesMarksStyle Value)
{
    if (Value == FAllSeriesMarksStyle)
        return;
    FAllSeriesMarksStyle = Value;
    ApplyMarksToSeries();
}

void TtvxCustomChart::ApplyMarksToSeries()
{
    // Series that already exist get the new marks here. Series created later take them in
    // CreateSeries.
    for (int i = 0; i < SeriesCount(); ++i) {
        Series(i)->Marks().SetVisible(FMarksShowStyle == ssAlways);
        Series(i)->Marks().SetStyle(FAllSeriesMarksStyle);
    }
}

void TtvxCustomChart::SetSkipNullPoints(bool Value)
{
    if (Value == FSkipNullPoints)
        return;
    FSkipNullPoints = Value;
    for (int i = 0; i < SeriesCount(); ++i)
        if (auto *line = dynamic_cast<TLineSeries *>(Series(i)))
            line->Pointer().SetVisible(Value);
    // A rebuild is needed because AddPoint reads FSkipNullPoints to decide whether missing values
    // become 0 or nulls.
    UpdateChart();
}

void TtvxCustomChart::SetBaseAxisDataType(TtvxAxisDataType Value)
{
    if (Value == FBaseAxisDataType)
        return;
    FBaseAxisDataType = Value;
    // The setting decides how AddPoint parses categories, so the points must be built again.
    UpdateChart();
}

void TtvxCustomChart::SetFrozen(bool Value)
{
    if (Value == FFrozen)
        return;
    FFrozen = Value;
    // Freezing only notifies. FillChart returns early while frozen, so the drawn series stay as
    // they are until unfreezing rebuilds them.
    if (FFrozen)
        DoChangeChart();
    else
        UpdateChart();
}

// --- rebuilding ---

void TtvxCustomChart::EndUpdate()
{
    // Any EndUpdate ends the batch and rebuilds, even if nothing changed in between.
    FUpdating = false;
    UpdateChart();
}

void TtvxCustomChart::UpdateChart()
{
    // Inside BeginUpdate/EndUpdate neither the fill nor the listener notification runs.
    if (FUpdating)
        return;
    FillChart();
    DoChangeChart();
}

void TtvxCustomChart::DoChangeChart()
{
    TtvxChartAction action(this);
    // Listeners hear of the change before the OnChangeChart handler.
    ListnersManager()->SendAction(&action);
    if (OnChangeChart)
        OnChangeChart(this);
}

void TtvxCustomChart::ClearSeries()
{
    FreeAllSeries();
}

void TtvxCustomChart::FillChart()
{
    // While loading or frozen, nothing is cleared, so the previous series remain.
    if ((ComponentState() & csLoading) || FFrozen)
        return;
    // The chart is emptied before the slice and Active checks, so an inactive chart or one with no
    // slice shows no series.
    ClearSeries();
    Title().Clear();
    if (!FSlice || !FActive)
        return;
    TtvxChartParam param;
    param.TypeChartData = FTypeChartData;
    param.SeriesAxis = FSeriesAxis;
    param.SeriesFieldCount = FSeriesFieldCount;
    param.CategoriesAxis = FCategoriesAxis;
    param.CategoriesFieldCount = FCategoriesFieldCount;
    param.MeasureFieldIndex = FMeasureFieldIndex;
    // Only the exact pie class hides the axes and 3D walls. This is an identity check, not
    // InheritsFrom.
    const bool pie = FSeriesType == &TPieSeries::StaticClass();
    SetAxisVisible(!pie);
    SetView3DWalls(!pie);
    // Each fill starts from the chosen type. AddPoint may lower it to text partway through.
    FRealBaseAxisDataType = FBaseAxisDataType;
    // The slice reports series and points through this callback, and AddChartPoints turns each
    // call into series or points.
    FSlice->GetChartData(param, [this](TtvxSlice *Sender, TtvxTypeChartData AType, const QStringList &AData1,
                                       const QStringList &AData2, const std::vector<Variant> &AValues, int ASerIndex) {
        AddChartPoints(Sender, AType, AData1, AData2, AValues, ASerIndex);
    });
    // No series at all, for example because of axis or field settings the slice cannot chart,
    // leaves a notice in the title.
    if (SeriesCount() == 0) {
        Title().SetText({GetResources()->Get(QStringLiteral("sChartPropsAreNotCorrect"))});
    } else if (FTypeChartData == tcd_ByAxisAxis) {
        // The values came from the MeasureFieldIndex-th visible measure: so does the title.
        const TtvxMeasuresContainer *measures = FSlice->MeasuresContainer();
        // With an index outside the visible measures, the title stays cleared.
        if (FMeasureFieldIndex >= 0 && FMeasureFieldIndex < measures->VisibleCount())
            Title().SetText({measures->GetVisibleMeasures(FMeasureFieldIndex)->Caption()});
    }
    // This runs only for fills that reached GetChartData, not for the early returns above.
    if (OnChartFilled)
        OnChartFilled(this);
}

TChartSeries *TtvxCustomChart::CreateSeries(int AIndex, const QString &ATitle)
{
    const TChartSeriesClass *seriesClass = FSeriesType;
    // The handler may replace the class. If it sets null, the chart's own series type is used.
    if (OnGetSeriesClass)
        OnGetSeriesClass(this, AIndex, ATitle, seriesClass);
    if (!seriesClass)
        seriesClass = FSeriesType;
    std::unique_ptr<TChartSeries> series = seriesClass->Create();
    const bool dates = FBaseAxisDataType == adtDateTime;
    // A horizontal bar (or a descendant) puts its categories on Y, so the date flag moves to the Y
    // values.
    if (seriesClass->InheritsFrom(THorizBarSeries::StaticClass())) {
        series->XValues.DateTime = false;
        series->YValues.DateTime = dates;
    } else {
        series->XValues.DateTime = dates;
        series->YValues.DateTime = false;
    }
    // The identifier is the series position as text, for example "2" for the third series.
    series->Identifier = QString::number(AIndex);
    series->Style = tssDenyClone | tssHideDataSource;
    series->Marks().SetVisible(FMarksShowStyle == ssAlways);
    series->Marks().SetStyle(FAllSeriesMarksStyle);
    series->SetTitle(ATitle);
    // When null points are kept, line series show their point markers.
    if (auto *line = dynamic_cast<TLineSeries *>(series.get()); line && FSkipNullPoints)
        line->Pointer().SetVisible(true);
    if (auto *bar = dynamic_cast<TCustomBarSeries *>(series.get()))
        bar->SetMultiBar(FStackType);
    // The chart takes the series. The returned pointer stays owned by the chart and is freed by
    // the next ClearSeries.
    TChartSeries *added = AddSeries(std::move(series));
    if (OnSeriesCreated)
        OnSeriesCreated(this, added);
    return added;
}

// --- points ---

namespace {
// A text value is drawn as 0; a missing one too, unless nulls are kept.
Variant normalisedValue(const Variant &AValue, bool AKeepNulls)
{
    // Text is checked before null, so a text cell always plots as 0.
    if (AValue.IsText())
        return Variant(0);
    // For example, an empty cell gives Null when nulls are kept, and 0 otherwise.
    if (AValue.IsNullOrEmpty())
        return AKeepNulls ? Variant::Null() : Variant(0);
    return AValue;
}

double toDouble(const Variant &AValue)
{
    // A value that fails to convert plots as 0 instead of aborting the fill.
    try {
        return AValue.AsDouble();
    } catch (const Exception &) {
        return 0;
    }
}
} // namespace

void TtvxCustomChart::AddPoint(TChartSeries *ASeries, const QStringList &ACategory, Variant AValue)
{
    AValue = normalisedValue(AValue, FSkipNullPoints);
    // A category with several fields becomes one label, for example {"North","Q1"} → "North, Q1".
    const QString label = ACategory.join(QStringLiteral(", "));
    const bool horizontal = dynamic_cast<THorizBarSeries *>(ASeries) != nullptr;
    double x = 0;
    bool numeric = false;
    // Only a category with a single field is tried as a number or date. One with several fields is
    // always text.
    if (ACategory.size() == 1 && FRealBaseAxisDataType != adtString) {
        TDateTime when = 0;
        // A numeric parse writes straight into x. A date parse writes into when, and x takes that
        // value below.
        numeric = FRealBaseAxisDataType == adtNumeric ? TryStrToFloat(ACategory[0], x)
                                                      : TryStrToDateTime(ACategory[0], when);
        if (FRealBaseAxisDataType == adtDateTime)
            x = when;
        // The first failure switches every later point of this fill to text, while earlier points
        // keep their numeric x. For example, categories "1", "2", "x" give XY points at 1 and 2,
        // and "x" onward are labels.
        if (!numeric)
            FRealBaseAxisDataType = adtString; // for the rest of this fill
    }
    if (!numeric) {
        // On the text path a kept null becomes a gap, and horizontal bars carry the value on X.
        if (AValue.IsNull())
            ASeries->AddNull(label);
        else if (horizontal)
            ASeries->AddX(toDouble(AValue), label);
        else
            ASeries->AddY(toDouble(AValue), label);
        return;
    }
    // On the numeric path a kept null is plotted as 0, not as a gap.
    const double v = AValue.IsNull() ? 0 : toDouble(AValue);
    if (horizontal)
        ASeries->AddXY(v, x, label);
    else
        ASeries->AddXY(x, v, label);
}

void TtvxCustomChart::AddChartPoints(TtvxSlice *Sender, TtvxTypeChartData ATypeChartData, const QStringList &AData1,
                                     const QStringList &AData2, const std::vector<Variant> &AValues, int ASerIndex)
{
    auto newSeries = [this](const QString &ATitle) {
        // Each new series takes the next index and is marked persistent.
        TChartSeries *s = CreateSeries(SeriesCount(), ATitle);
        s->Style |= tssIsPersistent;
        return s;
    };
    switch (ATypeChartData) {
    case tcd_ByAxisAxis:
        // A negative index announces a new series titled from AData2. Otherwise the first value
        // goes to that existing series. Out-of-range indexes and empty value lists are dropped.
        if (ASerIndex < 0)
            newSeries(AData2.join(QStringLiteral(", ")));
        else if (ASerIndex < SeriesCount() && !AValues.empty())
            AddPoint(Series(ASerIndex), AData1, AValues[0]);
        return;
    case tcd_ByAxisMeasures:
        // Series are created only on the first call, one per AData2 title. After that, value i
        // goes to series i, and values beyond the series count are ignored.
        if (SeriesCount() == 0)
            for (const QString &title : AData2)
                newSeries(title);
        for (size_t i = 0; i < AValues.size() && int(i) < SeriesCount(); ++i)
            AddPoint(Series(int(i)), AData1, AValues[i]);
        return;
    case tcd_ByMeasuresAxis: {
        // Every call makes a new series. Each category in AData1 is paired with the value at the
        // same position, up to the shorter of the two lists.
        TChartSeries *s = newSeries(AData2.join(QStringLiteral(", ")));
        for (size_t j = 0; j < AValues.size() && int(j) < AData1.size(); ++j)
            AddPoint(s, {AData1[int(j)]}, AValues[j]);
        return;
    }
    }
}

// --- legend menu ---

void TtvxCustomChart::BuildLegendMenu()
{
    for (const char *key : {"sChartLegendLeft", "sChartLegendRight", "sChartLegendTop", "sChartLegendBottom"}) {
        TMenuItem *item = FLegendPopup->Items().Add(GetResources()->Get(QString::fromLatin1(key)));
        item->RadioItem = true;
        // All items share one handler, which finds the clicked item by its position.
        item->OnClick = [this](TMenuItem *Sender) { LegendMenuClick(Sender); };
    }
    FLegendPopup->OnPopup = [this](TPopupMenu *Sender) { LegendMenuPopup(Sender); };
}

void TtvxCustomChart::LegendMenuClick(TObject *Sender)
{
    TMenuItem &root = FLegendPopup->Items();
    for (int i = 0; i < root.Count(); ++i)
        if (root.Items(i) == Sender)
            Legend().SetAlignment(TLegendAlignment(i));
}

void TtvxCustomChart::LegendMenuPopup(TObject *Sender)
{
    // Only this chart's own popup updates the check marks.
    if (Sender != FLegendPopup)
        return;
    TMenuItem &root = FLegendPopup->Items();
    for (int i = 0; i < root.Count(); ++i)
        root.Items(i)->Checked = i == int(Legend().Alignment());
}

// --- painting and the mouse ---

void TtvxCustomChart::Paint()
{
    // Nothing is drawn when the canvas gives no painter.
    if (QPainter *p = Canvas().PreparedPainter())
        Draw(*p, rect());
}

void TtvxCustomChart::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // A cancelled mouse press skips the base handler as well.
    if (CancelMouse)
        return;
    // A right-click on the legend opens the popup at the screen point and does not reach the base
    // handler. Other presses go on to the base handler.
    if (Button == mbRight && CalcClickedPart(X, Y).Part == cpLegend) {
        const TPoint screen = ClientToScreen(TPoint(X, Y));
        FLegendPopup->Popup(screen.X, screen.Y);
        return;
    }
    TtvxCustomControl::MouseDown(Button, Shift, X, Y);
}
