/*
 * Turns the rows of a dataset into lines of a ";"-separated Windows-1252 file and builds the MySQL
 * LOAD DATA LOCAL INFILE statement that loads that file. CloudFileLine asks CloudFieldText for
 * each field in column order. CloudFieldText picks a format from the field's type, then strips
 * single quotes and escapes the separators. The column list given to CloudLoadStatement must
 * follow the same order as the dataset's fields. TCloudUploadFile gives the file a path inside a
 * new private temporary folder and creates it there.
 */
#include "app/CloudFile.h"

#include "platform/data/DataSet.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <QDir>
#include <QRegularExpression>

namespace {

bool isDateOrTime(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
}

bool isPlainText(TFieldType type)
{
    return type == ftString || type == ftFixedChar;
}

// Each part is zero-padded (month 3 becomes "03", hour 9 becomes "09"); milliseconds are dropped.
QString dateTimeText(TDateTime value)
{
    int year, month, day, hour, minute, second, msec;
    DecodeDateTime(value, year, month, day, hour, minute, second, msec);
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'))
        .arg(second, 2, 10, QLatin1Char('0'));
}

// A value of any other column: numbers always with "." (the server reads no other).
QString otherText(const TField &field)
{
    switch (field.DataType()) {
    case ftFloat:
    case ftCurrency:
    case ftExtended: return FloatToStrDot(field.AsFloat());
    case ftBCD:
    case ftFMTBcd: return BcdToStrDot(field.AsBCD());
    default: return field.AsString();
    }
}

// "\", ";", CR and LF would end a field or a line early, or be eaten.
QString escaped(const QString &text)
{
    // The output is never shorter than the input, so its length is reserved up front. Example: a;b
    // becomes a\;b.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u';': out += QLatin1String("\\;"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

bool IsValidCloudCompanyKey(const QString &key)
{
    // Static, so it is compiled once; the anchors make the whole key match, not just a part of it.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]{1,40}$"));
    return pattern.match(key).hasMatch();
}

QString ReemplazaCad(const QString &Cadena)
{
    QString text = Cadena;
    return text.remove(QLatin1Char('\''));
}

QString CloudQuotedName(const QString &name)
{
    QString inner = name;
    // Example: a`b becomes `a``b`.
    inner.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + inner + QLatin1Char('`');
}

QString CloudFieldText(const TField &field)
{
    const TFieldType type = field.DataType();
    // Type is checked before nullness, so a null date gives the date-time zero and a null text
    // gives an empty value; only other types give \N.
    if (isDateOrTime(type))
        return dateTimeText(field.IsNull() ? TDateTime(0) : field.AsDateTime());
    if (isPlainText(type))
        return field.IsNull() ? QString() : escaped(ReemplazaCad(field.AsString()));
    if (field.IsNull())
        return QStringLiteral("\\N");
    // Quotes are removed before escaping, so the backslashes that escaping adds are left alone.
    return escaped(ReemplazaCad(otherText(field)));
}

QByteArray CloudFileLine(const TDataSet &query)
{
    QStringList values;
    for (int i = 0; i < query.FieldCount(); ++i)
        values << CloudFieldText(*query.Fields(i));
    // Values are joined before conversion, so the separators are encoded together with them.
    return UnicodeToCp1252(values.join(QLatin1Char(';')));
}

QString CloudLoadStatement(const QString &escapedPath, const QString &table, const QStringList &columns)
{
    QStringList quoted;
    for (const QString &c : columns)
        quoted << CloudQuotedName(c);
    const QStringList lines = {
        QStringLiteral("LOAD DATA LOCAL INFILE '") + escapedPath + QStringLiteral("' "),
        QStringLiteral("REPLACE "),
        QStringLiteral("INTO TABLE ") + CloudQuotedName(table) + QStringLiteral(" "),
        QStringLiteral("FIELDS TERMINATED BY ';' "),
        QStringLiteral("LINES TERMINATED BY '\\r\\n' "),
        QStringLiteral("(") + quoted.join(QLatin1Char(',')) + QStringLiteral(")"),
    };
    return lines.join(QStringLiteral("\r\n"));
}

// --- the file ---

TCloudUploadFile::TCloudUploadFile(const QString &name)
    : dir_(QDir(QDir::tempPath()).filePath(QStringLiteral("quelva-nube-XXXXXX")))
{
    // QTemporaryDir replaces the XXXXXX with a unique part; an invalid one means no folder was
    // made.
    if (!dir_.isValid())
        throw EFileError(QStringLiteral("Cannot create a temporary folder in \"%1\". %2")
                             .arg(QDir::tempPath(), dir_.errorString()));
    // Example: "a/b.txt" becomes "a_b.txt", so the file stays directly inside the folder.
    path_ = dir_.filePath(QString(name).replace(QLatin1Char('/'), QLatin1Char('_')));
}

void TCloudUploadFile::Open(QFile &file) const
{
    file.setFileName(path_);
    // NewOnly fails if the file already exists, so a second Open on the same object raises.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(path_, file.errorString()));
}
