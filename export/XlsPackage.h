#pragma once

#include <QDateTime>
#include <QIODevice>
#include <QString>

#include <functional>

class TBiffWorkbook;
class TStream;

// The document properties of a workbook file's two summary streams.
struct TXlsSummary {
    QString Title, Subject, Author, Keywords, Revision, AppName, Comment;
    QString Category, Company, Manager;
    QDateTime CreationTime; // local time; stored as creation and last-save time
    qint32 Access = 0;      // security value
};

// Local wall-clock time as a file time (100-ns intervals since 1601), without a
// time-zone change.
quint64 LocalFileTime(const QDateTime &local);

// Packs a workbook into an Excel 97-2003 file: the "Workbook" stream (flushed
// through a record stream, in temporary files when Cached) and the
// SummaryInformation and DocumentSummaryInformation property sets.
// The file goes to the target as it is laid out: the "Workbook" stream is copied
// there from its spill files, never held in memory whole.
void SaveXlsDocument(TBiffWorkbook &workbook, const TXlsSummary &summary, QIODevice &target, bool cached = true);
void SaveXlsDocument(TBiffWorkbook &workbook, const TXlsSummary &summary, TStream &target, bool cached = true);
// Hands the file to Write piece by piece.
using TXlsWrite = std::function<void(const char *AData, qint64 ASize)>;
void SaveXlsDocument(TBiffWorkbook &workbook, const TXlsSummary &summary, const TXlsWrite &write, bool cached = true);
