#pragma once

#include <QtGlobal>

#include <vector>

class TtvxSlice;
class TtvxAxisContainer;
class TtvxMeasureField;

// Each good record's node on one level of an axis tree, as an index per record and a table from
// index to node: the record's key in the source tree where that knows the leaf of every record
// (no list of leaves is written), else its leaf. A node past the level's last is none.
class TtvxRecordNodes {
public:
    void Prepare(const TtvxAxisContainer &AAxis, int ALevel, int AGood);
    int Count() const { return FCount; }
    const qint32 *Index() const { return FIndex; }
    const std::vector<qint32> &Table() const { return FTable; }
    // The table's storage back.
    void Release();

private:
    int FCount = 0;
    const qint32 *FIndex = nullptr;
    std::vector<qint32> FTable, FNodeOfLeaf, FLeafOfRecord; // scratch kept between computations
};

// The totals a top-N rule ranks its members by (its measure at the other axis's grand total, for
// every node of the rule's level) added up straight from the good records, without a cell build.
// Only totals that are plain aggregates of a node's records are taken this way: a sum of plain
// doubles, added in record order as the cells add them, or a count of records.
class TtvxTopNTotals {
public:
    // Whether AMeasure's totals are plain in this slice: a sum over a field or a count, one
    // aggregate for totals too, no totals taken on totals, and no script that takes part in the
    // cell build (a calculated measure, a measure filter or a scripted additional total).
    static bool Plain(const TtvxSlice &ASlice, const TtvxMeasureField &AMeasure);

    // Adds up the totals of level ALevel of AAxis for measure AMeasure (the good records of the
    // first pass); false where some record's value is not plain, and nothing is taken.
    bool Take(TtvxSlice &ASlice, const TtvxAxisContainer &AAxis, int ALevel, int AMeasure);

    // The nodes below which some good record lies (those that have a cell), in level order.
    const std::vector<qint32> &Nodes() const { return FNodes; }
    const std::vector<qint32> &Parents() const { return FParents; }
    bool IsCount() const { return FIsCount; }
    // Per entry of Nodes: the sum, or the count.
    const std::vector<double> &Sums() const { return FSums; }
    const std::vector<qint64> &Counts() const { return FCounts; }
    // The good records' nodes on the level the totals were taken on.
    const TtvxRecordNodes &RecordNodes() const { return FRecordNodes; }

private:
    void Collect(const TtvxAxisContainer &AAxis, int ALevel);

    bool FIsCount = false;
    std::vector<qint32> FNodes, FParents;
    std::vector<double> FSums;
    std::vector<qint64> FCounts;
    // Scratch kept between computations.
    TtvxRecordNodes FRecordNodes;
    std::vector<double> FSumOfNode;
    std::vector<quint64> FHasSum; // a bit per node: its sum has its first value
    std::vector<qint64> FCountOfNode;
};
