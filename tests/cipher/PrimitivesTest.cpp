// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlockCipher.h"
#include "CipherPrimitives.h"
#include "CipherTestUtil.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(MixWordsTest, KnownValues)
{
    // Step 7 of the four-word mix shifts D, not C; a "tidied" mix would change these.
    std::uint32_t a = 1, b = 2, c = 3, d = 4;
    // The words are changed in place through references.
    mixWords4(a, b, c, d);
    EXPECT_EQ(
        (std::array { a, b, c, d }), (std::array<std::uint32_t, 4> { 0x03F37DC9, 0xF96D90F7, 0xFCF0EB44, 0xC9E4E3BB }));

    std::array<std::uint32_t, 8> w { 1, 2, 3, 4, 5, 6, 7, 8 };
    // The eight-word mix is pinned the same way from inputs 1 to 8.
    mixWords8(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
    EXPECT_EQ(w,
        (std::array<std::uint32_t, 8> {
            0x04795161, 0x04691D3B, 0x40647E64, 0x0000100F, 0x40442D18, 0x00102425, 0x04691D36, 0x4054695C }));
}

struct DigestCase
{
    const char* text;
    std::size_t size;
    const char* hex;
};

class DigestTextTest : public ::testing::TestWithParam<DigestCase>
{ };

TEST_P(DigestTextTest, KnownDigest)
{
    const DigestCase& testCase = GetParam();
    // The digest is cut to size bytes and compared as lower-case hex.
    EXPECT_EQ(toHex(digestText(testCase.text, testCase.size)), testCase.hex);
}

INSTANTIATE_TEST_SUITE_P(Values, DigestTextTest,
    ::testing::Values(
        // The two published test values.
        DigestCase { "abc", 16, "2aa17baa76a4c4cd4b73a5f934b4cc1a" },
        DigestCase { "abcdefghijklmnopqrst", 32, "ada7117c3d4def64df2c029f1fb4285338b1ee77c25d88ed5be252dbbab6773b" },
        // The empty text still mixes once (eight finishing bytes).
        DigestCase { "", 32, "0bd132aa831c56ac1f92e61084a342d27e4f9a70b731ca1d0b76a3b9da8ece2c" },
        // Exactly eight bytes: one mix while feeding, a second in the finish.
        DigestCase { "abcdefgh", 32, "0cb74ff73a8f99b21dee99f6c97540da202292b5443cd09d11a3f02c8c672e9a" }));

TEST(DigestTextTest, SizesArePrefixesOfOneResult)
{
    for (const std::string& text : { std::string(), std::string("abc"), std::string(300, '\xFF') }) {
        // 256 bytes is the whole result: each smaller size is its prefix, and a request of 1000 is
        // capped to the same 256 bytes.
        const std::string full = digestText(text, 256);
        ASSERT_EQ(full.size(), 256u);
        for (const std::size_t size : { 1u, 8u, 16u, 24u, 32u })
            EXPECT_EQ(digestText(text, size), full.substr(0, size)) << size;
        EXPECT_EQ(digestText(text, 1000), full);
    }
}

TEST(DigestTextTest, DigestDependsOnEveryByte)
{
    // Bytes past the 256th wrap around onto the digest; bytes past the 8th go through the key.
    const std::string longText(600, 'x');
    std::string changed = longText;
    changed[599] = 'y';
    // Changing only the 600th byte changes the digest. One zero byte digests differently from no
    // bytes, so the length counts even when the content is zero.
    EXPECT_NE(digestText(longText, 32), digestText(changed, 32));
    EXPECT_NE(digestText(std::string(1, '\0'), 32), digestText("", 32));
}

TEST(DigestCipherTest, RoundsAreClampedToFourToSixteen)
{
    struct Case
    {
        int requested, used;
    };
    std::array<std::uint8_t, 16> key {};
    for (std::uint8_t i = 0; i < 16; ++i)
        key[i] = i;
    // Each call encrypts a fresh zero block in place with a new cipher built for that round count.
    const auto encrypt = [&key](int rounds) {
        std::array<std::uint8_t, 16> block {};
        DigestCipher(key.data(), rounds).encryptBlock(block.data());
        return block;
    };
    // Requests below 4 (-1 and 2) run 4 rounds, and 20 runs 16. This holds both in rounds() and in
    // the output block, so the clamp is not just reported.
    for (const Case c :
        { Case { -1, 4 }, Case { 2, 4 }, Case { 4, 4 }, Case { 8, 8 }, Case { 16, 16 }, Case { 20, 16 } }) {
        EXPECT_EQ(DigestCipher(key.data(), c.requested).rounds(), c.used) << c.requested;
        EXPECT_EQ(encrypt(c.requested), encrypt(c.used)) << c.requested;
    }
    // A single extra round inside the range changes the output.
    EXPECT_NE(encrypt(4), encrypt(5));

    const auto eight = encrypt(8);
    // Pins 8 rounds with key bytes 0 to 15 on the zero block.
    EXPECT_EQ(toHex(std::string(eight.begin(), eight.end())), "0269920c56aff202b774af81437b632b");
}

TEST(MaskCipher64Test, MaskWordsForKnownKeys)
{
    struct Case
    {
        std::array<std::uint8_t, 16> key;
        std::uint32_t e, o;
    };
    const Case cases[] = {
        { {}, 0x69B57E7D, 0x8EE76924 },
        { { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }, 0x69B47C7E, 0x8AE26F23 },
    };
    for (const Case& c : cases) {
        // Both masks are nonzero even for the zero key, and the two keys' masks differ.
        const MaskCipher64 cipher(c.key.data());
        EXPECT_EQ(cipher.maskE(), c.e);
        EXPECT_EQ(cipher.maskO(), c.o);
        // A zero block becomes the mask itself, E then O, little-endian.
        std::array<std::uint8_t, 8> block {};
        cipher.transformBlock(block.data());
        // The expected bytes are E's four bytes, low first, then O's.
        const std::array<std::uint8_t, 8> mask { std::uint8_t(c.e), std::uint8_t(c.e >> 8), std::uint8_t(c.e >> 16),
            std::uint8_t(c.e >> 24), std::uint8_t(c.o), std::uint8_t(c.o >> 8), std::uint8_t(c.o >> 16),
            std::uint8_t(c.o >> 24) };
        EXPECT_EQ(block, mask);
    }
}

TEST(MaskCipher64Test, TransformIsItsOwnInverseAndBulkMatchesSingleBlocks)
{
    const std::string key = randomBytes(16, 1);
    const MaskCipher64 cipher(bytesOf(key));
    // 37 blocks, 296 bytes, make the bulk path run over many blocks.
    const std::string plain = randomBytes(8 * 37, 2);

    std::string bulk(plain.size(), '\0');
    // encryptBlocks writes into a separate buffer, while transformBlock works in place one block
    // at a time; the two results must match.
    cipher.encryptBlocks(reinterpret_cast<std::uint8_t*>(bulk.data()), bytesOf(plain), plain.size());
    std::string single = plain;
    for (std::size_t offset = 0; offset < single.size(); offset += 8)
        cipher.transformBlock(reinterpret_cast<std::uint8_t*>(single.data()) + offset);
    EXPECT_EQ(bulk, single);
    EXPECT_NE(bulk, plain);

    // Source and target are the same buffer here. Applying the same mask again restores the plain
    // text.
    cipher.decryptBlocks(reinterpret_cast<std::uint8_t*>(bulk.data()), bytesOf(bulk), bulk.size());
    EXPECT_EQ(bulk, plain);
}

// The standard ciphers come from Nettle; these pin the wrappers to published values and to
// the two-key triple DES layout.
struct StandardCase
{
    const char* name;
    const char* key;
    const char* plain;
    const char* cipher;
};

class StandardCipherTest : public ::testing::TestWithParam<StandardCase>
{ };

std::unique_ptr<BlockCipher> makeByName(const std::string& name, const std::string& key)
{
    // Any other name falls through to Rijndael, whose key size is the key's length: 16, 24 or 32
    // bytes for the AES cases.
    if (name == "DES")
        return makeDesCipher(bytesOf(key));
    if (name == "TripleDES")
        return makeTripleDesCipher(bytesOf(key));
    return makeRijndaelCipher(bytesOf(key), key.size());
}

TEST_P(StandardCipherTest, EncryptsAndDecryptsKnownBlock)
{
    const StandardCase& testCase = GetParam();
    const auto cipher = makeByName(testCase.name, fromHex(testCase.key));
    const std::string plain = fromHex(testCase.plain);
    std::string block = plain;
    auto* bytes = reinterpret_cast<std::uint8_t*>(block.data());
    // Encryption and decryption both run in place, with the same pointer as source and target.
    cipher->encryptBlocks(bytes, bytes, block.size());
    EXPECT_EQ(toHex(block), testCase.cipher);
    cipher->decryptBlocks(bytes, bytes, block.size());
    EXPECT_EQ(block, plain);
}

INSTANTIATE_TEST_SUITE_P(Published, StandardCipherTest,
    ::testing::Values(
        // The all-zero (weak) key must still encrypt: it is the DES key of a fresh cipher object.
        StandardCase { "DES", "0000000000000000", "0000000000000000", "8ca64de9c1b123a7" },
        StandardCase { "DES", "133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405" },
        // Parity bits are ignored: 0x13 and 0x12 differ only there.
        StandardCase { "DES", "123457799bbcdff1", "0123456789abcdef", "85e813540f0ab405" },
        // With K1 = K2 two-key triple DES is single DES.
        StandardCase { "TripleDES", "133457799bbcdff1133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405" },
        StandardCase { "AES128", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
            "69c4e0d86a7b0430d8cdb78070b4c55a" },
        StandardCase { "AES192", "000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
            "dda97ca4864cdfe06eaf70a0ec0d7191" },
        StandardCase { "AES256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
            "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089" }),
    [](const auto& info) { return std::string(info.param.name) + "_" + std::to_string(info.index); });

TEST(StandardCipherTest, TripleDesIsEncryptK1DecryptK2EncryptK1)
{
    const std::string k1 = fromHex("0123456789abcdef"), k2 = fromHex("fedcba9876543210");
    // 16 bytes are two blocks, so the layout is checked over more than one block.
    const std::string plain = randomBytes(16, 3);
    std::string expected = plain;
    auto* e = reinterpret_cast<std::uint8_t*>(expected.data());
    makeDesCipher(bytesOf(k1))->encryptBlocks(e, e, 16);
    makeDesCipher(bytesOf(k2))->decryptBlocks(e, e, 16);
    makeDesCipher(bytesOf(k1))->encryptBlocks(e, e, 16);

    std::string actual = plain;
    auto* a = reinterpret_cast<std::uint8_t*>(actual.data());
    // The key is K1 followed by K2, 16 bytes, with K1 used again for the third step.
    makeTripleDesCipher(bytesOf(k1 + k2))->encryptBlocks(a, a, 16);
    EXPECT_EQ(actual, expected);
}

} // namespace
