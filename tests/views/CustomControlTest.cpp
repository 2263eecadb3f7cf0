/*
 * Tests the base control's listener bookkeeping, its change broadcast and its drag item. Listeners
 * join and leave through the control's listener manager. Repeats and null are ignored, and the
 * control's added and removed hooks run once for each real change. SendChange takes the alert as a
 * unique_ptr, hands it to each listener in the order they joined, then to OnChanged, and the alert
 * is freed once SendChange returns. The drag-item tests check that InitDrag keeps its first image
 * until EndDrag, and that controls registered for end-of-drag notices drop out of the list when
 * freed.
 */
#include "views/tvxCustomControl.h"

#include <gtest/gtest.h>

namespace {

// A listener that logs the alerts it receives.
class LogListener : public TComponent, public ItvxListener {
public:
    // Only a reference to the log is kept, so the log must outlive the listener; in each test both
    // are locals and the log is declared first.
    explicit LogListener(QStringList &log, QString name) : m_log(log), m_name(std::move(name)) {}
    bool ExecuteAction(TtvxAction *a) override
    {
        // The alert type is logged as a number; a TrackedAlert is built with at_Slice, which the
        // expected log shows as 2.
        m_log << m_name + QStringLiteral(" alert %1").arg(int(a->ChangeAlert()->AlertType()));
        return true;
    }

private:
    QStringList &m_log;
    QString m_name;
};

class CountingControl : public TtvxCustomControl {
public:
    int added = 0, removed = 0;
    // These overrides count the hook calls, so a test can prove that a repeated add or remove does
    // not reach them.
    void ListnerAdded(TComponent *) override { ++added; }
    void ListnerRemoved(TComponent *) override { ++removed; }
};

// An alert that tells when it is freed.
class TrackedAlert : public TtvxChangeAlert {
public:
    explicit TrackedAlert(bool &freed) : TtvxChangeAlert(at_Slice), m_freed(freed) {}
    // Setting the flag here lets a test see whether the control has freed the alert by a given
    // moment.
    ~TrackedAlert() override { m_freed = true; }

private:
    bool &m_freed;
};

} // namespace

TEST(TtvxCustomControl, ListenerJoinsOnceAndLeaves)
{
    QStringList log;
    CountingControl c;
    LogListener toolbar(log, QStringLiteral("toolbar"));
    c.ListnersManager()->AddListner(&toolbar);
    // A second add of the same listener and an add of null both leave the count at one and do not
    // call ListnerAdded again.
    c.ListnersManager()->AddListner(&toolbar);
    c.ListnersManager()->AddListner(nullptr);
    EXPECT_EQ(c.ListnersManager()->Count(), 1);
    EXPECT_EQ(c.added, 1);
    c.ListnersManager()->RemoveListner(&toolbar);
    // Removing a listener that is no longer listed is a no-op for ListnerRemoved.
    c.ListnersManager()->RemoveListner(&toolbar);
    EXPECT_EQ(c.ListnersManager()->Count(), 0);
    EXPECT_EQ(c.removed, 1);
    EXPECT_EQ(c.Version(), QStringLiteral("2.1.1"));
    // Version reads back the same fixed value before and after SetVersion.
    c.SetVersion(QStringLiteral("9.9"));
    EXPECT_EQ(c.Version(), QStringLiteral("2.1.1"));
}

TEST(TtvxCustomControl, SendChangeServesListenersThenOnChangedThenFrees)
{
    QStringList log;
    TtvxCustomControl c;
    LogListener a(log, QStringLiteral("a")), b(log, QStringLiteral("b"));
    c.ListnersManager()->AddListner(&a);
    c.ListnersManager()->AddListner(&b);
    bool freed = false;
    // OnChanged runs before the alert is freed, so the log records "alive"; the flag is set only
    // after SendChange has finished.
    c.OnChanged = [&](TObject *sender, TtvxChangeAlert *alert) {
        log << QStringLiteral("changed %1").arg(freed ? QStringLiteral("freed") : QStringLiteral("alive"));
        EXPECT_EQ(sender, &c);
    };
    // SendChange takes ownership through the unique_ptr; the test keeps no pointer to the alert.
    c.SendChange(std::make_unique<TrackedAlert>(freed));
    EXPECT_EQ(log, (QStringList{"a alert 2", "b alert 2", "changed alive"}));
    EXPECT_TRUE(freed);
    // a and b are declared after c, so they are destroyed first; removing them here keeps c from
    // holding pointers to destroyed listeners.
    c.ListnersManager()->RemoveListner(&a);
    c.ListnersManager()->RemoveListner(&b);
}

TEST(TtvxCustomControl, StartChangeFiresOnceAndHonoursTheSemaphore)
{
    TtvxCustomControl c;
    int starts = 0;
    c.OnStartChange = [&](TObject *) { ++starts; };
    // Nested calls each raise ChangeCount, but OnStartChange fires only on the first call, so two
    // calls give one start and a count of two.
    c.StartChange();
    c.StartChange();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(c.ChangeCount(), 2);
}

TEST(TtvxCustomDragItem, InitDragKeepsTheFirstImage)
{
    TtvxCustomControl source;
    TtvxCustomDragItem item(&source);
    TBitmap first(12, 8), second(20, 20);
    item.InitDrag(&first, nullptr);
    EXPECT_TRUE(item.InDrag());
    EXPECT_EQ(item.GetDragImages()->Count(), 1);
    // A second InitDrag during the same drag keeps the first 12 by 8 image; the width stays 12 and
    // not 20.
    item.InitDrag(&second, nullptr);
    EXPECT_EQ(item.GetDragImages()->Width(), 12);
    item.EndDrag(nullptr, 0, 0);
    EXPECT_FALSE(item.InDrag());
    // Once the drag has ended, a new drag with no bitmap leaves the image list empty.
    item.InitDrag(nullptr, nullptr);
    EXPECT_EQ(item.GetDragImages()->Count(), 0);
}

TEST(TtvxCustomDragItem, FreedControlsLeaveTheNotifierList)
{
    class EndLog : public TtvxCustomControl {
    public:
        int ends = 0;
        void DoEndDrag(TObject *, int, int) override { ++ends; }
    };
    EndLog source;
    TtvxCustomDragItem item(&source);
    auto over = std::make_unique<EndLog>();
    auto gone = std::make_unique<EndLog>();
    item.EndDragNotification(over.get());
    // Registering the same control twice keeps one entry, so with gone added the list holds two.
    item.EndDragNotification(over.get());
    item.EndDragNotification(gone.get());
    EXPECT_EQ(item.EndDragNotifiers().size(), 2u);
    // Freeing a registered control removes it from the notifier list by itself.
    gone.reset();
    EXPECT_EQ(item.EndDragNotifiers().size(), 1u);
    item.InitDrag(nullptr, nullptr);
    item.EndDrag(nullptr, 0, 0);
    EXPECT_EQ(over->ends, 1);
    // The drag's source control also receives DoEndDrag along with the listed one.
    EXPECT_EQ(source.ends, 1);
    item.InitDrag(nullptr, nullptr);
    item.EndDrag(nullptr, 0, 0);  // listed controls hear of every later drag
    EXPECT_EQ(over->ends, 2);
}
