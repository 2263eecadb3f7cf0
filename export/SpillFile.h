#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QTemporaryFile>

// A temporary file seen as a random-access device whose last bytes wait in memory
// and go to the disk in large pieces: what spills there is written a few bytes at a
// time, nearly always at the end, and now and then patched or read back. The file
// goes away with the device. It is read and written through its descriptor, every
// call checked: a failure raises EStreamError with the system's reason.
class TSpillFile : public QIODevice {
public:
    // Creates and opens the file from a QTemporaryFile template; raises EFileError.
    explicit TSpillFile(const QString &ATemplate);
    ~TSpillFile() override;

    bool isSequential() const override { return false; }
    qint64 size() const override { return FOnDisk + FTail.size(); }
    // Cuts or lengthens the content (with zeros).
    void Resize(qint64 ASize);

protected:
    qint64 readData(char *AData, qint64 AMaxSize) override;
    qint64 writeData(const char *AData, qint64 ASize) override;

private:
    // Reads ASize bytes of the file at AAt; raises EReadError.
    void ReadAt(qint64 AAt, char *AData, qint64 ASize);
    // Moves the bytes held in memory to the file.
    void WriteOut();

    QTemporaryFile FFile; // the bytes up to FOnDisk
    qint64 FOnDisk = 0;   // how many bytes the file holds; FTail follows them
    QByteArray FTail;     // the last bytes, not yet written to the file
};
