/*
 * On Linux, sends the kernel madvise hints about large buffers: PrepareLargeBuffer rounds inward
 * to 2 MB bounds for huge pages and outward to 4 KB pages to prefault, and ReleaseUnusedPages
 * rounds inward to 4 KB pages to discard. Without the madvise flags both functions do nothing.
 */
#include "platform/rtl/LargeBuffer.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

void PrepareLargeBuffer(void *AData, size_t ABytes, bool APopulate)
{
#ifdef MADV_HUGEPAGE
    if (!AData || ABytes < (size_t(1) << 20))
        return;
    constexpr quintptr kHuge = quintptr(2) << 20;
    constexpr quintptr kPage = 4096;
    const quintptr begin = quintptr(AData), end = quintptr(AData) + ABytes;
    // Inward rounding, e.g. begin 0x100000 with 4 MB gives from 0x200000, to 0x400000: one 2 MB
    // span.
    const quintptr from = (begin + kHuge - 1) & ~(kHuge - 1), to = end & ~(kHuge - 1);
    // Both calls are hints: where they fail, pages come one fault at a time.
    if (to > from)
        madvise(reinterpret_cast<void *>(from), size_t(to - from), MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    if (!APopulate)
        return;
    // Outward rounding, so the partial first and last pages are mapped too.
    const quintptr first = begin & ~(kPage - 1), last = (end + kPage - 1) & ~(kPage - 1);
    madvise(reinterpret_cast<void *>(first), size_t(last - first), MADV_POPULATE_WRITE);
#endif
#else
    Q_UNUSED(AData);
    Q_UNUSED(ABytes);
    Q_UNUSED(APopulate);
#endif
}

void ReleaseUnusedPages(void *AData, size_t ABytes)
{
#ifdef Q_OS_LINUX
    constexpr quintptr kPage = 4096;
    const quintptr from = (quintptr(AData) + kPage - 1) & ~(kPage - 1);
    // Inward rounding, so no page holding bytes outside the range is zeroed.
    const quintptr to = (quintptr(AData) + ABytes) & ~(kPage - 1);
    if (AData && to > from)
        madvise(reinterpret_cast<void *>(from), size_t(to - from), MADV_DONTNEED); // a hint: kept where it fails
#else
    Q_UNUSED(AData);
    Q_UNUSED(ABytes);
#endif
}
