#pragma once
// A real cube of generated sales records: Region text, Units integer, Amount float.

#include "tools/common/CsvCube.h"

#include <QFile>
#include <QTemporaryDir>

// Record i: region "R" + (i % 3), Units i, Amount i * 1.5.
inline QString salesRecordsCsv(int ACount)
{
    QString csv = QStringLiteral("Region:string,Units:integer,Amount:float\n");
    for (int i = 0; i < ACount; ++i)
        csv += QStringLiteral("R%1,%2,%3\n").arg(i % 3).arg(i).arg(i * 1.5);
    return csv;
}

// A typed CSV written into a temporary folder; the source is declared before the cube.
struct CsvCube {
    QTemporaryDir dir;
    TCsvCubeSource source;
    TtvxCube cube;

    void open(const QString &ACsv)
    {
        const QString path = dir.filePath(QStringLiteral("data.csv"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(ACsv.toUtf8());
        f.close();
        source.OpenCube(cube, path);
    }
};
