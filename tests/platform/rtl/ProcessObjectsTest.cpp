#include "platform/rtl/ProcessObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> freed; // the order in which the objects below went

struct First {
    ~First() { freed.push_back("First"); }
    int Uses = 0;
};

// Made on first use of its own, it gets First while it is made.
struct Second {
    Second() { TProcessObjects::Get<First>().Uses++; }
    ~Second()
    {
        // Still there: First was made before Second, so it goes after.
        freed.push_back(TProcessObjects::Find<First>() ? "Second, First still there" : "Second alone");
    }
};

TEST(ProcessObjects, MakesEachObjectOnceOnFirstUse)
{
    TProcessObjects objects;
    EXPECT_EQ(TProcessObjects::Find<First>(), nullptr);
    First &first = TProcessObjects::Get<First>();
    EXPECT_EQ(&TProcessObjects::Get<First>(), &first);
    EXPECT_EQ(TProcessObjects::Find<First>(), &first);
}

TEST(ProcessObjects, FreesTheLastMadeFirst)
{
    freed.clear();
    {
        TProcessObjects objects;
        TProcessObjects::Get<Second>();
        EXPECT_EQ(TProcessObjects::Get<First>().Uses, 1);
    }
    EXPECT_EQ(freed, (std::vector<std::string>{"Second, First still there", "First"}));
}

TEST(ProcessObjects, AnOwnerEndingInstallsTheOneBeforeAgain)
{
    TProcessObjects &outer = TProcessObjects::Installed();
    First *outerFirst = &TProcessObjects::Get<First>();
    {
        TProcessObjects inner;
        EXPECT_EQ(&TProcessObjects::Installed(), &inner);
        EXPECT_EQ(TProcessObjects::Find<First>(), nullptr);
        EXPECT_NE(&TProcessObjects::Get<First>(), outerFirst);
    }
    EXPECT_EQ(&TProcessObjects::Installed(), &outer);
    EXPECT_EQ(TProcessObjects::Find<First>(), outerFirst);
}

} // namespace
