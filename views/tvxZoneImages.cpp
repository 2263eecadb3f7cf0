#include "views/tvxZoneImages.h"

TtvxZoneImages::TtvxZoneImages(std::function<void()> AChanged) : FChanged(std::move(AChanged))
{
    FChangeLink.OnChange = [this](TImageList *) { FChanged(); };
}

void TtvxZoneImages::Set(TImageList *AValue, TComponent *AGrid)
{
    TImageList *old = Get();
    if (AValue == old)
        return;
    // The grid keeps one link per zone that shows a list: it hears of a list while any zone shows it.
    if (old)
        old->RemoveFreeNotification(AGrid);
    if (AValue) {
        AValue->RegisterChanges(&FChangeLink); // leaves the list shown before
        AValue->FreeNotification(AGrid);
    } else {
        old->UnRegisterChanges(&FChangeLink);
    }
    FChanged();
}
