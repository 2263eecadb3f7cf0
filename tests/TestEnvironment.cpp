// Linked into every test program: the same environment whether a test runs
// under ctest or straight from the shell, and never the machine's own locale
// or display; the process-wide objects live from the first test to the last.
#include "platform/rtl/ProcessObjects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {
const bool kEnvironmentSet = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LC_ALL", "C.UTF-8", 1);
    return true;
}();

class TProcessObjectsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { objects_ = std::make_unique<TProcessObjects>(); }
    void TearDown() override { objects_.reset(); }

private:
    std::unique_ptr<TProcessObjects> objects_;
};
[[maybe_unused]] auto *const kProcessObjects = ::testing::AddGlobalTestEnvironment(new TProcessObjectsEnvironment);
} // namespace
