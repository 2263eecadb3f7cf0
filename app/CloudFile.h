#pragma once
// The text file and the statement of an upload to the cloud database.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TDataSet;
class TField;

// The company key of the cloud tables: letters, digits and "_", 1 to 40 of
// them, so that the table names it makes need no quoting to be safe.
bool IsValidCloudCompanyKey(const QString &key);

// A text with every single quote removed.
QString ReemplazaCad(const QString &Cadena);

// A column or table name quoted for MySQL: in backticks, a backtick doubled.
QString CloudQuotedName(const QString &name);

// One value of the current row as the upload file holds it: a date, time or
// date-time as "YYYY-MM-DD HH:MM:SS" (a null one as the date-time zero,
// 1899-12-30 00:00:00); a plain text without its single quotes (a null one
// empty); anything else without its single quotes, a number with "." as
// decimal separator, and a null one as \N, which the server loads as NULL.
// "\", ";", CR and LF are escaped by a backslash, so that a value holding
// them loads as it is.
QString CloudFieldText(const TField &field);

// The line of the query's current row: its values in column order, separated
// by ";", in Windows-1252, without the line end.
QByteArray CloudFileLine(const TDataSet &query);

// The load statement, six lines: the file (its path already escaped for a
// quoted text), REPLACE into the table, ";" between fields, CR LF between
// lines, and the columns by name.
QString CloudLoadStatement(const QString &escapedPath, const QString &table, const QStringList &columns);

// The upload file, in a temporary folder of this user's alone (mode 0700),
// created for the owner only (0600): the rows may be what others should not
// read. The folder and the file go with this object, however the upload ends.
class TCloudUploadFile {
public:
    // `name` is the file's name in the folder ("/" in it becomes "_").
    // Raises EFileError when the folder cannot be made.
    explicit TCloudUploadFile(const QString &name);
    QString Path() const { return path_; }
    // Creates the file for writing; raises EFileError when it cannot.
    void Open(QFile &file) const;

private:
    QTemporaryDir dir_;
    QString path_;
};
