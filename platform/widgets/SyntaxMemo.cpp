/*
 * Colours script text line by line. highlightBlock marks line comments, block comments, quoted
 * strings, numbers and key words of the language picked by the syntax type. A block comment left
 * open is carried to the next line through the block state. TSyntaxMemo is a QPlainTextEdit whose
 * document holds the highlighter, and it adds caret moves by line number counted from 1.
 */
#include "platform/widgets/SyntaxMemo.h"

#include <QFontDatabase>
#include <QSet>
#include <QTextBlock>

namespace {

// Block states: inside a multi-line comment of that kind.
enum CommentState { csNone = 0, csBrace = 1, csParenStar = 2, csSlashStar = 3 };

// Every set is lower case, because words are lowered before the lookup. C++ and JScript share one
// list, and stText gets the empty set.
const QSet<QString> &keywords(TSyntaxType AType)
{
    static const QSet<QString> pascal = {
        QStringLiteral("and"), QStringLiteral("array"), QStringLiteral("begin"), QStringLiteral("case"),
        QStringLiteral("const"), QStringLiteral("div"), QStringLiteral("do"), QStringLiteral("downto"),
        QStringLiteral("else"), QStringLiteral("end"), QStringLiteral("except"), QStringLiteral("finally"),
        QStringLiteral("for"), QStringLiteral("function"), QStringLiteral("if"), QStringLiteral("in"),
        QStringLiteral("mod"), QStringLiteral("nil"), QStringLiteral("not"), QStringLiteral("of"),
        QStringLiteral("or"), QStringLiteral("procedure"), QStringLiteral("program"), QStringLiteral("raise"),
        QStringLiteral("repeat"), QStringLiteral("shl"), QStringLiteral("shr"), QStringLiteral("then"),
        QStringLiteral("to"), QStringLiteral("try"), QStringLiteral("until"), QStringLiteral("uses"),
        QStringLiteral("var"), QStringLiteral("while"), QStringLiteral("with"), QStringLiteral("xor"),
        QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("exit"), QStringLiteral("break"),
        QStringLiteral("continue")};
    static const QSet<QString> clike = {
        QStringLiteral("break"), QStringLiteral("case"), QStringLiteral("catch"), QStringLiteral("continue"),
        QStringLiteral("default"), QStringLiteral("delete"), QStringLiteral("do"), QStringLiteral("else"),
        QStringLiteral("false"), QStringLiteral("finally"), QStringLiteral("for"), QStringLiteral("function"),
        QStringLiteral("if"), QStringLiteral("in"), QStringLiteral("new"), QStringLiteral("null"),
        QStringLiteral("return"), QStringLiteral("switch"), QStringLiteral("this"), QStringLiteral("throw"),
        QStringLiteral("true"), QStringLiteral("try"), QStringLiteral("var"), QStringLiteral("void"),
        QStringLiteral("while"), QStringLiteral("int"), QStringLiteral("float"), QStringLiteral("bool"),
        QStringLiteral("string"), QStringLiteral("variant"), QStringLiteral("nil"), QStringLiteral("include")};
    static const QSet<QString> basic = {
        QStringLiteral("and"), QStringLiteral("as"), QStringLiteral("byref"), QStringLiteral("byval"),
        QStringLiteral("case"), QStringLiteral("catch"), QStringLiteral("dim"), QStringLiteral("do"),
        QStringLiteral("each"), QStringLiteral("else"), QStringLiteral("elseif"), QStringLiteral("end"),
        QStringLiteral("exit"), QStringLiteral("false"), QStringLiteral("finally"), QStringLiteral("for"),
        QStringLiteral("function"), QStringLiteral("if"), QStringLiteral("in"), QStringLiteral("loop"),
        QStringLiteral("mod"), QStringLiteral("next"), QStringLiteral("not"), QStringLiteral("nothing"),
        QStringLiteral("or"), QStringLiteral("return"), QStringLiteral("select"), QStringLiteral("step"),
        QStringLiteral("sub"), QStringLiteral("then"), QStringLiteral("to"), QStringLiteral("true"),
        QStringLiteral("try"), QStringLiteral("until"), QStringLiteral("wend"), QStringLiteral("while"),
        QStringLiteral("xor"), QStringLiteral("imports")};
    static const QSet<QString> none;
    switch (AType) {
    case stPascal: return pascal;
    case stCpp:
    case stJs: return clike;
    case stVB: return basic;
    default: return none;
    }
}

// Italic is always set, so a format without it also clears italics explicitly.
QTextCharFormat formatOf(const QColor &AColor, bool ABold = false, bool AItalic = false)
{
    QTextCharFormat f;
    f.setForeground(AColor);
    if (ABold)
        f.setFontWeight(QFont::Bold);
    f.setFontItalic(AItalic);
    return f;
}

} // namespace

// The comparison is on the lowered name, so "PascalScript" and "PASCALSCRIPT" both give stPascal.
TSyntaxType SyntaxTypeOfLanguage(const QString &ALanguage)
{
    const QString l = ALanguage.toLower();
    if (l == QLatin1String("pascalscript"))
        return stPascal;
    if (l == QLatin1String("c++script"))
        return stCpp;
    if (l == QLatin1String("jscript"))
        return stJs;
    if (l == QLatin1String("basicscript"))
        return stVB;
    return stText;
}

// --- highlighter ---

TSyntaxHighlighter::TSyntaxHighlighter(QTextDocument *ADocument) : QSyntaxHighlighter(ADocument) {}

void TSyntaxHighlighter::SetSyntaxType(TSyntaxType Value)
{
    // An unchanged type skips the full rehighlight of the document.
    if (Value == FSyntaxType)
        return;
    FSyntaxType = Value;
    rehighlight();
}

void TSyntaxHighlighter::highlightBlock(const QString &AText)
{
    // The state is reset first, so a line ends outside any comment unless closeComment below
    // records an open one.
    setCurrentBlockState(csNone);
    if (FSyntaxType == stText)
        return;
    // The formats are built once and shared by every highlighter and call.
    static const QTextCharFormat keyword = formatOf(Qt::black, true);
    static const QTextCharFormat comment = formatOf(QColor(0, 128, 0), false, true);
    static const QTextCharFormat string = formatOf(QColor(0, 0, 255));
    static const QTextCharFormat number = formatOf(QColor(128, 0, 128));
    const bool pascal = FSyntaxType == stPascal, vb = FSyntaxType == stVB;
    const QSet<QString> &words = keywords(FSyntaxType);
    const qsizetype n = AText.size();
    qsizetype i = 0;
    // A comment opened on an earlier line runs on until its closing mark.
    auto closeComment = [&](CommentState AState, qsizetype AFrom) {
        const QString close = AState == csBrace ? QStringLiteral("}")
                              : AState == csParenStar ? QStringLiteral("*)") : QStringLiteral("*/");
        // Example: for "{ a } b" with AFrom 0, the close "}" is found at 4, so 5 characters are
        // coloured and scanning resumes at 5.
        const qsizetype end = AText.indexOf(close, AFrom);
        // With no close on this line, the rest is comment and the state tells the next line to
        // continue it; returning n ends the scan.
        if (end < 0) {
            setFormat(int(AFrom), int(n - AFrom), comment);
            setCurrentBlockState(AState);
            return n;
        }
        setFormat(int(AFrom), int(end + close.size() - AFrom), comment);
        return end + close.size();
    };
    // The first block's previous state is -1, so only a real comment state, 1 to 3, continues
    // here.
    if (previousBlockState() > csNone)
        i = closeComment(CommentState(previousBlockState()), 0);
    while (i < n) {
        const QChar c = AText.at(i);
        const QStringView rest = QStringView(AText).mid(i);
        // In Basic an apostrophe always starts a comment, because this test comes before the
        // string test.
        if ((!vb && rest.startsWith(u"//")) || (vb && c == u'\'')) {
            setFormat(int(i), int(n - i), comment);
            return;
        }
        if (pascal && c == u'{') {
            i = closeComment(csBrace, i);
            continue;
        }
        if (pascal && rest.startsWith(u"(*")) {
            i = closeComment(csParenStar, i);
            continue;
        }
        // Only C++ and JScript use slash-star comments; Pascal uses braces and paren-star, and
        // Basic has no block comments.
        if (!pascal && !vb && rest.startsWith(u"/*")) {
            i = closeComment(csSlashStar, i);
            continue;
        }
        if (c == u'\'' || c == u'"') {
            qsizetype end = AText.indexOf(c, i + 1);
            // A string with no closing quote runs to the line's end. Example: "'ab'" at i 0 gives
            // end 3, then 4, so 4 characters are coloured.
            end = end < 0 ? n : end + 1;
            setFormat(int(i), int(end - i), string);
            i = end;
            continue;
        }
        // A number takes any following letters, digits and dots, so "3.14" or "0x1F" is coloured
        // as one piece.
        if (c.isDigit()) {
            qsizetype end = i;
            while (end < n && (AText.at(end).isLetterOrNumber() || AText.at(end) == u'.'))
                ++end;
            setFormat(int(i), int(end - i), number);
            i = end;
            continue;
        }
        if (c.isLetter() || c == u'_') {
            qsizetype end = i;
            // The whole word is read before the lookup, so "format" is not taken as "for".
            while (end < n && (AText.at(end).isLetterOrNumber() || AText.at(end) == u'_'))
                ++end;
            if (words.contains(AText.mid(i, end - i).toLower()))
                setFormat(int(i), int(end - i), keyword);
            i = end;
            continue;
        }
        // Any other character is left uncoloured.
        ++i;
    }
}

// --- memo ---

TSyntaxMemo::TSyntaxMemo(QWidget *AParent) : QPlainTextEdit(AParent), FHighlighter(new TSyntaxHighlighter(document()))
{
    // A fixed-width font with no wrapping keeps one text line per block, as GotoLine and CaretLine
    // assume.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

void TSyntaxMemo::GotoLine(int ALine)
{
    // Lines below 1 go to the first block; a line past the end gives an invalid block, so the
    // caret goes to the last block.
    const QTextBlock block = document()->findBlockByLineNumber(qMax(0, ALine - 1));
    QTextCursor cursor(block.isValid() ? block : document()->lastBlock());
    cursor.movePosition(QTextCursor::StartOfBlock);
    setTextCursor(cursor);
    ensureCursorVisible();
}

int TSyntaxMemo::CaretLine() const
{
    // blockNumber counts from 0, hence the added 1.
    return textCursor().blockNumber() + 1;
}
