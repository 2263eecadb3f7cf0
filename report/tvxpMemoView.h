#pragma once
// The memo of every cross-tab template and printed cell: a report memo that can
// fill its background with a gradient, remembers the data cell it prints and
// draws the highlight rules of that cell that draw themselves (data bars, icons).

#include "slice/tvxMeasureCell.h"

#include "engine/tvxThemeStyle.h"

#include "platform/report/MemoView.h"

#include <vector>

class TtvxCustomHighlight;
class TtvxpCrossView;

// The room icon sets of ARules take before a cell's value, as the grid leaves it at 100 %.
double tvxpIconRoom(const std::vector<const TtvxCustomHighlight *> &ARules);

class TtvxpMemoView : public TrpxMemoView {
public:
    using TrpxMemoView::TrpxMemoView;

    QString ClassName() const override { return QStringLiteral("TtvxpMemoView"); }
    void DefineProperties(TrpxPropFiler &AFiler) override;
    void Assign(const TPersistent *Source) override;

    TtvxThemeGradientDirection GradientDirection() const { return FGradientDirection; }
    void SetGradientDirection(TtvxThemeGradientDirection Value) { FGradientDirection = Value; }
    TColor GradientColor() const { return FGradientColor; }
    void SetGradientColor(TColor Value) { FGradientColor = Value; }
    // The cross-tab whose template the memo is, or none (a printed cell); not owned.
    const TtvxpCrossView *TemplateOf() const { return FTemplateOf; }
    void SetTemplateOf(const TtvxpCrossView *Value) { FTemplateOf = Value; }
    // The objects in a template take the tags the cross-tab allows them.
    void CheckChildTag(const TrpxComponent &AChild, int ATag) const override;
    // The data cell the memo prints.
    const TtvxMeasureCell &Cell() const { return FCell; }
    void SetCell(const TtvxMeasureCell &Value) { FCell = Value; }

    // The rules that draw in the memo, in drawing order; rules gone since are left out.
    std::vector<const TtvxCustomHighlight *> HighlightRules() const;
    void AddHighlight(const TtvxCustomHighlight *ARule);

    // The cell and its rules as XML text (root "highlights", one "highlight" child per
    // rule); empty when the memo has no rules. Reading it back keeps only the rules that
    // live in this process; an empty text drops the rules.
    QString Highlights() const;
    void SetHighlights(const QString &Value);

protected:
    void DrawMemoBackground(QPainter &APainter, const QRectF &ARect) override;
    void DrawMemoExtras(QPainter &APainter, const QRectF &ARect, double AScale) override;
    double TextIndent() const override;

private:
    TtvxThemeGradientDirection FGradientDirection = tgdNone;
    TColor FGradientColor = clNone;
    TtvxMeasureCell FCell;
    const TtvxpCrossView *FTemplateOf = nullptr;
    // The rules by their numbers among the live ones: a rule may go (its measure edited or
    // freed) while prepared pages still hold the memo; it is then simply not drawn.
    std::vector<quint64> FHighlights;
};
