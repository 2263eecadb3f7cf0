#include "report/tvxpMemoView.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphUtil.h"
#include "platform/report/PropFiler.h"

#include <QPainter>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

void TtvxpMemoView::DefineProperties(TrpxPropFiler &AFiler)
{
    TrpxMemoView::DefineProperties(AFiler);
    AFiler.Enum(QStringLiteral("GradientDirection"), FGradientDirection, tgdCenter);
    AFiler.Color(QStringLiteral("GradientColor"), FGradientColor);
    AFiler.Text(QStringLiteral("Highlights"), [this] { return Highlights(); },
                [this](const QString &v) { SetHighlights(v); });
}

void TtvxpMemoView::Assign(const TPersistent *Source)
{
    TrpxMemoView::Assign(Source);
    if (const auto *src = dynamic_cast<const TtvxpMemoView *>(Source)) {
        FCell = src->FCell;
        FHasCell = src->FHasCell;
    }
}

QString TtvxpMemoView::Highlights() const
{
    if (!FHasCell)
        return QString();
    QString text;
    QXmlStreamWriter w(&text);
    w.writeStartElement(QStringLiteral("highlights"));
    if (!FCell.Value.IsNullOrEmpty())
        w.writeAttribute(QStringLiteral("Value"),
                         FCell.Value.IsNumeric() ? TrpxPropFiler::FloatText(FCell.Value.AsDouble()) : VarToStr(FCell.Value));
    w.writeAttribute(QStringLiteral("StrValue"), FCell.StrValue);
    w.writeAttribute(QStringLiteral("BaseIndex"), QString::number(FCell.BaseIndex));
    w.writeAttribute(QStringLiteral("SecondIndex"), QString::number(FCell.SecondIndex));
    w.writeAttribute(QStringLiteral("MeasureIndex"), QString::number(FCell.MeasureIndex));
    w.writeAttribute(QStringLiteral("Alignment"), QString::number(int(FCell.Alignment)));
    w.writeAttribute(QStringLiteral("IsTotal"), FCell.IsTotal ? QStringLiteral("-1") : QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("IsGrandTotal"), FCell.IsGrandTotal ? QStringLiteral("-1") : QStringLiteral("0"));
    w.writeEndElement();
    return text;
}

void TtvxpMemoView::SetHighlights(const QString &Value)
{
    FCell = TtvxMeasureCell();
    FHasCell = false;
    if (Value.isEmpty())
        return;
    QXmlStreamReader r(Value);
    if (!r.readNextStartElement() || r.name() != QLatin1String("highlights"))
        throw ERpxError(QStringLiteral("Invalid Highlights text"));
    const QXmlStreamAttributes a = r.attributes();
    auto number = [&](const char *AName) { return a.value(QLatin1String(AName)).toInt(); };
    if (a.hasAttribute(QLatin1String("Value"))) {
        bool ok = false;
        const double v = a.value(QLatin1String("Value")).toDouble(&ok);
        FCell.Value = ok ? Variant(v) : Variant(0.0);
    } else {
        FCell.Value = Variant::Null();
    }
    FCell.StrValue = a.value(QLatin1String("StrValue")).toString();
    FCell.BaseIndex = number("BaseIndex");
    FCell.SecondIndex = number("SecondIndex");
    FCell.MeasureIndex = qint16(number("MeasureIndex"));
    const int alignment = number("Alignment");
    FCell.Alignment = alignment >= 0 && alignment <= 2 ? TAlignment(alignment) : taRightJustify;
    FCell.IsTotal = number("IsTotal") != 0;
    FCell.IsGrandTotal = number("IsGrandTotal") != 0;
    FHasCell = true;
}

void TtvxpMemoView::DrawMemoBackground(QPainter &APainter, const QRectF &ARect)
{
    if (FGradientDirection == tgdNone || Color() == clNone) {
        TrpxMemoView::DrawMemoBackground(APainter, ARect);
        return;
    }
    TCanvas canvas(&APainter);
    const QRect r = ARect.toAlignedRect();
    FillGradientRect(canvas, TRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1), Color(), FGradientColor,
                     int(FGradientDirection) - 1);
}
