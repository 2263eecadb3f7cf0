// Linked into every test program: the same environment whether a test runs
// under ctest or straight from the shell, and never the machine's own locale
// or display; the process-wide objects live from the first test to the last.
#include "platform/rtl/ProcessObjects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {
const bool environmentSet = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LC_ALL", "C.UTF-8", 1);
    return true;
}();

class ProcessObjectsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { FObjects = std::make_unique<TProcessObjects>(); }
    void TearDown() override { FObjects.reset(); }

private:
    std::unique_ptr<TProcessObjects> FObjects;
};
[[maybe_unused]] auto *const processObjects = ::testing::AddGlobalTestEnvironment(new ProcessObjectsEnvironment);
} // namespace
