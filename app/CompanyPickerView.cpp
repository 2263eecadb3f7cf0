// The window of the company picker.
#include "app/CompanyPicker.h"
#include "app/FormViews.h"
#include "app/LoginForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The picker's window: one grid of names, whose keys and buttons are passed to the TfmEmpresas
// form.
class TCompanyPickerView : public TFormView {
public:
    TCompanyPickerView(TfmEmpresas &form, const QStringList &companies, TUiPort &ui, QWidget *parent)
        : TFormView(form, ui, parent), picker(form), companies(companies)
    {
        auto *layout = new QVBoxLayout(this);
        grid = new QTableWidget(this);
        grid->setObjectName(QStringLiteral("dbEmpresas"));
        grid->setColumnCount(1);
        grid->setHorizontalHeaderLabels({QStringLiteral("NOMBRE_CORTO")});
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->verticalHeader()->hide();
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The filter catches the grid's key presses before the grid handles them.
        grid->installEventFilter(this);
        layout->addWidget(grid);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        auto *accept = new QPushButton(QStringLiteral("Aceptar"), this);
        auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
        // Without auto-default a button would take Enter; Enter is meant to reach the event filter
        // instead.
        accept->setAutoDefault(false);
        cancel->setAutoDefault(false);
        buttons->addWidget(accept);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        // A cleared grid reports row -1, which is ignored so Row stays in range.
        connect(grid, &QTableWidget::currentCellChanged, this, [this](int row) {
            if (row >= 0)
                picker.Row = row;
        });
        connect(accept, &QPushButton::clicked, this, [this] { Call([this] { picker.btnAceptarClick(); }); });
        connect(cancel, &QPushButton::clicked, this, [this] { Call([this] { picker.btnCancelarClick(); }); });
    }

protected:
    void Load() override
    {
        grid->setRowCount(int(companies.size()));
        for (int i = 0; i < companies.size(); ++i)
            grid->setItem(i, 0, new QTableWidgetItem(companies[i]));
        if (!companies.isEmpty())
            grid->setCurrentCell(picker.Row, 0);
        grid->setFocus();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Call([this] { picker.btnAceptarClick(); });
            return true;
        }
        const QString text = key->text();
        // Keys without printable text, such as arrows, go on to the grid for its own navigation.
        if (text.isEmpty() || !text[0].isPrint())
            return false;
        // Each printable key replaces the whole search text, so the search matches on one
        // character at a time.
        Call([this, text] { picker.dbEmpresasKeyPress(text); });
        return true;
    }

private:
    TfmEmpresas &picker;
    // Refers to the form's list, which must outlive the view.
    const QStringList &companies;
    QTableWidget *grid;
};

} // namespace

std::unique_ptr<TFormView> MakeCompanyPickerView(TfmEmpresas &form, TUiPort &ui, QWidget *parent)
{
    return std::make_unique<TCompanyPickerView>(form, form.Companies(), ui, parent);
}
