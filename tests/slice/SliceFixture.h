#pragma once

#include "slice/tvxAxisPaths.h"
#include "slice/tvxSlice.h"

#include <QStringList>
#include <ostream>
#include <random>
#include <vector>

// A slice field over plain arrays: distinct captions in value order (the
// caption "(null)" stands for the null value), one value index per record, and groups.
class TArrayField : public TtvxSliceField {
public:
    TArrayField(TtvxSlice *ASlice, QString AName, QStringList ACaptions, std::vector<int> AColumn,
                std::vector<int> AGroupOf = {}, QStringList AGroupCaptions = {})
        : TtvxSliceField(ASlice), FName(std::move(AName)), FCaptions(std::move(ACaptions)),
          FColumn(std::move(AColumn)), FGroupOf(std::move(AGroupOf)), FGroupCaptions(std::move(AGroupCaptions))
    {
    }
    QString FieldName() const override { return FName; }
    int UVCount() const override { return FCaptions.size(); }
    QString GetUVCaption(int v) const override { return FCaptions.value(v); }
    Variant GetUVValue(int v) const override
    {
        return FCaptions.value(v) == QLatin1String("(null)") ? Variant::Null() : Variant(FCaptions.value(v));
    }
    int GetUVIndexFromRec(int r) const override { return FColumn[size_t(r)]; }
    bool HasGroups() const override { return !FGroupCaptions.isEmpty(); }
    int GroupCount() const override { return FGroupCaptions.size(); }
    QString GetGroupCaption(int g) const override { return FGroupCaptions.value(g); }
    int GetGroupIndexOfUV(int v) const override { return v < int(FGroupOf.size()) ? FGroupOf[size_t(v)] : -1; }

private:
    QString FName;
    QStringList FCaptions;
    std::vector<int> FColumn;
    std::vector<int> FGroupOf;
    QStringList FGroupCaptions;
};

struct TArrayFieldData {
    QString Name;
    QStringList Captions;
    std::vector<int> Column;
    std::vector<int> GroupOf;
    QStringList GroupCaptions;
};

// Field "F<AIndex>" of AValueCount values "v0", "v1", ..., one drawn at random for each of ARecords records.
inline TArrayFieldData RandomFieldData(std::mt19937 &ARng, int AIndex, int AValueCount, int ARecords)
{
    TArrayFieldData s;
    s.Name = QStringLiteral("F%1").arg(AIndex);
    for (int v = 0; v < AValueCount; ++v)
        s.Captions << QStringLiteral("v%1").arg(v);
    for (int r = 0; r < ARecords; ++r)
        s.Column.push_back(int(ARng() % unsigned(AValueCount)));
    return s;
}

// Records and the filter's good-record maps, as a cube behind its filter manager gives them.
class TArraySource : public TtvxSliceSource {
public:
    explicit TArraySource(std::vector<TArrayFieldData> AFields, int ARecordCount)
        : FFields(std::move(AFields)), FRecordCount(ARecordCount)
    {
        SetPassing(std::vector<bool>(size_t(ARecordCount), true));
    }
    bool Active() const override { return FActive; }
    int RecordCount() const override { return FRecordCount; }
    int GoodRecordCount() const override { return int(FAbsolute.size()); }
    int GetGoodIndex(int r) const override { return FGood[size_t(r)]; }
    int GetAbsoluteIndex(int g) const override { return FAbsolute[size_t(g)]; }
    void AddSliceFields(TtvxSlice *ASlice, TtvxSliceFields *AFields) override
    {
        for (const auto &f : FFields)
            AFields->AddField(std::make_unique<TArrayField>(ASlice, f.Name, f.Captions, f.Column, f.GroupOf, f.GroupCaptions));
    }
    void SetPassing(const std::vector<bool> &APass)
    {
        FGood.assign(size_t(FRecordCount), -1);
        FAbsolute.clear();
        for (int r = 0; r < FRecordCount; ++r)
            if (APass[size_t(r)]) {
                FGood[size_t(r)] = int(FAbsolute.size());
                FAbsolute.push_back(r);
            }
    }
    bool FActive = true;

private:
    std::vector<TArrayFieldData> FFields;
    int FRecordCount;
    std::vector<int> FGood, FAbsolute;
};

// Twelve sales records: region (null first), product (Kiwi and Plum grouped as "Soft"), year.
//   r  region  product year
//   0  North   Apple   2020     6  null    Plum    2021
//   1  South   Pear    2021     7  South   Kiwi    2021
//   2  null    Apple   2020     8  North   Apple   2021
//   3  North   Plum    2021     9  South   Pear    2020
//   4  South   Apple   2020    10  North   Kiwi    2020
//   5  North   Pear    2020    11  null    Pear    2021
inline std::vector<TArrayFieldData> twelveSalesRecords()
{
    return {
        {"Region", {"(null)", "North", "South"}, {1, 2, 0, 1, 2, 1, 0, 2, 1, 2, 1, 0}, {}, {}},
        {"Product", {"Apple", "Kiwi", "Pear", "Plum"}, {0, 2, 0, 3, 0, 2, 3, 1, 0, 2, 1, 2}, {-1, 0, -1, 0}, {"Soft"}},
        {"Year", {"2020", "2021"}, {0, 1, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1}, {}, {}},
    };
}

// One numeric value per record (its own dictionary entry), Null where given; named "Amount".
class TAmountField : public TtvxSliceField {
public:
    TAmountField(TtvxSlice *ASlice, std::vector<Variant> AValues) : TtvxSliceField(ASlice), FValues(std::move(AValues))
    {
    }
    QString FieldName() const override { return QStringLiteral("Amount"); }
    int UVCount() const override { return int(FValues.size()); }
    QString GetUVCaption(int v) const override { return VarToStr(FValues[size_t(v)]); }
    Variant GetUVValue(int v) const override { return FValues[size_t(v)]; }
    int GetUVIndexFromRec(int r) const override { return r; }

private:
    std::vector<Variant> FValues;
};

// A numeric slice field: one value per record (its own dictionary entry), Null where given.
class TNumberField : public TtvxSliceField {
public:
    TNumberField(TtvxSlice *ASlice, QString AName, std::vector<Variant> AValues)
        : TtvxSliceField(ASlice), FName(std::move(AName)), FValues(std::move(AValues))
    {
    }
    QString FieldName() const override { return FName; }
    int UVCount() const override { return int(FValues.size()); }
    QString GetUVCaption(int v) const override { return VarToStr(FValues[size_t(v)]); }
    Variant GetUVValue(int v) const override { return FValues[size_t(v)]; }
    int GetUVIndexFromRec(int r) const override { return r; }

private:
    QString FName;
    std::vector<Variant> FValues;
};

// The visible column whose header path starts with APath followed by a measure; -1 when none.
inline int ColumnOfPath(const TtvxSlice &ASlice, const QString &APath)
{
    for (int c = 0; c < ASlice.ColCount(); ++c)
        if (AxisCellPath(ASlice.XAxisContainer(), c).startsWith(APath + QStringLiteral(" | ")))
            return c;
    return -1;
}

// The visible row whose header path is APath; -1 when none.
inline int RowOfPath(const TtvxSlice &ASlice, const QString &APath)
{
    for (int r = 0; r < ASlice.RowCount(); ++r)
        if (AxisCellPath(ASlice.YAxisContainer(), r) == APath)
            return r;
    return -1;
}

// What a slice shows, for comparing two slices: the row fields' folded flags, both axes' counts of
// hidden marks, the headers of both axes and every cell's value.
inline QStringList SlicePicture(const TtvxSlice &ASlice)
{
    const TtvxAxisContainer *y = ASlice.YAxisContainer(), *x = ASlice.XAxisContainer();
    QStringList out;
    for (int i = 0; i < y->Fields()->Count(); ++i)
        if (const TtvxSliceField *f = y->Fields()->GetItem(i)->SliceField())
            out << QStringLiteral("%1 folded %2 %3").arg(f->FieldName()).arg(f->Collapsed()).arg(f->CollapsedSubGroup());
    out << QStringLiteral("hidden %1").arg(y->HiddenCount());
    if (x->HiddenCount() != 0)
        out << QStringLiteral("hidden columns %1").arg(x->HiddenCount());
    for (const QString &r : AxisVisibleLines(y))
        out << QStringLiteral("row ") + r;
    for (const QString &c : AxisVisibleLines(x))
        out << QStringLiteral("col ") + c;
    for (int r = 0; r < ASlice.RowCount(); ++r) {
        QStringList values;
        for (int c = 0; c < ASlice.ColCount(); ++c) {
            TtvxMeasureCell cell;
            ASlice.GetMeasureCell(c, r, cell);
            values << VarToStr(cell.Value);
        }
        out << values.join(QLatin1Char('\t'));
    }
    return out;
}

// Collects the slice's alerts.
struct TAlertLog {
    struct Entry {
        TtvxSliceChangeType Type;
        TtvxChangesInSlice Changes;
        TtvxRegionsOfField Regions;
    };
    std::vector<Entry> Entries;
    void Attach(TtvxSlice &ASlice)
    {
        ASlice.OnChanged = [this](TObject *, TtvxChangeAlert *a) {
            auto *s = static_cast<TtvxSliceChangeAlert *>(a);
            Entries.push_back({s->SliceChangeType(), s->ChangesInSlice(), s->Regions()});
        };
    }
};

// Readable failure messages.
static inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline quint64 RegionBits(TtvxRegionsOfField r)
{
    return r.Bits() & 0x0F; // 1 page, 2 columns, 4 rows, 8 data
}
