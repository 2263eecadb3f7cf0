#pragma once

#include "SliceFixture.h"

#include <initializer_list>

// Records of text fields plus an amount per record.
class TAmountSource : public TArraySource {
public:
    TAmountSource(std::vector<TArrayFieldData> AFields, std::vector<Variant> AAmounts)
        : TArraySource(std::move(AFields), int(AAmounts.size())), FAmounts(std::move(AAmounts))
    {
    }
    void AddSliceFields(TtvxSlice *ASlice, TtvxSliceFields *AFields) override
    {
        TArraySource::AddSliceFields(ASlice, AFields);
        AFields->AddField(std::make_unique<TAmountField>(ASlice, FAmounts));
    }

private:
    std::vector<Variant> FAmounts;
};

// A node of an axis tree: its tree level and its index in that level.
struct TNodePos {
    qint16 Level = -1;
    qint32 Index = 0;
};

// The node reached by a caption path from the grand total; Level -2 when there is none.
inline TNodePos NodeOfPath(const TtvxAxisContainer *AAxis, std::initializer_list<const char *> APath)
{
    TNodePos pos;
    for (const char *caption : APath) {
        const int level = pos.Level + 1;
        const TtvxAxisTreeLevel &nodes = AAxis->AxisTreeLevel(level);
        qint32 found = -1;
        for (qint32 n = 0; n < nodes.Count() && found < 0; ++n)
            if ((level == 0 || nodes.Nodes[size_t(n)].IndParent == pos.Index)
                && AxisNodeCaption(AAxis, level, n) == QLatin1String(caption))
                found = n;
        if (found < 0)
            return {-2, -1};
        pos = {qint16(level), found};
    }
    return pos;
}
