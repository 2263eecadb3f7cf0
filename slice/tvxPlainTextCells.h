#pragma once

// The cells of the grid's tab-separated text, written the way spreadsheets write and read
// pasted text: one line per grid row, one tab between cells. A cell whose text holds a tab or
// a line break (CR LF, LF or CR) stands in double quotes with its own quotes doubled, so that
// it stays one cell of its own row; so does a text whose first character other than a blank is
// a double quote, which a reader would otherwise take for an opening quote. Any other text
// stands as it is.

#include <QString>
#include <QStringList>

QString PlainTextCell(const QString &AText);
// The cells of one line, each as PlainTextCell writes it, tab-separated (no line end).
QString PlainTextLine(const QStringList &ACells);
