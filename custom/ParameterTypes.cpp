#include "custom/ParameterTypes.h"

#include "custom/NumericParam.h"

#include "platform/firebird/FbQuery.h"

#include <algorithm>

namespace {

// The longest VARCHAR in every character set: 32765 bytes hold 8191 characters of UTF8's four bytes.
constexpr int kLongestText = 8191;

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
    case 'D': {
        const int length = std::clamp(int(value.size()), 1, kLongestText);
        return QStringLiteral("VARCHAR(%1) CHARACTER SET %2").arg(length).arg(charset);
    }
    default:
        return {};
    }
}

void TypeParametersByLetter(TFbParams &params, const QString &charset)
{
    for (int i = 0; i < params.Count(); ++i)
        params.Param(i).ServerType = ParameterServerType(params.Param(i).Name, QString(), charset);
}
