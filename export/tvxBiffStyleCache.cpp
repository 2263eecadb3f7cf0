#include "export/tvxBiffStyleCache.h"

#include "export/BiffWorkbook.h"

#include "engine/tvxFormats.h"
#include "engine/tvxThemeStyle.h"
#include "platform/graphics/Font.h"
#include "platform/rtl/FormatSettings.h"

#include <cmath>

// --- the cache ---

void TtvxBiffStyleCache::SetWorkBook(TBiffWorkbook *Value)
{
    FWorkbook = Value;
    FStyles.clear();
}

int TtvxBiffStyleCache::GetStyleID(const TtvxCustomThemeStyle *AStyle, TAlignment AAlignment, const TtvxFormat *AFormat)
{
    if (!AStyle || AStyle->Index() < 0)
        return CreateStyle(AStyle, AAlignment, AFormat);
    const size_t index = size_t(AStyle->Index());
    if (FStyles.size() <= index)
        FStyles.resize(index + 1);
    TtvxBiffStyleArray &entries = FStyles[index];
    for (const TtvxBiffStyleRec &r : entries) {
        if (r.Alignment != AAlignment)
            continue;
        if (r.Format == AFormat || (r.Format && AFormat && r.Format->Equal(AFormat)))
            return r.ID;
    }
    const int id = CreateStyle(AStyle, AAlignment, AFormat);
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
    d.HAlign = Alignment == taLeftJustify ? xfhaLeft : Alignment == taRightJustify ? xfhaRight : xfhaCentered;
    // A thin, almost black frame on every side, as the grid draws its cells.
    const quint8 frame = quint8(FWorkbook->AddColor(1, false));
    d.L = d.T = d.R = d.B = TBiffLine{lsThin, frame};
    d.Patt = 1;
    d.PattColor = quint8(AddColor(S->FillColor()));
    d.PattBgColor = 65;
    d.Format = quint16(AFormat ? FormatToExcel(AFormat) : 0);
    d.Font = quint16(FontToBiff(S->Font(), S->TextColor()));
    d.UsedAttrs = 63;
    return FWorkbook->AddXF(std::move(xf));
}

int TtvxBiffStyleCache::AddColor(TColor Color)
{
    // An unset colour reads as white here: a cell without a fill of its own.
    return FWorkbook->AddColor(Color == clNone ? quint32(clWhite) : ColorToRGB(Color), false);
}

int TtvxBiffStyleCache::FontToBiff(const TFont *Font, TColor Color)
{
    if (!Font)
        return 0;
    auto f = std::make_unique<TBiffFont>();
    TBiffFontData &d = f->Data;
    // Twips from the point size the pixel height stands for at the fixed screen resolution.
    const double points = double(std::abs(Font->Height())) * 72.0 / ScreenPixelsPerInch;
    d.Height = quint16(std::lround(points * 20.0));
    if (Font->Style() & fsItalic)
        d.Options |= 2;
    if (Font->Style() & fsStrikeOut)
        d.Options |= 8;
    d.Color = quint16(AddColor(Color == clNone ? Font->Color() : Color));
    d.Weight = (Font->Style() & fsBold) ? 700 : 400;
    d.Underline = (Font->Style() & fsUnderline) ? 1 : 0;
    d.Family = Font->Pitch() == fpFixed ? ffModern : ffNone;
    d.Charset = Font->Charset();
    f->Name = Font->Name();
    return FWorkbook->AddFont(std::move(f));
}

int TtvxBiffStyleCache::FormatToExcel(const TtvxFormat *Format)
{
    const TtvxTypeFormat *t = Format->TypeFormat();
    const TtvxExcelFormat f = ExcelFormatOf(t->Kind(), t->FormatStr(), FormatSettings());
    return f.Code.isEmpty() ? f.BuiltIn : FWorkbook->AddFormat(f.Code);
}

// --- number formats ---

namespace {

// "#,##0" followed by the decimals part: ".00" for two decimals, nothing for none.
QString Decimals(int ADigits, QChar AZeroOrHash)
{
    return ADigits > 0 ? QStringLiteral(".") + QString(ADigits, AZeroOrHash) : QString();
}

QString CurrencyCode(const QString &ANumber, const TFormatSettings &ASettings)
{
    // A symbol other than "$" is quoted: Excel reads most other characters as format codes.
    QString symbol = ASettings.CurrencyString;
    if (symbol != QLatin1String("$"))
        symbol = QLatin1Char('"') + symbol.remove(QLatin1Char('"')) + QLatin1Char('"');
    switch (ASettings.CurrencyFormat) {
    case 1: return ANumber + symbol;
    case 2: return symbol + QLatin1Char(' ') + ANumber;
    case 3: return ANumber + QLatin1Char(' ') + symbol;
    default: return symbol + ANumber;
    }
}

} // namespace

TtvxExcelFormat ExcelFormatOf(int AKind, const QString &AFormatStr, const TFormatSettings &ASettings)
{
    if (AFormatStr.isEmpty()) {
        if (AKind == fkNumeric)
            return {2, {}};
        if (AKind == fkDateTime)
            return {22, {}}; // the built-in date and time format
        return {0, {}};
    }
    if (!AFormatStr.startsWith(QLatin1Char('%')))
        return {0, AFormatStr};
    // "%[width][.decimals]letter": the decimals count stands between the first "." and the last letter.
    int digits = 0;
    const int dot = AFormatStr.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        bool ok = false;
        digits = AFormatStr.mid(dot + 1, AFormatStr.size() - dot - 2).toInt(&ok);
        if (!ok || digits < 0 || digits > 30)
            return {0, AFormatStr};
    }
    const QString fixed = QStringLiteral("0") + Decimals(digits, QLatin1Char('0'));
    switch (AFormatStr.back().toLatin1()) {
    case 'd': return {0, QStringLiteral("0")};
    case 'f': return {0, fixed};
    case 'g': return {0, {}};
    case 'n': return {0, QStringLiteral("#,##") + fixed};
    case 'm': return {0, CurrencyCode(QStringLiteral("#,##") + fixed, ASettings)};
    default: return {0, AFormatStr};
    }
}
