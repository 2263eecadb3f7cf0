/*
 * Lays out a compound document holding the workbook records and the two summary property sets,
 * then writes it to a device. The other two overloads wrap a write function or a TStream in such a
 * device and call the first one.
 */
#include "export/XlsPackage.h"

#include "export/BiffStream.h"
#include "export/BiffWorkbook.h"
#include "export/CbffDocument.h"
#include "export/OlepsStream.h"

#include "platform/rtl/Stream.h"

quint64 LocalFileTime(const QDateTime &local)
{
    // The wall-clock fields read as if they were UTC.
    const QDateTime asUtc(local.date(), local.time(), Qt::UTC);
    const QDateTime epoch(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC);
    // Milliseconds since 1601 times 10000 give 100-ns units: 1601-01-01 00:00:01 gives 10,000,000.
    return quint64(epoch.msecsTo(asUtc)) * 10000;
}

void SaveXlsDocument(TBiffWorkbook &workbook, const TXlsSummary &s, QIODevice &target, bool cached)
{
    TCbffDocument doc;
    TCbffDir *book = doc.Root.Add(QStringLiteral("Workbook"));
    TCbffDir *summary = doc.Root.Add(QChar(5) + QStringLiteral("SummaryInformation"));
    TCbffDir *docSummary = doc.Root.Add(QChar(5) + QStringLiteral("DocumentSummaryInformation"));

    // The record stream stays in its spill files (or its buffer) until the file is
    // written, and goes to the target from there.
    TBiffStream records(cached);
    workbook.Flush(records);
    // The lambda holds records by reference, so doc.Flush must run while records is still alive,
    // as it does at the end of this function.
    book->SetSource(records.Size(), [&records](QIODevice &ATarget) { return records.SaveToStream(ATarget); });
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
        // One time value serves as both property 12 and property 13; an invalid CreationTime falls
        // back to the current local time.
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

namespace {

// A device that hands what is written to it to a function, piece by piece.
class TWriteThrough : public QIODevice {
public:
    explicit TWriteThrough(const TXlsWrite &AWrite) : FWrite(AWrite)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *AData, qint64 ASize) override
    {
        FWrite(AData, ASize);
        return ASize;
    }

private:
    // Only a reference is kept, so the function must outlive the device; in the overload below the
    // device lives on the stack for the call.
    const TXlsWrite &FWrite;
};

} // namespace

void SaveXlsDocument(TBiffWorkbook &workbook, const TXlsSummary &summary, const TXlsWrite &write, bool cached)
{
    TWriteThrough target(write);
    SaveXlsDocument(workbook, summary, target, cached);
}

void SaveXlsDocument(TBiffWorkbook &workbook, const TXlsSummary &summary, TStream &target, bool cached)
{
    // Each piece reaches the TStream through WriteBuffer by way of TWriteThrough.
    SaveXlsDocument(
        workbook, summary, [&target](const char *AData, qint64 ASize) { target.WriteBuffer(AData, ASize); }, cached);
}
