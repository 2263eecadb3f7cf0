#include "SliceFixture.h"

#include <gtest/gtest.h>

namespace {
// Fields named B, a, c and A2 (captions "Zeta", "Alpha", "Mid", "Beta") in that base order.
struct FieldOrder : ::testing::Test {
    TArraySource Source{{{"B", {"x"}, {0}, {}, {}},
                         {"a", {"x"}, {0}, {}, {}},
                         {"c", {"x"}, {0}, {}, {}},
                         {"A2", {"x"}, {0}, {}, {}}},
                        1};
    TtvxSlice Slice;
    void SetUp() override
    {
        Slice.SetSource(&Source);
        const char *captions[] = {"Zeta", "Alpha", "Mid", "Beta"};
        for (int i = 0; i < 4; ++i)
            Slice.GetSliceField(i)->SetCaption(QString::fromLatin1(captions[i]));
    }
    QStringList Ordered()
    {
        QStringList names;
        for (int i = 0; i < Slice.SliceFieldCount(); ++i)
            names << Slice.SliceFields()->GetItemsByOrder(i)->FieldName();
        return names;
    }
};
} // namespace

TEST_F(FieldOrder, EachOrderSortsTheFieldList)
{
    EXPECT_EQ(Ordered(), (QStringList{"B", "a", "c", "A2"}));
    Slice.SetFieldsOrder(tvfloByFieldName); // without regard to case
    EXPECT_EQ(Ordered(), (QStringList{"a", "A2", "B", "c"}));
    Slice.SetFieldsOrder(tvfloByFieldDisplayLabel);
    EXPECT_EQ(Ordered(), (QStringList{"a", "A2", "c", "B"}));
    // A caption change sorts again.
    Slice.GetSliceFieldByName("B")->SetCaption("Aardvark");
    EXPECT_EQ(Ordered(), (QStringList{"B", "a", "A2", "c"}));
    // A custom order without its handler keeps the base order.
    Slice.SetFieldsOrder(tvfloCustom);
    EXPECT_EQ(Ordered(), (QStringList{"B", "a", "c", "A2"}));
    Slice.SetFieldsOrder(tvfloByDataSet);
    Slice.OnFieldsListSortCompare = [](const QString &A, const QString &B) { return B.compare(A); };
    Slice.SetFieldsOrder(tvfloCustom);
    EXPECT_EQ(Ordered(), (QStringList{"c", "a", "B", "A2"}));
    // The base positions never change.
    EXPECT_EQ(Slice.GetSliceField(0)->FieldName(), "B");
}
