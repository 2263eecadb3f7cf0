#pragma once
// The memo of every cross-tab template and printed cell: a report memo that can
// fill its background with a gradient and remembers the data cell it prints.

#include "slice/tvxMeasureCell.h"

#include "engine/tvxThemeStyle.h"

#include "platform/report/MemoView.h"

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
    // The data cell the memo prints.
    const TtvxMeasureCell &Cell() const { return FCell; }
    void SetCell(const TtvxMeasureCell &Value) { FCell = Value; }

    // The cell as XML text (root "highlights"); empty when the memo carries no cell rules.
    QString Highlights() const;
    void SetHighlights(const QString &Value);
    bool HasCell() const { return FHasCell; }
    void SetHasCell(bool Value) { FHasCell = Value; }

protected:
    void DrawMemoBackground(QPainter &APainter, const QRectF &ARect) override;

private:
    TtvxThemeGradientDirection FGradientDirection = tgdNone;
    TColor FGradientColor = clNone;
    TtvxMeasureCell FCell;
    bool FHasCell = false; // the cell travels with the memo (in its Highlights text)
};
