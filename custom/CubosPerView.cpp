// The windows of the custom-cube list and of its SQL viewer.
#include "custom/CubosPer.h"
#include "custom/CustomViews.h"

#include "app/QtUiPort.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

class TCubosPerView : public TFormView {
public:
    // Builds the cube list: a bar of four buttons, a read-only two-column grid of the rows of
    // dsCubos, and a caption. Each button and the double click forward to the list form through
    // Call.
    TCubosPerView(TfmCubosPer &form, TUiPort &ui, QWidget *parent) : TFormView(form, ui, parent), list(form)
    {
        auto *layout = new QVBoxLayout(this);
        auto *bar = new QHBoxLayout;
        auto *open = MakeToolButton(this, QStringLiteral("tbAbrir"), QStringLiteral("Abrir Cubo"), QStringLiteral("Abrir Cubo"));
        add = MakeToolButton(this, QStringLiteral("tbNuevo"), QStringLiteral("Nuevo Cubo"), QStringLiteral("Nuevo Cubo"));
        modify = MakeToolButton(this, QStringLiteral("tbModificar"), QStringLiteral("Modificar Cubo"),
                                QStringLiteral("Modificar Cubo"));
        auto *quit = MakeToolButton(this, QStringLiteral("ToolButton1"), QStringLiteral("Salir"), QStringLiteral("Salir"));
        for (QToolButton *b : {open, add, modify, quit})
            bar->addWidget(b);
        bar->addStretch();
        layout->addLayout(bar);
        // Starts with no rows; Load sets the count from the dataset.
        grid = new QTableWidget(0, 2, this);
        grid->setObjectName(QStringLiteral("dbCubos"));
        grid->setHorizontalHeaderLabels({QStringLiteral("Clave"), QStringLiteral("Nombre del Cubo")});
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->verticalHeader()->hide();
        // Display widths of 20 and 70 characters.
        const int charWidth = grid->fontMetrics().averageCharWidth();
        // With an average character width of 7 pixels, the columns are 140 and 490 pixels wide.
        grid->setColumnWidth(0, 20 * charWidth);
        grid->setColumnWidth(1, 70 * charWidth);
        layout->addWidget(grid);
        caption = new QLabel(this);
        caption->setObjectName(QStringLiteral("Label1"));
        layout->addWidget(caption);
        // 100 characters wide, a little more than the two columns together.
        resize(100 * charWidth, 400);

        connect(open, &QToolButton::clicked, this, [this] { Call([this] { list.tbAbrirClick(); }); });
        connect(add, &QToolButton::clicked, this, [this] { Call([this] { list.tbNuevoClick(); }); });
        connect(modify, &QToolButton::clicked, this, [this] { Call([this] { list.tbModificarClick(); }); });
        connect(quit, &QToolButton::clicked, this, [this] { Call([this] { list.ToolButton1Click(); }); });
        // Moves the dataset to the row the cursor moved to, so grid row r is record r. This is
        // skipped while Load fills the grid, and for row -1, which the grid reports when it has no
        // current row.
        connect(grid, &QTableWidget::currentCellChanged, this, [this](int row) {
            if (!loadingRows && row >= 0)
                list.dsCubos.SetRecNo(row);
        });
        // A double click on any cell shows the current row's SQL in the viewer.
        connect(grid, &QTableWidget::cellDoubleClicked, this, [this] { Call([this] { list.dbCubosDblClick(); }); });
    }

protected:
    // Copies the list form's state into the window; loadingRows keeps the selection changes made
    // here from moving the dataset.
    void Load() override
    {
        add->setVisible(list.tbNuevoVisible);
        modify->setVisible(list.tbModificarVisible);
        caption->setText(list.Label1);
        loadingRows = true;
        const TFbEditDataSet &rows = list.dsCubos;
        // An inactive dataset shows no rows.
        grid->setRowCount(rows.Active() ? rows.RecordCount() : 0);
        for (int r = 0; r < grid->rowCount(); ++r) {
            grid->setItem(r, 0, new QTableWidgetItem(rows.RowValue(r, QStringLiteral("CLAVE")).toString()));
            grid->setItem(r, 1, new QTableWidgetItem(rows.RowValue(r, QStringLiteral("NOMBRE")).toString()));
        }
        // Selects the dataset's current record; a negative RecNo leaves nothing selected.
        if (rows.RecNo() >= 0)
            grid->selectRow(rows.RecNo());
        loadingRows = false;
    }

private:
    TfmCubosPer &list;
    QToolButton *add, *modify;
    QTableWidget *grid;
    QLabel *caption;
    bool loadingRows = false;
};

// A read-only view of one query's text, with an Aceptar button that runs the form's
// btnAceptarClick.
class TCubosPerDetView : public TFormView {
public:
    TCubosPerDetView(TfmCubosPerDet &form, TUiPort &ui, QWidget *parent) : TFormView(form, ui, parent), viewer(form)
    {
        auto *layout = new QVBoxLayout(this);
        memo = new QPlainTextEdit(this);
        memo->setObjectName(QStringLiteral("Memo1"));
        memo->setReadOnly(true);
        layout->addWidget(memo);
        auto *accept = new QPushButton(QStringLiteral("Aceptar"), this);
        accept->setObjectName(QStringLiteral("btnAceptar"));
        // Pressing Enter presses Aceptar.
        accept->setDefault(true);
        layout->addWidget(accept, 0, Qt::AlignRight);
        resize(640, 420);
        connect(accept, &QPushButton::clicked, this, [this] { Call([this] { viewer.btnAceptarClick(); }); });
    }

protected:
    void Load() override { memo->setPlainText(TQtUiPort::DisplayText(viewer.Memo1)); }

private:
    TfmCubosPerDet &viewer;
    QPlainTextEdit *memo;
};

} // namespace

std::unique_ptr<TFormView> MakeCubosPerView(TfmCubosPer &form, TUiPort &ui, QWidget *parent)
{
    return std::make_unique<TCubosPerView>(form, ui, parent);
}

std::unique_ptr<TFormView> MakeCubosPerDetView(TfmCubosPerDet &form, TUiPort &ui, QWidget *parent)
{
    return std::make_unique<TCubosPerDetView>(form, ui, parent);
}
