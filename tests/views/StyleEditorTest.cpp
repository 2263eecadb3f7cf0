// The style frame and its dialog: controls load from the style, every change reaches
// the style at once (so Cancel keeps it), a double click swaps the fill colours.

#include "DialogTestSupport.h"

#include "views/tvxColorBox.h"
#include "views/tvxStyleEditorFrame.h"

#include "engine/tvxThemeStyle.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The fixture style has a yellow fill, a blue gradient colour, a vertical gradient and an italic
// font, so each control has a known starting value to show.
struct StyleEditorTest : ::testing::Test {
    TtvxCustomThemeStyle style;
    void SetUp() override
    {
        style.SetFillColor(clYellow);
        style.SetGradientColor(clBlue);
        style.SetGradientDirection(tgdVertical);
        TFont font;
        font.SetStyle(fsItalic);
        style.SetFont(&font);
    }
};

// After Localize and SetStyle, every control shows the style. The text colour shows clNone because
// it was never set. In the text-style list, row 1 (italic) is checked and row 0 is not. Checking
// row 0 writes bold|italic into the style at once, and choosing combo index tgdCenter sets that
// direction. Both rely on the index order matching the enum values.
TEST_F(StyleEditorTest, TheFrameLoadsAndWritesAtOnce)
{
    TtvxStyleEditorFrame frame;
    frame.Localize();
    frame.SetStyle(&style);
    EXPECT_EQ(frame.lblFillColor1->text(), QStringLiteral("Fill Color 1:"));
    EXPECT_EQ(frame.cbFillStyle->count(), 14);
    EXPECT_EQ(frame.cbFillStyle->currentText(), QStringLiteral("Vertical gradient"));
    EXPECT_EQ(frame.cbFillColor1->Selected(), clYellow);
    EXPECT_EQ(frame.cbTextColor->Selected(), clNone);
    EXPECT_EQ(frame.cbTextStyle->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(frame.cbTextStyle->item(0)->checkState(), Qt::Unchecked);

    frame.cbTextStyle->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(style.Font()->Style(), fsBold | fsItalic);
    frame.cbFillStyle->setCurrentIndex(tgdCenter);
    EXPECT_EQ(style.GradientDirection(), tgdCenter);
}

TEST_F(StyleEditorTest, ADoubleClickOnTheExampleSwapsTheFillColours)
{
    TtvxStyleEditorFrame frame;
    frame.Localize();
    frame.SetStyle(&style);
    // A double click on the example swaps the two colours both in the style and in the two colour
    // boxes.
    QTest::mouseDClick(frame.PaintBox1, Qt::LeftButton);
    EXPECT_EQ(style.FillColor(), clBlue);
    EXPECT_EQ(style.GradientColor(), clYellow);
    EXPECT_EQ(frame.cbFillColor1->Selected(), clBlue);
    EXPECT_EQ(frame.cbFillColor2->Selected(), clYellow);
}

// Edit opens a dialog titled "Style editor" and returns false on Cancel. The gradient change made
// before Cancel stays in the style, because the frame writes every change through immediately.
TEST_F(StyleEditorTest, CancelInTheStyleDialogKeepsItsChanges)
{
    QString caption;
    ScopedModalHook hook([&](QDialog *ADialog) {
        caption = ADialog->windowTitle();
        auto *frame = ADialog->findChild<TtvxStyleEditorFrame *>();
        frame->cbFillStyle->setCurrentIndex(tgdNone);
        EXPECT_EQ(clippedTexts(ADialog), QStringList());
        return int(mrCancel);
    });
    EXPECT_FALSE(TtvxStyleEditorFrame::Edit(&style));
    EXPECT_EQ(caption, QStringLiteral("Style editor"));
    EXPECT_EQ(style.GradientDirection(), tgdNone);
}

} // namespace
