#pragma once

#include "platform/rtl/Object.h"

#include <QByteArray>
#include <QString>

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// What a stream says when it cannot deliver or take the bytes asked of it;
// other readers and writers of bytes say the same.
QString SReadError();
QString SWriteError();

// A byte stream. Read/Write move at most `count` bytes and return how many
// they moved; ReadBuffer/WriteBuffer move all of them or raise.
class TStream : public TObject {
public:
    virtual qint64 Read(void *buffer, qint64 count) = 0;
    virtual qint64 Write(const void *buffer, qint64 count) = 0;
    // Returns the new position.
    virtual qint64 Seek(qint64 offset, TSeekOrigin origin) = 0;

    qint64 Position() { return Seek(0, soCurrent); }
    void SetPosition(qint64 position) { Seek(position, soBeginning); }
    // -1 when the stream cannot know (a decompressing stream).
    virtual qint64 Size();
    // The default raises EStreamError: not every stream can be resized.
    virtual void SetSize(qint64 size);

    // Raise EReadError (SReadError) / EStreamError (SWriteError) when fewer bytes move.
    void ReadBuffer(void *buffer, qint64 count);
    void WriteBuffer(const void *buffer, qint64 count);
    QByteArray ReadBytes(qint64 count);          // exactly count bytes or EReadError
    void WriteBytes(const QByteArray &bytes);

    // Copies `count` bytes from src's position; count <= 0 copies the whole
    // of src from position 0 (a source of unknown size: until its end).
    // Returns the bytes copied.
    qint64 CopyFrom(TStream &src, qint64 count);
};

// A stream over a growable block of memory.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    qint64 Read(void *buffer, qint64 count) override;
    qint64 Write(const void *buffer, qint64 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 Size() override { return FData.size(); }
    void SetSize(qint64 size) override;

    char *Memory() { return FData.data(); }
    const char *Memory() const { return FData.constData(); }
    // The contents (shared, cheap until either side changes).
    const QByteArray &Bytes() const { return FData; }
    void Clear();

    // Replace the contents with the whole of `src` (from position 0) or a file;
    // the position is 0 afterwards.
    void LoadFromStream(TStream &src);
    void LoadFromFile(const QString &fileName);
    // Write the whole contents; SaveToFile goes through a temporary file.
    void SaveToStream(TStream &dest) const;
    void SaveToFile(const QString &fileName) const;

protected:
    void setBytes(QByteArray bytes);

private:
    QByteArray FData;     // size() is the stream size
    qint64 FPosition = 0; // may lie beyond the end until the next write
};

// A memory stream that starts with given bytes.
class TBytesStream : public TMemoryStream {
public:
    explicit TBytesStream(QByteArray bytes = {});
};

// A memory stream over text in UTF-8.
class TStringStream : public TBytesStream {
public:
    explicit TStringStream(const QString &text = {});
    QString DataString() const;
};

// File open modes: one access mode, or fmCreate to create / truncate.
enum : quint16 {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareExclusive = 0x0010, // share modes are accepted and ignored
    fmShareDenyWrite = 0x0020,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00,
};

// A stream over an open POSIX file descriptor, which it owns and closes.
class THandleStream : public TStream {
public:
    explicit THandleStream(int handle);
    ~THandleStream() override;
    THandleStream(const THandleStream &) = delete;
    THandleStream &operator=(const THandleStream &) = delete;

    qint64 Read(void *buffer, qint64 count) override;
    qint64 Write(const void *buffer, qint64 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 Size() override;
    void SetSize(qint64 size) override;

    int Handle() const { return FHandle; }

protected:
    THandleStream() = default;
    int FHandle = -1;
    int FLastError = 0; // errno of the write that stopped short
};

// A file opened or created by name. Failures raise EFileError naming the file and
// the system's reason: "No se puede crear el archivo \"x\". ..." / "No se puede abrir el archivo \"x\". ...".
class TFileStream : public THandleStream {
public:
    // `rights` are the permissions of a created file (before the umask).
    TFileStream(const QString &fileName, quint16 mode, unsigned rights = 0666);
    QString FileName() const { return FFileName; }

private:
    QString FFileName;
};
