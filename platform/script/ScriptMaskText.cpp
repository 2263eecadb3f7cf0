#include "platform/script/ScriptMaskText.h"

#include "platform/rtl/FormatSettings.h"

#include <vector>

namespace {

// One position of a mask: a character of the value, or a literal.
struct MaskItem {
    bool Literal = false;
    QChar Char;   // the literal
};

struct ParsedMask {
    std::vector<MaskItem> Items;
    bool Reverse = false;    // "!": missing characters at the left
    bool SaveLiterals = true;
};

bool IsMaskChar(QChar c)
{
    return QStringView(u"LlAaCc09#").contains(c);
}

// The field separator: the first unescaped ";" among the last four characters.
qsizetype FieldSeparator(const QString &mask)
{
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (mask[i] == u'\\') {
            ++i;
            continue;
        }
        if (mask[i] == u';' && i >= mask.size() - 4)
            return i;
    }
    return -1;
}

ParsedMask Parse(const QString &editMask)
{
    ParsedMask m;
    const qsizetype separator = FieldSeparator(editMask);
    const QString mask = separator < 0 ? editMask : editMask.left(separator);
    if (separator >= 0 && separator + 1 < editMask.size() && editMask[separator + 1] == u'0')
        m.SaveLiterals = false;
    const TFormatSettings &fs = FormatSettings();
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        MaskItem item;
        if (c == u'\\') {
            if (++i == mask.size())
                break;
            item.Literal = true;
            item.Char = mask[i];
        } else if (c == u'!') {
            m.Reverse = true;
            continue;
        } else if (c == u'>' || c == u'<') {
            continue;
        } else if (IsMaskChar(c)) {
            item.Literal = false;
        } else {
            item.Literal = true;
            item.Char = c == u':' ? fs.TimeSeparator : c == u'/' ? fs.DateSeparator : c;
        }
        m.Items.push_back(item);
    }
    return m;
}

// The value holds only the typed characters: literals go between them.
QString InsertLiterals(const ParsedMask &m, QString text)
{
    if (!m.Reverse) {
        qsizetype at = 0;
        for (const MaskItem &item : m.Items) {
            if (item.Literal)
                text.insert(at, item.Char);
            else if (at >= text.size())
                text.append(u' ');
            ++at;
        }
        return text;
    }
    qsizetype at = text.size();   // characters not yet placed
    for (auto it = m.Items.rbegin(); it != m.Items.rend(); ++it) {
        if (it->Literal)
            text.insert(at, it->Char);
        else if (at < 1)
            text.prepend(u' ');
        else
            --at;
    }
    return text;
}

// The value holds the literals too: each part up to a literal fills the mask
// characters before it.
QString PadParts(const ParsedMask &m, const QString &value)
{
    QString out;
    qsizetype at = 0;       // next character of the value
    qsizetype width = 0;    // mask characters since the last literal
    auto fill = [&](QString part) {
        if (part.size() < width) {
            const QString blanks(width - part.size(), u' ');
            part = m.Reverse ? blanks + part : part + blanks;
        }
        out += part;
        width = 0;
    };
    for (const MaskItem &item : m.Items) {
        if (!item.Literal) {
            ++width;
            continue;
        }
        const qsizetype found = value.indexOf(item.Char, at);
        if (found >= 0) {
            fill(value.mid(at, found - at));
            at = found + 1;
        } else {
            const QString part = value.mid(at, width);
            at += part.size();
            fill(part);
        }
        out += item.Char;
    }
    fill(value.mid(at));
    return out;
}

} // namespace

QString FormatMaskText(const QString &editMask, const QString &value)
{
    const ParsedMask m = Parse(editMask);
    return m.SaveLiterals ? PadParts(m, value) : InsertLiterals(m, value);
}
