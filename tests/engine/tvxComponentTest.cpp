/*
 * Tests the change batching and listener delivery of TtvxComponent. Nested StartChange calls are
 * counted, and the BatchingComponent subclass folds each EndChange set into a pending set. It
 * sends one cube alert through the listeners manager only when the outermost level closes.
 * Listener records every delivery in a shared log and can run a hook or decline interest, which
 * lets the tests check delivery order, removal during delivery and what a throwing listener leaves
 * behind. Further tests cover registration, freed listeners and senders, script list change ticks,
 * defaults and the tables mapping change sets to change types.
 */
#include "engine/tvxComponent.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A component that batches cube changes the way the engine's senders do.
class BatchingComponent : public TtvxComponent {
public:
    using TtvxComponent::TtvxComponent;
    // EndChangeMerge adds the changes to pending and returns true only when the outer level
    // closes, as the nested test shows. The alert is built from the whole merged set, not just the
    // last call's changes.
    void EndChange(TtvxChangesInCube changes)
    {
        if (EndChangeMerge(pending, changes)) {
            SendChange(std::make_unique<TtvxCubeChangeAlert>(CubeChangeTypeOf(pending), pending));
            // Pending is cleared only after SendChange returns, so if a listener throws, the
            // merged changes stay for the next alert and FinishChange is skipped.
            pending.Clear();
            FinishChange();
        }
    }
    // Writes the protected semaphore directly; the muted test shows that a nonzero value stops
    // StartChange from counting and EndChange from merging or sending.
    void Mute(int n) { FChangeSemaphore = n; }
    TtvxChangesInCube pending;
};

// Records what it receives; can be told to act during delivery.
class Listener : public TComponent, public ItvxListener {
public:
    // Keeps a pointer to the caller's log, which must outlive the listener; the component name is
    // what gets logged.
    explicit Listener(std::vector<QString> *log, QString name) : log(log) { SetName(name); }
    // Logs before running the hook, so a hook that throws still leaves this listener's name in the
    // log. The return value reports interest; the self-removal test shows that returning false
    // does not stop delivery to later listeners.
    bool ExecuteAction(TtvxAction *action) override
    {
        log->push_back(Name());
        if (onReceive)
            onReceive(action);
        return interested;
    }
    std::vector<QString> *log;
    std::function<void(TtvxAction *)> onReceive;
    bool interested = true;
};

} // namespace

// Three starts and three ends: only the third EndChange closes the outer level, so start and stop
// fire once and one action owned by c reaches the listener. The alert carries the union of all
// three sets, with chc_Caption counted once though it was given twice.
TEST(TtvxComponent, NestedChangesSendOneAlertWithTheUnion)
{
    BatchingComponent c;
    std::vector<QString> log;
    Listener l(&log, "l");
    c.ListnersManager()->AddListner(&l);
    int starts = 0, stops = 0, alerts = 0;
    TtvxChangesInCube received;
    c.OnStartChange = [&](TObject *) { ++starts; };
    c.OnStopChange = [&](TObject *) { ++stops; };
    c.OnChanged = [&](TObject *sender, TtvxChangeAlert *alert) {
        EXPECT_EQ(sender, &c);
        ++alerts;
        received = static_cast<TtvxCubeChangeAlert *>(alert)->ChangesInCube();
    };
    l.onReceive = [&](TtvxAction *a) { EXPECT_EQ(a->Owner(), &c); };

    c.StartChange();
    c.StartChange();
    c.StartChange();
    c.EndChange({chc_Caption});
    c.EndChange({chc_GroupsChanged});
    EXPECT_EQ(alerts, 0);
    c.EndChange({chc_Caption, chc_AddedFields});
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(received, (TtvxChangesInCube{chc_Caption, chc_GroupsChanged, chc_AddedFields}));
    EXPECT_EQ(c.ChangeCount(), 0);
}

// With the semaphore at 1 the change counter never rises, so nothing is merged into pending and
// neither event fires.
TEST(TtvxComponent, AMutedComponentNeitherCountsNorSends)
{
    BatchingComponent c;
    int alerts = 0, starts = 0;
    c.OnChanged = [&](TObject *, TtvxChangeAlert *) { ++alerts; };
    c.OnStartChange = [&](TObject *) { ++starts; };
    c.Mute(1);
    c.StartChange();
    c.EndChange({chc_Caption});
    EXPECT_EQ(c.ChangeCount(), 0);
    EXPECT_TRUE(c.pending.IsEmpty());
    EXPECT_EQ(alerts, 0);
    EXPECT_EQ(starts, 0);
}

// bad is registered first and throws, so good is never reached and OnChanged does not run.
// ChangeCount is back to 0 while pending still holds chc_Caption, so the next complete change
// sends Caption together with AppendedData.
TEST(TtvxComponent, ARaisingListenerLeavesThePendingChangesForTheNextAlert)
{
    BatchingComponent c;
    std::vector<QString> log;
    Listener bad(&log, "bad"), good(&log, "good");
    c.ListnersManager()->AddListner(&bad);
    c.ListnersManager()->AddListner(&good);
    bool changed = false;
    c.OnChanged = [&](TObject *, TtvxChangeAlert *) { changed = true; };
    bad.onReceive = [](TtvxAction *) { throw Exception("listener failed"); };
    c.StartChange();
    EXPECT_THROW(c.EndChange({chc_Caption}), Exception);
    EXPECT_EQ(log, std::vector<QString>{"bad"}); // the rest is not called
    EXPECT_FALSE(changed);
    EXPECT_EQ(c.ChangeCount(), 0);

    bad.onReceive = nullptr;
    TtvxChangesInCube got;
    c.OnChanged = [&](TObject *, TtvxChangeAlert *a) { got = static_cast<TtvxCubeChangeAlert *>(a)->ChangesInCube(); };
    c.StartChange();
    c.EndChange({chc_AppendedData});
    EXPECT_EQ(got, (TtvxChangesInCube{chc_Caption, chc_AppendedData}));
}

// Delivery runs in registration order. b removes itself and is still logged once, while d removes
// e before e's turn, so e is skipped. Two listeners remain, and the second send reaches only a and
// d.
TEST(TtvxListnersManager, SelfRemovalDuringDeliveryReachesEveryoneElseOnce)
{
    BatchingComponent c;
    std::vector<QString> log;
    Listener a(&log, "a"), b(&log, "b"), d(&log, "d"), e(&log, "e");
    for (Listener *l : {&a, &b, &d, &e})
        c.ListnersManager()->AddListner(l);
    b.onReceive = [&](TtvxAction *) { c.ListnersManager()->RemoveListner(&b); };   // itself
    d.onReceive = [&](TtvxAction *) { c.ListnersManager()->RemoveListner(&e); };   // a later one
    a.interested = false; // not interested: delivery goes on
    c.SendChange(std::make_unique<TtvxChangeAlert>(at_Cube));
    EXPECT_EQ(log, (std::vector<QString>{"a", "b", "d"}));
    EXPECT_EQ(c.ListnersManager()->Count(), 2);

    log.clear();
    c.SendChange(std::make_unique<TtvxChangeAlert>(at_Cube));
    EXPECT_EQ(log, (std::vector<QString>{"a", "d"}));
}

// Adding a twice keeps one entry, and removing a component that was never added is ignored. Both
// entries count as TComponent and as ItvxListener, an index equal to Count raises EListError, and
// Listners_Proc visits entries from last to first.
TEST(TtvxListnersManager, RegistrationRules)
{
    BatchingComponent c;
    std::vector<QString> log;
    Listener a(&log, "a");
    BatchingComponent other;
    TtvxListnersManager *m = c.ListnersManager();
    m->AddListner(&a);
    m->AddListner(&a);
    EXPECT_EQ(m->Count(), 1);
    m->RemoveListner(&other); // not a listener: nothing
    m->AddListner(&other);
    EXPECT_EQ(m->GetListnerByClass<BatchingComponent>(0), &other);
    EXPECT_EQ(m->GetListnerByClass<BatchingComponent>(1), nullptr);
    EXPECT_EQ(m->GetListnerByClassCount<TComponent>(), 2);
    EXPECT_EQ(m->GetListnerByInterfaceCount<ItvxListener>(), 2);
    EXPECT_THROW(m->GetListner(2), EListError);
    std::vector<TComponent *> backwards;
    m->Listners_Proc([&](TComponent *l) { backwards.push_back(l); });
    EXPECT_EQ(backwards, (std::vector<TComponent *>{&other, &a}));
}

// A listener destroyed while still registered drops out of the list without a RemoveListner call,
// so Count is 0 and a later send logs nothing. The Watcher checks the reverse case: destroying the
// sender notifies registered components with opRemove while its listener list still exists.
TEST(TtvxListnersManager, FreedListenersAndFreedSenders)
{
    std::vector<QString> log;
    auto sender = std::make_unique<BatchingComponent>();
    {
        Listener gone(&log, "gone");
        sender->ListnersManager()->AddListner(&gone);
    }
    // A listener freed without leaving is dropped, never called again.
    EXPECT_EQ(sender->ListnersManager()->Count(), 0);
    sender->SendChange(std::make_unique<TtvxChangeAlert>(at_Cube));
    EXPECT_TRUE(log.empty());

    // A watching component hears of the sender's end while the list still exists.
    struct Watcher : TComponent {
        // Unregisters from the dying sender during the opRemove notification and clears the
        // pointer before passing the call on to the base.
        void Notification(TComponent *c, TOperation op) override
        {
            if (op == opRemove && c == watched) {
                watched->ListnersManager()->RemoveListner(this);
                told = true;
                watched = nullptr;
            }
            TComponent::Notification(c, op);
        }
        BatchingComponent *watched = nullptr;
        bool told = false;
    } watcher;
    watcher.watched = sender.get();
    sender->ListnersManager()->AddListner(&watcher);
    sender.reset();
    EXPECT_TRUE(watcher.told);
}

// Every change sets IsChanged, including SetText after the flag was cleared, and ChangedTick must
// rise with each Add even when no time has passed.
TEST(TtvxScriptStringList, EveryChangeCounts)
{
    TtvxScriptStringList s;
    EXPECT_FALSE(s.IsChanged());
    s.Add("a");
    const quint32 first = s.ChangedTick();
    s.Add("b"); // within the same millisecond, still a new tick
    EXPECT_GT(s.ChangedTick(), first);
    EXPECT_TRUE(s.IsChanged());
    s.SetIsChanged(false);
    s.SetText("x\r\ny");
    EXPECT_TRUE(s.IsChanged());
}

// The version string is fixed, so SetVersion leaves the getter's result unchanged. Both script
// language getters give PascalScript, there is no script object, and a null listener is refused.
TEST(TtvxComponent, Defaults)
{
    BatchingComponent c;
    EXPECT_EQ(c.Version(), "2.1.1");
    c.SetVersion("9");
    EXPECT_EQ(c.Version(), "2.1.1");
    EXPECT_EQ(c.GetScriptLanguage(), "PascalScript");
    EXPECT_EQ(c.GetCommonScriptLanguage(), "PascalScript");
    EXPECT_EQ(c.GetScript(), nullptr);
    EXPECT_FALSE(c.AllowAddListner(nullptr));
}

// --- the mapping of change sets ---

TEST(CubeChangeTypeOf, Table)
{
    // Each row pairs a change set with the type the mapping must give. The empty set and some
    // mixed sets give ccht_All, while others, such as AddedFields with ChangedSplits, keep a
    // narrower type.
    const struct { TtvxChangesInCube s; TtvxCubeChangeType t; } cases[] = {
        {{chc_Caption}, ccht_NeedRedraw},
        {{chc_Caption, chc_GroupsChanged}, ccht_All},
        {{chc_DeletedOneSplit, chc_DeletingOneSplit}, ccht_OneSplit},
        {{chc_BeforeOpen}, ccht_All},
        {{}, ccht_All},
        {{chc_AddedFields, chc_ChangedSplits}, ccht_FieldList},
        {{chc_GroupsChanged}, ccht_Field},
        {{chc_AppendedData, chc_BeforeClose}, ccht_ChangesInData},
        {{chc_AppendedData, chc_AfterOpen}, ccht_All},
    };
    // The set's bits are printed on failure to show which row broke.
    for (const auto &c : cases)
        EXPECT_EQ(CubeChangeTypeOf(c.s), c.t) << c.s.Bits();
}

TEST(FiltersChangeTypeOf, Table)
{
    // Captions alone needs only a redraw, and adding an active filter change widens it to enabled
    // items. ResetAllFilters or chf_Changed in the set, like the empty set, gives fcht_All.
    const struct { TtvxChangesInFilters s; TtvxFiltersChangeType t; } cases[] = {
        {{chf_Captions}, fcht_NeedRedraw},
        {{chf_ActivedFilterChanged, chf_Captions}, fcht_EnabledItems},
        {{chf_ResetAllFilters, chf_NonActivedFilterChanged}, fcht_All},
        {{chf_NonActivedFilterChanged, chf_UVFilterTypeChanged}, fcht_DisabledItems},
        {{chf_Changed, chf_Captions}, fcht_All},
        {{}, fcht_All},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FiltersChangeTypeOf(c.s), c.t) << c.s.Bits();
}

TEST(SliceChangeTypeOf, Table)
{
    // A default width alone is a size change, and ExpandXNode or an axis type with a column width
    // is a region change. Sets holding XAxis, ExpandXGroup or TopNChanged give scht_All.
    const struct { TtvxChangesInSlice s; TtvxSliceChangeType t; } cases[] = {
        {{chs_DefaultColWidth}, scht_Size},
        {{chs_DefaultColWidth, chs_XAxis}, scht_All},
        {{chs_ExpandXGroup}, scht_All},
        {{chs_ExpandXNode}, scht_Region},
        {{chs_YAxisType, chs_ColWidth}, scht_Region},
        {{chs_XAxis, chs_Load}, scht_All},
        {{chs_TopNChanged}, scht_All},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SliceChangeTypeOf(c.s), c.t) << c.s.Bits();
}

// Each value takes one bit: the four region values fill the low four bits (15) and rf_CapYAx alone
// is 4. chs_DefaultRowHeight is bit 40, and FromBits of all ones keeps only 41 members, so unused
// bits are dropped.
TEST(TtvxEnumSet, RegionsAsAByte)
{
    const TtvxRegionsOfField all{rf_Page, rf_CapXAx, rf_CapYAx, rf_CapFacts};
    EXPECT_EQ(all.Bits(), 15u);
    EXPECT_EQ((TtvxRegionsOfField{rf_CapYAx}).Bits(), 4u);
    TtvxChangesInSlice s{chs_DefaultRowHeight};
    EXPECT_EQ(s.Bits(), quint64(1) << 40);
    EXPECT_EQ(TtvxChangesInSlice::FromBits(~quint64(0)).Count(), 41);
}

// A fresh list starts at tick 0, and ticks must be unique and increasing even across separate
// lists, so b's later Add gets the larger tick.
TEST(TtvxScriptStringList, TicksNeverRepeatAcrossLists)
{
    TtvxScriptStringList a, b;
    EXPECT_EQ(a.ChangedTick(), 0u);
    a.Add("x");
    b.Add("y");
    EXPECT_NE(a.ChangedTick(), b.ChangedTick());
    EXPECT_GT(b.ChangedTick(), a.ChangedTick());
}
