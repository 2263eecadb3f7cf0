#pragma once
// The image list a zone of the slice grid shows, not owned. The zone hears of every change to the
// list through a change link; the grid, asked for the list's free notification, takes the list
// from the zone when the list goes first.

#include "platform/graphics/ImageList.h"

#include <functional>

class TtvxZoneImages {
public:
    // AChanged runs when another list is shown and when the list shown changes.
    explicit TtvxZoneImages(std::function<void()> AChanged);
    TImageList *Get() const { return FImages; }
    // Shows AValue (nullptr: none), AGrid to hear when it goes; nothing for the list shown already.
    void Set(TImageList *AValue, TComponent *AGrid);

private:
    TImageList *FImages = nullptr; // not owned
    TChangeLink FChangeLink;       // registered with FImages
    std::function<void()> FChanged;
};
