#pragma once
// A page of a report: paper size and margins in millimetres, its bands and
// non-visual components.

#include "platform/report/Band.h"

// The paper sizes a page accepts, in millimetres, for each side.
constexpr double rpxMinPaperMm = 20;
constexpr double rpxMaxPaperMm = 2000;

class TrpxReportPage : public TrpxComponent {
public:
    explicit TrpxReportPage(TComponent *AOwner = nullptr);

    QString ClassName() const override { return QStringLiteral("TrpxReportPage"); }
    void DefineProperties(TrpxPropFiler &AFiler) override;

    double PaperWidth() const { return FPaperWidth; }
    double PaperHeight() const { return FPaperHeight; }
    void SetPaperSize(double AWidthMm, double AHeightMm);
    double LeftMargin() const { return FLeftMargin; }
    double TopMargin() const { return FTopMargin; }
    double RightMargin() const { return FRightMargin; }
    double BottomMargin() const { return FBottomMargin; }
    void SetMargins(double ALeft, double ATop, double ARight, double ABottom);
    // A page that grows sideways to hold what is printed on it.
    bool EndlessWidth() const { return FEndlessWidth; }
    void SetEndlessWidth(bool Value) { FEndlessWidth = Value; }

    // The printable area in report units.
    double PrintableWidth() const;
    double PrintableHeight() const;

    std::vector<TrpxBand *> Bands() const;
    // The first band of a kind, or nullptr.
    TrpxBand *FindBand(TrpxBandKind AKind) const;

private:
    double FPaperWidth = 210, FPaperHeight = 297; // A4
    double FLeftMargin = 10, FTopMargin = 10, FRightMargin = 10, FBottomMargin = 10;
    bool FEndlessWidth = false;
};
