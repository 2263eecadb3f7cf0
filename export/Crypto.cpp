/*
 * Wraps OpenSSL's EVP interface for the MD5, SHA-1 and Whirlpool digests, the RC4 stream cipher
 * and single-block AES, and adds a one-at-a-time hash with MD-style padding. Every constructor
 * that uses libcrypto first loads the default and legacy providers, and a failed fetch or
 * allocation throws through cryptoFailure. Create maps a name to a digest object. Each digest
 * resets itself after GetDigest, so the same object can hash the next message.
 */
#include "export/Crypto.h"

#include "platform/rtl/ProcessObjects.h"

#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <mutex>

namespace {

// RC4 and Whirlpool live in OpenSSL 3's legacy provider; loading a provider
// explicitly stops the default one from loading on its own, so load both.
// They stay loaded while the process objects live.
struct Providers {
    Providers() : base(OSSL_PROVIDER_load(nullptr, "default")), legacy(OSSL_PROVIDER_load(nullptr, "legacy")) {}
    ~Providers()
    {
        if (legacy)
            OSSL_PROVIDER_unload(legacy);
        if (base)
            OSSL_PROVIDER_unload(base);
    }
    OSSL_PROVIDER *base;
    OSSL_PROVIDER *legacy;
};

void loadProviders()
{
    // Called before each algorithm fetch or random draw so the providers are in place first.
    TProcessObjects::Get<Providers>();
}

[[noreturn]] void cryptoFailure(const char *what)
{
    throw Exception(QStringLiteral("Cryptographic library failure: %1").arg(QLatin1String(what)));
}

} // namespace

// --- registry ---

std::unique_ptr<TCryptoHash> TCryptoHash::Create(const QString &name)
{
    // Names must match exactly; any other name, including one in a different case, throws
    // ECryptoHashUnknown.
    if (name == QLatin1String("MD5"))
        return std::make_unique<TCryptoMD5>();
    if (name == QLatin1String("SHA1"))
        return std::make_unique<TCryptoSHA1>();
    if (name == QLatin1String("Whirlpool"))
        return std::make_unique<TCryptoWhirlpool>();
    if (name == QLatin1String("Jenkins"))
        return std::make_unique<TCryptoJenkins>();
    throw ECryptoHashUnknown(QStringLiteral("Hash function %1 is unknown").arg(name));
}

void TCryptoHash::Hash(const QString &name, void *digest, const void *data, qsizetype size, int digestSize)
{
    auto h = Create(name);
    // The size check is a debug assertion only; digest must hold DigestSize() bytes in any build.
    Q_ASSERT(digestSize == h->DigestSize());
    h->Push(data, size);
    h->GetDigest(digest);
}

// --- libcrypto digests ---

struct TCryptoEvpHash::Impl {
    EVP_MD *md = nullptr;
    EVP_MD_CTX *ctx = nullptr;
};

TCryptoEvpHash::TCryptoEvpHash(const char *evpName) : d(std::make_unique<Impl>())
{
    loadProviders();
    d->md = EVP_MD_fetch(nullptr, evpName, nullptr);
    d->ctx = EVP_MD_CTX_new();
    if (!d->md || !d->ctx)
        cryptoFailure(evpName);
    // Initializing here lets Push be called right after construction.
    Reset();
}

TCryptoEvpHash::~TCryptoEvpHash()
{
    EVP_MD_CTX_free(d->ctx);
    EVP_MD_free(d->md);
}

void TCryptoEvpHash::Push(const void *data, qsizetype size)
{
    if (size > 0 && EVP_DigestUpdate(d->ctx, data, size_t(size)) != 1)
        cryptoFailure("digest update");
}

void TCryptoEvpHash::GetDigest(void *digest)
{
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(d->ctx, static_cast<unsigned char *>(digest), &len) != 1)
        cryptoFailure("digest final");
    // Restarting the context readies the object for a new message, as the base class promises.
    Reset();
}

int TCryptoEvpHash::DigestSize() const
{
    return EVP_MD_get_size(d->md);
}

void TCryptoEvpHash::Reset()
{
    if (EVP_DigestInit_ex2(d->ctx, d->md, nullptr) != 1)
        cryptoFailure("digest init");
}

std::array<quint8, 16> TCryptoMD5::Digest(const void *data, qsizetype size)
{
    std::array<quint8, 16> out{};
    TCryptoMD5 h;
    h.Push(data, size);
    h.GetDigest(out.data());
    return out;
}

// --- one-at-a-time ---

void TCryptoJenkins::Mix(const quint8 *p, qsizetype n)
{
    // This is the one-at-a-time inner step. The state carries over between calls, so pushing a
    // message in pieces gives the same hash as pushing it whole.
    quint32 h = FHash;
    for (qsizetype i = 0; i < n; ++i) {
        h += p[i];
        h += h << 10;
        h ^= h >> 6;
    }
    FHash = h;
}

void TCryptoJenkins::Push(const void *data, qsizetype size)
{
    Mix(static_cast<const quint8 *>(data), size);
    FLength += quint64(size);
}

void TCryptoJenkins::GetDigest(void *digest)
{
    // Padding as an MD-style hash would add it; the chunk size is 64 bytes.
    quint8 pad[128] = {0x80};
    // used is the chunk offset just after the 0x80 byte, and zeros bring it to 32 before a 64-byte
    // boundary, where 32 length bytes end the chunk. An empty message gives used 1, zeros 31 and n
    // 64. A 40-byte message gives used 41, zeros 55 and n 88, for 128 bytes in all. The padding
    // never exceeds 96 bytes, so it fits in pad.
    const qsizetype used = qsizetype((FLength + 1) % 64);
    const qsizetype zeros = used <= 32 ? 32 - used : 96 - used;
    qsizetype n = 1 + zeros;
    quint64 bits = FLength * 8;
    // Only the low 8 bytes of the 32-byte length field are set; the rest stay zero from pad's
    // initializer.
    for (int i = 0; i < 8; ++i)
        pad[n + i] = quint8(bits >> (8 * i));
    n += 32;
    Mix(pad, n);
    quint32 h = FHash;
    // A final avalanche, after which the result goes out little-endian.
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    for (int i = 0; i < 4; ++i)
        static_cast<quint8 *>(digest)[i] = quint8(h >> (8 * i));
    Reset();
}

quint32 TCryptoJenkins::Of(const void *data, qsizetype size)
{
    TCryptoJenkins h;
    h.Push(data, size);
    quint8 out[4];
    h.GetDigest(out);
    // Reassembles GetDigest's little-endian bytes, so Of returns the hash value itself.
    return quint32(out[0]) | quint32(out[1]) << 8 | quint32(out[2]) << 16 | quint32(out[3]) << 24;
}

// --- RC4 ---

struct TCryptoRC4::Impl {
    EVP_CIPHER *cipher = nullptr;
    EVP_CIPHER_CTX *ctx = nullptr;
};

TCryptoRC4::TCryptoRC4() : d(std::make_unique<Impl>())
{
    loadProviders();
    d->cipher = EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
    d->ctx = EVP_CIPHER_CTX_new();
    if (!d->cipher || !d->ctx)
        cryptoFailure("RC4");
}

TCryptoRC4::~TCryptoRC4()
{
    EVP_CIPHER_CTX_free(d->ctx);
    EVP_CIPHER_free(d->cipher);
}

void TCryptoRC4::Init(const void *key, int len)
{
    // RC4 takes keys of varying length, so the cipher is set up first without a key, then the key
    // length is set, and only then is the key loaded.
    if (EVP_EncryptInit_ex2(d->ctx, d->cipher, nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_set_key_length(d->ctx, len) != 1
        || EVP_EncryptInit_ex2(d->ctx, nullptr, static_cast<const unsigned char *>(key), nullptr, nullptr) != 1)
        cryptoFailure("RC4 key");
}

void TCryptoRC4::Encrypt(void *data, qsizetype size)
{
    unsigned char scratch[1024];
    auto *p = static_cast<unsigned char *>(data);
    while (size > 0) {
        // Real data is enciphered in place in steps of at most 1 MiB, so each length fits EVP's
        // int. With null data, zeros are enciphered in the 1 KiB scratch buffer and thrown away,
        // which advances the key stream: 2500 bytes go as 1024, 1024 and 452.
        const int n = int(std::min<qsizetype>(size, p ? 1 << 20 : qsizetype(sizeof scratch)));
        unsigned char *buf = p ? p : scratch;
        if (!p)
            std::fill_n(scratch, n, 0);
        int out = 0;
        if (EVP_EncryptUpdate(d->ctx, buf, &out, buf, n) != 1 || out != n)
            cryptoFailure("RC4 update");
        if (p)
            p += n;
        size -= n;
    }
}

// --- AES ---

struct TCryptoAES::Impl {
    EVP_CIPHER_CTX *encrypt = nullptr;
    EVP_CIPHER_CTX *decrypt = nullptr;
    bool keyed = false;
};

TCryptoAES::TCryptoAES() : d(std::make_unique<Impl>())
{
    loadProviders();
    d->encrypt = EVP_CIPHER_CTX_new();
    d->decrypt = EVP_CIPHER_CTX_new();
    if (!d->encrypt || !d->decrypt)
        cryptoFailure("AES");
}

TCryptoAES::~TCryptoAES()
{
    EVP_CIPHER_CTX_free(d->decrypt);
    EVP_CIPHER_CTX_free(d->encrypt);
}

void TCryptoAES::Init(const void *key, int len)
{
    // The key length alone picks the AES variant.
    const char *name = len == 16 ? "AES-128-ECB" : len == 24 ? "AES-192-ECB" : len == 32 ? "AES-256-ECB" : nullptr;
    if (!name)
        throw Exception(QStringLiteral("An AES key is 16, 24 or 32 bytes long, not %1").arg(len));
    std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher(EVP_CIPHER_fetch(nullptr, name, nullptr),
                                                                   EVP_CIPHER_free);
    const auto *k = static_cast<const unsigned char *>(key);
    // Cleared first so that a failed Init leaves Run throwing rather than using an earlier key.
    d->keyed = false;
    // ECB over single blocks without padding is the bare block cipher.
    if (!cipher || EVP_EncryptInit_ex2(d->encrypt, cipher.get(), k, nullptr, nullptr) != 1
        || EVP_DecryptInit_ex2(d->decrypt, cipher.get(), k, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_set_padding(d->encrypt, 0) != 1 || EVP_CIPHER_CTX_set_padding(d->decrypt, 0) != 1)
        cryptoFailure(name);
    d->keyed = true;
}

void TCryptoAES::EncryptBlock(void *block)
{
    Run(true, block);
}

void TCryptoAES::DecryptBlock(void *block)
{
    Run(false, block);
}

void TCryptoAES::Run(bool encrypt, void *block)
{
    if (!d->keyed)
        throw Exception(QStringLiteral("AES used before a key was set"));
    auto *p = static_cast<unsigned char *>(block);
    int out = 0;
    // With padding off, each update of one 16-byte block must give exactly 16 bytes back.
    if (EVP_CipherUpdate(encrypt ? d->encrypt : d->decrypt, p, &out, p, BlockSize) != 1 || out != BlockSize)
        cryptoFailure("AES block");
}

void CryptoRandomBytes(void *data, int count)
{
    loadProviders();
    // Any result but 1 throws.
    if (RAND_bytes(static_cast<unsigned char *>(data), count) != 1)
        cryptoFailure("random bytes");
}
