/*
 * An editable table over a TFbEditDataSet that shows the stored records, then the row being
 * inserted if there is one, then one blank row. Load rebuilds the cells with loading_ set, so the
 * signals that Load itself triggers are ignored. Cell edits, row changes, cell buttons,
 * Control+Delete and focus leaving the grid each become a dataset operation passed to run_.
 * Delegates add pick lists and length limits per column. TDataSetGridView puts a tool bar above
 * the grid, and each of its buttons commits the open cell editor before running.
 */
#include "app/DataSetGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The drop-down list of a column: the cell takes the text chosen.
class TPickDelegate : public QStyledItemDelegate {
public:
    TPickDelegate(QStringList items, QObject *parent) : QStyledItemDelegate(parent), items_(std::move(items)) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        combo->addItems(items_);
        auto *self = const_cast<TPickDelegate *>(this);
        // Commits as soon as an item is chosen, so the cell gets the text without waiting for the
        // editor to close; createEditor is const, so the signal is emitted through a non-const
        // pointer.
        connect(combo, &QComboBox::activated, self, [self, combo] { emit self->commitData(combo); });
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        // findText gives -1 for a value not in the list, so such a cell opens on the first item.
        combo->setCurrentIndex(std::max(0, combo->findText(index.data().toString())));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText());
    }

private:
    QStringList items_;
};

// A column whose cells take no more characters than its field holds.
class TLengthDelegate : public QStyledItemDelegate {
public:
    TLengthDelegate(int maxLength, QObject *parent) : QStyledItemDelegate(parent), maxLength_(maxLength) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Editors that are not line edits are left without a limit.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setMaxLength(maxLength_);
        return editor;
    }

private:
    int maxLength_;
};

} // namespace

TDataSetGrid::TDataSetGrid(TFbEditDataSet &data, std::vector<TDataSetColumn> columns, TRunner run, QWidget *parent)
    : QTableWidget(0, int(columns.size()), parent), data_(data), columns_(std::move(columns)), run_(std::move(run))
{
    const int charWidth = fontMetrics().averageCharWidth();
    QStringList titles;
    for (const TDataSetColumn &column : columns_)
        titles << column.Title;
    setHorizontalHeaderLabels(titles);
    for (int c = 0; c < int(columns_.size()); ++c) {
        const TDataSetColumn &column = columns_[size_t(c)];
        // A width of 10 characters at an average width of 7 pixels asks for 70 pixels, but never
        // less than the header needs.
        setColumnWidth(c, std::max(column.Width * charWidth, horizontalHeader()->sectionSizeHint(c)));
        // A pick list takes precedence, so MaxLength is ignored on a column that has one.
        if (!column.PickShown.isEmpty())
            setItemDelegateForColumn(c, new TPickDelegate(column.PickShown, this));
        else if (column.MaxLength > 0)
            setItemDelegateForColumn(c, new TLengthDelegate(column.MaxLength, this));
    }
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);

    connect(this, &QTableWidget::cellChanged, this, [this](int row, int column) { CellEdited(row, column); });
    connect(this, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previous) { RowEntered(row, previous); });
    // Leaving the grid for another control of its window posts the row (or
    // runs the window's exit handler); a message box or another window
    // taking the focus is no leaving.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // Focus must move from the grid or one of its children to a widget outside the grid.
        const bool left = old && (old == this || isAncestorOf(old)) && now && now != this && !isAncestorOf(now);
        // A widget in another window (a message box, for example) is not leaving, and the focus
        // changes that Load causes are ignored.
        if (!left || loading_ || now->window() != window())
            return;
        if (OnExit)
            run_(OnExit);
        else if (data_.Editing())
            run_([this] { data_.Post(); });
    });
}

// Returns -1 when nothing is in edit. An inserted row sits at index RecordCount, just after the
// stored rows.
int TDataSetGrid::EditedRow() const
{
    if (data_.State() == dsInsert)
        return data_.RecordCount();
    return data_.State() == dsEdit ? data_.RecNo() : -1;
}

bool TDataSetGrid::IsBlankRow(int row) const
{
    // With 3 stored rows the blank row is row 3, or row 4 while a row is being inserted.
    return row == data_.RecordCount() + (data_.State() == dsInsert ? 1 : 0);
}

void TDataSetGrid::Load()
{
    loading_ = true;
    const int stored = data_.Active() ? data_.RecordCount() : 0;
    // 3 stored rows while inserting give 3 + 1 + 1 = 5 rows; an inactive dataset gives no rows and
    // no blank row.
    setRowCount(data_.Active() ? stored + (data_.State() == dsInsert ? 1 : 0) + 1 : 0);
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            ShowCell(r, c);
    // The cursor stays on the edited row and follows the dataset's row; the
    // blank row keeps it.
    int row = currentRow();
    // A stale cursor (outside the rows, or on a stored row other than the current record) moves to
    // the current record, or to the last row when RecNo is negative.
    if (data_.Editing())
        row = EditedRow();
    else if (row < 0 || row >= rowCount() || (row < stored && row != data_.RecNo()))
        row = data_.RecNo() >= 0 ? data_.RecNo() : rowCount() - 1;
    // Runs while loading_ is still set, so RowEntered does not treat the move as a user's move.
    if (row != currentRow() && row >= 0)
        setCurrentCell(row, std::max(0, currentColumn()));
    loading_ = false;
}

QString TDataSetGrid::CellText(int row, const TDataSetColumn &column) const
{
    QVariant value;
    // The edited row shows the dataset's live, unposted values; the blank row gets a null value,
    // which shows as empty text.
    if (row == EditedRow())
        value = data_.Value(column.Field);
    else if (row < data_.RecordCount())
        value = data_.RowValue(row, column.Field);
    if (column.Shown)
        return column.Shown(value);
    // A stored value missing from the pick list is shown as it is.
    const int pick = int(column.PickStored.indexOf(value.toString()));
    return pick >= 0 ? column.PickShown.value(pick) : value.toString();
}

void TDataSetGrid::ShowCell(int row, int column)
{
    const TDataSetColumn &def = columns_[size_t(column)];
    QTableWidgetItem *cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        // Flags are set only when the cell is created; button columns take their value from the
        // button, not from typing.
        if (def.ReadOnly || def.OnButton)
            cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        setItem(row, column, cell);
    }
    const QString text = CellText(row, def);
    // A cell whose text is already right is left untouched.
    if (cell->text() != text)
        cell->setText(text);
    // The button widget is created once per cell and kept through later loads.
    if (def.OnButton && !cellWidget(row, column)) {
        // The button sits at the right of the cell, its text showing beside it.
        auto *holder = new QWidget;
        auto *line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->addStretch();
        auto *button = new QToolButton(holder);
        button->setObjectName(def.Field);
        button->setText(QStringLiteral("..."));
        line->addWidget(button);
        setCellWidget(row, column, holder);
        connect(button, &QToolButton::clicked, this, [this, row, column] { ButtonPressed(row, column); });
    }
}

bool TDataSetGrid::EditRow(int row)
{
    // Posts the row in edit before it moves to another one; a refused post returns false and
    // leaves that row in edit.
    if (data_.Editing() && EditedRow() == row)
        return true;
    if (data_.Editing() && !data_.Post())
        return false;
    if (IsBlankRow(row)) {
        data_.Append();
    } else {
        data_.SetRecNo(row);
        data_.Edit();
    }
    // Reads the state back, so an Append or Edit that did not take effect also returns false.
    return data_.Editing();
}

void TDataSetGrid::CellEdited(int row, int column)
{
    if (loading_)
        return;
    const TDataSetColumn &def = columns_[size_t(column)];
    QString text = item(row, column)->text();
    // An editor closed as it opened (Tab through a cell, a tool button
    // pressed in the blank row) hands its text back unchanged: no edit.
    if (text == CellText(row, def))
        return;
    // The shown text maps back to its stored value: with PickShown {"Yes","No"} and PickStored
    // {"1","0"}, choosing "No" stores "0".
    const int pick = int(def.PickShown.indexOf(text));
    if (pick >= 0)
        text = def.PickStored.value(pick);
    // EditRow runs inside the runner too, so a refused post of another row reaches the message
    // boxes.
    run_([this, row, field = def.Field, text] {
        if (EditRow(row))
            data_.SetValue(field, text);
    });
}

void TDataSetGrid::RowEntered(int row, int previous)
{
    if (loading_ || row == previous || row < 0)
        return;
    run_([this, row] {
        // A refused post stops the move; the blank row and an inserted row leave RecNo where it
        // is.
        if (data_.Editing() && row != EditedRow() && !data_.Post())
            return;
        if (row < data_.RecordCount())
            data_.SetRecNo(row);
    });
}

void TDataSetGrid::ButtonPressed(int row, int column)
{
    // The button's row is put in edit (the blank row is appended) before its handler runs.
    run_([this, row, column] {
        if (EditRow(row))
            columns_[size_t(column)].OnButton();
    });
}

void TDataSetGrid::DeleteRow()
{
    const int row = currentRow();
    run_([this, row] {
        // Deleting the row in edit cancels the edit instead of removing a stored record.
        if (data_.Editing() && row == EditedRow()) {
            data_.Delete(); // drops the edit; a new row goes without a trace
            return;
        }
        if (row < 0 || row >= data_.RecordCount())
            return;
        data_.SetRecNo(row);
        // Deletes only when no row is still in edit after the move.
        if (!data_.Editing())
            data_.Delete();
    });
}

void TDataSetGrid::keyPressEvent(QKeyEvent *event)
{
    // Only Control with no other modifier deletes; every other key keeps the table's behaviour.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier)
        DeleteRow();
    else
        QTableWidget::keyPressEvent(event);
}

void TDataSetGrid::CommitEdit()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        // Committing first sets the cell's text, which goes through CellEdited; only then is the
        // editor closed.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

TDataSetGridView::TDataSetGridView(TAppForm &form, TUiPort &ui, QWidget *parent, TFbEditDataSet &data,
                                   const QString &gridName, std::vector<TDataSetColumn> columns,
                                   const std::vector<TToolBarButton> &buttons, const QStringList &notes)
    : TFormView(form, ui, parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    for (const TToolBarButton &b : buttons) {
        QToolButton *button = MakeToolButton(this, b.Name, b.Caption, b.Hint);
        bar->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, handler = b.Handler] {
            Call([this, handler] {
                grid_->CommitEdit();
                handler();
            });
        });
    }
    bar->addStretch();
    layout->addLayout(bar);
    int width = 0;
    for (const TDataSetColumn &c : columns)
        width += c.Width;
    grid_ = new TDataSetGrid(data, std::move(columns), [this](const std::function<void()> &h) { Call(h); }, this);
    grid_->setObjectName(gridName);
    layout->addWidget(grid_);
    for (const QString &note : notes)
        layout->addWidget(new QLabel(note, this));
    // The window is as wide as the column widths plus 4 characters, never less than 60 characters,
    // and 360 pixels high.
    resize(std::max(width + 4, 60) * fontMetrics().averageCharWidth(), 360);
}
