#pragma once

#include "app/FormView.h"

#include "platform/firebird/FbEditDataSet.h"

#include <QStringList>
#include <QTableWidget>

#include <functional>
#include <vector>

// One column of a grid over a dataset.
struct TDataSetColumn {
    QString Field;
    QString Title;
    int Width = 10; // in characters; never narrower than the title
    bool ReadOnly = false;
    // A drop-down list: the texts offered and the value stored for each.
    QStringList PickShown, PickStored;
    // The column's "..." button; it runs with the row in edit.
    std::function<void()> OnButton;
    // What a read-only cell shows instead of its value (a stored password).
    std::function<QString(const QVariant &)> Shown;
    int MaxLength = 0; // the characters a cell takes; 0 for no limit
};

// The editable grid of the catalogue windows: the rows of a dataset, the one
// being inserted, and a blank row at the end where typing starts a new one.
// Typing edits the row under the cursor (a cell left as it was edits
// nothing); moving to another row posts it, as leaving the grid does unless
// the window handles that itself, and a refused post brings the cursor back
// to it; Control +
// Delete deletes the row. Every change goes through the window's runner, so
// that refusals and errors reach the message boxes and the window reloads.
class TDataSetGrid : public QTableWidget {
public:
    using TRunner = std::function<void(const std::function<void()> &)>;
    TDataSetGrid(TFbEditDataSet &data, std::vector<TDataSetColumn> columns, TRunner run, QWidget *parent);

    // Shows the dataset again; the window's Load calls it.
    void Load();
    // Hands a cell being typed into to the dataset, as a post does before it
    // writes: the tool bar's buttons call it first.
    void CommitEdit();
    // Leaving the grid for another control of its window; unset, the row
    // being edited or inserted is posted.
    std::function<void()> OnExit;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int EditedRow() const;
    bool IsBlankRow(int row) const;
    // Puts the row under the cursor into edit; false when a refused post keeps another row in edit.
    bool EditRow(int row);
    void CellEdited(int row, int column);
    void RowEntered(int row, int previous);
    void ButtonPressed(int row, int column);
    void DeleteRow();
    QString CellText(int row, const TDataSetColumn &column) const;
    void ShowCell(int row, int column);

    TFbEditDataSet &data_;
    std::vector<TDataSetColumn> columns_;
    TRunner run_;
    bool loading_ = false;
};

// A button of a catalogue window's tool bar.
struct TToolBarButton {
    QString Name, Caption, Hint;
    std::function<void()> Handler;
};

// The window of a catalogue: its tool bar, the grid and the notes under it.
// A button first hands the cell being typed into to the dataset.
class TDataSetGridView : public TFormView {
public:
    TDataSetGridView(TAppForm &form, TUiPort &ui, QWidget *parent, TFbEditDataSet &data, const QString &gridName,
                     std::vector<TDataSetColumn> columns, const std::vector<TToolBarButton> &buttons,
                     const QStringList &notes);

protected:
    void Load() override { grid_->Load(); }

private:
    TDataSetGrid *grid_;
};
