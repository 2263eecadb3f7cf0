#include "platform/firebird/FbEditDataSet.h"

#include "platform/data/DataSet.h"
#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbTransaction.h"

TFbEditDataSet::TFbEditDataSet(TFbDatabase *db, TFbTransaction *tr) : select_(db, tr), write_(db, tr) {}

// --- reading ---

void TFbEditDataSet::SetSelectSQL(const QString &sql)
{
    Close();
    select_.SetSQL(sql);
}

void TFbEditDataSet::Open()
{
    if (Active())
        return;
    select_.ExecQuery();
    fields_.clear();
    for (int i = 0; i < select_.FieldCount(); ++i)
        fields_ << select_.Column(i).Name.toUpper();
    rows_.clear();
    while (select_.Next()) {
        std::vector<QVariant> row;
        for (int i = 0; i < select_.FieldCount(); ++i) {
            const QVariant v = select_.Value(i);
            const short scale = select_.Column(i).Scale;
            row.push_back(v.isValid() && scale < 0 ? QVariant(FbScaledToString(v.toLongLong(), scale)) : v);
        }
        rows_.push_back(std::move(row));
    }
    select_.Close();
    current_ = rows_.empty() ? -1 : 0;
    state_ = dsBrowse;
}

void TFbEditDataSet::Close()
{
    rows_.clear();
    buffer_.clear();
    current_ = -1;
    state_ = dsInactive;
}

int TFbEditDataSet::FieldIndex(const QString &field) const
{
    const int i = int(fields_.indexOf(field.toUpper()));
    if (i < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(field));
    return i;
}

QVariant TFbEditDataSet::Value(const QString &field) const
{
    const int i = FieldIndex(field);
    if (Editing())
        return buffer_[size_t(i)];
    return current_ >= 0 ? rows_[size_t(current_)][size_t(i)] : QVariant();
}

QVariant TFbEditDataSet::RowValue(int row, const QString &field) const
{
    if (row < 0 || row >= RecordCount())
        return QVariant();
    return rows_[size_t(row)][size_t(FieldIndex(field))];
}

void TFbEditDataSet::SetRecNo(int row)
{
    if (Editing() && !Post())
        return;
    if (row >= 0 && row < RecordCount())
        current_ = row;
}

// --- editing ---

void TFbEditDataSet::Append()
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (Editing() && !Post())
        return;
    buffer_.assign(size_t(fields_.size()), QVariant());
    state_ = dsInsert;
    if (OnNewRecord)
        OnNewRecord(*this);
}

void TFbEditDataSet::Edit()
{
    if (Editing())
        return;
    if (rows_.empty()) {
        Append();
        return;
    }
    buffer_ = rows_[size_t(current_)];
    state_ = dsEdit;
}

void TFbEditDataSet::SetValue(const QString &field, const QVariant &value)
{
    if (!Editing())
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    const bool emptyText = value.typeId() == QMetaType::QString && value.toString().isEmpty();
    buffer_[size_t(FieldIndex(field))] = emptyText ? QVariant() : value;
}

bool TFbEditDataSet::Post()
{
    if (!Editing())
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (BeforePost && !BeforePost(*this))
        return false;
    for (const QString &name : RequiredFields)
        if (!buffer_[size_t(FieldIndex(name))].isValid())
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(name));
    if (state_ == dsInsert) {
        Run(InsertSQL, buffer_, buffer_);
        rows_.push_back(buffer_);
        current_ = RecordCount() - 1;
    } else {
        Run(UpdateSQL, buffer_, rows_[size_t(current_)]);
        rows_[size_t(current_)] = buffer_;
    }
    buffer_.clear();
    state_ = dsBrowse;
    return true;
}

void TFbEditDataSet::Cancel()
{
    if (!Editing())
        return;
    buffer_.clear();
    state_ = dsBrowse;
}

void TFbEditDataSet::Delete()
{
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    Cancel();
    if (rows_.empty())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    Run(DeleteSQL, rows_[size_t(current_)], rows_[size_t(current_)]);
    rows_.erase(rows_.begin() + current_);
    if (current_ >= RecordCount())
        current_ = RecordCount() - 1;
}

void TFbEditDataSet::Run(const QString &sql, const std::vector<QVariant> &values, const std::vector<QVariant> &old)
{
    write_.SetSQL(sql);
    for (int i = 0; i < write_.Params.Count(); ++i) {
        TFbParam &p = write_.Params.Param(i);
        const bool isOld = p.Name.startsWith(QLatin1String("OLD_"));
        const int column = FieldIndex(isOld ? p.Name.mid(4) : p.Name);
        p.Value = (isOld ? old : values)[size_t(column)];
    }
    write_.ExecQuery();
    write_.Close();
}
