#include "engine/tvxFilters.h"

#include "CubeTestCubes.h"

#include <gtest/gtest.h>

namespace {

// A field of 8 values (K = 0..7) under a filter manager.
struct EightValues {
    std::unique_ptr<TestCube> T = std::make_unique<TestCube>();
    std::unique_ptr<TtvxFilterManager> FM = std::make_unique<TtvxFilterManager>();
    int Alerts = 0;
    EightValues()
    {
        T->Data->AddField(QStringLiteral("K"), ftInteger);
        for (int k = 0; k < 8; ++k)
            T->Data->AppendRecord({Variant(k)});
        T->Open();
        FM->SetCube(T->Cube.get());
        FM->OnChanged = [this](TObject *, TtvxChangeAlert *) { ++Alerts; };
    }
    TtvxCubeFieldFilter *F() const { return FM->UVFilter()->CubeFieldFilters()->Items(0); }
};

} // namespace

TEST(CubeFieldFilterTest, LastValueBitmapAndItsRemoval)
{
    EightValues e;
    e.F()->SetFilter(7, false);
    EXPECT_EQ(e.F()->NewFilterArray()->Bitmap(), (std::vector<quint8>{0x80, 0x00}));
    EXPECT_EQ(e.FM->UVFilter()->CountFilteredFields(), 1);
    e.F()->SetFilter(7, true);
    EXPECT_FALSE(e.F()->NewFilterArray()->HasBitmap());
    EXPECT_EQ(e.FM->UVFilter()->CountFilteredFields(), 0);
}

TEST(CubeFieldFilterTest, InverseTwice)
{
    EightValues e;
    e.F()->InverseFilter();
    EXPECT_EQ(e.F()->FilteredValuesCount(), 8);
    EXPECT_EQ(e.FM->GoodRecCount(), 0);
    e.F()->InverseFilter();
    EXPECT_EQ(e.F()->FilteredValuesCount(), 0);
    EXPECT_FALSE(e.F()->NewFilterArray()->HasBitmap());
}

TEST(CubeFieldFilterTest, ModeSwitches)
{
    EightValues e;
    e.F()->SetFilter(1, false);
    e.F()->SetFilter(3, false);
    e.F()->SetUVFilterType(uvft_Single);
    EXPECT_EQ(e.F()->UVSingleIndex(), 0);
    EXPECT_EQ(e.FM->GoodRecCount(), 1);
    const int before = e.Alerts;
    e.F()->SetFilter(0, false); // a single selection is never cleared
    EXPECT_EQ(e.Alerts, before);
    e.F()->SetUVFilterType(uvft_Set);
    EXPECT_EQ(e.F()->UVSingleIndex(), -1);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(e.F()->GetFilter(i));
}

TEST(CubeFieldFilterTest, SingleIndexInSetModeLeavesOneValueWithOneAlert)
{
    EightValues e;
    e.Alerts = 0;
    e.F()->SetUVSingleIndex(2);
    EXPECT_EQ(e.Alerts, 1);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(e.F()->GetFilter(i), i == 2);
    EXPECT_EQ(e.FM->GoodRecCount(), 1);
}

TEST(CubeFieldFilterTest, ValuesByVariantIgnoreUnknownValues)
{
    EightValues e;
    e.F()->SetFilterByValue(Variant(42), false);
    EXPECT_EQ(e.F()->FilteredValuesCount(), 0);
    EXPECT_FALSE(e.F()->GetFilterByValue(Variant(42)));
    e.F()->SetFilterByValue(Variant(5), false);
    EXPECT_FALSE(e.F()->GetFilterByValue(Variant(5)));
    EXPECT_TRUE(e.F()->GetFilterByValue(Variant(4)));
}
