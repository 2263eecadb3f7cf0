#include "views/tvxZoneImages.h"

TtvxZoneImages::TtvxZoneImages(std::function<void()> AChanged) : FChanged(std::move(AChanged))
{
    FChangeLink.OnChange = [this](TImageList *) { FChanged(); };
}

void TtvxZoneImages::Set(TImageList *AValue, TComponent *AGrid)
{
    if (AValue == FImages)
        return;
    if (FImages)
        FImages->UnRegisterChanges(&FChangeLink);
    FImages = AValue;
    if (FImages) {
        FImages->RegisterChanges(&FChangeLink);
        FImages->FreeNotification(AGrid);
    }
    FChanged();
}
