/*
 * Turns property values to and from text, and builds the typed helpers on the filer's one Text
 * primitive. Each helper passes Text a getter that formats the value and a setter that parses
 * text, so one DefineProperties serves both writing and reading. Frame, Font and Enum also check
 * each part against its range inside the setter, so a refused value is never stored. The Parse
 * functions raise ERpxError with a message quoting at most 40 characters of the text.
 */
#include "platform/report/PropFiler.h"

#include <cmath>
#include <limits>

QString TrpxPropFiler::FloatText(double AValue)
{
    // Up to 15 significant digits: 0.1 is written as 0.1 and 1e20 as 1e+20.
    return QString::number(AValue, 'g', 15);
}

double TrpxPropFiler::ParseFloat(const QString &AName, const QString &AText)
{
    bool ok = false;
    const double v = AText.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > rpxMaxNumber)
        throw ERpxError(QStringLiteral("La propiedad %1 no acepta '%2': debe ser un número de %3 a %4, con punto "
                                       "decimal.")
                            .arg(AName, AText.left(40), FloatText(-rpxMaxNumber), FloatText(rpxMaxNumber)));
    return v;
}

int TrpxPropFiler::ParseInt(const QString &AName, const QString &AText)
{
    bool ok = false;
    // Overflow fails too: "3000000000" does not fit an int and is refused.
    const int v = AText.trimmed().toInt(&ok);
    if (!ok)
        throw ERpxError(QStringLiteral("La propiedad %1 no acepta '%2': debe ser un número entero de %3 a %4.")
                            .arg(AName, AText.left(40), QString::number(std::numeric_limits<int>::min()),
                                 QString::number(std::numeric_limits<int>::max())));
    return v;
}

// Colours are written unsigned; older files hold system colours as negative
// 32-bit numbers, which name the same colour.
TColor TrpxPropFiler::ParseColor(const QString &AName, const QString &AText)
{
    bool ok = false;
    const qint64 v = AText.trimmed().toLongLong(&ok);
    // The range takes both forms; -1 passes and becomes 4294967295 through the quint32 cast.
    if (!ok || v < -0x80000000LL || v > 0xFFFFFFFFLL)
        throw ERpxError(QStringLiteral("La propiedad %1 no acepta '%2': debe ser un color, un número entero de "
                                       "-2147483648 a 4294967295.")
                            .arg(AName, AText.left(40)));
    return TColor(quint32(v));
}

bool TrpxPropFiler::ParseBool(const QString &AName, const QString &AText)
{
    const QString t = AText.trimmed();
    // Case is ignored for the words only: "true", "TRUE", "1" and "-1" are true, while "false" and
    // "0" are false.
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1") || t == QLatin1String("-1"))
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
        return false;
    // Anything else, "yes" or "2" among them, is refused.
    throw ERpxError(
        QStringLiteral("La propiedad %1 no acepta '%2': debe ser True o False.").arg(AName, AText.left(40)));
}

void TrpxPropFiler::Prop(const QString &AName, QString &AValue)
{
    Text(AName, [&] { return AValue; }, [&](const QString &t) { AValue = t; });
}

void TrpxPropFiler::Prop(const QString &AName, double &AValue)
{
    Text(AName, [&] { return FloatText(AValue); }, [&](const QString &t) { AValue = ParseFloat(AName, t); });
}

void TrpxPropFiler::Prop(const QString &AName, int &AValue)
{
    Text(AName, [&] { return QString::number(AValue); }, [&](const QString &t) { AValue = ParseInt(AName, t); });
}

void TrpxPropFiler::Prop(const QString &AName, bool &AValue)
{
    Text(AName, [&] { return AValue ? QStringLiteral("True") : QStringLiteral("False"); },
         [&](const QString &t) { AValue = ParseBool(AName, t); });
}

void TrpxPropFiler::Color(const QString &AName, TColor &AValue)
{
    Text(AName, [&] { return QString::number(qint64(AValue)); },
         [&](const QString &t) { AValue = ParseColor(AName, t); });
}

void TrpxPropFiler::Frame(const QString &APrefix, TrpxFrame &AValue)
{
    const QString typ = APrefix + QStringLiteral(".Typ"), width = APrefix + QStringLiteral(".Width");
    // The type is checked before it is stored, so a refused frame type leaves the old one in
    // place.
    Integer(typ, [&] { return int(AValue.Typ); }, [&](int v) {
        rpxFrameSides.Check(typ, v);
        AValue.Typ = quint8(v);
    });
    Color(APrefix + QStringLiteral(".Color"), AValue.Color);
    Double(width, [&] { return AValue.Width; }, [&](double v) {
        rpxFrameWidths.Check(width, v);
        AValue.Width = v;
    });
    // The style is stored by ordinal and must lie in 0 .. frsDot.
    Enum(APrefix + QStringLiteral(".Style"), AValue.Style, frsDot);
}

void TrpxPropFiler::Font(const QString &APrefix, TFont &AValue)
{
    const QString height = APrefix + QStringLiteral(".Height");
    // A font name is cut to its first 64 characters.
    Text(APrefix + QStringLiteral(".Name"), [&] { return AValue.Name(); },
         [&](const QString &t) { AValue.SetName(t.left(64)); });
    Integer(height, [&] { return AValue.Height(); }, [&](int v) {
        rpxFontHeights.Check(height, v);
        AValue.SetHeight(v);
    });
    // Only the low four bits of the style are kept, so 17 becomes 1; the text must still parse as
    // an int.
    Text(APrefix + QStringLiteral(".Style"), [&] { return QString::number(AValue.Style()); },
         [&](const QString &t) { AValue.SetStyle(TFontStyles(ParseInt(APrefix + QStringLiteral(".Style"), t) & 15)); });
    // The colour goes through a local copy because TFont has a getter and a setter for it; it is
    // copied back only while reading, so writing never changes the font.
    TColor c = AValue.Color();
    Color(APrefix + QStringLiteral(".Color"), c);
    if (Reading())
        AValue.SetColor(c);
}

void TrpxPropFiler::Double(const QString &AName, const std::function<double()> &AGet,
                           const std::function<void(double)> &ASet)
{
    // Works like Prop for a double, but takes the value from the callbacks and gives it back to
    // them instead of using a field.
    Text(AName, [&] { return FloatText(AGet()); }, [&](const QString &t) { ASet(ParseFloat(AName, t)); });
}

void TrpxPropFiler::Integer(const QString &AName, const std::function<int()> &AGet, const std::function<void(int)> &ASet)
{
    Text(AName, [&] { return QString::number(AGet()); }, [&](const QString &t) { ASet(ParseInt(AName, t)); });
}

void TrpxPropFiler::Boolean(const QString &AName, const std::function<bool()> &AGet,
                            const std::function<void(bool)> &ASet)
{
    Text(AName, [&] { return AGet() ? QStringLiteral("True") : QStringLiteral("False"); },
         [&](const QString &t) { ASet(ParseBool(AName, t)); });
}
