#pragma once

#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSlice.h"

#include <QString>
#include <vector>

// The tests' shorthand for a field of the fixture's Slice by name: a fixture
// with a member Slice derives from TFieldByName<itself>.
template <class TFixture>
struct TFieldByName {
    TtvxSliceField *F(const char *AName) const { return F(QString::fromLatin1(AName)); }
    TtvxSliceField *F(const QString &AName) const
    {
        return static_cast<const TFixture *>(this)->Slice.GetSliceFieldByName(AName);
    }
};

// A measure of a test layout; no field makes a counter.
struct TLayoutMeasure {
    const char *Field;
    const char *Name;
    TtvxAgrFunc AgrFunc;
    const char *Caption = nullptr;
};

// A slice layout as the slice tests set their cases up: fields on the rows and
// the columns in order, then measures, and where the measures pseudo-field goes.
struct TSliceLayout {
    std::vector<const char *> Rows;
    std::vector<const char *> Cols;
    std::vector<TLayoutMeasure> Measures;
    int MeasuresOnRowsAt = -1;   // its place among the rows
    bool MeasuresOnCols = false; // after the last column
};

// Lays ALayout out on ASlice in one update.
inline void LayOut(TtvxSlice &ASlice, const TSliceLayout &ALayout)
{
    auto field = [&](const char *AName) {
        return AName ? ASlice.GetSliceFieldByName(QString::fromLatin1(AName)) : nullptr;
    };
    ASlice.BeginUpdate();
    for (const char *r : ALayout.Rows)
        ASlice.YAxisContainer()->InsertFieldAtPos(field(r), ASlice.YAxisContainer()->Fields()->Count());
    for (const char *c : ALayout.Cols)
        ASlice.XAxisContainer()->InsertFieldAtPos(field(c), ASlice.XAxisContainer()->Fields()->Count());
    for (const TLayoutMeasure &m : ALayout.Measures)
        ASlice.MeasuresContainer()->AddMeasure(field(m.Field), QString::fromLatin1(m.Name), m.AgrFunc,
                                               m.Caption ? QString::fromLatin1(m.Caption) : QString());
    if (ALayout.MeasuresOnRowsAt >= 0)
        ASlice.YAxisContainer()->InsertMeasuresField(qint16(ALayout.MeasuresOnRowsAt));
    if (ALayout.MeasuresOnCols)
        ASlice.XAxisContainer()->AddMeasuresField();
    ASlice.EndUpdate();
}
