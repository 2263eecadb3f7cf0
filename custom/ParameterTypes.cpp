#include "custom/ParameterTypes.h"

#include "custom/NumericParam.h"

#include "platform/firebird/FbQuery.h"

#include <algorithm>

namespace {

// The longest VARCHAR in every character set: 32765 bytes hold 8191 characters of UTF8's four bytes.
constexpr int kLongestText = 8191;
// The longest VARCHAR of bytes.
constexpr int kLongestBytes = 32765;

// The length a VARCHAR of the character set needs to hold the text. The
// server counts characters, except in NONE and OCTETS, where a character is
// a byte: there the text takes as many as the connection sends it in (UTF-8),
// and "Peña" needs 5.
int textLength(const QString &value, const QString &charset)
{
    if (charset == QLatin1String("NONE") || charset == QLatin1String("OCTETS"))
        return std::clamp(int(value.toUtf8().size()), 1, kLongestBytes);
    return std::clamp(int(value.size()), 1, kLongestText);
}

} // namespace

QString ParameterServerType(const QString &name, const QString &value, const QString &charset)
{
    if (name.size() < 3 || name[1] != QLatin1Char('_'))
        return {};
    switch (name[0].toUpper().unicode()) {
    case 'F':
        return QStringLiteral("DATE");
    case 'N':
        return ExactNumericType(value).value_or(QStringLiteral("NUMERIC(%1,0)").arg(kExactDigits));
    case 'C':
    case 'S':
    case 'D':
        return TextServerType(value, charset);
    default:
        return {};
    }
}

QString TextServerType(const QString &value, const QString &charset)
{
    return QStringLiteral("VARCHAR(%1) CHARACTER SET %2").arg(textLength(value, charset)).arg(charset);
}

QString BytesServerType(qsizetype bytes)
{
    return QStringLiteral("VARCHAR(%1) CHARACTER SET NONE").arg(std::clamp(int(bytes), 1, kLongestBytes));
}

void TypeParametersByLetter(TFbParams &params, const QString &charset)
{
    for (int i = 0; i < params.Count(); ++i)
        params.Param(i).ServerType = ParameterServerType(params.Param(i).Name, QString(), charset);
}
