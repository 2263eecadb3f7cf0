// A slice's rows, columns and cells depend on its state only, not on the sequence of changes that
// reached it: each case drives a slice through moves, filters and options and compares it with a
// fresh slice laid out in the end state at once.
#include "SixSalesSlice.h"

#include "slice/tvxMeasureField.h"
#include "slice/tvxTopNs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// One slice over its own six records, over the six with North and South grouped as "Grp", or over
// the six of three regions with Product's "Fruit" (Apple) and "Soft" (Plum).
struct TSixSales : TFieldByName<TSixSales> {
    // AProductGroups takes precedence: with both flags true the three-region source with product
    // groups is used and AGrouped is ignored.
    explicit TSixSales(bool AGrouped, bool AProductGroups = false)
    {
        if (AProductGroups)
            Source = std::make_unique<TSixSource>(false, true, true);
        else if (AGrouped)
            Source = std::make_unique<TSixGroupedSalesSource>();
        else
            Source = std::make_unique<TSixSalesSource>();
        // The slice keeps only the raw pointer, so the source must live at least as long as the
        // slice.
        Slice.SetSource(Source.get());
    }
    // Y() is the container the row steps below work on and X() the column one; Layout's Rows go to
    // Y and its Cols to X.
    TtvxAxisContainer *Y() const { return Slice.YAxisContainer(); }
    TtvxAxisContainer *X() const { return Slice.XAxisContainer(); }
    TtvxMeasuresContainer *MC() const { return Slice.MeasuresContainer(); }
    // Which records pass the filters.
    void Pass(const std::vector<bool> &APass)
    {
        // The new passing flags are set first and the slice is told of the change afterwards, so
        // any rebuild reads the new set.
        Source->SetPassing(APass);
        Slice.SourceChanged(true);
    }
    // The rendered text of the slice, compared line by line between the driven and the fresh
    // slice.
    QStringList Picture() const { return SlicePicture(Slice); }
    // The axis that holds field AName, and the field's position there.
    TtvxAxisContainer *AxisOf(const char *AName) const
    {
        // The rows are searched before the columns and the first axis holding the field wins; a
        // field on the page or not laid out gives nullptr.
        for (TtvxAxisContainer *a : {Y(), X()})
            for (int i = 0; i < a->Fields()->Count(); ++i)
                if (a->Fields()->GetItem(i)->SliceField() == F(AName))
                    return a;
        return nullptr;
    }
    int AxisFieldIndex(const char *AName) const
    {
        TtvxAxisContainer *a = AxisOf(AName);
        // The a && test makes a field on no axis give -1 instead of dereferencing nullptr.
        for (int i = 0; a && i < a->Fields()->Count(); ++i)
            if (a->Fields()->GetItem(i)->SliceField() == F(AName))
                return i;
        return -1;
    }

    // A linear scan of the first row level by caption, giving -1 when no node reads East, for
    // example when East has been filtered out.
    qint32 EastNode() const
    {
        for (qint32 i = 0; i < Y()->AxisTreeLevel(0).Count(); ++i)
            if (AxisNodeCaption(Y(), 0, i) == QLatin1String("East"))
                return i;
        return -1;
    }

    // Declared before Slice, so by the language's reverse destruction order the slice is destroyed
    // while its source still exists.
    std::unique_ptr<TArraySource> Source;
    TtvxSlice Slice;
};

using TStep = std::function<void(TSixSales &)>;

// Rows, columns and the measures Amount and Qty: on the columns after the fields (AMeasuresAt -1),
// on the rows at AMeasuresAt, or on the page (-2).
TStep Layout(std::vector<const char *> ARows, std::vector<const char *> ACols, int AMeasuresAt)
{
    // The lambda captures the vectors by value because it runs long after this call returns; each
    // case can apply the same step to both of its slices.
    return [=](TSixSales &s) {
        // AMeasuresAt -1 gives MeasuresOnRowsAt -1 and MeasuresOnCols true; 1 gives
        // MeasuresOnRowsAt 1 and no column measures; -2 gives neither, so the measures start off
        // both axes and the next lines put them on the page.
        LayOut(s.Slice, {.Rows = ARows,
                         .Cols = ACols,
                         .Measures = {{"Amount", "Amount", af_Sum, "Amount"}, {"Qty", "Qty", af_Sum, "Qty"}},
                         .MeasuresOnRowsAt = AMeasuresAt >= 0 ? AMeasuresAt : -1,
                         .MeasuresOnCols = AMeasuresAt == -1});
        // Only -2 moves the measures; for -1 and positions 0 and up, LayOut has already placed
        // them.
        if (AMeasuresAt == -2)
            s.MC()->MoveToContainer(s.Slice.PageContainer());
    };
}
// Sets the row and the column flag together, so a step with false for one side also clears that
// side.
TStep HideZeros(bool ARows, bool ACols)
{
    return [=](TSixSales &s) {
        s.Slice.SetHideRowZeros(ARows);
        s.Slice.SetHideColZeros(ACols);
    };
}
TStep MeasuresToPage()
{
    return [](TSixSales &s) { s.MC()->MoveToContainer(s.Slice.PageContainer()); };
}
// The position counts among the row fields; the cases expect MeasuresToRowsAt(1) to end as Layout
// with AMeasuresAt 1, that is, between Region and Product.
TStep MeasuresToRowsAt(int APos)
{
    return [=](TSixSales &s) { s.Y()->InsertMeasuresField(qint16(APos)); };
}
TStep MeasuresToColumns()
{
    return [](TSixSales &s) { s.X()->AddMeasuresField(); };
}
// Position 0 makes the moved field the first column field; the field also leaves the rows, as the
// cases compare it with a layout that has it only on the columns.
TStep FieldToColumns(const char *AName)
{
    return [=](TSixSales &s) { s.X()->InsertFieldAtPos(s.F(AName), 0); };
}
TStep Pass(std::vector<bool> APass)
{
    return [=](TSixSales &s) { s.Pass(APass); };
}
TStep QtyVisible(bool AVisible)
{
    // Index 1 is Qty because Layout lists Amount first and Qty second.
    return [=](TSixSales &s) { s.MC()->GetMeasure(1)->SetVisible(AVisible); };
}
TStep QtyTotalPosition(TtvxTotalPosition APosition)
{
    return [=](TSixSales &s) { s.MC()->GetMeasure(1)->SetDefaultTotalPosition(APosition); };
}
TStep TotalPositionsFromMeasures(bool AValue)
{
    return [=](TSixSales &s) {
        // The grand total and the first row field are switched together; in the cases that use
        // this, the measures sit at row position 1, so item 0 is Region.
        s.Y()->SetUseGrandTotalPositionFromMeasure(AValue);
        s.Y()->Fields()->GetItem(0)->SetUseTotalPositionFromMeasure(AValue);
    };
}
// Moves the measures within their own axis; the cases move them to 0, then 2, then back to 1 and
// expect the plain layout at 1.
TStep MeasuresPosition(int APos)
{
    return [=](TSixSales &s) { s.MC()->SetPosition(qint16(APos)); };
}
TStep GrpExpanded(bool AValue)
{
    return [=](TSixSales &s) { SetGrpExpanded(s.Y(), AValue); };
}
// "Grp" through its copy under measure AMeasure, on the rows or on the columns.
TStep GrpExpandedVia(bool AValue, int AMeasure, bool AOnColumns = false)
{
    // AMeasure picks which copy of Grp is used when the grouped field repeats under each measure;
    // the cases expect every copy to give the same picture.
    return [=](TSixSales &s) { SetGrpExpanded(AOnColumns ? s.X() : s.Y(), AValue, AMeasure); };
}
TStep MeasuresToColumnsAt(int APos)
{
    return [=](TSixSales &s) { s.X()->InsertMeasuresField(qint16(APos)); };
}
// Folds (AValue false) or unfolds every node of a real row level.
TStep RowLevelExpanded(int ALevel, bool AValue)
{
    // The cases pair folding level 1 with an open group against folding level 0, so a members
    // level and its group level are expected to fold as one.
    return [=](TSixSales &s) { s.Y()->SetExpandedLevel(qint16(ALevel), AValue); };
}
// The region East, on the first row level.
TStep EastExpanded(bool AValue)
{
    // EastNode is looked up when the step runs, so the node index matches the slice's current
    // tree, not the one at the time the step was built.
    return [=](TSixSales &s) { s.Y()->SetExpanded(0, s.EastNode(), -1, AValue); };
}
TStep EastHidden()
{
    return [](TSixSales &s) { s.Y()->SetHidden(0, s.EastNode(), -1, false, -1); };
}
TStep EastTotalHidden()
{
    // The only difference from EastHidden is the fourth argument, true here.
    return [](TSixSales &s) { s.Y()->SetHidden(0, s.EastNode(), -1, true, -1); };
}

// A top-N rule on Region by Amount with Others, keeping the ACount best regions; 0 clears it.
TStep RegionTopN(int ACount)
{
    return [=](TSixSales &s) {
        // Region is looked up on whichever axis holds it, so the same step works with Region on
        // the rows or on the columns.
        TtvxAxisField *region = s.AxisOf("Region")->Fields()->GetItem(s.AxisFieldIndex("Region"));
        // Any count above zero sets a rule on Amount (measure 0); zero or a negative count only
        // deactivates Region's processor. With three regions, RegionTopN(5) keeps every region.
        if (ACount > 0)
            s.Slice.TopNs()->SetTopN(region, s.MC()->GetMeasure(0), true, ACount, ttMax);
        else
            region->TopNProcessor()->SetActive(false);
    };
}
// Opens or folds the group at the captions APath from the top of Product's axis.
TStep GroupExpanded(QStringList APath, bool AValue)
{
    return [=](TSixSales &s) {
        // A failed ASSERT_TRUE returns only from this lambda, so the test body still runs the
        // later steps; the message shows the path joined by '/', as in "Other/Fruit".
        ASSERT_TRUE(SetGroup(s.AxisOf("Product"), APath, AValue)) << APath.join('/').toStdString();
    };
}
// Folds (AValue false) or unfolds every node of field AName's level.
TStep FieldLevelExpanded(const char *AName, bool AValue)
{
    return [=](TSixSales &s) {
        TtvxAxisContainer *a = s.AxisOf(AName);
        // The field's index on its axis is turned into the level number SetExpandedLevel takes,
        // since the two can differ when the measures sit among the fields.
        a->SetExpandedLevel(a->GetLevelOfRegionField(s.AxisFieldIndex(AName)), AValue);
    };
}

// Only the third of the six records fails the filter.
const std::vector<bool> noSouthApple{true, true, false, true, true, true};
// All six pass; setting this after a filter is expected to give the unfiltered picture.
const std::vector<bool> everyRecord(6, true);

// One parameter of the test: two step lists run on two separate slices over the same data, whose
// pictures must match.
struct TChangePathCase {
    std::string Name;
    std::vector<TStep> Steps; // from an empty slice
    std::vector<TStep> Fresh; // the end state, laid out at once
    bool Grouped = false;     // over the records with the group "Grp"
    // Grouped has no effect when ProductGroups is true, because the constructor checks
    // ProductGroups first.
    bool ProductGroups = false; // over the records of three regions with "Fruit" and "Soft"
};

// Only the second of the six records fails the filter.
const std::vector<bool> noNorthPear{true, false, true, true, true, true};

// The fresh steps may reorder settings, as in the first case, where row zeros are hidden before
// Layout puts the measures straight on the page, while the driven slice lays them out on the
// columns, hides zeros and then moves them.
const TChangePathCase changePathCases[] = {
    {"MeasuresFromColumnsToThePageShowTheZeroRow",
     {Layout({"Region", "Product"}, {}, -1), HideZeros(true, false), MeasuresToPage()},
     {HideZeros(true, false), Layout({"Region", "Product"}, {}, -2)}},
    {"HideZerosOffAndOnWithTheMeasuresOnThePage",
     {Layout({"Region", "Product"}, {}, -1), HideZeros(true, false), MeasuresToPage(), HideZeros(false, false),
      HideZeros(true, false)},
     {Layout({"Region", "Product"}, {}, -2), HideZeros(true, false)}},
    {"MeasuresFromThePageToTheRows",
     {Layout({"Region", "Product"}, {}, -2), HideZeros(true, true), MeasuresToRowsAt(1)},
     {Layout({"Region", "Product"}, {}, 1), HideZeros(true, true)}},
    {"MeasuresFromTheRowsToTheColumns",
     {Layout({"Region", "Product"}, {}, 1), HideZeros(true, true), MeasuresToColumns()},
     {HideZeros(true, true), Layout({"Region", "Product"}, {}, -1)}},
    {"AFilterOnAndOff",
     {Layout({"Region", "Product"}, {}, -1), HideZeros(true, false), Pass(noSouthApple), Pass(everyRecord)},
     {Layout({"Region", "Product"}, {}, -1), HideZeros(true, false)}},
    {"AFilterWithTheMeasuresOnTheRows",
     {Layout({"Region", "Product"}, {}, 1), HideZeros(true, false), Pass(noSouthApple)},
     {Pass(noSouthApple), HideZeros(true, false), Layout({"Region", "Product"}, {}, 1)}},
    {"AFieldMovedToTheColumns",
     {Layout({"Region", "Product"}, {}, -1), HideZeros(true, true), FieldToColumns("Product")},
     {Layout({"Region"}, {"Product"}, -1), HideZeros(true, true)}},
    {"AMeasureHiddenAndShown",
     {Layout({"Region", "Product"}, {}, 1), HideZeros(true, false), QtyVisible(false), QtyVisible(true)},
     {Layout({"Region", "Product"}, {}, 1), HideZeros(true, false)}},
    {"TotalPositionsTakenFromTheMeasuresAndGivenBack",
     {Layout({"Region", "Product"}, {}, 1), QtyTotalPosition(tvtp_After), TotalPositionsFromMeasures(true),
      TotalPositionsFromMeasures(false)},
     {Layout({"Region", "Product"}, {}, 1), QtyTotalPosition(tvtp_After)}},
    {"TotalPositionsFromTheMeasures",
     {Layout({"Region", "Product"}, {}, 1), TotalPositionsFromMeasures(true), QtyTotalPosition(tvtp_Hide)},
     {Layout({"Region", "Product"}, {}, 1), QtyTotalPosition(tvtp_Hide), TotalPositionsFromMeasures(true)}},
    {"TheMeasuresMovedWithinTheRows",
     {Layout({"Region", "Product"}, {}, 1), HideZeros(true, false), MeasuresPosition(0), MeasuresPosition(2),
      MeasuresPosition(1)},
     {HideZeros(true, false), Layout({"Region", "Product"}, {}, 1)}},
    // With the group "Grp" (North and South) beside the ungrouped East.
    {"AGroupExpandedAndFoldedAgain",
     {Layout({"Region", "Product"}, {}, -1), GrpExpanded(true), GrpExpanded(false)},
     {Layout({"Region", "Product"}, {}, -1)},
     true},
    {"AFilterWithAGroupExpanded",
     {Layout({"Region", "Product"}, {}, -1), GrpExpanded(true), Pass(noNorthPear)},
     {Pass(noNorthPear), Layout({"Region", "Product"}, {}, -1), GrpExpanded(true)},
     true},
    {"HideZerosBeforeAGroupExpands",
     {Layout({"Region", "Product"}, {}, -1), HideZeros(true, false), GrpExpanded(true)},
     {Layout({"Region", "Product"}, {}, -1), GrpExpanded(true), HideZeros(true, false)},
     true},
    {"MeasuresToTheRowsBelowAnExpandedGroup",
     {Layout({"Region", "Product"}, {}, -1), GrpExpanded(true), MeasuresToRowsAt(1)},
     {Layout({"Region", "Product"}, {}, 1), GrpExpanded(true)},
     true},
    {"MeasuresFromBelowAnExpandedGroupToTheColumns",
     {Layout({"Region", "Product"}, {}, 1), GrpExpanded(true), MeasuresToColumns()},
     {Layout({"Region", "Product"}, {}, -1), GrpExpanded(true)},
     true},
    {"AMeasureHiddenBelowAnExpandedGroup",
     {Layout({"Region", "Product"}, {}, 1), GrpExpanded(true), QtyVisible(false)},
     {Layout({"Region", "Product"}, {}, 1), QtyVisible(false), GrpExpanded(true)},
     true},
    {"TheMembersLevelFoldsWithTheGroupLevel",
     {Layout({"Region", "Product"}, {}, -1), GrpExpanded(true), RowLevelExpanded(1, false)},
     {Layout({"Region", "Product"}, {}, -1), GrpExpanded(true), RowLevelExpanded(0, false)},
     true},
    {"TheGroupLevelFoldedAndUnfoldedWithItsMembersShown",
     {Layout({"Region", "Product"}, {}, -1), GrpExpanded(true), RowLevelExpanded(0, false), RowLevelExpanded(1, true)},
     {Layout({"Region", "Product"}, {}, -1), GrpExpanded(true)},
     true},
    {"AValueFoldedBeforeTheGroupExpands",
     {Layout({"Region", "Product"}, {}, -1), EastExpanded(false), GrpExpanded(true)},
     {Layout({"Region", "Product"}, {}, -1), GrpExpanded(true), EastExpanded(false)},
     true},
    {"AValueUnfoldedWithTheGroupExpanded",
     {Layout({"Region", "Product"}, {}, -1), EastExpanded(false), GrpExpanded(true), EastExpanded(true)},
     {Layout({"Region", "Product"}, {}, -1), GrpExpanded(true)},
     true},
    {"AValueHiddenBeforeTheGroupExpands",
     {Layout({"Region", "Product"}, {}, -1), EastHidden(), GrpExpanded(true)},
     {Layout({"Region", "Product"}, {}, -1), GrpExpanded(true), EastHidden()},
     true},
    // The grouped field below the measures, on the rows and on the columns: a group's copies open
    // and fold as one; a value's total hidden beside an open group.
    {"AGroupBelowTheMeasuresOpensThroughTheSecondCopy",
     {Layout({"Region", "Product"}, {}, 0), GrpExpandedVia(true, 1)},
     {Layout({"Region", "Product"}, {}, 0), GrpExpandedVia(true, 0)},
     true},
    {"AGroupBelowTheMeasuresFoldsThroughAnotherCopy",
     {Layout({"Region", "Product"}, {}, 0), GrpExpandedVia(true, 0), GrpExpandedVia(false, 1)},
     {Layout({"Region", "Product"}, {}, 0)},
     true},
    {"TheGroupLevelFoldsBelowTheMeasures",
     {Layout({"Region", "Product"}, {}, 0), GrpExpandedVia(true, 1), RowLevelExpanded(1, false)},
     {Layout({"Region", "Product"}, {}, 0), GrpExpandedVia(true, 0), RowLevelExpanded(2, false)},
     true},
    {"AValuesTotalHiddenBeforeAGroupOpensBelowTheMeasures",
     {Layout({"Region", "Product"}, {}, 0), EastTotalHidden(), GrpExpanded(true)},
     {Layout({"Region", "Product"}, {}, 0), GrpExpanded(true), EastTotalHidden()},
     true},
    {"AValuesTotalHiddenBeforeAGroupOpens",
     {Layout({"Region", "Product"}, {}, -1), EastTotalHidden(), GrpExpanded(true)},
     {Layout({"Region", "Product"}, {}, -1), GrpExpanded(true), EastTotalHidden()},
     true},
    {"AValuesTotalHiddenWithAGroupOpenStaysHiddenWhenItFolds",
     {Layout({"Region", "Product"}, {}, 1), GrpExpanded(true), EastTotalHidden(), GrpExpanded(false)},
     {Layout({"Region", "Product"}, {}, 1), EastTotalHidden()},
     true},
    {"AGroupOnTheColumnsBelowTheMeasuresOpensThroughTheSecondCopy",
     {Layout({"Product"}, {"Region"}, -1), MeasuresToColumnsAt(0), GrpExpandedVia(true, 1, true)},
     {Layout({"Product"}, {"Region"}, -1), MeasuresToColumnsAt(0), GrpExpandedVia(true, 0, true)},
     true},
    {"AGroupOnTheColumnsBelowTheMeasuresFoldsThroughAnotherCopy",
     {Layout({"Product"}, {"Region"}, -1), MeasuresToColumnsAt(0), GrpExpandedVia(true, 1, true),
      GrpExpandedVia(false, 0, true)},
     {Layout({"Product"}, {"Region"}, -1), MeasuresToColumnsAt(0)},
     true},
    {"HideZerosBeforeAGroupOpensOnTheColumnsAboveTheMeasures",
     {Layout({"Product"}, {"Region"}, -1), HideZeros(false, true), GrpExpandedVia(true, -1, true)},
     {Layout({"Product"}, {"Region"}, -1), GrpExpandedVia(true, -1, true), HideZeros(false, true)},
     true},
    {"MovingTheGroupFieldFoldsItsGroup",
     {Layout({"Region", "Product"}, {}, -1), GrpExpanded(true), FieldToColumns("Region")},
     {Layout({"Product"}, {"Region"}, -1)},
     true},
};

// Under a top-N rule with Others on Region, over three regions (South first by Amount, then North,
// then East) with Product's "Fruit" and "Soft": the nodes a rule forms or gives back take the
// fold of their field, and a members level goes with the last open group that has a node, for
// the measures on the columns, before Region and after it, and for Region on the columns.
std::vector<TChangePathCase> OtherAndRuleCases()
{
    // Only the first two records pass, which the case names take as leaving North the single
    // region.
    const std::vector<bool> onlyNorth{true, true, false, false, false, false};
    // The three places the measures take on the rows, each giving its own copy of every case
    // below.
    const struct {
        const char *Name;
        int At; // where Layout puts the measures
    } places[] = {{"MeasuresOnTheColumns", -1}, {"MeasuresBeforeRegion", 0}, {"MeasuresAfterRegion", 1}};
    std::vector<TChangePathCase> cases;
    // Each place yields six cases, so this loop adds eighteen.
    for (const auto &p : places) {
        // One layout step shared by reference across all six cases of this place.
        const TStep rows = Layout({"Region", "Product"}, {}, p.At);
        // The name joins the case and the place, as in
        // TheRegionLevelFoldedThenARuleWithMeasuresOnTheColumns; Grouped is false and
        // ProductGroups true for every case added here.
        const auto add = [&](const char *AName, std::vector<TStep> ASteps, std::vector<TStep> AFresh) {
            cases.push_back({std::string(AName) + "With" + p.Name, std::move(ASteps), std::move(AFresh), false, true});
        };
        add("TheRegionLevelFoldedThenARule", {rows, FieldLevelExpanded("Region", false), RegionTopN(1)},
            {rows, RegionTopN(1), FieldLevelExpanded("Region", false)});
        add("ARuleThenTheRegionLevelFoldedAndTheRuleWidened",
            {rows, RegionTopN(1), FieldLevelExpanded("Region", false), RegionTopN(2)},
            {rows, RegionTopN(2), FieldLevelExpanded("Region", false)});
        // Keeping five of three regions leaves no Other, and the fresh slice has no open group, so
        // the group opened under Other is expected not to reappear under a region.
        add("AGroupOpenUnderOtherThenEveryRegionKept",
            {rows, RegionTopN(1), GroupExpanded({"Other", "Fruit"}, true), RegionTopN(5)}, {rows, RegionTopN(5)});
        add("AGroupOpenUnderOtherThenTheRuleCleared",
            {rows, RegionTopN(1), GroupExpanded({"Other", "Fruit"}, true), RegionTopN(0)}, {rows});
        // The fresh slice is filtered before its layout, so it never had more than one region or
        // an open group.
        add("AGroupOpenUnderOtherThenAFilterLeavesOneRegion",
            {rows, RegionTopN(1), GroupExpanded({"Other", "Fruit"}, true), Pass(onlyNorth)},
            {Pass(onlyNorth), rows, RegionTopN(1)});
        // Going to five and back to one is expected to restore Other with Fruit still open, like
        // opening it once directly.
        add("AGroupOpenUnderOtherComesBackWithOther",
            {rows, RegionTopN(1), GroupExpanded({"Other", "Fruit"}, true), RegionTopN(5), RegionTopN(1)},
            {rows, RegionTopN(1), GroupExpanded({"Other", "Fruit"}, true)});
    }
    // The same layouts with Region and Product on the columns and no row fields; the second entry
    // moves the measures to column position 0 after laying them out at the end.
    const struct {
        const char *Name;
        std::vector<TStep> LaidOut;
    } columns[] = {
        {"MeasuresOnTheColumns", {Layout({}, {"Region", "Product"}, -1)}},
        {"MeasuresBeforeRegionOnTheColumns", {Layout({}, {"Region", "Product"}, -1), MeasuresToColumnsAt(0)}},
        {"MeasuresOnTheRows", {Layout({}, {"Region", "Product"}, 0)}}};
    // Each column layout adds two cases, six in all.
    for (const auto &c : columns) {
        const auto add = [&](const char *AName, std::vector<TStep> ASteps, std::vector<TStep> AFresh) {
            // Both lists start with the same layout steps, so each case only states what follows
            // the layout.
            std::vector<TStep> steps = c.LaidOut, fresh = c.LaidOut;
            steps.insert(steps.end(), ASteps.begin(), ASteps.end());
            fresh.insert(fresh.end(), AFresh.begin(), AFresh.end());
            // Names take an OnTheColumns prefix, as in
            // OnTheColumnsARuleMovesAnOpenGroupIntoOtherWithMeasuresOnTheRows, keeping them apart
            // from the row cases with the same middle part.
            cases.push_back({std::string("OnTheColumns") + AName + "With" + c.Name, steps, fresh, false, true});
        };
        // With South kept, North moves into Other, and the fresh slice shows no open group, so the
        // group opened under North is expected not to stay open there.
        add("ARuleMovesAnOpenGroupIntoOther", {GroupExpanded({"North", "Fruit"}, true), RegionTopN(1)},
            {RegionTopN(1)});
        add("TheRegionLevelFoldedThenARule", {FieldLevelExpanded("Region", false), RegionTopN(1)},
            {RegionTopN(1), FieldLevelExpanded("Region", false)});
    }
    // Twenty-four cases in all: eighteen from the row places and six from the column layouts.
    return cases;
}

// gtest prints a failing parameter with this overload; only the name is written, since the step
// functions have no readable form.
void PrintTo(const TChangePathCase &ACase, std::ostream *os)
{
    *os << ACase.Name;
}

// An empty fixture; every test reads its case through GetParam().
struct SliceChangePaths : ::testing::TestWithParam<TChangePathCase> {};

} // namespace

TEST_P(SliceChangePaths, TheEndStateShowsAsAFreshSlice)
{
    // Two independent slices, each with its own source of the same records, so steps on one cannot
    // reach the other.
    TSixSales driven(GetParam().Grouped, GetParam().ProductGroups), fresh(GetParam().Grouped, GetParam().ProductGroups);
    for (const TStep &step : GetParam().Steps)
        step(driven);
    for (const TStep &step : GetParam().Fresh)
        step(fresh);
    // The fresh picture is computed once and also printed in full, one line per row, when the
    // comparison fails.
    const QStringList expected = fresh.Picture();
    EXPECT_EQ(driven.Picture(), expected) << expected.join(QLatin1Char('\n')).toStdString();
}

// Each case's Name becomes its test name, so names must be unique and use only characters gtest
// accepts.
INSTANTIATE_TEST_SUITE_P(Cases, SliceChangePaths, ::testing::ValuesIn(changePathCases),
                         [](const ::testing::TestParamInfo<TChangePathCase> &AInfo) { return AInfo.param.Name; });
// The generated cases are built once, when the suite is registered, and share this test body with
// the fixed table.
INSTANTIATE_TEST_SUITE_P(OtherAndRules, SliceChangePaths, ::testing::ValuesIn(OtherAndRuleCases()),
                         [](const ::testing::TestParamInfo<TChangePathCase> &AInfo) { return AInfo.param.Name; });
