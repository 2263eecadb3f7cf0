#include "platform/report/ReportPage.h"

TrpxReportPage::TrpxReportPage(TComponent *AOwner) : TrpxComponent(AOwner) {}

namespace {

// A side of the paper within the sizes a page accepts (a value that is not a number is not).
bool paperSideOk(double AMm)
{
    return AMm >= rpxMinPaperMm && AMm <= rpxMaxPaperMm;
}

} // namespace

QString TrpxPageFormat::Fault() const
{
    if (!paperSideOk(PaperWidth) || !paperSideOk(PaperHeight))
        return QStringLiteral("El papel debe medir de %1 a %2 mm de ancho y de alto.")
            .arg(rpxMinPaperMm)
            .arg(rpxMaxPaperMm);
    if (!(LeftMargin >= 0 && TopMargin >= 0 && RightMargin >= 0 && BottomMargin >= 0))
        return QStringLiteral("Los márgenes no pueden ser negativos.");
    if (!(LeftMargin + RightMargin < PaperWidth - rpxMinPrintableMm &&
          TopMargin + BottomMargin < PaperHeight - rpxMinPrintableMm))
        return QStringLiteral("Los márgenes no dejan espacio en la hoja: deben quedar más de %1 mm de papel "
                              "entre ellos a lo ancho y a lo alto.")
            .arg(rpxMinPrintableMm);
    return QString();
}

void TrpxReportPage::DefineProperties(TrpxPropFiler &AFiler)
{
    TrpxComponent::DefineProperties(AFiler);
    // Read into a copy: the page takes the values only once the whole format holds.
    TrpxPageFormat format = FFormat;
    AFiler.Prop(QStringLiteral("PaperWidth"), format.PaperWidth);
    AFiler.Prop(QStringLiteral("PaperHeight"), format.PaperHeight);
    AFiler.Prop(QStringLiteral("LeftMargin"), format.LeftMargin);
    AFiler.Prop(QStringLiteral("TopMargin"), format.TopMargin);
    AFiler.Prop(QStringLiteral("RightMargin"), format.RightMargin);
    AFiler.Prop(QStringLiteral("BottomMargin"), format.BottomMargin);
    AFiler.Prop(QStringLiteral("EndlessWidth"), FEndlessWidth);
    if (AFiler.Reading())
        SetFormat(format);
}

void TrpxReportPage::SetFormat(const TrpxPageFormat &AFormat)
{
    if (const QString fault = AFormat.Fault(); !fault.isEmpty())
        throw ERpxError(QStringLiteral("Invalid paper size or margins: %1").arg(fault));
    FFormat = AFormat;
}

void TrpxReportPage::SetPaperSize(double AWidthMm, double AHeightMm)
{
    TrpxPageFormat format = FFormat;
    format.PaperWidth = AWidthMm;
    format.PaperHeight = AHeightMm;
    SetFormat(format);
}

void TrpxReportPage::SetMargins(double ALeft, double ATop, double ARight, double ABottom)
{
    TrpxPageFormat format = FFormat;
    format.LeftMargin = ALeft;
    format.TopMargin = ATop;
    format.RightMargin = ARight;
    format.BottomMargin = ABottom;
    SetFormat(format);
}

double TrpxReportPage::PrintableWidth() const
{
    return (FFormat.PaperWidth - FFormat.LeftMargin - FFormat.RightMargin) * rpxUnitsPerMm;
}

double TrpxReportPage::PrintableHeight() const
{
    return (FFormat.PaperHeight - FFormat.TopMargin - FFormat.BottomMargin) * rpxUnitsPerMm;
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
