/*
 * Splits script text into tokens one call at a time. Next skips blanks and comments, records where
 * the token starts, and then hands off by its first character to the identifier, number, string or
 * symbol reader. Every reader moves through the text only with Advance, so Line and Column stay in
 * step with FPos. FSyntax decides the comment forms, quote characters, hex prefixes and symbol
 * table, and whether a line end is a token, which it is only in Basic.
 */
#include "platform/script/ScriptLexer.h"

#include "platform/rtl/NumberScan.h"

#include "platform/script/ScriptError.h"

TScriptLexer::TScriptLexer(const QString &text, TScriptSyntax syntax) : FText(text), FSyntax(syntax) {}

// Past the end of the text this gives a null QChar, and every loop uses that as its end test
// instead of checking FPos.
QChar TScriptLexer::Peek(int ahead) const
{
    int at = FPos + ahead;
    return at < FText.size() ? FText[at] : QChar();
}

// Stops at the end of the text even when count is larger; a '\n' moves to column 1 of the next
// line, so the '\r' of "\r\n" still counts as a column.
void TScriptLexer::Advance(int count)
{
    for (; count > 0 && FPos < FText.size(); --count) {
        if (FText[FPos] == QLatin1Char('\n')) {
            ++FLine;
            FColumn = 1;
        } else {
            ++FColumn;
        }
        ++FPos;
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
    // Callers test for a result of at least 0 both to recognise hex prefixes and to end digit
    // runs; 'b' gives 11.
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

// --- blanks and comments ---

void TScriptLexer::SkipBlock(const char *close, int line, int column)
{
    // Braces do not nest: "{ a { b } c }" ends at the first '}' and leaves " c }" to be lexed.
    const QLatin1String end(close);
    while (!Peek().isNull() && QStringView(FText).mid(FPos, end.size()) != end)
        Advance();
    if (Peek().isNull())
        throw EScriptError(QStringLiteral("Unterminated comment"), line, column);
    Advance(int(end.size()));
}

void TScriptLexer::SkipToLineEnd()
{
    while (!Peek().isNull() && Peek() != QLatin1Char('\n'))
        Advance();
}

void TScriptLexer::SkipBlanksAndComments()
{
    for (;;) {
        const QChar c = Peek();
        if (c.isNull())
            return;
        // Taken before anything is skipped, so an unterminated block comment is reported where it
        // opened.
        const int line = FLine, column = FColumn;
        // Other syntaxes treat the line end as a blank.
        if (c == QLatin1Char('\n') && FSyntax == TScriptSyntax::Basic) {
            return;   // a token of its own
        } else if (c.isSpace()) {
            Advance();
        } else if (FSyntax == TScriptSyntax::Basic) {
            if (c == QLatin1Char('\'')) {
                SkipToLineEnd();
            } else if (c == QLatin1Char('_') && !IsIdentPart(Peek(1))) {
                // " _" at the end of a line continues the statement on the next one
                int at = 1;
                // Example "_ \r\nx": at stops at 3 on the '\n', and Advance(4) consumes the '_',
                // blank, '\r' and '\n'. If anything else follows, the '_' is left to Next, which
                // reads it as a one-character identifier.
                while (Peek(at) == QLatin1Char(' ') || Peek(at) == QLatin1Char('\t') || Peek(at) == QLatin1Char('\r'))
                    ++at;
                if (Peek(at) != QLatin1Char('\n') && !Peek(at).isNull())
                    return;
                Advance(at + 1);
            } else {
                return;
            }
        } else if (c == QLatin1Char('/') && Peek(1) == QLatin1Char('/')) {
            // Basic never reaches this branch because its own branch returns first, so '/' is
            // division there.
            SkipToLineEnd();
        } else if (FSyntax == TScriptSyntax::CLike && c == QLatin1Char('/') && Peek(1) == QLatin1Char('*')) {
            Advance(2);
            SkipBlock("*/", line, column);
        } else if (FSyntax == TScriptSyntax::Pascal && c == QLatin1Char('{')) {
            // The '{' is not consumed first; SkipBlock can start on it because '{' is not the
            // closing text.
            SkipBlock("}", line, column);
        } else if (FSyntax == TScriptSyntax::Pascal && c == QLatin1Char('(') && Peek(1) == QLatin1Char('*')) {
            Advance(2);
            SkipBlock("*)", line, column);
        } else {
            return;
        }
    }
}

// --- tokens ---

TScriptToken TScriptLexer::Next()
{
    // Repeats only after a Basic rem comment; every other path returns or throws.
    for (;;) {
        SkipBlanksAndComments();
        TScriptToken t;
        t.Line = FLine;
        t.Column = FColumn;
        const QChar c = Peek();
        // An End token, since Kind keeps its default.
        if (c.isNull())
            return t;
        // Only Basic gets here, because the other syntaxes skip '\n' as a blank.
        if (c == QLatin1Char('\n')) {   // Basic
            Advance();
            t.Kind = TScriptTokenKind::Newline;
            t.Text = QStringLiteral("end of line");
            return t;
        }
        if (IsIdentStart(c)) {
            const int start = FPos;
            while (IsIdentPart(Peek()))
                Advance();
            t.Kind = TScriptTokenKind::Ident;
            t.Text = FText.mid(start, FPos - start);
            t.Lower = t.Text.toLower();
            // The test is on the folded whole identifier, so REM starts a comment and "remark"
            // stays a name; the line end is left to become the next token.
            if (FSyntax == TScriptSyntax::Basic && t.Lower == QLatin1String("rem")) {
                SkipToLineEnd();
                continue;
            }
            return t;
        }
        // Both prefixes need a hex digit after them, so a lone '$' or Basic's '&' operator falls
        // through to Symbol; C-like "0x" starts with a digit and is recognised inside Number.
        const bool hexPrefix = (FSyntax == TScriptSyntax::Pascal && c == QLatin1Char('$') && HexDigit(Peek(1)) >= 0)
                            || (FSyntax == TScriptSyntax::Basic && c == QLatin1Char('&')
                                && (Peek(1) == QLatin1Char('H') || Peek(1) == QLatin1Char('h')) && HexDigit(Peek(2)) >= 0);
        if (c.isDigit() || hexPrefix) {
            // Number builds a fresh token, so the start position is copied onto it.
            TScriptToken n = Number();
            n.Line = t.Line;
            n.Column = t.Column;
            return n;
        }
        // Pascal strings start with a quote or '#'; C-like takes either quote; Basic takes only
        // the double quote.
        const bool quote = FSyntax == TScriptSyntax::Pascal
                               ? c == QLatin1Char('\'') || c == QLatin1Char('#')
                               : c == QLatin1Char('"') || (FSyntax == TScriptSyntax::CLike && c == QLatin1Char('\''));
        if (quote) {
            TScriptToken s = FSyntax == TScriptSyntax::Pascal ? PascalText() : QuotedText();
            s.Line = t.Line;
            s.Column = t.Column;
            return s;
        }
        if (Symbol(t))
            return t;
        throw EScriptError(QStringLiteral("Unexpected character '%1'").arg(c), FLine, FColumn);
    }
}

bool TScriptLexer::Symbol(TScriptToken &t)
{
    // The table is indexed by int(FSyntax), so its rows must follow the enum order Pascal, CLike,
    // Basic.
    struct Set {
        const char *const *longer;   // longest first
        const char *single;
    };
    static const char *const pascalLong[] = {":=", "<>", "<=", ">=", "..", nullptr};
    static const char *const cLong[] = {"===", "!==", "==", "!=", "<=", ">=", "&&", "||", "++", "--",
                                        "+=", "-=", "*=", "/=", "%=", nullptr};
    static const char *const basicLong[] = {"<>", "<=", ">=", nullptr};
    static const Set sets[] = {
        {pascalLong, "+-*/=<>()[],;:.^@"},
        {cLong, "+-*/%=<>()[]{},;:.!&"},
        {basicLong, "+-*/\\&=<>(),.:"},
    };
    const Set &set = sets[int(FSyntax)];
    t.Kind = TScriptTokenKind::Symbol;
    // The first match wins, so each longer symbol must come before any symbol that is its prefix:
    // "===" before "==", and ":=" wins over ':'.
    for (const char *const *sym = set.longer; *sym; ++sym) {
        const QLatin1String s(*sym);
        if (QStringView(FText).mid(FPos, s.size()) == s) {
            Advance(int(s.size()));
            t.Text = s;
            return true;
        }
    }
    const QChar c = Peek();
    if (QLatin1String(set.single).contains(c)) {
        Advance();
        t.Text = QString(c);
        return true;
    }
    return false;
}

TScriptToken TScriptLexer::Number()
{
    TScriptToken t;
    // Only reached with '$' or '&' when Next has already checked the prefix; both C-like "0x" and
    // Basic "&H" are two characters long.
    const bool hex = Peek() == QLatin1Char('$') || Peek() == QLatin1Char('&')
                  || (FSyntax == TScriptSyntax::CLike && Peek() == QLatin1Char('0')
                      && (Peek(1) == QLatin1Char('x') || Peek(1) == QLatin1Char('X')) && HexDigit(Peek(2)) >= 0);
    if (hex) {
        Advance(Peek() == QLatin1Char('$') ? 1 : 2);
        // Accumulated unsigned and then reinterpreted, so sixteen digits fill all 64 bits:
        // $FFFFFFFFFFFFFFFF comes out as -1.
        quint64 value = 0;
        while (HexDigit(Peek()) >= 0) {
            value = value * 16 + HexDigit(Peek());
            Advance();
        }
        t.Kind = TScriptTokenKind::Integer;
        t.IntValue = qint64(value);
        return t;
    }
    // No sign (an operator) and no bare point: "1..5" is a range, not "1." and ".5".
    const QChar *at = FText.constData() + FPos;
    const TNumberScan scan = ScanNumber(at, FText.constData() + FText.size(), TNumberSyntax{});
    // A character that passed isDigit but that the scanner does not take raises at that character.
    if (scan.Length == 0)
        throw EScriptError(QStringLiteral("Unexpected character '%1'").arg(Peek()), FLine, FColumn);
    Advance(int(scan.Length));
    // A whole number that NumberToInt64 cannot convert falls through and becomes a Float token.
    if (!scan.IsFloat && NumberToInt64(at, at + scan.Length, t.IntValue)) {
        t.Kind = TScriptTokenKind::Integer;
        return t;
    }
    t.Kind = TScriptTokenKind::Float;
    NumberToDouble(at, at + scan.Length, t.FloatValue); // out of range: the infinity or zero it stands for
    return t;
}

// 'it''s' and #13#10, in any run without blanks between them.
TScriptToken TScriptLexer::PascalText()
{
    TScriptToken t;
    t.Kind = TScriptTokenKind::String;
    // Alternates quoted runs and # codes until some other character, so 'a'#13'b' is a single
    // token.
    for (;;) {
        if (Peek() == QLatin1Char('\'')) {
            int line = FLine, column = FColumn;
            Advance();
            for (;;) {
                QChar c = Peek();
                // Strings cannot span lines; the error points at the opening quote.
                if (c.isNull() || c == QLatin1Char('\n'))
                    throw EScriptError(QStringLiteral("Unterminated string"), line, column);
                Advance();
                // A doubled quote adds one quote and goes on: 'it''s' gives it's.
                if (c == QLatin1Char('\'')) {
                    if (Peek() != QLatin1Char('\''))
                        break;
                    Advance();
                }
                t.Text += c;
            }
        } else if (Peek() == QLatin1Char('#')) {
            int line = FLine, column = FColumn;
            Advance();
            uint code = 0;
            bool any = false;
            // #$41 is hex and #65 decimal, both 'A'; a '#' without digits raises.
            if (Peek() == QLatin1Char('$')) {
                Advance();
                while (HexDigit(Peek()) >= 0) {
                    code = code * 16 + HexDigit(Peek());
                    any = true;
                    Advance();
                    // Stopping as soon as the code passes 0xFFFF keeps the uint from overflowing
                    // on long digit runs, and the check below then raises.
                    if (code > 0xFFFF)
                        break;
                }
            } else {
                while (Peek().isDigit()) {
                    code = code * 10 + (Peek().unicode() - '0');
                    any = true;
                    Advance();
                    if (code > 0xFFFF)
                        break;
                }
            }
            if (!any || code > 0xFFFF)
                throw EScriptError(QStringLiteral("Invalid character code"), line, column);
            // One UTF-16 unit, so only codes up to 0xFFFF.
            t.Text += QChar(char16_t(code));
        } else {
            return t;
        }
    }
}

// "..." in C-like and Basic text. C-like: also '...', with backslash escapes;
// Basic: a doubled quote stands for one.
TScriptToken TScriptLexer::QuotedText()
{
    TScriptToken t;
    t.Kind = TScriptTokenKind::String;
    const int line = FLine, column = FColumn;
    // The opening character is kept, so a C-like '...' string ends only at a single quote.
    const QChar quote = Peek();
    const bool escapes = FSyntax == TScriptSyntax::CLike;
    Advance();
    for (;;) {
        const QChar c = Peek();
        if (c.isNull() || c == QLatin1Char('\n'))
            throw EScriptError(QStringLiteral("Unterminated string"), line, column);
        Advance();
        if (c == quote) {
            // In C-like text the matching quote always ends the string, since escapes use the
            // backslash; in Basic "" adds one quote.
            if (escapes || Peek() != quote)
                return t;
            Advance();
            t.Text += c;
        } else if (escapes && c == QLatin1Char('\\')) {
            // At the end of the text Peek is null and Advance does nothing, and the default case
            // then reports the string as unterminated.
            const QChar e = Peek();
            Advance();
            switch (e.unicode()) {
            case 'n': t.Text += QLatin1Char('\n'); break;
            case 'r': t.Text += QLatin1Char('\r'); break;
            case 't': t.Text += QLatin1Char('\t'); break;
            // A single NUL; any digits after it are read as ordinary characters.
            case '0': t.Text += QChar(u'\0'); break;
            case 'x':
            case 'u': {
                // Exactly two or four hex digits: "\x41" gives 'A', and a non-hex digit among them
                // raises at that digit.
                const int digits = e == QLatin1Char('x') ? 2 : 4;
                uint code = 0;
                for (int i = 0; i < digits; ++i) {
                    if (HexDigit(Peek()) < 0)
                        throw EScriptError(QStringLiteral("Invalid character code"), FLine, FColumn);
                    code = code * 16 + HexDigit(Peek());
                    Advance();
                }
                t.Text += QChar(char16_t(code));
                break;
            }
            default:
                if (e.isNull() || e == QLatin1Char('\n'))
                    throw EScriptError(QStringLiteral("Unterminated string"), line, column);
                t.Text += e;   // \\ \" \' and any other character stand for themselves
            }
        } else {
            t.Text += c;
        }
    }
}
