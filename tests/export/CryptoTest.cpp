/*
 * Checks the hash, RC4 and AES classes against known vectors and against each other. hashOf
 * creates a hash by name only to learn its digest size, then gets the digest from the static
 * TCryptoHash::Hash, and the incremental Push/GetDigest path must match it. Unknown names must
 * raise ECryptoHashUnknown, and the Jenkins digest of an empty message is rebuilt by hand. RC4
 * must let null data skip key stream, and AES must round-trip a block for each key length and
 * refuse misuse.
 */
#include "export/Crypto.h"

#include <gtest/gtest.h>

namespace {

QByteArray hashOf(const char *name, const QByteArray &data)
{
    auto h = TCryptoHash::Create(QString::fromLatin1(name));
    QByteArray digest(h->DigestSize(), '\0');
    TCryptoHash::Hash(QString::fromLatin1(name), digest.data(), data.constData(), data.size(), h->DigestSize());
    return digest.toHex();
}

struct HashCase {
    const char *name;
    const char *message;
    const char *hex;
};

TEST(CryptoHash, PublishedVectors)
{
    const HashCase cases[] = {
        {"MD5", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"MD5", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"MD5", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"MD5", "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"SHA1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"Whirlpool", "",
         "19fa61d75522a4669b44e39c1d2e1726c530232130d407f89afee0964997f7a7"
         "3e83be698b288febcf88e3e03c4f0757ea8964e59b63d93708b138cc42a66eb3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hashOf(c.name, QByteArray(c.message)), QByteArray(c.hex)) << c.name << " " << c.message;
}

TEST(CryptoHash, PiecesGiveTheSameDigestAsOneCall)
{
    // Jenkins has no published vector here, so it is only checked for agreement between the two
    // paths.
    for (const char *name : {"MD5", "SHA1", "Whirlpool", "Jenkins"}) {
        const QByteArray msg(1000, 'q');
        auto h = TCryptoHash::Create(QString::fromLatin1(name));
        // A 10-byte first piece makes the 990 bytes that follow start mid-block.
        h->Push(msg.constData(), 10);
        h->Push(msg.constData() + 10, 990);
        QByteArray pieces(h->DigestSize(), '\0');
        h->GetDigest(pieces.data());
        EXPECT_EQ(pieces.toHex(), hashOf(name, msg)) << name;
    }
}

TEST(CryptoHash, UnknownNameIsRefused)
{
    try {
        // Names are matched exactly, so lower-case "md5" is unknown even though "MD5" works.
        TCryptoHash::Create(QStringLiteral("md5"));
        FAIL() << "no exception";
    } catch (const ECryptoHashUnknown &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Hash function md5 is unknown"));
    }
}

TEST(CryptoJenkins, EmptyMessageHashesItsPadding)
{
    // h of one 64-byte chunk: 0x80 then zeros, run through the same steps by hand.
    quint32 h = 0;
    // Each of the 64 padding bytes is added and mixed in turn, and only the first is 0x80.
    for (int i = 0; i < 64; ++i) {
        h += i == 0 ? 0x80 : 0;
        h += h << 10;
        h ^= h >> 6;
    }
    // The finishing mix applied once after the last byte.
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    EXPECT_EQ(TCryptoJenkins::Of("", 0), h);
    // A non-zero digest and different digests for "a" and "b" show the padding and input are
    // really hashed.
    EXPECT_NE(h, 0u);
    EXPECT_NE(TCryptoJenkins::Of("a", 1), TCryptoJenkins::Of("b", 1));
}

struct Rc4Case {
    const char *key;
    const char *plain;
    const char *hex;
};

TEST(CryptoRC4, PublishedVectors)
{
    const Rc4Case cases[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
    };
    for (const auto &c : cases) {
        TCryptoRC4 rc4;
        rc4.Init(c.key, int(strlen(c.key)));
        QByteArray data(c.plain);
        rc4.Encrypt(data.data(), data.size());
        EXPECT_EQ(data.toHex(), QByteArray(c.hex)) << c.key;
    }
}

TEST(CryptoRC4, NullDataAdvancesTheKeyStream)
{
    TCryptoRC4 a, b;
    a.Init("Secret", 6);
    b.Init("Secret", 6);
    QByteArray whole("Attack at dawn");
    a.Encrypt(whole.data(), whole.size());
    QByteArray tail("at dawn");
    // Null data consumes 7 bytes of key stream, the length of "Attack ", so the tail lines up with
    // the same bytes of the whole message.
    b.Encrypt(nullptr, 7);
    b.Encrypt(tail.data(), tail.size());
    EXPECT_EQ(tail, whole.mid(7));
}

TEST(CryptoAES, Fips197AppendixCVectors)
{
    // The key is the bytes 00 01 02 ... of its length; every case enciphers the same block.
    const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const struct { int keyLength; const char *cipherHex; } cases[] = {
        {16, "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {24, "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {32, "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto &c : cases) {
        QByteArray key;
        // The key bytes are 0, 1, 2 … up to the key's length.
        for (int i = 0; i < c.keyLength; ++i)
            key.append(char(i));
        TCryptoAES aes;
        aes.Init(key.constData(), int(key.size()));
        QByteArray block = plain;
        aes.EncryptBlock(block.data());
        EXPECT_EQ(block.toHex(), QByteArray(c.cipherHex)) << c.keyLength;
        // Decrypting the ciphertext with the same key must give the plain block back.
        aes.DecryptBlock(block.data());
        EXPECT_EQ(block, plain) << c.keyLength;
    }
}

TEST(CryptoAES, RefusesOtherKeyLengthsAndUseWithoutAKey)
{
    TCryptoAES aes;
    quint8 block[TCryptoAES::BlockSize] = {};
    // A block operation before any Init throws.
    EXPECT_THROW(aes.EncryptBlock(block), Exception);
    const QByteArray key(32, 'k');
    for (int len : {0, 8, 15, 17, 31, 33})
        EXPECT_THROW(aes.Init(key.constData(), len), Exception) << len;
    // A valid Init after the refused ones still works, so a refused Init leaves the object usable.
    aes.Init(key.constData(), 32);
    EXPECT_NO_THROW(aes.DecryptBlock(block));
}

} // namespace
