// The cross-tab's editor window and its design view: the built-in styles, the
// options it sets, saving a style, dragging template edges and dropping objects.
#include "ReportTestSupport.h"

#include "report/tvxpCrossEditor.h"
#include "report/tvxpCrossStyles.h"
#include "report/tvxpCube.h"

#include "platform/rtl/Exception.h"

#include "views/tvxSliceGrid.h"
#include "views/tvxSliceGridToolbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

// Every built-in style has one item per template kind, 17 in all. Colours are compared as TColor
// integers. An item with no frame colour keeps FrameColor as an empty optional, not as colour
// zero.
TEST(CrossEditor, BuiltInSheetHasTenStylesOfSeventeenItems)
{
    TrpxStyles sheet;
    sheet.LoadFromXml(tvxpBuiltInCrossStyles());
    ASSERT_EQ(sheet.Count(), 10);
    for (int i = 0; i < sheet.Count(); ++i)
        EXPECT_EQ(sheet.Item(i).Items.size(), 17u) << i;
    const TrpxStyle *white = sheet.Find(QStringLiteral("White"));
    ASSERT_NE(white, nullptr);
    EXPECT_FALSE(white->Find(QStringLiteral("cell"))->FrameColor.has_value());
    EXPECT_EQ(white->Find(QStringLiteral("cellfullgrand"))->FontColor, TColor(52376));
    EXPECT_EQ(white->Find(QStringLiteral("cellrowtotal"))->FontColor, TColor(0));
    const TrpxStyle *ow = sheet.Find(QStringLiteral("Orange and White"));
    EXPECT_EQ(*ow->Find(QStringLiteral("cellfullgrand"))->FrameColor, TColor(16777215));
    EXPECT_EQ(*ow->Find(QStringLiteral("cellrowgrandcoltotal"))->FrameColor, TColor(14211288));
    EXPECT_EQ(sheet.Find(QStringLiteral("Gray"))->Find(QStringLiteral("coltotal"))->FontStyle, 1);
    EXPECT_EQ(sheet.Find(QStringLiteral("Gray"))->Find(QStringLiteral("row"))->FontStyle, 0);
    EXPECT_EQ(sheet.Find(QStringLiteral("Gray and Orange"))->Find(QStringLiteral("corner"))->FontColor,
              TColor(16777215));
}

TEST(CrossEditor, OptionsAndSizeStyleReachTheObject)
{
    // ProgramFolderScope gives each test a directory of its own; the save test below finds
    // crossstyles.xml written there.
    ProgramFolderScope home;
    CrossReport r;
    TtvxpCrossEditorForm form;
    form.SetCross(r.Cross);
    form.FormShow();
    EXPECT_TRUE(form.NamesCB->isChecked());
    // The controls write straight through to the cross: the checks below pass with no apply step
    // between them and the object.
    form.RepeatRowCB->setChecked(false);
    form.DownAcrossCB->setChecked(true);
    form.AutoSizeCB->setCurrentIndex(ssAutoColWidthRestrict);
    EXPECT_FALSE(r.Cross->RepeatRowHeaders());
    EXPECT_TRUE(r.Cross->DownThenAcross());
    EXPECT_EQ(r.Cross->PaintSizes()->AutoSizeStyle(), ssAutoColWidthRestrict);
    // The style menu: ten styles, a separator and "save".
    EXPECT_EQ(form.StylePopup->actions().size(), 12);
}

TEST(CrossEditor, ChoosingACubeGivesAFirstLayout)
{
    ProgramFolderScope home;
    CrossReport r;
    SalesSlice sales(2, 2);
    // The cube is created on the report page, where the editor's cube list looks for it. Being the
    // only cube, it is the one FormShow sets on the cross.
    auto *cube = new TtvxpCube(r.Page);
    cube->SetName(QStringLiteral("Cube1"));
    cube->SetCube(&sales.Cube);
    TtvxpCrossEditorForm form;
    form.SetCross(r.Cross);
    form.FormShow();
    ASSERT_EQ(form.CubeCB->count(), 1);
    EXPECT_EQ(r.Cross->Cube(), cube);
    // Numeric fields become summed measures, the others go to the filter page.
    TtvxSlice &slice = *r.Cross->OwnSlice();
    // Both numeric fields become measures; the two remaining fields land on the page container.
    EXPECT_EQ(slice.MeasuresContainer()->Count(), 2);
    EXPECT_EQ(slice.PageContainer()->Fields()->Count(), 2);
    // The structure page arranges that slice in a live grid under its toolbar.
    auto *grid = form.findChild<TtvxSliceGrid *>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Slice(), &slice);
    EXPECT_NE(form.findChild<TtvxSliceGridToolbar *>(), nullptr);
}

TEST(CrossEditor, OpensWithTheWholeMiniatureDrawnOnTheWindowColour)
{
    ProgramFolderScope home;
    CrossReport r;
    SalesSlice sales(2, 3);
    r.Cross->OwnSlice()->SetCube(&sales.Cube);
    SalesSlice::LayOut(*r.Cross->OwnSlice(), {"Customer"}, {"Year", "Product"}, {"Amount"}, "cols");
    TtvxpCrossEditorForm form;
    form.SetCross(r.Cross);
    form.FormShow();
    // FormShow enlarges the window to at least 700 by 500 for the design view.
    EXPECT_GE(form.width(), 700);
    EXPECT_GE(form.height(), 500);
    // The paint box holds the whole table, and shows it: the templates' frames on white.
    const TrpxPoint table = r.Cross->DrawCross(nullptr, 1, 1, 0, 0);
    ASSERT_GT(table.X, 200);
    EXPECT_GE(form.PaintBox->minimumWidth(), table.X);
    EXPECT_GE(form.PaintBox->minimumHeight(), table.Y);
    // Showing the form and running the event loop lets the layout give PaintBox its real size
    // before the image is built from that size.
    form.show();
    QCoreApplication::processEvents();
    QImage image(form.PaintBox->size(), QImage::Format_RGB32);
    // Red marks every pixel PaintBoxPaint leaves untouched, so a count of zero means the
    // background was filled too, not just the templates.
    image.fill(Qt::red);
    {
        QPainter p(&image);
        form.PaintBoxPaint(p);
    }
    form.hide();
    int unpainted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            unpainted += image.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_EQ(unpainted, 0);
    // The left frame line of the corner memo runs down the first column of pixels.
    int dark = 0;
    // More than half of the pixels down column zero must be darker than lightness 100, as the
    // corner memo's frame line would make them.
    for (int y = 0; y < int(table.Y); ++y)
        dark += image.pixelColor(0, y).lightness() < 100;
    EXPECT_GT(dark, int(table.Y) / 2);
}

TEST(CrossEditor, SavedStyleReplacesOneOfTheSameName)
{
    ProgramFolderScope home;
    CrossReport r;
    TtvxpCrossEditorForm form;
    form.SetCross(r.Cross);
    // Saving under "Gray" overwrites the built-in entry instead of adding one. The sheet therefore
    // ends with 10 built-in styles plus "Mine", which makes 11, and "Gray" carries 0x0000AA.
    r.Cross->GetCornerMemos(0)->SetColor(0x0000AA);
    form.SaveStyle(QStringLiteral("Gray"));
    r.Cross->GetCornerMemos(0)->SetColor(0x0000BB);
    form.SaveStyle(QStringLiteral("Mine"));
    ASSERT_TRUE(QFile::exists(QDir(home.Dir.path()).filePath(QStringLiteral("crossstyles.xml"))));
    TrpxStyles saved;
    tvxpLoadCrossStyles(saved);
    EXPECT_EQ(saved.Count(), 11);
    EXPECT_EQ(saved.Find(QStringLiteral("Gray"))->Find(QStringLiteral("corner"))->Color, TColor(0x0000AA));
    EXPECT_EQ(saved.Find(QStringLiteral("Mine"))->Find(QStringLiteral("corner"))->Color, TColor(0x0000BB));
    // A new window reads the saved file.
    TtvxpCrossEditorForm again;
    // The constructor loads the style sheet from the saved file, before any SetCross.
    EXPECT_EQ(again.StyleSheet().Count(), 11);
}

// A style file the user cannot read stops the editor with a message naming the file and the line.
TEST(CrossEditor, DamagedStyleFileIsNamedWithItsFault)
{
    const struct {
        const char *Bytes, *Says;
    } kCases[] = {
        {"<report/>", "(línea 1): el elemento raíz no es stylesheet."},
        {"<stylesheet>\n<style Name=\"Mine\">\n<item", "(línea 3)"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.Bytes);
        // The scope sits inside the loop so that each case writes into a fresh directory.
        ProgramFolderScope home;
        const QString file = QDir(home.Dir.path()).filePath(QStringLiteral("crossstyles.xml"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.Bytes);
        out.close();
        try {
            TtvxpCrossEditorForm form;
            // Reached only when construction did not throw.
            ADD_FAILURE() << "the editor opened";
        } catch (const Exception &e) {
            const QString says = QStringLiteral("No se pueden leer los estilos de las tablas cruzadas \"%1\": "
                                                "la hoja de estilos no es válida ")
                                     .arg(file);
            EXPECT_TRUE(e.Message.startsWith(says)) << e.Message.toStdString();
            EXPECT_TRUE(e.Message.contains(QString::fromUtf8(c.Says))) << e.Message.toStdString();
        }
        // After the failure the file still has its original length, so the editor neither rewrote
        // nor truncated it.
        EXPECT_EQ(QFileInfo(file).size(), qint64(qstrlen(c.Bytes))) << "the file is left as it was";
    }
}

TEST(CrossDesign, TemplatesTileWithoutOverlapping)
{
    // The last LayOut argument runs as empty, "cols" and "rows", so each arrangement of the
    // templates is tiled and checked.
    for (const char *axis : {"", "cols", "rows"}) {
        SCOPED_TRACE(axis);
        SalesSlice sales(2, 2);
        TtvxpCrossView cross;
        cross.OwnSlice()->SetCube(&sales.Cube);
        SalesSlice::LayOut(*cross.OwnSlice(), {"Customer"}, {"Year", "Product"}, {"Amount", "Year"}, axis);
        cross.DrawCross(nullptr, 1, 1, 0, 0);
        const std::vector<TrpxView *> memos = cross.GetContainerObjects();
        ASSERT_FALSE(memos.empty());
        for (size_t i = 0; i < memos.size(); ++i)
            for (size_t j = i + 1; j < memos.size(); ++j) {
                const QRectF a = memos[i]->BoundsRect(), b = memos[j]->BoundsRect();
                // An overlap counts only when the shared rectangle exceeds half a unit both ways.
                // Memos that merely touch along an edge pass.
                EXPECT_FALSE(a.intersected(b).width() > 0.5 && a.intersected(b).height() > 0.5)
                    << i << " " << j;
            }
    }
}

TEST(CrossDesign, DraggingAnEdgeResizesOnlyByMemoSize)
{
    for (const bool byMemo : {false, true}) {
        TtvxpCrossView cross;
        cross.SetBounds(0, 0, 100, 100);
        if (byMemo)
            cross.PaintSizes()->SetAutoSizeStyle(ssByMemoSize);
        // Drawing places the templates, so the cell template's bounds give the edge to grab.
        cross.DrawCross(nullptr, 1, 1, 20, 20);
        // The right edge of the data-cell template (the table's right edge).
        const TrpxView *cell = cross.GetCellMemos(0);
        const double edge = cell->Left() + cell->Width();
        const double y = cell->Top() + cell->Height() / 2;
        const double before = cross.ColSize().back().Y;
        // ContainerMouseDown reports whether an edge drag began, and it begins only under
        // ssByMemoSize. A 15-unit drag then widens the last column by 15: a width of 40 becomes
        // 55.
        EXPECT_EQ(cross.ContainerMouseDown(edge, y), byMemo);
        cross.ContainerMouseMove(edge + 15, y);
        cross.ContainerMouseUp(edge + 15, y);
        EXPECT_EQ(cross.ColSize().back().Y, byMemo ? before + 15 : before);
        // Below the minimum width the drag is refused.
        cross.DrawCross(nullptr, 1, 1, 20, 20);
        const double now = cross.ColSize().back().Y;
        const double edge2 = cell->Left() + cell->Width();
        cross.ContainerMouseDown(edge2, y);
        // Moving left by the column's whole width would leave it zero wide, under the minimum, so
        // the width stays as it was.
        cross.ContainerMouseMove(edge2 - now, y);
        EXPECT_EQ(cross.ColSize().back().Y, now);
    }
}

TEST(CrossDesign, ADroppedObjectJoinsATemplate)
{
    TtvxpCrossView cross;
    cross.SetName(QStringLiteral("Cross1"));
    cross.DrawCross(nullptr, 1, 1, 20, 20);
    const TrpxView *cell = cross.GetCellMemos(0);
    auto *dropped = new TrpxMemoView;
    dropped->SetBounds(cell->Left() + 1, cell->Top() + 1, 5, 5);
    // A memo dropped inside the first data-cell template becomes its child. Its tag counts the
    // drops, and its name is the cross's name plus "Object" and that tag, so the second drop gets
    // tag 2.
    ASSERT_TRUE(cross.ContainerAdd(dropped));
    EXPECT_EQ(dropped->Parent(), cross.GetCellMemos(0));
    EXPECT_EQ(dropped->Tag(), 1);
    EXPECT_EQ(dropped->Name(), QStringLiteral("Cross1Object1"));
    auto *second = new TrpxMemoView;
    second->SetBounds(cell->Left() + 2, cell->Top() + 2, 5, 5);
    ASSERT_TRUE(cross.ContainerAdd(second));
    EXPECT_EQ(second->Tag(), 2);
    TtvxpCrossView other;
    // A cross view is refused as a drop; ContainerAdd returns false for it.
    EXPECT_FALSE(cross.ContainerAdd(&other));
}
