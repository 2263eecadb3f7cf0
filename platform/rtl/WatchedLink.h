#pragma once

#include "platform/rtl/Component.h"

// Points ALink at AValue for AWatcher, which hears of the freeing of whatever
// its link points at: the old target stops telling it, the new one starts.
// False when ALink already points at AValue (nothing changes then).
template <class T>
bool SwapWatchedLink(TComponent *AWatcher, T *&ALink, T *AValue)
{
    if (ALink == AValue)
        return false;
    if (ALink)
        ALink->RemoveFreeNotification(AWatcher);
    ALink = AValue;
    if (ALink)
        ALink->FreeNotification(AWatcher);
    return true;
}
