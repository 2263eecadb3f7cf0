/*
 * Checks grid painters by drawing into a white picture through a recording canvas, then comparing
 * the logged calls (texts, text rectangles, flags, colours, fills) and, where it matters, the
 * finished pixels. A Scene opens a QPainter on its image and hands it to the canvas; done()
 * detaches the canvas and ends the painter before any pixel is read. Painters come either straight
 * from a class or from CreateGridPainter for a look. The XP painter reads the global themes switch
 * when it is constructed, so tests that turn it off set it back. The last tests cover TestGrid's
 * paint style, fonts, default sizes from the settings store and style names from the text table.
 */
#include "views/tvxPainterLooks.h"

#include "ViewsTestSupport.h"

#include "engine/tvxDefaultSettings.h"
#include "engine/tvxRes.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A white picture with a recording canvas and the grid style set.
struct Scene {
    // Width 200 holds every rectangle the tests draw, up to the header cell at x 100..180 read at
    // x 140.
    QImage image{200, 60, QImage::Format_RGB32};
    QPainter painter;
    RecordingCanvas canvas;
    TestGrid grid;  // owns the styles
    Scene()
    {
        // Filled before painting starts, so any pixel no call touches reads back white, such as x
        // 9 just left of a cell starting at 10.
        image.fill(Qt::white);
        painter.begin(&image);
        // From here on, each canvas call is both recorded and drawn on the image.
        canvas.SetPainter(&painter);
    }
    TtvxCustomGridStyles *styles() { return grid.Styles(); }
    // Must be called once, after all drawing: it detaches the canvas before ending the painter, so
    // no later canvas call reaches an ended painter. Only then does the image hold the final
    // pixels.
    QImage done()
    {
        canvas.SetPainter(nullptr);
        painter.end();
        return image;
    }
};

} // namespace

// The fill is logged as the colour value 6a240a, whose bytes are in the reverse order of the
// pixel's red, green and blue 0A, 24, 6A, so both checks name one colour. DT_NOPREFIX keeps the
// "&" as a literal character rather than a prefix mark.
TEST(TtvxCustomGridPainter, DataCellKeepsAmpersandsAndFillsSelection)
{
    Scene s;
    TtvxStandardGridPainter painter;
    painter.DrawDataCell(s.canvas, TRect(10, 10, 110, 28), QStringLiteral("Smith & Sons"), taLeftJustify, tcsSelected,
                         s.styles()->DataCellsSelected(), 100, nullptr, -1, nullptr, nullptr);
    ASSERT_EQ(s.canvas.texts, QStringList{QStringLiteral("Smith & Sons")});
    EXPECT_TRUE(s.canvas.textFlags[0] & DT_NOPREFIX);
    EXPECT_EQ(s.canvas.textColors[0], clHighlightText);
    EXPECT_EQ(s.canvas.calls.first(), QStringLiteral("fill 6a240a 10,10,110,28"));
    const QImage img = s.done();
    EXPECT_EQ(QColor(img.pixel(12, 12)), QColor(0x0A, 0x24, 0x6A));  // the selected cell's fill
    EXPECT_EQ(QColor(img.pixel(9, 12)), QColor(Qt::white));
}

// In a 200-pixel cell, only left-justified text starts 4 pixels in. Right-justified and centred
// text start elsewhere, yet all three keep the right edge at 197.
TEST(TtvxCustomGridPainter, DataCellAlignment)
{
    struct Case {
        TAlignment alignment;
        bool rightSide;
    } cases[] = {{taLeftJustify, false}, {taRightJustify, true}, {taCenter, true}};
    for (const Case &c : cases) {
        Scene s;
        TtvxStandardGridPainter painter;
        painter.DrawDataCell(s.canvas, TRect(0, 0, 200, 20), QStringLiteral("1234.50"), c.alignment, 0,
                             s.styles()->DataCells(), 100, nullptr, -1, nullptr, nullptr);
        ASSERT_EQ(s.canvas.textRects.size(), 1u);
        const TRect r = s.canvas.textRects[0];
        EXPECT_EQ(r.Left == 4, !c.rightSide) << int(c.alignment);  // 1 + 2 + 1 pixels in
        EXPECT_EQ(r.Right, 197);
    }
}

// The hook gets the cell rectangle shrunk by one pixel on each side, (0,0,100,20) to (1,1,99,19).
// Clearing its last flag suppresses the text, but the white background fill has already been drawn
// first.
TEST(TtvxCustomGridPainter, HookMayStopTheText)
{
    Scene s;
    TtvxStandardGridPainter painter;
    TRect hookRect;
    painter.DrawDataCell(
        s.canvas, TRect(0, 0, 100, 20), QStringLiteral("hidden"), taLeftJustify, tcsFocused,
        s.styles()->DataCells(), 100, nullptr, -1,
        [&](void *, TtvxCustomPainter *, TCanvas &, TRect &r, bool &, bool &text) {
            hookRect = r;
            text = false;
        },
        nullptr);
    EXPECT_EQ(hookRect, TRect(1, 1, 99, 19));
    EXPECT_TRUE(s.canvas.texts.isEmpty());
    EXPECT_EQ(s.canvas.calls.first(), QStringLiteral("fill ffffff 0,0,100,20"));
}

// At 14 pixels high no tree button is drawn, and both button points come back as (-1,-1). The text
// still starts after one 12-pixel button slot: 1 + 3 + 12 = 16.
TEST(TtvxCustomGridPainter, ShortAxisCellGetsNoTreeButtonButKeepsItsPlace)
{
    Scene s;
    TtvxStandardGridPainter painter;
    TPoint tree(0, 0), hier(0, 0);
    painter.DrawAxisCell(s.canvas, TRect(0, 0, 100, 14), QStringLiteral("Norte"), pcaExpanded, taLeftJustify,
                         tsNormal, s.styles()->HeaderCells(), 100, tree, hier, nullptr, -1, false);
    EXPECT_EQ(tree, TPoint(-1, -1));
    EXPECT_EQ(hier, TPoint(-1, -1));
    ASSERT_EQ(s.canvas.textRects.size(), 1u);
    EXPECT_EQ(s.canvas.textRects[0].Left, 1 + 3 + 12);

    // A 20-pixel cell with collapse and sort flags gets the tree button at (4,4) and a slot for
    // each of the two buttons, so the text starts at 28.
    Scene tall;
    painter.DrawAxisCell(tall.canvas, TRect(0, 0, 100, 20), QStringLiteral("Norte"), pcaCollapsed | pcaSort,
                         taLeftJustify, tsNormal, tall.styles()->HeaderCells(), 100, tree, hier, nullptr, -1, false);
    // tree still held (-1,-1) from the short cell; this call overwrites it.
    EXPECT_EQ(tree, TPoint(4, 4));
    EXPECT_EQ(tall.canvas.textRects[0].Left, 1 + 3 + 12 + 12);
}

// The text keeps clear of the tree and sort buttons as the zoom grows: each button moves
// it 12 pixels at 100 % and below, and 12 pixels scaled above; measuring counts the same.
TEST(TtvxCustomGridPainter, ButtonsBeforeAHeaderTextAreSpacedByTheScale)
{
    // Step is 12 up to 100 % and 12 × Scale / 100 above it. For example, 150 gives 18, so the text
    // starts at 1 + 3 + 36 = 40.
    const struct {
        int Scale, Step;
    } cases[] = {{50, 12}, {100, 12}, {150, 18}, {200, 24}, {300, 36}};
    for (const auto &c : cases) {
        Scene s;
        TtvxStandardGridPainter painter;
        TPoint tree, hier;
        painter.DrawAxisCell(s.canvas, TRect(0, 0, 200, 40), QStringLiteral("Norte"), pcaCollapsed | pcaSort,
                             taLeftJustify, tsNormal, s.styles()->HeaderCells(), c.Scale, tree, hier, nullptr, -1,
                             false);
        EXPECT_EQ(tree, TPoint(4, 4)) << c.Scale;
        ASSERT_EQ(s.canvas.textRects.size(), 1u);
        EXPECT_EQ(s.canvas.textRects[0].Left, 1 + 3 + 2 * c.Step) << c.Scale;
        // The same text is measured with no flags and with both buttons. The widths must differ by
        // exactly the two steps the drawing added, e.g. 48 at 200 %.
        const TSize plain = painter.MeasureAxisCell(s.canvas, TSize(200, 40), QStringLiteral("Norte"), 0,
                                                    taLeftJustify, tsNormal, s.styles()->HeaderCells(), c.Scale,
                                                    false, nullptr, -1);
        const TSize withButtons = painter.MeasureAxisCell(s.canvas, TSize(200, 40), QStringLiteral("Norte"),
                                                          pcaCollapsed | pcaSort, taLeftJustify, tsNormal,
                                                          s.styles()->HeaderCells(), c.Scale, false, nullptr, -1);
        EXPECT_EQ(withButtons.cx - plain.cx, 2 * c.Step) << c.Scale;
    }
}

// An empty text is measured in a 10-pixel-high bound and still gets a full line's height.
TEST(TtvxCustomGridPainter, MeasuresAnEmptyAxisCellAsOneLine)
{
    Scene s;
    TtvxStandardGridPainter painter;
    const TSize size = painter.MeasureAxisCell(s.canvas, TSize(100, 10), QString(), 0, taLeftJustify, tsNormal,
                                               s.styles()->HeaderCells(), 100, true, nullptr, -1);
    // The canvas takes the header font only after measuring, so TextHeight here uses the same font
    // that measuring used.
    s.canvas.Font().Assign(*s.styles()->HeaderCells()->Font());
    EXPECT_EQ(size.cy, s.canvas.TextHeight(QStringLiteral("X")) + 6);
}

// The text is drawn as three runs left to right. The middle run "cd" swaps colours, using the
// style's fill (white) where the other runs use its text colour (black).
TEST(TtvxCustomGridPainter, StyledTextInvertsTheSelectedPart)
{
    Scene s;
    TtvxCustomThemeStyle style;
    style.SetFillColor(clWhite);
    style.SetTextColor(clBlack);
    TtvxCustomGridPainter::DrawStyledText(s.canvas, TRect(0, 0, 200, 20), QStringLiteral("abcdef"),
                                          DT_SINGLELINE | DT_NOPREFIX, &style, 0, 2, 3, 2);
    EXPECT_EQ(s.canvas.texts, (QStringList{"ab", "cd", "ef"}));
    EXPECT_EQ(s.canvas.textColors, (std::vector<TColor>{clBlack, clWhite, clBlack}));
    EXPECT_LT(s.canvas.textRects[0].Left, s.canvas.textRects[1].Left);
    EXPECT_LT(s.canvas.textRects[1].Left, s.canvas.textRects[2].Left);
}

// Italic marks filtered values and a polygon marks the sort arrow. At 46 pixels the standard and
// flat looks leave out the arrow. The XP look with themes on draws neither, while XP with themes
// off behaves like the standard look.
TEST(TtvxCustomGridPainter, ItemButtonsAndTheirTexts)
{
    struct Case {
        TtvxPaintStyle look;
        bool themes;
        TtvxThemeButtonOptions options;
        int width;
        bool italic;
        bool sortArrow;
    } cases[] = {
        {psStandard, true, tboHasFilteredValues | tboHasSortArrow, 120, true, true},
        {psStandard, true, tboHasSortArrow, 46, false, false},  // too narrow for the arrow
        {psFlat, true, tboHasSortArrow, 46, false, false},
        {psFlat, true, tboHasSortArrow, 120, false, true},
        {psXP, false, tboHasFilteredValues | tboHasSortArrow, 120, true, true},  // themes off: as standard
        {psXP, true, tboHasFilteredValues | tboHasSortArrow, 120, false, false},
    };
    for (const Case &c : cases) {
        // Set before the painter is created, because the painter reads the switch at construction.
        SetThemesEnabled(c.themes);
        auto painter = CreateGridPainter(c.look);
        Scene s;
        painter->DrawItemButton(s.canvas, TRect(0, 0, c.width, 22), QStringLiteral("Smith & Sons"), nullptr, -1,
                                c.options, tstUp, tsNormal, s.styles()->HeaderCells(), nullptr);
        ASSERT_EQ(s.canvas.texts, QStringList{QStringLiteral("Smith & Sons")});
        EXPECT_TRUE(s.canvas.textFlags[0] & DT_NOPREFIX);
        EXPECT_EQ((s.canvas.textStyles[0] & fsItalic) != 0, c.italic) << int(c.look) << " " << c.width;
        EXPECT_EQ(s.canvas.calls.filter(QStringLiteral("polygon")).size() > 0, c.sortArrow)
            << int(c.look) << " " << c.width;
    }
    // Restores the global switch so that tests run after this one see themes on.
    SetThemesEnabled(true);
}

// The painter keeps the themes state from its construction, even though the switch is turned back
// on before it is used. With themes off, an axis item measures 2 × 2.
TEST(TtvxCustomGridPainter, ThemesOffMeasuresLikeTheStandardLook)
{
    Scene s;
    SetThemesEnabled(false);
    TtvxXPGridPainter off;
    SetThemesEnabled(true);
    EXPECT_FALSE(off.ThemesEnabled());
    EXPECT_EQ(off.MeasureAxisItem(s.canvas, tsNormal, s.styles()->HeaderCells()), TSize(2, 2));
    TtvxXPGridPainter on;
    EXPECT_TRUE(on.ThemesEnabled());
}

// Each SetPaintStyle replaces the grid's painter with one of the matching class: flat for psFlat,
// default for psDefault.
TEST(TtvxCustomGrid, PaintStyleSwitchesThePainter)
{
    TestGrid g;
    EXPECT_EQ(g.PaintStyle(), psDefault);
    g.SetPaintStyle(psFlat);
    EXPECT_EQ(g.PaintStyle(), psFlat);
    EXPECT_NE(dynamic_cast<TtvxFlatGridPainter *>(g.Painter()), nullptr);
    g.SetPaintStyle(psDefault);
    EXPECT_EQ(g.PaintStyle(), psDefault);
    EXPECT_NE(dynamic_cast<TtvxDefaultGridPainter *>(g.Painter()), nullptr);
}

// While the styles follow the grid font, renaming it reaches every style. Giving one style its own
// font clears ParentFont, after which grid font changes reach no style: data cells keep Courier
// and headers keep Verdana. Style 9 has no name, so its number is its name.
TEST(TtvxCustomGrid, StylesFollowTheFontWhileParentFont)
{
    TestGrid g;
    EXPECT_EQ(g.DefaultColWidth(), 100);
    EXPECT_EQ(g.DefaultRowHeight(), 18);
    EXPECT_EQ(g.Styles()->GetStyleName(6), QStringLiteral("Data cells (selected)"));
    EXPECT_EQ(g.Styles()->GetStyleName(9), QStringLiteral("9"));
    EXPECT_EQ(g.Styles()->DataCellsSelected()->FillColor(), clHighlight);
    g.Font().SetName(QStringLiteral("Verdana"));
    EXPECT_EQ(g.Styles()->DataCells()->Font()->Name(), QStringLiteral("Verdana"));
    TFont own;
    own.SetName(QStringLiteral("Courier"));
    g.Styles()->DataCells()->SetFont(&own);
    EXPECT_FALSE(g.Styles()->ParentFont());
    g.Font().SetName(QStringLiteral("Arial"));
    EXPECT_EQ(g.Styles()->DataCells()->Font()->Name(), QStringLiteral("Courier"));
    EXPECT_EQ(g.Styles()->HeaderCells()->Font()->Name(), QStringLiteral("Verdana"));
}

TEST(TtvxCustomGrid, SelectedCellShowsInTheRenderedGrid)
{
    // The demo-free base grid paints its zones through the painter; a data zone that paints
    // its cells shows the selection fill where the selected cell lies.
    class CellZone : public TestDataZone {
    public:
        using TestDataZone::TestDataZone;
        // Paints every cell, choosing the selected style only for the cell at
        // SelectedArea().Start.
        void ClientPaint() override
        {
            for (int r = 0; r < GetRowCount(); ++r)
                for (int c = 0; c < GetColCount(); ++c) {
                    const bool sel = c == SelectedArea().Start.x && r == SelectedArea().Start.y;
                    Grid()->Painter()->DrawDataCell(Canvas(), DataPointToRect({c, r}), QString(), taLeftJustify, 0,
                                                    sel ? Grid()->Styles()->DataCellsSelected()
                                                        : Grid()->Styles()->DataCells(),
                                                    100, nullptr, -1, nullptr, nullptr);
                }
        }
    };
    TtvxCustomGrid g;
    g.resize(200, 100);
    // AddZone builds the zone through the factory; the cast is valid only because
    // MakeZone<CellZone> creates a CellZone.
    auto *z = static_cast<CellZone *>(g.Zones().AddZone(&MakeZone<CellZone>));
    z->SetBoundingRect(TRect(0, 0, 182, 82));
    // Two columns and three rows of 90 × 20 pixels, which places cell (1,2) at the spans given
    // below.
    z->setShape(2, 3, 90, 20);
    // Column 1, row 2: the second column of the last row.
    z->SelectCell(1, 2, false);
    QImage img(200, 100, QImage::Format_RGB32);
    g.render(&img);
    // Cell (1, 2) spans client (90..180, 40..60); the zone's frame adds one pixel.
    EXPECT_EQ(QColor(img.pixel(1 + 120, 1 + 45)), QColor(0x0A, 0x24, 0x6A));
    // x 31 lies in cell (0,2) of the same row, which is not selected and keeps the white data
    // fill.
    EXPECT_EQ(QColor(img.pixel(1 + 30, 1 + 45)), QColor(Qt::white));
}

// In every look, a hot, selected header cell is filled with the button shadow colour at its
// centre, and it differs from an unselected header drawn beside it.
TEST(TtvxCustomGridPainter, SelectedHeaderCellsStandOutInEveryLook)
{
    for (TtvxPaintStyle look : {psDefault, psStandard, psFlat, psXP}) {
        Scene s;
        auto painter = CreateGridPainter(look);
        TPoint tree, hier;
        painter->DrawAxisCell(s.canvas, TRect(0, 0, 80, 30), QString(), 0, taLeftJustify, tsNormal,
                              s.styles()->HeaderCells(), 100, tree, hier, nullptr, -1, true);
        painter->DrawAxisCell(s.canvas, TRect(100, 0, 180, 30), QString(), 0, taLeftJustify, tsHot,
                              s.styles()->HeaderCellsSelected(), 100, tree, hier, nullptr, -1, true);
        const QImage img = s.done();
        EXPECT_EQ(QColor(img.pixel(140, 15)), QColor(ColorToRGB(clBtnShadow))) << "look " << look;
        EXPECT_NE(img.pixel(40, 15), img.pixel(140, 15)) << "look " << look;
    }
}

// The grid copies the stored sizes when it is built. Resetting the store right after leaves g at
// 120 × 22, while later grids get 100 × 18 again.
TEST(TtvxCustomGrid, NewGridTakesTheStoredDefaultSizes)
{
    TtvxDefaultSettingsStore *store = GetDefaultSettings();
    store->SetColWidth(120);
    store->SetRowHeight(22);
    TestGrid g;
    store->SetColWidth(100);
    store->SetRowHeight(18);
    EXPECT_EQ(g.DefaultColWidth(), 120);
    EXPECT_EQ(g.DefaultRowHeight(), 22);
}

// The text is put back before the check, so a failed expectation cannot leave "Celdas" in the
// shared table for other tests.
TEST(TtvxCustomGrid, StyleNamesComeFromTheTextTable)
{
    TestGrid g;
    const QString saved = GetResources()->Get(QStringLiteral("sDataCells"));
    GetResources()->AddW(QStringLiteral("sDataCells"), QStringLiteral("Celdas"));
    const QString name = g.Styles()->GetStyleName(5);
    GetResources()->AddW(QStringLiteral("sDataCells"), saved);
    EXPECT_EQ(name, QStringLiteral("Celdas"));
}
