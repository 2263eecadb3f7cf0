#pragma once
// The grid walk's cells computed from the cube's records alone (tests/GridWalk.h). A cell's
// records are those whose members match its column's and its row's nodes, level by level (a
// value, a group, the Other node of a top-N rule, an empty member that stands for its
// parent), among the records the value filters and a filtering top-N rule keep; they are
// aggregated in the plainest way, in the cube's order of records where the aggregate takes
// one (the first, the last and the list of values). A calculated measure of the walk's start
// is its formula over the values the measures it reads have at the cell
// (tests/GridWalkFormula.h). The slice's own computation (its trees of records, cells and
// ranks) is never asked: from the slice only its settings (filters, groups, top-N rules, the
// measures with their aggregates and formats, the script's text) and the identity of each node
// (field, kind and key) are read, and the records come from the cube. A date or time part of
// a record is read off the record's own date (tests/GridWalkCalendar.h), never from the part
// field the cube filled; so is the caption of a member.

#include "GridWalkAxisView.h"
#include "GridWalkCalendar.h"
#include "GridWalkFormula.h"

#include "slice/tvxSliceTypes.h"

#include "platform/rtl/Variant.h"

#include <QHash>
#include <QMap>
#include <QString>

#include <vector>

class TtvxAxisContainer;
class TtvxAxisFields;
class TtvxCommonField;
class TtvxCommonStdPathField;
class TtvxCube;
class TtvxMeasureField;
class TtvxSlice;
class TtvxSourceHolder;
class TtvxTopNProcessor;
enum TtvxDisplayAs : quint8;

// One flag per record of the cube.
using TRecordSet = std::vector<char>;

// What a computed cell was made of: its aggregate, how many records gave it and whether one of
// them has no value.
struct TCellInputs {
    TtvxAgrFunc Function = af_None;
    int Values = 0;
    bool Missing = false;
};

// Whether a node is empty or zero in a measure across every cell of the other axis.
enum TNodeZero { nzZero, nzNotZero, nzUnknown };

class TRecordOracle {
public:
    // FORMULAS: those of the walk's start, nullptr for none.
    TRecordOracle(const TtvxSlice &slice, TtvxCube &cube, const TWalkFormulas *formulas = nullptr);

    // The value of the cell at column COL of X and row ROW of Y; false, with why not, for a
    // cell whose value cannot be computed apart from the slice (a calculated measure, an
    // aggregate that depends on the slice's record order...). INPUTS, when given, tells what
    // the value was made of.
    bool CellValue(const TAxisView &x, int col, const TAxisView &y, int row, Variant &value, QString &whyNot,
                   TCellInputs *inputs = nullptr) const;
    // The text of that cell when its measure shows a percentage or a rank: the percentage of its
    // value in the value of the reference cell's records, or its rank among the cells of its
    // siblings; VALUE is the cell's value. False, with why not, where it cannot be computed.
    bool DisplayText(const TAxisView &x, int col, const TAxisView &y, int row, const Variant &value, QString &text,
                     QString &whyNot) const;
    // Whether NODE of the column (COLUMNS) or row axis is empty or zero in MEASURE at every node
    // of the other axis, totals included; unknown, with why not, where a value cannot be computed.
    TNodeZero ZeroAcross(bool columns, TTreeNode node, int measure, QString &whyNot) const;
    // The records of the cell at column COL of X and row ROW of Y; false, with why not, where they
    // cannot be told apart from the slice.
    bool CellRecords(const TAxisView &x, int col, const TAxisView &y, int row, TRecordSet &records,
                     QString &whyNot) const;
    // The records of a node of the column (COLUMNS) or row axis and of its ancestors.
    const TRecordSet &RecordsOf(bool columns, TTreeNode node) const;
    // MEASURE's value over RECORDS at a cell of LEVEL on the sorted axis and OTHERLEVEL on the
    // other (ADDITIONAL on the other axis, -1 for none); false with why not as above.
    bool ValueAt(int measure, const TRecordSet &records, bool columns, int level, int otherLevel, int additional,
                 Variant &value, QString &whyNot, TCellInputs *inputs = nullptr) const;
    // Whether two cell values agree (numbers to the last few bits, other values exactly).
    static bool SameValue(const Variant &a, const Variant &b);
    // The text a cell of MEASURE whose aggregate is FUNCTION shows for VALUE: what the measure's
    // display format writes (a calculated measure given none writes a fraction in the cube's float
    // format), a list of values as it is, nothing for no value. The walk writes the formats of its
    // starts itself (tests/GridWalkFormats.h); for another one WHYNOT says why it took the text
    // from the format.
    QString ValueText(int measure, TtvxAgrFunc function, const Variant &value, QString &whyNot) const;
    // The caption of NODE of the column (COLUMNS) or row axis: a value's as its records give it
    // (a date or time part read off their own date), a group's, Other's, the grand total's; false,
    // with why not, where it cannot be told apart from the slice.
    bool MemberCaption(bool columns, TTreeNode node, QString &caption, QString &whyNot) const;

private:
    bool FilterKeeps(int record) const;
    void RankTopN(bool columns, const TRecordSet &filterKept);
    void ApplyTopN(bool columns, int p, const TtvxTopNProcessor &rule, const TRecordSet &filterKept);
    QMap<QString, QMap<int, TRecordSet>> MembersByParent(const TtvxAxisFields &fields, int p,
                                                         const TRecordSet &filterKept) const;
    bool MatchesNode(const TtvxAxisContainer &axis, bool columns, TTreeNode node, int record) const;
    int ValueIndex(int record, const TtvxCommonField *field) const;
    // The value index in PART's dictionary of each record's part, read off the record's date.
    const std::vector<int> &PartIndexes(const TtvxCommonStdPathField &part) const;
    // The aggregate of a cell: of the measure, of its totals or of an additional total.
    bool FunctionOf(int measure, bool leafPair, TtvxAgrFunc additional, TtvxAgrFunc &function, QString &whyNot) const;
    bool Aggregate(int measure, TtvxAgrFunc function, const TRecordSet &records, Variant &value, QString &whyNot,
                   TCellInputs *inputs = nullptr) const;
    Variant RecordValue(const TtvxMeasureField *measure, int record) const;
    // A calculated measure's cell: the start's formula over the values its measures have there.
    bool FormulaValue(const TtvxMeasureField &measure, bool totals, const TRecordSet &records, bool columns, int level,
                      int otherLevel, Variant &value, QString &whyNot) const;
    const TWalkFormula *FormulaOf(const QString &procedure, QString &whyNot) const;
    QString RecordCaption(int record, const TtvxCommonField &field) const;
    // The first measure the script's Measures[NAME] finds, -1 for none.
    int MeasureNamed(const QString &name) const;
    TTreeNode Parent(bool columns, TTreeNode node) const;
    // The records of the column node X and the row node Y.
    TRecordSet RecordsAt(TTreeNode x, TTreeNode y) const;
    bool PercentText(TtvxDisplayAs display, int measure, TTreeNode x, TTreeNode y, const Variant &value, QString &text,
                     QString &whyNot) const;
    bool RankText(bool byRow, int measure, TTreeNode x, TTreeNode y, const Variant &value, QString &text,
                  QString &whyNot) const;

    const TtvxSlice &slice_;
    const TtvxSourceHolder *holder_;
    TCalendarRules calendar_; // how the cube numbers weekdays and weeks
    const TWalkFormulas *formulas_; // the start's, nullptr for none
    bool startScript_ = false;      // the slice's script is still the one the start laid
    int records_ = 0;
    TRecordSet kept_; // what the value filters and a filtering top-N rule keep
    // Per axis (0 columns, 1 rows) and axis field: the records a top-N rule with Others puts
    // into Other (empty: no rule on that field).
    std::vector<TRecordSet> otherOf_[2];
    QString topNWhyNot_; // a top-N rule this computation cannot follow
    mutable QHash<qint64, TRecordSet> nodeRecords_[2];
    mutable QHash<const TtvxCommonField *, std::vector<int>> partIndexes_;
    mutable QHash<QString, std::pair<TNodeZero, QString>> zeros_; // ZeroAcross by node and measure
};
