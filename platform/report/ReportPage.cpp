/*
 * Checks and holds the paper format of a report page. TrpxPageFormat::Fault runs its checks in a
 * fixed order: paper sides, margins not negative, room across, then room down. It returns the
 * first refusal as an inspector message. TrpxReportPage takes a format only through SetFormat,
 * which checks it against the format already held so that the message can name the value just
 * changed; reading properties goes through a copy for the same reason. Printable sizes are
 * converted from millimetres to report units, and bands are found among the page's objects in
 * their order.
 */
#include "platform/report/ReportPage.h"

TrpxReportPage::TrpxReportPage(TComponent *AOwner) : TrpxComponent(AOwner) {}

namespace {

// A side of the paper within the sizes a page accepts (a value that is not a number is not).
bool paperSideOk(double AMm)
{
    return AMm >= rpxMinPaperMm && AMm <= rpxMaxPaperMm;
}

QString mm(double AValue)
{
    // Numbers appear in the messages in the text the property filer writes for them.
    return TrpxPropFiler::FloatText(AValue);
}

QString refusal(const char *AProperty, double AValue, const QString &AWhy)
{
    return QStringLiteral("La propiedad %1 no acepta %2: %3").arg(QLatin1String(AProperty), mm(AValue), AWhy);
}

// One way across the paper: its side and the two margins on it, and their names.
struct TPaperWay {
    const char *Side, *First, *Second;
    double SideMm, FirstMm, SecondMm;
    double WasSide, WasFirst;
    const char *Across, *FirstName, *SecondName;
};

// The margins of one way leave too little paper: named by the value changed, the paper first.
QString roomFault(const TPaperWay &AWay)
{
    // Room is enough only when strictly more than rpxMinPrintableMm remains. On 210 mm paper,
    // margins of 100 and 100 mm leave 10 mm and are refused, while 99 and 100 leave 11 and pass.
    if (AWay.FirstMm + AWay.SecondMm < AWay.SideMm - rpxMinPrintableMm)
        return QString();
    // The property named is the first found changed from AWas, the paper side before the first
    // margin; where neither changed, the second margin is named.
    const char *property = AWay.SideMm != AWay.WasSide     ? AWay.Side
                           : AWay.FirstMm != AWay.WasFirst ? AWay.First
                                                           : AWay.Second;
    // property holds one of the three name pointers, so comparing the pointers picks its value.
    const double value = property == AWay.Side ? AWay.SideMm : property == AWay.First ? AWay.FirstMm : AWay.SecondMm;
    return refusal(property, value,
                   QStringLiteral("entre los márgenes %1 (%2 mm) y %3 (%4 mm) quedan %5 mm de un papel de %6 mm de "
                                  "%7, y deben quedar más de %8 mm.")
                       .arg(QLatin1String(AWay.FirstName), mm(AWay.FirstMm), QLatin1String(AWay.SecondName),
                            mm(AWay.SecondMm), mm(AWay.SideMm - AWay.FirstMm - AWay.SecondMm), mm(AWay.SideMm),
                            QLatin1String(AWay.Across), mm(rpxMinPrintableMm)));
}

} // namespace

QString TrpxPageFormat::Fault() const
{
    return Fault(TrpxPageFormat());
}

QString TrpxPageFormat::Fault(const TrpxPageFormat &AWas) const
{
    const QString sides = QStringLiteral("el papel debe medir de %1 a %2 mm de ancho y de alto.")
                              .arg(mm(rpxMinPaperMm), mm(rpxMaxPaperMm));
    // Paper sides come first: room for the margins means nothing on paper of an unaccepted size.
    if (!paperSideOk(PaperWidth))
        return refusal("PaperWidth", PaperWidth, sides);
    if (!paperSideOk(PaperHeight))
        return refusal("PaperHeight", PaperHeight, sides);
    const std::pair<const char *, double> margins[] = {{"LeftMargin", LeftMargin},
                                                       {"TopMargin", TopMargin},
                                                       {"RightMargin", RightMargin},
                                                       {"BottomMargin", BottomMargin}};
    // The negated test also refuses NaN, for which every comparison is false.
    for (const auto &[name, value] : margins)
        if (!(value >= 0))
            return refusal(name, value, QStringLiteral("un margen no puede ser negativo."));
    // Across is checked before down, so a format at fault both ways reports its width.
    if (const QString across =
            roomFault({"PaperWidth", "LeftMargin", "RightMargin", PaperWidth, LeftMargin, RightMargin, AWas.PaperWidth,
                       AWas.LeftMargin, "ancho", "izquierdo", "derecho"});
        !across.isEmpty())
        return across;
    return roomFault({"PaperHeight", "TopMargin", "BottomMargin", PaperHeight, TopMargin, BottomMargin,
                      AWas.PaperHeight, AWas.TopMargin, "alto", "superior", "inferior"});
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
    // EndlessWidth is read straight into the page and takes no part in the checks.
    AFiler.Prop(QStringLiteral("EndlessWidth"), FEndlessWidth);
    // Only when reading: when writing, the copy holds the page's own values. A refused format
    // throws from here and leaves the page's format as it was.
    if (AFiler.Reading())
        SetFormat(format);
}

void TrpxReportPage::SetFormat(const TrpxPageFormat &AFormat)
{
    // Checked against FFormat, so the message names the value that differs from what the page
    // holds.
    if (const QString fault = AFormat.Fault(FFormat); !fault.isEmpty())
        throw ERpxError(fault);
    FFormat = AFormat;
}

void TrpxReportPage::SetPaperSize(double AWidthMm, double AHeightMm)
{
    // Both sides go into one format and one check, so turning 210 by 297 into 297 by 210 is never
    // judged half-done.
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
    // For example, A4 with 10 mm margins gives 190 mm across, times rpxUnitsPerMm.
    return (FFormat.PaperWidth - FFormat.LeftMargin - FFormat.RightMargin) * rpxUnitsPerMm;
}

double TrpxReportPage::PrintableHeight() const
{
    return (FFormat.PaperHeight - FFormat.TopMargin - FFormat.BottomMargin) * rpxUnitsPerMm;
}

std::vector<TrpxBand *> TrpxReportPage::Bands() const
{
    std::vector<TrpxBand *> out;
    // Bands come in the order of the page's objects, and other objects are skipped.
    for (int i = 0; i < ObjectCount(); ++i)
        if (auto *b = dynamic_cast<TrpxBand *>(Object(i)))
            out.push_back(b);
    return out;
}

TrpxBand *TrpxReportPage::FindBand(TrpxBandKind AKind) const
{
    // Where several bands share a kind, the earliest in object order is returned.
    for (TrpxBand *b : Bands())
        if (b->Kind() == AKind)
            return b;
    return nullptr;
}
