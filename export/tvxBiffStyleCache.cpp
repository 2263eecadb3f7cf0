/*
 * Turns a theme style, an alignment and a display format into an XF index of the workbook,
 * building each XF only once per style, alignment and format and answering the stored index on
 * later requests. GetStyleID looks in a list kept per style index and calls CreateStyle only on a
 * miss. CreateStyle then adds a frame colour, a fill colour, a font and, when there is a format, a
 * number format to the workbook through AddColor, FontToBiff and FormatToExcel. FormatToExcel
 * relies on ExcelFormatOf, which reads a printf-like numeric format or a date picture and answers
 * either a built-in index or an Excel format code. CreateStyle writes to the workbook given to
 * SetWorkBook.
 */
#include "export/tvxBiffStyleCache.h"

#include "export/BiffWorkbook.h"

#include "engine/tvxFormats.h"
#include "engine/tvxThemeStyle.h"
#include "platform/graphics/Font.h"
#include "platform/rtl/FormatSettings.h"

#include <algorithm>
#include <cmath>

// --- the cache ---

void TtvxBiffStyleCache::SetWorkBook(TBiffWorkbook *Value)
{
    FWorkbook = Value;
    // The cached IDs are XF indexes of the former workbook, so they are dropped along with it.
    FStyles.clear();
}

int TtvxBiffStyleCache::GetStyleID(const TtvxCustomThemeStyle *AStyle, TAlignment AAlignment, const TtvxFormat *AFormat)
{
    // A style with no index cannot be cached, so each call builds a new XF. A missing style
    // answers the default XF.
    if (!AStyle || AStyle->Index() < 0)
        return CreateStyle(AStyle, AAlignment, AFormat);
    const size_t index = size_t(AStyle->Index());
    // The table grows to the style's index on demand. For example, index 7 with 3 lists resizes
    // the table to 8, and the new lists start empty.
    if (FStyles.size() <= index)
        FStyles.resize(index + 1);
    TtvxBiffStyleArray &entries = FStyles[index];
    for (const TtvxBiffStyleRec &r : entries) {
        if (r.Alignment != AAlignment)
            continue;
        // Formats match when they are the same pointer, or by Equal when both are set. A null
        // format only matches a null one, so equal formats held in different objects share one XF.
        if (r.Format == AFormat || (r.Format && AFormat && r.Format->Equal(AFormat)))
            return r.ID;
    }
    const int id = CreateStyle(AStyle, AAlignment, AFormat);
    // The record keeps the caller's format pointer without owning it. Later lookups compare
    // against it, so it must stay valid while this entry is cached.
    entries.push_back({id, AAlignment, AFormat});
    return id;
}

int TtvxBiffStyleCache::CreateStyle(const TtvxCustomThemeStyle *S, TAlignment Alignment, const TtvxFormat *AFormat)
{
    if (!S)
        return 15; // the default cell XF
    auto xf = std::make_unique<TBiffXF>();
    TBiffXfData &d = xf->Data;
    d.Parent = 0;
    // Any alignment other than left or right justify is centred.
    d.HAlign = Alignment == taLeftJustify ? xfhaLeft : Alignment == taRightJustify ? xfhaRight : xfhaCentered;
    // A thin, almost black frame on every side, as the grid draws its cells.
    const quint8 frame = quint8(FWorkbook->AddColor(1, false));
    d.L = d.T = d.R = d.B = TBiffLine{lsThin, frame};
    d.Patt = 1;
    // The fill goes through the cache's own AddColor, so a style with no fill colour gets a white
    // fill.
    d.PattColor = quint8(AddColor(S->FillColor()));
    d.PattBgColor = 65;
    d.Format = quint16(AFormat ? FormatToExcel(AFormat) : 0);
    // The font is drawn in the style's text colour, or in the font's own colour when the style's
    // colour is clNone.
    d.Font = quint16(FontToBiff(S->Font(), S->TextColor()));
    d.UsedAttrs = 63;
    // The answer is the index the workbook gives to the new XF, which GetStyleID then stores.
    return FWorkbook->AddXF(std::move(xf));
}

int TtvxBiffStyleCache::AddColor(TColor Color)
{
    // An unset colour reads as white here: a cell without a fill of its own.
    return FWorkbook->AddColor(Color == clNone ? quint32(clWhite) : ColorToRGB(Color), false);
}

int TtvxBiffStyleCache::FontToBiff(const TFont *Font, TColor Color)
{
    // With no font, font index 0 is answered and no font record is added.
    if (!Font)
        return 0;
    auto f = std::make_unique<TBiffFont>();
    TBiffFontData &d = f->Data;
    // Twips from the point size the pixel height stands for at the fixed screen resolution.
    const double points = double(std::abs(Font->Height())) * 72.0 / ScreenPixelsPerInch;
    // The height is stored in twentieths of a point, and its sign is ignored. If
    // ScreenPixelsPerInch were 96, a 16-pixel height would be 12 points and be stored as 240.
    d.Height = quint16(std::lround(points * 20.0));
    if (Font->Style() & fsItalic)
        d.Options |= 2;
    if (Font->Style() & fsStrikeOut)
        d.Options |= 8;
    d.Color = quint16(AddColor(Color == clNone ? Font->Color() : Color));
    d.Weight = (Font->Style() & fsBold) ? 700 : 400;
    d.Underline = (Font->Style() & fsUnderline) ? 1 : 0;
    // Only a fixed-pitch font gets a family; every other font is given ffNone.
    d.Family = Font->Pitch() == fpFixed ? ffModern : ffNone;
    d.Charset = Font->Charset();
    f->Name = Font->Name();
    return FWorkbook->AddFont(std::move(f));
}

int TtvxBiffStyleCache::FormatToExcel(const TtvxFormat *Format)
{
    // Format must not be null; CreateStyle calls this only when a format is given.
    const TtvxTypeFormat *t = Format->TypeFormat();
    const TtvxExcelFormat f = ExcelFormatOf(t->Kind(), t->FormatStr(), FormatSettings());
    // A non-empty code is added to the workbook and its index is used. An empty code falls back to
    // the built-in index, which is 0 for a "g" format.
    return f.Code.isEmpty() ? f.BuiltIn : FWorkbook->AddFormat(f.Code);
}

// --- number formats ---

namespace {

// "#,##0" followed by the decimals part: ".00" for two decimals, nothing for none.
QString Decimals(int ADigits, QChar AZeroOrHash)
{
    // Zero or negative digits give an empty part, so the number has no decimals.
    return ADigits > 0 ? QStringLiteral(".") + QString(ADigits, AZeroOrHash) : QString();
}

QString CurrencyCode(const QString &ANumber, const TFormatSettings &ASettings)
{
    // A symbol other than "$" is quoted: Excel reads most other characters as format codes.
    QString symbol = ASettings.CurrencyString;
    if (symbol != QLatin1String("$"))
        symbol = QLatin1Char('"') + symbol.remove(QLatin1Char('"')) + QLatin1Char('"');
    // CurrencyFormat 0 and any value not listed put the symbol right before the number. With "$"
    // and "#,##0.00": 1 gives "#,##0.00$", 2 gives "$ #,##0.00", and 3 gives "#,##0.00 $".
    switch (ASettings.CurrencyFormat) {
    case 1: return ANumber + symbol;
    case 2: return symbol + QLatin1Char(' ') + ANumber;
    case 3: return ANumber + QLatin1Char(' ') + symbol;
    default: return symbol + ANumber;
    }
}

bool StartsWithCI(const QString &AText, int AAt, QLatin1String AWhat)
{
    // mid stops at the end of the text, so a match that runs past the end is just shorter and
    // fails. For example, "am" as the last two characters does not match "am/pm".
    return AText.mid(AAt, AWhat.size()).compare(AWhat, Qt::CaseInsensitive) == 0;
}

// Characters that stand for themselves in an Excel date code; any other literal is escaped.
bool IsPlainDateLiteral(QChar c)
{
    return QStringLiteral(" /:-.,").contains(c);
}

// Declared ahead because it and AppendDateRun call each other to expand the named formats.
void AppendExcelDateCode(QString &AOut, const QString &APicture, const TFormatSettings &ASettings, int ADepth);

// One run of a picture letter as Excel writes it; false for a letter that stands for nothing.
bool AppendDateRun(QString &AOut, QChar ALetter, int ARun, const TFormatSettings &ASettings, int ADepth)
{
    switch (ALetter.unicode()) {
    case 'Y': AOut += ARun <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"); break;
    case 'M': AOut += QString(std::min(ARun, 4), QLatin1Char('m')); break;
    // Up to four D are day codes. Five expand to the short date format and six or more to the long
    // one, one level deeper.
    case 'D':
        if (ARun <= 4)
            AOut += QString(ARun, QLatin1Char('d'));
        else
            AppendExcelDateCode(AOut, ARun == 5 ? ASettings.ShortDateFormat : ASettings.LongDateFormat, ASettings,
                                ADepth + 1);
        break;
    // A single E gives a four-digit year; a run of two or more gives a two-digit year.
    case 'E': AOut += ARun == 1 ? QStringLiteral("yyyy") : QStringLiteral("yy"); break;
    case 'G': break; // the era name: Excel has none
    case 'H': AOut += QString(std::min(ARun, 2), QLatin1Char('h')); break;
    case 'N': AOut += QString(std::min(ARun, 2), QLatin1Char('m')); break; // after an hour Excel reads minutes
    case 'S': AOut += QString(std::min(ARun, 2), QLatin1Char('s')); break;
    // Z is the milliseconds, capped at three zeros.
    case 'Z': AOut += QString(std::min(ARun, 3), QLatin1Char('0')); break;
    case 'T':
        // A single t is the short time; tt or a longer run is the long time.
        AppendExcelDateCode(AOut, ARun == 1 ? ASettings.ShortTimeFormat : ASettings.LongTimeFormat, ASettings,
                            ADepth + 1);
        break;
    case 'C':
        // However long its run, c expands once: the short date, a space, then the long time.
        AppendExcelDateCode(AOut, ASettings.ShortDateFormat, ASettings, ADepth + 1);
        AOut += QLatin1Char(' ');
        AppendExcelDateCode(AOut, ASettings.LongTimeFormat, ASettings, ADepth + 1);
        break;
    // Returning false makes the caller escape each letter of the run.
    default: return false;
    }
    return true;
}

// The am/pm markers and "aaaa" (the year in Spanish pictures); answers how many characters it read.
int AppendDateA(QString &AOut, const QString &APicture, int AAt)
{
    if (StartsWithCI(APicture, AAt, QLatin1String("am/pm"))) {
        AOut += APicture.mid(AAt, 5); // the picture's letter case is the text's, in Excel too
        return 5;
    }
    if (StartsWithCI(APicture, AAt, QLatin1String("a/p"))) {
        AOut += APicture.mid(AAt, 3);
        return 3;
    }
    // "ampm" always becomes the upper-case marker, whatever case the picture uses.
    if (StartsWithCI(APicture, AAt, QLatin1String("ampm"))) {
        AOut += QStringLiteral("AM/PM");
        return 4;
    }
    if (StartsWithCI(APicture, AAt, QLatin1String("aaaa"))) {
        AOut += QStringLiteral("yyyy");
        return 4;
    }
    // Any other a is escaped and read on its own, so the letters after it start new runs.
    AOut += QLatin1Char('\\') + APicture[AAt];
    return 1;
}

void AppendExcelDateCode(QString &AOut, const QString &APicture, const TFormatSettings &ASettings, int ADepth)
{
    // Named formats expand at most two levels below the picture, and deeper ones add nothing. This
    // stops a settings format that names itself from recursing without end.
    if (ADepth > 2)
        return;
    QChar last = QLatin1Char(' '); // the last directive letter: "m" after an hour means minutes
    for (int i = 0; i < APicture.size();) {
        const QChar c = APicture[i];
        QChar letter = c.toUpper();
        // Text quoted with either mark is copied inside double quotes, with any double quotes in
        // it removed. Quotes left open run to the end, and empty quotes add nothing. For example,
        // 'at' gives "at".
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int end = int(APicture.indexOf(c, i + 1));
            if (end < 0)
                end = int(APicture.size());
            const QString text = APicture.mid(i + 1, end - i - 1).remove(QLatin1Char('"'));
            if (!text.isEmpty())
                AOut += QLatin1Char('"') + text + QLatin1Char('"');
            i = end + 1;
        } else if (letter >= QLatin1Char('A') && letter <= QLatin1Char('Z') && c.unicode() < 128) {
            if (letter == QLatin1Char('A')) {
                i += AppendDateA(AOut, APicture, i);
                last = letter;
                continue;
            }
            int run = 1;
            // A run counts the same letter in either case, so "dDd" is one run of three.
            while (i + run < APicture.size() && APicture[i + run].toUpper() == letter)
                ++run;
            // Since ':' does not change last, the "mm" of "hh:mm" follows an H and is read as
            // minutes, capped at two letters. So "hh:mmm" gives "hh:mm", where a month run would
            // keep three.
            if (letter == QLatin1Char('M') && last == QLatin1Char('H'))
                letter = QLatin1Char('N');
            if (!AppendDateRun(AOut, letter, run, ASettings, ADepth))
                for (int k = 0; k < run; ++k)
                    AOut += QLatin1Char('\\') + APicture[i + k];
            // last also takes the letter of a run that stands for nothing, so only an H run with
            // no letters between makes minutes.
            last = letter;
            i += run;
        } else {
            // Any character that is not plain is escaped with a backslash. For example, "d#" gives
            // "d\#".
            if (!IsPlainDateLiteral(c))
                AOut += QLatin1Char('\\');
            AOut += c;
            ++i;
        }
    }
}

} // namespace

QString ExcelDateCode(const QString &APicture, const TFormatSettings &ASettings)
{
    QString out;
    AppendExcelDateCode(out, APicture, ASettings, 0);
    return out;
}

TtvxExcelFormat ExcelFormatOf(int AKind, const QString &AFormatStr, const TFormatSettings &ASettings)
{
    // With no format string and no code, numbers get built-in 2, dates get 22 and every other kind
    // gets 0.
    if (AFormatStr.isEmpty()) {
        if (AKind == fkNumeric)
            return {2, {}};
        if (AKind == fkDateTime)
            return {22, {}}; // the built-in date and time format
        return {0, {}};
    }
    // Any date-time text goes through the picture translation, even text that starts with %.
    if (AKind == fkDateTime)
        return {0, ExcelDateCode(AFormatStr, ASettings)};
    // Other text that does not start with % is taken as an Excel code as it stands.
    if (!AFormatStr.startsWith(QLatin1Char('%')))
        return {0, AFormatStr};
    // "%[width][.decimals]letter": the decimals count stands between the first "." and the last letter.
    int digits = 0;
    const int dot = AFormatStr.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        bool ok = false;
        // The decimals are the characters between the dot and the final letter: "%8.2n" reads "2".
        // "%.n" reads an empty string, which fails toInt, so the text itself is kept as the code.
        digits = AFormatStr.mid(dot + 1, AFormatStr.size() - dot - 2).toInt(&ok);
        if (!ok || digits < 0 || digits > 30)
            return {0, AFormatStr};
    }
    // Two digits give "0.00", and none give "0".
    const QString fixed = QStringLiteral("0") + Decimals(digits, QLatin1Char('0'));
    // The letter check is case-sensitive, so "%D" stays as text. 'd' ignores any decimals, 'g'
    // answers an empty code with built-in 0, and 'n' with two decimals gives "#,##0.00". 'm'
    // places that code around the currency symbol.
    switch (AFormatStr.back().toLatin1()) {
    case 'd': return {0, QStringLiteral("0")};
    case 'f': return {0, fixed};
    case 'g': return {0, {}};
    case 'n': return {0, QStringLiteral("#,##") + fixed};
    case 'm': return {0, CurrencyCode(QStringLiteral("#,##") + fixed, ASettings)};
    default: return {0, AFormatStr};
    }
}
