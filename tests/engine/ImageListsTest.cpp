/*
 * Checks the image lists of the shared resources object. It checks each list's count and square
 * size, that every picture draws something with no fuchsia left, and that chosen pictures have the
 * expected colour cast. It also checks how a named bitmap loads and how a button strip is split
 * between two lists. The first test writes each list enlarged as a PNG under the build folder, for
 * a person to inspect. All tests read the one object from GetResources(); the last also builds its
 * own TtvxResources and feeds it a strip it paints.
 */
#include "engine/tvxRes.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The share of an image's pixels that are drawn (not transparent).
double drawnShare(const QImage &AImage)
{
    // A pixel counts as drawn when its alpha is above zero, so half-transparent edge pixels count
    // too; the share is taken over width times height, e.g. 13 drawn pixels of a 16x16 image give
    // 13/256.
    int drawn = 0;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            drawn += qAlpha(AImage.pixel(x, y)) > 0;
    return double(drawn) / (AImage.width() * AImage.height());
}

} // namespace

TEST(ImageLists, EveryListHasItsImagesInTheirSizes)
{
    TtvxResources *r = GetResources();
    // One row per list: the label printed on failure, the list, the expected edge in pixels and
    // the expected number of pictures.
    const struct {
        const char *Name;
        TImageList *List;
        int Size, Count;
    } lists[] = {
        {"tool", r->ToolImages(), 16, 25},
        {"chart", r->ChartImages(), 16, 15},
        {"fields", r->FieldsImages(), 16, 3},
        {"report", r->FRImages(), 16, 4},
        {"popup", r->PopupUtilImages(), 12, 8},
        {"highlights", r->HighlightsImages(), 16, 5},
        {"icon sets", r->ContinuousHighlightsImages(), 16, 52},
        {"buttons", r->MainButtonImages(), 16, 100},
        {"disabled buttons", r->DisabledButtonImages(), 16, 100},
    };
    for (const auto &l : lists) {
        // ASSERT stops the test here, so the loop below only asks for indexes the list is known to
        // hold.
        ASSERT_EQ(l.List->Count(), l.Count) << l.Name;
        EXPECT_EQ(l.List->Width(), l.Size) << l.Name;
        EXPECT_EQ(l.List->Height(), l.Size) << l.Name;
        for (int i = 0; i < l.Count; ++i) {
            const QImage image = l.List->GetImage(i);
            // The pixel loop below indexes 0..Size-1, so the size must match first.
            ASSERT_EQ(image.size(), QSize(l.Size, l.Size)) << l.Name << ' ' << i;
            // Something is drawn, on a transparent ground: no fuchsia is left.
            EXPECT_GT(drawnShare(image), 0.05) << l.Name << ' ' << i;
            for (int y = 0; y < l.Size; ++y)
                for (int x = 0; x < l.Size; ++x) {
                    if (qAlpha(image.pixel(x, y)) > 0) {
                        // Masks off alpha and compares the remaining RGB with fuchsia; only drawn
                        // pixels are checked, since a transparent pixel's colour does not show.
                        ASSERT_NE(image.pixel(x, y) & 0xFFFFFF, 0xFF00FFu) << l.Name << ' ' << i;
                    }
                }
        }
    }
    // The strips, four times enlarged, for people to look at.
    const QString folder = QStringLiteral(QUELVA_BINARY_DIR "/test-artifacts/image-lists");
    QDir().mkpath(folder);
    for (const auto &l : lists) {
        // Lays the pictures side by side in one row, e.g. 25 tool pictures of 16 pixels give a
        // 400x16 sheet; the white ground shows through transparent parts.
        QImage sheet(l.Size * l.Count, l.Size, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        for (int i = 0; i < l.Count; ++i)
            p.drawImage(i * l.Size, 0, l.List->GetImage(i));
        // The painter is ended before the sheet is scaled and saved.
        p.end();
        // Each edge is scaled four times; the file is named after the label with spaces turned to
        // dashes, e.g. "disabled-buttons.png".
        sheet.scaled(sheet.size() * 4).save(folder + QLatin1Char('/') + QString::fromLatin1(l.Name).replace(u' ', u'-') + ".png");
    }
    // A second request hands out the same list, not a second strip.
    EXPECT_EQ(r->ToolImages()->Count(), 25);
}

TEST(ImageLists, PicturesAreTheOnesTheirPlacesName)
{
    TtvxResources *r = GetResources();
    // The mean colour of what an image draws.
    auto mean = [](TImageList *AList, int AIndex) {
        const QImage image = AList->GetImage(AIndex);
        long sum[3] = {0, 0, 0}, n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QRgb c = image.pixel(x, y); qAlpha(c) > 0) {
                    sum[0] += qRed(c);
                    sum[1] += qGreen(c);
                    sum[2] += qBlue(c);
                    ++n;
                }
        return QColor(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n));
    };
    // Green means the green channel beats red by more than 40, e.g. (30, 120, 40); red is the
    // mirror rule, and neither looks at blue.
    auto green = [](const QColor &c) { return c.green() > c.red() + 40; };
    auto red = [](const QColor &c) { return c.red() > c.green() + 40; };
    // OK is green and cancel red, in the popups and among the tools.
    EXPECT_TRUE(green(mean(r->PopupUtilImages(), 3)));
    EXPECT_TRUE(red(mean(r->PopupUtilImages(), 4)));
    EXPECT_TRUE(green(mean(r->ToolImages(), 23)));
    EXPECT_TRUE(red(mean(r->ToolImages(), 2)));
    // The icon sets: a green arrow up (0), a red one down (1), traffic lights green, red and black (28, 30, 31).
    EXPECT_TRUE(green(mean(r->ContinuousHighlightsImages(), 0)));
    EXPECT_TRUE(red(mean(r->ContinuousHighlightsImages(), 1)));
    EXPECT_TRUE(green(mean(r->ContinuousHighlightsImages(), 28)));
    EXPECT_TRUE(red(mean(r->ContinuousHighlightsImages(), 30)));
    // value() is the HSV brightness, the largest of the three channels, so below 60 means a dark
    // picture.
    EXPECT_LT(mean(r->ContinuousHighlightsImages(), 31).value(), 60);
    // A disabled button is the grey of its picture.
    const QColor button = mean(r->MainButtonImages(), 66), disabled = mean(r->DisabledButtonImages(), 66);
    // The main picture leans red over blue by more than 40, while its disabled copy has red and
    // blue within 2 of each other, that is grey.
    EXPECT_GT(button.red() - button.blue(), 40);
    EXPECT_LE(std::abs(disabled.red() - disabled.blue()), 2);
}

TEST(ImageLists, BitmapsAndButtonStrips)
{
    TtvxResources *r = GetResources();
    const std::unique_ptr<TBitmap> grid = r->LoadBitmap(QStringLiteral("tvxgrid"));
    EXPECT_EQ(grid->Width(), 25 * 16);
    EXPECT_EQ(grid->Height(), 16);
    EXPECT_TRUE(grid->Transparent);
    EXPECT_EQ(grid->TransparentColor, clFuchsia);
    // An unknown name still returns a bitmap object, an empty one, since Empty() is called on it
    // directly.
    EXPECT_TRUE(r->LoadBitmap(QStringLiteral("NOSUCHBITMAP"))->Empty());

    // Cells alternate between the main and the disabled list, row by row.
    QImage strip(64, 32, QImage::Format_RGB32);
    // Paints a 4x2 grid of 16-pixel cells; cell k sits at column k%4 and row k/4 with red 10*k, so
    // cell 5 starts at (16,16) with red 50.
    for (int k = 0; k < 8; ++k)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                strip.setPixel((k % 4) * 16 + x, (k / 4) * 16 + y, qRgb(10 * k, 0, 0));
    TBitmap bitmap(strip);
    bitmap.TransparentColor = clFuchsia;
    TtvxResources own;
    // With true, even cells go to the main list and odd cells to the disabled one: main picture i
    // has red 10*2i and disabled picture i has 10*(2i+1), e.g. i=1 gives 20 and 30.
    own.SetButtonImages(&bitmap, true);
    ASSERT_EQ(own.MainButtonImages()->Count(), 4);
    ASSERT_EQ(own.DisabledButtonImages()->Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(qRed(own.MainButtonImages()->GetImage(i).pixel(3, 3)), 10 * (2 * i));
        EXPECT_EQ(qRed(own.DisabledButtonImages()->GetImage(i).pixel(3, 3)), 10 * (2 * i + 1));
    }
    // With false, all 8 cells go to the main list.
    own.SetButtonImages(&bitmap, false);
    EXPECT_EQ(own.MainButtonImages()->Count(), 8);
    own.SetObjectImages(&bitmap, true);
    ASSERT_NE(own.ScriptImages(), nullptr);
    EXPECT_EQ(own.ScriptImages()->Count(), 8);
    // A text with a non-ASCII letter comes through both conversions unchanged.
    EXPECT_EQ(TtvxResources::ToControlText(QStringLiteral("Año")), QStringLiteral("Año"));
    EXPECT_EQ(TtvxResources::FromControlText(QStringLiteral("Año")), QStringLiteral("Año"));
}
