#pragma once

#include "SliceFixture.h"
#include "SliceLayoutBuilder.h"

#include <gtest/gtest.h>

// A slice over the twelve sales records with no field laid out yet: what most
// fixtures of the slice tests start from.
struct TTwelveSalesSlice : ::testing::Test, TFieldByName<TTwelveSalesSlice> {
    TTwelveSalesSlice() { Slice.SetSource(&Source); }
    TtvxAxisContainer *Y() { return Slice.YAxisContainer(); }
    TtvxAxisContainer *X() { return Slice.XAxisContainer(); }
    // Rows: Region, then Year.
    void RowsRegionYear()
    {
        Y()->InsertFieldAtPos(F("Region"), 0);
        Y()->InsertFieldAtPos(F("Year"), 1);
    }
    // Two counts of Year, A and B, on the rows at level 1.
    void CountsAAndBOnRows()
    {
        Slice.BeginUpdate();
        MC->AddMeasure(F("Year"), QStringLiteral("A"), af_Count, QStringLiteral("A"));
        MC->AddMeasure(F("Year"), QStringLiteral("B"), af_Count, QStringLiteral("B"));
        Y()->InsertMeasuresField(1);
        Slice.EndUpdate();
    }

    TArraySource Source{twelveSalesRecords(), 12};
    TtvxSlice Slice;
    TtvxMeasuresContainer *const MC = Slice.MeasuresContainer();
};
