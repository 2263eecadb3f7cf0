/*
 * Maps engine error codes to fixed message text and throws EtvError with any "%s" places filled
 * from arguments.
 */
#include "engine/tvxError.h"

namespace {

// Indexed by code modulo 128; each index from 0 to 15 has one entry.
const char *const engineMessages[EngineErrorCount] = {
    "Tavren error: %s",
    "Custom Caption is not supported",
    "Group is not supported",
    "You can not add a value in the OTHER group",
    "This is not a splitting path",
    "Path can not be splited",
    "Date splitting is not supported",
    "Time splitting is not supported",
    "Custom spliting is not supported",
    "Reference spliting is not supported",
    "Function is only for data loading",
    "Function is not supported during data loading",
    "Type %s can not be splitted as %s",
    "Caption is not supported",
    "Order is not supported",
    "Transaction is already started",
};

// Fills "%s" places in order; a place without argument becomes empty text.
QString fillPlaces(const QString &text, const QStringList &args)
{
    QString out;
    int next = 0;
    for (int i = 0; i < text.size(); ++i) {
        // Example: "Type %s can not be splitted as %s" with args {"Date"} gives "Type Date can not
        // be splitted as ". Any other "%" is copied as is, and extra args are ignored.
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] == u's') {
            if (next < args.size())
                out += args[next];
            ++next;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

QString EngineErrorMessage(int Code)
{
    // The C++ remainder keeps the sign of Code. For example, 130 gives 2, while -1 gives -1 and
    // 144 gives 16, and both of those return empty text.
    const int c = Code % 128;
    if (c < 0 || c >= EngineErrorCount)
        return QString();
    return QString::fromLatin1(engineMessages[c]);
}

void RaiseEngineError(int Code, const QStringList &Args)
{
    // The thrown error keeps the full Code, not the reduced one. An out-of-table code yields an
    // empty message, and Args are then unused.
    throw EtvError(Code, fillPlaces(EngineErrorMessage(Code), Args));
}
