#include "GridWalkCompare.h"

#include "GridWalk.h"
#include "GridWalkAxisView.h"

#include "slice/tvxAxisContainer.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSlice.h"

#include "platform/rtl/Stream.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

namespace {

// --- the comparison of one axis ---

using TCauses = std::array<bool, scCount>;

// What explains that cell CELL of FROM shows in FROM only: a node of its chain whose own marks
// differ in the other slice, or a node below the cell's own node hidden in one of them (a
// total whose group shows a single value is left out when the slice hides those). A fold that
// a level's field would carry (every good node of the level folded or open in the live slice)
// explains nothing. False when nothing explains it.
bool ExplainCell(const TAxisView &from, const TAxisView &other, const TAxisView &live, int cell, TCauses &causes)
{
    bool explained = false;
    for (const TTreeNode &n : from.Chain(cell)) {
        const QString key = from.NodeKey(n);
        if (other.NodesOf(key).empty())
            continue; // a node of a members level or of a filtered value: an ancestor tells
        const TNodeMarks mine = from.Marks(key), theirs = other.Marks(key);
        if (mine.Hide != theirs.Hide) {
            causes[scHide] = explained = true;
        }
        if (mine.OwnFold != theirs.OwnFold) {
            causes[scFold] = explained = true;
        }
        if (mine.FieldFold != theirs.FieldFold) {
            const std::vector<TTreeNode> liveNodes = live.NodesOf(key);
            if (std::any_of(liveNodes.begin(), liveNodes.end(),
                            [&](const TTreeNode &ln) { return live.LevelMixed(ln.Level); }))
                causes[scFold] = explained = true;
        }
    }
    const QString own = from.NodeKey(from.Chain(cell).back());
    for (const QString &key : from.KeysBelow(own) + other.KeysBelow(own))
        if (from.Marks(key).Hide != other.Marks(key).Hide) {
            causes[scHide] = explained = true;
            break;
        }
    return explained;
}

// The ids of A that B shows too, in A's order.
QStringList SharedIds(const TAxisView &a, const TAxisView &b)
{
    QStringList ids;
    for (int c = 0; c < a.CellCount(); ++c)
        if (b.CellOf(a.CellId(c)) >= 0)
            ids << a.CellId(c);
    return ids;
}

// Whether two axes sort by values alike but by keys they recorded apart: the live one when its
// sort was chosen, a loaded one from the saved selection.
bool SortKeysDiffer(const TtvxAxisContainer &live, const TtvxAxisContainer &fresh)
{
    const TtvxTypeSortAxis type = live.DefaultTypeSort();
    if (type == md_tsa_ByAxisValue || type != fresh.DefaultTypeSort())
        return false;
    const TtvxAxisContainer &a = *live.OtherAxis(), &b = *fresh.OtherAxis();
    if (std::max<int>(a.SelectedMeasureIndex(), 0) != std::max<int>(b.SelectedMeasureIndex(), 0))
        return true;
    return type == md_tsa_BySelected &&
           (a.SelectedLevelIndex() != b.SelectedLevelIndex() || a.SelectedIndexInLevel() != b.SelectedIndexInLevel() ||
            a.SelectedAdditionalTotalIndex() != b.SelectedAdditionalTotalIndex());
}

// The fault of an axis, or an empty text; the causes that explained a difference are set.
QString CompareAxis(const TAxisView &live, const TAxisView &fresh, bool columns, TCauses &causes)
{
    QStringList unexplained;
    for (const auto &[from, other, where] :
         {std::tuple{&live, &fresh, "the grid"}, std::tuple{&fresh, &live, "the fresh slice"}})
        for (int c = 0; c < from->CellCount(); ++c)
            if (other->CellOf(from->CellId(c)) < 0 && !ExplainCell(*from, *other, live, c, causes))
                unexplained << QStringLiteral("\"%1\" shows in %2 only").arg(from->CellId(c), QLatin1String(where));
    if (!unexplained.isEmpty())
        return QStringLiteral(
                   "the %1 differ in shape (%2 against %3), and no fold, hide or sort of a node explains it: "
                   "%4\n  the grid's %1: %5\n  the fresh slice's: %6")
            .arg(AxisName(columns))
            .arg(live.CellCount())
            .arg(fresh.CellCount())
            .arg(unexplained.mid(0, 4).join(QStringLiteral("; ")), live.Listed(), fresh.Listed());
    const QStringList mine = SharedIds(live, fresh), theirs = SharedIds(fresh, live);
    if (mine == theirs)
        return {};
    if (SortKeysDiffer(live.Axis(), fresh.Axis())) {
        causes[scSort] = true;
        return {};
    }
    const auto at = std::mismatch(mine.begin(), mine.end(), theirs.begin()).first - mine.begin();
    return QStringLiteral("the %1 come in another order, though both sort alike (type %2): the grid shows \"%3\" "
                          "where the fresh slice shows \"%4\"")
        .arg(AxisName(columns))
        .arg(int(live.Axis().DefaultTypeSort()))
        .arg(mine[at], theirs[at]);
}

// What a layout keeps of the order: each axis's sort type and each axis field's direction.
QString CompareSortSettings(const TtvxSlice &live, const TtvxSlice &fresh)
{
    static const char *const kDirections[] = {"ascending", "descending"};
    for (const bool columns : {true, false}) {
        const TtvxAxisContainer &a = columns ? *live.XAxisContainer() : *live.YAxisContainer();
        const TtvxAxisContainer &b = columns ? *fresh.XAxisContainer() : *fresh.YAxisContainer();
        if (a.DefaultTypeSort() != b.DefaultTypeSort())
            return QStringLiteral("the layout lost how the %1 sort: the grid sorts them by type %2, a fresh slice by "
                                  "type %3")
                .arg(AxisName(columns))
                .arg(int(a.DefaultTypeSort()))
                .arg(int(b.DefaultTypeSort()));
        for (int i = 0; i < std::min(a.Fields()->Count(), b.Fields()->Count()); ++i) {
            const TtvxAxisField *fa = a.Fields()->GetItem(i), *fb = b.Fields()->GetItem(i);
            if (fa->SortDirection() != fb->SortDirection())
                return QStringLiteral("the layout lost the sort direction of \"%1\": the grid sorts it %2, a fresh "
                                      "slice %3")
                    .arg(fa->Caption(), QLatin1String(kDirections[fa->SortDirection() == tvsd_Desc]),
                         QLatin1String(kDirections[fb->SortDirection() == tvsd_Desc]));
        }
    }
    return {};
}

// --- the fresh slice ---

// What a layout does not hold but the slice computes by.
void TakeSettings(const TtvxSlice &from, TtvxSlice &to)
{
    to.SetSettings(from.Settings());
    to.SetFieldsOrder(from.FieldsOrder());
    to.SetAutoUVFilter(from.AutoUVFilter());
    to.SetHideTotalForSingleValue(from.HideTotalForSingleValue());
    to.SetDefaultColWidth(from.DefaultColWidth());
    to.SetDefaultRowHeight(from.DefaultRowHeight());
}

// A slice of the comparison's own, taken from its cube however the comparison ends.
struct TDetached {
    TtvxSlice &Slice;
    ~TDetached() { Slice.SetCube(nullptr); }
};

QString CompareCells(TtvxSlice &live, const TAxisView &liveX, const TAxisView &liveY, TtvxSlice &fresh,
                     const TAxisView &freshX, const TAxisView &freshY, TGridWalkResult &result)
{
    for (int c = 0; c < liveX.CellCount(); ++c) {
        const int fc = freshX.CellOf(liveX.CellId(c));
        for (int r = 0; fc >= 0 && r < liveY.CellCount(); ++r) {
            const int fr = freshY.CellOf(liveY.CellId(r));
            if (fr < 0)
                continue;
            TtvxMeasureCell mine, theirs;
            live.GetMeasureCell(c, r, mine);
            fresh.GetMeasureCell(fc, fr, theirs);
            ++result.CellsCompared;
            if (mine.StrValue != theirs.StrValue || !(mine.Value == theirs.Value))
                return QStringLiteral("the cell of column \"%1\" and row \"%2\" shows \"%3\", a fresh slice \"%4\"")
                    .arg(liveX.CellId(c), liveY.CellId(r), mine.StrValue, theirs.StrValue);
        }
    }
    return {};
}

// --- a level folded whole, through its filters ---

// Whether a level of SLICE is folded whole while a value filter leaves values out.
bool FoldedBesideAFilter(const TtvxSlice &slice)
{
    bool folded = false;
    for (const TtvxAxisContainer *axis : {slice.XAxisContainer(), slice.YAxisContainer()})
        for (int i = 0; i < axis->Fields()->Count(); ++i)
            if (const TtvxSliceField *f = axis->Fields()->GetItem(i)->SliceField())
                folded = folded || f->Collapsed() || f->CollapsedSubGroup();
    const TtvxSliceFields *fields = slice.SliceFields();
    for (int i = 0; i < fields->Count() && folded; ++i)
        for (int uv = 0; uv < fields->Items(i)->UVCount(); ++uv)
            if (!fields->Items(i)->GetUVFilterOf(uv))
                return true;
    return false;
}

// A fresh slice of LIVE's settings on CUBE, opened from LAYOUT.
void Open(const TtvxSlice &live, TtvxCube &cube, const QByteArray &layout, TtvxSlice &fresh)
{
    TakeSettings(live, fresh);
    fresh.SetCube(&cube);
    TBytesStream stream(layout);
    fresh.LoadFromStream(&stream);
}

QStringList SortedIds(const TAxisView &view)
{
    QStringList ids;
    for (int c = 0; c < view.CellCount(); ++c)
        ids << view.CellId(c);
    ids.sort();
    return ids;
}

// What a layout says of a folded level holds whatever the filters do next: opened with its
// filters and then cleared of them, it shows the rows and columns it shows opened without them
// (in an order of their own: a sort by the selected cell finds another cell among other rows).
QString CompareFoldThroughFilters(const TtvxSlice &live, TtvxCube &cube, const QByteArray &withFilters,
                                  const QByteArray &without)
{
    TtvxSlice cleared, plain;
    const TDetached detachedCleared{cleared}, detachedPlain{plain};
    Open(live, cube, withFilters, cleared);
    Open(live, cube, without, plain);
    cleared.BeginUpdate();
    for (int i = 0; i < cleared.SliceFields()->Count(); ++i)
        cleared.SliceFields()->Items(i)->SetAllFilter();
    cleared.EndUpdate();
    for (const bool columns : {true, false}) {
        const TAxisView c(cleared, columns), p(plain, columns);
        if (SortedIds(c) != SortedIds(p))
            return QStringLiteral("a level folded whole in the layout is not so once its filters are cleared: a "
                                  "fresh slice of the layout with its filters, cleared of them, shows the %1 %2, "
                                  "one of the layout without them %3")
                .arg(AxisName(columns), c.Listed(), p.Listed());
    }
    return {};
}

} // namespace

QString CompareWithFreshSlice(TtvxSlice &live, TtvxCube &cube, TGridWalkResult &result)
{
    TMemoryStream saved;
    live.SaveToStream(&saved, {tvxiss_Filters});
    TtvxSlice fresh;
    const TDetached detached{fresh};
    Open(live, cube, saved.Bytes(), fresh);
    if (FoldedBesideAFilter(live)) {
        TMemoryStream unfiltered;
        live.SaveToStream(&unfiltered, {});
        ++result.FoldsThroughFilters;
        if (const QString fault = CompareFoldThroughFilters(live, cube, saved.Bytes(), unfiltered.Bytes());
            !fault.isEmpty())
            return fault;
    }
    ++result.Comparisons;
    const TAxisView liveX(live, true), liveY(live, false), freshX(fresh, true), freshY(fresh, false);
    TCauses causes{};
    for (const QString &fault : {CompareSortSettings(live, fresh), CompareAxis(liveX, freshX, true, causes),
                                 CompareAxis(liveY, freshY, false, causes)})
        if (!fault.isEmpty())
            return fault;
    if (std::find(causes.begin(), causes.end(), true) != causes.end()) {
        ++result.ComparisonsSkipped;
        for (int c = 0; c < scCount; ++c)
            result.SkippedBy[size_t(c)] += causes[size_t(c)] ? 1 : 0;
    }
    return CompareCells(live, liveX, liveY, fresh, freshX, freshY, result);
}

TGridPicture PictureOf(const TtvxSlice &slice)
{
    const TAxisView x(slice, true), y(slice, false);
    TGridPicture picture;
    for (int c = 0; c < x.CellCount(); ++c)
        picture.Columns << x.CellId(c);
    for (int r = 0; r < y.CellCount(); ++r) {
        picture.Rows << y.CellId(r);
        for (int c = 0; c < x.CellCount(); ++c) {
            TtvxMeasureCell cell;
            slice.GetMeasureCell(c, r, cell);
            picture.Texts << cell.StrValue;
        }
    }
    return picture;
}

QString CompareTransposed(const TGridPicture &before, const TGridPicture &after)
{
    if (after.Columns != before.Rows || after.Rows != before.Columns)
        return QStringLiteral("Transpose did not swap the columns and rows:\n  columns before: %1\n  rows after:     "
                              "%2\n  rows before:    %3\n  columns after:  %4")
            .arg(before.Columns.join(QStringLiteral(" | ")), after.Rows.join(QStringLiteral(" | ")),
                 before.Rows.join(QStringLiteral(" | ")), after.Columns.join(QStringLiteral(" | ")));
    const qsizetype columns = before.Columns.size();
    for (qsizetype r = 0; r < before.Rows.size(); ++r)
        for (qsizetype c = 0; c < columns; ++c) {
            const QString &was = before.Texts[r * columns + c], &is = after.Texts[c * before.Rows.size() + r];
            if (was != is)
                return QStringLiteral("after Transpose the cell of column \"%1\" and row \"%2\" shows \"%3\", before "
                                      "it \"%4\"")
                    .arg(before.Rows[r], before.Columns[c], is, was);
        }
    return {};
}
