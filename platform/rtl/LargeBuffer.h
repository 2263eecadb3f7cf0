#pragma once

#include <cstddef>

// Prepares a large buffer that is about to be written whole: its 2 MB-aligned
// inside is backed by huge pages and, with APopulate, all of it is mapped in
// one call. A load of millions of records writes hundreds of megabytes once,
// and a fault per 4 KB page costs more than the work done on the page.
// Buffers under 1 MB are left alone.
// APopulate false: huge pages only, mapped as they are first written (by the
// thread that writes them).
void PrepareLargeBuffer(void *AData, size_t ABytes, bool APopulate = true);

// Gives the whole pages inside [AData, AData + ABytes) back to the system:
// room a large buffer was given ahead of need that will most likely stay
// unwritten (a huge page counts whole once any of it is written). The pages
// read as zeros when they are next written.
void ReleaseUnusedPages(void *AData, size_t ABytes);
