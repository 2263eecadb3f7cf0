#pragma once

#include <QString>

// The three families of script text: Pascal, C-like (C++Script and JScript)
// and Basic. They differ in comments, quotes, number prefixes, symbols and in
// whether a line end ends a statement.
enum class TScriptSyntax { Pascal, CLike, Basic };

// Tokens of a script text. The lexer knows nothing of the grammar: keywords
// come out as identifiers and the parser recognises them.
enum class TScriptTokenKind {
    End,        // end of text
    Ident,      // identifier or keyword; Text as written, Lower folded
    Integer,    // IntValue
    Float,      // FloatValue
    String,     // Text: the value with quotes and escapes resolved
    Symbol,     // Text: an operator or punctuation of the syntax
    Newline,    // Basic only: the end of a line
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

// Splits script text into tokens. Comments: Pascal //, { } and (* *);
// C-like // and /* */; Basic ' and rem. Errors raise EScriptError with the
// position.
class TScriptLexer {
public:
    explicit TScriptLexer(const QString &text, TScriptSyntax syntax = TScriptSyntax::Pascal);

    TScriptToken Next();

private:
    void SkipBlanksAndComments();
    void SkipBlock(const char *close, int line, int column);
    void SkipToLineEnd();
    TScriptToken Number();
    TScriptToken PascalText();
    TScriptToken QuotedText();
    bool Symbol(TScriptToken &t);
    QChar Peek(int ahead = 0) const;
    void Advance(int count = 1);

    QString FText;
    TScriptSyntax FSyntax;
    int FPos = 0;
    int FLine = 1;
    int FColumn = 1;
};
