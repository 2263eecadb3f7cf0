#include "platform/script/ScriptLexer.h"

#include "platform/script/ScriptError.h"

TScriptLexer::TScriptLexer(const QString &text) : text_(text) {}

QChar TScriptLexer::Peek(int ahead) const
{
    int at = pos_ + ahead;
    return at < text_.size() ? text_[at] : QChar();
}

void TScriptLexer::Advance()
{
    if (pos_ >= text_.size())
        return;
    if (text_[pos_] == QLatin1Char('\n')) {
        ++line_;
        column_ = 1;
    } else {
        ++column_;
    }
    ++pos_;
}

void TScriptLexer::SkipBlanksAndComments()
{
    for (;;) {
        QChar c = Peek();
        if (c.isNull())
            return;
        if (c.isSpace()) {
            Advance();
        } else if (c == QLatin1Char('/') && Peek(1) == QLatin1Char('/')) {
            while (!Peek().isNull() && Peek() != QLatin1Char('\n'))
                Advance();
        } else if (c == QLatin1Char('{')) {
            int line = line_, column = column_;
            while (!Peek().isNull() && Peek() != QLatin1Char('}'))
                Advance();
            if (Peek().isNull())
                throw EScriptError(QStringLiteral("Unterminated comment"), line, column);
            Advance();
        } else if (c == QLatin1Char('(') && Peek(1) == QLatin1Char('*')) {
            int line = line_, column = column_;
            Advance();
            Advance();
            while (!Peek().isNull() && !(Peek() == QLatin1Char('*') && Peek(1) == QLatin1Char(')')))
                Advance();
            if (Peek().isNull())
                throw EScriptError(QStringLiteral("Unterminated comment"), line, column);
            Advance();
            Advance();
        } else {
            return;
        }
    }
}

static bool IsIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

static bool IsIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

static int HexDigit(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

TScriptToken TScriptLexer::Next()
{
    SkipBlanksAndComments();
    TScriptToken t;
    t.Line = line_;
    t.Column = column_;
    QChar c = Peek();
    if (c.isNull())
        return t;
    if (IsIdentStart(c)) {
        int start = pos_;
        while (IsIdentPart(Peek()))
            Advance();
        t.Kind = TScriptTokenKind::Ident;
        t.Text = text_.mid(start, pos_ - start);
        t.Lower = t.Text.toLower();
        return t;
    }
    if (c.isDigit() || (c == QLatin1Char('$') && HexDigit(Peek(1)) >= 0)) {
        TScriptToken n = Number();
        n.Line = t.Line;
        n.Column = t.Column;
        return n;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
        TScriptToken s = Text();
        s.Line = t.Line;
        s.Column = t.Column;
        return s;
    }
    static const char *const twoChar[] = {":=", "<>", "<=", ">=", ".."};
    t.Kind = TScriptTokenKind::Symbol;
    for (const char *sym : twoChar) {
        if (c == QLatin1Char(sym[0]) && Peek(1) == QLatin1Char(sym[1])) {
            Advance();
            Advance();
            t.Text = QLatin1String(sym);
            return t;
        }
    }
    if (QStringLiteral("+-*/=<>()[],;:.^@").contains(c)) {
        Advance();
        t.Text = QString(c);
        return t;
    }
    throw EScriptError(QStringLiteral("Unexpected character '%1'").arg(c), line_, column_);
}

TScriptToken TScriptLexer::Number()
{
    TScriptToken t;
    if (Peek() == QLatin1Char('$')) {
        Advance();
        quint64 value = 0;
        while (HexDigit(Peek()) >= 0) {
            value = value * 16 + HexDigit(Peek());
            Advance();
        }
        t.Kind = TScriptTokenKind::Integer;
        t.IntValue = qint64(value);
        return t;
    }
    int start = pos_;
    while (Peek().isDigit())
        Advance();
    bool isFloat = false;
    // "1..5" is a range, not the float "1." followed by ".5"
    if (Peek() == QLatin1Char('.') && Peek(1).isDigit()) {
        isFloat = true;
        Advance();
        while (Peek().isDigit())
            Advance();
    }
    if ((Peek() == QLatin1Char('e') || Peek() == QLatin1Char('E'))
        && (Peek(1).isDigit()
            || ((Peek(1) == QLatin1Char('+') || Peek(1) == QLatin1Char('-')) && Peek(2).isDigit()))) {
        isFloat = true;
        Advance();
        Advance();
        while (Peek().isDigit())
            Advance();
    }
    QString digits = text_.mid(start, pos_ - start);
    if (!isFloat) {
        bool ok = false;
        qint64 value = digits.toLongLong(&ok);
        if (ok) {
            t.Kind = TScriptTokenKind::Integer;
            t.IntValue = value;
            return t;
        }
    }
    t.Kind = TScriptTokenKind::Float;
    t.FloatValue = digits.toDouble();
    return t;
}

TScriptToken TScriptLexer::Text()
{
    TScriptToken t;
    t.Kind = TScriptTokenKind::String;
    // A literal is a run of quoted parts and #codes with nothing between them.
    for (;;) {
        if (Peek() == QLatin1Char('\'')) {
            int line = line_, column = column_;
            Advance();
            for (;;) {
                QChar c = Peek();
                if (c.isNull() || c == QLatin1Char('\n'))
                    throw EScriptError(QStringLiteral("Unterminated string"), line, column);
                Advance();
                if (c == QLatin1Char('\'')) {
                    if (Peek() != QLatin1Char('\''))
                        break;
                    Advance();
                }
                t.Text += c;
            }
        } else if (Peek() == QLatin1Char('#')) {
            int line = line_, column = column_;
            Advance();
            uint code = 0;
            bool any = false;
            if (Peek() == QLatin1Char('$')) {
                Advance();
                while (HexDigit(Peek()) >= 0) {
                    code = code * 16 + HexDigit(Peek());
                    any = true;
                    Advance();
                }
            } else {
                while (Peek().isDigit()) {
                    code = code * 10 + (Peek().unicode() - '0');
                    any = true;
                    Advance();
                }
            }
            if (!any || code > 0xFFFF)
                throw EScriptError(QStringLiteral("Invalid character code"), line, column);
            t.Text += QChar(char16_t(code));
        } else {
            return t;
        }
    }
}
