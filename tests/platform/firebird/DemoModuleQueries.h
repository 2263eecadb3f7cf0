// The fixed queries of the analysis modules, exactly as the program sends
// them, read from the program's data file.
#pragma once

#include <QByteArray>
#include <QFile>

#include <vector>

struct DemoModuleQuery {
    QByteArray key;
    QByteArray sql; // UTF-8
};

// The predefined modules (below 149) or the marketing ones, in the file's order.
inline std::vector<DemoModuleQuery> DemoModuleQueries(bool marketing)
{
    QFile file(QStringLiteral(QUELVA_SOURCE_DIR "/resources/modules/ModuleQueries.txt"));
    std::vector<DemoModuleQuery> out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype blank = line.indexOf(' ');
        if (line.startsWith('#') || blank < 0 || !line.endsWith('"'))
            continue;
        const QByteArray key = line.left(blank);
        if ((key >= "149") == marketing)
            out.push_back({key, line.mid(blank + 2, line.size() - blank - 3)});
    }
    return out;
}
