#pragma once
// The text object of a report: a rectangle with a background, a frame and a
// text, which measures itself the same way it draws.

#include "platform/report/ReportComponent.h"

#include "platform/graphics/Font.h"
#include "platform/rtl/Variant.h"

#include <QSizeF>

// The room a memo leaves between its edges and its text, in report units.
constexpr TrpxRange rpxMemoGaps{0, 1000};

class TrpxMemoView : public TrpxView {
public:
    explicit TrpxMemoView(TComponent *AOwner = nullptr);

    QString ClassName() const override { return QStringLiteral("TrpxMemoView"); }
    void DefineProperties(TrpxPropFiler &AFiler) override;
    void Assign(const TPersistent *Source) override;

    QString Text() const { return FText; }
    void SetText(const QString &Value) { FText = Value; }
    // The value the memo prints (a data cell's value); not stored.
    const Variant &Value() const { return FValue; }
    void SetValue(const Variant &Value) { FValue = Value; }
    TFont &Font() { return FFont; }
    const TFont &Font() const { return FFont; }
    void SetFont(const TFont &Value) { FFont.Assign(Value); }
    TrpxHAlign HAlign() const { return FHAlign; }
    void SetHAlign(TrpxHAlign Value) { FHAlign = Value; }
    TrpxVAlign VAlign() const { return FVAlign; }
    void SetVAlign(TrpxVAlign Value) { FVAlign = Value; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value) { FWordWrap = Value; }
    bool AutoWidth() const { return FAutoWidth; }
    void SetAutoWidth(bool Value) { FAutoWidth = Value; }
    TrpxStretchMode StretchMode() const { return FStretchMode; }
    void SetStretchMode(TrpxStretchMode Value) { FStretchMode = Value; }
    double GapX() const { return FGapX; }
    double GapY() const { return FGapY; }
    // Each refuses a gap outside rpxMemoGaps with ERpxError, keeping the one it has.
    void SetGapX(double Value) { rpxMemoGaps.Store(QStringLiteral("GapX"), FGapX, Value); }
    void SetGapY(double Value) { rpxMemoGaps.Store(QStringLiteral("GapY"), FGapY, Value); }
    int Rotation() const { return FRotation; }
    void SetRotation(int Value) { FRotation = Value; }
    // Whether "[...]" in the text is evaluated when the report is prepared.
    bool AllowExpressions() const { return FAllowExpressions; }
    void SetAllowExpressions(bool Value) { FAllowExpressions = Value; }
    // A condition under which the memo takes another look; kept, never evaluated here.
    QString HighlightCondition() const { return FHighlightCondition; }
    void SetHighlightCondition(const QString &Value) { FHighlightCondition = Value; }
    // A FormatFloat picture for numeric values shown by the designer.
    QString DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString &Value) { FDisplayFormat = Value; }
    QString FormattedValue() const;

    // --- measuring, in report units ---
    // The height the text needs at the memo's width (wrapped when WordWrap is set), gaps included.
    double CalcHeight() const;
    // The width the text needs on one line per paragraph, gaps included.
    double CalcWidth() const;
    // The height that shows one line of the memo's font whole: its own where a line shows
    // whole already, else one line with its gaps, as TextHeight counts it.
    double HeightForOneLine() const;

    // --- a memo continued on the next page ---
    // The height AText needs laid out as Draw lays it out (wrapped beside the extras),
    // gaps included; 0 for no text.
    double TextHeight(const QString &AText) const;
    // Whether Draw shows every line of AText in a part of the memo AHeight high.
    bool ShowsWhole(const QString &AText, double AHeight) const;
    // Whether Draw shows all of the memo's text in its box: every line whole, and none wider
    // than the room beside the gaps (a text that does not wrap, a box narrower than a letter).
    bool ShowsAllText() const;
    // The lines of AText that show whole in a part of the memo AHeight high, as Draw lays
    // them out with its gaps; ARest gets the text after them, empty when Draw shows every
    // line there (the whole text is then returned unchanged).
    QString SplitText(const QString &AText, double AHeight, QString &ARest) const;
    // The memo's text in the lines Draw lays it out in when the memo is AWidth wide, one
    // paragraph a line (a memo cut narrower keeps the lines of its own width so).
    QString LinesAt(double AWidth) const;

    void GetData() override;
    void AfterPrint() override;
    void Draw(QPainter &APainter, double AScaleX, double AScaleY, double AOffsetX, double AOffsetY) override;

protected:
    // The background of the memo (a subclass may paint a gradient instead).
    virtual void DrawMemoBackground(QPainter &APainter, const QRectF &ARect);
    // Drawn between the background and the text (highlight rules of the cross-tab's cells).
    virtual void DrawMemoExtras(QPainter &APainter, const QRectF &ARect, double AScale) {}
    // The room, in report units, the extras take at the memo's left: the text keeps clear of it.
    virtual double TextIndent() const { return 0; }
    void DrawText(QPainter &APainter, const QRectF &ARect, double AScaleX, double AScaleY) const;

private:
    // The extras' room at the left as Draw keeps it, and the width the text wraps at (0: no wrapping).
    double ClampedIndent() const;
    double WrapWidth() const;

    QString FText;
    QString FDesignText;          // the text before GetData calculated it, until AfterPrint
    bool FHasDesignText = false;
    Variant FValue;
    TFont FFont;
    TrpxHAlign FHAlign = haLeft;
    TrpxVAlign FVAlign = vaTop;
    bool FWordWrap = true;
    bool FAutoWidth = false;
    TrpxStretchMode FStretchMode = smDontStretch;
    double FGapX = 2, FGapY = 1;
    int FRotation = 0;
    bool FAllowExpressions = true;
    QString FHighlightCondition;
    QString FDisplayFormat;
};

// Lays a text out in report units: lines wrapped at AWrapWidth (no wrapping when it is
// not positive). Returns the size of the block.
QSizeF rpxTextSize(const QString &AText, const TFont &AFont, double AWrapWidth);
