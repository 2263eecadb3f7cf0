/*
 * Puts text on the clipboard in plain, UTF-16 and Windows-1252 forms at once, and reads the two
 * platform forms back. UnicodeText falls back to the plain form when the UTF-16 form is absent.
 */
#include "platform/widgets/Clipboard.h"

#include "platform/rtl/Cp1252.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace Clipboard {

const char *const UnicodeTextFormat = "text/plain;charset=utf-16";
const char *const AnsiTextFormat = "text/plain;charset=windows-1252";

void SetText(const QString &text)
{
    QClipboard *cb = QGuiApplication::clipboard();
    if (!cb)
        return;
    auto *data = new QMimeData;  // the clipboard takes it
    data->setText(text);
    // Each UTF-16 unit takes two bytes, and the two zero bytes appended make one zero character.
    QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    utf16.append('\0').append('\0');
    data->setData(QLatin1String(UnicodeTextFormat), utf16);
    QByteArray ansi = UnicodeToCp1252(text);
    ansi.append('\0');
    data->setData(QLatin1String(AnsiTextFormat), ansi);
    cb->setMimeData(data);
}

QString UnicodeText()
{
    QClipboard *cb = QGuiApplication::clipboard();
    const QMimeData *data = cb ? cb->mimeData() : nullptr;
    if (!data)
        return QString();
    const QByteArray raw = data->data(QLatin1String(UnicodeTextFormat));
    // With no UTF-16 form, the text comes from the plain form, as other programs place it.
    if (raw.isEmpty())
        return data->text();
    QString s = QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
    // Drops the terminating zero, and any other zeros at the end.
    while (s.endsWith(QChar(0)))
        s.chop(1);
    return s;
}

QByteArray AnsiText()
{
    QClipboard *cb = QGuiApplication::clipboard();
    const QMimeData *data = cb ? cb->mimeData() : nullptr;
    // Returns the raw bytes as stored, terminator included, with no conversion.
    return data ? data->data(QLatin1String(AnsiTextFormat)) : QByteArray();
}

} // namespace Clipboard
