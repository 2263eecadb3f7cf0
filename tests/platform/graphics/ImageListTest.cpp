#include "platform/graphics/ImageList.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>

namespace {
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
