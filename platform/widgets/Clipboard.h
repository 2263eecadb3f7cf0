#pragma once
// The clipboard with the platform's two text formats: Unicode (UTF-16 with a
// terminating zero character) and ANSI (Windows-1252 with a terminating zero byte,
// characters outside the code page as "?"). Plain text is offered to other programs too.

#include <QByteArray>
#include <QString>

namespace Clipboard {
// Mime types of the two formats.
extern const char *const UnicodeTextFormat;
extern const char *const AnsiTextFormat;

void SetText(const QString &text);
// The Unicode text (without the terminating zero), empty when none.
QString UnicodeText();
// The ANSI bytes as placed (with the terminating zero), empty when none.
QByteArray AnsiText();
}
