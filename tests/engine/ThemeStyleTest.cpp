/*
 * Tests TtvxCustomThemeStyle, which holds text, fill and gradient colours, a gradient direction
 * and a font. The tests write it as a STYLE item with a FONT child and read it back, merge one
 * style into another, assign one style to another, and paint a background with
 * DrawStyledBackground. ChangeCounter counts OnChange calls, which pins how often each operation
 * signals a change.
 */
#include "engine/tvxThemeStyle.h"
#include "engine/tvxXml.h"
#include "platform/rtl/Stream.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A style with every member set to something other than its default.
void makeBoldRed(TtvxCustomThemeStyle &s)
{
    s.SetTextColor(clRed);
    s.SetFillColor(0xEBFFFF);
    s.SetGradientColor(clBtnFace);
    s.SetGradientDirection(tgdCorner3);
    TFont f;
    f.SetName(QStringLiteral("Verdana"));
    f.SetSize(10);
    // Bold and underline combine as flags; the round trip expects them written as Style 5.
    f.SetStyle(fsBold | fsUnderline);
    f.SetColor(clNavy);
    f.SetCharset(0);
    f.SetPitch(fpVariable);
    s.SetFont(&f);
}

// Counts the OnChange calls of one style. Attaching replaces any handler the style had, and the
// lambda keeps a pointer to the counter, so the counter must outlive the style's last change.
struct ChangeCounter {
    int count = 0;
    void attach(TtvxCustomThemeStyle &s)
    {
        s.OnChange = [this](TObject *) { ++count; };
    }
};

} // namespace

TEST(ThemeStyleXML, RoundTripsEveryMember)
{
    TtvxCustomThemeStyle saved;
    makeBoldRed(saved);
    TtvxXMLItem item;
    saved.SaveToXML(&item);
    EXPECT_EQ(item.Name(), QStringLiteral("STYLE"));
    // Colours are written as signed integers, so the button face system colour comes out negative.
    EXPECT_EQ(item.GetIntProp(QStringLiteral("GradientColor")), -16777201);  // button face, signed
    EXPECT_EQ(item.GetIntProp(QStringLiteral("FillColor")), 15466495);
    ASSERT_EQ(item.Count(), 1);
    EXPECT_EQ(item.Items(0)->Name(), QStringLiteral("FONT"));
    EXPECT_EQ(item.Items(0)->GetIntProp(QStringLiteral("Style")), 5);

    // Through the written document and back.
    TtvxXMLDocument doc;
    // Saving the document to a memory stream, rewinding to 0 and loading it checks the written
    // form, not just the in-memory item.
    saved.SaveToXML(doc.Root());
    TMemoryStream stream;
    doc.SaveToStream(stream);
    stream.SetPosition(0);
    TtvxXMLDocument read;
    read.LoadFromStream(stream);

    TtvxCustomThemeStyle loaded;
    loaded.LoadFromXML(read.Root());
    EXPECT_TRUE(loaded.IsEqual(&saved));
    EXPECT_EQ(loaded.Font()->Color(), clNavy);
    EXPECT_EQ(loaded.GradientDirection(), tgdCorner3);
}

TEST(ThemeStyleXML, StyleWithoutFontGivesZeroFont)
{
    TtvxXMLItem item;
    item.SetName(QStringLiteral("STYLE"));
    item.SetIntProp(QStringLiteral("FillColor"), 255);
    TtvxCustomThemeStyle s;
    s.LoadFromXML(&item);
    // 255 reads back as clRed. Everything the item lacks reads as zero, which for the font means
    // an empty name, height 0, charset 0 and no style.
    EXPECT_EQ(s.FillColor(), clRed);
    EXPECT_EQ(s.TextColor(), clBlack);  // a missing attribute reads as 0
    EXPECT_EQ(s.GradientDirection(), tgdNone);
    EXPECT_EQ(s.Font()->Name(), QString());
    EXPECT_EQ(s.Font()->Height(), 0);
    EXPECT_EQ(s.Font()->Charset(), 0);
    EXPECT_EQ(s.Font()->Style(), 0);
}

TEST(ThemeStyleXML, OtherNameIsIgnored)
{
    TtvxXMLItem item;
    // The name must be exactly "STYLE": a lowercase name leaves the style at its default clNone
    // fill and raises no change.
    item.SetName(QStringLiteral("style"));
    item.SetIntProp(QStringLiteral("FillColor"), 255);
    TtvxCustomThemeStyle s;
    ChangeCounter changes;
    changes.attach(s);
    s.LoadFromXML(&item);
    EXPECT_EQ(s.FillColor(), clNone);
    EXPECT_EQ(changes.count, 0);
}

TEST(ThemeStyleMerge, Rules)
{
    // An unset style changes nothing and signals nothing.
    TtvxCustomThemeStyle target, unset;
    makeBoldRed(target);
    TtvxCustomThemeStyle before;
    before.Assign(&target);
    ChangeCounter changes;
    changes.attach(target);
    target.MergeWith(&unset);
    EXPECT_TRUE(target.IsEqual(&before));
    EXPECT_EQ(changes.count, 0);

    // Set values win; font style flags add up; the name stays.
    TtvxCustomThemeStyle italic, bold;
    TFont f;
    f.SetName(QStringLiteral("Arial"));
    f.SetStyle(fsItalic);
    italic.SetFont(&f);
    TFont b;
    b.SetName(QStringLiteral("Courier"));
    b.SetStyle(fsBold);
    bold.SetFont(&b);
    bold.SetFillColor(clYellow);
    ChangeCounter italicChanges;
    italicChanges.attach(italic);
    // In a merge, a colour the source sets overwrites the target's, and one it leaves at clNone
    // keeps the target's. Font style flags are ORed and the target's font name stays. The whole
    // merge raises one change.
    italic.MergeWith(&bold);
    EXPECT_EQ(italic.Font()->Style(), fsBold | fsItalic);
    EXPECT_EQ(italic.Font()->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(italic.FillColor(), clYellow);
    EXPECT_EQ(italic.TextColor(), clNone);
    EXPECT_EQ(italicChanges.count, 1);
}

TEST(ThemeStyle, AssignCopiesAndSignalsOnce)
{
    TtvxCustomThemeStyle a, b;
    makeBoldRed(a);
    ChangeCounter changes;
    changes.attach(b);
    // Assign raises one change for the whole copy, not one per member.
    b.Assign(&a);
    EXPECT_TRUE(b.IsEqual(&a));
    EXPECT_EQ(changes.count, 1);
    b.SetFillColor(a.FillColor());  // same value: no signal
    EXPECT_EQ(changes.count, 1);
}

TEST(ThemeStyle, DrawStyledBackgroundFillsOrGradients)
{
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    TCanvas canvas(&p);
    // The brush starts lime so the check after drawing can see that it was put back.
    canvas.Brush().Color = clLime;
    TtvxCustomThemeStyle plain;
    plain.SetFillColor(clBtnFace);
    DrawStyledBackground(canvas, TRect(0, 0, 10, 10), plain);
    EXPECT_EQ(canvas.Brush().Color, clLime);  // the brush colour is restored
    TtvxCustomThemeStyle gradient;
    gradient.SetFillColor(clRed);
    gradient.SetGradientColor(clBlue);
    gradient.SetGradientDirection(tgdHorizontal);
    DrawStyledBackground(canvas, TRect(10, 0, 20, 10), gradient);
    p.end();
    // The plain style fills with its fill colour, and button face paints as (0xD4, 0xD0, 0xC8).
    // The horizontal gradient runs from the fill colour at its left edge, pure red at x=10, toward
    // the gradient colour at the right, mostly blue at x=19.
    EXPECT_EQ(QColor(img.pixel(5, 5)), QColor(0xD4, 0xD0, 0xC8));
    EXPECT_EQ(QColor(img.pixel(10, 5)), QColor(255, 0, 0));
    EXPECT_GT(qBlue(img.pixel(19, 5)), 200);
}
