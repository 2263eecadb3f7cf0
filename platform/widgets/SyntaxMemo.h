#pragma once
// A plain-text editor that colours script text: key words, comments, strings and
// numbers of the script language chosen by its syntax type.

#include <QPlainTextEdit>
#include <QSyntaxHighlighter>

enum TSyntaxType { stPascal, stCpp, stJs, stVB, stText };

// The syntax type of a script language name (any case); stText when unknown.
TSyntaxType SyntaxTypeOfLanguage(const QString &ALanguage);

class TSyntaxHighlighter : public QSyntaxHighlighter {
public:
    explicit TSyntaxHighlighter(QTextDocument *ADocument);
    TSyntaxType SyntaxType() const { return FSyntaxType; }
    void SetSyntaxType(TSyntaxType Value);

protected:
    void highlightBlock(const QString &AText) override;

private:
    TSyntaxType FSyntaxType = stText;
};

class TSyntaxMemo : public QPlainTextEdit {
public:
    explicit TSyntaxMemo(QWidget *AParent = nullptr);
    TSyntaxType SyntaxType() const { return FHighlighter->SyntaxType(); }
    void SetSyntaxType(TSyntaxType Value) { FHighlighter->SetSyntaxType(Value); }
    // Puts the caret at the start of a line, counted from 1.
    void GotoLine(int ALine);
    // The caret's line, counted from 1.
    int CaretLine() const;
    TSyntaxHighlighter *Highlighter() const { return FHighlighter; }

private:
    TSyntaxHighlighter *FHighlighter; // owned through the document
};
