#include "platform/report/ReportPage.h"

TrpxReportPage::TrpxReportPage(TComponent *AOwner) : TrpxComponent(AOwner) {}

void TrpxReportPage::DefineProperties(TrpxPropFiler &AFiler)
{
    TrpxComponent::DefineProperties(AFiler);
    AFiler.Prop(QStringLiteral("PaperWidth"), FPaperWidth);
    AFiler.Prop(QStringLiteral("PaperHeight"), FPaperHeight);
    AFiler.Prop(QStringLiteral("LeftMargin"), FLeftMargin);
    AFiler.Prop(QStringLiteral("TopMargin"), FTopMargin);
    AFiler.Prop(QStringLiteral("RightMargin"), FRightMargin);
    AFiler.Prop(QStringLiteral("BottomMargin"), FBottomMargin);
    AFiler.Prop(QStringLiteral("EndlessWidth"), FEndlessWidth);
    if (AFiler.Reading()) {
        const bool sizeOk = FPaperWidth >= rpxMinPaperMm && FPaperWidth <= rpxMaxPaperMm &&
                            FPaperHeight >= rpxMinPaperMm && FPaperHeight <= rpxMaxPaperMm;
        const bool marginsOk = FLeftMargin >= 0 && FRightMargin >= 0 && FTopMargin >= 0 && FBottomMargin >= 0 &&
                               FLeftMargin + FRightMargin < FPaperWidth - 10 &&
                               FTopMargin + FBottomMargin < FPaperHeight - 10;
        if (!sizeOk || !marginsOk)
            throw ERpxError(QStringLiteral("Invalid paper size or margins"));
    }
}

void TrpxReportPage::SetPaperSize(double AWidthMm, double AHeightMm)
{
    FPaperWidth = AWidthMm;
    FPaperHeight = AHeightMm;
}

void TrpxReportPage::SetMargins(double ALeft, double ATop, double ARight, double ABottom)
{
    FLeftMargin = ALeft;
    FTopMargin = ATop;
    FRightMargin = ARight;
    FBottomMargin = ABottom;
}

double TrpxReportPage::PrintableWidth() const
{
    return (FPaperWidth - FLeftMargin - FRightMargin) * rpxUnitsPerMm;
}

double TrpxReportPage::PrintableHeight() const
{
    return (FPaperHeight - FTopMargin - FBottomMargin) * rpxUnitsPerMm;
}

std::vector<TrpxBand *> TrpxReportPage::Bands() const
{
    std::vector<TrpxBand *> out;
    for (int i = 0; i < ObjectCount(); ++i)
        if (auto *b = dynamic_cast<TrpxBand *>(Object(i)))
            out.push_back(b);
    return out;
}

TrpxBand *TrpxReportPage::FindBand(TrpxBandKind AKind) const
{
    for (TrpxBand *b : Bands())
        if (b->Kind() == AKind)
            return b;
    return nullptr;
}
