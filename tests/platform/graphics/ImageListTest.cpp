#include "platform/graphics/ImageList.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>

namespace {
// Counts the changes a link hears.
struct Heard {
    TChangeLink Link;
    int Changes = 0;
    Heard()
    {
        Link.OnChange = [this](TImageList *) { ++Changes; };
    }
};

// Watches a list going: it is still whole when the watcher hears of it.
class Watcher : public TComponent {
public:
    TImageList *Watched = nullptr;
    int CountSeen = -1;

protected:
    void Notification(TComponent *AComponent, TOperation AOperation) override
    {
        if (AOperation == opRemove && AComponent == Watched) {
            CountSeen = Watched->Count();
            Watched = nullptr;
        }
        TComponent::Notification(AComponent, AOperation);
    }
};
} // namespace

// Every change of the images or their size reaches the links once: a strip cut into several
// images is one change.
TEST(TImageList, ChangeLinksHearEveryChangeOnce)
{
    TImageList list(8, 8);
    Heard a, b;
    list.RegisterChanges(&a.Link);
    list.RegisterChanges(&b.Link);
    EXPECT_EQ(a.Link.Sender(), &list);
    list.AddImage(QImage(8, 8, QImage::Format_ARGB32));
    TBitmap strip(24, 8);
    EXPECT_EQ(list.Add(&strip, nullptr), 1);
    EXPECT_EQ(list.AddMasked(&strip, clWhite), 4);
    EXPECT_EQ(list.Count(), 7);
    list.Clear();
    list.SetSize(16, 16);
    EXPECT_EQ(a.Changes, 5);
    list.UnRegisterChanges(&b.Link);
    EXPECT_EQ(b.Link.Sender(), nullptr);
    list.Clear();
    EXPECT_EQ(a.Changes, 6);
    EXPECT_EQ(b.Changes, 5);
}

// A link registered with another list leaves the first; whichever of a link and its list goes
// first, the other is left clean.
TEST(TImageList, ALinkAndItsListMayGoInEitherOrder)
{
    TImageList first, second;
    Heard heard;
    first.RegisterChanges(&heard.Link);
    second.RegisterChanges(&heard.Link);
    first.Clear();
    EXPECT_EQ(heard.Changes, 0);
    {
        Heard brief;
        second.RegisterChanges(&brief.Link);
    }
    second.Clear();
    EXPECT_EQ(heard.Changes, 1);

    auto list = std::make_unique<TImageList>();
    Heard kept;
    list->RegisterChanges(&kept.Link);
    list.reset();
    EXPECT_EQ(kept.Link.Sender(), nullptr);
}

// A component that watches a list hears of its going while the list is still an image list.
TEST(TImageList, WatchersHearOfItsGoingWhileItIsWhole)
{
    auto list = std::make_unique<TImageList>();
    list->AddImage(QImage(16, 16, QImage::Format_ARGB32));
    Watcher watcher;
    watcher.Watched = list.get();
    list->FreeNotification(&watcher);
    list.reset();
    EXPECT_EQ(watcher.Watched, nullptr);
    EXPECT_EQ(watcher.CountSeen, 1);
}
