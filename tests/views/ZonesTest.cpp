/*
 * Tests the zone layer on its own: where a point falls within a zone's frame, header, scrollers
 * and client area, how collapsing swaps a zone's bounds for its header strip, and how a container
 * routes frame drags, context-menu events, background painting and hints to its zones. Most tests
 * place one PlainZone inside a Container and drive it directly or through Qt test events. The
 * options must be set before the bounds, because hit testing and collapsing read both. Coordinates
 * given to a zone's own overrides are relative to that zone, while container calls use container
 * coordinates.
 */
#include "views/tvxZones.h"

#include "ViewsTestSupport.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A base zone (frame 3, header 15) whose scrollers and sizing the test sets.
class PlainZone : public TZone {
public:
    using TZone::TZone;
    // HitTest places scroller parts, and reserves their margin, only when GetEnabledScrollers
    // reports them, so each case sets this to choose the layout.
    TZoneScrollers enabled = 0;
    bool sizable = false;
    // Each finished drag adds one copy of its sizing info, so a second entry would mean EndSizing
    // was called twice.
    std::vector<TSizingInfo> ended;
    TZoneScrollers GetEnabledScrollers() const override { return enabled; }
    bool CanSize(TZonePart) const override { return sizable; }
    void EndSizing(TSizingInfo &Info) override { ended.push_back(Info); }
};

// Owns the container, which owns the single zone added to it; the zone pointer lives only as long
// as this struct.
struct Container {
    TZoneContainer c;
    PlainZone *zone;
    Container(TZoneOptions options, TRect bounds = TRect(0, 0, 100, 60))
    {
        zone = static_cast<PlainZone *>(c.Zones().AddZone(&MakeZone<PlainZone>));
        zone->SetOptions(options);
        zone->SetBoundingRect(bounds);
    }
};

} // namespace

TEST(TZoneHitTest, PointsOnAHundredBySixtyZone)
{
    struct Case {
        TZoneOptions options;
        TZoneScrollers scrollers;
        TPoint p;
        TZonePart expected;
    } cases[] = {
        // Without header: client (3, 3) - (97, 57).
        {0, 0, {3, 30}, zpBody},  // the client area is tested first
        {0, 0, {2, 30}, zpLeftFrame},
        {0, 0, {96, 30}, zpBody},
        {0, 0, {97, 30}, zpRightFrame},
        {0, 0, {50, 2}, zpTopFrame},
        {0, 0, {50, 57}, zpBottomFrame},
        {0, 0, {100, 30}, zpNone},
        {0, 0, {-1, 5}, zpNone},
        // With header: client starts at y = 18.
        {zoShowHeader, 0, {50, 10}, zpHeader},
        {zoShowHeader, 0, {8, 10}, zpHeader},
        {zoShowHeader, 0, {50, 18}, zpBody},
        {zoShowHeader | zoCollapsable, 0, {8, 10}, zpExpandSign},
        {zoShowHeader | zoCollapsable, 0, {50, 10}, zpHeader},
        // Scrollers at the right, between the header and the bottom frame.
        {zoShowHeader | zoScrollable, zsLeft | zsRight, {80, 30}, zpLeftScroller},
        {zoShowHeader | zoScrollable, zsLeft | zsRight, {90, 30}, zpRightScroller},
        {zoShowHeader | zoScrollable, zsLeft | zsRight, {76, 30}, zpBody},
        {zoShowHeader | zoScrollable, 0, {80, 30}, zpBody},  // no enabled scroller, no margin
        {zoShowHeader | zoScrollable, 0, {98, 30}, zpRightFrame},
    };
    // A fresh container for each case keeps one case's options and scrollers from carrying into
    // the next.
    for (const Case &k : cases) {
        Container c(k.options);
        c.zone->enabled = k.scrollers;
        EXPECT_EQ(c.zone->HitTest(k.p), k.expected)
            << "options " << int(k.options) << " at " << k.p.X << "," << k.p.Y;
    }
}

TEST(TZoneCollapse, ShrinksToHeaderAndRestores)
{
    Container c(zoShowHeader | zoCollapsable, TRect(10, 20, 110, 220));
    c.zone->SetExpanded(false);
    // Only the height shrinks to the header plus the top frame; left, top and right stay where
    // they were.
    EXPECT_EQ(c.zone->BoundingRect(), TRect(10, 20, 110, 38));  // 15 + 3 pixels
    c.zone->SetExpanded(true);
    EXPECT_EQ(c.zone->BoundingRect(), TRect(10, 20, 110, 220));
    // Restoring also empties the saved bounds, so a second collapse saves the bounds the zone has
    // at that moment.
    EXPECT_EQ(c.zone->SavedBounds(), TRect());

    // Without zoCollapsable, SetExpanded(false) is ignored: the zone stays expanded and keeps its
    // full bounds.
    Container fixed(zoShowHeader, TRect(10, 20, 110, 220));
    fixed.zone->SetExpanded(false);
    EXPECT_TRUE(fixed.zone->Expanded());
    EXPECT_EQ(fixed.zone->BoundingRect(), TRect(10, 20, 110, 220));
}

TEST(TZoneCollapse, ClickOnTheExpandSign)
{
    Container c(zoShowHeader | zoCollapsable, TRect(0, 0, 100, 200));
    c.c.show();
    // Point (8, 10) lies on the expand sign in the hit-test table, so the click toggles the zone
    // instead of starting a drag.
    QTest::mouseClick(&c.c, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_FALSE(c.zone->Expanded());
    EXPECT_EQ(c.zone->Height(), 18);
    QTest::mouseClick(&c.c, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_EQ(c.zone->Height(), 200);
}

TEST(TZoneSizing, CtrlAtReleaseAsksForSiblings)
{
    for (bool ctrl : {false, true}) {
        Container c(0, TRect(0, 0, 100, 60));
        c.zone->sizable = true;
        c.c.show();
        // x = 98 falls in the right frame of a zone 100 pixels wide (client ends at 97), which is
        // where a sizable zone starts sizing.
        QTest::mousePress(&c.c, Qt::LeftButton, {}, QPoint(98, 30));
        ASSERT_EQ(c.c.Sizing().ActiveZone, c.zone);
        QTest::mouseMove(&c.c, QPoint(120, 30));
        // The press carried no modifier, so only Ctrl at release sets ResizeSibling. The release
        // point (130), not the last move (120), becomes CurPoint.
        QTest::mouseRelease(&c.c, Qt::LeftButton, ctrl ? Qt::ControlModifier : Qt::NoModifier, QPoint(130, 30));
        ASSERT_EQ(c.zone->ended.size(), 1u);
        EXPECT_EQ(c.zone->ended[0].ResizeSibling, ctrl);
        EXPECT_EQ(c.zone->ended[0].StartPoint, TPoint(98, 30));
        EXPECT_EQ(c.zone->ended[0].CurPoint, TPoint(130, 30));
        EXPECT_EQ(c.c.Sizing().ActiveZone, nullptr);
        EXPECT_EQ(c.c.CaptureZone(), nullptr);
    }
}

TEST(TZoneContainer, KeyboardPopupGoesToTheKeyboardZoneOnly)
{
    TestGrid g;
    g.show();
    // The mouse was last over the caption zone; the keyboard zone is another one.
    auto *keyZone = static_cast<LogZone *>(g.Zones().AddZone(&MakeZone<LogZone>));
    keyZone->SetBoundingRect(TRect(0, 130, 100, 150));
    g.SetKeyBoardZone(keyZone);
    QTest::mouseMove(&g, QPoint(10, 5));
    ASSERT_EQ(g.LastMouseZone(), g.caption);
    // A keyboard-origin event goes to the keyboard zone even though the mouse last stood over the
    // caption zone.
    QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
    QCoreApplication::sendEvent(&g, &fromKeyboard);
    // A keyboard popup has no pointer position, so the zone receives (-1, -1).
    EXPECT_EQ(keyZone->log, QStringList{QStringLiteral("popup -1,-1")});
    EXPECT_TRUE(g.caption->log.isEmpty());
    QContextMenuEvent fromMouse(QContextMenuEvent::Mouse, QPoint(30, 140), QPoint(30, 140));
    QCoreApplication::sendEvent(&g, &fromMouse);
    // A mouse popup at container point (30, 140) reaches the zone whose top is 130 as zone point
    // (30, 10).
    EXPECT_EQ(keyZone->log.last(), QStringLiteral("popup 30,10"));
}

TEST(TZoneContainer, BackgroundOnlyWhereNoZoneLies)
{
    TZoneContainer c;
    c.resize(100, 100);
    TZone *hidden = c.Zones().AddZone();
    hidden->SetBoundingRect(TRect(10, 10, 50, 50));
    hidden->SetVisible(false);
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    c.render(&img);
    // A hidden zone still keeps the background off its rectangle, so the starting fill stays
    // visible there.
    EXPECT_EQ(QColor(img.pixel(20, 20)), QColor(255, 0, 255));   // under the hidden zone: untouched
    EXPECT_EQ(QColor(img.pixel(80, 80)), QColor(255, 255, 255)); // background: the canvas brush
}

TEST(TZoneContainer, HintComesFromTheZoneUnderTheCursor)
{
    class HintZone : public TZone {
    public:
        using TZone::TZone;
        void GetHintInfo(TPoint P, QString &HintStr, TRect &HintRect) override
        {
            // P arrives in zone coordinates: the container point (25, 40) minus the zone origin
            // (20, 30) gives (5, 10).
            HintStr = QStringLiteral("celda %1,%2").arg(P.X).arg(P.Y);
            HintRect = TRect(0, 0, 10, 10);
        }
    };
    class HintContainer : public TZoneContainer {
    public:
        using TZoneContainer::GetHint;
    } c;
    TZone *z = c.Zones().AddZone(&MakeZone<HintZone>);
    z->SetBoundingRect(TRect(20, 30, 120, 90));
    QString hint;
    TRect rect;
    int maxWidth = 0;
    EXPECT_TRUE(c.GetHint(TPoint(25, 40), hint, rect, maxWidth));
    EXPECT_EQ(hint, QStringLiteral("celda 5,10"));
    EXPECT_EQ(rect, TRect(20, 30, 30, 40));  // moved to container coordinates
    EXPECT_EQ(maxWidth, z->ClientWidth());
    // (5, 5) lies outside every zone, so no hint is given.
    EXPECT_FALSE(c.GetHint(TPoint(5, 5), hint, rect, maxWidth));
}

TEST(TZoneContainer, HeaderCoversTheCornerAboveTheScrollers)
{
    class StripZone : public TtvxGridZone {
    public:
        using TtvxGridZone::TtvxGridZone;
        TZoneScrollers GetEnabledScrollers() const override { return zsLeft | zsRight; }
    };
    // Each paint style draws the header on its own path, and each must reach across the strip
    // above the scrollers.
    for (TtvxPaintStyle look : {psDefault, psStandard, psFlat, psXP}) {
        TtvxCustomGrid g;
        g.resize(200, 80);
        g.SetPaintStyle(look);
        TZone *z = g.Zones().AddZone(&MakeZone<StripZone>);
        z->SetOptions(zoShowHeader | zoScrollable);
        z->SetBoundingRect(TRect(0, 0, 200, 60));
        QImage img(200, 80, QImage::Format_RGB32);
        img.fill(QColor(255, 0, 255));
        g.render(&img);
        const TRect scroller = z->GetScrollerRect(zsRight);
        const int y = (z->GetFrameWidth().Y + z->GetFrameRect().Top) / 2;  // the middle of the header band
        // The magenta fill left unchanged just inside the right scroller's left edge would show
        // that the header stopped short of the scroller column.
        EXPECT_NE(QColor(img.pixel(scroller.Left + 3, y)), QColor(255, 0, 255)) << "look " << look;
    }
}
