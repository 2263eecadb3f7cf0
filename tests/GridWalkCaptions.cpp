#include "GridWalkCaptions.h"

#include "GridWalk.h"
#include "GridWalkAxisView.h"
#include "GridWalkOracle.h"

#include "slice/tvxAxisContainer.h"
#include "slice/tvxHeaders.h"
#include "slice/tvxMeasureField.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSlice.h"

#include "engine/tvxRes.h"

namespace {

QString Text(const char *key)
{
    return GetResources()->Get(QString::fromLatin1(key));
}

// The name an additional total gives its aggregate: the one the lists of aggregates show.
QString AggregateName(TtvxAgrFunc function)
{
    static const char *const kKeys[] = {
        "sSumCaption",       "sCountCaption",        "sMinCaption",      "sMaxCaption",
        "sAvgCaption",       "sMulCaption",          "sVarianceCaption", "sStdDevCaption",
        "sVarianceSCaption", "sStdDevSCaption",      "sFuncCaption",     "sCountOfUniqueCaption",
        "sFirstValue",       "sListOfUniqueCaption", "sLastValue",       "sFuncDetCaption"};
    return function >= af_Sum && function <= af_FormulaDetail ? Text(kKeys[function - af_Sum]) : QString();
}

// The caption of the total of NODE: the grand total's, or as the axis shows totals: the text of
// totals, the member's caption (an empty member's is its parent's), or both.
bool TotalCaption(const TAxisView &view, const TRecordOracle &oracle, TTreeNode node, QString &caption, QString &whyNot)
{
    const TtvxAxisContainer &axis = view.Axis();
    const TtvxShowTotalAs shown = axis.ShowTotalAs();
    if (node.Level < 0 || shown == sta_AsTotal) {
        caption = Text(node.Level < 0 ? "sGrandTotal" : "STotal");
        return true;
    }
    while (node.Level >= 0 && axis.IsEmptyMember(node.Level, node.Index))
        node = {node.Level - 1, axis.AxisTreeLevel(node.Level).Nodes[size_t(node.Index)].IndParent};
    QString member;
    if (!oracle.MemberCaption(view.Columns(), node, member, whyNot))
        return false;
    caption = shown == sta_AsParentValue ? member : Text("STotal") + u' ' + member;
    return true;
}

// What HEADER should read: a measure's caption, a member's, or a total's with the aggregate of an
// additional total. WHAT says which.
bool ExpectedCaption(const TtvxSlice &slice, const TAxisView &view, const TRecordOracle &oracle,
                     const TtvxSliceDrawHeader &header, QString &caption, QString &what, QString &whyNot)
{
    const TTreeNode node{header.NodeLevel, header.NodeIndex};
    if (header.CellProperties.Contains(pca_MeasureCell)) {
        what = QStringLiteral("measure %1").arg(header.MeasureIndex);
        caption = slice.MeasuresContainer()->GetMeasure(header.MeasureIndex)->Caption();
        return true;
    }
    if (header.ValueIndex != -2) { // a member: a total's value index is -2
        what = QStringLiteral("its member ⟨%1⟩").arg(view.NodeKey(node));
        return oracle.MemberCaption(view.Columns(), node, caption, whyNot);
    }
    what = QStringLiteral("the total of ⟨%1⟩").arg(view.NodeKey(node));
    if (!TotalCaption(view, oracle, node, caption, whyNot))
        return false;
    if (header.TotalIndex >= 0)
        caption += u' ' + AggregateName(view.Axis().GetAdditionalTotalFunctionInLevel(node.Level, header.TotalIndex));
    return true;
}

} // namespace

QString CheckCaptions(const TtvxSlice &slice, const TAxisView &view, const TRecordOracle &oracle,
                      TGridWalkResult &result)
{
    const TtvxAxisContainer &axis = view.Axis();
    if (!axis.HasAxisTree() || view.CellCount() == 0 || axis.VisibleLevelCount() == 0)
        return {};
    QString fault;
    axis.TraverseAxis(
        0, qint16(axis.VisibleLevelCount() - 1), [&](const TtvxAxisContainer *, const TtvxSliceDrawHeader &header) {
            QString caption, what, whyNot;
            if (!ExpectedCaption(slice, view, oracle, header, caption, what, whyNot)) {
                result.NotComputed(QStringLiteral("captions"), whyNot);
                return false;
            }
            ++result.CaptionsRead;
            if (header.Text == caption)
                return false;
            fault = QStringLiteral("the %1 header over \"%2\" reads \"%3\", where %4 gives \"%5\"")
                        .arg(AxisName(view.Columns()), view.CellId(header.TreeRect.Cell), header.Text, what, caption);
            return true;
        });
    return fault;
}
