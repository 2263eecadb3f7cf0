/*
 * Holds the custom cubes' messages and the text helpers for a query: a keyword screen for
 * statements that write, the failure message, and conversion between stored text and memo lines.
 */
#include "custom/CustomSql.h"

#include <QRegularExpression>

const QString kSoloConsultas = QStringLiteral("La consulta contiene funciones de SQL que pueden alterar la base de "
                                              "datos. Quelva solo permite funciones tipo Select.");
const QString kConsultaCorrecta = QStringLiteral("La consulta se ejecutó correctamente.");
const QString kConsultaVacia = QStringLiteral("Su consulta esta vacía. No es posible continuar.");

// The check ignores case and matches substrings: any occurrence of the three words counts, also
// inside a longer word, so "select * from t" gives false and "SELECT DELETED FROM T" gives true.
bool ConsultaAlteraDatos(const QString &consulta)
{
    const QString upper = consulta.toUpper();
    for (const char *word : {"DELETE", "INSERT", "UPDATE"})
        if (upper.contains(QLatin1String(word)))
            return true;
    return false;
}

// An empty message gives the fixed sentence alone.
QString ConsultaFallida(const QString &message)
{
    QString text = QStringLiteral("La consulta no se pudo ejecutar. Verifique su sintaxis. ");
    if (!message.isEmpty())
        text += QStringLiteral("\r\rError:  ") + message;
    return text;
}

QStringList MemoLines(const QString &text)
{
    // CR LF is tried first, so it counts as one break, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // A text that ends with a break has no further, empty line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Rebuilds a text with every line ending in CR LF: "a\nb" becomes "a\r\nb\r\n", and an empty text
// stays empty.
QString MemoText(const QString &text)
{
    QString joined;
    for (const QString &line : MemoLines(text))
        joined += line + QStringLiteral("\r\n");
    return joined;
}
