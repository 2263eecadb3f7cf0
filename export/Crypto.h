#pragma once

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

QUELVA_DECLARE_EXCEPTION(ECryptoHashUnknown, Exception) // a hash asked for by a name we do not know

// A message digest fed in pieces. MD5, SHA-1 and Whirlpool come from libcrypto;
// the 32-bit one-at-a-time hash is our own (it keys the workbook's de-duplication).
class TCryptoHash {
public:
    virtual ~TCryptoHash() = default;

    // Creates the algorithm named "MD5", "SHA1", "Whirlpool" or "Jenkins" (exact names).
    static std::unique_ptr<TCryptoHash> Create(const QString &name);
    // One-shot digest of Size bytes; DigestSize must be the algorithm's own size.
    static void Hash(const QString &name, void *digest, const void *data, qsizetype size, int digestSize);

    virtual void Push(const void *data, qsizetype size) = 0;
    // Finishes the message and writes DigestSize() bytes; the hash then starts over.
    virtual void GetDigest(void *digest) = 0;
    virtual int DigestSize() const = 0;
    virtual void Reset() = 0;
};

// MD5, SHA-1 or Whirlpool through an EVP digest context.
class TCryptoEvpHash : public TCryptoHash {
public:
    explicit TCryptoEvpHash(const char *evpName);
    ~TCryptoEvpHash() override;
    void Push(const void *data, qsizetype size) override;
    void GetDigest(void *digest) override;
    int DigestSize() const override;
    void Reset() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

class TCryptoMD5 : public TCryptoEvpHash {
public:
    TCryptoMD5() : TCryptoEvpHash("MD5") {}
    static std::array<quint8, 16> Digest(const void *data, qsizetype size);
};
class TCryptoSHA1 : public TCryptoEvpHash {
public:
    TCryptoSHA1() : TCryptoEvpHash("SHA1") {}
};
class TCryptoWhirlpool : public TCryptoEvpHash {
public:
    TCryptoWhirlpool() : TCryptoEvpHash("WHIRLPOOL") {}
};

// Bob Jenkins' one-at-a-time hash run over the message and an MD-style padding
// (0x80, zeros up to 32 bytes before a 64-byte boundary, then the bit length as a
// 32-byte little-endian number), so an empty message still hashes one chunk.
class TCryptoJenkins : public TCryptoHash {
public:
    void Push(const void *data, qsizetype size) override;
    void GetDigest(void *digest) override;
    int DigestSize() const override { return 4; }
    void Reset() override { FHash = 0; FLength = 0; }

    static quint32 Of(const void *data, qsizetype size);

private:
    void Mix(const quint8 *p, qsizetype n);

    quint32 FHash = 0;   // running state
    quint64 FLength = 0; // bytes pushed so far
};

// The RC4 stream cipher (libcrypto, legacy provider).
class TCryptoRC4 {
public:
    TCryptoRC4();
    ~TCryptoRC4();
    TCryptoRC4(const TCryptoRC4 &) = delete;
    TCryptoRC4 &operator=(const TCryptoRC4 &) = delete;

    void Init(const void *key, int len);
    // Encrypts in place; a null Data only advances the key stream by Size bytes.
    void Encrypt(void *data, qsizetype size);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The AES block cipher of FIPS 197 (libcrypto): a 16-, 24- or 32-byte key
// (AES-128, -192, -256), one 16-byte block at a time, in place. Modes and
// padding are the caller's.
class TCryptoAES {
public:
    static constexpr int BlockSize = 16;

    TCryptoAES();
    ~TCryptoAES();
    TCryptoAES(const TCryptoAES &) = delete;
    TCryptoAES &operator=(const TCryptoAES &) = delete;

    // Sets the key; any length but 16, 24 or 32 bytes raises Exception.
    void Init(const void *key, int len);
    // Enciphers or deciphers one block; raises Exception before Init.
    void EncryptBlock(void *block);
    void DecryptBlock(void *block);

private:
    void Run(bool encrypt, void *block);

    struct Impl;
    std::unique_ptr<Impl> d;
};

// Fills Count bytes from the operating system's cryptographic random source.
void CryptoRandomBytes(void *data, int count);
