/*
 * Measures and draws a report memo's text through one routine, layoutParagraphs, so the height,
 * width, fit and split queries agree with what DrawText paints. The text is cut into paragraphs at
 * line breaks, and each is laid out with QTextLayout at the width WrapWidth derives from the
 * memo's width, gaps and the subclass's TextIndent. showsAllLines repeats the placement rule Draw
 * uses for text taller than its box. SplitText and LinesAt cut the text along those laid-out lines
 * for a memo continued on another page or narrowed. GetData swaps in the calculated text for one
 * print and AfterPrint restores it, so each GetData needs its AfterPrint before the next one.
 */
#include "platform/report/MemoView.h"

#include "platform/report/Report.h"

#include "platform/rtl/Format.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

// One laid-out line and the index of its QTextLayout in the caller's vector; a QTextLine is usable
// only while that layout lives, which is why the layouts are kept.
struct LaidLine {
    QTextLine Line;
    int Layout = 0;
};

// Lays out every paragraph of the text; the layouts stay alive in ALayouts for drawing.
double layoutParagraphs(const QString &AText, const QFont &AFont, double AWrapWidth,
                        std::vector<std::unique_ptr<QTextLayout>> &ALayouts, std::vector<LaidLine> &ALines,
                        double &AMaxWidth)
{
    QString text = AText;
    // A Windows line end counts as one break, not a break followed by a stray carriage return.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    const QFontMetricsF fm(AFont);
    double y = 0;
    AMaxWidth = 0;
    QTextOption option;
    // Wrapping may break inside a word that is wider than the line on its own.
    option.setWrapMode(AWrapWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    for (const QString &p : paragraphs) {
        auto layout = std::make_unique<QTextLayout>(p, AFont);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(AWrapWidth > 0 ? AWrapWidth : 1e6);
            line.setPosition(QPointF(0, y));
            // Each line advances by the font's height, not by its own height, so textH divided by
            // the line count gives the line height back exactly; the callers rely on that.
            y += fm.height();
            AMaxWidth = std::max(AMaxWidth, line.naturalTextWidth());
            ALines.push_back({line, int(ALayouts.size())});
        }
        layout->endLayout();
        ALayouts.push_back(std::move(layout));
    }
    return y;
}

// Whether Draw shows every one of ALines lines ALineH high in a memo AHeight high: a text
// taller than the memo starts at the top gap (or higher, in a low memo), a single line
// stands in the middle.
bool showsAllLines(size_t ALines, double ALineH, double AHeight, double AGapY)
{
    const double textH = double(ALines) * ALineH;
    if (ALines <= 1 || textH <= AHeight - 2 * AGapY + 0.5)
        return ALineH <= AHeight + 0.5 || ALines == 0;
    const double top = std::max(0.0, std::min(AGapY, (AHeight - ALineH) / 2));
    return top + textH <= AHeight + 0.5;
}

} // namespace

QSizeF rpxTextSize(const QString &AText, const TFont &AFont, double AWrapWidth)
{
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    std::vector<LaidLine> lines;
    double maxWidth = 0;
    const double h = layoutParagraphs(AText, AFont.ToQFont(), AWrapWidth, layouts, lines, maxWidth);
    // Both sides are rounded up to whole units, for example 37.2 becomes 38.
    return QSizeF(std::ceil(maxWidth), std::ceil(h));
}

TrpxMemoView::TrpxMemoView(TComponent *AOwner) : TrpxView(AOwner)
{
    FFont.SetName(QStringLiteral("Arial"));
    FFont.SetHeight(-13);
}

void TrpxMemoView::DefineProperties(TrpxPropFiler &AFiler)
{
    TrpxView::DefineProperties(AFiler);
    AFiler.Prop(QStringLiteral("Text"), FText);
    AFiler.Font(QStringLiteral("Font"), FFont);
    AFiler.Enum(QStringLiteral("HAlign"), FHAlign, haBlock);
    AFiler.Enum(QStringLiteral("VAlign"), FVAlign, vaCenter);
    AFiler.Prop(QStringLiteral("WordWrap"), FWordWrap);
    AFiler.Prop(QStringLiteral("AutoWidth"), FAutoWidth);
    AFiler.Enum(QStringLiteral("StretchMode"), FStretchMode, smMaxHeight);
    // The gaps go through their setters so a stored value outside rpxMemoGaps is refused.
    AFiler.Double(QStringLiteral("GapX"), [this] { return FGapX; }, [this](double v) { SetGapX(v); });
    AFiler.Double(QStringLiteral("GapY"), [this] { return FGapY; }, [this](double v) { SetGapY(v); });
    AFiler.Prop(QStringLiteral("Rotation"), FRotation);
    AFiler.Prop(QStringLiteral("AllowExpressions"), FAllowExpressions);
    AFiler.Prop(QStringLiteral("HighlightCondition"), FHighlightCondition);
    AFiler.Prop(QStringLiteral("DisplayFormat"), FDisplayFormat);
}

void TrpxMemoView::Assign(const TPersistent *Source)
{
    TrpxView::Assign(Source);
    // Source must be a TrpxMemoView; FValue is not filed by DefineProperties, so it is copied
    // here.
    FValue = static_cast<const TrpxMemoView *>(Source)->FValue;
}

QString TrpxMemoView::FormattedValue() const
{
    if (!FDisplayFormat.isEmpty() && FValue.IsNumeric())
        return FormatFloat(FDisplayFormat, FValue.AsDouble());
    return VarToStr(FValue);
}

double TrpxMemoView::CalcHeight() const
{
    // Unlike WrapWidth, this ignores TextIndent; a memo 100 wide with GapX 2 wraps at 96, never
    // below 1.
    const double wrap = FWordWrap ? std::max(1.0, Width() - 2 * FGapX) : 0;
    return rpxTextSize(FText, FFont, wrap).height() + 2 * FGapY + 1;
}

double TrpxMemoView::CalcWidth() const
{
    return rpxTextSize(FText, FFont, 0).width() + 2 * FGapX + 1;
}

double TrpxMemoView::HeightForOneLine() const
{
    const double line = QFontMetricsF(FFont.ToQFont()).height();
    if (showsAllLines(1, line, Height(), FGapY))
        return Height();
    return std::ceil(line) + 2 * FGapY + 1;
}

// --- a memo continued on the next page ---

double TrpxMemoView::ClampedIndent() const
{
    // The upper bound leaves at least one unit for text; max(0, …) keeps it from falling below the
    // lower bound in a narrow memo, which std::clamp requires.
    return std::clamp(TextIndent(), 0.0, std::max(0.0, Width() - 2 * FGapX - 1));
}

double TrpxMemoView::WrapWidth() const
{
    return FWordWrap ? std::max(1.0, Width() - 2 * FGapX - ClampedIndent()) : 0;
}

double TrpxMemoView::TextHeight(const QString &AText) const
{
    // No text needs no height, not even the gaps.
    if (AText.isEmpty())
        return 0;
    return rpxTextSize(AText, FFont, WrapWidth()).height() + 2 * FGapY + 1;
}

bool TrpxMemoView::ShowsWhole(const QString &AText, double AHeight) const
{
    if (AText.isEmpty())
        return true;
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    std::vector<LaidLine> lines;
    double maxWidth = 0;
    const double textH = layoutParagraphs(AText, FFont.ToQFont(), WrapWidth(), layouts, lines, maxWidth);
    // Every line has the font's height, so the average equals it.
    return showsAllLines(lines.size(), lines.empty() ? 0 : textH / double(lines.size()), AHeight, FGapY);
}

bool TrpxMemoView::ShowsAllText() const
{
    if (FText.isEmpty())
        return true;
    // A box with no area shows none of a non-empty text.
    if (Width() <= 0 || Height() <= 0)
        return false;
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    std::vector<LaidLine> lines;
    double maxWidth = 0;
    const double textH = layoutParagraphs(FText, FFont.ToQFont(), WrapWidth(), layouts, lines, maxWidth);
    const double room = Width() - 2 * FGapX - ClampedIndent();
    // Wrapped lines fit the room already, so this mostly catches unwrapped text or a wrap width
    // held at its minimum of 1.
    return maxWidth <= room + 0.5 &&
           showsAllLines(lines.size(), lines.empty() ? 0 : textH / double(lines.size()), Height(), FGapY);
}

QString TrpxMemoView::SplitText(const QString &AText, double AHeight, QString &ARest) const
{
    ARest.clear();
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    std::vector<LaidLine> lines;
    double maxWidth = 0;
    const double textH = layoutParagraphs(AText, FFont.ToQFont(), WrapWidth(), layouts, lines, maxWidth);
    const double lineH = lines.empty() ? 0 : textH / double(lines.size());
    if (showsAllLines(lines.size(), lineH, AHeight, FGapY))
        return AText;
    // As many lines as the part holds with its gaps, measured as TextHeight measures them.
    size_t fit = 0;
    // Counted with the same ceil, gaps and extra unit as TextHeight. With lineH 15, GapY 1 and
    // AHeight 40: 2 lines need 33 and fit, 3 lines need 48, so fit is 2.
    while (fit < lines.size() && std::ceil(double(fit + 1) * lineH) + 2 * FGapY + 1 <= AHeight + 0.5)
        ++fit;
    // The count rule differs from showsAllLines, so every line may still fit here; ARest then
    // stays empty.
    if (fit == lines.size())
        return AText;
    auto lineText = [&](const LaidLine &ALine) {
        return layouts[size_t(ALine.Layout)]->text().mid(ALine.Line.textStart(), ALine.Line.textLength());
    };
    QStringList head;
    for (size_t i = 0; i < fit; ++i)
        head << lineText(lines[i]);
    // The rest starts where the first line left out starts, its paragraphs as they were.
    const LaidLine &next = lines[fit];
    // The rest joins its paragraphs with plain line breaks, so any Windows line ends in it become
    // single breaks.
    QStringList rest{layouts[size_t(next.Layout)]->text().mid(next.Line.textStart())};
    for (size_t p = size_t(next.Layout) + 1; p < layouts.size(); ++p)
        rest << layouts[p]->text();
    ARest = rest.join(QLatin1Char('\n'));
    return head.join(QLatin1Char('\n'));
}

QString TrpxMemoView::LinesAt(double AWidth) const
{
    if (!FWordWrap || FText.isEmpty())
        return FText;
    // The same clamp as ClampedIndent, but at AWidth instead of the memo's own width.
    const double indent = std::clamp(TextIndent(), 0.0, std::max(0.0, AWidth - 2 * FGapX - 1));
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    std::vector<LaidLine> lines;
    double maxWidth = 0;
    layoutParagraphs(FText, FFont.ToQFont(), std::max(1.0, AWidth - 2 * FGapX - indent), layouts, lines, maxWidth);
    QStringList text;
    for (const LaidLine &l : lines) {
        QString line = layouts[size_t(l.Layout)]->text().mid(l.Line.textStart(), l.Line.textLength());
        // The blank a line breaks at stays out of it.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        text << line;
    }
    return text.join(QLatin1Char('\n'));
}

void TrpxMemoView::GetData()
{
    // The design text is kept so AfterPrint can restore it; it is calculated only when the memo
    // belongs to a report.
    FDesignText = FText;
    FHasDesignText = true;
    if (FAllowExpressions && Report())
        FText = Report()->Calc(FText);
}

void TrpxMemoView::AfterPrint()
{
    // The next print (the next row of a data band, the next preparing) calculates afresh.
    if (FHasDesignText)
        FText = FDesignText;
    FHasDesignText = false;
}

void TrpxMemoView::Draw(QPainter &APainter, double AScaleX, double AScaleY, double AOffsetX, double AOffsetY)
{
    const QRectF r(AOffsetX + Left() * AScaleX, AOffsetY + Top() * AScaleY, Width() * AScaleX, Height() * AScaleY);
    // Frame is drawn last, over the text; the extras come between background and text.
    DrawMemoBackground(APainter, r);
    DrawMemoExtras(APainter, r, AScaleX);
    DrawText(APainter, r, AScaleX, AScaleY);
    DrawFrame(APainter, r, AScaleX);
}

void TrpxMemoView::DrawMemoBackground(QPainter &APainter, const QRectF &ARect)
{
    DrawBackground(APainter, ARect);
}

void TrpxMemoView::DrawText(QPainter &APainter, const QRectF &ARect, double AScaleX, double AScaleY) const
{
    if (FText.isEmpty() || Width() <= 0 || Height() <= 0)
        return;
    const QFont font = FFont.ToQFont();
    const double indent = ClampedIndent();
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    std::vector<LaidLine> lines;
    double maxWidth = 0;
    const double textH = layoutParagraphs(FText, font, WrapWidth(), layouts, lines, maxWidth);

    // Laid out in report units, drawn through the painter's scale.
    APainter.save();
    // IntersectClip keeps any clip the caller has already set.
    APainter.setClipRect(ARect, Qt::IntersectClip);
    APainter.translate(ARect.topLeft());
    APainter.scale(AScaleX, AScaleY);
    APainter.setPen(ToQColor(FFont.Color()));
    // Top alignment starts at the gap, centring ignores the gaps, and bottom alignment stops one
    // gap above the edge.
    double top = FGapY;
    if (FVAlign == vaCenter)
        top = (Height() - textH) / 2;
    else if (FVAlign == vaBottom)
        top = Height() - FGapY - textH;
    // A text taller than its memo shows its first lines whole, never halves of two lines.
    const double lineH = lines.empty() ? 0 : textH / double(lines.size());
    // The same test as in showsAllLines; an overflow overrides VAlign.
    const bool overflows = textH > Height() - 2 * FGapY + 0.5 && lines.size() > 1;
    if (overflows)
        top = std::max(0.0, std::min(double(FGapY), (Height() - lineH) / 2));
    for (const LaidLine &l : lines) {
        // The first line is always drawn; each later one only while its bottom stays within the
        // height plus half a unit.
        if (overflows && &l != &lines.front() && top + l.Line.y() + lineH > Height() + 0.5)
            break;
        double x = FGapX + indent;
        if (FHAlign == haRight)
            x = std::max(FGapX + indent, Width() - FGapX - l.Line.naturalTextWidth());
        else if (FHAlign == haCenter)
            x = std::max(FGapX + indent, indent + (Width() - indent - l.Line.naturalTextWidth()) / 2);
        // Line positions are relative to the layout's origin, so the line is drawn at its x and
        // shifted down by top.
        l.Line.draw(&APainter, QPointF(x, top));
    }
    APainter.restore();
}
