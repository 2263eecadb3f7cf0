#pragma once

#include "platform/firebird/FbQuery.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

// What an editable dataset is doing.
enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// The rows of a select held in memory and edited one at a time, as the
// program's data-aware dialogs edit their tables. A posted row is written at
// once, inside the dataset's transaction, through the insert or update
// statement; a deleted row through the delete statement. In those statements
// ":NAME" is the row's value of the column NAME and ":OLD_NAME" the value it
// had when it was read.
class TFbEditDataSet {
public:
    TFbEditDataSet(TFbDatabase *db, TFbTransaction *tr);
    TFbEditDataSet(const TFbEditDataSet &) = delete;
    TFbEditDataSet &operator=(const TFbEditDataSet &) = delete;

    void SetSelectSQL(const QString &sql); // closes the dataset
    TFbParams &Params() { return FSelect.Params; }
    QString InsertSQL, UpdateSQL, DeleteSQL;
    QStringList RequiredFields; // a post without a value for one of them is refused
    // False abandons the post and leaves the row in edit; the hook shows its own message.
    std::function<bool(TFbEditDataSet &)> BeforePost;
    // Fills the defaults of a new row.
    std::function<void(TFbEditDataSet &)> OnNewRecord;
    // The database refused the row's statement: the hook says so in its own
    // words and the post is abandoned, the row staying in edit. Without a
    // hook the database's error is raised.
    std::function<void(TFbEditDataSet &, const EFbError &)> OnPostError;

    void Open();
    void Close(); // a row being edited is discarded
    bool Active() const { return FState != dsInactive; }
    TDataSetState State() const { return FState; }
    bool Editing() const { return FState == dsEdit || FState == dsInsert; }

    int RecordCount() const { return int(FRows.size()); }
    bool IsEmpty() const { return FRows.empty() && FState != dsInsert; }
    // 0-based row under the cursor; -1 when there is none.
    int RecNo() const { return FCurrent; }
    void SetRecNo(int row); // posts a row being edited first
    void First() { SetRecNo(0); }

    // A new row at the end, in insert state.
    void Append();
    // Into edit state; on an empty dataset this appends, as typing into an
    // empty form does.
    void Edit();
    // Writes the row; false when the before-post hook refused it or the
    // post-error hook told a refused statement. Raises EDatabaseError for a
    // missing required value and, without that hook, the database's error
    // for a refused statement, leaving the row in edit.
    bool Post();
    void Cancel();
    // Deletes the row under the cursor; raises EDatabaseError on an empty dataset.
    void Delete();

    QStringList FieldNames() const { return FFields; }
    // The row under the cursor (the edited one while editing); an invalid
    // QVariant for NULL and for a dataset without a row.
    QVariant Value(const QString &field) const;
    QString AsString(const QString &field) const { return Value(field).toString(); }
    qint32 AsInteger(const QString &field) const { return Value(field).toInt(); }
    bool IsNull(const QString &field) const { return !Value(field).isValid(); }
    // Only while editing; an empty text is stored as NULL.
    void SetValue(const QString &field, const QVariant &value);
    // A value of any row as read, for lists.
    QVariant RowValue(int row, const QString &field) const;

private:
    int FieldIndex(const QString &field) const; // raises EDatabaseError when missing
    void Run(const QString &sql, const std::vector<QVariant> &values, const std::vector<QVariant> &old);

    TFbQuery FSelect, FWrite;
    QStringList FFields;
    std::vector<std::vector<QVariant>> FRows;
    std::vector<QVariant> FBuffer; // the row being edited or inserted
    int FCurrent = -1;
    TDataSetState FState = dsInactive;
};
