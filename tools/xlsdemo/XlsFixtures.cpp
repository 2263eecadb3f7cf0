/*
 * Builds five fixture workbooks with the BIFF writer and writes a JSON manifest of what a reader
 * should find in each one. A TSheetRecorder wraps one sheet: every cell put through it goes into
 * the sheet and is also noted in a map keyed by row and column, so the manifest holds the final
 * value at each place in row order. Finish hands the sheet to the workbook and returns the sheet's
 * description. WriteAll fills each workbook through a content function, adds the palette, the
 * optional password and the summary, saves it, and only then lists it.
 */
#include "tools/xlsdemo/XlsFixtures.h"

#include "export/BiffWorkbook.h"
#include "export/XlsPackage.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <map>

namespace {

// A sheet being filled, noting what each cell should read back as. A cell put
// twice at one place reads back as the last one.
class TSheetRecorder {
public:
    // The recorder owns the sheet until Finish moves it into the workbook; wb_ is used meanwhile
    // for shared strings, formats and XFs.
    TSheetRecorder(TBiffWorkbook &wb, const QString &name) : wb_(wb), sheet_(std::make_unique<TBiffSheet>(&wb))
    {
        sheet_->Name = name;
    }

    // The caller's expect carries style keys such as bold or fmt; "k" and "v" are set on top of
    // them, so a caller value under those keys is replaced.
    void Text(int r, int c, const QString &text, int xf = 15, QJsonObject expect = {})
    {
        // The cell holds the shared-string index that AddString returns, not the text itself.
        sheet_->AddCell(std::make_unique<TBiffTextCell>(r, c, xf, wb_.AddString(text)));
        expect[QStringLiteral("k")] = QStringLiteral("t");
        expect[QStringLiteral("v")] = text;
        Note(r, c, expect);
    }
    void Number(int r, int c, double v, int xf = 15, QJsonObject expect = {})
    {
        sheet_->AddCell(std::make_unique<TBiffNumberCell>(r, c, xf, v));
        expect[QStringLiteral("k")] = QStringLiteral("n");
        expect[QStringLiteral("v")] = v;
        Note(r, c, expect);
    }
    // A blank carries only its XF, so its manifest entry has a kind and no value.
    void Blank(int r, int c, int xf)
    {
        sheet_->AddCell(std::make_unique<TBiffCell>(r, c, xf));
        Note(r, c, QJsonObject{{QStringLiteral("k"), QStringLiteral("b")}});
    }
    void Merge(int left, int top, int right, int bottom)
    {
        // Merge(2, 0, 4, 0) on the top header row is listed as [0, 1, 2, 5].
        sheet_->MergeCells({left, top, right, bottom});
        // As xlrd lists them: first row, row after the last, first column, column after the last.
        merges_.append(QJsonArray{top, bottom + 1, left, right + 1});
    }
    // Only every Step-th row is listed in the manifest (large sheets).
    void SampleRows(int step) { sample_ = step; }

    // Finish must be the last call: after the move the recorder holds no sheet.
    QJsonObject Finish()
    {
        QJsonArray cells;
        int nrows = 0, ncols = 0;
        // The map orders keys by row and then column, so cells come out row-major in whatever
        // order they were put; nrows and ncols count every cell, also on a sampled sheet.
        for (const auto &[rc, cell] : cells_) {
            nrows = std::max(nrows, rc.first + 1);
            ncols = std::max(ncols, rc.second + 1);
            // With a step of 997, rows 0, 997, 1994 and so on up to 33898 are listed, which is 35
            // of LargeSheet's 34000 rows.
            if (sample_ <= 1 || rc.first % sample_ == 0)
                cells.append(cell);
        }
        QJsonObject out{{QStringLiteral("name"), sheet_->Name},    {QStringLiteral("nrows"), nrows},
                        {QStringLiteral("ncols"), ncols},          {QStringLiteral("cells"), cells},
                        {QStringLiteral("merges"), merges_},       {QStringLiteral("complete"), sample_ <= 1}};
        wb_.AddSheet(std::move(sheet_));
        return out;
    }

private:
    // expect is taken by value; a second cell at the same place replaces the first one's entry.
    void Note(int r, int c, QJsonObject expect)
    {
        expect[QStringLiteral("r")] = r;
        expect[QStringLiteral("c")] = c;
        cells_[{r, c}] = expect;
    }

    TBiffWorkbook &wb_;
    std::unique_ptr<TBiffSheet> sheet_;
    std::map<std::pair<int, int>, QJsonObject> cells_;
    QJsonArray merges_;
    int sample_ = 1;
};

// Red goes in the low byte: Rgb(0xCC, 0xFF, 0xFF) is 0xFFFFCC.
constexpr quint32 Rgb(quint32 r, quint32 g, quint32 b) { return r | g << 8 | b << 16; }

// Every fixture gets the same properties except the title, several of them with non-ASCII letters.
TXlsSummary Summary(const QString &title)
{
    TXlsSummary s;
    s.Title = title;
    s.Subject = QStringLiteral("Fixture");
    s.Author = QStringLiteral("Módulo Quelva");
    s.Keywords = QStringLiteral("ñandú, año");
    s.Revision = QStringLiteral("1");
    s.AppName = QStringLiteral("Análisis Quelva");
    s.Comment = QStringLiteral("Pruebas — 100 €");
    s.Category = QStringLiteral("Exportación");
    s.Company = QStringLiteral("Análisis Quelva");
    s.Manager = QStringLiteral("Gerente");
    s.CreationTime = QDateTime(QDate(2026, 12, 12), QTime(10, 30));
    return s;
}

// Uses the manifest's property names; last_saved_by is given the Author value, and Revision and
// CreationTime are not listed.
QJsonObject SummaryJson(const TXlsSummary &s)
{
    return {{QStringLiteral("title"), s.Title},       {QStringLiteral("subject"), s.Subject},
            {QStringLiteral("author"), s.Author},     {QStringLiteral("keywords"), s.Keywords},
            {QStringLiteral("comments"), s.Comment},  {QStringLiteral("last_saved_by"), s.Author},
            {QStringLiteral("category"), s.Category}, {QStringLiteral("company"), s.Company},
            {QStringLiteral("manager"), s.Manager},   {QStringLiteral("creating_application"), s.AppName}};
}

// --- contents ---

// Sales-like rows: text, numbers, a formatted number, a repeated category.
void SalesRows(TBiffWorkbook &wb, TSheetRecorder &sh, int rows)
{
    // The format and the XF that uses it are added once per call, before any row.
    const int money = wb.AddFormat(QStringLiteral("#,##0.00"));
    auto xf = std::make_unique<TBiffXF>();
    xf->Data.Parent = 0;
    xf->Data.Format = quint16(money);
    xf->Data.HAlign = xfhaRight;
    xf->Data.UsedAttrs = 63;
    const int moneyXF = wb.AddXF(std::move(xf));
    // Each amount's expectation carries this format string.
    const QJsonObject moneyFmt{{QStringLiteral("fmt"), QStringLiteral("#,##0.00")}};

    const QStringList heads = {QStringLiteral("Cliente"), QStringLiteral("Unidades"), QStringLiteral("Importe"),
                               QStringLiteral("Categoría")};
    for (int c = 0; c < heads.size(); ++c)
        sh.Text(0, c, heads[c]);
    const QStringList cats = {QStringLiteral("Ferretería"), QStringLiteral("Jardín"), QStringLiteral("Eléctrico")};
    // Data rows are 1 to rows, below the header at row 0; for r = 7: units 21, amount 7 * 1234.5 /
    // 7 = 1234.5, category cats[1].
    for (int r = 1; r <= rows; ++r) {
        sh.Text(r, 0, QStringLiteral("Cliente %1 Muñoz").arg(r));
        sh.Number(r, 1, r * 3);
        sh.Number(r, 2, r * 1234.5 / 7.0, moneyXF, moneyFmt);
        sh.Text(r, 3, cats[r % cats.size()]);
    }
    // The trailing blank makes nrows rows + 2, which is 402 for the sales sheet.
    sh.Blank(rows + 1, 0, 15);
}

// Each call adds a Tahoma font, its colours and a thin-bordered, filled XF, and returns the XF
// index from AddXF; StyledSheet throws unless two calls with equal arguments return the same
// index.
int StyleXf(TBiffWorkbook &wb, bool bold, bool italic, quint32 textColor, quint32 fill, TBiffXFHAlign align, int format)
{
    auto font = std::make_unique<TBiffFont>();
    font->Data.Height = 200;
    font->Data.Weight = bold ? 700 : 400;
    font->Data.Options = italic ? 2 : 0;
    font->Data.Color = quint16(wb.AddColor(textColor, false));
    font->Name = QStringLiteral("Tahoma");
    auto xf = std::make_unique<TBiffXF>();
    xf->Data.Parent = 0;
    xf->Data.Font = quint16(wb.AddFont(std::move(font)));
    xf->Data.HAlign = align;
    const quint8 line = quint8(wb.AddColor(1, false));
    for (TBiffLine *l : {&xf->Data.L, &xf->Data.T, &xf->Data.R, &xf->Data.B})
        *l = {lsThin, line};
    xf->Data.Patt = 1;
    xf->Data.PattColor = quint8(wb.AddColor(fill, false));
    xf->Data.PattBgColor = 65;
    xf->Data.Format = quint16(format);
    xf->Data.UsedAttrs = 63;
    return wb.AddXF(std::move(xf));
}

// Reverses Rgb: Rgb(0xFF, 0xFF, 0x99) gives [255, 255, 153].
QJsonArray RgbJson(quint32 c) { return {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)}; }

// Lays out a small cross table: a merged 2 x 2 corner, a header spanning three columns over three
// captions, two regions each spanning two store rows, and a share row, with cells put out of
// column order and some overwritten.
QJsonObject StyledSheet(TBiffWorkbook &wb)
{
    TSheetRecorder sh(wb, QStringLiteral("Estilos"));
    const quint32 corner = Rgb(0xC0, 0xC0, 0xC0), header = Rgb(0xCC, 0xFF, 0xFF), data = Rgb(0xFF, 0xFF, 0xFF),
                  total = Rgb(0xFF, 0xFF, 0x99);
    const int cornerXF = StyleXf(wb, true, false, 0, corner, xfhaCentered, 0);
    const int headXF = StyleXf(wb, true, false, Rgb(0, 0, 0x80), header, xfhaCentered, 0);
    const int rowXF = StyleXf(wb, false, true, Rgb(0x80, 0, 0), header, xfhaLeft, 0);
    const int pct = wb.AddFormat(QStringLiteral("0.0%"));
    const int money = wb.AddFormat(QStringLiteral("#,##0.00"));
    const int dataXF = StyleXf(wb, false, false, 0, data, xfhaRight, money);
    const int pctXF = StyleXf(wb, false, false, 0, data, xfhaRight, pct);
    const int totalXF = StyleXf(wb, true, false, Rgb(0xFF, 0, 0), total, xfhaRight, money);
    // The same style again is the same XF.
    if (StyleXf(wb, false, false, 0, data, xfhaRight, money) != dataXF)
        throw Exception(QStringLiteral("equal styles gave two XFs"));

    // fmt is added only when non-empty, so header and caption cells list no format.
    auto look = [](bool bold, bool italic, quint32 fill, const QString &fmt) {
        QJsonObject o{{QStringLiteral("bold"), bold}, {QStringLiteral("italic"), italic},
                      {QStringLiteral("fill"), RgbJson(fill)}};
        if (!fmt.isEmpty())
            o[QStringLiteral("fmt")] = fmt;
        return o;
    };

    // Corner 2 x 2, merged.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            sh.Blank(r, c, cornerXF);
    // Listed as [0, 2, 0, 2].
    sh.Merge(0, 0, 1, 1);
    // Column headers: one spanning three columns, then three below it.
    sh.Text(0, 2, QStringLiteral("Año 2026"), headXF, look(true, false, header, {}));
    sh.Blank(0, 3, headXF);
    sh.Blank(0, 4, headXF);
    sh.Merge(2, 0, 4, 0);
    const QStringList quarters = {QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("Total")};
    for (int c = 0; c < 3; ++c)
        sh.Text(1, 2 + c, quarters[c], headXF, look(true, false, header, {}));
    // Row headers arrive deepest level first, so columns come out of order; a
    // region header spans two rows.
    const QStringList regions = {QStringLiteral("Norte"), QStringLiteral("Sur")};
    for (int g = 0; g < 2; ++g) {
        // Regions start at rows 2 and 4.
        const int top = 2 + g * 2;
        for (int k = 0; k < 2; ++k) {
            const int r = top + k;
            sh.Number(r, 4, 0, totalXF); // replaced below: the last cell of a column wins
            sh.Text(r, 1, QStringLiteral("Tienda %1").arg(k + 1), rowXF, look(false, true, header, {}));
        }
        sh.Text(top, 0, regions[g], rowXF, look(false, true, header, {}));
        sh.Blank(top + 1, 0, rowXF);
        sh.Merge(0, top, 0, top + 1);
        for (int k = 0; k < 2; ++k) {
            const int r = top + k;
            // For g = 1 and k = 0: q1 = 2000.5, q2 = 4001, total 6001.5.
            const double q1 = 1000.25 * (g + 1) + k, q2 = 2000.5 * (g + 1) - k;
            sh.Number(r, 3, q2, dataXF, look(false, false, data, QStringLiteral("#,##0.00")));
            sh.Number(r, 2, q1, dataXF, look(false, false, data, QStringLiteral("#,##0.00")));
            sh.Number(r, 4, q1 + q2, totalXF, look(true, false, total, QStringLiteral("#,##0.00")));
        }
    }
    // No expectation is passed, so this entry lists only kind and value.
    sh.Text(6, 0, QStringLiteral("Participación"), rowXF);
    sh.Blank(6, 1, rowXF);
    sh.Merge(0, 6, 1, 6);
    // Under "0.0%" this value displays as 37.5%.
    sh.Number(6, 2, 0.375, pctXF, look(false, false, data, QStringLiteral("0.0%")));
    return sh.Finish();
}

// Strings longer than the room in one shared-string record, in ASCII, Latin and CJK text and
// mixed, then many short ones after them.
QJsonObject LongStringSheet(TBiffWorkbook &wb)
{
    TSheetRecorder sh(wb, QStringLiteral("Textos largos"));
    // The first two strings leave 20 bytes of the SST record: 8 + (3 + 4000) + (3 + 4190).
    sh.Text(0, 0, QString(4000, QLatin1Char('a')));
    sh.Text(1, 0, QString(4190, QLatin1Char('b')));
    QString ascii;
    // Numbers joined by spaces until at least 5000 characters, then cut to exactly 5000.
    for (int i = 0; ascii.size() < 5000; ++i)
        ascii += QStringLiteral("%1 ").arg(i);
    sh.Text(2, 0, ascii.left(5000));
    QString latin;
    while (latin.size() < 10000)
        latin += QStringLiteral("Año de la señora Muñoz; ");
    sh.Text(3, 0, latin.left(10000));
    QString cjk;
    while (cjk.size() < 6001)
        cjk += QStringLiteral("日本語のテキスト中文字符");
    sh.Text(4, 0, cjk.left(6001));
    QString mixed;
    while (mixed.size() < 9000)
        mixed += QStringLiteral("ñ-日本-€-");
    sh.Text(5, 0, mixed.left(9000));
    // Short strings fill rows 6 to 305.
    for (int i = 0; i < 300; ++i)
        sh.Text(6 + i, 0, QStringLiteral("corta %1 ñ").arg(i));
    // An empty string at row 306, column 1, so the sheet reports 307 rows and 2 columns.
    sh.Text(306, 1, QString());
    return sh.Finish();
}

// 34000 rows of a text of at least 155 characters and six numbers; row 2, column 3 holds 23.5.
QJsonObject LargeSheet(TBiffWorkbook &wb)
{
    TSheetRecorder sh(wb, QStringLiteral("Grande"));
    sh.SampleRows(997);
    const QString pad(140, QLatin1Char('x'));
    for (int r = 0; r < 34000; ++r) {
        sh.Text(r, 0, QStringLiteral("Registro %1 ñ ").arg(r) + pad);
        for (int c = 1; c <= 6; ++c)
            sh.Number(r, c, r * 10.0 + c + 0.5);
    }
    return sh.Finish();
}

} // namespace

TXlsFixtures::TXlsFixtures(QString outDir, QString password)
    : outDir_(std::move(outDir)), password_(std::move(password))
{
}

QJsonObject TXlsFixtures::WriteAll()
{
    QJsonArray fixtures;
    // One workbook with one sheet per fixture; twin names the fixture with the same contents.
    auto write = [&](const QString &file, const QString &title, const QString &password,
                     const std::function<QJsonObject(TBiffWorkbook &)> &fill, const QString &twin = {}) {
        TBiffWorkbook wb;
        const QJsonObject sheet = fill(wb);
        wb.AddDefPalette(false);
        if (!password.isEmpty())
            wb.SetPassword(password);
        const TXlsSummary s = Summary(title);
        // The entry is built only after the save returns, so a save that throws leaves the fixture
        // unlisted.
        SaveFileThroughRename(QDir(outDir_).filePath(file), [&](TStream &out) { SaveXlsDocument(wb, s, out, true); });
        QJsonObject entry{{QStringLiteral("file"), file}, {QStringLiteral("sheets"), QJsonArray{sheet}},
                          {QStringLiteral("meta"), SummaryJson(s)}};
        if (!password.isEmpty())
            entry[QStringLiteral("password")] = password;
        if (!twin.isEmpty())
            entry[QStringLiteral("twin")] = twin;
        fixtures.append(entry);
    };
    auto sales = [](TBiffWorkbook &wb) {
        TSheetRecorder sh(wb, QStringLiteral("Ventas"));
        SalesRows(wb, sh, 400);
        return sh.Finish();
    };
    // plain.xls and encrypted.xls use the same content function and title, so their cells and
    // summary match.
    write(QStringLiteral("plain.xls"), QStringLiteral("Ventas por región"), {}, sales);
    write(QStringLiteral("styled.xls"), QStringLiteral("Estilos y celdas combinadas"), {}, StyledSheet);
    write(QStringLiteral("longstrings.xls"), QStringLiteral("Textos largos"), {}, LongStringSheet);
    write(QStringLiteral("encrypted.xls"), QStringLiteral("Ventas por región"), password_, sales,
          QStringLiteral("plain.xls"));
    write(QStringLiteral("large.xls"), QStringLiteral("Libro grande"), {}, LargeSheet);

    const QJsonObject manifest{{QStringLiteral("fixtures"), fixtures}};
    QFile m(QDir(outDir_).filePath(QStringLiteral("manifest.json")));
    // Opening with Truncate replaces an older manifest; a failed open throws with the file name
    // and Qt's reason.
    if (!m.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(m.fileName(), m.errorString()));
    m.write(QJsonDocument(manifest).toJson());
    return manifest;
}
