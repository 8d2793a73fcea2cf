// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlockString.h"
#include "Base64.h"
#include "CipherError.h"
#include "CipherPrimitives.h"
#include "CipherTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A cipher that changes nothing, so the framing and the chaining show in the output bytes.
class IdentityCipher final : public BlockCipher
{
public:
    // The block size is a parameter so the same framing can be checked with 8-byte and 16-byte
    // blocks.
    explicit IdentityCipher(std::size_t size)
        : m_size(size)
    { }
    std::size_t blockSize() const override { return m_size; }
    void encryptBlocks(std::uint8_t* dst, const std::uint8_t* src, std::size_t length) const override
    {
        // memmove keeps the copy defined when dst and src are the same or overlapping buffers, as
        // they are when a stream is decrypted in place.
        std::memmove(dst, src, length);
    }
    void decryptBlocks(std::uint8_t* dst, const std::uint8_t* src, std::size_t length) const override
    {
        std::memmove(dst, src, length);
    }

private:
    std::size_t m_size;
};

// Decrypts a stream held in a string, in place.
void decrypt(std::string& stream, const BlockCipher& cipher, bool chained)
{
    // decryptStream returns the length of the recovered text; resizing to it drops the padding,
    // the count byte, a chained stream's initial block and any trailing bytes short of a whole
    // block.
    stream.resize(decryptStream(reinterpret_cast<std::uint8_t*>(stream.data()), stream.size(), cipher, chained));
}

// Builds bytes from a list of integers so zero bytes and count bytes can be written inline; a char
// literal would end at its first NUL.
std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (const int v : values)
        s += static_cast<char>(v);
    return s;
}

// Without an initial block the text is cut into blocks; the final block is zero-padded and its
// last byte holds how many text bytes it carries. "abc" in 8-byte blocks gives a, b, c, four zeros
// and the count 3.
TEST(BlockStringTest, CodebookFramingPutsTheCountInTheLastByte)
{
    const IdentityCipher cipher(8);
    EXPECT_EQ(encryptStream("abc", cipher, nullptr), bytes({ 'a', 'b', 'c', 0, 0, 0, 0, 3 }));
    // Empty text still yields one final block, all zeros, count 0.
    EXPECT_EQ(encryptStream("", cipher, nullptr), std::string(8, '\0'));
    // A whole block of text still gets a final block carrying no text bytes.
    EXPECT_EQ(encryptStream("abcdefgh", cipher, nullptr), std::string("abcdefgh") + std::string(8, '\0'));
    // Nine bytes: the first block is whole, the final block carries "i" and the count 1.
    EXPECT_EQ(
        encryptStream("abcdefghi", cipher, nullptr), std::string("abcdefgh") + bytes({ 'i', 0, 0, 0, 0, 0, 0, 1 }));
}

TEST(BlockStringTest, ChainingXorsEachBlockWithThePreviousCipherBlock)
{
    const IdentityCipher cipher(8);
    const std::string initial = bytes({ 1, 2, 3, 4, 5, 6, 7, 8 });
    // With an initial block the stream starts with that block as it is, so 10 bytes give 8 + 8 + 8
    // = 24.
    const std::string stream = encryptStream("abcdefghij", cipher, bytesOf(initial));
    ASSERT_EQ(stream.size(), 24u);
    // Expected blocks built by hand: "ij" fills the final block with count 2, and each block is
    // xored before the identity cipher leaves it unchanged.
    std::string second = "abcdefgh", third = bytes({ 'i', 'j', 0, 0, 0, 0, 0, 2 });
    for (int i = 0; i < 8; ++i) {
        second[i] ^= initial[i];
        // The third block is xored with the already-xored second block, since chaining uses the
        // previous cipher block and not the previous text.
        third[i] ^= second[i];
    }
    EXPECT_EQ(stream, initial + second + third);
}

TEST(BlockStringTest, StreamLengthsFollowTheBlockCounts)
{
    struct Case
    {
        // Text length, block size, then the expected codebook and chained stream lengths; codebook
        // is (length / blockSize + 1) blocks, chained one block more. For 15 bytes in 16-byte
        // blocks that is 16 and 32.
        std::size_t length, blockSize, codebook, chained;
    };
    const Case cases[] = {
        { 0, 8, 8, 16 },
        { 7, 8, 8, 16 },
        { 8, 8, 16, 24 },
        { 9, 8, 16, 24 },
        { 15, 16, 16, 32 },
        { 16, 16, 32, 48 },
        { 31, 16, 32, 48 },
    };
    for (const Case& c : cases) {
        const IdentityCipher cipher(c.blockSize);
        const std::string text(c.length, 'x');
        // Only the initial block's length matters here, not its bytes.
        const std::string initial(c.blockSize, '\x5A');
        EXPECT_EQ(encryptStream(text, cipher, nullptr).size(), c.codebook) << c.length;
        EXPECT_EQ(encryptStream(text, cipher, bytesOf(initial)).size(), c.chained) << c.length;
    }
}

TEST(BlockStringTest, RoundTripsWithRealCiphersAcrossBufferBoundaries)
{
    // Encryption runs through a 3072-byte buffer; lengths around its multiples cross it.
    const std::string key = randomBytes(32, 7);
    const MaskCipher64 mask(bytesOf(key));
    const auto rijndael = makeRijndaelCipher(bytesOf(key), 32);
    for (const BlockCipher* cipher : std::initializer_list<const BlockCipher*> { &mask, rijndael.get() }) {
        const std::string initial = randomBytes(16, 8);
        for (const std::size_t length :
            { 0u, 1u, 7u, 8u, 9u, 100u, 3056u, 3063u, 3064u, 3072u, 3080u, 6143u, 10000u }) {
            const std::string text = randomBytes(length, unsigned(length));
            for (const bool chained : { false, true }) {
                const std::uint8_t* first = chained ? bytesOf(initial) : nullptr;
                const std::string stream = encryptStream(text, *cipher, first);
                const std::string base64 = encryptBlockString(text, *cipher, first);
                // The Base64 form must be exactly the Base64 of the raw stream.
                EXPECT_EQ(base64, base64Encode(stream)) << length << chained;
                EXPECT_EQ(decryptBlockString(base64, *cipher, chained), text) << length << chained;

                // Three bytes short of a block after the stream must not change the decrypted
                // text.
                std::string withTail = stream + "xyz"; // not a whole block: ignored
                decrypt(withTail, *cipher, chained);
                EXPECT_EQ(withTail, text) << length << chained;
            }
        }
    }
}

TEST(BlockStringTest, BrokenStreamsAreInvalidFileFormat)
{
    struct Case
    {
        const char* name;
        std::string stream;
        bool chained;
    };
    // A count of 8 in an 8-byte block would leave no room for the count byte itself; 255 is far
    // beyond any block.
    std::string countTooLarge = encryptStream("abc", IdentityCipher(8), nullptr);
    countTooLarge[7] = 8;
    std::string countFar = encryptStream("abc", IdentityCipher(8), nullptr);
    countFar[7] = static_cast<char>(255);
    const std::string initial(8, '\0');
    // An empty chained stream is the initial block plus one final block, so byte 15 is the final
    // block's count.
    std::string chainedCountTooLarge = encryptStream("", IdentityCipher(8), bytesOf(initial));
    chainedCountTooLarge[15] = 8;
    // Each case lacks a valid final block: an empty stream has none, 7 bytes are not a block, a
    // chained stream of 8 or 15 bytes has only the initial block once the partial tail is ignored.
    const Case cases[] = {
        { "empty", "", false },
        { "short block", std::string(7, '\0'), false },
        { "count above block size minus one", countTooLarge, false },
        { "count 255", countFar, false },
        { "chained empty", "", true },
        { "chained initial block only", std::string(8, '\0'), true },
        { "chained one and a half blocks", std::string(15, '\0'), true },
        { "chained count too large", chainedCountTooLarge, true },
    };
    const IdentityCipher cipher(8);
    for (const Case& c : cases) {
        std::string stream = c.stream;
        try {
            decrypt(stream, cipher, c.chained);
            ADD_FAILURE() << c.name << " accepted";
        } catch (const CipherError& e) {
            EXPECT_STREQ(e.what(), "Invalid file format") << c.name;
        }
    }
}

// 15 text bytes plus the count byte fill a 16-byte block exactly, so no further block is added and
// count 15 must be accepted.
TEST(BlockStringTest, CountOfBlockSizeMinusOneIsTheLargestAccepted)
{
    const IdentityCipher cipher(16);
    std::string stream = encryptStream(std::string(15, 'q'), cipher, nullptr);
    ASSERT_EQ(stream[15], 15);
    decrypt(stream, cipher, false);
    EXPECT_EQ(stream, std::string(15, 'q'));
}

} // namespace
