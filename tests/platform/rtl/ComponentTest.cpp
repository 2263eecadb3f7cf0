#include "platform/rtl/Component.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Logs what it is told and keeps a link that free notification must clear.
class Watcher : public TComponent {
public:
    explicit Watcher(TComponent *owner, std::vector<std::string> *log = nullptr, std::string tag = {})
        : TComponent(owner), log(log), tag(std::move(tag))
    {
    }
    ~Watcher() override
    {
        if (log)
            log->push_back(tag + " destroyed");
    }
    void Watch(TComponent *c)
    {
        watched = c;
        c->FreeNotification(this);
    }
    TComponent *watched = nullptr;
    bool sawDestroying = false;

protected:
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

} // namespace

TEST(Component, WatcherIsToldBeforeTheWatchedOneGoes)
{
    // Different owners (or none): the free-notification lists carry the news.
    auto watched = std::make_unique<TComponent>();
    Watcher watcher(nullptr);
    watcher.Watch(watched.get());
    watched.reset();
    EXPECT_EQ(watcher.watched, nullptr);
    EXPECT_TRUE(watcher.sawDestroying);
}

TEST(Component, WatcherGoingFirstLeavesNoDanglingLink)
{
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

TEST(Component, SiblingsHearThroughTheirOwner)
{
    std::vector<std::string> log;
    TComponent form;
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
        Watcher owner(nullptr, &log, "owner");
        new Watcher(&owner, &log, "a");
        auto *b = new Watcher(&owner, &log, "b");
        new Watcher(b, &log, "b1");
        EXPECT_EQ(owner.ComponentCount(), 2);
        EXPECT_EQ(b->ComponentIndex(), 1);
        EXPECT_EQ(b->Owner(), &owner);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"owner destroyed", "b destroyed", "b1 destroyed", "a destroyed"}));
}

TEST(Component, WatchedAcrossOwnersWhileTheOwnerIsDestroyed)
{
    std::vector<std::string> log;
    Watcher outside(nullptr, &log, "outside");
    {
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
    a->SetName("Grid");
    EXPECT_EQ(form.FindComponent("GRID"), a);
    EXPECT_EQ(form.FindComponent("none"), nullptr);
    try {
        b->SetName("grid");
        ADD_FAILURE();
    } catch (const EComponentError &e) {
        EXPECT_EQ(e.Message, "A component named grid already exists");
    }
    EXPECT_EQ(b->Name(), "");
    EXPECT_THROW(form.Components(2), EListError);
}

TEST(Component, InsertAndRemoveMoveOwnership)
{
    TComponent first, second;
    auto *c = new TComponent(&first);
    second.InsertComponent(c);
    EXPECT_EQ(first.ComponentCount(), 0);
    EXPECT_EQ(second.Components(0), c);
    second.RemoveComponent(c);
    EXPECT_EQ(c->Owner(), nullptr);
    delete c;
}
