#include "export/XlsPackage.h"

#include "export/BiffStream.h"
#include "export/BiffWorkbook.h"
#include "export/CbffDocument.h"
#include "export/OlepsStream.h"

#include "platform/rtl/Stream.h"

#include <QBuffer>

quint64 LocalFileTime(const QDateTime &local)
{
    // The wall-clock fields read as if they were UTC.
    const QDateTime asUtc(local.date(), local.time(), Qt::UTC);
    const QDateTime epoch(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC);
    return quint64(epoch.msecsTo(asUtc)) * 10000;
}

void SaveXlsDocument(TBiffWorkbook &workbook, const TXlsSummary &s, QIODevice &target, bool cached)
{
    TCbffDocument doc;
    TCbffDir *book = doc.Root.Add(QStringLiteral("Workbook"));
    TCbffDir *summary = doc.Root.Add(QChar(5) + QStringLiteral("SummaryInformation"));
    TCbffDir *docSummary = doc.Root.Add(QChar(5) + QStringLiteral("DocumentSummaryInformation"));

    {
        TBiffStream records(cached);
        workbook.Flush(records);
        book->Stream.Write(records.ToBytes());
    }
    {
        TOlepsStream props;
        TOlepsPropSet *set = props.Add(FMTID_SummaryInformation);
        set->AddAnsi(2, s.Title);
        set->AddAnsi(3, s.Subject);
        set->AddAnsi(4, s.Author);
        set->AddAnsi(5, s.Keywords);
        set->AddAnsi(8, s.Author);
        set->AddAnsi(9, s.Revision);
        set->AddAnsi(18, s.AppName);
        set->AddAnsi(6, s.Comment);
        const quint64 time = LocalFileTime(s.CreationTime.isValid() ? s.CreationTime : QDateTime::currentDateTime());
        set->AddTime(12, time);
        set->AddTime(13, time);
        set->AddInt(19, s.Access);
        props.Flush(summary->Stream);
    }
    {
        TOlepsStream props;
        TOlepsPropSet *set = props.Add(FMTID_DocSummaryInformation);
        set->AddAnsi(2, s.Category);
        set->AddAnsi(15, s.Company);
        set->AddAnsi(14, s.Manager);
        props.Flush(docSummary->Stream);
    }
    doc.Flush(target);
}

void SaveXlsDocument(TBiffWorkbook &workbook, const TXlsSummary &summary, TStream &target, bool cached)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveXlsDocument(workbook, summary, buffer, cached);
    target.WriteBuffer(buffer.data().constData(), buffer.data().size());
}
