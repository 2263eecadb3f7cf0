#pragma once

#include "export/BiffObject.h"
#include "export/Crypto.h"

#include <array>

// Password encryption of a record stream: the RC4 scheme with MD5 key derivation
// that a FILEPASS record announces (version 1.1).
class TBiffRC4 : public TBiffObject {
public:
    // Draws a fresh salt and verifier.
    TBiffRC4();

    // Derives the password key from the UTF-16LE password bytes and encrypts the verifier.
    void Prepare(const void *password, int passLen);
    // Starts block BlockId: RC4 keyed by MD5(password key + block number).
    void Initialize(quint32 blockId);
    // Encrypts in place, moving to the next block every 1024 bytes; a null Data only advances.
    void Encrypt(void *data, qint64 size);
    // Encrypts a finished record stream in place; headers and the records a reader
    // needs before it has the key stay plain, but the key stream runs over them.
    void EncryptStream(TBiffStream &stream);
    // Writes FILEPASS.
    void Flush(TBiffStream &stream) override;

    const std::array<quint8, 16> &Salt() const { return FSalt; }

private:
    std::array<quint8, 16> FSalt{};     // random
    std::array<quint8, 16> FVerifier{}; // random; after Prepare, encrypted
    std::array<quint8, 16> FHash{};     // after Prepare, the encrypted MD5 of the verifier
    std::array<quint8, 5> FTruncHash{}; // the password key
    TCryptoRC4 FCipher;
    int FTail = 0;                      // key-stream bytes left in the current block
    quint32 FBlockId = 0;               // current 1024-byte block
};
