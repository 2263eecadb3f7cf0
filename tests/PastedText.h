#pragma once
// The noted sales of tests/validate/slice/pasted_text.py (notes and client names holding CR LF,
// LF, CR, tabs and quotes, some after blanks), laid out as the script expects, and its reading
// of the grid's plain text as spreadsheets read pasted text (Python's csv module, dialect
// excel-tab, and LibreOffice's tab-separated import), row by row against the grid's rows.

#include "slice/tvxSlice.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

// Runs the script with args and input on its standard input; what it printed, or its error
// output when it failed.
inline QString RunPastedTextScript(const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(QUELVA_SOURCE_DIR "/tests/validate/slice/pasted_text.py")} + args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(600000))
        return QStringLiteral("pasted_text.py did not finish");
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitStatus() != QProcess::NormalExit || (p.exitCode() != 0 && out.isEmpty()))
        return QStringLiteral("pasted_text.py failed: ") + QString::fromUtf8(p.readAllStandardError());
    return out;
}

// The typed CSV of the noted sales.
inline QByteArray NotedSalesCsv()
{
    return RunPastedTextScript({QStringLiteral("csv")}).toUtf8();
}

// The layouts of the script: "rows" has the clients on the rows and the measures (Importe sum,
// Nota max) on the columns, "cols" the other way round; every total shows.
inline const QStringList &NotedSalesLayouts()
{
    static const QStringList kLayouts{QStringLiteral("rows"), QStringLiteral("cols")};
    return kLayouts;
}

inline void LayOutNotedSales(TtvxSlice &slice, const QString &layout)
{
    const bool clientsOnRows = layout == QLatin1String("rows");
    TtvxAxisContainer *clients = clientsOnRows ? slice.YAxisContainer() : slice.XAxisContainer();
    TtvxAxisContainer *measures = clientsOnRows ? slice.XAxisContainer() : slice.YAxisContainer();
    slice.BeginUpdate();
    slice.SetHideTotalForSingleValue(false);
    clients->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Cliente")), 0);
    slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Importe")),
                                          QStringLiteral("Importe"), af_Sum);
    slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Nota")), QStringLiteral("Nota"),
                                          af_Max);
    measures->InsertMeasuresFieldAtPos(0);
    slice.EndUpdate();
}

// Every row that a spreadsheet reads differently from the grid's row in the layout, the text
// being bytes in encoding (a Python codec name); empty when every row agrees. A standard string,
// which a failed expectation prints as text.
inline std::string PastedRowsThatDiffer(const QString &layout, const QString &encoding, const QByteArray &text)
{
    return RunPastedTextScript({QStringLiteral("check"), layout, encoding}, text).toStdString();
}

// The rows a spreadsheet reads from the text (bytes in encoding), cell by cell: Python's csv
// module's, which LibreOffice must read alike (the script fails otherwise).
inline QList<QStringList> PastedRows(const QString &encoding, const QByteArray &text)
{
    QList<QStringList> rows;
    const QString json = RunPastedTextScript({QStringLiteral("read"), encoding}, text);
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (!doc.isArray())
        ADD_FAILURE() << json.toStdString();
    for (const QJsonValue &row : doc.array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}
