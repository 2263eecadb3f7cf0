/*
 * Keeps every row of a select in memory and writes changes back through a second query on the same
 * database and transaction. Open reads all the rows and closes the cursor; after that, navigation
 * and Value work only on this copy. Changes go into a buffer row that Append or Edit fills and
 * SetValue changes. Post runs the insert or update statement and copies the buffer into the row
 * list only after that statement succeeds. Field names are kept upper-cased and matched
 * case-insensitively.
 */
#include "platform/firebird/FbEditDataSet.h"

#include "platform/data/DataSet.h"
#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbTransaction.h"

TFbEditDataSet::TFbEditDataSet(TFbDatabase *db, TFbTransaction *tr) : FSelect(db, tr), FWrite(db, tr) {}

// --- reading ---

void TFbEditDataSet::SetSelectSQL(const QString &sql)
{
    Close();
    FSelect.SetSQL(sql);
}

void TFbEditDataSet::Open()
{
    if (Active())
        return;
    FSelect.ExecQuery();
    FFields.clear();
    for (int i = 0; i < FSelect.FieldCount(); ++i)
        FFields << FSelect.Column(i).Name.toUpper();
    FRows.clear();
    while (FSelect.Next()) {
        std::vector<QVariant> row;
        for (int i = 0; i < FSelect.FieldCount(); ++i) {
            const QVariant v = FSelect.Value(i);
            const short scale = FSelect.Column(i).Scale;
            // A scaled number becomes exact decimal text instead of a double: unscaled 12345 with
            // scale -2 becomes "123.45". NULL stays an invalid QVariant.
            row.push_back(v.isValid() && scale < 0 ? QVariant(FbScaledToString(v.toLongLong(), scale)) : v);
        }
        FRows.push_back(std::move(row));
    }
    FSelect.Close();
    FCurrent = FRows.empty() ? -1 : 0;
    FState = dsBrowse;
}

void TFbEditDataSet::Close()
{
    FRows.clear();
    FBuffer.clear();
    FCurrent = -1;
    FState = dsInactive;
}

int TFbEditDataSet::FieldIndex(const QString &field) const
{
    const int i = int(FFields.indexOf(field.toUpper()));
    if (i < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(field));
    return i;
}

QVariant TFbEditDataSet::Value(const QString &field) const
{
    const int i = FieldIndex(field);
    if (Editing())
        return FBuffer[size_t(i)];
    return FCurrent >= 0 ? FRows[size_t(FCurrent)][size_t(i)] : QVariant();
}

QVariant TFbEditDataSet::RowValue(int row, const QString &field) const
{
    if (row < 0 || row >= RecordCount())
        return QVariant();
    return FRows[size_t(row)][size_t(FieldIndex(field))];
}

// A row being edited is posted first; if a hook refuses the post, the cursor does not move. A row
// out of range is ignored, but the post has already happened.
void TFbEditDataSet::SetRecNo(int row)
{
    if (Editing() && !Post())
        return;
    if (row >= 0 && row < RecordCount())
        FCurrent = row;
}

// --- editing ---

void TFbEditDataSet::Append()
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (Editing() && !Post())
        return;
    // Every field starts as NULL, before OnNewRecord fills in the defaults.
    FBuffer.assign(size_t(FFields.size()), QVariant());
    FState = dsInsert;
    if (OnNewRecord)
        OnNewRecord(*this);
}

void TFbEditDataSet::Edit()
{
    if (Editing())
        return;
    if (FRows.empty()) {
        Append();
        return;
    }
    // Relies on FCurrent pointing at a row whenever FRows is not empty, as Open, Post and Delete
    // arrange.
    FBuffer = FRows[size_t(FCurrent)];
    FState = dsEdit;
}

void TFbEditDataSet::SetValue(const QString &field, const QVariant &value)
{
    if (!Editing())
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    // Only an empty QString becomes NULL; an empty QByteArray is stored as it is.
    const bool emptyText = value.typeId() == QMetaType::QString && value.toString().isEmpty();
    FBuffer[size_t(FieldIndex(field))] = emptyText ? QVariant() : value;
}

bool TFbEditDataSet::Post()
{
    if (!Editing())
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (BeforePost && !BeforePost(*this))
        return false;
    // The required fields are checked after BeforePost, so the hook can still fill them in. A
    // missing value raises and leaves the row in edit.
    for (const QString &name : RequiredFields)
        if (!FBuffer[size_t(FieldIndex(name))].isValid())
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(name));
    try {
        if (FState == dsInsert)
            Run(InsertSQL, FBuffer, FBuffer);
        else
            Run(UpdateSQL, FBuffer, FRows[size_t(FCurrent)]);
    } catch (const EFbError &e) {
        if (!OnPostError)
            throw;
        OnPostError(*this, e);
        return false;
    }
    if (FState == dsInsert) {
        FRows.push_back(FBuffer);
        FCurrent = RecordCount() - 1;
    } else {
        FRows[size_t(FCurrent)] = FBuffer;
    }
    FBuffer.clear();
    FState = dsBrowse;
    return true;
}

void TFbEditDataSet::Cancel()
{
    if (!Editing())
        return;
    FBuffer.clear();
    FState = dsBrowse;
}

void TFbEditDataSet::Delete()
{
    // A row not yet inserted is just dropped, with no statement. Otherwise a pending edit is
    // discarded, not posted. The row leaves the list only after the delete statement succeeds.
    // Deleting the last of 3 rows (index 2) moves the cursor to 1; deleting the only row leaves it
    // at -1.
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    Cancel();
    if (FRows.empty())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    Run(DeleteSQL, FRows[size_t(FCurrent)], FRows[size_t(FCurrent)]);
    FRows.erase(FRows.begin() + FCurrent);
    if (FCurrent >= RecordCount())
        FCurrent = RecordCount() - 1;
}

void TFbEditDataSet::Run(const QString &sql, const std::vector<QVariant> &values, const std::vector<QVariant> &old)
{
    // SetSQL frees the previous statement, so each run prepares its statement again.
    FWrite.SetSQL(sql);
    for (int i = 0; i < FWrite.Params.Count(); ++i) {
        TFbParam &p = FWrite.Params.Param(i);
        // Parameter names are stored upper-cased, so the prefix test matches them: "OLD_ID" takes
        // column ID from the old row. A name with no matching column raises EDatabaseError.
        const bool isOld = p.Name.startsWith(QLatin1String("OLD_"));
        const int column = FieldIndex(isOld ? p.Name.mid(4) : p.Name);
        p.Value = (isOld ? old : values)[size_t(column)];
    }
    FWrite.ExecQuery();
    FWrite.Close();
}
