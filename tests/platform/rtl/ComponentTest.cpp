/*
 * Tests TComponent ownership and free notification. An owner holds its components, frees them last
 * first when it goes, and keeps their names unique ignoring case. A component that asked through
 * FreeNotification hears opRemove before the one it watches is gone. Watcher logs what it is told
 * and clears one link. LinkHolder keeps two links through SwapWatchedLink and counts the removals
 * it hears. Some tests pass only if nothing touches freed memory, which AddressSanitizer checks.
 */
#include "platform/rtl/Component.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/WatchedLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

// Logs what it is told and keeps a link that free notification must clear.
class Watcher : public TComponent {
public:
    // log and tag are optional; with no log the watcher records nothing and serves as a plain
    // owner or watcher.
    explicit Watcher(TComponent *owner, std::vector<std::string> *log = nullptr, std::string tag = {})
        : TComponent(owner), log(log), tag(std::move(tag))
    {
    }
    ~Watcher() override
    {
        // Logged in the derived destructor body, before the base destructor frees owned
        // components, so a component's own entry comes before those of the components it owns.
        if (log)
            log->push_back(tag + " destroyed");
    }
    // Keeps a raw link and asks c to send this watcher opRemove when c goes; c must not be null.
    void Watch(TComponent *c)
    {
        watched = c;
        c->FreeNotification(this);
    }
    TComponent *watched = nullptr;
    bool sawDestroying = false;

protected:
    // Only opRemove for the watched component clears the link. sawDestroying records whether that
    // component already reported IsDestroying when the news came, that is, whether the news came
    // from inside its destruction.
    void Notification(TComponent *component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation == opRemove && component == watched) {
            sawDestroying = component->IsDestroying();
            watched = nullptr;
            if (log)
                log->push_back(tag + " told");
        }
    }

private:
    std::vector<std::string> *log;
    std::string tag;
};

// Holds two links, each kept by a free notification, and counts the news it hears.
class LinkHolder : public TComponent {
public:
    using TComponent::TComponent;
    // SwapWatchedLink repoints one slot of this holder. The cases below require that x hears y go
    // exactly when some slot of x still points at y, even after another slot to y was moved away.
    void Point(int ASlot, LinkHolder *ATarget) { SwapWatchedLink(this, links[size_t(ASlot)], ATarget); }
    std::array<LinkHolder *, 2> links{};
    int told = 0;

protected:
    void Notification(TComponent *component, TOperation operation) override
    {
        // Every slot holding the component is cleared, and each cleared slot adds one to told, so
        // a target held in both slots counts twice.
        if (operation == opRemove)
            for (LinkHolder *&link : links)
                if (link == component) {
                    link = nullptr;
                    ++told;
                }
        TComponent::Notification(component, operation);
    }
};

} // namespace

TEST(Component, ALinkLeftAfterAnotherIsDroppedHearsItsTargetGo)
{
    // Each case points x, y and z at each other, then y goes: x must hear it exactly
    // when a link of x still points at y.
    struct Case {
        const char *Name;
        std::function<void(LinkHolder &, LinkHolder &, LinkHolder &)> Point;
        int Told;
    };
    // Told is how many slots of x still hold y when y goes. In the first case slot 1 still points
    // at y, giving 1. In the fourth no slot of x ever pointed at y after the move, and in the last
    // both slots moved, each giving 0.
    const Case cases[] = {
        {"two links to one target, one moved",
         [](LinkHolder &x, LinkHolder &y, LinkHolder &z) {
             x.Point(0, &y);
             x.Point(1, &y);
             x.Point(0, &z);
         },
         1},
        {"each other's, the going one moved",
         [](LinkHolder &x, LinkHolder &y, LinkHolder &z) {
             x.Point(0, &y);
             y.Point(0, &x);
             y.Point(0, &z);
         },
         1},
        {"each other's, linked the other way first",
         [](LinkHolder &x, LinkHolder &y, LinkHolder &z) {
             y.Point(0, &x);
             x.Point(0, &y);
             y.Point(0, &z);
         },
         1},
        {"each other's, the staying one moved",
         [](LinkHolder &x, LinkHolder &y, LinkHolder &z) {
             x.Point(0, &y);
             y.Point(0, &x);
             x.Point(0, &z);
         },
         0},
        {"two links to one target, both moved",
         [](LinkHolder &x, LinkHolder &y, LinkHolder &z) {
             x.Point(0, &y);
             x.Point(1, &y);
             x.Point(0, &z);
             x.Point(1, nullptr);
         },
         0},
    };
    for (const Case &c : cases)
        for (const bool oneOwner : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (oneOwner ? ", one owner" : ", two owners"));
            // first and second are on the stack and free whatever they still own when the
            // iteration ends, including x.
            TComponent first, second;
            TComponent &others = oneOwner ? first : second;
            auto *x = new LinkHolder(&first);
            auto *y = new LinkHolder(&others);
            auto *z = new LinkHolder(&others);
            c.Point(*x, *y, *z);
            // Only y is deleted while every owner lives, so the news x hears comes from y's own
            // destruction.
            delete y;
            EXPECT_EQ(x->told, c.Told);
            EXPECT_EQ(std::count(x->links.begin(), x->links.end(), y), 0);
            // z keeps the news of x and x of z, whatever went before (ASan checks).
            delete z;
            // After z goes both slots of x are empty, whichever slot pointed where.
            EXPECT_EQ(std::count(x->links.begin(), x->links.end(), nullptr), 2);
        }
}

TEST(Component, WatcherIsToldBeforeTheWatchedOneGoes)
{
    // Different owners (or none): the free-notification lists carry the news.
    auto watched = std::make_unique<TComponent>();
    Watcher watcher(nullptr);
    watcher.Watch(watched.get());
    // Resetting frees the watched component while the watcher still lives, and that is when the
    // news must arrive.
    watched.reset();
    EXPECT_EQ(watcher.watched, nullptr);
    EXPECT_TRUE(watcher.sawDestroying);
}

TEST(Component, WatcherGoingFirstLeavesNoDanglingLink)
{
    // watched is declared first and so destroyed last. By then the dead watcher must already have
    // been taken off watched's list of those to tell.
    TComponent watched;
    {
        Watcher watcher(nullptr);
        watcher.Watch(&watched);
    }
    // Destroying `watched` now must not touch the dead watcher (ASan checks).
}

TEST(Component, RemoveFreeNotificationStopsTheNews)
{
    auto watched = std::make_unique<TComponent>();
    Watcher watcher(nullptr);
    watcher.Watch(watched.get());
    watched->RemoveFreeNotification(&watcher);
    watched.reset();
    EXPECT_NE(watcher.watched, nullptr); // not told: the link is stale by choice
}

TEST(Component, ASiblingThatAskedIsTold)
{
    std::vector<std::string> log;
    TComponent form;
    // Both belong to form; deleting target directly leaves only the watcher in form.
    auto *target = new TComponent(&form);
    auto *watcher = new Watcher(&form, &log, "w");
    watcher->Watch(target);
    delete target;
    EXPECT_EQ(watcher->watched, nullptr);
    EXPECT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"w told"}));
}

TEST(Component, OwnerFreesOwnedComponentsLastFirst)
{
    std::vector<std::string> log;
    {
        // The owner is on the stack, a and b belong to it and b1 belongs to b, so nothing here
        // calls delete.
        Watcher owner(nullptr, &log, "owner");
        new Watcher(&owner, &log, "a");
        auto *b = new Watcher(&owner, &log, "b");
        new Watcher(b, &log, "b1");
        EXPECT_EQ(owner.ComponentCount(), 2);
        // b is the second component added to the owner, so its index is 1.
        EXPECT_EQ(b->ComponentIndex(), 1);
        EXPECT_EQ(b->Owner(), &owner);
    }
    // The owner logs first, then its components go last first, b before a. b1 goes inside b's
    // destruction, after b's own entry.
    EXPECT_EQ(log, (std::vector<std::string>{"owner destroyed", "b destroyed", "b1 destroyed", "a destroyed"}));
}

TEST(Component, WatchedAcrossOwnersWhileTheOwnerIsDestroyed)
{
    std::vector<std::string> log;
    Watcher outside(nullptr, &log, "outside");
    {
        // form is destroyed at the end of the block and frees child, while outside, owned by no
        // one, still holds a link to child.
        TComponent form;
        auto *child = new TComponent(&form);
        outside.Watch(child);
    }
    EXPECT_EQ(outside.watched, nullptr);
    EXPECT_TRUE(outside.sawDestroying);
    EXPECT_EQ(log, (std::vector<std::string>{"outside told"}));
}

TEST(Component, NamesAreUniqueWithinAnOwner)
{
    TComponent form;
    auto *a = new TComponent(&form);
    auto *b = new TComponent(&form);
    // FindComponent matches names ignoring case, so GRID finds Grid.
    a->SetName("Grid");
    EXPECT_EQ(form.FindComponent("GRID"), a);
    EXPECT_EQ(form.FindComponent("none"), nullptr);
    try {
        // grid differs from Grid only in case, so the rename throws. The check below shows that b
        // keeps the name it had before.
        b->SetName("grid");
        ADD_FAILURE();
    } catch (const EComponentError &e) {
        EXPECT_EQ(e.Message, "A component named grid already exists");
    }
    EXPECT_EQ(b->Name(), "");
    // With two components, index 2 is out of range and throws EListError.
    EXPECT_THROW(form.Components(2), EListError);
}

TEST(Component, InsertAndRemoveMoveOwnership)
{
    TComponent first, second;
    auto *c = new TComponent(&first);
    // InsertComponent takes c from its current owner, so first no longer counts it.
    second.InsertComponent(c);
    EXPECT_EQ(first.ComponentCount(), 0);
    EXPECT_EQ(second.Components(0), c);
    // After RemoveComponent c has no owner, so it must be deleted by hand.
    second.RemoveComponent(c);
    EXPECT_EQ(c->Owner(), nullptr);
    delete c;
}

TEST(Component, OnlyThoseThatAskedAreTold)
{
    // A sibling that links without asking hears nothing: the owner passes no news on.
    std::vector<std::string> log;
    TComponent form;
    auto *target = new TComponent(&form);
    auto *asked = new Watcher(&form, &log, "asked");
    auto *silent = new Watcher(&form, &log, "silent");
    asked->Watch(target);
    // This link is set without FreeNotification, so silent is not told, and the log has no entry
    // for it.
    silent->watched = target;
    delete target;
    EXPECT_EQ(asked->watched, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"asked told"}));
    // The stale pointer is cleared so nothing reads it when form frees silent.
    silent->watched = nullptr;
}

TEST(Component, SiblingsWatchingEachOtherAreToldWhenTheOwnerGoes)
{
    // Freed last first: b goes before a and tells a, a is told while b is still whole.
    std::vector<std::string> log;
    {
        TComponent form;
        auto *a = new Watcher(&form, &log, "a");
        auto *b = new Watcher(&form, &log, "b");
        a->Watch(b);
        b->Watch(a);
    }
    // b was added last and goes first, so a hears of it before b logs its own end. When a goes, b
    // is already gone and nothing tells b.
    EXPECT_EQ(log, (std::vector<std::string>{"a told", "b destroyed", "a destroyed"}));
}

TEST(Component, ManyOwnedComponentsKeepTheirOrderNamesAndIndexes)
{
    // Removed from the front, the middle and the back, renamed, moved to another owner and
    // back: positions, indexes and names answer as a plain list searched in order would.
    TComponent form, other;
    // model mirrors form's list in order. Every third component stays unnamed, so name lookups
    // must pass over those.
    std::vector<TComponent *> model;
    for (int i = 0; i < 60; ++i) {
        auto *c = new TComponent(&form);
        if (i % 3 != 0)
            c->SetName(QStringLiteral("Memo%1").arg(i));
        model.push_back(c);
    }
    // The initializer list is built before any erase, so these are positions in the original 60:
    // the front pair, the back, and 30 together with its neighbours 29 and 31.
    for (TComponent *c : {model[0], model[30], model[59], model[1], model[29], model[31]}) {
        model.erase(std::find(model.begin(), model.end(), c));
        delete c;
    }
    model[10]->SetName(QStringLiteral("Renamed"));
    TComponent *moved = model[20];
    // The moved component leaves form for other. Inserting it back appends it at the end, so the
    // model pushes it back rather than restoring its old place.
    other.InsertComponent(moved);
    model.erase(model.begin() + 20);
    EXPECT_EQ(other.FindComponent(moved->Name()), moved);
    form.InsertComponent(moved);
    model.push_back(moved);
    ASSERT_EQ(form.ComponentCount(), int(model.size()));
    EXPECT_EQ(other.ComponentCount(), 0);
    for (size_t i = 0; i < model.size(); ++i) {
        EXPECT_EQ(form.Components(int(i)), model[i]);
        EXPECT_EQ(model[i]->ComponentIndex(), int(i));
    }
    for (int i = 0; i < 60; ++i) {
        const QString name = QStringLiteral("MEMO%1").arg(i);
        // expected stays null for names of deleted or unnamed components, for example MEMO1
        // (deleted) and MEMO3 (never named).
        TComponent *expected = nullptr;
        for (TComponent *c : model)
            if (c->Name().compare(name, Qt::CaseInsensitive) == 0)
                expected = c;
        EXPECT_EQ(form.FindComponent(name), expected) << name.toStdString();
    }
    EXPECT_EQ(form.FindComponent(QStringLiteral("renamed")), model[10]);
    EXPECT_EQ(other.FindComponent(QStringLiteral("renamed")), nullptr);
    // RENAMED collides, ignoring case, with the name just given to model[10].
    EXPECT_THROW(model[11]->SetName(QStringLiteral("RENAMED")), EComponentError);
    auto *stranger = new TComponent(&other);
    stranger->SetName(QStringLiteral("memo2"));
    // stranger's name memo2 collides with Memo2, which is still in form, so the insert throws and
    // stranger stays with other.
    EXPECT_THROW(form.InsertComponent(stranger), EComponentError);
    EXPECT_EQ(stranger->Owner(), &other);
}
