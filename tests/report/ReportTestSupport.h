#pragma once
// Fixtures of the report objects' tests: a cube made from a generated typed CSV,
// a slice laid out on it, and a report whose cross-tab prints that slice.

#include "report/tvxpChartView.h"
#include "report/tvxpCrossView.h"
#include "report/tvxpCube.h"
#include "report/tvxpRegistration.h"

#include "tools/common/CsvCube.h"

#include "slice/tvxSlice.h"

#include "engine/tvxCube.h"

#include "platform/report/Band.h"
#include "platform/report/MemoView.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPage.h"
#include "platform/rtl/Clock.h"
#include "platform/widgets/Dialogs.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <memory>

// Sales of ACustomers customers (c00, c01, ...) over AProducts products (p00, ...) in two
// years; every amount is distinct, so that each printed cell can be found by its text.
inline QString writeSalesCsv(const QString &AFolder, int ACustomers, int AProducts)
{
    const QString path = AFolder + QStringLiteral("/sales.csv");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray text = "Customer:string,Product:string,Year:integer,Amount:float\n";
    for (int c = 0; c < ACustomers; ++c)
        for (int p = 0; p < AProducts; ++p)
            text += QStringLiteral("c%1,p%2,%3,%4\n")
                        .arg(c, 2, 10, QLatin1Char('0'))
                        .arg(p, 2, 10, QLatin1Char('0'))
                        .arg(2020 + p % 2)
                        .arg(c * 1000 + p * 10 + 1)
                        .toUtf8();
    f.write(text);
    return path;
}

// A cube over the generated CSV and a slice on it.
struct SalesSlice {
    QTemporaryDir Dir;
    TCsvCubeSource Source;
    TtvxCube Cube{nullptr};
    TtvxSlice Slice{nullptr};

    SalesSlice(int ACustomers, int AProducts)
    {
        tvxpRegisterReportObjects();
        Source.OpenCube(Cube, writeSalesCsv(Dir.path(), ACustomers, AProducts));
        Slice.SetCube(&Cube);
    }
    // A cube over the given typed CSV text.
    explicit SalesSlice(const QByteArray &ACsv)
    {
        tvxpRegisterReportObjects();
        const QString path = Dir.filePath(QStringLiteral("data.csv"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(ACsv);
        f.close();
        Source.OpenCube(Cube, path);
        Slice.SetCube(&Cube);
    }
    void Layout(const QStringList &ARows, const QStringList &ACols, const QStringList &AMeasures = {"Amount"},
                const QString &AMeasuresAxis = QString())
    {
        LayOut(Slice, ARows, ACols, AMeasures, AMeasuresAxis);
    }
    // Rows and columns by field name, summed measures; the measures go to AMeasuresAxis
    // ("cols", "rows" or nothing).
    static void LayOut(TtvxSlice &ASlice, const QStringList &ARows, const QStringList &ACols,
                       const QStringList &AMeasures = {"Amount"}, const QString &AMeasuresAxis = QString())
    {
        auto f = [&](const QString &AName) { return ASlice.GetSliceFieldByName(AName); };
        ASlice.BeginUpdate();
        for (const QString &r : ARows)
            ASlice.YAxisContainer()->InsertFieldAtPos(f(r), ASlice.YAxisContainer()->Fields()->Count());
        for (const QString &c : ACols)
            ASlice.XAxisContainer()->InsertFieldAtPos(f(c), ASlice.XAxisContainer()->Fields()->Count());
        for (const QString &m : AMeasures)
            ASlice.MeasuresContainer()->AddMeasure(f(m), m, af_Sum);
        if (AMeasuresAxis == QLatin1String("cols"))
            ASlice.XAxisContainer()->InsertMeasuresFieldAtPos(ASlice.XAxisContainer()->Fields()->Count());
        else if (AMeasuresAxis == QLatin1String("rows"))
            ASlice.YAxisContainer()->InsertMeasuresFieldAtPos(ASlice.YAxisContainer()->Fields()->Count());
        ASlice.SetHideTotalForSingleValue(false);
        ASlice.EndUpdate();
    }
};

// The prepared memo with that text on a page of a report, or nullptr.
inline const TrpxMemoView *findPrinted(const TrpxReport &AReport, int APage, const QString &AText)
{
    for (const auto &o : AReport.PreparedPages().GetPage(APage).Objects)
        if (auto *m = dynamic_cast<TrpxMemoView *>(o.get()); m && m->Text() == AText)
            return m;
    return nullptr;
}

// The figures of the tables among printed texts: the amounts, with two decimals.
inline int figuresIn(const QStringList &ATexts)
{
    static const QRegularExpression figure(QStringLiteral("^-?[\\d,]*\\d\\.\\d\\d$"));
    return int(
        std::count_if(ATexts.begin(), ATexts.end(), [](const QString &t) { return figure.match(t).hasMatch(); }));
}

// The printed figures of the tables of a prepared report.
inline int figureCount(const TrpxReport &AReport)
{
    QStringList texts;
    for (int p = 0; p < AReport.PreparedPages().Count(); ++p)
        for (const auto &o : AReport.PreparedPages().GetPage(p).Objects)
            if (const auto *m = dynamic_cast<const TrpxMemoView *>(o.get()))
                texts << m->Text();
    return figuresIn(texts);
}

// A report of one A4 page whose master-data band holds a cross-tab.
struct CrossReport {
    TrpxReport Report;
    TrpxReportPage *Page = new TrpxReportPage(&Report);
    TrpxBand *Title = new TrpxBand(Page, bkReportTitle);
    TrpxBand *Data = new TrpxBand(Page, bkMasterData);
    TtvxpCrossView *Cross = new TtvxpCrossView(Data);

    CrossReport()
    {
        tvxpRegisterReportObjects();
        Page->SetName(QStringLiteral("Page1"));
        Title->SetName(QStringLiteral("Title1"));
        Title->SetHeight(40);
        Data->SetName(QStringLiteral("Data1"));
        Data->SetHeight(20);
        Cross->SetName(QStringLiteral("Cross1"));
        Cross->SetBounds(0, 0, 200, 20);
    }
    // The texts of the memos on a prepared page.
    QStringList Texts(int APage) const
    {
        QStringList out;
        for (const auto &o : Report.PreparedPages().GetPage(APage).Objects)
            if (auto *m = dynamic_cast<TrpxMemoView *>(o.get()); m && m->Visible())
                out << m->Text();
        return out;
    }
    QStringList AllTexts() const
    {
        QStringList out;
        for (int p = 0; p < Report.PreparedPages().Count(); ++p)
            out << Texts(p);
        return out;
    }
    // The prepared memo with that text on a page, or nullptr.
    const TrpxMemoView *Find(int APage, const QString &AText) const { return findPrinted(Report, APage, AText); }
};

// Holds the clock at one moment (layouts carry the time they were written, the templates
// print the date) for as long as it lives.
struct FixedClock {
    FixedClock() { SetFixedNow(DaysSinceEpoch(2024, 4, 8, 0)); }
    ~FixedClock() { SetFixedNow(std::nullopt); }
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;
};

// A program folder of its own, so that saved styles land in a temporary place.
struct ProgramFolderScope {
    QTemporaryDir Dir;
    QByteArray Old = qgetenv("QUELVA_HOME");
    ProgramFolderScope() { qputenv("QUELVA_HOME", Dir.path().toUtf8()); }
    ~ProgramFolderScope()
    {
        if (Old.isEmpty())
            qunsetenv("QUELVA_HOME");
        else
            qputenv("QUELVA_HOME", Old);
    }
};

// Records the messages the designer shows.
struct RecordedMessages : TDialogService {
    QStringList Messages;
    RecordedMessages() { SetDialogService(this); }
    ~RecordedMessages() override { SetDialogService(nullptr); }
    int MessageDlg(const QString &AText, TMsgDlgType, TMsgDlgButtons) override
    {
        Messages << AText;
        return mrOk;
    }
};

// The stored values ("Schema", "Memos", ...) of the object named AName in a saved report,
// by value name.
inline std::map<QString, QByteArray> storedValuesOf(const QByteArray &AReport, const QString &AName)
{
    QXmlStreamReader r(AReport);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement || r.name() != QLatin1String("object") ||
            r.attributes().value(QLatin1String("name")) != AName)
            continue;
        std::map<QString, QByteArray> values;
        while (r.readNextStartElement()) {
            if (r.name() != QLatin1String("value")) {
                r.skipCurrentElement();
                continue;
            }
            const QString name = r.attributes().value(QLatin1String("name")).toString();
            values[name] = QByteArray::fromBase64(r.readElementText().toLatin1());
        }
        return values;
    }
    return {};
}

// A saved report with the named report cube stored closed.
inline QByteArray withCubeClosed(const QByteArray &AReport, const QString &ACube)
{
    QString text = QString::fromUtf8(AReport);
    text.replace(
        QRegularExpression(QStringLiteral("(<object class=\"TtvxpCube\" name=\"%1\"[^>]* Active=\")True\"").arg(ACube)),
        QStringLiteral("\\1False\""));
    return text.toUtf8();
}

// A report whose report cube Cube1, read from a cube file of the sales, feeds Cross1 (the
// amounts by customer) and Chart1 (the amounts by product, in a summary band); Cube2, a
// second file of the same sales, stands beside them, closed.
struct SharedCubeReport : CrossReport {
    SalesSlice Sales{3, 4};
    TtvxpCube *Cube1 = new TtvxpCube(Page);
    TtvxpCube *Cube2 = new TtvxpCube(Page);
    TrpxBand *Summary = new TrpxBand(Page, bkReportSummary);
    TtvxpChartView *Chart = new TtvxpChartView(Summary);

    SharedCubeReport()
    {
        const QString file1 = Sales.Dir.filePath(QStringLiteral("sales1.mdc"));
        const QString file2 = Sales.Dir.filePath(QStringLiteral("sales2.mdc"));
        Sales.Cube.SaveToFile(file1);
        Sales.Cube.SaveToFile(file2);
        Cube1->SetName(QStringLiteral("Cube1"));
        Cube1->SetFileName(file1);
        Cube1->SetActive(true);
        Cube2->SetName(QStringLiteral("Cube2"));
        Cube2->SetFileName(file2);
        Summary->SetName(QStringLiteral("Summary1"));
        Summary->SetHeight(260);
        Chart->SetName(QStringLiteral("Chart1"));
        Chart->SetBounds(0, 0, 400, 250);
        Cross->SetCube(Cube1);
        SalesSlice::LayOut(*Cross->OwnSlice(), {"Customer"}, {}, {"Amount"}, QStringLiteral("cols"));
        Chart->SetCube(Cube1);
        SalesSlice::LayOut(*Chart->OwnSlice(), {"Product"}, {}, {"Amount"});
    }
    // Opens Cube2 and gives it a cross-tab, Cross2 (the products by year, below Cross1),
    // and a chart, Chart2 (the amounts by customer, beside Chart1).
    std::pair<TtvxpCrossView *, TtvxpChartView *> FeedCube2()
    {
        Cube2->SetActive(true);
        auto *cross2 = new TtvxpCrossView(Data);
        cross2->SetName(QStringLiteral("Cross2"));
        cross2->SetBounds(0, 30, 200, 20);
        cross2->SetCube(Cube2);
        SalesSlice::LayOut(*cross2->OwnSlice(), {"Product"}, {"Year"}, {"Amount"}, QStringLiteral("cols"));
        auto *chart2 = new TtvxpChartView(Summary);
        chart2->SetName(QStringLiteral("Chart2"));
        chart2->SetBounds(410, 0, 300, 250);
        chart2->SetCube(Cube2);
        SalesSlice::LayOut(*chart2->OwnSlice(), {"Customer"}, {}, {"Amount"});
        return {cross2, chart2};
    }
};

// A report printed to a PDF and read back by pdftotext's word boxes: every page's paper
// size and words, in points.
struct PrintedPdf {
    struct Word {
        double Left, Top, Right, Bottom;
        QString Text;
    };
    struct Page {
        double Width, Height;
        std::vector<Word> Words;
    };
    std::vector<Page> Pages;

    explicit PrintedPdf(TrpxReport &AReport)
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("cross.pdf"));
        rpxExportToPdf(AReport, pdf, TrpxPdfOptions());
        Read(pdf);
    }
    // A PDF printed elsewhere (by qvreport).
    explicit PrintedPdf(const QString &APdf) { Read(APdf); }
    void Read(const QString &APdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), APdf, QStringLiteral("-")});
        p.waitForFinished(120000);
        const QString boxes = QString::fromUtf8(p.readAllStandardOutput());
        static const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
        static const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
        for (const QString &body : boxes.split(QStringLiteral("</page>"))) {
            const QRegularExpressionMatch m = page.match(body);
            if (!m.hasMatch())
                continue;
            Pages.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), {}});
            for (auto it = word.globalMatch(body, m.capturedEnd()); it.hasNext();) {
                const QRegularExpressionMatch w = it.next();
                Pages.back().Words.push_back({w.captured(1).toDouble(), w.captured(2).toDouble(),
                                              w.captured(3).toDouble(), w.captured(4).toDouble(),
                                              w.captured(5).replace(QLatin1String("&amp;"), QLatin1String("&"))});
            }
        }
    }
    // Every word of every page, in order.
    QStringList Texts() const
    {
        QStringList out;
        for (const Page &p : Pages)
            for (const Word &w : p.Words)
                out << w.Text;
        return out;
    }
};
