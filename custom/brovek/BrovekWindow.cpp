/*
 * Builds the query-builder dialog: a tree of a Firebird database's user tables and their columns
 * beside an editor holding a file's query. The constructor lays out the widgets, loads the file's
 * text, then reads the catalogue. A failed read leaves what was read so far in the tree and puts
 * the message in the status line and in DatabaseError. A double click inserts a tree item's name
 * at the cursor. Accepting writes the editor back through QSaveFile and closes only when that
 * succeeds.
 */
#include "custom/brovek/BrovekWindow.h"

#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbQuery.h"
#include "platform/firebird/FbTransaction.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeWidget>
#include <QVBoxLayout>

TBrovekWindow::TBrovekWindow(const QString &user, const QString &password, const QString &database,
                             const QString &file, QWidget *parent)
    : QDialog(parent), file_(file)
{
    setWindowTitle(QStringLiteral("Constructor de consultas"));
    auto *layout = new QVBoxLayout(this);
    auto *panes = new QHBoxLayout;
    tables_ = new QTreeWidget(this);
    tables_->setObjectName(QStringLiteral("tables"));
    tables_->setHeaderLabel(QStringLiteral("Tablas"));
    sql_ = new QPlainTextEdit(this);
    sql_->setObjectName(QStringLiteral("sql"));
    panes->addWidget(tables_, 1);
    panes->addWidget(sql_, 2);
    layout->addLayout(panes);
    status_ = new QLabel(this);
    layout->addWidget(status_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *accept = new QPushButton(QStringLiteral("Aceptar"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(900, 560);

    // A file that cannot be opened leaves the editor empty; accepting later creates it.
    QFile in(file_);
    if (in.open(QIODevice::ReadOnly))
        sql_->setPlainText(QString::fromUtf8(in.readAll()));
    // Called once the widgets exist, since ReadDatabase fills tables_ and status_.
    ReadDatabase(user, password, database);

    connect(tables_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { InsertName(item); });
    connect(accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TBrovekWindow::ReadDatabase(const QString &user, const QString &password, const QString &database)
{
    try {
        // The database, transaction and query are locals that live only for this call; the tree
        // keeps only the names that were read.
        TFbDatabase db;
        db.DatabaseName = database;
        db.SetLoginParams(user, password);
        db.Open();
        TFbTransaction tr(&db);
        // The catalogue is only read, so the transaction is marked read-only.
        tr.ReadOnly = true;
        TFbQuery columns(&db, &tr);
        // Selects non-system relations (a null flag counts as user) joined with their fields,
        // ordered by relation and then by field position, so each table's columns arrive together
        // in their declared order. TRIM drops the padding of the catalogue's CHAR names.
        columns.SetSQL(QStringLiteral(
            "SELECT TRIM(R.RDB$RELATION_NAME), TRIM(F.RDB$FIELD_NAME) FROM RDB$RELATIONS R\r\n"
            "JOIN RDB$RELATION_FIELDS F ON F.RDB$RELATION_NAME = R.RDB$RELATION_NAME\r\n"
            "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0\r\n"
            "ORDER BY R.RDB$RELATION_NAME, F.RDB$FIELD_POSITION"));
        columns.ExecQuery();
        QTreeWidgetItem *table = nullptr;
        while (columns.Next()) {
            const QString name = columns.Value(0).toString();
            // Rows come grouped by table, so a new top-level item starts only when the name
            // changes; e.g. rows (A,X), (A,Y), (B,Z) give A holding X and Y, then B holding Z.
            if (!table || table->text(0) != name)
                table = new QTreeWidgetItem(tables_, {name});
            new QTreeWidgetItem(table, {columns.Value(1).toString()});
        }
        status_->setText(database);
    } catch (const Exception &e) {
        databaseError_ = e.Message;
        status_->setText(e.Message);
    }
}

// E.g. double-clicking column NOMBRE under table CLIENTES inserts CLIENTES.NOMBRE, while
// double-clicking CLIENTES itself inserts just CLIENTES.
void TBrovekWindow::InsertName(QTreeWidgetItem *item)
{
    // A column is written with its table, as the query's select list wants it.
    const QString name = item->parent() ? item->parent()->text(0) + QLatin1Char('.') + item->text(0) : item->text(0);
    sql_->insertPlainText(name);
}

// Overrides QDialog::accept, so the dialog ends with Accepted only after the file has been
// written.
void TBrovekWindow::accept()
{
    QSaveFile out(file_);
    QString text = sql_->toPlainText();
    // The saved text always ends in a newline; e.g. "SELECT 1" is written as "SELECT 1\n".
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    // If the open, the write or the commit fails, QSaveFile leaves the old file as it was, and the
    // dialog stays open for another try.
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit()) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("No se pudo escribir la consulta en ") + file_);
        return;
    }
    QDialog::accept();
}
