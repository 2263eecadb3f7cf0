/*
 * Implements password encryption of a BIFF record stream with RC4 keyed through MD5. Prepare
 * derives a 5-byte key from the password and salt and encrypts the random verifier and its MD5;
 * Flush writes these into FILEPASS. Once the stream is complete, EncryptStream restarts the key
 * stream at block 0 and walks every record, so the order is: construct, Prepare, Flush, and
 * EncryptStream last.
 */
#include "export/BiffRC4.h"

#include "export/BiffStream.h"

#include <QtEndian>

#include <cstring>

TBiffRC4::TBiffRC4()
{
    CryptoRandomBytes(FSalt.data(), int(FSalt.size()));
    CryptoRandomBytes(FVerifier.data(), int(FVerifier.size()));
}

void TBiffRC4::Prepare(const void *password, int passLen)
{
    const auto h0 = TCryptoMD5::Digest(password, passLen);
    quint8 buffer[336];
    // Sixteen copies of 5 password-hash bytes followed by the 16-byte salt, 21 bytes each, fill
    // all 336 bytes.
    for (int i = 0; i < 16; ++i) {
        std::memcpy(buffer + i * 21, h0.data(), 5);
        std::memcpy(buffer + i * 21 + 5, FSalt.data(), 16);
    }
    const auto h1 = TCryptoMD5::Digest(buffer, sizeof buffer);
    std::memcpy(FTruncHash.data(), h1.data(), 5);

    // The verifier and then its hash are encrypted with one continuing key stream of block 0.
    Initialize(0);
    FHash = TCryptoMD5::Digest(FVerifier.data(), 16);
    Encrypt(FVerifier.data(), 16);
    Encrypt(FHash.data(), 16);
}

void TBiffRC4::Initialize(quint32 blockId)
{
    quint8 key[9];
    std::memcpy(key, FTruncHash.data(), 5);
    qToLittleEndian(blockId, key + 5);
    const auto k = TCryptoMD5::Digest(key, sizeof key);
    FCipher.Init(k.data(), 16);
    FTail = 1024;
    FBlockId = blockId;
}

void TBiffRC4::Encrypt(void *data, qint64 size)
{
    auto *p = static_cast<quint8 *>(data);
    while (size > 0) {
        // Each step ends at a block boundary, so the key changes exactly every 1024 bytes: 1500
        // bytes from a fresh block run 1024 under block 0 and 476 under block 1.
        const qint64 n = std::min<qint64>(size, FTail);
        FCipher.Encrypt(p, n);
        if (p)
            p += n;
        size -= n;
        FTail -= int(n);
        if (FTail == 0)
            Initialize(FBlockId + 1);
    }
}

void TBiffRC4::EncryptStream(TBiffStream &stream)
{
    Initialize(0);
    const qint64 total = stream.Size();
    constexpr qint64 window = 1 << 20; // whole records of about this much at a time
    qint64 pos = 0;
    while (pos < total) {
        QByteArray bytes = stream.ReadAt(pos, std::min(window, total - pos));
        qint64 i = 0;
        // Only whole records are handled; a record cut off at the end of the window is left for
        // the next read, which starts at it.
        while (i + 4 <= bytes.size()) {
            const quint16 id = qFromLittleEndian<quint16>(bytes.constData() + i);
            const quint16 size = qFromLittleEndian<quint16>(bytes.constData() + i + 2);
            if (i + 4 + size > bytes.size())
                break;
            int plain = 0;
            switch (id) {
            case biff::BOF: case biff::FILEPASS: case biff::INTERFACEHDR: case biff::RRDHEAD:
            case biff::USREXCL: case biff::FILELOCK: case biff::RRDINFO:
                plain = size;
                break;
            case biff::BOUNDSHEET: // the sheet's stream offset
                // Only the first 4 bytes, which hold the offset, stay plain; the rest of the
                // record is encrypted.
                plain = std::min<int>(4, size);
                break;
            default:
                break;
            }
            // The 4-byte header and any plain bytes still use up key stream without being changed.
            Encrypt(nullptr, 4 + plain);
            Encrypt(bytes.data() + i + 4 + plain, size - plain);
            i += 4 + size;
        }
        // If no whole record fits, i stays 0 and pos would never move forward.
        BIFF_ASSERT(i > 0, "Record stream is cut");
        // Only the records handled are written back, and pos moves to the first record not yet
        // handled.
        stream.WriteAt(pos, bytes.left(i));
        pos += i;
    }
}

void TBiffRC4::Flush(TBiffStream &stream)
{
    TBiffRecord r = stream.Add(biff::FILEPASS);
    r.WriteConst(1, 2);          // RC4
    r.WriteConst(0x00010001, 4); // version 1.1
    r.Write(FSalt.data(), 16);
    r.Write(FVerifier.data(), 16);
    r.Write(FHash.data(), 16);
}
