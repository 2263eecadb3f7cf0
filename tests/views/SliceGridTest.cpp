/*
 * Exercises the slice grid as a whole control. It checks how the zones tile the widget at several
 * sizes and scales, and how binding to a slice registers the grid with both slice and cube. It
 * also checks which changes the grid passes on to its own listeners, how the selection follows
 * loading and transposing, and what goes on the clipboard. The last tests check that the default
 * look covers every pixel and what the grid hands an export filter. Most tests build a
 * SliceGridScene, lay out fields and show it, then inspect zones, the recording painter or the
 * rendered image.
 */
#include "PastedText.h"
#include "SliceGridFixture.h"

#include "views/tvxSliceGridToolbar.h"

#include "engine/tvxRes.h"
#include "export/tvxExportFilter.h"
#include "platform/widgets/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <tuple>

namespace {

// The zones that tile the grid, in a fixed order.
std::vector<TZone *> tilingZones(TtvxSliceGrid &g)
{
    // The indices the overlap message prints refer to this order.
    return {g.CaptionZone(), g.PageDimsZone(), g.FieldsZone(), g.XDimsZone(), g.XAxisZone(),
            g.YDimsZone(),   g.YAxisZone(),    g.DataZone(),   g.StatusZone()};
}

QStringList buttonCaptions(const TtvxSliceItemsZone *AStrip)
{
    QStringList captions;
    for (int i = 0; i < AStrip->ItemCount(); ++i)
        captions << AStrip->GetItemCaption(i);
    return captions;
}

// Counts pixels still holding the marker colour filled in before rendering, so 0 means the grid
// covered the whole image.
int unpaintedPixels(const QImage &AImage)
{
    int unpainted = 0;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            unpainted += QColor(AImage.pixel(x, y)) == QColor(255, 0, 255);
    return unpainted;
}

} // namespace

// --- the control and its layout ---

TEST(TtvxSliceGrid, WithoutASliceShowsThePlaceholderAndDefaultSizes)
{
    // Default column widths and row heights are available before any slice is bound.
    RecordingGrid g;
    g.resize(500, 300);
    EXPECT_EQ(g.CaptionZone()->CaptionText(), QStringLiteral("<cube is not assigned>"));
    EXPECT_EQ(g.FieldsZone()->ItemCount(), 0);
    EXPECT_EQ(g.DataZone()->GetColWidth(3), 100);
    EXPECT_EQ(g.DataZone()->GetRowHeight(3), 18);
    // Sizes follow the scale: at 150, a width of 100 becomes 150 and a height of 18 becomes 27.
    g.SetScale(150);
    EXPECT_EQ(g.DataZone()->GetColWidth(3), 150);
    EXPECT_EQ(g.DataZone()->GetRowHeight(3), 27);
    // With no filter, DoExport reports failure.
    EXPECT_FALSE(g.DoExport(nullptr));
}

TEST(TtvxSliceGrid, ZonesTileTheControlAtEverySizeAndScale)
{
    SliceGridScene s;
    s.layout({"Region", "Product"}, {"Year"}, {"Amount"});
    s.show();
    struct Case {
        int w, h, scale;
        bool caption;
    } cases[] = {{600, 320, 100, true}, {800, 500, 200, true}, {420, 260, 50, false}, {600, 320, 75, true}};
    for (const Case &k : cases) {
        // Each case sets caption visibility and scale before the size, so the resize lays the
        // zones out with both already in place.
        s.grid.CaptionZone()->SetVisible(k.caption);
        s.grid.SetScale(k.scale);
        s.grid.resize(k.w, k.h);
        const std::vector<TZone *> zones = tilingZones(s.grid);
        for (size_t i = 0; i < zones.size(); ++i)
            for (size_t j = i + 1; j < zones.size(); ++j) {
                // Hidden zones are left out of the comparison.
                if (!zones[i]->Visible() || !zones[j]->Visible())
                    continue;
                TRect both;
                // IntersectRect returns true when the two rectangles share any area, which would
                // mean two zones draw over each other.
                EXPECT_FALSE(IntersectRect(both, zones[i]->BoundingRect(), zones[j]->BoundingRect()))
                    << "zones " << i << " and " << j << " overlap at " << k.w << "x" << k.h << " scale " << k.scale;
            }
        // Caption 20 and status 21 pixels at every scale; without the caption the page strip starts at 0.
        EXPECT_EQ(s.grid.StatusZone()->BoundingRect(), TRect(0, k.h - 21, k.w, k.h));
        EXPECT_EQ(s.grid.CaptionZone()->Height(), 20);
        EXPECT_EQ(s.grid.PageDimsZone()->Top(), k.caption ? 20 : 0);
        // The data zone reaches the status bar less the horizontal scroll bar.
        EXPECT_EQ(s.grid.DataZone()->BoundingRect().Right + s.grid.DataZone()->VertScroll()->width(), k.w);
        // The column axis ends where the data zone starts, and the row axis ends at the data
        // zone's left edge.
        EXPECT_EQ(s.grid.XAxisZone()->BoundingRect().Bottom, s.grid.DataZone()->Top());
        EXPECT_EQ(s.grid.YAxisZone()->BoundingRect().Right, s.grid.DataZone()->Left());
    }
}

TEST(TtvxSliceGrid, BindingTheSameSliceAgainDoesNothing)
{
    SliceGridScene s;
    s.layout({"Region"}, {"Year"}, {"Amount"});
    ProbeListener probe;
    // The probe is registered before the first binding, so the counts taken after that binding
    // form the baseline.
    s.grid.ListnersManager()->AddListner(&probe);
    s.grid.SetSlice(&s.slice);
    const int alerts = probe.alerts;
    const int listeners = s.slice.ListnersManager()->Count();
    // Binding the same slice a second time must neither alert nor register the grid again with the
    // slice or the cube.
    s.grid.SetSlice(&s.slice);
    EXPECT_EQ(probe.alerts, alerts);
    EXPECT_EQ(s.slice.ListnersManager()->Count(), listeners);
    EXPECT_GE(s.slice.ListnersManager()->IndexOf(&s.grid), 0);
    EXPECT_GE(s.cube.ListnersManager()->IndexOf(&s.grid), 0);
    // The probe is a local declared after the scene and is destroyed first, so it is taken off the
    // grid before it goes.
    s.grid.ListnersManager()->RemoveListner(&probe);
}

// --- change handling ---

TEST(TtvxSliceGrid, EverySliceAlertGivesExactlyOneAlertAndACaptionAlertNone)
{
    SliceGridScene s;
    s.layout({"Region"}, {"Year"}, {"Amount"});
    s.show();
    ProbeListener probe;
    s.grid.ListnersManager()->AddListner(&probe);
    int expected = 0;
    // Each step runs one change and adds the number of alerts it should give; the running total is
    // checked after every step.
    auto step = [&](const char *what, const std::function<void()> &change, int more) {
        change();
        expected += more;
        EXPECT_EQ(probe.alerts, expected) << what;
    };
    step("hide zero rows", [&] { s.slice.SetHideRowZeros(true); }, 1);
    step("a measure", [&] { s.slice.MeasuresContainer()->AddMeasure(s.field("Year"), "Year", af_Count); }, 1);
    // Two changes inside BeginUpdate and EndUpdate reach the grid as one alert.
    step("a batch of two", [&] {
        s.slice.BeginUpdate();
        s.slice.SetHideColZeros(true);
        s.slice.XAxisContainer()->InsertFieldAtPos(s.field("Product"), 1);
        s.slice.EndUpdate();
    }, 1);
    step("a default width", [&] { s.slice.SetDefaultColWidth(90); }, 1);
    EXPECT_EQ(s.grid.DefaultColWidth(), 90);
    // The cube's own caption alert refreshes the caption and passes nothing on.
    s.cube.SetCaption(QStringLiteral("Ventas"));
    // The baseline is taken again after SetCaption, so only the hand-built action below is
    // measured.
    expected = probe.alerts;
    // An alert that carries only the caption change, sent straight to the grid with the cube as
    // its source.
    std::unique_ptr<TtvxAction> caption(
        TtvxAction::CreateTVAction(&s.cube, new TtvxCubeChangeAlert(ccht_NeedRedraw, {chc_Caption})));
    EXPECT_TRUE(s.grid.ExecuteAction(caption.get()));
    EXPECT_EQ(probe.alerts, expected);
    EXPECT_EQ(s.grid.CaptionZone()->CaptionText(), QStringLiteral("Ventas"));
    // An action of a stranger is taken and changes nothing.
    TtvxSlice other;
    // An action whose source is a slice the grid is not bound to.
    std::unique_ptr<TtvxAction> foreign(
        TtvxAction::CreateTVAction(&other, new TtvxSliceChangeAlert(scht_All, {}, {})));
    EXPECT_TRUE(s.grid.ExecuteAction(foreign.get()));
    EXPECT_EQ(probe.alerts, expected);
    s.grid.ListnersManager()->RemoveListner(&probe);
}

TEST(TtvxSliceGrid, ANewCubeTakesTheGridAlongAndTheOldOneLetsItGo)
{
    SliceGridScene s;
    s.layout({"Region"}, {"Year"}, {"Amount"});
    s.show();
    TtvxCube second;
    // Attaching the slice to another cube moves the grid's registration with it.
    s.slice.SetCube(&second);
    EXPECT_LT(s.cube.ListnersManager()->IndexOf(&s.grid), 0);
    EXPECT_GE(second.ListnersManager()->IndexOf(&s.grid), 0);
    EXPECT_EQ(s.grid.JoinedCube(), &second);
    const int listeners = second.ListnersManager()->Count();
    {
        // A grid that goes while the cube lives leaves no trace in it.
        TtvxSliceGrid shortLived;
        shortLived.SetSlice(&s.slice);
        EXPECT_GE(second.ListnersManager()->IndexOf(&shortLived), 0);
    }
    // Once the short-lived grid's destructor has run, the cube's listener count is back to what it
    // was.
    EXPECT_EQ(second.ListnersManager()->Count(), listeners);
    s.slice.SetCube(&s.cube);
    EXPECT_LT(second.ListnersManager()->IndexOf(&s.grid), 0);
}

TEST(TtvxSliceGrid, LoadingSelectsTheFirstCellAndTransposingSwapsTheSelection)
{
    SliceGridScene s;
    s.layout({"Region", "Product"}, {"Year"}, {"Amount"});
    s.show();
    TtvxSliceDataZone *d = s.grid.DataZone();
    // The selection (2, 5) becomes (5, 2) after Transpose, both as the start and as a one-cell
    // rectangle.
    d->SelectCell(2, 5, false);
    s.slice.Transpose();
    EXPECT_EQ(d->SelectedArea().Start, (TDataPoint{5, 2}));
    EXPECT_EQ(d->SelectedArea().Rect, (TDataRect{5, 2, 5, 2}));
    // A load change resets the selection to the first cell and the selected measure to the first
    // measure.
    s.grid.ApplySliceChange(scht_All, {chs_Load}, {});
    EXPECT_EQ(d->SelectedArea().Start, (TDataPoint{0, 0}));
    EXPECT_EQ(s.slice.SelectedMeasure(), 0);
}

// The toolbar's Transpose with the measures as the columns' last level: the strips swap their
// buttons and the whole grid paints.
TEST(TtvxSliceGrid, TransposingWithTheMeasuresOnTheColumnsSwapsTheStripsWhole)
{
    // One case has no row fields; the other has one row field and two column fields, so the swap
    // moves strips of different lengths.
    const struct {
        QStringList rows, cols;
    } cases[] = {{{}, {"Year"}}, {{"Region"}, {"Year", "Product"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE((c.rows.join(',') + " / " + c.cols.join(',')).toStdString());
        SliceGridScene s;
        s.layout(c.rows, c.cols, {"Amount"});
        s.show();
        TtvxSliceGridToolbar toolbar;
        toolbar.SetSliceGrid(&s.grid);
        // Captions are read before the click so the swapped strips can be compared with them.
        const QStringList rowButtons = buttonCaptions(s.grid.YDimsZone());
        const QStringList colButtons = buttonCaptions(s.grid.XDimsZone());
        EXPECT_NO_THROW(toolbar.ButtonOf(SliceGridToolbarItems().Items(4))->Click());
        EXPECT_EQ(buttonCaptions(s.grid.YDimsZone()), colButtons);
        EXPECT_EQ(buttonCaptions(s.grid.XDimsZone()), rowButtons);
        QImage picture;
        // Painting after the swap exposes a half-built layout as an exception or as unpainted
        // pixels.
        EXPECT_NO_THROW(picture = s.paint());
        EXPECT_EQ(unpaintedPixels(picture), 0);
        // The Year header 2021 must still be drawn on an axis.
        EXPECT_NE(s.grid.painter->axisText(QStringLiteral("2021")), nullptr);
        EXPECT_FALSE(s.grid.painter->data.empty());
    }
}

TEST(TtvxSliceGrid, MeasuresOnTheRowsRebuildTheRowStripOnADataChange)
{
    SliceGridScene s;
    s.layout({"Region"}, {"Year"}, {"Amount"});
    // Position 1 puts the measures level after Region on the rows.
    s.slice.YAxisContainer()->InsertMeasuresFieldAtPos(1);
    s.show();
    const int before = s.grid.YDimsZone()->ItemCount();
    // The caption of the measures button ends with the number of measures in brackets.
    EXPECT_EQ(s.grid.YDimsZone()->GetItemCaption(1), GetResources()->Get(QStringLiteral("sMeasures")) + " (1)");
    s.slice.MeasuresContainer()->AddMeasure(s.field("Year"), "Year", af_Count);
    // Adding a measure keeps the number of buttons and only updates the count in the caption.
    EXPECT_EQ(s.grid.YDimsZone()->ItemCount(), before);
    EXPECT_EQ(s.grid.YDimsZone()->GetItemCaption(1), GetResources()->Get(QStringLiteral("sMeasures")) + " (2)");
}

// --- clipboard ---

TEST(TtvxSliceGrid, CopiesTheSelectionAsThePlainTextWithoutRepeatedHeaders)
{
    SliceGridScene s;
    s.layout({"Region", "Product"}, {"Year"}, {"Amount"});
    s.cube.SetCaption(QStringLiteral("Ventas"));
    s.show();
    TtvxSliceDataZone *d = s.grid.DataZone();
    d->SelectAll();
    // Ctrl+C with everything selected copies the text the slice gives for its full row and column
    // range.
    QTest::keyClick(&s.grid, Qt::Key_C, Qt::ControlModifier);
    const QString expected = s.slice.GetAsPlainText(0, s.slice.RowCount() - 1, 0, s.slice.ColCount() - 1, false);
    EXPECT_EQ(Clipboard::UnicodeText(), expected);
    EXPECT_TRUE(expected.contains(QStringLiteral("North")));
    // A one-cell selection copies only that cell's text.
    d->SelectCell(1, 1, false);
    EXPECT_EQ(s.grid.GetClipboardText(), s.slice.GetAsPlainText(1, 1, 1, 1, false));
}

// A copy pasted into a spreadsheet gives one row per grid row and one cell per grid cell, in
// both text formats the clipboard gets, though notes and clients hold line breaks and tabs.
TEST(TtvxSliceGrid, ACopyPastesEveryRowWithItsOwnValues)
{
    const QByteArray csv = NotedSalesCsv();
    for (const QString &layout : NotedSalesLayouts()) {
        // Each layout gets a fresh scene over the same CSV, so no layout inherits state from the
        // one before.
        SliceGridScene s(csv.constData());
        LayOutNotedSales(s.slice, layout);
        s.show();
        s.grid.DataZone()->SelectAll();
        QTest::keyClick(&s.grid, Qt::Key_C, Qt::ControlModifier);
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        // Each format ends in its terminating zero, which a reader of the text stops at.
        for (const auto &[format, encoding, zero] : {std::tuple{Clipboard::UnicodeTextFormat, "utf-16-le", 2},
                                                     std::tuple{Clipboard::AnsiTextFormat, "cp1252", 1}}) {
            const QByteArray text = data->data(QLatin1String(format));
            ASSERT_TRUE(text.endsWith(QByteArray(zero, '\0'))) << format;
            // PastedRowsThatDiffer returns an empty string when every pasted row matches the grid
            // row it came from.
            EXPECT_EQ(PastedRowsThatDiffer(layout, encoding, text.chopped(zero)), "")
                << layout.toStdString() << " " << format;
        }
    }
}

// --- what the picture shows ---

TEST(TtvxSliceGrid, EveryPixelIsPaintedAndSelectedHeadersStandOutInTheDefaultLook)
{
    SliceGridScene s;
    s.layout({"Region", "Product"}, {"Year"}, {"Amount"});
    s.show();
    // A plain TtvxSliceGrid, not the recording one, shares the scene's slice so the picture shows
    // the standard painter.
    TtvxSliceGrid g;  // the default look
    g.resize(700, 380);
    g.SetSlice(&s.slice);
    g.show();
    // Selecting column 1 should give its header the selected-header fill, compared against column
    // 2, which stays unselected.
    g.DataZone()->SelectCols(1, 1);
    QImage img(g.size(), QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    g.render(&img);
    // The image is written to disk for inspection; the checks below use the copy in memory.
    img.save(QStringLiteral(QUELVA_BINARY_DIR "/test-artifacts/slice-grid-default-look.png"));
    int unpainted = 0;
    QPoint first;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (QColor(img.pixel(x, y)) == QColor(255, 0, 255) && unpainted++ == 0)
                first = QPoint(x, y);
    EXPECT_EQ(unpainted, 0) << "first unpainted pixel at " << first.x() << "," << first.y();
    const TtvxCellInfo *selected = g.XAxisZone()->Cells().GetItemByLastIndex(1);
    const TtvxCellInfo *plain = g.XAxisZone()->Cells().GetItemByLastIndex(2);
    ASSERT_TRUE(selected && plain);
    auto middle = [&](const TtvxCellInfo *c) {
        const TRect r = c->BoundingRect();
        // Samples four pixels in from the header cell's bottom-right corner, shifted from the axis
        // zone's client area into grid pixels.
        return QColor(img.pixel(SliceGridScene::at(g.XAxisZone(), TPoint(r.Right - 4, r.Bottom - 4))));
    };
    EXPECT_EQ(middle(selected), ToQColor(g.Styles()->HeaderCellsSelected()->FillColor()));
    EXPECT_NE(middle(plain), middle(selected));
    // The grid is unbound while the scene still lives, since g was declared after s and is
    // destroyed first.
    g.SetSlice(nullptr);
}

TEST(TtvxSliceGrid, ExportHandsTheFilterTheSliceAndACopyOfTheStyles)
{
    // A filter whose Run only counts calls, so the test sees whether DoExport ran it and how
    // often.
    class Probe : public TtvxCustomExportFilter {
    public:
        Probe() : TtvxCustomExportFilter(TtvxNoRegister{}) {}
        int runs = 0;

    protected:
        void Run() override { ++runs; }
    };
    SliceGridScene s;
    s.layout({"Region"}, {"Year"}, {"Amount"});
    s.grid.SetSlice(&s.slice);
    Probe filter;
    filter.SetShowDialog(false);
    EXPECT_TRUE(s.grid.DoExport(&filter));
    EXPECT_EQ(filter.runs, 1);
    EXPECT_EQ(filter.Slice(), &s.slice);
    ASSERT_NE(dynamic_cast<TtvxSliceGridStyles *>(filter.Styles()), nullptr);
    // The filter gets its own styles object, not the grid's, yet style 11 holds the same fill as
    // the grid's data-totals style, so the copy carries the grid's settings.
    EXPECT_NE(filter.Styles(), s.grid.Styles());
    EXPECT_EQ(filter.Styles()->GetStyle(11)->FillColor(), s.grid.SliceStyles()->DataCellsTotals()->FillColor());
}
