#pragma once

#include "platform/data/DataSet.h"

#include <QByteArray>
#include <QString>
#include <vector>

// A dataset held in memory, one typed array per column: a database query's
// rows without a database, for tests, tools and benchmarks.
class TMemDataSet : public TDataSet {
public:
    struct Column; // one column's storage (MemColumn.h)

    explicit TMemDataSet(TComponent *owner = nullptr);
    ~TMemDataSet() override;

    // Columns are defined while the dataset holds no rows. Size: characters of
    // a text column (0: grows to the longest value appended), digits of BCD.
    TField *AddField(const QString &name, TFieldType type, int size = 0);

    // One row, a value per column in column order (Null or Empty: a null cell).
    // Values are converted to the column's type; a failing conversion raises
    // and leaves the rows as they were.
    void AppendRecord(const std::vector<Variant> &values);
    void Reserve(int rows);
    // Removes every row (the columns stay).
    void ClearRecords();
    int RowCount() const { return FRows; }

    // Readers that fill whole columns at once (in this folder, through
    // MemColumn.h) append to the columns' storage directly and then call
    // CommitBulkRows, which takes the rows every column now holds and sizes
    // auto-sized text columns to their longest value.
    Column &ColumnStorage(int index) { return *FColumns[size_t(index)]; }
    void CommitBulkRows();

    // 0-based row under the cursor; -1 when there is none.
    int CurrentRow() const { return Active() && FCursor >= 0 && FCursor < FRows ? FCursor : -1; }

protected:
    void InternalOpen() override;
    void InternalClose() override;
    bool InternalFirst() override;
    bool InternalNext() override;
    int InternalRecordCount() const override { return FRows; }

private:
    friend class TMemField;
    std::vector<std::unique_ptr<Column>> FColumns; // parallel to the fields
    int FRows = 0;
    int FCursor = -1;
};
