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
    // The list shown: the one the change link is registered with.
    TImageList *Get() const { return FChangeLink.Sender(); }
    // Shows AValue (nullptr: none), AGrid to hear when it goes; nothing for the list shown already.
    void Set(TImageList *AValue, TComponent *AGrid);

private:
    TChangeLink FChangeLink; // registered with the list shown, not owned
    std::function<void()> FChanged;
};
