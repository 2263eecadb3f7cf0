// The list of top-N rules that the status bar's button opens: its rows, and the check
// marks taking effect on an accepting close only.
#include "SliceGridFixture.h"

#include "views/tvxFilterPopups.h"

#include "engine/tvxRes.h"

#include <gtest/gtest.h>

namespace {

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Products under regions on rows, years on columns; a rule on the products (on) and one
// on the years (off), both gathering the rest in an "others" member.
struct TopNScene : SliceGridScene {
    TtvxTopNProcessor *products, *years;
    TopNScene()
    {
        layout({"Region", "Product"}, {"Year"}, {"Amount"});
        TtvxMeasureField *amount = slice.MeasuresContainer()->GetMeasure(0);
        TtvxAxisField *product = slice.YAxisContainer()->Fields()->GetItem(1);
        TtvxAxisField *year = slice.XAxisContainer()->Fields()->GetItem(0);
        slice.TopNs()->SetTopN(year, amount, true, 1, ttMin);
        slice.TopNs()->SetTopN(product, amount, true, 2, ttMax);
        products = product->TopNProcessor();
        years = year->TopNProcessor();
        years->SetActive(false);
        show();
    }
    TtvxTopNPopup *open()
    {
        TtvxSliceStatusZone *z = grid.StatusZone();
        QTest::mousePress(&grid, Qt::LeftButton, {}, at(z, TPoint(20, 10)));
        QTest::mouseRelease(&grid, Qt::LeftButton, {}, at(z, TPoint(20, 10)));
        QCoreApplication::processEvents();
        return dynamic_cast<TtvxTopNPopup *>(z->PopupWindow());
    }
    static void clickCheck(TtvxCustomNodePopup *APopup, int ARow)
    {
        TtvxNode node = APopup->DataProvider()->GetVisibleByIndex(ARow);
        const QPoint at = APopup->CheckRectOf(node, APopup->RowRect(ARow)).ToQRect().center() + QPoint(1, 1);
        QTest::mouseMove(APopup, at);
        QTest::mouseClick(APopup, Qt::LeftButton, {}, at);
    }
};

} // namespace

TEST(TtvxTopNPopup, ListsTheRulesWithTheirStatesAboveTheButton)
{
    TopNScene s;
    ASSERT_EQ(s.slice.TopNs()->ActiveCount(), 1);
    TtvxTopNPopup *popup = s.open();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    TtvxCustomNodeProvider *rows = popup->DataProvider();
    ASSERT_EQ(rows->GetVisibleNodeCount(), 2);
    EXPECT_FALSE(rows->IsTreeLike());
    // Column fields come first.
    EXPECT_EQ(rows->GetNodeText(rows->GetVisibleByIndex(0)), s.years->AsString());
    EXPECT_EQ(rows->GetNodeText(rows->GetVisibleByIndex(1)), s.products->AsString());
    EXPECT_EQ(rows->GetNodeKind(rows->GetVisibleByIndex(0)), nkCheck);
    EXPECT_EQ(rows->GetNodeState(rows->GetVisibleByIndex(0)), cbUnchecked);
    EXPECT_EQ(rows->GetNodeState(rows->GetVisibleByIndex(1)), cbChecked);
    QStringList hints;
    for (int i = 0; i < popup->FooterControlCount(); ++i)
        hints << popup->FooterControl(i)->Hint();
    EXPECT_EQ(hints.size(), 5);
    EXPECT_EQ(hints.mid(3), QStringList({GetResources()->Get(QStringLiteral("sOkBtn")),
                                         GetResources()->Get(QStringLiteral("sCancelBtn"))}));
    // Its lower-left corner stands on the button's upper-left one.
    const TRect button = s.grid.StatusZone()->SectionRects()[0];
    const QPoint corner = s.grid.mapToGlobal(SliceGridScene::at(s.grid.StatusZone(), TPoint(button.Left, button.Top)));
    EXPECT_EQ(popup->geometry().bottomLeft() + QPoint(0, 1), corner);
    // A second press while it is open opens nothing more.
    s.grid.StatusZone()->ShowTopNPopup();
    EXPECT_EQ(s.grid.StatusZone()->PopupWindow(), popup);
    popup->CloseUp(true);
    flushDeletes();
    EXPECT_EQ(s.grid.StatusZone()->PopupWindow(), nullptr);
}

TEST(TtvxTopNPopup, EscapeKeepsTheRulesAndAnOutsidePressSwitchesThem)
{
    struct Case {
        const char *name;
        bool escape;
        bool productsAfter, yearsAfter;
    } cases[] = {{"Escape", true, true, false}, {"press outside", false, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TopNScene s;
        TtvxTopNPopup *popup = s.open();
        ASSERT_NE(popup, nullptr);
        TopNScene::clickCheck(popup, 0);
        TopNScene::clickCheck(popup, 1);
        EXPECT_TRUE(s.products->Active()) << "nothing changes while the list is open";
        if (c.escape)
            QTest::keyClick(popup, Qt::Key_Escape);
        else
            QTest::mousePress(popup, Qt::LeftButton, {}, QPoint(-30, -30));
        flushDeletes();
        EXPECT_EQ(s.grid.StatusZone()->PopupWindow(), nullptr);
        EXPECT_EQ(s.products->Active(), c.productsAfter);
        EXPECT_EQ(s.years->Active(), c.yearsAfter);
        EXPECT_EQ(s.grid.StatusZone()->TopNText(),
                  QStringLiteral("Active Top N filters: 1"));
    }
}

// The grid may go first: the open list then calls back into nothing.
TEST(TtvxTopNPopup, AListOutlivingItsGridClosesSafely)
{
    QPointer<TtvxPopupWindow> popup;
    {
        TopNScene s;
        popup = s.open();
        ASSERT_FALSE(popup.isNull());
        popup->setParent(nullptr);  // keep it past the grid, as a top-level window would
    }
    ASSERT_FALSE(popup.isNull());
    popup->CloseUp(false);
    flushDeletes();
    EXPECT_TRUE(popup.isNull());
}

// The list is at least 160 pixels wide and wide enough for its longest rule (up to half
// the screen): every rule's text ends inside its row, and a longer field caption widens
// the list.
TEST(TtvxTopNPopup, TheListIsWideEnoughForItsLongestRule)
{
    int widths[2] = {0, 0};
    const char *captions[2] = {"Producto", "Productos de temporada"};
    for (int k = 0; k < 2; ++k) {
        TopNScene s;
        s.slice.YAxisContainer()->Fields()->GetItem(1)->SetCaption(QString::fromUtf8(captions[k]));
        TtvxTopNPopup *popup = s.open();
        ASSERT_NE(popup, nullptr);
        widths[k] = popup->width();
        EXPECT_GE(popup->width(), 160);
        for (int row = 0; row < popup->DataProvider()->GetVisibleNodeCount(); ++row)
            EXPECT_LE(popup->NodeRowWidth(popup->DataProvider()->GetVisibleByIndex(row)), popup->RowRect(row).Width());
        popup->CloseUp(true);
        flushDeletes();
    }
    EXPECT_GT(widths[1], widths[0]);
}
