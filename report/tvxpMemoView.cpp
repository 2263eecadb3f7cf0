/*
 * Gives the cross-tab memo its stored state and its drawing. The data cell and the ids of its
 * highlight rules travel together as one XML text property: Highlights writes it and SetHighlights
 * reads it back, keeping only ids that still name a live rule. At draw time HighlightRules turns
 * the stored ids into live rules. TextIndent reserves room for their icons, DrawMemoBackground
 * paints an optional two-colour gradient, and DrawMemoExtras lets the rules paint on an off-screen
 * picture that is then stretched onto the memo.
 */
#include "report/tvxpMemoView.h"

#include "report/tvxpCrossView.h"

#include "slice/tvxContinuousHighlight.h"
#include "slice/tvxHighlights.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphUtil.h"
#include "platform/report/PropFiler.h"

#include <QImage>
#include <QPainter>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

void TtvxpMemoView::DefineProperties(TrpxPropFiler &AFiler)
{
    TrpxMemoView::DefineProperties(AFiler);
    AFiler.Enum(QStringLiteral("GradientDirection"), FGradientDirection, tgdCenter);
    AFiler.Color(QStringLiteral("GradientColor"), FGradientColor);
    // Highlights is filed through its getter and setter rather than a field, so reading a report
    // resolves the ids against the live rules again.
    AFiler.Text(QStringLiteral("Highlights"), [this] { return Highlights(); },
                [this](const QString &v) { SetHighlights(v); });
}

void TtvxpMemoView::Assign(const TPersistent *Source)
{
    TrpxMemoView::Assign(Source);
    // The cell as it is, not as its text reads back.
    if (const auto *src = dynamic_cast<const TtvxpMemoView *>(Source)) {
        FCell = src->FCell;
        FHighlights = src->FHighlights;
    }
}

void TtvxpMemoView::CheckChildTag(const TrpxComponent &AChild, int ATag) const
{
    // A printed cell has no template, so no tag check is made here and the base class is not
    // consulted.
    if (FTemplateOf)
        FTemplateOf->CheckInnerTag(AChild, ATag);
}

// --- highlight rules ---

std::vector<const TtvxCustomHighlight *> TtvxpMemoView::HighlightRules() const
{
    std::vector<const TtvxCustomHighlight *> rules;
    // Ids whose rule is gone are skipped, so the result may be shorter than FHighlights but keeps
    // its order.
    for (const quint64 id : FHighlights)
        if (const TtvxCustomHighlight *rule = FindLiveHighlight(id))
            rules.push_back(rule);
    return rules;
}

void TtvxpMemoView::AddHighlight(const TtvxCustomHighlight *ARule)
{
    // A null rule is ignored; the same rule added twice is stored twice and drawn twice.
    if (ARule)
        FHighlights.push_back(ARule->LiveId());
}

QString TtvxpMemoView::Highlights() const
{
    // No rules gives an empty text, which SetHighlights reads as clearing the rules.
    if (FHighlights.empty())
        return QString();
    QString text;
    QXmlStreamWriter w(&text);
    w.writeStartElement(QStringLiteral("highlights"));
    // A null or empty value writes no Value attribute, which SetHighlights reads back as a null
    // value; numbers go through FloatText, other values as their string.
    if (!FCell.Value.IsNullOrEmpty())
        w.writeAttribute(QStringLiteral("Value"),
                         FCell.Value.IsNumeric() ? TrpxPropFiler::FloatText(FCell.Value.AsDouble()) : VarToStr(FCell.Value));
    w.writeAttribute(QStringLiteral("StrValue"), FCell.StrValue);
    w.writeAttribute(QStringLiteral("BaseIndex"), QString::number(FCell.BaseIndex));
    w.writeAttribute(QStringLiteral("SecondIndex"), QString::number(FCell.SecondIndex));
    w.writeAttribute(QStringLiteral("MeasureIndex"), QString::number(FCell.MeasureIndex));
    w.writeAttribute(QStringLiteral("Alignment"), QString::number(int(FCell.Alignment)));
    // Flags are written as -1 or 0; the reader treats any nonzero integer as true.
    w.writeAttribute(QStringLiteral("IsTotal"), FCell.IsTotal ? QStringLiteral("-1") : QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("IsGrandTotal"), FCell.IsGrandTotal ? QStringLiteral("-1") : QStringLiteral("0"));
    for (const quint64 id : FHighlights) {
        w.writeStartElement(QStringLiteral("highlight"));
        w.writeAttribute(QStringLiteral("ptr"), QString::number(id));
        w.writeEndElement();
    }
    w.writeEndElement();
    return text;
}

namespace {

QString highlightsRefused(const QString &AValue)
{
    return QStringLiteral("La propiedad Highlights no acepta '%1': debe estar vacía o ser un texto XML bien formado "
                          "cuya raíz es highlights.")
        .arg(AValue.left(40));
}

} // namespace

void TtvxpMemoView::SetHighlights(const QString &Value)
{
    FHighlights.clear();
    // FHighlights is already cleared here, so an empty text drops the rules and leaves FCell as it
    // was; a text refused below also leaves FCell unchanged with the rules cleared.
    if (Value.isEmpty())
        return;
    QXmlStreamReader r(Value);
    if (!r.readNextStartElement() || r.name() != QLatin1String("highlights"))
        throw ERpxError(highlightsRefused(Value));
    TtvxMeasureCell cell;
    const QXmlStreamAttributes a = r.attributes();
    auto number = [&](const char *AName) { return a.value(QLatin1String(AName)).toInt(); };
    if (a.hasAttribute(QLatin1String("Value"))) {
        bool ok = false;
        const double v = a.value(QLatin1String("Value")).toDouble(&ok);
        // A Value attribute that is not a number becomes 0.0 and a missing one a null value: for
        // example Value="abc" reads back as 0.
        cell.Value = ok ? Variant(v) : Variant(0.0);
    } else {
        cell.Value = Variant::Null();
    }
    cell.StrValue = a.value(QLatin1String("StrValue")).toString();
    cell.BaseIndex = number("BaseIndex");
    cell.SecondIndex = number("SecondIndex");
    cell.MeasureIndex = qint16(number("MeasureIndex"));
    const int alignment = number("Alignment");
    // Only 0 to 2 map onto TAlignment; for example 7 or -1 falls back to taRightJustify.
    cell.Alignment = alignment >= 0 && alignment <= 2 ? TAlignment(alignment) : taRightJustify;
    // A missing attribute reads as 0 and so gives false.
    cell.IsTotal = number("IsTotal") != 0;
    cell.IsGrandTotal = number("IsGrandTotal") != 0;
    // Only rules alive in this process: a number kept from another run, or of a rule gone
    // since, names nothing.
    std::vector<quint64> rules;
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("highlight")) {
            bool ok = false;
            const quint64 id = r.attributes().value(QLatin1String("ptr")).toULongLong(&ok);
            if (ok && FindLiveHighlight(id))
                rules.push_back(id);
        }
        // Skipping the whole element ignores anything nested in a highlight and any other child,
        // so the loop ends only at the closing highlights tag or at an error.
        r.skipCurrentElement();
    }
    if (r.hasError())
        throw ERpxError(highlightsRefused(Value));
    // The cell and rules are stored only once the whole text has parsed, so a malformed tail
    // throws without touching FCell.
    FCell = cell;
    FHighlights = std::move(rules);
}

// --- drawing ---

double tvxpIconRoom(const std::vector<const TtvxCustomHighlight *> &ARules)
{
    double room = 0;
    for (const TtvxCustomHighlight *rule : ARules) {
        const auto *icons = dynamic_cast<const TtvxContinuousHighlight *>(rule);
        // Only icon-set continuous rules take room; data bars and other rules add nothing.
        if (!icons || icons->Kind() != chkIconSet)
            continue;
        if (const TImageList *images = icons->ImageList(); images && images->Count() > 0)
            room += images->Width();
    }
    return room;
}

double TtvxpMemoView::TextIndent() const
{
    // An empty cell draws no icons, so its text is not indented.
    if (FHighlights.empty() || FCell.Value.IsNullOrEmpty())
        return 0;
    return tvxpIconRoom(HighlightRules());
}

void TtvxpMemoView::DrawMemoBackground(QPainter &APainter, const QRectF &ARect)
{
    if (FGradientDirection == tgdNone || Color() == clNone) {
        TrpxMemoView::DrawMemoBackground(APainter, ARect);
        return;
    }
    // The canvas draws in device pixels (it drops the painter's transform and clip), so it is
    // given the rectangle as the device sees it, and the painter is handed back as it came.
    const QRect r = APainter.transform().mapRect(ARect).toAlignedRect();
    APainter.save();
    {
        // The canvas lives in its own scope, so it is gone before restore hands the painter back.
        TCanvas canvas(&APainter);
        // TRect takes an exclusive right and bottom, hence the +1: an aligned QRect at x 10 with
        // width 30 has right() 39 and becomes a TRect whose right is 40.
        FillGradientRect(canvas, TRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1), Color(), FGradientColor,
                         int(FGradientDirection) - 1);
    }
    APainter.restore();
}

// The rules draw in report units, as the grid draws them at 100 %: one pixel a unit, on a
// transparent picture of the memo laid over its background (the canvas they draw on drops
// its painter's transform, so it cannot draw scaled to the page itself).
void TtvxpMemoView::DrawMemoExtras(QPainter &APainter, const QRectF &ARect, double)
{
    // A memo under one unit wide or high could round to an empty picture, so nothing is drawn.
    if (FHighlights.empty() || FCell.Value.IsNullOrEmpty() || Width() < 1 || Height() < 1)
        return;
    const std::vector<const TtvxCustomHighlight *> rules = HighlightRules();
    if (rules.empty())
        return;
    // The picture is sized in report units, one pixel each, and AScale is not used: drawImage
    // below stretches the picture to ARect.
    QImage picture(qRound(Width()), qRound(Height()), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        TCanvas canvas(&painter);
        TRect r(0, 0, picture.width(), picture.height());
        for (const TtvxCustomHighlight *rule : rules) {
            // Each rule gets fresh flags, so whatever one rule sets does not carry over to the
            // next.
            bool canDrawImage = true, canDrawText = true;
            rule->DrawValue(canvas, 100, r, &FCell, canDrawImage, canDrawText);
        }
    }
    APainter.save();
    // With smoothing off, the stretched picture is scaled by nearest pixel rather than filtered.
    APainter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    APainter.drawImage(ARect, picture);
    APainter.restore();
}
