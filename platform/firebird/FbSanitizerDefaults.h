#pragma once

// Sanitizer settings for a program that loads the Firebird client, used in
// its __asan_default_options and __lsan_default_suppressions.
//
// The client and its embedded engine keep their state in the thread-local
// storage of libraries opened at run time (dynamic TLS). To find a dynamic
// TLS block, the address sanitizer's runtime of GCC 12 reads the 16 bytes
// before any block that starts 16 bytes into a page as the block's extent;
// with the sanitizer's own allocator those bytes are an allocation header,
// so the leak checker scans a made-up range and crashes whenever a Firebird
// thread lives at the check (at exit, under load, the client's own threads
// are often still ending). Such programs leave dynamic TLS untracked; the
// blocks the Firebird libraries then hold only through it are theirs, and
// are suppressed by library.
#define QUELVA_FB_ASAN_OPTIONS "intercept_tls_get_addr=0"
#define QUELVA_FB_LEAK_SUPPRESSIONS "leak:libfbclient.so\nleak:libEngine12.so\n"

// Defines both functions for a program that needs nothing else of them.
#define QUELVA_FB_SANITIZER_DEFAULTS()                                                                       \
    extern "C" const char *__asan_default_options() { return QUELVA_FB_ASAN_OPTIONS; }                       \
    extern "C" const char *__lsan_default_suppressions() { return QUELVA_FB_LEAK_SUPPRESSIONS; }
