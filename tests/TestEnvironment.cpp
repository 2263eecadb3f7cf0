// Linked into every test program: the same environment whether a test runs
// under ctest or straight from the shell, and never the machine's own locale
// or display.
#include <cstdlib>

namespace {
const bool environmentSet = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LC_ALL", "C.UTF-8", 1);
    return true;
}();
} // namespace
