#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// The query builder: the tables and columns of a Firebird database beside
// the query of an exchange file. A double click writes a name into the query
// at the cursor; "Aceptar" writes the query back into the file.
class TBrovekWindow : public QDialog {
public:
    // The password comes from the caller's environment, never its command line.
    TBrovekWindow(const QString &user, const QString &password, const QString &database, const QString &file,
                  QWidget *parent = nullptr);

    // What reading the database said when it failed; empty when it was read.
    QString DatabaseError() const { return databaseError_; }

    void accept() override;

private:
    void ReadDatabase(const QString &user, const QString &password, const QString &database);
    void InsertName(QTreeWidgetItem *item);

    QString file_;
    QString databaseError_;
    QTreeWidget *tables_;
    QPlainTextEdit *sql_;
    QLabel *status_;
};
