#pragma once

// The data files of the benchmarks: generated once into the build tree and
// kept between runs, each with one number about it (a sum, a size) beside it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <string>

// The folder of the data files (the build defines it in the build tree).
#ifndef QUELVA_BENCH_DATA_DIR
#define QUELVA_BENCH_DATA_DIR "."
#endif

// Writes a data file in pieces through APath + ".part", renamed into place
// once whole, so that a run cut short leaves no half file behind.
class TBenchDataWriter {
public:
    explicit TBenchDataWriter(const QString &APath) : FPath(APath), FOut(APath + QStringLiteral(".part"))
    {
        if (!FOut.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(APath));
    }
    // The text still to be written.
    std::string &Text() { return FText; }
    // Writes the text out once it has grown large.
    void WriteWhenLarge()
    {
        if (FText.size() > (1 << 22))
            WriteText();
    }
    void Finish()
    {
        WriteText();
        if (!FOut.flush())
            qFatal("cannot write %s", qPrintable(FPath));
        FOut.close();
        QFile::remove(FPath);
        if (!QFile::rename(FOut.fileName(), FPath))
            qFatal("cannot rename to %s", qPrintable(FPath));
    }

private:
    void WriteText()
    {
        FOut.write(FText.data(), qint64(FText.size()));
        FText.clear();
    }

    QString FPath;
    QFile FOut;
    std::string FText;
};

// APath as an earlier run left it, with the number kept beside it (in APath +
// ASuffix) in ANumber; else written now by AWrite, which answers the number.
template <class Write>
QString KeptDataFile(const QString &APath, const char *ASuffix, qint64 &ANumber, Write AWrite)
{
    QDir().mkpath(QFileInfo(APath).path());
    QFile number(APath + QLatin1String(ASuffix));
    if (QFile::exists(APath) && number.open(QIODevice::ReadOnly)) {
        bool ok = false;
        ANumber = number.readAll().trimmed().toLongLong(&ok);
        if (ok)
            return APath;
        number.close();
    }
    std::fprintf(stderr, "writing %s\n", qPrintable(APath));
    ANumber = AWrite();
    if (!number.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(number.fileName()));
    number.write(QByteArray::number(ANumber));
    return APath;
}
