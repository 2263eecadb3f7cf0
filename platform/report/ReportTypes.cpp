/*
 * Checks report property values against their ranges, and finds characters that a report file or
 * an object name cannot hold, giving Spanish messages. rpxTextFault walks the text by code point
 * and copies it with each refused character written as <U+XXXX>. The first refused character sets
 * the wording; rpxCharacterFault puts the property before it.
 */
#include "platform/report/ReportTypes.h"

#include "platform/report/PropFiler.h"

void TrpxRange::Check(const QString &AProperty, double AValue) const
{
    // %1 is the value and %2 the property; each number is written by FloatText.
    if (!Holds(AValue))
        throw ERpxError(QStringLiteral("La propiedad %2 no acepta %1: el valor debe estar entre %3 y %4.")
                            .arg(TrpxPropFiler::FloatText(AValue), AProperty, TrpxPropFiler::FloatText(Min),
                                 TrpxPropFiler::FloatText(Max)));
}

void TrpxFrame::Check(const QString &APrefix) const
{
    // The first part out of range raises; with the prefix Frame it is named Frame.Width, for
    // example.
    rpxFrameSides.Check(APrefix + QStringLiteral(".Typ"), Typ);
    rpxFrameWidths.Check(APrefix + QStringLiteral(".Width"), Width);
    rpxFrameStyles.Check(APrefix + QStringLiteral(".Style"), Style);
}

// --- characters a report file holds ---

namespace {

enum TUnheld { uhNone, uhControl, uhNonCharacter, uhSurrogate };

TUnheld unheld(char32_t ACode, bool ASurrogate, bool AName)
{
    if (ASurrogate)
        return uhSurrogate;
    // XML carries the non-characters but these two; a name carries none.
    if (QChar::isNonCharacter(ACode) && (AName || ACode == 0xFFFE || ACode == 0xFFFF))
        return uhNonCharacter;
    // A name refuses C0 controls, DEL and 0x80–0x9F. Other text refuses only the C0 controls other
    // than tab, LF and CR.
    const bool control = ACode < 0x20 || (ACode >= 0x7F && ACode <= 0x9F);
    const bool unwritten = ACode < 0x20 && ACode != '\t' && ACode != '\n' && ACode != '\r';
    if (AName ? control : unwritten)
        return uhControl;
    return uhNone;
}

QString codeOf(char32_t ACode)
{
    // Pads to four hex digits: 0x1 gives U+0001, and 0x1F600 gives U+1F600.
    return QStringLiteral("U+%1").arg(uint(ACode), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString rpxCharacterFault(const QString &AProperty, const QString &AText, bool AName)
{
    return rpxTextFault(QStringLiteral("La propiedad ") + AProperty, AText, AName);
}

QString rpxTextFault(const QString &AWhat, const QString &AText, bool AName)
{
    QString shown;
    char32_t first = 0;
    TUnheld kind = uhNone;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        char32_t code = AText[i].unicode();
        const qsizetype from = i;
        // A high half followed by a low half is joined into one code point, and i steps past the
        // low half. A lone half counts as a surrogate.
        const bool pair = QChar::isHighSurrogate(code) && i + 1 < AText.size() && AText[i + 1].isLowSurrogate();
        if (pair) {
            code = QChar::surrogateToUcs4(AText[i], AText[i + 1]);
            ++i;
        }
        const TUnheld k = unheld(code, !pair && QChar::isSurrogate(code), AName);
        if (k == uhNone) {
            // Copies both halves of a pair, or the single unit.
            shown += AText.mid(from, i - from + 1);
            continue;
        }
        shown += QLatin1Char('<') + codeOf(code) + QLatin1Char('>');
        // Only the first refused character sets the wording. "a\x01b" shows as a<U+0001>b.
        if (kind == uhNone) {
            kind = k;
            first = code;
        }
    }
    if (kind == uhNone)
        return QString();
    const QString what = kind == uhControl        ? QStringLiteral("el carácter de control %1,")
                         : kind == uhNonCharacter ? QStringLiteral("%1, que Unicode no asigna a ningún carácter,")
                                                  : QStringLiteral("%1, la mitad de un carácter sin su otra mitad,");
    const QString rule = AName ? QStringLiteral("y un nombre no lleva caracteres de control ni no-caracteres.")
                               : QStringLiteral("y el archivo del reporte no puede guardarlo.");
    return QStringLiteral("%1 no acepta '%2': lleva %3 %4").arg(AWhat, shown, what.arg(codeOf(first)), rule);
}
