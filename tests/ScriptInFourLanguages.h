#pragma once

// One script snippet written once and read in the four languages, for tests
// that check a behaviour in each of them.
//
// The snippet's form: texts in double quotes, [ ] for indexes and arrays,
// "=" only for assignments ("x = 1"), statements as a list; conditions with
// the operators all four share (< > <= >= + - * /).
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace ScriptText {

enum Language { Pascal, Cpp, Basic, JS, LanguageCount };
inline const char *const kLanguageNames[] = {"PascalScript", "C++Script", "BasicScript", "JScript"};

inline bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// An expression or statement in a language: Pascal quotes texts with ' (and
// doubles one inside); Basic indexes with ( ) and writes arrays Array( ).
inline QString InLanguage(int language, const QString &text)
{
    QString out;
    QChar previous;   // the last character outside texts that is not a blank
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            const qsizetype end = text.indexOf(u'"', i + 1);
            const QString inner = text.mid(i + 1, end - i - 1);
            out += language == Pascal ? u'\'' + QString(inner).replace(u'\'', QStringLiteral("''")) + u'\''
                                      : u'"' + inner + u'"';
            i = end;
            previous = u'"';
            continue;
        }
        if (language == Basic && c == u'[')
            out += IsNameChar(previous) || previous == u')' ? QStringLiteral("(") : QStringLiteral("Array(");
        else if (language == Basic && c == u']')
            out += u')';
        else
            out += c;
        if (!c.isSpace())
            previous = c;
    }
    return out;
}

// A statement list in a language, "x = v" assignments written as it does.
inline QString Statements(int language, const QStringList &statements)
{
    static const QRegularExpression kAssignment(QStringLiteral("^([A-Za-z_][A-Za-z_0-9.]*(\\[[^\\]]*\\])?) = "));
    QStringList lines;
    for (QString s : statements) {
        if (language == Pascal)
            s.replace(kAssignment, QStringLiteral("\\1 := "));
        s = InLanguage(language, s);
        lines << (language == Basic ? s : s + u';');
    }
    return lines.join(u'\n');
}

// The handler Calc(Result) of a language: the local variables, the
// statements, then Result set to the expression.
inline QString Handler(int language, const QStringList &locals, const QStringList &statements,
                       const QString &result)
{
    const QString body = Statements(language, QStringList(statements) << QStringLiteral("Result = ") + result);
    const QString names = locals.join(QStringLiteral(", "));
    switch (language) {
    case Pascal:
        return QStringLiteral("procedure Calc(var Result: Variant);\n") +
               (names.isEmpty() ? QString() : QStringLiteral("var %1;\n").arg(names)) + QStringLiteral("begin\n") + body +
               QStringLiteral("\nend;\n\nbegin\nend.");
    case Cpp:
        return QStringLiteral("void Calc(Variant &Result)\n{\n") +
               (names.isEmpty() ? QString() : QStringLiteral("Variant %1;\n").arg(names)) + body +
               QStringLiteral("\n}\n\n{\n}");
    case Basic:
        return QStringLiteral("sub Calc(Result)\n") +
               (names.isEmpty() ? QString() : QStringLiteral("Dim %1\n").arg(names)) + body + QStringLiteral("\nend sub");
    default:
        return QStringLiteral("function Calc(Result)\n{\n") +
               (names.isEmpty() ? QString() : QStringLiteral("var %1;\n").arg(names)) + body + QStringLiteral("\n}");
    }
}

} // namespace ScriptText
