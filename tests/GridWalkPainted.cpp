#include "GridWalkPainted.h"

#include "GridWalk.h"
#include "GridWalkAxisView.h"

#include "views/tvxSliceAxisZone.h"
#include "views/tvxSliceDataZone.h"
#include "views/tvxSliceGrid.h"

#include "slice/tvxHighlights.h"
#include "slice/tvxMeasureField.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSlice.h"

#include "engine/tvxRes.h"

#include "platform/graphics/Canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QTextItem>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// --- the recording device ---

// A text as painted: its letters, the top left corner and the height of its line and the part of
// the widget its clip lets it show in (empty: none), in the widget's coordinates.
struct TPaintedText {
    QString Text;
    QPointF TopLeft;
    QRectF Shown;
    qreal Height = 0;
};

// Keeps each text item drawn, with the top left corner of its line and the part of its line its
// clip and the device let show, in device coordinates, and draws nothing else.
class TTextRecordingEngine : public QPaintEngine {
public:
    explicit TTextRecordingEngine(const QRectF &device) : QPaintEngine(AllFeatures), device_(device) {}

    std::vector<TPaintedText> Texts;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyTransform)
            transform_ = state.transform();
    }
    void drawTextItem(const QPointF &baseline, const QTextItem &item) override
    {
        const QFontMetrics metrics(item.font());
        const QRectF line(baseline.x(), baseline.y() - metrics.ascent(), metrics.horizontalAdvance(item.text()),
                          metrics.height());
        const QPainter *p = painter();
        const QRectF clip = p->hasClipping() ? p->clipBoundingRect() & line : line;
        Texts.push_back({item.text(), transform_.map(line.topLeft()), transform_.mapRect(clip) & device_,
                         transform_.mapRect(line).height()});
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawRects(const QRect *, int) override {}
    void drawRects(const QRectF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawEllipse(const QRect &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawPoints(const QPoint *, int) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}

private:
    QRectF device_;
    QTransform transform_;
};

// A device of a widget's size and resolution whose painting is its texts.
class TTextRecorder : public QPaintDevice {
public:
    explicit TTextRecorder(const QWidget &widget) : widget_(widget), engine_(QRectF(widget.rect())) {}

    QPaintEngine *paintEngine() const override { return &engine_; }
    std::vector<TPaintedText> &Texts() { return engine_.Texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return widget_.width();
        case PdmHeight:
            return widget_.height();
        case PdmWidthMM:
            return widget_.widthMM();
        case PdmHeightMM:
            return widget_.heightMM();
        case PdmNumColors:
            return 0;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return widget_.logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return widget_.logicalDpiY();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    const QWidget &widget_;
    mutable TTextRecordingEngine engine_;
};

// Every text WIDGET paints, in the order it paints them.
std::vector<TPaintedText> PaintedTexts(QWidget &widget)
{
    TTextRecorder recorder(widget);
    widget.render(&recorder);
    return std::move(recorder.Texts());
}

// The texts ZONE of GRID paints alone, as the grid last laid it out: what a later zone paints over
// it is not among them.
std::vector<TPaintedText> ZonePaintedTexts(TtvxSliceGrid &grid, TZone &zone)
{
    TTextRecorder recorder(grid);
    QPainter painter(&recorder);
    painter.setFont(grid.font());
    TCanvas &canvas = grid.Canvas();
    canvas.SetPainter(&painter);
    zone.Paint();
    canvas.SetPainter(nullptr);
    painter.end();
    return std::move(recorder.Texts());
}

// --- the cells ---

// A visible data cell and the texts painted in it.
struct TPaintedCell {
    TDataCellPlace Place;
    QStringList Texts;
};

// Whether PAINTED is TEXT cut short at its end: its first letters and an ellipsis.
bool CutShort(const QString &painted, const QString &text)
{
    for (const QString &ellipsis : {QStringLiteral("…"), QStringLiteral("...")})
        if (painted.endsWith(ellipsis) && text.startsWith(painted.chopped(ellipsis.size())))
            return true;
    return false;
}

// Whether a rule of the cell's measure may draw a bar or icons in place of its value.
bool ValueMayBeHidden(const TtvxSlice &slice, const TtvxMeasureCell &cell)
{
    const TtvxMeasuresContainer *mc = slice.MeasuresContainer();
    if (cell.MeasureIndex < 0 || cell.MeasureIndex >= mc->Count())
        return false;
    const TtvxMeasureHighlights *rules = mc->GetMeasure(cell.MeasureIndex)->Highlights();
    for (int i = 0; i < rules->Count(); ++i)
        if (rules->Items(i)->HideValue())
            return true;
    return false;
}

// Whether the painted texts of CELL read TEXT, as its column's width lets them. A cell that shows
// in part (CLIENT: the data zone's client area), one narrower than NARROW or too low for its frame
// and a line of one pixel may show no letter.
bool ReadsAsShown(const TPaintedCell &cell, const QString &text, bool valueMayBeHidden, int narrow, const QRect &client)
{
    const QString painted = cell.Texts.join(QString());
    if (painted == text || (!painted.isEmpty() && CutShort(painted, text)))
        return true;
    const QRect &r = cell.Place.Rect;
    return painted.isEmpty() && (valueMayBeHidden || r.width() < narrow || r.height() < 3 || !client.contains(r));
}

// Whether the lines painted in a header cell read CAPTION: its words in order, broken into lines
// where the cell's width breaks them, a word too wide for the cell cut short with an ellipsis.
// MAYSTOPSHORT: the cell is too low or too narrow for every line, or cut at the zone's edge, and
// may show only its first lines, or none.
bool HeaderReads(const QStringList &lines, const QString &caption, bool mayStopShort)
{
    const QStringList words = caption.simplified().split(u' ', Qt::SkipEmptyParts);
    qsizetype next = 0;
    for (const QString &line : lines) {
        const QStringList painted = line.simplified().split(u' ', Qt::SkipEmptyParts);
        for (qsizetype k = 0; k < painted.size(); ++k, ++next)
            if (next >= words.size() ||
                !(painted[k] == words[next] || (k == painted.size() - 1 && CutShort(painted[k], words[next]))))
                return false;
    }
    return next == words.size() || mayStopShort;
}

QString Described(const QStringList &texts)
{
    return texts.isEmpty() ? QStringLiteral("nothing")
                           : QLatin1Char('"') + texts.join(QStringLiteral("\" and \"")) + u'"';
}

// Narrower than a letter and the ellipsis in the grid's font at its zoom: no text fits.
int NarrowCell(const TtvxSliceGrid &grid)
{
    return 6 + 2 * QFontMetrics(grid.font()).height() * std::max(grid.Scale(), 100) / 100;
}

// For each text of TEXTS, the header cell of ZONE it is painted in (-1: none): the smallest whose
// rectangle, moved by ORIGIN, holds the centre of the text's visible part inside CLIENT. A node's
// rectangle reaches over the cells of the levels below it.
std::vector<int> TextOwners(TtvxSliceCustomAxisZone &zone, QPoint origin, const QRect &client,
                            const std::vector<TPaintedText> &texts)
{
    const TtvxCellInfos &cells = zone.Cells();
    std::vector<int> owners;
    for (const TPaintedText &t : texts) {
        const QPoint centre = t.Shown.center().toPoint();
        const bool shown = !t.Shown.isEmpty() && client.contains(centre);
        int owner = -1;
        qint64 ownerArea = 0;
        for (int i = 0; shown && i < cells.Count(); ++i) {
            const QRect r = cells[i]->BoundingRect().ToQRect().translated(origin);
            const qint64 area = qint64(r.width()) * r.height();
            if (r.contains(centre) && (owner < 0 || area < ownerArea)) {
                owner = i;
                ownerArea = area;
            }
        }
        owners.push_back(owner);
    }
    return owners;
}

// The header cells of the column (COLUMNS) or row zone against the texts painted in them: each
// reads its caption in the texts the zone paints.
QString CheckPaintedHeaders(TtvxSliceGrid &grid, bool columns, TGridWalkResult &result)
{
    TtvxSliceCustomAxisZone &zone = *grid.AxisZoneOf(columns);
    // The part of the zone's client area inside the widget: a zone may reach past its edge.
    const QRect origin = zone.ClientBounds().ToQRect();
    const QRect client = origin & grid.rect();
    if (!zone.Visible() || client.isEmpty() || !zone.AxisContainer())
        return {};
    const std::vector<TPaintedText> texts = ZonePaintedTexts(grid, zone);
    // Beside the text, a cell may draw a fold button, a group button and a sort arrow.
    const int scale = std::max(grid.Scale(), 100);
    const int narrow = NarrowCell(grid) + 9 + 3 * 12 * scale / 100;
    const qreal lineHeight = qreal(QFontMetrics(grid.font()).height()) * scale / 100;
    const TtvxCellInfos &cells = zone.Cells();
    const std::vector<int> owners = TextOwners(zone, origin.topLeft(), client, texts);
    for (int i = 0; i < cells.Count(); ++i) {
        const TtvxCellInfo &cell = *cells[i];
        const QRect r = cell.BoundingRect().ToQRect().translated(origin.topLeft());
        QStringList lines;
        qreal height = lineHeight;
        for (size_t k = 0; k < texts.size(); ++k)
            if (owners[k] == i) {
                lines << texts[k].Text;
                height = texts[k].Height;
            }
        const bool stopShort =
            !client.contains(r) || r.width() < narrow || (qreal(lines.size()) + 1) * height > r.height() - 3;
        ++result.PaintedCaptions;
        if (HeaderReads(lines, cell.Data().Text, stopShort))
            continue;
        const TAxisView view(*grid.Slice(), columns);
        const int at = zone.FirstVisibleItem() + cell.Data().TreeRect.Cell;
        return QStringLiteral("the grid paints %1 in the %2 header over \"%3\", whose caption is \"%4\"")
            .arg(Described(lines), AxisName(columns),
                 at >= 0 && at < view.CellCount() ? view.CellId(at) : QStringLiteral("%1 (past the last)").arg(at),
                 cell.Data().Text);
    }
    return {};
}

} // namespace

std::vector<TDataCellPlace> VisibleDataCells(const TtvxSliceDataZone &zone)
{
    std::vector<TDataCellPlace> cells;
    const TRect client = zone.ClientBounds();
    int top = client.Top;
    for (int r = zone.FirstVisibleRow(); r >= 0 && r <= zone.LastVisibleRow(); ++r) {
        int left = client.Left;
        for (int c = zone.FirstVisibleCol(); c >= 0 && c <= zone.LastVisibleCol(); ++c) {
            cells.push_back({c, r, QRect(left, top, zone.GetColWidth(c), zone.GetRowHeight(r))});
            left += zone.GetColWidth(c);
        }
        top += zone.GetRowHeight(r);
    }
    return cells;
}

QString CheckPaintedCells(TtvxSliceGrid &grid, TGridWalkResult &result)
{
    const TtvxSlice *slice = grid.Slice();
    const TtvxSliceDataZone &zone = *grid.DataZone();
    if (!slice)
        return {};
    // The places are read once the grid has painted: painting lays its zones out.
    const std::vector<TPaintedText> texts = PaintedTexts(grid);
    for (const bool columns : {true, false})
        if (const QString fault = CheckPaintedHeaders(grid, columns, result); !fault.isEmpty())
            return fault;
    if (!zone.Visible())
        return {};
    std::vector<TPaintedCell> cells;
    for (const TDataCellPlace &place : VisibleDataCells(zone))
        cells.push_back({place, {}});
    const QRect client = zone.ClientBounds().ToQRect();
    if (client.isEmpty())
        return {};
    const QString placeholder = GetResources()->Get(QStringLiteral("sFactsRegion"));
    for (const TPaintedText &t : texts) {
        // A text clipped out of the data zone (another zone's, or a cell's cut off at its edge)
        // shows none of its letters there; the text told when no measure shows covers the cells.
        if (!t.Shown.intersects(QRectF(client)) || t.Text == placeholder)
            continue;
        const QPoint at = t.TopLeft.toPoint();
        const auto cell =
            std::find_if(cells.begin(), cells.end(), [&](const TPaintedCell &c) { return c.Place.Rect.contains(at); });
        if (cell != cells.end())
            cell->Texts << t.Text;
        else
            return QStringLiteral("the grid paints \"%1\" in its data cells at (%2,%3), where no cell shows")
                .arg(t.Text)
                .arg(at.x())
                .arg(at.y());
    }
    const int narrow = NarrowCell(grid);
    for (const TPaintedCell &cell : cells) {
        TtvxMeasureCell shown;
        slice->GetMeasureCell(cell.Place.Col, cell.Place.Row, shown);
        ++result.PaintedCells;
        if (ReadsAsShown(cell, shown.StrValue, ValueMayBeHidden(*slice, shown), narrow, client))
            continue;
        const auto id = [slice](bool columns, int i) {
            const TAxisView view(*slice, columns);
            return i < view.CellCount() ? view.CellId(i) : QStringLiteral("%1 (past the last)").arg(i);
        };
        return QStringLiteral("the grid paints %1 in the cell of column \"%2\" and row \"%3\", whose text is \"%4\"")
            .arg(Described(cell.Texts), id(true, cell.Place.Col), id(false, cell.Place.Row), shown.StrValue);
    }
    return {};
}
