#pragma once

#include <QString>

// Tokens of the Pascal-like script text. The lexer knows nothing of the
// grammar: keywords come out as identifiers and the parser recognises them.
enum class TScriptTokenKind {
    End,        // end of text
    Ident,      // identifier or keyword; Text as written, Lower folded
    Integer,    // IntValue
    Float,      // FloatValue
    String,     // Text: the value with quotes and #codes resolved
    Symbol,     // Text: one of := + - * / = <> < <= > >= ( ) [ ] , ; : . .. ^ @
};

struct TScriptToken {
    TScriptTokenKind Kind = TScriptTokenKind::End;
    QString Text;
    QString Lower;        // folded identifier, for keyword and name tests
    qint64 IntValue = 0;
    double FloatValue = 0;
    int Line = 1;         // 1-based position of the first character
    int Column = 1;

    bool Is(TScriptTokenKind kind, const char *text) const
    {
        return Kind == kind && (kind == TScriptTokenKind::Ident ? Lower == QLatin1String(text)
                                                                : Text == QLatin1String(text));
    }
    bool IsSymbol(const char *text) const { return Is(TScriptTokenKind::Symbol, text); }
    bool IsKeyword(const char *text) const { return Is(TScriptTokenKind::Ident, text); }
};

// Splits Pascal script text into tokens. Comments: //, { } and (* *).
// Errors raise EScriptError with the position.
class TScriptLexer {
public:
    explicit TScriptLexer(const QString &text);

    TScriptToken Next();

private:
    void SkipBlanksAndComments();
    TScriptToken Number();
    TScriptToken Text();
    QChar Peek(int ahead = 0) const;
    void Advance();

    QString text_;
    int pos_ = 0;
    int line_ = 1;
    int column_ = 1;
};
