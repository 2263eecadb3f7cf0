#pragma once
// A page of a report: paper size and margins in millimetres, its bands and
// non-visual components.

#include "platform/report/Band.h"

// The paper sizes a page accepts, in millimetres, for each side.
constexpr double rpxMinPaperMm = 20;
constexpr double rpxMaxPaperMm = 2000;
// The margins leave more paper than this each way, in millimetres.
constexpr double rpxMinPrintableMm = 10;

// The paper and margins of a page, in millimetres. A page holds only a format that
// Fault finds nothing wrong with: the report reader, the designer's inspector and the
// preview's page setup all ask it, so that what one accepts the others accept too.
struct TrpxPageFormat {
    double PaperWidth = 210, PaperHeight = 297; // A4
    double LeftMargin = 10, TopMargin = 10, RightMargin = 10, BottomMargin = 10;

    // Why no page can be printed in this format, in the inspector's words; empty when it
    // can: each side of the paper from 20 to 2000 mm, no margin below 0, and the margins
    // leaving more than 10 mm of paper across and down. The message names the property at
    // fault and its value: the one changed from AWas (the format the page had) when the
    // margins leave no room, the paper first where several changed.
    QString Fault(const TrpxPageFormat &AWas) const;
    // Fault against A4 with 10 mm margins (a new page's).
    QString Fault() const;
    bool operator==(const TrpxPageFormat &) const = default;
};

class TrpxReportPage : public TrpxComponent {
public:
    explicit TrpxReportPage(TComponent *AOwner = nullptr);

    QString ClassName() const override { return QStringLiteral("TrpxReportPage"); }
    // A paper size or margin read or set in the inspector that makes a format with a
    // fault is refused with ERpxError, and the page keeps its format.
    void DefineProperties(TrpxPropFiler &AFiler) override;

    const TrpxPageFormat &Format() const { return FFormat; }
    // Raises ERpxError, changing nothing, for a format with a fault (Fault against the
    // format the page has).
    void SetFormat(const TrpxPageFormat &AFormat);
    double PaperWidth() const { return FFormat.PaperWidth; }
    double PaperHeight() const { return FFormat.PaperHeight; }
    // Both through SetFormat, with the rest of the format as it stands.
    void SetPaperSize(double AWidthMm, double AHeightMm);
    double LeftMargin() const { return FFormat.LeftMargin; }
    double TopMargin() const { return FFormat.TopMargin; }
    double RightMargin() const { return FFormat.RightMargin; }
    double BottomMargin() const { return FFormat.BottomMargin; }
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
    TrpxPageFormat FFormat;
    bool FEndlessWidth = false;
};
