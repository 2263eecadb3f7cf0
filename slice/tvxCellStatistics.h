#pragma once

#include <QtGlobal>

#include <vector>

class TtvxMeasuresContainer;

// What a cell knows of the groups of its children: the cells one base level
// deeper under it (Base...) and those one second level deeper (Second...).
// A record without a child group along an axis keeps 0 and no percentiles there.
struct TtvxCellStatisticsRecord {
    double BaseMin = 0, BaseMax = 0;
    double SecondMin = 0, SecondMax = 0;
    std::vector<double> BasePercentiles, SecondPercentiles; // one entry per requested percentile
};

// Minimum, maximum and percentiles of every sibling group of one measure's
// cells, kept in the record of the group's parent cell, by level pair and
// cell position. Values count as numbers the way CellValueToFloat reads
// them: empty, null and text values as 0.
class TtvxCellStatistics {
public:
    TtvxCellStatistics(int ABaseLevels, int ASecondLevels, quint64 ASerial);

    // The cells build the statistics belong to.
    quint64 Serial() const { return FSerial; }
    int PercentilesCount() const { return int(FPercentiles.size()); }
    double Percentile(int AIndex) const { return FPercentiles[size_t(AIndex)]; }
    // The entry of APercent in the records' percentile lists; -1 when not computed.
    int IndexOfPercentile(double APercent) const;

    // nullptr for a position without a cell.
    const TtvxCellStatisticsRecord *Record(int ABaseLevel, int ASecondLevel, qint32 ACell) const;
    TtvxCellStatisticsRecord *Record(int ABaseLevel, int ASecondLevel, qint32 ACell);
    std::vector<TtvxCellStatisticsRecord> &Records(int ABaseLevel, int ASecondLevel);
    void AppendPercentile(double APercent) { FPercentiles.push_back(APercent); }

private:
    int PairIndex(int ABaseLevel, int ASecondLevel) const
    {
        return (ABaseLevel + 1) * (FSecondLevels + 1) + ASecondLevel + 1;
    }

    int FBaseLevels, FSecondLevels; // level counts of the axes at the build
    quint64 FSerial;
    std::vector<std::vector<TtvxCellStatisticsRecord>> FRecords; // [pair][cell position]
    std::vector<double> FPercentiles; // in percent, in the order they were asked for
};

// Minimum and maximum of every group, unless the measure has statistics of the current cells.
void ComputeCellBounds(const TtvxMeasuresContainer *AContainer, int AMeasureIndex);
// One more percentile of every group (after the bounds, which it computes when missing); nothing
// when that percentile is already there. Percentile 0 (and below) gives a group's smallest value,
// 100 (and above) its largest.
void AddPercentile(const TtvxMeasuresContainer *AContainer, int AMeasureIndex, double APercent);

// The record describing the group of cell (b, s, i, j) along the second axis (the record of
// (b, s-1, i, parent of j)) or along the base axis ((b-1, s, parent of i, j)); nullptr at the
// grand-total level of that axis or without statistics of the current cells.
const TtvxCellStatisticsRecord *GetSecondGroupStatistics(const TtvxMeasuresContainer *AContainer,
                                                         int AMeasureIndex, int ABaseLevel, int ASecondLevel,
                                                         qint32 AIndexInBaseLevel, qint32 AIndexInSecondLevel);
const TtvxCellStatisticsRecord *GetBaseGroupStatistics(const TtvxMeasuresContainer *AContainer, int AMeasureIndex,
                                                       int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                                                       qint32 AIndexInSecondLevel);
