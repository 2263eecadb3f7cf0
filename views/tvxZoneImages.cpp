#include "views/tvxZoneImages.h"

TtvxZoneImages::TtvxZoneImages(std::function<void()> AChanged) : FChanged(std::move(AChanged))
{
    FChangeLink.OnChange = [this](TImageList *) { FChanged(); };
}

void TtvxZoneImages::Set(TImageList *AValue, TComponent *AGrid)
{
    if (AValue == Get())
        return;
    if (AValue) {
        AValue->RegisterChanges(&FChangeLink); // leaves the list shown before
        AValue->FreeNotification(AGrid);
    } else {
        Get()->UnRegisterChanges(&FChangeLink);
    }
    FChanged();
}
